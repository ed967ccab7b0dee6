/*
 * Stores one row per device token in device_tokens, keyed by the token's SHA-256 hash, and looks
 * it up by token or by account.
 */
#include "accounts/devicetokens.h"

#include "core/crypto.h"
#include "http/http.h"

namespace zelka::server::devices {

void registerDevice(Database &db, const Registration &registration) {
    const qint64 now = nowMs();
    // The upsert relies on token_hash being unique. When account B registers a token that A held,
    // the same row moves to B: created_at keeps its first value and updated_at becomes now.
    db.exec(QStringLiteral(
                "INSERT INTO device_tokens (token_hash, account_id, app, platform, created_at, updated_at)"
                " VALUES (?, ?, ?, ?, ?, ?)"
                " ON CONFLICT (token_hash) DO UPDATE SET account_id = excluded.account_id,"
                " app = excluded.app, platform = excluded.platform, updated_at = excluded.updated_at"),
            {crypto::sha256Hex(registration.token), registration.accountId, registration.app,
             registration.platform, now, now});
}

std::optional<QString> accountOf(Database &db, const QString &token) {
    // The join hides a token while its account has disabled_at set; the row itself stays.
    QSqlQuery q = db.exec(QStringLiteral("SELECT d.account_id FROM device_tokens d"
                                         " JOIN accounts a ON a.id = d.account_id"
                                         " WHERE d.token_hash = ? AND a.disabled_at IS NULL"),
                          {crypto::sha256Hex(token)});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

// Reads by account alone, without looking at disabled_at; an account with no devices gives an
// empty list.
QStringList tokenHashesOf(Database &db, const QString &accountId) {
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT token_hash FROM device_tokens WHERE account_id = ?"), {accountId});
    QStringList hashes;
    while (q.next())
        hashes.append(q.value(0).toString());
    return hashes;
}

} // namespace zelka::server::devices
