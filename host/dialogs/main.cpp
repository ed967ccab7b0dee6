// zelka-dialogs: the desktop dialogs of the app (open files, save as, print),
// in a process of their own so that the app itself never loads Qt Widgets.
// The app starts it once per dialog; the answer is one JSON object on
// stdout:
//   open-files --title T [--filter F]... [--multiple]  -> {"paths": [...]}
//   save-as --title T --path P [--filter F]            -> {"path": "..."}
//   print --pdf FILE [--job NAME] [--paper KEY]        -> {"printed": true|false}
// Every mode takes --parent-window ID (the app window's native id). A
// cancelled dialog is an empty answer and exit code 0; a failure is
// {"error": "..."} (French) and a non-zero exit code.
#include <QApplication>
#include <QCommandLineParser>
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
constexpr int kWrongArguments = 2;

struct Options {
    QCommandLineOption title{QStringLiteral("title"), QString(), QStringLiteral("titre")};
    QCommandLineOption filter{QStringLiteral("filter"), QString(), QStringLiteral("filtre")};
    QCommandLineOption multiple{QStringLiteral("multiple")};
    QCommandLineOption path{QStringLiteral("path"), QString(), QStringLiteral("chemin")};
    QCommandLineOption pdf{QStringLiteral("pdf"), QString(), QStringLiteral("fichier")};
    QCommandLineOption job{QStringLiteral("job"), QString(), QStringLiteral("nom")};
    QCommandLineOption paper{QStringLiteral("paper"), QString(), QStringLiteral("format")};
    QCommandLineOption parentWindow{QStringLiteral("parent-window"), QString(), QStringLiteral("id")};
};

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
std::unique_ptr<QWindow> parentWindow(const QCommandLineParser &parser, const Options &options) {
    bool ok = false;
    const WId id = parser.value(options.parentWindow).toULongLong(&ok);
    if (!ok || id == 0)
        return nullptr;
    return std::unique_ptr<QWindow>(QWindow::fromWinId(id));
}

int openFiles(const QCommandLineParser &parser, const Options &options, QWindow *parent) {
    QFileDialog dialog(nullptr, parser.value(options.title));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(parser.isSet(options.multiple) ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    const QStringList filters = parser.values(options.filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    stayAbove(dialog, parent);
    const QStringList chosen = dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    return answer({{QStringLiteral("paths"), QJsonArray::fromStringList(chosen)}});
}

int saveAs(const QCommandLineParser &parser, const Options &options, QWindow *parent) {
    QFileDialog dialog(nullptr, parser.value(options.title));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QString proposed = parser.value(options.path);
    if (!proposed.isEmpty()) {
        dialog.setDirectory(QFileInfo(proposed).absolutePath());
        dialog.selectFile(QFileInfo(proposed).fileName());
    }
    if (parser.isSet(options.filter))
        dialog.setNameFilter(parser.value(options.filter));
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

int print(const QCommandLineParser &parser, const Options &options, QWindow *parent) {
    QFile file(parser.value(options.pdf));
    if (!file.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("Document à imprimer introuvable : %1").arg(QFileInfo(file).fileName()));
    const QByteArray pdf = file.readAll();
    const QString job = parser.isSet(options.job) ? parser.value(options.job) : QStringLiteral("Document");
    const PdfPrinting::Outcome outcome =
        PdfPrinting::printWithDialog(pdf, job, paperNamed(parser.value(options.paper)), parent);
    if (!outcome.error.isEmpty())
        return failure(outcome.error);
    return answer({{QStringLiteral("printed"), outcome.printed}});
}

// What is missing from the arguments of `mode`, in French; empty when
// nothing is.
QString missingArguments(const QString &mode, const QCommandLineParser &parser, const Options &options) {
    if (mode == u"print")
        return parser.isSet(options.pdf) ? QString() : QStringLiteral("--pdf manque");
    if (mode == u"open-files" || mode == u"save-as")
        return parser.isSet(options.title) ? QString() : QStringLiteral("--title manque");
    return mode.isEmpty() ? QStringLiteral("aucun mode (open-files, save-as ou print)")
                          : QStringLiteral("mode inconnu : %1").arg(mode);
}
} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Zelka"));
    QApplication::setApplicationName(QStringLiteral("Zelka Ridad"));
    QApplication::setDesktopFileName(QStringLiteral("zelka-ridad"));
    installQtTranslations();

    Options options;
    QCommandLineParser parser;
    parser.addOptions({options.title, options.filter, options.multiple, options.path, options.pdf, options.job,
                       options.paper, options.parentWindow});
    parser.addPositionalArgument(QStringLiteral("mode"), QString());
    if (!parser.parse(QApplication::arguments()))
        return failure(QStringLiteral("Arguments invalides : ") + parser.errorText(), kWrongArguments);
    const QStringList positional = parser.positionalArguments();
    const QString mode = positional.value(0);
    if (const QString missing = missingArguments(mode, parser, options); !missing.isEmpty() || positional.size() > 1)
        return failure(QStringLiteral("Arguments invalides : ") +
                           (missing.isEmpty() ? QStringLiteral("un seul mode à la fois") : missing),
                       kWrongArguments);

    const std::unique_ptr<QWindow> parent = parentWindow(parser, options);
    if (mode == u"open-files")
        return openFiles(parser, options, parent.get());
    if (mode == u"save-as")
        return saveAs(parser, options, parent.get());
    return print(parser, options, parent.get());
}
