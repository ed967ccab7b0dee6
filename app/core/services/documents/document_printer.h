#pragma once

#include <QByteArray>
#include <QPageSize>
#include <QString>

#include "app_export.h"

class QPrinter;

// Printing of finished PDFs: the pages are rendered as they are and placed
// on the paper the user chose, scaled to fit and centred, never laid out
// again for that paper.
namespace DocumentPrinter {
// Opens the system print dialog for `pdf`, proposing `paper` when it is
// given; false when the user cancelled. Throws DocumentError (no desktop to
// show the dialog, unreadable PDF).
APP_EXPORT bool print(const QByteArray &pdf, const QString &jobName = QStringLiteral("Document"),
                      const QPageSize &paper = QPageSize());
// Sends every page of `pdf` to an already set up printer.
APP_EXPORT void printPages(const QByteArray &pdf, QPrinter &printer);

// Pages are rendered at most this fine; printers do not gain from more and
// a 1200 dpi A4 bitmap would take half a gigabyte.
inline constexpr int kMaxRenderDpi = 300;
} // namespace DocumentPrinter
