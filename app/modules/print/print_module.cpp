// Printing finished PDFs, through Qt Pdf and Qt Print Support: loaded by
// LazyModule on first use. Errors come back as French text for the caller
// to raise; the pages are rendered as they are and placed on the paper the
// user chose, scaled to fit and centred, never laid out again for that paper.
#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>

namespace {
bool load(QPdfDocument &document, QBuffer &buffer) {
    buffer.open(QIODevice::ReadOnly);
    document.load(&buffer);
    return document.status() == QPdfDocument::Status::Ready && document.pageCount() >= 1;
}

// Where a page of `pagePoints` lands on the printer: as large as the
// printable area allows, centred, in the printer's device pixels.
QRectF placement(QSizeF pagePoints, const QRectF &printable) {
    const QSizeF fitted = pagePoints.scaled(printable.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(), fitted);
    target.moveCenter(printable.center());
    return target;
}

QImage renderPage(QPdfDocument &document, int page, QSizeF targetPixels, int printerDpi, int maxDpi) {
    const double factor = printerDpi > maxDpi ? double(maxDpi) / printerDpi : 1.0;
    const QSize pixels = (targetPixels * factor).toSize().expandedTo(QSize(1, 1));
    return document.render(page, pixels);
}
} // namespace

extern "C" {

// Sends every page of `pdf` to an already set up printer, rendered at most
// `maxDpi` fine; `error` gets what went wrong.
Q_DECL_EXPORT void zelka_print_pages(const QByteArray &pdf, QPrinter &printer, int maxDpi, QString *error) {
    QByteArray bytes(pdf);
    QBuffer buffer(&bytes);
    QPdfDocument document;
    if (!load(document, buffer)) {
        *error = QStringLiteral("Le document à imprimer est illisible");
        return;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        *error = QStringLiteral("L'imprimante ne répond pas");
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF printable = printer.pageLayout().paintRectPixels(printer.resolution()).toRectF();
    const QRectF origin(printable.translated(-printable.topLeft()));
    for (int page = 0; page < document.pageCount(); ++page) {
        if (page > 0)
            printer.newPage();
        const QRectF target = placement(document.pagePointSize(page), origin);
        painter.drawImage(target, renderPage(document, page, target.size(), printer.resolution(), maxDpi));
    }
    painter.end();
}

// Opens the system print dialog for `pdf`; false when the user cancelled
// or `error` was set.
Q_DECL_EXPORT bool zelka_print_with_dialog_on(const QByteArray &pdf, const QString &jobName, const QPageSize &paper,
                                              int maxDpi, QString *error) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    // Only proposed: whatever paper is chosen, the pages are placed on it
    // as they are.
    if (paper.isValid())
        printer.setPageSize(paper);
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Imprimer"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    zelka_print_pages(pdf, printer, maxDpi, error);
    return error->isEmpty();
}

// The same without a proposed paper: the printer's own default.
Q_DECL_EXPORT bool zelka_print_with_dialog(const QByteArray &pdf, const QString &jobName, int maxDpi,
                                           QString *error) {
    return zelka_print_with_dialog_on(pdf, jobName, QPageSize(), maxDpi, error);
}
}
