/*
 * Keeps answers to writes in two places, a database table and, for secret ones, a hash in memory
 * that is lost with the store. save() picks one of them; find() first drops expired records from
 * both, then looks in memory before the table. find() does not compare requests: its caller has to
 * test the record with isSameRequest() before replaying it, and mismatch() is the answer for a key
 * reused on something else.
 */
#include "http/idempotency.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QSqlQuery>

namespace zelka::server {

namespace {
// The line break keeps ("a", "bc") and ("ab", "c") apart, as long as scopes contain none
// themselves.
QString memoryKey(const QString &scope, const QString &key) {
    return scope + u'\n' + key;
}
} // namespace

// A record without a body hash is matched on method and path alone.
bool IdempotencyRecord::isSameRequest(const QString &otherMethod, const QString &otherPath,
                                      const QString &otherBodyHash) const {
    return method == otherMethod && path == otherPath && (bodyHash.isEmpty() || bodyHash == otherBodyHash);
}

// QJsonObject holds its keys sorted, so {"b":1,"a":2} hashes as {"a":2,"b":1}. The order of array
// elements still counts, and a bare JSON scalar is hashed as sent.
QString IdempotencyStore::bodyHash(const QJsonValue &json, const QByteArray &rawBody) {
    QByteArray canonical = rawBody;
    if (json.isObject())
        canonical = QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact);
    else if (json.isArray())
        canonical = QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact);
    return QString::fromLatin1(QCryptographicHash::hash(canonical, QCryptographicHash::Sha256).toHex());
}

std::optional<IdempotencyRecord> IdempotencyStore::find(const QString &scope, const QString &key) {
    // Purging first means neither lookup below has to test freshness. With a lifetime of 60000 ms
    // and a clock at 100000, the cutoff is 40000: a record made at 40000 goes, one made at 40001
    // stays.
    const qint64 cutoff = nowMs() - m_ttlMs;
    m_db.exec(QStringLiteral("DELETE FROM idempotency_keys WHERE created_at <= ?"), {cutoff});
    m_secret.removeIf([cutoff](const auto &it) { return it.value().createdAt <= cutoff; });

    const auto it = m_secret.constFind(memoryKey(scope, key));
    if (it != m_secret.constEnd())
        return *it;

    QSqlQuery q = m_db.exec(QStringLiteral("SELECT method, path, status, content_type, body, created_at,"
                                           " body_hash FROM idempotency_keys WHERE scope = ? AND key = ?"),
                            {scope, key});
    if (!q.next())
        return std::nullopt;
    // The indexes follow the column order of the SELECT. Extra headers have no column, so they
    // come back empty.
    IdempotencyRecord r;
    r.method = q.value(0).toString();
    r.path = q.value(1).toString();
    r.response.status = q.value(2).toInt();
    r.response.contentType = q.value(3).toString().toLatin1();
    r.response.body = q.value(4).toByteArray();
    r.createdAt = q.value(5).toLongLong();
    r.bodyHash = q.value(6).toString();
    return r;
}

// Stores createdAt as given, so the caller must set it: left at 0, the record is purged by the
// next find(). An earlier record in memory under the same key is replaced.
void IdempotencyStore::save(const QString &scope, const QString &key, const IdempotencyRecord &record,
                            bool secret) {
    if (secret) {
        IdempotencyRecord copy = record;
        // Matches the table, which holds no extra headers, so a replay looks the same from either
        // place.
        copy.response.headers.clear();
        m_secret.insert(memoryKey(scope, key), copy);
        return;
    }
    m_db.exec(QStringLiteral("INSERT OR REPLACE INTO idempotency_keys"
                             " (scope, key, method, path, body_hash, status, content_type, body, created_at)"
                             " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {scope, key, record.method, record.path, record.bodyHash, record.response.status,
               QString::fromLatin1(record.response.contentType), record.response.body, record.createdAt});
}

HttpResponse IdempotencyStore::mismatch() {
    return errorResponse(422, QStringLiteral("IDEMPOTENCY_MISMATCH"),
                         QStringLiteral("Clé d'idempotence déjà utilisée pour une autre requête"));
}

} // namespace zelka::server
