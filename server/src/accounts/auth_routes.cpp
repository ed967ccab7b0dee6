// /auth/*: registration, sign-in, token refresh, the signed-in member, sign-out.
// The marketplace sign-in and its exchange are in marketplace_routes.cpp.
#include "accounts/auth.h"
#include "accounts/authreplies.h"
#include "core/activitylog.h"
#include "core/database.h"
#include "http/deferred.h"
#include "http/router.h"
#include "routes.h"

#include <QFuture>
#include <QJsonObject>
#include <QRegularExpression>

#include <optional>

namespace zelka::server {

namespace {

struct NewOwner {
    QString email;
    QString phone;
    QString firstName;
    QString lastName;
    QString organizationName;
};

HttpResponse emailTaken() {
    return errorResponse(409, QStringLiteral("EMAIL_ALREADY_EXISTS"),
                         QStringLiteral("Un compte existe déjà avec cet email"));
}

HttpResponse phoneTaken() {
    return errorResponse(409, QStringLiteral("PHONE_ALREADY_EXISTS"),
                         QStringLiteral("Un compte existe déjà avec ce numéro de téléphone"));
}

// Checked before the password is hashed, and again after: another
// registration may have taken the e-mail or the phone in between.
std::optional<HttpResponse> refuseTaken(AuthService &auth, const NewOwner &owner) {
    if (auth.findByEmail(owner.email))
        return emailTaken();
    if (!owner.phone.isEmpty() && auth.findByPhone(owner.phone))
        return phoneTaken();
    return std::nullopt;
}

HttpResponse createOwner(Database &db, AuthService &auth, const NewOwner &owner,
                         const QString &passwordHash) {
    if (auto taken = refuseTaken(auth, owner))
        return *taken;
    Transaction tx(db);
    const Account account = auth.createOwnerAccount(owner.email, owner.phone, passwordHash, owner.firstName,
                                                    owner.lastName, owner.organizationName);
    const TokenPair tokens = auth.issueTokens(account.id);
    activity::record(db, account.organizationId, account.id, activity::kCreate,
                     QStringLiteral("Organisation"), account.organizationId);
    tx.commit();
    return jsonResponse(201, sessionJson(tokens, account));
}

QFuture<HttpResponse> answerNow(const HttpResponse &response) {
    return QtFuture::makeReadyFuture(response);
}

QFuture<HttpResponse> registerAccount(RequestContext &ctx) {
    AuthService &auth = ctx.services.auth;
    const QJsonObject body = ctx.body();
    const QString email = AuthService::normaliseEmail(stringField(body, "email"));
    const QString password = stringField(body, "password", false);
    const QString firstName = stringField(body, "firstName");
    const QString lastName = stringField(body, "lastName");
    const QString rawPhone = stringField(body, "phone");

    if (email.isEmpty() || password.isEmpty() || firstName.isEmpty())
        return answerNow(missingFields());
    const qsizetype at = email.indexOf(u'@');
    if (at <= 0 || at == email.size() - 1 || email.count(u'@') != 1 || email.contains(u' '))
        return answerNow(errors::validation(QStringLiteral("Adresse email invalide")));
    if (password.toUcs4().size() < 6)
        return answerNow(
            errors::validation(QStringLiteral("Le mot de passe doit contenir au moins 6 caractères")));
    const QString phone = AuthService::normalisePhone(rawPhone);
    if (!rawPhone.isEmpty() && phone.count(QRegularExpression(QStringLiteral("[0-9]"))) < 6)
        return answerNow(errors::validation(QStringLiteral("Numéro de téléphone invalide")));

    NewOwner owner{email, phone, firstName, lastName, stringField(body, "organizationName")};
    if (owner.organizationName.isEmpty())
        owner.organizationName = (firstName + u' ' + lastName).trimmed();
    if (auto taken = refuseTaken(auth, owner))
        return answerNow(*taken);

    Database &db = ctx.services.db;
    return continueOn(
        auth.eventLoopContext(), auth.hashPassword(password),
        [&db, &auth, owner](const QString &hash) { return createOwner(db, auth, owner, hash); });
}

QFuture<HttpResponse> appLogin(RequestContext &ctx) {
    const QJsonObject body = ctx.body();
    const QString rawLogin = stringField(body, "login");
    const QString password = stringField(body, "password", false);
    if (rawLogin.isEmpty() || password.isEmpty())
        return answerNow(missingFields());

    AuthService &auth = ctx.services.auth;
    Database &db = ctx.services.db;
    return continueOn(
        auth.eventLoopContext(), auth.checkCredentials(rawLogin, password, ctx.request.remoteAddress),
        [&auth, &db](const SignInResult &result) {
            if (result.outcome != SignInResult::Outcome::Accepted)
                return signInRefusal(result);
            if (auth.isSuspended(result.account->id))
                return errorResponse(403, QStringLiteral("ACCOUNT_SUSPENDED"),
                                     QStringLiteral("Ce compte est suspendu. Contactez le support."));
            activity::record(db, result.account->organizationId, result.account->id, activity::kLogin,
                             QString());
            return jsonResponse(200, sessionJson(auth.issueTokens(result.account->id), *result.account));
        });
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
    // Opens the service's administration in the app; the back end checks it
    // again on every administration route.
    answer.insert("isPlatformAdmin", ctx.member().platformAdmin);
    // Some screens read the member under "user", others at the top level.
    answer.insert("user", AuthService::userJson(*account));
    return jsonResponse(200, answer);
}

// Ends one session: the one whose refresh token the body names, else the
// bearer's. A device signing out after its access token expired, or sending
// a sign-out it could not send while offline, names its refresh token and
// no bearer. Whether or not that session was still running, the answer is
// the same: it is over.
HttpResponse logout(RequestContext &ctx) {
    AuthService &auth = ctx.services.auth;
    const QString refreshToken = stringField(ctx.body(), "refreshToken", false);
    if (!refreshToken.isEmpty()) {
        auth.logoutByRefresh(refreshToken);
        return jsonResponse(200, QJsonObject{});
    }
    const std::optional<Caller> caller = auth.authenticate(ctx.request.header("authorization"));
    if (!caller)
        return errors::unauthorized();
    auth.logout(*caller);
    return jsonResponse(200, QJsonObject{});
}

// An Idempotency-Key sent with a sign-out belongs to its account, as on any
// other write: the bearer's, or the one the body's refresh token was given
// to. A key already used for another request is refused, not replayed.
QString logoutKeyScope(const RequestContext &ctx) {
    AuthService &auth = ctx.services.auth;
    if (const std::optional<Caller> caller = auth.authenticate(ctx.request.header("authorization")))
        return QStringLiteral("account:") + caller->accountId;
    const std::optional<QString> account = auth.accountOfRefresh(stringField(ctx.body(), "refreshToken", false));
    return account ? QStringLiteral("account:") + *account : QString();
}

} // namespace

void registerAuthRoutes(Router &router) {
    RouteOptions anonymous;
    anonymous.requiresAuth = false;
    anonymous.secretResponse = true;

    // The routes that open a session take no Idempotency-Key: a kept answer
    // would hand the session to whoever repeats the key, whatever they send.
    // Registration and sign-in hash a password, so they answer later.
    router.addDeferred(QStringLiteral("POST"), QStringLiteral("/auth/register"), registerAccount, anonymous);
    router.addDeferred(QStringLiteral("POST"), QStringLiteral("/auth/app-login"), appLogin, anonymous);
    router.add(QStringLiteral("POST"), QStringLiteral("/auth/refresh"), refreshTokens, anonymous);

    router.add(QStringLiteral("GET"), QStringLiteral("/auth/me"), me);
    // Checks its bearer itself, or takes a refresh token instead: a session
    // whose access token has expired can still be ended. A viewing session
    // may end itself too: that is how the app leaves the view.
    RouteOptions endsAnySession;
    endsAnySession.requiresAuth = false;
    endsAnySession.allowedWhileViewing = true;
    endsAnySession.anonymousIdempotencyScope = logoutKeyScope;
    router.add(QStringLiteral("POST"), QStringLiteral("/auth/logout"), logout, endsAnySession);
}

} // namespace zelka::server
