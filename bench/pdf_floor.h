#pragma once

#include <QBuffer>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <functional>
#include <vector>

#include <QCoreApplication>
#include <memory>

#include "core/services/documents/document_fonts.h"
#include "core/services/documents/document_job.h"
#include "longest_block.h"

// The floor the document benchmarks are measured against, in the same run.

// The median of `runs` builds after one that warms the fonts and caches, as
// a second document would find them; `bytes` is the size of the last one.
inline double medianBuildMs(const std::function<qsizetype()> &build, qsizetype *bytes, int runs = 30) {
    *bytes = build();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        *bytes = build();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[size_t(runs / 2)];
}

// One bare QPdfWriter A4 page of 40 lines of text in the documents' font,
// written to memory: `line` with %1 for the line's number.
inline qsizetype bareA4Page(const QString &line) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    painter.setFont(QFont(DocumentFonts::font(10), &writer));
    const QRect area = painter.viewport().adjusted(800, 800, -800, -800);
    QString text;
    for (int i = 0; i < 40; ++i)
        text += line.arg(i) + QLatin1Char('\n');
    painter.drawText(area, Qt::TextWordWrap, text);
    painter.end();
    return bytes.size();
}

// `runs` jobs made by `make`, each timed from its start until it is ready,
// as a screen's export sheet waits for it, with the UI thread's longest
// block meanwhile; both sorted. Empty, with `error` set, when a job fails.
struct JobTimes {
    std::vector<double> waits;
    std::vector<double> blocks;
    QString error;
};

inline JobTimes timeJobs(const std::function<DocumentJob *()> &make, int runs) {
    JobTimes times;
    UiBlockWatch watch;
    for (int i = 0; i < runs; ++i) {
        const std::unique_ptr<DocumentJob> job(make());
        QElapsedTimer timer;
        watch.start();
        timer.start();
        job->start();
        while (job->loading())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        times.waits.push_back(timer.nsecsElapsed() / 1e6);
        times.blocks.push_back(watch.longestMs());
        if (!job->ready()) {
            times.error = job->error();
            return times;
        }
    }
    std::sort(times.waits.begin(), times.waits.end());
    std::sort(times.blocks.begin(), times.blocks.end());
    return times;
}
