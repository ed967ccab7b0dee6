#include "document_printer.h"

#include <QApplication>

#include "core/platform/lazy_module.h"
#include "document_error.h"

// The work is done by the print module (app/modules/print), loaded with the
// first print: Qt Pdf and Qt Print Support stay out of every start.
namespace {
using PrintPages = void (*)(const QByteArray &, QPrinter &, int, QString *);
using PrintWithDialog = bool (*)(const QByteArray &, const QString &, int, QString *);
using PrintWithDialogOn = bool (*)(const QByteArray &, const QString &, const QPageSize &, int, QString *);

template <typename Function> Function printFunction(const char *symbol) {
    const auto function = LazyModule::function<Function>("AppPrint", symbol);
    if (!function)
        throw DocumentError(QStringLiteral("L'impression n'est pas disponible sur ce poste"));
    return function;
}

void throwIfFailed(const QString &error) {
    if (!error.isEmpty())
        throw DocumentError(error);
}
} // namespace

void DocumentPrinter::printPages(const QByteArray &pdf, QPrinter &printer) {
    QString error;
    printFunction<PrintPages>("zelka_print_pages")(pdf, printer, kMaxRenderDpi, &error);
    throwIfFailed(error);
}

bool DocumentPrinter::print(const QByteArray &pdf, const QString &jobName, const QPageSize &paper) {
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw DocumentError(QStringLiteral("L'impression n'est pas disponible ici"));
    QString error;
    const bool printed =
        paper.isValid()
            ? printFunction<PrintWithDialogOn>("zelka_print_with_dialog_on")(pdf, jobName, paper, kMaxRenderDpi, &error)
            : printFunction<PrintWithDialog>("zelka_print_with_dialog")(pdf, jobName, kMaxRenderDpi, &error);
    throwIfFailed(error);
    return printed;
}
