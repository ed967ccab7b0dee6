#pragma once

#include <QString>
#include <QtGlobal>
#include <stdexcept>

#include "app_export.h"

// Which session a piece of work began in. Staff take turns on one device,
// often on a slow network: an answer, a token renewal or a read of the
// device's store may end after the session that asked for it ended (a
// sign-out, another sign-in, a refused renewal, a view as another user
// starting or ending). Every session that starts and every one that ends
// turns the count, so work stamped before is known to be another session's:
// what it brings back changes nothing of the session running now, neither
// its tokens, nor its keys, nor its screens.
//
//   const SessionStamp stamp = SessionStamp::now();
//   const QJsonValue answer = co_await api->get(path);
//   stamp.ensureCurrent();   // throws SessionEndedError otherwise
//   co_await prefs.setValueFor(stamp.account(), key, value);
class APP_EXPORT SessionStamp {
  public:
    // The session running now (also when nobody is signed in: "no session"
    // is a session of its own, which a sign-in ends).
    static SessionStamp now();

    // Still the session this stamp was taken in.
    bool isCurrent() const;
    // Throws SessionEndedError when the session has ended since.
    void ensureCurrent() const;

    // The account space the session ran in; "" when nobody was signed in,
    // whose answers are never kept.
    const QString &account() const { return m_account; }
    quint64 number() const { return m_number; }

    // A session starts or ends: every stamp taken before no longer holds.
    // Called by the pieces that start and end sessions (the account space,
    // the tokens, the view as another user).
    static void turn();

  private:
    SessionStamp(quint64 number, QString account) : m_number(number), m_account(std::move(account)) {}
    quint64 m_number;
    QString m_account;
};

// Work that began in a session that has ended since. Whatever it brought
// back was dropped; an exchange it sent may still have been done by the
// back end (its Idempotency-Key, sent again later, finds the first answer).
class APP_EXPORT SessionEndedError : public std::runtime_error {
  public:
    SessionEndedError() : std::runtime_error("La session a pris fin") {}
};
