/*
 * Finds and creates accounts, checks passwords, and issues and verifies the bearer tokens that
 * identify later requests. A login is normalised first, then findByLogin chooses the column to
 * search. issueTokens stores a linked pair: authenticate accepts the access half, and refresh
 * trades the other half, once, for a new pair. The database receives only token hashes, so a plain
 * token exists just in the returned TokenPair. Failed logins are counted separately in memory, and
 * checkPassword does not touch those counts, so the calling code must combine the two.
 */
#include "auth.h"

#include "crypto.h"
#include "http.h"

#include <QSqlQuery>

namespace zelka::server {

QString AuthService::normaliseEmail(const QString &email) {
    return email.trimmed().toLower();
}

// Keeps ASCII digits and a + that comes before any of them: "+12 (3) 45" becomes "+12345". Input
// without digits ends up empty, which findByPhone and findByLogin treat as no account.
QString AuthService::normalisePhone(const QString &phone) {
    const QString trimmed = phone.trimmed();
    QString out;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (c >= u'0' && c <= u'9')
            out.append(c);
        else if (c == u'+' && out.isEmpty())
            out.append(c);
    }
    return out == u"+" ? QString() : out;
}

QString AuthService::normaliseLogin(const QString &login) {
    const QString trimmed = login.trimmed();
    return looksLikeEmail(trimmed) ? normaliseEmail(trimmed) : normalisePhone(trimmed);
}

// The clause is pasted into the SQL as it stands, so callers must pass fixed text; only the value
// is bound.
std::optional<Account> AuthService::findOne(const QString &whereClause, const QVariant &value) {
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT id, email, phone, password_hash, first_name, last_name,"
                                           " organization_id, role FROM accounts WHERE ") +
                                whereClause,
                            {value});
    if (!q.next())
        return std::nullopt;
    Account a;
    a.id = q.value(0).toString();
    a.email = q.value(1).toString();
    a.phone = q.value(2).isNull() ? QString() : q.value(2).toString();
    a.passwordHash = q.value(3).toString();
    a.firstName = q.value(4).toString();
    a.lastName = q.value(5).toString();
    a.organizationId = q.value(6).toString();
    if (!q.value(7).isNull())
        a.role = q.value(7).toString();
    return a;
}

std::optional<Account> AuthService::findById(const QString &id) {
    return findOne(QStringLiteral("id = ?"), id);
}

std::optional<Account> AuthService::findByEmail(const QString &normalisedEmail) {
    return findOne(QStringLiteral("email = ?"), normalisedEmail);
}

std::optional<Account> AuthService::findByPhone(const QString &normalisedPhone) {
    // Accounts without a phone read back with an empty one, so an empty search must not be taken
    // for a phone number.
    if (normalisedPhone.isEmpty())
        return std::nullopt;
    return findOne(QStringLiteral("phone = ?"), normalisedPhone);
}

std::optional<Account> AuthService::findByLogin(const QString &normalisedLogin) {
    if (normalisedLogin.isEmpty())
        return std::nullopt;
    return looksLikeEmail(normalisedLogin) ? findByEmail(normalisedLogin) : findByPhone(normalisedLogin);
}

// Expects email and phone already normalised, as the lookups compare them exactly. Both ids are
// generated up front because the organisation names its owner and the account names its
// organisation. The role stays NULL, which findOne turns into an unset role.
Account AuthService::createOwnerAccount(const QString &email, const QString &phone, const QString &password,
                                        const QString &firstName, const QString &lastName,
                                        const QString &organizationName) {
    const qint64 now = nowMs();
    Account a;
    a.id = crypto::newId();
    a.email = email;
    a.phone = phone;
    a.passwordHash = crypto::hashPassword(password, m_config.passwordIterations);
    a.firstName = firstName;
    a.lastName = lastName;
    a.organizationId = crypto::newId();

    m_db.exec(QStringLiteral(
                  "INSERT INTO organizations (id, name, owner_account_id, created_at) VALUES (?, ?, ?, ?)"),
              {a.organizationId, organizationName, a.id, now});
    m_db.exec(QStringLiteral("INSERT INTO accounts (id, email, phone, password_hash, first_name, last_name,"
                             " organization_id, role, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, NULL, ?)"),
              {a.id, a.email, phone.isEmpty() ? QVariant() : QVariant(phone), a.passwordHash, a.firstName,
               // A null QString binds as SQL NULL; the column wants ''.
               a.lastName.isNull() ? QStringLiteral("") : a.lastName, a.organizationId, now});
    return a;
}

bool AuthService::checkPassword(const Account &account, const QString &password) const {
    return crypto::verifyPassword(password, account.passwordHash);
}

// Does the work of a password hash and drops the result, so that a login without an account need
// not answer noticeably faster than a wrong password. It uses the iteration count that new
// accounts are hashed with.
void AuthService::burnPasswordCheck(const QString &password) const {
    static const QByteArray salt = crypto::randomBytes(16);
    (void)crypto::pbkdf2Sha256(password.toUtf8(), salt, m_config.passwordIterations);
}

TokenPair AuthService::issueTokens(const QString &accountId) {
    const qint64 now = nowMs();
    // Housekeeping: forget tokens that ended more than a day ago.
    m_db.exec(QStringLiteral("DELETE FROM tokens WHERE expires_at < ?"), {now - 24LL * 3600 * 1000});

    TokenPair pair{crypto::newToken(), crypto::newToken()};
    QSqlQuery access = m_db.exec(
        QStringLiteral("INSERT INTO tokens (account_id, kind, token_hash, created_at, expires_at)"
                       " VALUES (?, 'access', ?, ?, ?)"),
        {accountId, crypto::sha256Hex(pair.accessToken), now, now + m_config.accessTtlSeconds * 1000});
    // The refresh row stores this id as pair_id, so the access token has to be inserted first.
    const qint64 accessId = access.lastInsertId().toLongLong();
    m_db.exec(
        QStringLiteral("INSERT INTO tokens (account_id, kind, token_hash, pair_id, created_at, expires_at)"
                       " VALUES (?, 'refresh', ?, ?, ?, ?)"),
        {accountId, crypto::sha256Hex(pair.refreshToken), accessId, now,
         now + m_config.refreshTtlSeconds * 1000});
    return pair;
}

// The scheme is matched in any letter case. The role and organisation are read from the account on
// each call, so a change to them applies to tokens already issued.
std::optional<Caller> AuthService::authenticate(const QByteArray &authorizationHeader) {
    const QByteArray header = authorizationHeader.trimmed();
    static const QByteArray prefix = "bearer ";
    if (header.size() <= prefix.size() || header.left(prefix.size()).toLower() != prefix)
        return std::nullopt;
    const QString token = QString::fromLatin1(header.mid(prefix.size()).trimmed());
    if (token.isEmpty())
        return std::nullopt;

    QSqlQuery q =
        m_db.exec(QStringLiteral("SELECT t.id, a.id, a.organization_id, a.role FROM tokens t"
                                 " JOIN accounts a ON a.id = t.account_id"
                                 " WHERE t.token_hash = ? AND t.kind = 'access' AND t.revoked_at IS NULL"
                                 " AND t.expires_at > ?"),
                  {crypto::sha256Hex(token), nowMs()});
    if (!q.next())
        return std::nullopt;
    Caller c;
    c.accessTokenId = q.value(0).toLongLong();
    c.accountId = q.value(1).toString();
    c.organizationId = q.value(2).toString();
    if (!q.value(3).isNull())
        c.role = q.value(3).toString();
    return c;
}

std::optional<TokenPair> AuthService::refresh(const QString &refreshToken) {
    if (refreshToken.isEmpty())
        return std::nullopt;
    const qint64 now = nowMs();
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT id, account_id, pair_id FROM tokens"
                                           " WHERE token_hash = ? AND kind = 'refresh' AND used_at IS NULL"
                                           " AND revoked_at IS NULL AND expires_at > ?"),
                            {crypto::sha256Hex(refreshToken), now});
    if (!q.next())
        return std::nullopt;
    const qint64 id = q.value(0).toLongLong();
    const QString accountId = q.value(1).toString();
    const QVariant pairId = q.value(2);

    // The row is claimed by an update that repeats the used_at condition. If two requests got past
    // the SELECT with the same token, only one changes a row; the other sees 0 and gets nothing.
    QSqlQuery used = m_db.exec(
        QStringLiteral("UPDATE tokens SET used_at = ? WHERE id = ? AND used_at IS NULL"), {now, id});
    if (used.numRowsAffected() != 1)
        return std::nullopt;
    // The access token issued with this refresh token ends now, even if it had time left.
    if (!pairId.isNull())
        m_db.exec(QStringLiteral("UPDATE tokens SET revoked_at = ? WHERE id = ? AND revoked_at IS NULL"),
                  {now, pairId});
    return issueTokens(accountId);
}

// Revokes every refresh token of the account but only the caller's own access token. Other
// sessions keep working until their access tokens expire, then cannot renew them.
void AuthService::logout(const Caller &caller) {
    const qint64 now = nowMs();
    m_db.exec(QStringLiteral("UPDATE tokens SET revoked_at = ? WHERE account_id = ? AND kind = 'refresh'"
                             " AND revoked_at IS NULL"),
              {now, caller.accountId});
    m_db.exec(QStringLiteral("UPDATE tokens SET revoked_at = ? WHERE id = ? AND revoked_at IS NULL"),
              {now, caller.accessTokenId});
}

// Moves the expiry just into the past, so authenticate refuses these tokens while refresh tokens
// still work. Those that had already expired are neither changed nor counted.
int AuthService::expireAllAccessTokens() {
    const qint64 now = nowMs();
    QSqlQuery q =
        m_db.exec(QStringLiteral("UPDATE tokens SET expires_at = ? WHERE kind = 'access' AND expires_at > ?"),
                  {now - 1, now - 1});
    return q.numRowsAffected();
}

QString AuthService::organizationName(const QString &organizationId) {
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT name FROM organizations WHERE id = ?"), {organizationId});
    return q.next() ? q.value(0).toString() : QString();
}

QJsonObject AuthService::userJson(const Account &account) {
    const QString fullName = (account.firstName + u' ' + account.lastName).trimmed();
    return QJsonObject{
        {"id", account.id},
        {"email", account.email},
        {"firstName", account.firstName},
        {"lastName", account.lastName},
        {"nom", fullName},
        {"phone", account.phone.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(account.phone)},
        {"role", account.role ? QJsonValue(*account.role) : QJsonValue(QJsonValue::Null)},
    };
}

// With a 60 s window at time 100000 ms, the cutoff is 40000: a failure at 40000 is dropped and one
// at 40001 stays. Removing empty lists stops old logins from piling up.
void AuthService::pruneFailures(const QString &login, qint64 now) {
    auto it = m_failures.find(login);
    if (it == m_failures.end())
        return;
    const qint64 cutoff = now - m_config.loginWindowSeconds * 1000;
    it->removeIf([cutoff](qint64 t) { return t <= cutoff; });
    if (it->isEmpty())
        m_failures.erase(it);
}

bool AuthService::isThrottled(const QString &login, qint64 *retryAfterSeconds) {
    const qint64 now = nowMs();
    pruneFailures(login, now);
    const auto failures = m_failures.value(login);
    if (failures.size() < m_config.loginMaxFailures)
        return false;
    if (retryAfterSeconds) {
        // Times are appended in order, so this picks the failure whose expiry brings the count
        // below the limit. With a limit of 3, a 60 s window and failures at 10, 20, 30 and 40 s,
        // it is the one at 20 s; at 50 s the wait is 30 s. Adding 999 rounds up to whole seconds.
        // The limit must be at least 1, or the index would pass the end.
        const qint64 freeAt =
            failures[failures.size() - m_config.loginMaxFailures] + m_config.loginWindowSeconds * 1000;
        *retryAfterSeconds = qMax<qint64>(1, (freeAt - now + 999) / 1000);
    }
    return true;
}

void AuthService::recordFailure(const QString &login) {
    const qint64 now = nowMs();
    // Keep the table small when many different logins fail.
    if (m_failures.size() > 10000) {
        // Loops over a copy of the keys because pruneFailures may erase entries from the table.
        const QStringList logins = m_failures.keys();
        for (const QString &other : logins)
            pruneFailures(other, now);
    }
    m_failures[login].append(now);
}

void AuthService::clearFailures(const QString &login) {
    m_failures.remove(login);
}

} // namespace zelka::server
