// Going on with the result of work done on another thread (password hashing,
// images) on the thread of a given object, the event loop's, where the
// database lives; and the other way round, handing what the event loop read
// to a worker thread that builds the answer from it.
//
// QFuture::then(context, ...) of Qt 6.4 is not used: it can run its
// continuation twice, and crash, when the future finishes while the
// continuation is being attached. A QFutureWatcher reports a future that is
// already finished as reliably as one that finishes later.
#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <exception>
#include <memory>
#include <type_traits>

namespace zelka::server {

// The future of step(result of future), run on context's thread once future
// is done. A failure of future or of step is passed on; when context goes
// first, the returned future ends cancelled, without a result.
template <typename T, typename Step>
auto continueOn(QObject *context, const QFuture<T> &future, Step step)
    -> QFuture<std::invoke_result_t<Step &, const T &>> {
    using Result = std::invoke_result_t<Step &, const T &>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> next = promise->future();
    promise->start();
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, promise, step = std::move(step)]() mutable {
                         try {
                             watcher->waitForFinished(); // rethrows a failure of the work
                             if (watcher->future().resultCount() > 0)
                                 promise->addResult(step(watcher->result()));
                         } catch (...) {
                             promise->setException(std::current_exception());
                         }
                         promise->finish();
                         watcher->deleteLater();
                     });
    watcher->setFuture(future);
    return next;
}

// The future of work(), run on a worker thread once waitMs have passed on
// context's timer; at once when waitMs is 0.
template <typename Work>
auto runAfter(QObject *context, qint64 waitMs, Work work) -> QFuture<std::invoke_result_t<Work &>> {
    using Result = std::invoke_result_t<Work &>;
    if (waitMs <= 0)
        return QtConcurrent::run(std::move(work));
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> later = promise->future();
    promise->start();
    QTimer::singleShot(std::chrono::milliseconds(waitMs), context,
                       [promise, work = std::move(work)]() mutable {
                           QtConcurrent::run([promise, work = std::move(work)]() mutable {
                               try {
                                   promise->addResult(work());
                               } catch (...) {
                                   promise->setException(std::current_exception());
                               }
                               promise->finish();
                           });
                       });
    return later;
}

// The future of work(result of future), run on a thread of pool once future
// is done; the event loop only forwards the value. A failure is passed on.
template <typename T, typename Work>
auto continueOffLoop(QObject *context, QThreadPool *pool, const QFuture<T> &future, Work work)
    -> QFuture<std::invoke_result_t<Work &, const T &>> {
    using Result = std::invoke_result_t<Work &, const T &>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> next = promise->future();
    promise->start();
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, promise, pool, work = std::move(work)]() mutable {
                         watcher->deleteLater();
                         try {
                             watcher->waitForFinished();
                             if (watcher->future().resultCount() == 0) {
                                 promise->finish();
                                 return;
                             }
                             const T value = watcher->result();
                             QtConcurrent::run(pool, [promise, value, work = std::move(work)]() mutable {
                                 try {
                                     promise->addResult(work(value));
                                 } catch (...) {
                                     promise->setException(std::current_exception());
                                 }
                                 promise->finish();
                             });
                         } catch (...) {
                             promise->setException(std::current_exception());
                             promise->finish();
                         }
                     });
    watcher->setFuture(future);
    return next;
}

} // namespace zelka::server
