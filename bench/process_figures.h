#pragma once
// What a start-up costs, read from the kernel's own accounts of this process.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <cstdio>
#include <ctime>
#include <unistd.h>

// Milliseconds since this process was created (so the loading of the
// program and its libraries counts too).
inline double msSinceProcessStart() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray s = stat.readAll();
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble();
    const double up = uptime.readAll().split(' ').value(0).toDouble();
    return (up - startTicks / double(sysconf(_SC_CLK_TCK))) * 1000.0;
}

// The system's monotonic clock in milliseconds, to the microsecond: the same
// clock in every process, so a parent can time a child's start from the
// moment it launched it (the process's own start time above is counted in
// ticks of 10 ms, too coarse for starts of 100 ms).
inline double monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

inline long residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The moment of the first frame, by both clocks.
struct FirstFrame {
    double sinceProcessStartMs = -1;
    double monotonicMs = -1;

    bool seen() const { return sinceProcessStartMs >= 0; }
    static FirstFrame now() { return {msSinceProcessStart(), ::monotonicMs()}; }
};

// One start's figures, as the parent benchmark reads them on stdout.
inline void printFigures(const FirstFrame &firstFrame, long rssKb) {
    std::printf("figures %.1f %ld %.3f\n", firstFrame.sinceProcessStartMs, rssKb, firstFrame.monotonicMs);
    std::fflush(stdout);
}

// Settling time after the awaited screen shows, before memory is read:
// lets the first frames' allocations land.
constexpr int kSettleMs = 300;
