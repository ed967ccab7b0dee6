#pragma once

#include <QJsonValue>
#include <QString>
#include <stdexcept>

#include <QCoro/QCoroTask>

#include "app_export.h"

class ApiClient;

// Ties the stored session to the account it belongs to, so that what is kept
// on the device for an account (its offline queue, its device-only records)
// comes back when that account signs in again and is never shown to another.
// A session never exists without its account: the account is known before
// the tokens are stored, or no session starts.
class APP_EXPORT Session {
  public:
    // The account of a new session could not be known: no session starts.
    class APP_EXPORT AccountUnknown : public std::runtime_error {
      public:
        AccountUnknown();
    };

    // The end of every flow that starts a session: make the account's
    // namespace current, then store the tokens. An empty account is refused.
    static QCoro::Task<void> begin(QString access, QString refresh, QString accountId);
    // Makes the account's namespace current (its tokens are already stored).
    static QCoro::Task<void> bindAccount(QString accountId);
    // At start-up: the account of the session that is still stored.
    static QCoro::Task<void> restore();
    // Whether the stored session, if any, has its account.
    static bool hasAccount();

    // The account's id: "user"."id" of the sign-in answer, else "user"."id"
    // of "/auth/me" read with the new access token. Throws AccountUnknown
    // when neither gives one.
    static QCoro::Task<QString> accountIdFor(ApiClient *api, QJsonValue answer, QString access);
    // "user"."id" of an answer (a text, or a whole number), "" when absent.
    static QString userIdOf(const QJsonValue &answer);
};
