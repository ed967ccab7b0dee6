// Accounts, organisations and tokens: creating accounts, checking passwords,
// issuing, checking, rotating and revoking tokens, and slowing down repeated
// failed sign-ins.
#pragma once

#include "database.h"
#include "permissions.h"
#include "serverconfig.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace zelka::server {

struct Account {
    QString id;
    QString email;
    QString phone; // empty when none
    QString passwordHash;
    QString firstName;
    QString lastName;
    QString organizationId;
    std::optional<QString> role;
};

struct TokenPair {
    QString accessToken;
    QString refreshToken;
};

class AuthService {
  public:
    AuthService(Database &db, const ServerConfig &config) : m_db(db), m_config(config) {}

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

    // Creates the organisation and its owner account (role: none).
    Account createOwnerAccount(const QString &email, const QString &phone, const QString &password,
                               const QString &firstName, const QString &lastName,
                               const QString &organizationName);

    bool checkPassword(const Account &account, const QString &password) const;
    // Spends the same time as a real check, for unknown logins.
    void burnPasswordCheck(const QString &password) const;

    TokenPair issueTokens(const QString &accountId);

    // The caller behind "Authorization: Bearer <access>", or nothing when the
    // header is missing or the token unknown, revoked or expired.
    std::optional<Caller> authenticate(const QByteArray &authorizationHeader);

    // Uses a refresh token once: marks it used, revokes the access token that
    // came with it and issues a new pair. Nothing when the token is unknown,
    // used, revoked or expired.
    std::optional<TokenPair> refresh(const QString &refreshToken);

    // Revokes the caller's refresh tokens and the access token of the request.
    void logout(const Caller &caller);

    // Marks every access token as expired now; returns how many changed.
    int expireAllAccessTokens();

    QString organizationName(const QString &organizationId);

    static QJsonObject userJson(const Account &account);

    // Slowing down failed sign-ins, per normalised login (kept in memory).
    bool isThrottled(const QString &login, qint64 *retryAfterSeconds);
    void recordFailure(const QString &login);
    void clearFailures(const QString &login);
    void resetThrottle() { m_failures.clear(); }

  private:
    std::optional<Account> findOne(const QString &whereClause, const QVariant &value);
    void pruneFailures(const QString &login, qint64 now);

    Database &m_db;
    const ServerConfig &m_config;
    QHash<QString, QList<qint64>> m_failures; // login -> failure times (ms)
};

} // namespace zelka::server
