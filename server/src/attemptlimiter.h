// Slowing down guessing: counts recent failures per key (a login, a client
// address) and says when a key has failed too often within a sliding window.
// Kept in memory: a restart forgets the counts, which is fine for a local
// back end and keeps secrets-in-progress out of the database.
#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace zelka::server {

class AttemptLimiter {
  public:
    AttemptLimiter(int maxFailures, qint64 windowSeconds)
        : m_maxFailures(maxFailures), m_windowMs(windowSeconds * 1000) {}

    // True when key has maxFailures failures within the window; then
    // *retryAfterSeconds (if given) says when the oldest of them drops out.
    bool isThrottled(const QString &key, qint64 *retryAfterSeconds = nullptr);
    void recordFailure(const QString &key);
    void clear(const QString &key) { m_failures.remove(key); }
    void reset() { m_failures.clear(); }

  private:
    void prune(const QString &key, qint64 now);

    int m_maxFailures;
    qint64 m_windowMs;
    QHash<QString, QList<qint64>> m_failures; // key -> failure times (ms)
};

} // namespace zelka::server
