#pragma once
// The benchmarks' short mode, which the optimised build's test run uses
// (ZELKA_BENCH_SHORT=1): each benchmark goes once through every path it
// measures, on small data, and ends with a non-zero code when one of them
// fails (a screen that never shows, a document not made, a request
// refused). No figure has a goal there and none means anything: the mode
// only shows that every benchmark still runs, so that none breaks unseen.

#include <QtGlobal>

namespace BenchShort {
inline bool on() {
    static const bool value = qEnvironmentVariableIntValue("ZELKA_BENCH_SHORT") != 0;
    return value;
}

// `full` in a measuring run, `small` in the short mode.
template <typename T> T size(T full, T small) {
    return on() ? small : full;
}
} // namespace BenchShort
