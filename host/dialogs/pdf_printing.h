#pragma once

#include <QByteArray>
#include <QPageSize>
#include <QString>

class QPrinter;
class QWindow;

// Printing of finished PDFs: the pages are rendered as they are and placed
// on the paper the user chose, scaled to fit and centred, never laid out
// again for that paper.
namespace PdfPrinting {
// Pages are rendered at most this fine; printers do not gain from more and
// a 1200 dpi A4 bitmap would take half a gigabyte.
inline constexpr int kMaxRenderDpi = 300;

// Sends every page of `pdf` to an already set up printer. Returns what went
// wrong, in French, or an empty text.
QString printPages(const QByteArray &pdf, QPrinter &printer, int maxDpi = kMaxRenderDpi);

struct Outcome {
    bool printed = false;
    QString error;
};

// Opens the print dialog ("Imprimer") for `pdf`, proposing `paper` when it
// is valid, above `parent` when one is given. Not printed, without error,
// when the user cancelled.
Outcome printWithDialog(const QByteArray &pdf, const QString &jobName, const QPageSize &paper, QWindow *parent);
} // namespace PdfPrinting
