/*
 * Shows and closes desktop notifications through the D-Bus notification service, and reports
 * clicks and closings as events. The application's ids and the service's ids differ, so
 * m_serverIdOf and m_appIdOf map them both ways, and m_messageOf keeps the message attached to a
 * service id. show fills these maps once the service has answered, cancel and the two signal
 * handlers look ids up in them, and a closing removes the entry. The bus is joined on first use,
 * not at construction.
 */
#include "local_notifications_plugin.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

QString unavailableMessage() {
    return QStringLiteral("Notifications du bureau indisponibles");
}

// The service's urgency levels: 0 low, 1 normal, 2 critical (sent as a byte).
uchar urgencyLevel(const QString &urgency) {
    if (urgency == QLatin1String("critical"))
        return 2;
    if (urgency == QLatin1String("low"))
        return 0;
    // Missing or unrecognised text counts as normal.
    return 1;
}

// Actions go to the service as a flat list: key, label, key, label...
QStringList flatActions(const QVariantList &actions) {
    QStringList flat;
    for (const QVariant &action : actions) {
        const QVariantMap entry = action.toMap();
        const QString key = entry.value(QStringLiteral("key")).toString();
        // An entry without a key is skipped whole, which keeps keys and labels paired. A missing
        // label falls back to the key: {key: "open"} gives "open", "open".
        if (key.isEmpty())
            continue;
        flat << key << entry.value(QStringLiteral("label"), key).toString();
    }
    return flat;
}

QVariantMap hintsFor(const QVariantMap &args) {
    // The urgency is wrapped as a uchar so that D-Bus sends it as a byte; a plain int would travel
    // as a 32-bit integer.
    QVariantMap hints{
        {QStringLiteral("urgency"),
         QVariant::fromValue(urgencyLevel(args.value(QStringLiteral("urgency")).toString()))},
        {QStringLiteral("desktop-entry"), QStringLiteral("zelka-ridad")},
    };
    if (args.value(QStringLiteral("sound")).toBool())
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    else
        hints.insert(QStringLiteral("suppress-sound"), true);
    return hints;
}

bool meansNoService(const QDBusError &error) {
    // These errors mean that nobody answered, and show reports them as "unavailable"; any other
    // error is reported as "failed" with the service's own text.
    return error.type() == QDBusError::ServiceUnknown || error.type() == QDBusError::NoServer ||
           error.type() == QDBusError::Disconnected || error.type() == QDBusError::NoReply;
}

} // namespace

LocalNotificationsPlugin::LocalNotificationsPlugin(BusOpener openBus, QString service, QObject *parent)
    : PluginBase(parent), m_openBus(std::move(openBus)), m_service(std::move(service)) {
    addMethod(QStringLiteral("isAvailable"), &LocalNotificationsPlugin::isAvailable);
    addMethod(QStringLiteral("show"), &LocalNotificationsPlugin::show);
    addMethod(QStringLiteral("cancel"), &LocalNotificationsPlugin::cancel);
}

LocalNotificationsPlugin::LocalNotificationsPlugin(QDBusConnection bus, QString service, QObject *parent)
    : LocalNotificationsPlugin([bus] { return bus; }, std::move(service), parent) {}

QDBusConnection &LocalNotificationsPlugin::bus() {
    // The opener runs once, and its result is kept even when it is not connected. The signals are
    // subscribed here, before a first Notify can be sent, so an early click or closing is not
    // missed.
    if (!m_bus) {
        m_bus = m_openBus();
        if (m_bus->isConnected()) {
            // SLOT matches by text: the parameter types written here have to agree with both the
            // declared slot and the signal's D-Bus signature.
            m_bus->connect(m_service, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                           SLOT(onActionInvoked(uint, QString)));
            m_bus->connect(m_service, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                           SLOT(onNotificationClosed(uint, uint)));
        }
    }
    return *m_bus;
}

bool LocalNotificationsPlugin::serviceReachable() {
    if (!bus().isConnected() || !bus().interface())
        return false;
    QDBusConnectionInterface *interface = bus().interface();
    // A service that is not running yet still counts when the bus can start it on demand. A failed
    // query yields false or an empty list, hence unreachable.
    return interface->isServiceRegistered(m_service).value() ||
           interface->activatableServiceNames().value().contains(m_service);
}

void LocalNotificationsPlugin::isAvailable(const QVariantMap &, QObject *reply) {
    finish(reply, serviceReachable());
}

void LocalNotificationsPlugin::show(const QVariantMap &args, QObject *reply) {
    if (!bus().isConnected()) {
        fail(reply, QStringLiteral("unavailable"), unavailableMessage());
        return;
    }
    const int appId = args.value(QStringLiteral("id")).toInt();
    QDBusMessage call =
        QDBusMessage::createMethodCall(m_service, kPath, kInterface, QStringLiteral("Notify"));
    // Notify takes its arguments by position and type. The second is the id to replace: 0 asks for
    // a new notification, while a known appId updates the one already shown. A timeout of -1
    // leaves the duration to the service.
    call << QStringLiteral("Zelka Ridad") << m_serverIdOf.value(appId, 0u) << QString()
         << args.value(QStringLiteral("title")).toString() << args.value(QStringLiteral("body")).toString()
         << flatActions(args.value(QStringLiteral("actions")).toList()) << hintsFor(args)
         << args.value(QStringLiteral("timeoutMs"), -1).toInt();
    const QVariantMap message = args.value(QStringLiteral("message")).toMap();

    // The call is asynchronous, so a slow service does not block this thread; the reply may be
    // destroyed meanwhile, hence the QPointer in the lambda.
    auto *watcher = new QDBusPendingCallWatcher(bus().asyncCall(call), this);
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this,
        [this, appId, message, reply = QPointer<QObject>(reply)](QDBusPendingCallWatcher *w) {
            w->deleteLater();
            const QDBusPendingReply<uint> answer = *w;
            if (answer.isError()) {
                const QDBusError error = answer.error();
                if (meansNoService(error))
                    fail(reply, QStringLiteral("unavailable"), unavailableMessage());
                else
                    fail(
                        reply, QStringLiteral("failed"),
                        QStringLiteral("La notification n'a pas pu être affichée : %1").arg(error.message()));
                return;
            }
            // Recorded before the reply is finished, so a cancel sent in response to that answer
            // already finds the id.
            remember(appId, answer.value(), message);
            // Widened to qint64 because a uint id above 2147483647 would turn negative as an int.
            finish(reply, qint64(answer.value()));
        });
}

void LocalNotificationsPlugin::cancel(const QVariantMap &args, QObject *reply) {
    const int appId = args.value(QStringLiteral("id")).toInt();
    const auto serverId = m_serverIdOf.constFind(appId);
    // The id is looked up first, so cancelling an unknown notification answers false without
    // joining the bus.
    if (serverId == m_serverIdOf.constEnd() || !bus().isConnected()) {
        finish(reply, false);
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(m_service, kPath, kInterface, QStringLiteral("CloseNotification"));
    call << *serverId;
    auto *watcher = new QDBusPendingCallWatcher(bus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [reply = QPointer<QObject>(reply)](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                // The maps are left alone here: the entry goes when the service signals the
                // closing.
                finish(reply, !w->isError());
            });
}

void LocalNotificationsPlugin::remember(int appId, uint serverId, const QVariantMap &message) {
    // Replacing keeps the service's id; a service may also hand out a new one.
    if (const uint previous = m_serverIdOf.value(appId, 0u); previous && previous != serverId)
        forget(previous);
    // If id 7 was shown as 12 and the service now answers 15, 12 has just been forgotten and 7
    // points to 15 in both directions.
    m_serverIdOf.insert(appId, serverId);
    m_appIdOf.insert(serverId, appId);
    // An update that keeps the same service id but carries no message must drop the old one, or a
    // click would open it.
    if (message.isEmpty())
        m_messageOf.remove(serverId);
    else
        m_messageOf.insert(serverId, message);
}

void LocalNotificationsPlugin::forget(uint serverId) {
    const auto appId = m_appIdOf.constFind(serverId);
    // The forward entry goes only if it still points to this service id, so forgetting an old id
    // cannot erase a newer notification of the same appId.
    if (appId != m_appIdOf.constEnd() && m_serverIdOf.value(*appId) == serverId)
        m_serverIdOf.remove(*appId);
    m_appIdOf.remove(serverId);
    m_messageOf.remove(serverId);
}

// The service signals every application's notifications: only ours count.
void LocalNotificationsPlugin::onActionInvoked(uint serverId, const QString &actionKey) {
    const auto appId = m_appIdOf.constFind(serverId);
    if (appId == m_appIdOf.constEnd())
        return;
    emit event(QStringLiteral("action"),
               QVariantMap{{QStringLiteral("id"), *appId}, {QStringLiteral("actionKey"), actionKey}});
    // Any action key opens the attached message; a notification shown without one only emits the
    // "action" event.
    const QVariantMap message = m_messageOf.value(serverId);
    if (!message.isEmpty())
        emit messageOpened(message);
}

void LocalNotificationsPlugin::onNotificationClosed(uint serverId, uint reason) {
    const auto appId = m_appIdOf.constFind(serverId);
    if (appId == m_appIdOf.constEnd())
        return;
    // Copied before forget, which removes the entry that the iterator points to.
    const int id = *appId;
    forget(serverId);
    emit event(QStringLiteral("closed"),
               QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("reason"), reason}});
}
