#pragma once

#include <QBuffer>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <functional>
#include <vector>

#include "core/services/documents/document_fonts.h"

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
