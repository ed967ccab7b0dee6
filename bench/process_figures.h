#pragma once
// What a start-up costs, read from the kernel's own accounts of this process.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <cstdio>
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

inline long residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// One start's figures, as the parent benchmark reads them on stdout.
inline void printFigures(double firstFrameMs, long rssKb) {
    std::printf("figures %.1f %ld\n", firstFrameMs, rssKb);
    std::fflush(stdout);
}

// Settling time after the awaited screen shows, before memory is read:
// lets the first frames' allocations land.
constexpr int kSettleMs = 300;
