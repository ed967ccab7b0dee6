// zelka-dialogs: the desktop dialogs of the app (open files, save as, print),
// in a process of their own so that the app itself never loads Qt Widgets.
// The app starts it once per dialog, with no argument, and writes the
// request on its standard input as one JSON object:
//   {"mode": "open-files", "title": T, "filters": [F...], "multiple": bool} -> {"paths": [...]}
//   {"mode": "save-as", "title": T, "path": P, "filter": F}               -> {"path": "..."}
//   {"mode": "print", "pdf": FILE, "job": NAME, "paper": KEY}              -> {"printed": true|false}
// Every mode takes "parentWindow" (the app window's native id, as text).
// The answer is one JSON object on stdout. A cancelled dialog is an empty
// answer and exit code 0; a failure is {"error": "..."} (French) and a
// non-zero exit code.
//
// Nothing of the request goes through the command line: Qt's platforms take
// options of their own from it (X11 takes -title, -display, -geometry...),
// and a title or a file name must never be read as one. The application
// object is given the program's name alone.
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWindow>

#include <cstdio>
#include <memory>

#include "dialog_window.h"
#include "pdf_printing.h"
#include "qt_translations.h"

namespace {
constexpr int kFailed = 1;
constexpr int kWrongRequest = 2;
// A request is a few paths and names; anything longer is not one.
constexpr qint64 kMaxRequestBytes = 1 << 20;

int answer(const QJsonObject &object, int exitCode = 0) {
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
    return exitCode;
}

int failure(const QString &message, int exitCode = kFailed) {
    return answer({{QStringLiteral("error"), message}}, exitCode);
}

// The app's window, as a window of this process the dialog can stay above.
std::unique_ptr<QWindow> parentWindow(const QJsonObject &request) {
    bool ok = false;
    const WId id = request.value(QStringLiteral("parentWindow")).toString().toULongLong(&ok);
    if (!ok || id == 0)
        return nullptr;
    return std::unique_ptr<QWindow>(QWindow::fromWinId(id));
}

QString text(const QJsonObject &request, const char *key) {
    return request.value(QLatin1String(key)).toString();
}

int openFiles(const QJsonObject &request, QWindow *parent) {
    QFileDialog dialog(nullptr, text(request, "title"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.value(QStringLiteral("multiple")).toBool() ? QFileDialog::ExistingFiles
                                                                          : QFileDialog::ExistingFile);
    QStringList filters;
    for (const QJsonValue &filter : request.value(QStringLiteral("filters")).toArray())
        filters.append(filter.toString());
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    stayAbove(dialog, parent);
    const QStringList chosen = dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    return answer({{QStringLiteral("paths"), QJsonArray::fromStringList(chosen)}});
}

int saveAs(const QJsonObject &request, QWindow *parent) {
    QFileDialog dialog(nullptr, text(request, "title"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QString proposed = text(request, "path");
    if (!proposed.isEmpty()) {
        dialog.setDirectory(QFileInfo(proposed).absolutePath());
        dialog.selectFile(QFileInfo(proposed).fileName());
    }
    if (const QString filter = text(request, "filter"); !filter.isEmpty())
        dialog.setNameFilter(filter);
    stayAbove(dialog, parent);
    const QStringList chosen = dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    return answer({{QStringLiteral("path"), chosen.value(0)}});
}

// "A4", "Letter"...: the paper proposed first; any other text proposes none.
QPageSize paperNamed(const QString &key) {
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id)
        if (QPageSize::key(QPageSize::PageSizeId(id)) == key)
            return QPageSize(QPageSize::PageSizeId(id));
    return QPageSize();
}

int print(const QJsonObject &request, QWindow *parent) {
    QFile file(text(request, "pdf"));
    if (!file.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("Document à imprimer introuvable : %1").arg(QFileInfo(file).fileName()));
    const QByteArray pdf = file.readAll();
    const QString job =
        request.contains(QStringLiteral("job")) ? text(request, "job") : QStringLiteral("Document");
    const PdfPrinting::Outcome outcome =
        PdfPrinting::printWithDialog(pdf, job, paperNamed(text(request, "paper")), parent);
    if (!outcome.error.isEmpty())
        return failure(outcome.error);
    return answer({{QStringLiteral("printed"), outcome.printed}});
}

// What is wrong with `request`, in French; empty when nothing is.
QString requestFault(const QJsonObject &request) {
    const QString mode = text(request, "mode");
    if (mode == u"print")
        return text(request, "pdf").isEmpty() ? QStringLiteral("pdf manque") : QString();
    if (mode == u"open-files" || mode == u"save-as")
        return text(request, "title").isEmpty() ? QStringLiteral("title manque") : QString();
    return mode.isEmpty() ? QStringLiteral("aucun mode (open-files, save-as ou print)")
                          : QStringLiteral("mode inconnu : %1").arg(mode);
}

// The request on standard input, read in full before any window exists.
// A pipe hands it over in pieces: read until its end.
QJsonObject readRequest(QString &fault) {
    QByteArray bytes;
    char chunk[65536];
    for (;;) {
        const size_t got = std::fread(chunk, 1, sizeof chunk, stdin);
        bytes.append(chunk, qsizetype(got));
        if (bytes.size() > kMaxRequestBytes) {
            fault = QStringLiteral("demande trop longue");
            return {};
        }
        if (got < sizeof chunk)
            break;
    }
    if (std::ferror(stdin)) {
        fault = QStringLiteral("entrée illisible");
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        fault = bytes.trimmed().isEmpty() ? QStringLiteral("aucune demande")
                                          : QStringLiteral("demande illisible");
        return {};
    }
    fault = requestFault(document.object());
    return document.object();
}

} // namespace

int main(int argc, char *argv[]) {
    QString fault;
    const QJsonObject request = readRequest(fault);

    // The program's name only: no platform may read the request, or
    // anything else, as options of its own.
    int appArgc = argc > 0 ? 1 : 0;
    QApplication app(appArgc, argv);
    QApplication::setOrganizationName(QStringLiteral("Zelka"));
    QApplication::setApplicationName(QStringLiteral("Zelka Ridad"));
    QApplication::setDesktopFileName(QStringLiteral("zelka-ridad"));
    installQtTranslations();

    if (argc > 1)
        return failure(
            QStringLiteral("Demande invalide : la demande se lit sur l'entrée standard, pas en arguments"),
            kWrongRequest);
    if (!fault.isEmpty())
        return failure(QStringLiteral("Demande invalide : ") + fault, kWrongRequest);

    const std::unique_ptr<QWindow> parent = parentWindow(request);
    const QString mode = text(request, "mode");
    if (mode == u"open-files")
        return openFiles(request, parent.get());
    if (mode == u"save-as")
        return saveAs(request, parent.get());
    return print(request, parent.get());
}
