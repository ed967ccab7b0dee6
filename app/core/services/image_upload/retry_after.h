#pragma once

#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

#include "app_export.h"

// A refusal that says it will pass: 429 (too many sends at once, a quota)
// or 503 (busy), with the wait its "Retry-After" asked for, from the back
// end (ApiException) or the image service (ImageUploadException). Nothing
// for any other failure, and for those that name no wait.
APP_EXPORT std::optional<std::chrono::seconds> waitAskedBy(std::exception_ptr error);

// The wait in words: "12 s", "3 min", "2 h".
APP_EXPORT QString waitInWords(std::chrono::seconds wait);

// `text`, the failure as shown, followed by when to try again when the
// failure named a wait ("… Réessayez dans 2 min.").
APP_EXPORT QString withWaitAsked(std::exception_ptr error, const QString &text);

// The one way uploads (pictures to the image service, a space's photos, a
// document's registration) meet a refusal that will pass: the wait it asks
// for is waited, counting down, and the send goes again, a few times at
// most. Only what is left after the last try is told to the user, and a
// wait too long to sit through is told at once with when to try again.
class APP_EXPORT RetryAfter {
  public:
    // Tries in all, the first included.
    static constexpr int kTries = 3;
    // A longer wait is not waited: the failure is told at once.
    static constexpr std::chrono::seconds kLongestWait{60};

    // Told when a wait starts and at each second of it: the seconds left,
    // and the try that follows (2 for the second) of kTries.
    using Waiting = std::function<void(int secondsLeft, int nextTry)>;

    // Runs `attempt` until it succeeds, fails otherwise than by such a
    // refusal, or has been made kTries times; the last failure is thrown.
    template <typename T>
    static QCoro::Task<T> run(std::function<QCoro::Task<T>()> attempt, Waiting waiting = {});

    // "Serveur occupé : nouvel essai dans 12 s (essai 2/3)…"
    static QString waitingText(int secondsLeft, int nextTry);

    // Tests shorten a second of waiting; the default is a real second.
    static void setSecondForTests(std::chrono::milliseconds second);

  private:
    // The wait before the next try after `failure`, the `tries`-th: none
    // when the failure is to be told.
    static std::optional<std::chrono::seconds> waitBeforeNextTry(std::exception_ptr failure, int tries);
    static QCoro::Task<void> pause(std::chrono::seconds wait, int nextTry, Waiting waiting);
};

template <typename T>
QCoro::Task<T> RetryAfter::run(std::function<QCoro::Task<T>()> attempt, Waiting waiting) {
    for (int tries = 1;; ++tries) {
        std::exception_ptr failure;
        try {
            co_return co_await attempt();
        } catch (...) {
            failure = std::current_exception();
        }
        const std::optional<std::chrono::seconds> wait = waitBeforeNextTry(failure, tries);
        if (!wait)
            std::rethrow_exception(failure);
        co_await pause(*wait, tries + 1, waiting);
    }
}
