#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <exception>
#include <stdexcept>

#include <QCoro/QCoroTask>

#include "app_export.h"

class ProviderContainer;

// The three ways in (sign-in, registration, joining a team) end the same
// way: the tokens are stored, the device registers for push messages, the
// role is read again, and the main screen opens.
namespace AuthFlows {

// The back end answered without opening a session (no access token).
class APP_EXPORT SessionRefused : public std::runtime_error {
  public:
    SessionRefused();
};

// Stores the session of a sign-in answer under its account. An answer
// without an access token, or whose account cannot be known, is a failed
// sign-in, never an empty session or one without its account. A missing
// refresh token is stored empty.
APP_EXPORT QCoro::Task<void> startSession(ProviderContainer *container, QJsonValue answer);
APP_EXPORT QCoro::Task<void> finishSession(ProviderContainer *container);

// Sign-in: the marketplace first, then the back end's own sign-in when the
// marketplace did not settle the matter.
APP_EXPORT QString normaliseIdentifier(const QString &identifier);
APP_EXPORT QCoro::Task<QJsonValue> signIn(ProviderContainer *container, QString identifier, QString password);
APP_EXPORT QString signInMessage(std::exception_ptr failure);

struct RegisterForm {
    QString email;
    QString password;
    QString firstName;
    QString lastName;
    QString phone;
    QString sector;
};
APP_EXPORT QJsonObject registrationBody(const RegisterForm &form);
APP_EXPORT QCoro::Task<void> registerAccount(ProviderContainer *container, RegisterForm form);
APP_EXPORT QString registerMessage(std::exception_ptr failure);

// Joining a team with an invitation code ("ZEL-" and four characters).
APP_EXPORT QString normaliseCode(const QString &code);
APP_EXPORT bool codeLooksValid(const QString &normalisedCode);
APP_EXPORT QCoro::Task<QString> joinTeam(ProviderContainer *container, QString code, QString phone);
APP_EXPORT QString joinMessage(std::exception_ptr failure);

} // namespace AuthFlows
