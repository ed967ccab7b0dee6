#pragma once

#include <QByteArray>
#include <QPageSize>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include "app_export.h"

// The desktop dialogs (open files, save as, print) are Qt Widgets, shown by
// a program of their own, zelka-dialogs, installed beside the running
// program: the app never loads Qt Widgets. Each call starts the program,
// waits for its answer without blocking the UI thread and keeps the dialog
// above the app's window. One dialog is open at a time.
//
//   const DialogProgram::Chosen chosen = co_await DialogProgram::openFiles(title, filters, true);
//   if (!chosen.error.isEmpty()) ... // French, may be shown as it is
namespace DialogProgram {
// Names another program to start instead (tests).
inline constexpr char kProgramVariable[] = "ZELKA_DIALOGS_PROGRAM";

// The paths chosen: none when the user cancelled, or the error.
struct Chosen {
    QStringList paths;
    QString error;
};

// Printed, or not when the user cancelled, or the error.
struct Printed {
    bool printed = false;
    QString error;
};

// The program to start: ZELKA_DIALOGS_PROGRAM when set, else zelka-dialogs
// beside the running program.
APP_EXPORT QString program();
// Whether that program is there to show dialogs.
APP_EXPORT bool available();

// The file dialog; `filters` like "Images (*.png *.jpg)".
APP_EXPORT QCoro::Task<Chosen> openFiles(QString title, QStringList filters, bool multiple);
// The save dialog ("Enregistrer sous…") proposing `proposed`; one path at
// most.
APP_EXPORT QCoro::Task<Chosen> saveAs(QString proposed, QString filter);
// The print dialog ("Imprimer") for the finished PDF at `pdfPath`,
// proposing `paper` when it is valid.
APP_EXPORT QCoro::Task<Printed> print(QString pdfPath, QString jobName, QPageSize paper);
} // namespace DialogProgram
