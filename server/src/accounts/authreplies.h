// Answers shared by the routes that sign someone in: the app's own
// sign-in, the marketplace sign-in and its exchange, and joining a team.
#pragma once

#include "accounts/auth.h"
#include "http/http.h"

#include <QJsonObject>
#include <QString>

namespace zelka::server {

// A text field of a JSON body; empty when absent or not text.
QString stringField(const QJsonObject &body, const char *name, bool trim = true);

HttpResponse missingFields();                           // 400 VALIDATION_ERROR
HttpResponse invalidCredentials();                      // 401 INVALID_CREDENTIALS
HttpResponse tooManyAttempts(qint64 retryAfterSeconds); // 429 TOO_MANY_ATTEMPTS + Retry-After

// The 401 or 429 of a sign-in check that did not accept the credentials.
HttpResponse signInRefusal(const SignInResult &result);

// {accessToken, refreshToken, user}
QJsonObject sessionJson(const TokenPair &tokens, const Account &account);

} // namespace zelka::server
