// "Idempotency-Key": the first answer to a write is kept for a while, keyed by
// (scope, key), and handed back as-is when the same write comes again: same
// caller, method, path and body. The key on anything else is refused, so a
// key can never fetch the answer of a request that was not made.
#pragma once

#include "core/database.h"
#include "http/http.h"

#include <QHash>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace zelka::server {

struct IdempotencyRecord {
    QString method;
    QString path;
    QString bodyHash; // see IdempotencyStore::bodyHash; empty in records older than it
    HttpResponse response;
    qint64 createdAt = 0;

    bool isSameRequest(const QString &otherMethod, const QString &otherPath,
                       const QString &otherBodyHash) const;
};

class IdempotencyStore {
  public:
    IdempotencyStore(Database &db, qint64 ttlSeconds) : m_db(db), m_ttlMs(ttlSeconds * 1000) {}

    // The stored answer for (scope, key), if one is still fresh.
    std::optional<IdempotencyRecord> find(const QString &scope, const QString &key);

    // Keeps an answer. Answers that carry secrets (new tokens) are kept in
    // memory only, so that tokens never reach the database in clear.
    void save(const QString &scope, const QString &key, const IdempotencyRecord &record, bool secret);

    // Should this answer be kept? Transient failures (429, 5xx) are not, so a
    // retry with the same key really runs again.
    static bool isWorthKeeping(int status) { return status < 500 && status != 429; }

    static HttpResponse mismatch();

    // The body's fingerprint: of its JSON in one canonical form (keys sorted,
    // compact) when it was JSON, so a client that writes the same object
    // again with its keys in another order still matches; else of its bytes.
    static QString bodyHash(const QJsonValue &json, const QByteArray &rawBody);

  private:
    Database &m_db;
    qint64 m_ttlMs;
    QHash<QString, IdempotencyRecord> m_secret; // scope + '\n' + key
};

} // namespace zelka::server
