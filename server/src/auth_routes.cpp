// /auth/*: registration, sign-in, token refresh, the signed-in member, sign-out.
// The marketplace sign-in and its exchange are in marketplace_routes.cpp.
#include "auth.h"
#include "authreplies.h"
#include "crypto.h"
#include "router.h"
#include "routes.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace zelka::server {

namespace {

HttpResponse registerAccount(RequestContext &ctx) {
    AuthService &auth = ctx.services.auth;
    const QJsonObject body = ctx.body();
    const QString email = AuthService::normaliseEmail(stringField(body, "email"));
    const QString password = stringField(body, "password", false);
    const QString firstName = stringField(body, "firstName");
    const QString lastName = stringField(body, "lastName");
    const QString rawPhone = stringField(body, "phone");

    if (email.isEmpty() || password.isEmpty() || firstName.isEmpty())
        return missingFields();
    const qsizetype at = email.indexOf(u'@');
    if (at <= 0 || at == email.size() - 1 || email.count(u'@') != 1 || email.contains(u' '))
        return errors::validation(QStringLiteral("Adresse email invalide"));
    if (password.toUcs4().size() < 6)
        return errors::validation(QStringLiteral("Le mot de passe doit contenir au moins 6 caractères"));
    const QString phone = AuthService::normalisePhone(rawPhone);
    if (!rawPhone.isEmpty() && phone.count(QRegularExpression(QStringLiteral("[0-9]"))) < 6)
        return errors::validation(QStringLiteral("Numéro de téléphone invalide"));

    if (auth.findByEmail(email))
        return errorResponse(409, QStringLiteral("EMAIL_ALREADY_EXISTS"),
                             QStringLiteral("Un compte existe déjà avec cet email"));
    if (!phone.isEmpty() && auth.findByPhone(phone))
        return errorResponse(409, QStringLiteral("PHONE_ALREADY_EXISTS"),
                             QStringLiteral("Un compte existe déjà avec ce numéro de téléphone"));

    QString organizationName = stringField(body, "organizationName");
    if (organizationName.isEmpty())
        organizationName = (firstName + u' ' + lastName).trimmed();

    const Account account =
        auth.createOwnerAccount(email, phone, password, firstName, lastName, organizationName);
    return jsonResponse(201, sessionJson(auth.issueTokens(account.id), account));
}

HttpResponse appLogin(RequestContext &ctx) {
    const QJsonObject body = ctx.body();
    const QString rawLogin = stringField(body, "login");
    const QString password = stringField(body, "password", false);
    if (rawLogin.isEmpty() || password.isEmpty())
        return missingFields();

    AuthService &auth = ctx.services.auth;
    const SignInResult result = auth.checkCredentials(rawLogin, password);
    if (result.outcome != SignInResult::Outcome::Accepted)
        return signInRefusal(result);
    return jsonResponse(200, sessionJson(auth.issueTokens(result.account->id), *result.account));
}

HttpResponse refreshTokens(RequestContext &ctx) {
    const std::optional<TokenPair> tokens =
        ctx.services.auth.refresh(stringField(ctx.body(), "refreshToken", false));
    if (!tokens)
        return errorResponse(401, QStringLiteral("INVALID_REFRESH_TOKEN"),
                             QStringLiteral("Session expirée, veuillez vous reconnecter"));
    return jsonResponse(
        200, QJsonObject{{"accessToken", tokens->accessToken}, {"refreshToken", tokens->refreshToken}});
}

HttpResponse me(RequestContext &ctx) {
    AuthService &auth = ctx.services.auth;
    const std::optional<Account> account = auth.findById(ctx.member().accountId);
    if (!account)
        return errors::unauthorized();
    QJsonObject answer = AuthService::userJson(*account);
    answer.insert("organization", QJsonObject{{"id", account->organizationId},
                                              {"name", auth.organizationName(account->organizationId)}});
    // Some screens read the member under "user", others at the top level.
    answer.insert("user", AuthService::userJson(*account));
    return jsonResponse(200, answer);
}

HttpResponse logout(RequestContext &ctx) {
    ctx.services.auth.logout(ctx.member());
    return jsonResponse(200, QJsonObject{});
}

} // namespace

void registerAuthRoutes(Router &router) {
    RouteOptions anonymous;
    anonymous.requiresAuth = false;
    anonymous.secretResponse = true;

    RouteOptions registerOptions = anonymous;
    registerOptions.anonymousIdempotencyScope = [](const RequestContext &ctx) {
        const QString email = AuthService::normaliseEmail(stringField(ctx.body(), "email"));
        return email.isEmpty() ? QString() : QStringLiteral("login:") + email;
    };
    router.add(QStringLiteral("POST"), QStringLiteral("/auth/register"), registerAccount, registerOptions);

    RouteOptions loginOptions = anonymous;
    loginOptions.anonymousIdempotencyScope = [](const RequestContext &ctx) {
        const QString login = AuthService::normaliseLogin(stringField(ctx.body(), "login"));
        return login.isEmpty() ? QString() : QStringLiteral("login:") + login;
    };
    router.add(QStringLiteral("POST"), QStringLiteral("/auth/app-login"), appLogin, loginOptions);

    RouteOptions refreshOptions = anonymous;
    refreshOptions.anonymousIdempotencyScope = [](const RequestContext &ctx) {
        const QString token = stringField(ctx.body(), "refreshToken", false);
        return token.isEmpty() ? QString() : QStringLiteral("refresh:") + crypto::sha256Hex(token);
    };
    router.add(QStringLiteral("POST"), QStringLiteral("/auth/refresh"), refreshTokens, refreshOptions);

    router.add(QStringLiteral("GET"), QStringLiteral("/auth/me"), me);
    router.add(QStringLiteral("POST"), QStringLiteral("/auth/logout"), logout);
}

} // namespace zelka::server
