/*
 * Prints a finished PDF by drawing each page as one image. printWithDialog() lets the user set up
 * the printer, then hands it to printPages(), which renders and places the pages in turn. Failures
 * come back as text, and an empty text means there was none.
 */
#include "pdf_printing.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QWindow>

#include "dialog_window.h"

namespace {
bool load(QPdfDocument &document, QBuffer &buffer) {
    buffer.open(QIODevice::ReadOnly);
    document.load(&buffer);
    return document.status() == QPdfDocument::Status::Ready && document.pageCount() >= 1;
}

// Where a page of `pagePoints` lands on the printer: as large as the
// printable area allows, centred, in the printer's device pixels.
QRectF placement(QSizeF pagePoints, const QRectF &printable) {
    // A 600 x 800 page in a 4800 x 6000 area scales by 7.5 to 4500 x 6000, leaving 150 pixels on
    // each side.
    const QSizeF fitted = pagePoints.scaled(printable.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(), fitted);
    target.moveCenter(printable.center());
    return target;
}

QImage renderPage(QPdfDocument &document, int page, QSizeF targetPixels, int printerDpi, int maxDpi) {
    // At 1200 dpi with a limit of 300 the factor is 0.25; drawImage() then stretches the smaller
    // bitmap over the full target.
    const double factor = printerDpi > maxDpi ? double(maxDpi) / printerDpi : 1.0;
    const QSize pixels = (targetPixels * factor).toSize().expandedTo(QSize(1, 1));
    return document.render(page, pixels);
}

} // namespace

QString PdfPrinting::printPages(const QByteArray &pdf, QPrinter &printer, int maxDpi) {
    QByteArray bytes(pdf);
    // Declared before the document, which reads from it, so that it is destroyed after it.
    QBuffer buffer(&bytes);
    QPdfDocument document;
    if (!load(document, buffer))
        return QStringLiteral("Le document à imprimer est illisible");
    QPainter painter;
    if (!painter.begin(&printer))
        return QStringLiteral("L'imprimante ne répond pas");
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF printable = printer.pageLayout().paintRectPixels(printer.resolution()).toRectF();
    // The painter's origin is already the printable area's corner, so keeping the margin offset
    // would count the margins twice.
    const QRectF origin(printable.translated(-printable.topLeft()));
    for (int page = 0; page < document.pageCount(); ++page) {
        // begin() has already opened the first page.
        if (page > 0)
            printer.newPage();
        const QRectF target = placement(document.pagePointSize(page), origin);
        painter.drawImage(target, renderPage(document, page, target.size(), printer.resolution(), maxDpi));
    }
    painter.end();
    return QString();
}

PdfPrinting::Outcome PdfPrinting::printWithDialog(const QByteArray &pdf, const QString &jobName,
                                                  const QPageSize &paper, QWindow *parent) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    // Only proposed: whatever paper is chosen, the pages are placed on it
    // as they are.
    if (paper.isValid())
        printer.setPageSize(paper);
    QPrintDialog dialog(&printer);
    dialog.setWindowTitle(QStringLiteral("Imprimer"));
    stayAbove(dialog, parent);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QString error = printPages(pdf, printer);
    return {error.isEmpty(), error};
}
