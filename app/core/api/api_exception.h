#pragma once

#include <QString>
#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>

#include "app_export.h"

// The back end answered with a status outside 200–299 (or a renewal of the
// session failed). Its text form "ApiException(<status>): <message>" is shown
// by screens after cutting the prefix, so it is part of the interface.
class APP_EXPORT ApiException : public std::runtime_error {
  public:
    ApiException(int statusCode, QString message, QString code = {});
    int statusCode;
    QString message;
    // The wait the answer asked for before trying again (its
    // "Retry-After"), when it said one: a 429 or a 503 that will pass.
    std::optional<std::chrono::seconds> retryAfter;

    // The back end's name for the refusal ("IDEMPOTENCY_MISMATCH"), when it
    // gave one: what the app acts on, where the message is for the user.
    QString code;
    QString toString() const;
};

// The request never got an answer: no network, refused connection, DNS...
class APP_EXPORT NetworkError : public std::runtime_error {
  public:
    explicit NetworkError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// The time limit of one exchange passed; a late answer is ignored.
class APP_EXPORT TimeoutError : public std::runtime_error {
  public:
    TimeoutError() : std::runtime_error("Délai d'attente dépassé") {}
};

// An exchange that belongs to one account was due to go out while another
// account (or none) is signed in, or after the session it began in ended:
// it was not sent (or, refused with the old session's token, not done).
class APP_EXPORT AccountChangedError : public std::runtime_error {
  public:
    AccountChangedError() : std::runtime_error("Le compte connecté a changé") {}
};

// The answer could not be read: bad bytes for its charset, or not JSON.
class APP_EXPORT FormatError : public std::runtime_error {
  public:
    explicit FormatError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// The text of any failure as screens print it (after "Erreur : ", say): for a
// back-end refusal "ApiException(<status>): <message>"; `unknown` for what is
// not an exception at all.
APP_EXPORT QString failureText(std::exception_ptr error,
                               const QString &unknown = QStringLiteral("Une erreur est survenue"));

// A back-end failure shown inline shows its message alone: from
// "ApiException(<status>): <message>" drop the first "ApiException(", then
// the first ")", then a leading run of digits followed by ": ".
APP_EXPORT QString inlineFailureText(const QString &failure);

// What a screen says when a change it sent failed, `action` being what was
// not done ("Enregistrement impossible"): the back end's own message when it
// refused with one (it says what to correct, in French), "<action>
// (connexion ?)" only when no answer came at all, and otherwise `action`
// with what went wrong.
APP_EXPORT QString refusalText(std::exception_ptr error, const QString &action);

// Whether a change that was sent may have been made although no success
// came back: no answer at all (the connection dropped, the time ran out),
// a failure of the back end itself (5xx) or an answer that could not be
// read. A screen then says the outcome is unknown and reads the record
// again; a refusal (4xx) made nothing, and a change never sent neither.
APP_EXPORT bool outcomeUnknown(std::exception_ptr error);
