#include "document_printer.h"

#include <QFile>

#include "core/platform/dialog_program.h"
#include "document_error.h"
#include "document_folder.h"

namespace {
// The bytes go to the dialog program as a file of the private document
// folder, under a name of their own: a print started while another's dialog
// is open never overwrites that one's file.
QString writeForPrinting(const QByteArray &pdf) {
    static int printed = 0;
    return DocumentFolder::instance().write(QStringLiteral("impression-%1.pdf").arg(++printed), pdf);
}
} // namespace

QCoro::Task<bool> DocumentPrinter::print(QByteArray pdf, QString jobName, QPageSize paper) {
    if (!DialogProgram::available())
        throw DocumentError(QStringLiteral("L'impression n'est pas disponible ici"));
    const QString path = writeForPrinting(pdf);
    const DialogProgram::Printed printed = co_await DialogProgram::print(path, jobName, paper);
    QFile::remove(path);
    if (!printed.error.isEmpty())
        throw DocumentError(printed.error);
    co_return printed.printed;
}
