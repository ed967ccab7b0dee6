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
    // The failures of key within the window.
    int failures(const QString &key);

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

// Guessing one key from many places (a login's password from many client
// addresses): past a number of free failures the guesses wait their turn,
// one at a time, each at least a delay after the one before, the delay
// doubling with every failure up to a cap. A guess whose turn would come
// later than the cap is refused with the time to wait instead. It slows
// guessing down without locking anyone out: every turn is taken in the end.
class GuessPacer {
  public:
    GuessPacer(int freeFailures, qint64 delayMs, qint64 maxDelayMs, qint64 windowSeconds)
        : m_failures(freeFailures, windowSeconds), m_free(freeFailures), m_delayMs(qMax<qint64>(1, delayMs)),
          m_maxDelayMs(qMax(maxDelayMs, m_delayMs)) {}

    struct Turn {
        qint64 waitMs = 0;            // before the guess is tried
        qint64 refusedForSeconds = 0; // > 0: refused, come back then
    };
    // Takes a turn for a guess at key, counted as a failure from now on.
    Turn take(const QString &key, qint64 nowMs);
    // A guess that turned out right takes back its own failure.
    void withdrawLatest(const QString &key) { m_failures.withdrawLatest(key); }
    void reset() {
        m_failures.reset();
        m_nextTurnMs.clear();
    }

  private:
    AttemptLimiter m_failures;
    int m_free;
    qint64 m_delayMs;
    qint64 m_maxDelayMs;
    QHash<QString, qint64> m_nextTurnMs; // key -> when its next guess may be tried
};

} // namespace zelka::server
