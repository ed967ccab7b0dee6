/*
 * Lets plain test code wait for a coroutine: await() starts a driver that writes result, error and
 * end mark into its local variables, then spin() turns a nested event loop until the driver or the
 * timer quits it.
 */
#pragma once

#include <QEventLoop>
#include <QTimer>
#include <exception>
#include <optional>
#include <stdexcept>

#include <QCoro/QCoroTask>

#include "deadline.h"

// Runs a task to its end inside a test, passing its exception on; a task
// still running after deadline(timeoutMs) throws.
namespace detail {
template <typename T>
QCoro::Task<void> drive(QCoro::Task<T> task, std::optional<T> *result, std::exception_ptr *error, bool *done,
                        QEventLoop *loop) {
    try {
        *result = co_await task;
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}
inline QCoro::Task<void> driveVoid(QCoro::Task<void> task, std::exception_ptr *error, bool *done,
                                   QEventLoop *loop) {
    try {
        co_await task;
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}
// A task that ended at once has already called quit() on a loop not yet running; exec() would then
// wait for the timer, hence the first test. The second tells the timer's quit from the driver's.
inline void spin(QEventLoop &loop, bool &done, int timeoutMs) {
    if (!done) {
        QTimer::singleShot(deadline(timeoutMs), &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!done)
        throw std::runtime_error("task did not finish in time");
}
} // namespace detail

template <typename T> T await(QCoro::Task<T> task, int timeoutMs = 20000) {
    QEventLoop loop;
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    detail::drive<T>(std::move(task), &result, &error, &done, &loop);
    detail::spin(loop, done, timeoutMs);
    if (error)
        std::rethrow_exception(error);
    // Filled whenever error is null, since drive() sets one or the other.
    return std::move(*result);
}

inline void await(QCoro::Task<void> task, int timeoutMs = 20000) {
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    detail::driveVoid(std::move(task), &error, &done, &loop);
    detail::spin(loop, done, timeoutMs);
    if (error)
        std::rethrow_exception(error);
}
