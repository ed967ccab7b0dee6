/*
 * Counts failures per key as lists of times, dropping those older than the window whenever a key
 * is asked about. AttemptLimiter does the counting; GuessLimiter combines two of them, and
 * GuessPacer turns a count into a wait. The tables are changed without a lock, so calls on one
 * object must not overlap.
 */
#include "accounts/attemptlimiter.h"

#include "http/http.h"

#include <QStringList>

namespace zelka::server {

void AttemptLimiter::prune(const QString &key, qint64 now) {
    auto it = m_failures.find(key);
    if (it == m_failures.end())
        return;
    const qint64 cutoff = now - m_windowMs;
    it->removeIf([cutoff](qint64 t) { return t <= cutoff; });
    if (it->isEmpty())
        m_failures.erase(it);
}

bool AttemptLimiter::isThrottled(const QString &key, qint64 *retryAfterSeconds) {
    const qint64 now = nowMs();
    prune(key, now);
    // value() copies, so asking about an unseen key adds no entry.
    const auto failures = m_failures.value(key);
    if (failures.size() < m_maxFailures)
        return false;
    if (retryAfterSeconds) {
        // The key is free once fewer than m_maxFailures remain. With 7 failures and a maximum of
        // 5, that is when index 2 expires, leaving 4. The wait rounds up: 1200 ms gives 2 s.
        const qint64 freeAt = failures[failures.size() - m_maxFailures] + m_windowMs;
        *retryAfterSeconds = qMax<qint64>(1, (freeAt - now + 999) / 1000);
    }
    return true;
}

int AttemptLimiter::failures(const QString &key) {
    prune(key, nowMs());
    return int(m_failures.value(key).size());
}

void AttemptLimiter::recordFailure(const QString &key) {
    const qint64 now = nowMs();
    // Keep the table small when many different keys fail.
    if (m_failures.size() > 10000) {
        // Copied first, because prune may erase entries from the hash.
        const QStringList keys = m_failures.keys();
        for (const QString &other : keys)
            prune(other, now);
    }
    m_failures[key].append(now);
}

void AttemptLimiter::withdrawLatest(const QString &key) {
    auto it = m_failures.find(key);
    if (it == m_failures.end())
        return;
    // Entries are erased once emptied, so the list has a last element.
    it->removeLast();
    if (it->isEmpty())
        m_failures.erase(it);
}

namespace {
const QString kEveryone = QStringLiteral("*");
} // namespace

bool GuessLimiter::isThrottled(const QString &address, qint64 *retryAfterSeconds) {
    qint64 addressRetry = 0;
    qint64 overallRetry = 0;
    const bool addressLocked = m_perAddress.isThrottled(address, &addressRetry);
    const bool overallLocked = m_overall.isThrottled(kEveryone, &overallRetry);
    if (retryAfterSeconds)
        *retryAfterSeconds = qMax(addressLocked ? addressRetry : 0, overallLocked ? overallRetry : 0);
    return addressLocked || overallLocked;
}

void GuessLimiter::recordFailure(const QString &address) {
    m_perAddress.recordFailure(address);
    m_overall.recordFailure(kEveryone);
}

GuessPacer::Turn GuessPacer::take(const QString &key, qint64 nowMs) {
    const int failures = m_failures.failures(key);
    Turn turn;
    if (failures >= m_free) {
        const int doublings = qMin(failures - m_free, 30);
        const qint64 delay = qMin(m_delayMs << doublings, m_maxDelayMs);
        // With a 1000 ms delay and the free failures spent, three guesses at once wait 0, 1000 and
        // 3000 ms, and the next turn is at 7000. A refused guess moves nothing and is not counted.
        const qint64 start = qMax(nowMs, m_nextTurnMs.value(key));
        if (start - nowMs > m_maxDelayMs) {
            turn.refusedForSeconds = (start - nowMs + 999) / 1000;
            return turn;
        }
        turn.waitMs = start - nowMs;
        m_nextTurnMs.insert(key, start + delay);
    }
    // Keep the table small when many different keys are guessed.
    if (m_nextTurnMs.size() > 10000) {
        // A turn already past means the same as no entry.
        for (auto it = m_nextTurnMs.begin(); it != m_nextTurnMs.end();)
            it = it.value() < nowMs ? m_nextTurnMs.erase(it) : std::next(it);
    }
    m_failures.recordFailure(key);
    return turn;
}

} // namespace zelka::server
