// /notifications/*: push messaging to the caller's devices.
//   POST /notifications/device-token {token, app, platform}  links this device to the caller
//   POST /notifications/test  sends a test message to the caller's open devices
// Delivery itself goes over the WebSocket stream of PushHub.
#include "accounts/devicetokens.h"
#include "accounts/pushhub.h"
#include "accounts/pushmessage.h"
#include "http/router.h"
#include "routes.h"

namespace zelka::server {

namespace {

constexpr qsizetype kMaxTokenLength = 4096;
constexpr qsizetype kMaxLabelLength = 64;

// "app" and "platform" name the device's kind ("vovad", "linux"): short texts.
std::optional<QString> labelOf(const QJsonObject &body, const QString &key, const QString &fallback) {
    const QJsonValue value = body.value(key);
    if (value.isUndefined() && !fallback.isEmpty())
        return fallback;
    const QString text = value.toString().trimmed();
    if (!value.isString() || text.isEmpty() || text.size() > kMaxLabelLength)
        return std::nullopt;
    return text;
}

HttpResponse registerDeviceToken(RequestContext &ctx) {
    const QJsonObject body = ctx.body();
    const QString token = body.value("token").toString().trimmed();
    if (token.isEmpty() || token.size() > kMaxTokenLength)
        return errors::validation(QStringLiteral("Jeton d'appareil manquant ou invalide"));
    const auto app = labelOf(body, QStringLiteral("app"), QStringLiteral("vovad"));
    const auto platform = labelOf(body, QStringLiteral("platform"), QString());
    if (!app)
        return errors::validation(QStringLiteral("« app » doit être un texte court"));
    if (!platform)
        return errors::validation(QStringLiteral("« platform » est requis (par exemple « linux »)"));
    devices::registerDevice(ctx.services.db, {token, ctx.member().accountId, *app, *platform});
    return jsonResponse(200, QJsonObject{});
}

// The answer also carries what the notifications screen reports to the user:
// the server side is always ready (no third-party credentials), how many
// devices are registered, and whether any open device got the message.
HttpResponse sendTestMessage(RequestContext &ctx) {
    const int sent = ctx.services.push->sendToAccount(ctx.member().accountId, push::testMessage());
    const auto registered = devices::tokenHashesOf(ctx.services.db, ctx.member().accountId).size();
    const QString message =
        sent > 0 ? QStringLiteral("Notification de test envoyée à %1 appareil(s) connecté(s).").arg(sent)
                 : QStringLiteral("Aucun appareil connecté pour recevoir la notification.");
    return jsonResponse(200, QJsonObject{{"sent", sent},
                                         {"ok", sent > 0},
                                         {"firebaseReady", true},
                                         {"deviceTokens", registered},
                                         {"message", message}});
}

} // namespace

void registerNotificationRoutes(Router &router) {
    router.add(QStringLiteral("POST"), QStringLiteral("/notifications/device-token"), registerDeviceToken);
    router.add(QStringLiteral("POST"), QStringLiteral("/notifications/test"), sendTestMessage);
}

} // namespace zelka::server
