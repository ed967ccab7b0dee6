#include "booking_alert.h"

#include <QCoro/QCoroSignal>
#include <QGuiApplication>
#include <QWindow>

#include "booking_alert_session.h"
#include "core/navigation/navigator.h"
#include "core/platform/plugin_channel.h"
#include "core/platform/plugin_registry.h"
#include "ring_tone.h"

namespace {
const bool registered =
    Navigator::registerScreen(QStringLiteral("BookingAlertScreen"),
                              QStringLiteral("features/booking_alert/presentation/BookingAlertScreen.qml"));

bool isNumber(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

QVariantMap notificationArgs(const QString &title, const QString &body) {
    const QVariantList actions{
        QVariantMap{{QStringLiteral("key"), QStringLiteral("open")},
                    {QStringLiteral("label"), QStringLiteral("Voir la demande")}},
        QVariantMap{{QStringLiteral("key"), QStringLiteral("later")},
                    {QStringLiteral("label"), QStringLiteral("Plus tard")}},
    };
    return {{QStringLiteral("id"), BookingAlert::kNotificationId},
            {QStringLiteral("title"), title},
            {QStringLiteral("body"), body},
            {QStringLiteral("urgency"), QStringLiteral("critical")},
            {QStringLiteral("actions"), actions},
            // The app plays its own tone: it repeats, and stops on cue.
            {QStringLiteral("sound"), false},
            {QStringLiteral("timeoutMs"), BookingAlertSession::kSeconds * 1000}};
}
} // namespace

BookingAlert::BookingAlert(QObject *parent)
    : QObject(parent), m_tickerFactory([](QObject *p) -> AlertTicker * { return new TimerTicker(p); }) {
    Q_UNUSED(registered);
}

BookingAlert *BookingAlert::instance() {
    static BookingAlert *alert = new BookingAlert();
    return alert;
}

BookingAlert *BookingAlert::create(QQmlEngine *, QJSEngine *) {
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

bool BookingAlert::isRing(const QVariantMap &data) {
    const QVariant ring = data.value(QStringLiteral("ring"));
    if (ring.typeId() == QMetaType::QString)
        return ring.toString() == QLatin1String("1");
    return isNumber(ring) && ring.toDouble() == 1.0;
}

QCoro::Task<void> BookingAlert::init() {
    // A plug-in registered anew (the host restarting it, a test) is set up anew.
    QObject *plugin = PluginRegistry::instance().plugin(kChannel);
    if (m_initialised && plugin == m_plugin)
        co_return;
    m_initialised = false;
    try {
        const QVariant available = co_await invokePlugin(kChannel, QStringLiteral("isAvailable"));
        if (!available.toBool())
            co_return;
        if (m_plugin != plugin) {
            delete m_relay;
            m_relay = new QObject(this);
            listenPlugin(kChannel, m_relay, [this](const QString &name, const QVariant &payload) {
                onDesktopEvent(name, payload);
            });
            m_plugin = plugin;
        }
        m_initialised = true;
    } catch (...) {
        // No desktop notifications: the alert page rings on its own.
    }
}

QCoro::Task<void> BookingAlert::present(QString title, QString body, std::function<void()> onOpen) {
    if (!Navigator::instance()->attached() || m_showing)
        co_return;
    m_showing = true;
    emit stateChanged();
    ring(title, body);

    // Ours (its parent), read by the page: freed with deleteLater once
    // answered, since the page may still be on screen and reading it.
    auto *session = new BookingAlertSession(title, body, m_tickerFactory(nullptr), this);
    m_session = session;
    connect(session, &BookingAlertSession::countdownOver, this, [this] { stop(); });
    Navigator::instance()->push(QStringLiteral("BookingAlertScreen"),
                                {{QStringLiteral("session"), QVariant::fromValue<QObject *>(session)}});

    std::exception_ptr failure;
    try {
        const bool open = co_await qCoro(session, &BookingAlertSession::decided);
        // Its own page, not the one on top: another may have been opened
        // over it since (a reservation, a dispute) when the answer came
        // from the desktop's notification.
        if (session->answeredOnPage())
            Navigator::instance()->close(session);
        if (open && onOpen)
            onOpen();
    } catch (...) {
        failure = std::current_exception();
    }
    m_showing = false;
    m_session = nullptr;
    session->deleteLater();
    emit stateChanged();
    co_await stop();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> BookingAlert::ring(QString title, QString body) {
    co_await init();
    const int ringNumber = ++m_ringNumber;
    m_ringing = true;
    m_desktopNotified = false;
    if (!m_tone)
        m_tone = new RingTone(this);
    m_tone->start();
    emit stateChanged();
    if (m_initialised)
        co_await showDesktopNotification(title, body, ringNumber);
    else
        callForAttention();
}

QCoro::Task<void> BookingAlert::showDesktopNotification(QString title, QString body, int ringNumber) {
    try {
        co_await invokePlugin(kChannel, QStringLiteral("show"), notificationArgs(title, body));
        if (ringNumber != m_ringNumber || !m_ringing) {
            // Silenced while the desktop was still showing it.
            co_await silenceQuietly();
            co_return;
        }
        m_desktopNotified = true;
        emit stateChanged();
    } catch (const PluginError &e) {
        // No notification service on this desktop after all.
        if (e.code == QLatin1String("unavailable"))
            m_initialised = false;
        callForAttention();
    } catch (...) {
        callForAttention();
    }
}

// Without a desktop notification the window itself must catch the eye:
// it comes to the front and its task-bar entry asks for attention.
void BookingAlert::callForAttention() {
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible())
            continue;
        window->raise();
        window->requestActivate();
        window->alert(0);
    }
}

QCoro::Task<void> BookingAlert::stop() {
    const bool wasNotified = m_desktopNotified;
    silence();
    if (wasNotified || m_initialised)
        co_await silenceQuietly();
}

void BookingAlert::silence() {
    if (m_tone)
        m_tone->stop();
    const bool changed = m_ringing || m_desktopNotified;
    m_ringing = false;
    m_desktopNotified = false;
    if (changed)
        emit stateChanged();
}

QCoro::Task<void> BookingAlert::silenceQuietly() {
    try {
        const QVariantMap args{{QStringLiteral("id"), kNotificationId}};
        co_await invokePlugin(kChannel, QStringLiteral("cancel"), args);
    } catch (...) {
    }
}

void BookingAlert::onDesktopEvent(const QString &name, const QVariant &payload) {
    const QVariantMap event = payload.toMap();
    if (event.value(QStringLiteral("id")).toInt() != kNotificationId)
        return;
    if (name == QLatin1String("closed")) {
        // Withdrawn or timed out: the ring is over, the page stays.
        if (m_desktopNotified)
            silence();
        return;
    }
    if (name != QLatin1String("action") || !m_session)
        return;
    const QString key = event.value(QStringLiteral("actionKey")).toString();
    if (key == QLatin1String("open"))
        m_session->respond(true);
    else if (key == QLatin1String("later"))
        m_session->respond(false);
    else
        callForAttention();
}
