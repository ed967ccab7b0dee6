#include "push_service.h"

#include <QCoro/QCoroTimer>
#include <QJsonObject>
#include <QTimer>
#include <QUrl>

#include "core/api/api_client.h"
#include "core/api/token_storage.h"
#include "core/navigation/navigator.h"
#include "core/platform/plugin_channel.h"
#include "core/platform/plugin_registry.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences.h"
#include "features/booking_alert/data/booking_alert.h"
#include "notification_routes.h"
#include "notifications_notifier.h"

namespace {
// The container whose client was set up; none until init succeeded.
QPointer<ProviderContainer> &setUpFor() {
    static QPointer<ProviderContainer> container;
    return container;
}

QString text(const QVariantMap &map, const char *key) {
    return map.value(QLatin1String(key)).toString();
}

// The first non-empty of the notification part's field and the data's.
QString firstOf(const QVariantMap &notification, const char *notifKey, const QVariantMap &data,
                const char *dataKey, const QString &fallback) {
    const QString fromNotification = text(notification, notifKey);
    if (!fromNotification.isEmpty())
        return fromNotification;
    const QString fromData = text(data, dataKey);
    return fromData.isEmpty() ? fallback : fromData;
}

void invalidateDisputeCounters(ProviderContainer *container) {
    if (const ProviderDef *counters = ProviderDef::byName(QStringLiteral("hostDisputeCountProvider")))
        container->invalidateFamily(*counters);
}

QCoro::Task<void> presentAlert(QString title, QString body, QVariantMap data) {
    try {
        const std::function<void()> onOpen = [data] { PushService::ouvrir(data); };
        co_await BookingAlert::instance()->present(title, body, onOpen);
    } catch (...) {
        // The in-app item stays; the request is reachable from the list.
    }
}
} // namespace

QString PushService::streamUrlFor(const QString &apiBase) {
    QUrl url(apiBase);
    url.setScheme(url.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    url.setPath(url.path() + QStringLiteral("/notifications/stream"));
    return url.toString();
}

QString PushService::routeFromData(const QVariantMap &data) {
    const QString route = text(data, "route");
    if (!route.isEmpty())
        return route;
    const QString type = text(data, "type");
    const QString id = text(data, "id");
    if (type == QLatin1String("dispute") && !id.isEmpty())
        return QStringLiteral("litige:") + id;
    const QString reservation =
        data.contains(QStringLiteral("reservationId")) ? text(data, "reservationId") : id;
    if (type == QLatin1String("marketplace_vovad") && !reservation.isEmpty())
        return QStringLiteral("reservation:") + reservation;
    return {};
}

NotifType PushService::typeFromData(const QString &type) {
    if (type == QLatin1String("dispute"))
        return NotifType::litige;
    if (type == QLatin1String("marketplace_vovad"))
        return NotifType::reservation;
    return notifTypeFromName(type);
}

void PushService::handleForeground(ProviderContainer *container, const QVariantMap &message) {
    // One that comes in while nobody is signed in (the stream closing after
    // a sign-out) is for nobody at this device: it would be kept outside
    // any account.
    if (Preferences::instance().account().isEmpty())
        return;
    const QVariantMap data = message.value(QStringLiteral("data")).toMap();
    const QVariantMap notification = message.value(QStringLiteral("notification")).toMap();
    const QString route = routeFromData(data);
    NotifDraft draft;
    draft.type = typeFromData(text(data, "type"));
    draft.titre = firstOf(notification, "title", data, "titre", QStringLiteral("Notification"));
    draft.message = firstOf(notification, "body", data, "message", QString());
    if (!route.isEmpty())
        draft.route = route;
    pousserNotif(container, draft);

    if (text(data, "type") == QLatin1String("dispute"))
        invalidateDisputeCounters(container);
    if (BookingAlert::isRing(data))
        presentAlert(
            firstOf(notification, "title", data, "title", QStringLiteral("Nouvelle demande de réservation")),
            firstOf(notification, "body", data, "body", QString()), data);
}

void PushService::ouvrir(const QVariantMap &data) {
    const QString route = routeFromData(data);
    if (route.isEmpty() || !Navigator::instance()->attached())
        return;
    if (const auto target = NotificationRoutes::pushTarget(route, text(data, "reference")))
        NotificationRoutes::open(*target);
}

void PushService::listenToClient(ProviderContainer *container) {
    QPointer<ProviderContainer> guard(container);
    listenPlugin(kChannel, container, [guard](const QString &name, const QVariant &payload) {
        if (!guard)
            return;
        if (name == QLatin1String("message"))
            handleForeground(guard, payload.toMap());
        else if (name == QLatin1String("messageOpenedApp"))
            ouvrir(payload.toMap().value(QStringLiteral("data")).toMap());
    });
}

QCoro::Task<void> PushService::openInitialMessage() {
    const QVariant initial = co_await invokePlugin(kChannel, QStringLiteral("getInitialMessage"));
    if (!initial.isValid() || initial.toMap().isEmpty())
        co_return;
    // Leave the first screens time to settle before pushing another above them.
    QTimer wait;
    wait.setSingleShot(true);
    wait.start(kInitialMessageDelayMs);
    co_await wait;
    ouvrir(initial.toMap().value(QStringLiteral("data")).toMap());
}

QCoro::Task<void> PushService::init(ProviderContainer *container) {
    // Without a push client on this desktop the app simply runs without push.
    if (!container || setUpFor() == container || !PluginRegistry::instance().plugin(kChannel))
        co_return;
    setUpFor() = container;
    QPointer<ProviderContainer> guard(container);
    try {
        co_await BookingAlert::instance()->init();
        co_await invokePlugin(kChannel, QStringLiteral("requestPermission"));
        const QString token = (co_await invokePlugin(kChannel, QStringLiteral("getToken"))).toString();
        const bool session = co_await signedIn();
        if (!token.isEmpty() && session)
            co_await registerToken(token);
        if (!guard)
            co_return;
        // Listen first, then connect: no message slips between the two.
        listenToClient(guard);
        closeWithTheSession(guard);
        if (session)
            co_await connectStream();
        co_await openInitialMessage();
    } catch (...) {
        // Push stays off for this run; the in-app list works without it.
    }
}

// A device is registered, and its messages received, for the account signed
// in on it. Signed out, the back end has nobody to link it to and nothing to
// send it; the sign-in registers it and opens the stream. So a start without
// a session sends nothing and opens no connection (nor loads TLS for none).
QCoro::Task<bool> PushService::signedIn() {
    try {
        const std::optional<QString> access = co_await TokenStorage::getAccess();
        co_return access.has_value() && !access->isEmpty();
    } catch (...) {
        co_return false; // no readable session is no session
    }
}

QCoro::Task<void> PushService::registerTokenNow() {
    if (!setUpFor())
        co_return;
    // Registered and listened to for an account only: before a sign-in, or
    // after a session ended, there is nobody to link the device to.
    if (!co_await signedIn())
        co_return;
    try {
        const QString token = (co_await invokePlugin(kChannel, QStringLiteral("getToken"))).toString();
        if (!token.isEmpty())
            co_await registerToken(token);
        co_await connectStream();
    } catch (...) {
    }
}

// The stream carries the signed-in account's messages: it closes when the
// session ends, and the device's token goes with it, so nothing sent to the
// old account reaches this device. The next sign-in registers a new one.
void PushService::closeWithTheSession(ProviderContainer *container) {
    QObject::connect(&TokenStorage::instance(), &TokenStorage::sessionCleared, container, [] {
        if (setUpFor())
            closeStream();
    });
}

QCoro::Task<void> PushService::closeStream() {
    try {
        co_await invokePlugin(kChannel, QStringLiteral("deleteToken"));
    } catch (...) {
        // Without a push client there is no stream to close.
    }
}

// Opening the stream again at the same address changes nothing.
QCoro::Task<void> PushService::connectStream() {
    const QVariantMap stream{{QStringLiteral("streamUrl"), streamUrlFor(ApiConfig::baseUrl())}};
    co_await invokePlugin(kChannel, QStringLiteral("configure"), stream);
}

QCoro::Task<void> PushService::registerToken(QString token) {
    try {
        // A client of its own: registration must not share the screens' one.
        // Its renewals are still the process's one renewal, and before any
        // sign-in its 401 signs nobody out (see SessionRenewal).
        ApiClient api;
        const QJsonObject body{{QStringLiteral("token"), token},
                               {QStringLiteral("app"), QStringLiteral("vovad")},
                               {QStringLiteral("platform"), QStringLiteral("linux")}};
        co_await api.post(QStringLiteral("/notifications/device-token"), body);
    } catch (...) {
        // Registered again at the next start or sign-in.
    }
}

QCoro::Task<QJsonValue> PushService::sendTestMessage(ProviderContainer *container) {
    co_return co_await container->notifier<ApiClient>()->post(QStringLiteral("/notifications/test"));
}

void PushService::reset() {
    setUpFor() = nullptr;
}
