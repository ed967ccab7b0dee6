/*
 * Turns a refusal that will pass into a wait, then into words for the user or into a counted
 * pause. waitAskedBy() takes the wait out of the stored exception, and both withWaitAsked() and
 * waitBeforeNextTry() build on it, so the text and the retry agree on which failures qualify.
 * RetryAfter::run() asks waitBeforeNextTry() after a failed try, and calls pause() when that gives
 * a wait.
 */
#include "retry_after.h"

#include <QCoro/QCoroTimer>

#include "core/api/api_exception.h"
#include "image_upload_exception.h"

namespace {
// One shared value: setSecondForTests() writes through the reference, and a pause already running
// picks the change up at its next step.
std::chrono::milliseconds &secondLength() {
    static std::chrono::milliseconds length{1000};
    return length;
}

bool willPass(int status) {
    return status == 429 || status == 503;
}
} // namespace

std::optional<std::chrono::seconds> waitAskedBy(std::exception_ptr error) {
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return willPass(e.statusCode) ? e.retryAfter : std::nullopt;
    } catch (const ImageUploadException &e) {
        return willPass(e.status) ? e.retryAfter : std::nullopt;
    } catch (...) {
    }
    return std::nullopt;
}

// Rounded up, so that the wait told is not shorter than the one asked for: 61 s gives (61 + 59) /
// 60 = 2 min. Zero or less reads "1 s".
QString waitInWords(std::chrono::seconds wait) {
    const qint64 seconds = std::max<qint64>(1, wait.count());
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1 min").arg((seconds + 59) / 60);
    return QStringLiteral("%1 h").arg((seconds + 3599) / 3600);
}

QString withWaitAsked(std::exception_ptr error, const QString &text) {
    const std::optional<std::chrono::seconds> wait = waitAskedBy(error);
    if (!wait)
        return text;
    QString shown = text.trimmed();
    if (!shown.isEmpty() && !shown.endsWith(QLatin1Char('.')))
        shown += QLatin1Char('.');
    return shown + QStringLiteral(" Réessayez dans ") + waitInWords(*wait) + QLatin1Char('.');
}

QString RetryAfter::waitingText(int secondsLeft, int nextTry) {
    return QStringLiteral("Serveur occupé : nouvel essai dans %1 (essai %2/%3)…")
        .arg(waitInWords(std::chrono::seconds(secondsLeft)))
        .arg(nextTry)
        .arg(kTries);
}

void RetryAfter::setSecondForTests(std::chrono::milliseconds second) {
    secondLength() = second;
}

std::optional<std::chrono::seconds> RetryAfter::waitBeforeNextTry(std::exception_ptr failure, int tries) {
    // `tries` includes the one that just failed: with kTries = 3, the third failure is told
    // whatever wait it names.
    if (tries >= kTries)
        return std::nullopt;
    const std::optional<std::chrono::seconds> wait = waitAskedBy(failure);
    if (!wait || *wait > kLongestWait)
        return std::nullopt;
    return wait;
}

QCoro::Task<void> RetryAfter::pause(std::chrono::seconds wait, int nextTry, Waiting waiting) {
    for (qint64 left = wait.count(); left > 0; --left) {
        if (waiting)
            waiting(int(left), nextTry);
        co_await QCoro::sleepFor(secondLength());
    }
}
