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
    // Takes back the latest failure of key: an attempt is counted as a
    // failure from its start, so that attempts still running count too, and
    // withdrawn when it succeeds.
    void withdrawLatest(const QString &key);
    void clear(const QString &key) { m_failures.remove(key); }
    void reset() { m_failures.clear(); }

  private:
    void prune(const QString &key, qint64 now);

    int m_maxFailures;
    qint64 m_windowMs;
    QHash<QString, QList<qint64>> m_failures; // key -> failure times (ms)
};

// Guessing codes that anyone may try (invitation codes): failures count per
// client address and for all addresses together, so that rotating through
// addresses buys no more guesses. A success clears only its own address: the
// overall count is left to age out, or whoever holds a code of their own
// could wipe it between guesses.
class GuessLimiter {
  public:
    GuessLimiter(int perAddressMaxFailures, int overallMaxFailures, qint64 windowSeconds)
        : m_perAddress(perAddressMaxFailures, windowSeconds), m_overall(overallMaxFailures, windowSeconds) {}

    bool isThrottled(const QString &address, qint64 *retryAfterSeconds = nullptr);
    void recordFailure(const QString &address);
    void recordSuccess(const QString &address) { m_perAddress.clear(address); }
    void reset() {
        m_perAddress.reset();
        m_overall.reset();
    }

  private:
    AttemptLimiter m_perAddress;
    AttemptLimiter m_overall; // one key for everyone
};

} // namespace zelka::server
