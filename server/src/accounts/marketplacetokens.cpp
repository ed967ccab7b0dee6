/*
 * Issues single-use tokens and trades each for the account it stands for. issueToken stores the
 * hash of a random token and hands the plain text to its caller; redeemToken hashes what it is
 * given, finds a live row and stamps used_at on it. A row is live while used_at is null and
 * expires_at, in milliseconds, is later than now.
 */
#include "accounts/marketplacetokens.h"

#include "core/crypto.h"
#include "http/http.h"

#include <QSqlQuery>

namespace zelka::server::marketplace {

QString issueToken(Database &db, const QString &accountId, qint64 ttlSeconds) {
    const qint64 now = nowMs();
    // Housekeeping: a token that ended an hour ago is of no use to anyone.
    db.exec(QStringLiteral("DELETE FROM marketplace_tokens WHERE expires_at < ?"), {now - 3600LL * 1000});
    const QString token = crypto::newToken();
    // A ttlSeconds of 120 puts expires_at 120,000 ms after created_at.
    db.exec(QStringLiteral("INSERT INTO marketplace_tokens (account_id, token_hash, created_at, expires_at)"
                           " VALUES (?, ?, ?, ?)"),
            {accountId, crypto::sha256Hex(token), now, now + ttlSeconds * 1000});
    return token;
}

std::optional<QString> redeemToken(Database &db, const QString &token) {
    if (token.isEmpty())
        return std::nullopt;
    const qint64 now = nowMs();
    QSqlQuery q = db.exec(QStringLiteral("SELECT id, account_id FROM marketplace_tokens"
                                         " WHERE token_hash = ? AND used_at IS NULL AND expires_at > ?"),
                          {crypto::sha256Hex(token), now});
    if (!q.next())
        return std::nullopt;
    const qint64 id = q.value(0).toLongLong();
    const QString accountId = q.value(1).toString();
    // The update tests used_at again: if two calls have read the same unused row, the first stamps
    // it and the second changes no row, so it returns nothing.
    QSqlQuery used =
        db.exec(QStringLiteral("UPDATE marketplace_tokens SET used_at = ? WHERE id = ? AND used_at IS NULL"),
                {now, id});
    if (used.numRowsAffected() != 1)
        return std::nullopt;
    return accountId;
}

int expireAll(Database &db) {
    const qint64 now = nowMs();
    QSqlQuery q = db.exec(QStringLiteral("UPDATE marketplace_tokens SET expires_at = ?"
                                         " WHERE used_at IS NULL AND expires_at > ?"),
                          {now - 1, now - 1});
    return q.numRowsAffected();
}

} // namespace zelka::server::marketplace
