#include "document_printer.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>

#include "document_error.h"

namespace {
void load(QPdfDocument &document, QBuffer &buffer) {
    buffer.open(QIODevice::ReadOnly);
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        throw DocumentError(QStringLiteral("Le document à imprimer est illisible"));
}

// Where a page of `pagePoints` lands on the printer: as large as the
// printable area allows, centred, in the printer's device pixels.
QRectF placement(QSizeF pagePoints, const QRectF &printable) {
    const QSizeF fitted = pagePoints.scaled(printable.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(), fitted);
    target.moveCenter(printable.center());
    return target;
}

QImage renderPage(QPdfDocument &document, int page, QSizeF targetPixels, int printerDpi) {
    const double factor = printerDpi > DocumentPrinter::kMaxRenderDpi
                              ? double(DocumentPrinter::kMaxRenderDpi) / printerDpi
                              : 1.0;
    const QSize pixels = (targetPixels * factor).toSize().expandedTo(QSize(1, 1));
    return document.render(page, pixels);
}
} // namespace

void DocumentPrinter::printPages(const QByteArray &pdf, QPrinter &printer) {
    QByteArray bytes(pdf);
    QBuffer buffer(&bytes);
    QPdfDocument document;
    load(document, buffer);
    QPainter painter;
    if (!painter.begin(&printer))
        throw DocumentError(QStringLiteral("L'imprimante ne répond pas"));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF printable = printer.pageLayout().paintRectPixels(printer.resolution()).toRectF();
    const QRectF origin(printable.translated(-printable.topLeft()));
    for (int page = 0; page < document.pageCount(); ++page) {
        if (page > 0)
            printer.newPage();
        const QRectF target = placement(document.pagePointSize(page), origin);
        painter.drawImage(target, renderPage(document, page, target.size(), printer.resolution()));
    }
    painter.end();
}

bool DocumentPrinter::print(const QByteArray &pdf, const QString &jobName) {
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw DocumentError(QStringLiteral("L'impression n'est pas disponible ici"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Imprimer"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    printPages(pdf, printer);
    return true;
}
