#pragma once

#include <QByteArray>
#include <QPageSize>
#include <QString>

#include <QCoro/QCoroTask>

#include "app_export.h"

// Printing of finished PDFs, through the print dialog of the dialog program
// (core/platform/dialog_program.h): the pages are rendered as they are and
// placed on the paper the user chose, scaled to fit and centred, never laid
// out again for that paper.
namespace DocumentPrinter {
// Opens the print dialog for `pdf`, proposing `paper` when it is given;
// false when the user cancelled. Throws DocumentError (no dialog program,
// unreadable PDF, printer failure).
APP_EXPORT QCoro::Task<bool> print(QByteArray pdf, QString jobName = QStringLiteral("Document"),
                                   QPageSize paper = QPageSize());
} // namespace DocumentPrinter
