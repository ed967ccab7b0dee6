// The marketplace sign-in. The app first asks the marketplace web site for a
// short token with the user's credentials, then trades that token with us for
// its own session. In development the marketplace is this server: its
// accounts are ours, checked exactly as /auth/app-login checks them (same
// login forms, same password check, same slow-down, counted together).
//   POST /wp-json/zelka-resi/v1/auth/app-token   {login, password} -> {token}
//   POST /api/v1/auth/app-token-exchange          {token, deviceName} -> session
#include "accounts/auth.h"
#include "accounts/authreplies.h"
#include "accounts/marketplacetokens.h"
#include "http/deferred.h"
#include "http/router.h"
#include "routes.h"

namespace zelka::server {

namespace {

const QString kMarketplaceTokenPath = QStringLiteral("/wp-json/zelka-resi/v1/auth/app-token");

QFuture<HttpResponse> marketplaceToken(RequestContext &ctx) {
    const QJsonObject body = ctx.body();
    const QString rawLogin = stringField(body, "login");
    const QString password = stringField(body, "password", false);
    if (rawLogin.isEmpty() || password.isEmpty())
        return QtFuture::makeReadyFuture(missingFields());

    AuthService &auth = ctx.services.auth;
    Database &db = ctx.services.db;
    const qint64 ttlSeconds = ctx.services.config.marketplaceTokenTtlSeconds;
    return continueOn(auth.eventLoopContext(),
                      auth.checkCredentials(rawLogin, password, ctx.request.remoteAddress),
                      [&db, ttlSeconds](const SignInResult &result) {
                          if (result.outcome != SignInResult::Outcome::Accepted)
                              return signInRefusal(result);
                          const QString token = marketplace::issueToken(db, result.account->id, ttlSeconds);
                          return jsonResponse(200, QJsonObject{{"token", token}});
                      });
}

HttpResponse invalidMarketplaceToken() {
    return errorResponse(401, QStringLiteral("INVALID_TOKEN"),
                         QStringLiteral("Jeton de connexion invalide ou expiré"));
}

HttpResponse exchangeToken(RequestContext &ctx) {
    AuthService &auth = ctx.services.auth;
    const std::optional<QString> accountId =
        marketplace::redeemToken(ctx.services.db, stringField(ctx.body(), "token", false));
    if (!accountId)
        return invalidMarketplaceToken();
    const std::optional<Account> account = auth.findById(*accountId);
    if (!account)
        return invalidMarketplaceToken();
    return jsonResponse(200, sessionJson(auth.issueTokens(account->id), *account));
}

} // namespace

void registerMarketplaceRoutes(Router &router) {
    RouteOptions anonymous;
    anonymous.requiresAuth = false;
    anonymous.secretResponse = true;

    // Neither takes an Idempotency-Key: a kept answer would hand a token or
    // a session to whoever repeats the key. A retried exchange finds its
    // token spent and signs in again.
    router.addAbsoluteDeferred(QStringLiteral("POST"), kMarketplaceTokenPath, marketplaceToken, anonymous);
    router.add(QStringLiteral("POST"), QStringLiteral("/auth/app-token-exchange"), exchangeToken, anonymous);
}

} // namespace zelka::server
