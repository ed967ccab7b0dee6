// The marketplace sign-in. The app first asks the marketplace web site for a
// short token with the user's credentials, then trades that token with us for
// its own session. In development the marketplace is this server: its
// accounts are ours, checked exactly as /auth/app-login checks them (same
// login forms, same password check, same slow-down, counted together).
//   POST /wp-json/zelka-resi/v1/auth/app-token   {login, password} -> {token}
//   POST /api/v1/auth/app-token-exchange          {token, deviceName} -> session
#include "auth.h"
#include "authreplies.h"
#include "crypto.h"
#include "marketplacetokens.h"
#include "router.h"
#include "routes.h"

namespace zelka::server {

namespace {

const QString kMarketplaceTokenPath = QStringLiteral("/wp-json/zelka-resi/v1/auth/app-token");

HttpResponse marketplaceToken(RequestContext &ctx) {
    const QJsonObject body = ctx.body();
    const QString rawLogin = stringField(body, "login");
    const QString password = stringField(body, "password", false);
    if (rawLogin.isEmpty() || password.isEmpty())
        return missingFields();

    const SignInResult result = ctx.services.auth.checkCredentials(rawLogin, password);
    if (result.outcome != SignInResult::Outcome::Accepted)
        return signInRefusal(result);
    const QString token = marketplace::issueToken(ctx.services.db, result.account->id,
                                                  ctx.services.config.marketplaceTokenTtlSeconds);
    return jsonResponse(200, QJsonObject{{"token", token}});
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

    // A retried request with the same Idempotency-Key gets the same token
    // back instead of a second one.
    RouteOptions tokenOptions = anonymous;
    tokenOptions.anonymousIdempotencyScope = [](const RequestContext &ctx) {
        const QString login = AuthService::normaliseLogin(stringField(ctx.body(), "login"));
        return login.isEmpty() ? QString() : QStringLiteral("marketplace:") + login;
    };
    router.addAbsolute(QStringLiteral("POST"), kMarketplaceTokenPath, marketplaceToken, tokenOptions);

    // A retried exchange gets the session the first one opened: the token
    // itself is spent.
    RouteOptions exchangeOptions = anonymous;
    exchangeOptions.anonymousIdempotencyScope = [](const RequestContext &ctx) {
        const QString token = stringField(ctx.body(), "token", false);
        return token.isEmpty() ? QString() : QStringLiteral("exchange:") + crypto::sha256Hex(token);
    };
    router.add(QStringLiteral("POST"), QStringLiteral("/auth/app-token-exchange"), exchangeToken,
               exchangeOptions);
}

} // namespace zelka::server
