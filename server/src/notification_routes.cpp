// /notifications/*: push messaging to the caller's devices.
//   POST /notifications/device-token {token, app, platform}  links this device to the caller
//   POST /notifications/test  sends a test message to the caller's open devices
// Delivery itself goes over the WebSocket stream of PushHub.
#include "devicetokens.h"
#include "pushhub.h"
#include "pushmessage.h"
#include "router.h"
#include "routes.h"

namespace zelka::server {

namespace {

constexpr qsizetype kMaxTokenLength = 4096;

HttpResponse registerDeviceToken(RequestContext &ctx) {
    const QJsonObject body = ctx.body();
    const QString token = body.value("token").toString().trimmed();
    if (token.isEmpty() || token.size() > kMaxTokenLength)
        return errors::validation(QStringLiteral("Jeton d'appareil manquant ou invalide"));
    devices::registerDevice(ctx.services.db, {token, ctx.member().accountId,
                                              body.value("app").toString(QStringLiteral("vovad")),
                                              body.value("platform").toString()});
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
