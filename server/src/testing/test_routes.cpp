// /_test/*: hooks for automated tests, only registered with --test-routes.
//   POST /_test/script         answer the next matching requests with a canned answer,
//                              or ("loseAnswer") handle them and cut the connection unanswered,
//                              or ("answerLate") handle them and answer "delayMs" late;
//                              "after" lets that many matching requests through first
//   GET  /_test/requests       the requests received since the last reset
//                              or ("hold") keep the answer until released, the canned one or,
//                              without "status", the one the request gets as usual
//   POST /_test/release {method, path}  sends the held answers (all, without method and path)
//   POST /_test/reset          forget the scripts, the log and the slow-downs; held answers are dropped
//   POST /_test/expire-access  every access token expires now
//   POST /_test/expire-marketplace-tokens  every unused marketplace token expires now
//   POST /_test/expire-invitation {code}   that open invitation code expires now
//   POST /_test/push {email | accountId, message}  delivers a push message to that account's devices
//   POST /_test/menu/commandes (bearer)    a menu order in the caller's organisation
//   POST /_test/billetterie/events/{id}/tickets (bearer) {type, acheteurNom}
//                                          a ticket sold as the public sale page sells it
#include "accounts/attemptlimiter.h"
#include "accounts/auth.h"
#include "accounts/marketplacetokens.h"
#include "accounts/pushhub.h"
#include "accounts/team.h"
#include "core/crypto.h"
#include "core/jsonrecords.h"
#include "http/router.h"
#include "menu/menucommanderules.h"
#include "menu/menutablestore.h"
#include "routes.h"
#include "testing/testhooks.h"

#include <QJsonDocument>
#include <QUrl>

#include <optional>

namespace zelka::server {

namespace {

// A script's path as requests are matched against it.
QString scriptedPath(QString path) {
    const qsizetype q = path.indexOf(u'?');
    if (q >= 0)
        path.truncate(q);
    if (!path.startsWith(u'/'))
        path.prepend(u'/');
    if (!path.startsWith(QStringLiteral("/api/")) && !path.startsWith(QStringLiteral("/wp-json/")) &&
        !path.startsWith(QStringLiteral("/v1_1/")))
        path.prepend(QString::fromLatin1(Router::kApiPrefix));
    return QUrl(path).path(QUrl::FullyDecoded);
}

// Where a script applies: method and path (query dropped, "/api/v1" added to
// a path without "/api/"; the marketplace's "/wp-json/" paths and the image
// service's "/v1_1/" ones are kept as they are). An error answer when the
// target is unusable.
std::optional<HttpResponse> readScriptTarget(const QJsonObject &body, ScriptedAnswer &script) {
    script.method = body.value("method").toString().trimmed().toUpper();
    QString path = body.value("path").toString().trimmed();
    if (script.method.isEmpty() || path.isEmpty())
        return errors::validation(QStringLiteral("« method » et « path » sont requis"));
    script.path = scriptedPath(path);
    if (TestHooks::isTestPath(script.path))
        return errors::validation(QStringLiteral("Les routes de test ne peuvent pas être scriptées"));
    return std::nullopt;
}

std::optional<HttpResponse> readScriptSchedule(const QJsonObject &body, ScriptedAnswer &script) {
    script.remaining = body.value("times").toInt(1);
    if (script.remaining < 1)
        return errors::validation(QStringLiteral("« times » doit être au moins 1"));
    script.after = body.value("after").toInt(0);
    if (script.after < 0)
        return errors::validation(QStringLiteral("« after » ne peut pas être négatif"));
    script.delayMs = body.value("delayMs").toInt(0);
    if (script.delayMs < 0 || script.delayMs > 600000)
        return errors::validation(QStringLiteral("« delayMs » doit être entre 0 et 600000"));
    script.loseAnswer = body.value("loseAnswer").toBool(false);
    script.answerLate = body.value("answerLate").toBool(false);
    script.hold = body.value("hold").toBool(false);
    script.handledAsUsual = script.hold && !body.contains("status");
    if (script.hold && (script.loseAnswer || script.answerLate || script.delayMs > 0))
        return errors::validation(QStringLiteral(
            "« hold » ne va ni avec « loseAnswer », ni avec « answerLate », ni avec « delayMs »"));
    return std::nullopt;
}

// The canned answer: JSON "body", text "rawBody" (UTF-8 or Latin-1) or exact
// bytes "rawBodyBase64", with an optional content type and extra headers.
std::optional<HttpResponse> readScriptAnswer(const QJsonObject &body, HttpResponse &answer) {
    const int status = body.value("status").toInt(200);
    if (status < 200 || status > 599)
        return errors::validation(QStringLiteral("« status » doit être entre 200 et 599"));
    answer.status = status;
    if (body.contains("rawBodyBase64")) {
        const auto decoded = QByteArray::fromBase64Encoding(body.value("rawBodyBase64").toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return errors::validation(QStringLiteral("« rawBodyBase64 » n'est pas du base64 valide"));
        answer.body = decoded.decoded;
    } else if (body.contains("rawBody")) {
        const QString raw = body.value("rawBody").toString();
        const QString encoding = body.value("encoding").toString(QStringLiteral("utf-8")).toLower();
        if (encoding == u"latin1" || encoding == u"latin-1" || encoding == u"iso-8859-1")
            answer.body = raw.toLatin1();
        else if (encoding == u"utf-8" || encoding == u"utf8")
            answer.body = raw.toUtf8();
        else
            return errors::validation(QStringLiteral("« encoding » : utf-8 ou latin1"));
    } else if (body.contains("body")) {
        answer = jsonResponse(status, body.value("body"));
    }
    if (body.contains("contentType"))
        answer.contentType = body.value("contentType").toString().toLatin1();
    const QJsonObject headers = body.value("headers").toObject();
    for (auto it = headers.begin(); it != headers.end(); ++it)
        answer.addHeader(it.key().toLatin1(), it.value().toString().toLatin1());
    return std::nullopt;
}

HttpResponse addScript(RequestContext &ctx) {
    const QJsonObject body = ctx.body();
    ScriptedAnswer script;
    if (auto error = readScriptTarget(body, script))
        return *error;
    if (auto error = readScriptSchedule(body, script))
        return *error;
    if (auto error = readScriptAnswer(body, script.response))
        return *error;

    ctx.services.testHooks->addScript(script);
    return jsonResponse(201, QJsonObject{{"method", script.method},
                                         {"path", script.path},
                                         {"status", script.response.status},
                                         {"times", script.remaining},
                                         {"after", script.after},
                                         {"delayMs", script.delayMs},
                                         {"loseAnswer", script.loseAnswer},
                                         {"answerLate", script.answerLate},
                                         {"hold", script.hold}});
}

HttpResponse releaseHeld(RequestContext &ctx) {
    const QJsonObject body = ctx.body();
    const QString method = body.value("method").toString().trimmed().toUpper();
    const QString path = body.value("path").toString().trimmed();
    const int released =
        ctx.services.testHooks->release(method, path.isEmpty() ? QString() : scriptedPath(path));
    return jsonResponse(200, QJsonObject{{"released", released}});
}

HttpResponse listRequests(RequestContext &ctx) {
    return jsonResponse(200, ctx.services.testHooks->requestLog());
}

HttpResponse reset(RequestContext &ctx) {
    ctx.services.testHooks->reset();
    ctx.services.auth.resetSlowDowns();
    ctx.services.joinAttempts.reset();
    return jsonResponse(200, QJsonObject{});
}

HttpResponse expireAccess(RequestContext &ctx) {
    return jsonResponse(200, QJsonObject{{"expired", ctx.services.auth.expireAllAccessTokens()}});
}

HttpResponse expireMarketplaceTokens(RequestContext &ctx) {
    return jsonResponse(200, QJsonObject{{"expired", marketplace::expireAll(ctx.services.db)}});
}

HttpResponse expireInvitation(RequestContext &ctx) {
    const QString code = team::normaliseCode(ctx.body().value("code").toString());
    if (code.isEmpty())
        return errors::validation(QStringLiteral("« code » est requis"));
    const int expired = team::expireCode(ctx.services.db, code);
    if (expired == 0)
        return errors::resourceNotFound();
    return jsonResponse(200, QJsonObject{{"expired", expired}});
}

HttpResponse deliverPush(RequestContext &ctx) {
    const QJsonObject body = ctx.body();
    if (!body.value("message").isObject())
        return errors::validation(QStringLiteral("« message » doit être un objet"));
    std::optional<Account> account;
    if (body.contains("accountId"))
        account = ctx.services.auth.findById(body.value("accountId").toString());
    else
        account = ctx.services.auth.findByEmail(AuthService::normaliseEmail(body.value("email").toString()));
    if (!account)
        return errors::resourceNotFound();
    const int sent = ctx.services.push->sendToAccount(account->id, body.value("message").toObject());
    return jsonResponse(200, QJsonObject{{"sent", sent}});
}

// Customers' menu orders come from a menu this server does not run yet:
// this places one the way that menu does (lines priced, total, reference,
// a delivery's public tokens), so the desk and the kitchen show real orders.
HttpResponse createMenuCommande(RequestContext &ctx) {
    QJsonObject body = ctx.body();
    // Ordered from a table's QR code: the menu knows the table and its space.
    if (body.contains("tableToken")) {
        const auto table = menuTables::byToken(ctx.services.db, ctx.member().organizationId,
                                               body.value("tableToken").toString());
        if (!table)
            return errors::resourceNotFound();
        body.remove("tableToken");
        body.insert("table", QJsonObject{{"id", table->id}, {"numero", table->numero}});
        body.insert("espaceId", table->espaceId);
    }
    const QString reference =
        QStringLiteral("CMD-") + QString::fromLatin1(crypto::randomBytes(3).toHex()).toUpper();
    const auto placed = menuCommandeRules::placer(body, reference, crypto::newToken(), crypto::newToken());
    if (const auto *problem = std::get_if<QString>(&placed))
        return errors::validation(*problem);
    const QJsonObject created =
        menuCommandes().create(ctx.services.db, ctx.member().organizationId, ctx.member().accountId,
                               std::get<QJsonObject>(placed), QStringLiteral("EN_ATTENTE"));
    return jsonResponse(201, created);
}

} // namespace

void registerTestRoutes(Router &router) {
    RouteOptions open;
    open.requiresAuth = false;
    router.add(QStringLiteral("POST"), QStringLiteral("/_test/script"), addScript, open);
    router.add(QStringLiteral("GET"), QStringLiteral("/_test/requests"), listRequests, open);
    router.add(QStringLiteral("POST"), QStringLiteral("/_test/reset"), reset, open);
    router.add(QStringLiteral("POST"), QStringLiteral("/_test/release"), releaseHeld, open);
    router.add(QStringLiteral("POST"), QStringLiteral("/_test/expire-access"), expireAccess, open);
    router.add(QStringLiteral("POST"), QStringLiteral("/_test/expire-marketplace-tokens"),
               expireMarketplaceTokens, open);
    router.add(QStringLiteral("POST"), QStringLiteral("/_test/expire-invitation"), expireInvitation, open);
    router.add(QStringLiteral("POST"), QStringLiteral("/_test/push"), deliverPush, open);
    router.add(QStringLiteral("POST"), QStringLiteral("/_test/menu/commandes"), createMenuCommande);
    registerBookingTestRoutes(router);
    registerBilletterieTestRoutes(router);
    registerAdminTestRoutes(router);
    registerWalletTestRoutes(router);
    registerDisputeTestRoutes(router);
}

} // namespace zelka::server
