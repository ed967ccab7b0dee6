#pragma once

#include <QJsonValue>
#include <QString>

#include <QCoro/QCoroTask>

#include "app_export.h"

class ApiClient;

// Ties the stored session to the account it belongs to, so that what is kept
// on the device for an account (its offline queue, its device-only records)
// comes back when that account signs in again and is never shown to another.
class APP_EXPORT Session {
  public:
    // The end of every flow that starts a session: store the tokens and make
    // the account's namespace current.
    static QCoro::Task<void> begin(QString access, QString refresh, QString accountId);
    // Makes the account's namespace current (its tokens are already stored).
    static QCoro::Task<void> bindAccount(QString accountId);
    // At start-up: the account of the session that is still stored.
    static QCoro::Task<void> restore();
    // The account's id from a sign-in answer ("user"."id"), else from
    // "/auth/me", else derived from the identifier typed to sign in.
    static QCoro::Task<QString> accountIdFor(ApiClient *api, QJsonValue answer, QString login);
};
