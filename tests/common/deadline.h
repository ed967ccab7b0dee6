#pragma once

// How long a test waits for what it expects, on a machine that may be busy.
//
// Every deadline a test sets goes through deadline(ms), where `ms` is what
// the wait would need on a quiet machine: the deadline is `ms` times the
// time scale, read once from ZELKA_TEST_TIME_SCALE (a positive number; 5
// when unset, sized for a loaded 2-core machine running the sanitised
// build). A wait for a condition still ends as soon as the condition holds,
// so the scale costs a passing test nothing: only a failing wait lasts longer
// (ZELKA_TEST_TIME_SCALE=1 has it report sooner on a quiet machine).
//
//   QTRY_VERIFY(x), QTRY_COMPARE(a, b), QTRY_*_WITH_TIMEOUT(…, ms)
//                                       scaled by this header itself
//   QTest::qWaitFor(pred, deadline(5000)), spy.wait(deadline(5000)),
//   process.waitForFinished(deadline(10000)), a QTimer or QElapsedTimer
//   bounding a loop, a client's time-out: deadline(ms) written out
//
// A wait that shows something does NOT happen (qWait(300), then nothing
// came) is no deadline: scaled, it would slow every run for nothing. Such a
// check keeps its plain figure, and a busy machine only makes it pass more
// easily, never fail.
//
// The test targets include this header in their precompiled headers and the
// shared fixtures include it, so every test sees the scaled QTRY_ macros.

#include <QtCore/qbytearray.h>
#include <QtCore/qglobal.h>
#include <QtTest/qtestcase.h>

#include <climits>
#include <cmath>

namespace TestTime {
// The scale that `text` (the variable's value) asks for; the default for
// anything but a positive number up to 1000.
inline double scaleFrom(const QString &text) {
    bool ok = false;
    const double read = text.toDouble(&ok);
    return ok && read > 0 && read <= 1000 ? read : 5.0;
}

inline double scale() {
    static const double factor = scaleFrom(qEnvironmentVariable("ZELKA_TEST_TIME_SCALE"));
    return factor;
}
} // namespace TestTime

// `ms` on a quiet machine, as a deadline on this one.
inline int deadline(int ms) {
    const double scaled = std::ceil(ms * TestTime::scale());
    return scaled >= double(INT_MAX) ? INT_MAX : int(scaled);
}

// QtTest's own watchdog ends a test function after 5 minutes, whatever its
// waits: a deadline like the others, set before any test runs.
namespace TestTime {
inline const bool watchdogScaled = [] {
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(deadline(5 * 60 * 1000)));
    return true;
}();
} // namespace TestTime

// Every QTRY_ macro of QtTest waits through QTRY_IMPL: its time-out, the
// macro's own 5 s included, becomes a deadline here.
#ifndef QTRY_IMPL
#error "QtTest no longer waits through QTRY_IMPL: scale its QTRY_ deadlines anew"
#endif
#undef QTRY_IMPL
// clang-format off
#define QTRY_IMPL(expr, timeout)                                                                  \
    const int qt_test_timeoutValue = deadline(timeout);                                           \
    const int qt_test_step = qt_test_timeoutValue < 350 ? qt_test_timeoutValue / 7 + 1 : 50;      \
    { QTRY_LOOP_IMPL(expr, qt_test_timeoutValue, qt_test_step) }                                  \
    QTRY_TIMEOUT_DEBUG_IMPL(expr, qt_test_timeoutValue, qt_test_step)
// clang-format on
