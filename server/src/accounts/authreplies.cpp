/*
 * Reads text fields from request bodies and builds the JSON answers that the sign-in routes share,
 * keeping no state between calls.
 */
#include "accounts/authreplies.h"

namespace zelka::server {

QString stringField(const QJsonObject &body, const char *name, bool trim) {
    const QJsonValue v = body.value(QLatin1String(name));
    // A missing field, a null and a number all come back as an empty string, so callers need only
    // test isEmpty().
    if (!v.isString())
        return {};
    return trim ? v.toString().trimmed() : v.toString();
}

HttpResponse missingFields() {
    return errors::validation(QStringLiteral("Champs requis manquants"));
}

HttpResponse invalidCredentials() {
    return errorResponse(401, QStringLiteral("INVALID_CREDENTIALS"),
                         QStringLiteral("Identifiants incorrects"));
}

HttpResponse tooManyAttempts(qint64 retryAfterSeconds) {
    HttpResponse r = errorResponse(429, QStringLiteral("TOO_MANY_ATTEMPTS"),
                                   QStringLiteral("Trop de tentatives, réessayez plus tard"));
    // The header carries whole seconds as decimal text: 90 is sent as "90".
    r.addHeader("Retry-After", QByteArray::number(retryAfterSeconds));
    return r;
}

HttpResponse signInRefusal(const SignInResult &result) {
    if (result.outcome == SignInResult::Outcome::Throttled)
        return tooManyAttempts(result.retryAfterSeconds);
    // Any outcome but Throttled ends here, Accepted included, so callers must handle an accepted
    // result first.
    return invalidCredentials();
}

QJsonObject sessionJson(const TokenPair &tokens, const Account &account) {
    return QJsonObject{{"accessToken", tokens.accessToken},
                       {"refreshToken", tokens.refreshToken},
                       {"user", AuthService::userJson(account)}};
}

} // namespace zelka::server
