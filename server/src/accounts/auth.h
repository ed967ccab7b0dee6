// Accounts, organisations and tokens: creating accounts, checking passwords,
// issuing, checking, rotating and revoking tokens, and slowing down repeated
// failed sign-ins.
#pragma once

#include "accounts/attemptlimiter.h"
#include "core/database.h"
#include "http/permissions.h"
#include "serverconfig.h"

#include <QFuture>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace zelka::server {

struct Account {
    QString id;
    QString email;        // empty for a team member, who signs in with tokens only
    QString phone;        // empty when none
    QString passwordHash; // empty: no password sign-in
    QString firstName;
    QString lastName;
    QString organizationId;
    std::optional<QString> role;
    QString avatarUrl; // empty when none
};

// What a password change comes to.
struct PasswordChangeResult {
    enum class Outcome { Changed, WrongPassword, NoPassword, Throttled };
    Outcome outcome = Outcome::WrongPassword;
    qint64 retryAfterSeconds = 0; // when throttled
};

struct TokenPair {
    QString accessToken;
    QString refreshToken;
};

// What a login and password check comes to.
struct SignInResult {
    enum class Outcome { Accepted, Refused, Throttled };
    Outcome outcome = Outcome::Refused;
    std::optional<Account> account; // when accepted
    qint64 retryAfterSeconds = 0;   // when throttled
};

class AuthService {
  public:
    AuthService(Database &db, const ServerConfig &config)
        : m_db(db), m_config(config), m_loginAttempts(config.loginMaxFailures, config.loginWindowSeconds),
          m_addressAttempts(config.loginAddressMaxFailures, config.loginWindowSeconds),
          m_loginGuesses(config.loginSlowAfterFailures, config.loginDelayMs, config.loginMaxDelayMs,
                         config.loginWindowSeconds) {}

    // Sign-in identifiers: trimmed; e-mails lower-cased; phone numbers keep
    // their digits and a leading "+".
    static QString normaliseEmail(const QString &email);
    static QString normalisePhone(const QString &phone);
    static QString normaliseLogin(const QString &login);
    static bool looksLikeEmail(const QString &login) { return login.contains(u'@'); }

    std::optional<Account> findById(const QString &id);
    std::optional<Account> findByEmail(const QString &normalisedEmail);
    std::optional<Account> findByPhone(const QString &normalisedPhone);
    std::optional<Account> findByLogin(const QString &normalisedLogin);

    // Creates the organisation and its owner account (role: none), with a
    // hash made by hashPassword().
    Account createOwnerAccount(const QString &email, const QString &phone, const QString &passwordHash,
                               const QString &firstName, const QString &lastName,
                               const QString &organizationName);

    // A team member's account, in the organisation that invited them, with
    // the member's id so that the team list and /auth/me agree.
    Account createMemberAccount(const QString &id, const QString &organizationId, const QString &nom,
                                const QString &role);
    void changeRole(const QString &accountId, const QString &role);
    // The account can no longer be used: every token of it stops working,
    // its device tokens included.
    void disableAccount(const QString &accountId);
    // An administrator's suspension: the account's tokens stop working at
    // once and it cannot sign in until it is reactivated, when its records
    // are all there again. Returns false for an unknown or removed account.
    bool setSuspended(const QString &accountId, bool suspended);
    bool isSuspended(const QString &accountId);
    // A session for another account, made for an administrator viewing the
    // app as that user: a pair of its own that ends within the hour, renewals
    // included. Its caller carries the administrator's id (Caller::isViewing).
    TokenPair issueViewingTokens(const QString &accountId, const QString &adminAccountId);

    // The whole sign-in check: the slow-downs, then the password. Failures
    // count against the account the login names (its e-mail and its phone
    // together; an unknown login under itself) from that client address, and
    // against the address whatever the login, so nobody elsewhere can lock an
    // owner out and one address cannot sweep many logins. A success forgets
    // the failures of its account and address. Failures also count against
    // the account from every address together: past a few, guesses from addresses
    // that have not signed in to it lately wait their turn (GuessPacer), so
    // spreading guesses over many addresses buys no speed, while the owner's
    // own devices are never held back by a stranger.
    // The password is checked on a worker thread (a check costs a large part
    // of a second by design); the result comes on the event loop's thread.
    QFuture<SignInResult> checkCredentials(const QString &rawLogin, const QString &password,
                                           const QString &clientAddress);

    // A new password hash, made on a worker thread: go on with
    // continueOn(eventLoopContext(), ...) to use it with the database.
    QFuture<QString> hashPassword(const QString &password) const;

    // Continuations that touch the database run on this object's thread.
    QObject *eventLoopContext() { return &m_eventLoopContext; }

    // A new pair that starts a new family (a sign-in).
    TokenPair issueTokens(const QString &accountId);

    // The caller behind "Authorization: Bearer <access>", or nothing when the
    // header is missing or the token unknown, revoked or expired.
    std::optional<Caller> authenticate(const QByteArray &authorizationHeader);

    // Uses a refresh token once: marks it used, revokes the access token that
    // came with it and issues a new pair of the same family. Nothing when the
    // token is unknown, used, revoked or expired. A spent token coming back
    // means that someone else holds a copy: the whole family ends, so neither
    // the thief nor the owner keeps a session from it.
    std::optional<TokenPair> refresh(const QString &refreshToken);

    // Ends the caller's session (every token of its sign-in); the account's
    // other sessions, on other devices, go on.
    void logout(const Caller &caller);
    // Ends the session a refresh token belongs to, whatever that token's
    // state (spent by a renewal, expired): a device signing out with its
    // access token expired, or once back online, still ends it. False when
    // the token names no session the server still knows.
    bool logoutByRefresh(const QString &refreshToken);
    // The account a refresh token was given to, whatever its state; none
    // for a token the server does not know.
    std::optional<QString> accountOfRefresh(const QString &refreshToken);

    // Checks the current password (slowed down like sign-ins, per account),
    // then stores the new one and ends every other session of the account:
    // whoever knew the old password keeps nothing from it. The caller's own
    // session goes on. Hashing runs on a worker thread.
    QFuture<PasswordChangeResult> changePassword(const Caller &caller, const QString &current,
                                                 const QString &next);
    // Every session of the account but the caller's ends.
    void endOtherSessions(const Caller &caller);

    // Marks every access token as expired now; returns how many changed.
    int expireAllAccessTokens();

    QString organizationName(const QString &organizationId);

    static QJsonObject userJson(const Account &account);

    // Forgets every failed sign-in (tests).
    void resetSlowDowns() {
        m_loginAttempts.reset();
        m_addressAttempts.reset();
        m_loginGuesses.reset();
    }

  private:
    std::optional<Account> findOne(const QString &whereClause, const QVariant &value);
    TokenPair issueTokens(const QString &accountId, const QString &familyId);
    // Neither token of the pair outlives that instant.
    void endTokensBy(const TokenPair &pair, qint64 endsAt);
    void endFamily(const QString &familyId, qint64 now);
    // The sign-in family of an access token ("" for a token older than families).
    QString familyOf(qint64 accessTokenId);
    // `subject`: the account a login names (or the login of no account), what guesses count against.
    SignInResult finishSignIn(bool passwordOk, const QString &subject, const QString &loginKey,
                              const QString &clientAddress, const std::optional<Account> &account);
    // Whether that address signed in to the login lately.
    bool isKnownAddress(const QString &subject, const QString &clientAddress);
    void rememberAddress(const QString &subject, const QString &clientAddress);

    Database &m_db;
    const ServerConfig &m_config;
    AttemptLimiter m_loginAttempts;   // per account (or unknown login) and client address
    AttemptLimiter m_addressAttempts; // per client address, any login
    GuessPacer m_loginGuesses;        // per account (or unknown login), every address together
    // The addresses that signed in to each login, and when they last did.
    QHash<QString, QHash<QString, qint64>> m_knownAddresses;
    QObject m_eventLoopContext;
};

} // namespace zelka::server
