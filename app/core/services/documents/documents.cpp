#include "documents.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include "core/platform/dialog_program.h"
#include "core/shell.h"
#include "document_error.h"
#include "document_folder.h"
#include "document_job.h"
#include "qr_image_provider.h"
#include "url_opener.h"
#include "whatsapp.h"

namespace {
const QString kMailProgram = QStringLiteral("xdg-email");

QCoro::Task<void> openAndTell(QPointer<Documents> self, QString url, bool isFile, bool reportFailure) {
    bool ok = false;
    if (isFile)
        ok = co_await UrlOpener::openFile(url);
    else
        ok = co_await UrlOpener::open(url);
    if (!self)
        co_return;
    emit self->opened(url, ok);
    if (!ok && reportFailure && Shell::instance())
        Shell::instance()->showSnack(isFile ? QStringLiteral("Aucune application n'a pu ouvrir le document")
                                            : QStringLiteral("Impossible d'ouvrir ce lien"),
                                     4000, true);
}

QByteArray readFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DocumentError(QStringLiteral("Document introuvable : %1").arg(QFileInfo(path).fileName()));
    return file.readAll();
}

// Empty: the dialog program's save dialog.
Documents::SaveDialog &saveDialog() {
    static Documents::SaveDialog dialog;
    return dialog;
}

void tell(const QString &text, bool isError) {
    if (Shell *shell = Shell::instance())
        shell->showSnack(text, 4000, isError);
}

QString nameFilterFor(const QFileInfo &file) {
    const QString suffix = file.suffix().toLower();
    if (suffix == u"pdf")
        return QStringLiteral("PDF (*.pdf)");
    return suffix.isEmpty() ? QString() : QStringLiteral("*.") + suffix;
}

// The path the user chose to save to, empty when cancelled. Throws
// DocumentError.
QCoro::Task<QString> chooseSavePath(QString proposed, QString filter) {
    if (const Documents::SaveDialog &played = saveDialog())
        co_return played(proposed, filter);
    const DialogProgram::Chosen chosen = co_await DialogProgram::saveAs(proposed, filter);
    if (!chosen.error.isEmpty())
        throw DocumentError(chosen.error);
    co_return chosen.paths.value(0);
}

QCoro::Task<void> saveAsAndTell(QString path) {
    try {
        const QFileInfo source(path);
        const QString chosen = co_await chooseSavePath(Documents::proposedSavePath(source.fileName()),
                                                       nameFilterFor(source));
        if (chosen.isEmpty())
            co_return;
        Documents::saveCopy(path, chosen);
        tell(QStringLiteral("Document enregistré ✓"), false);
    } catch (const DocumentError &error) {
        tell(QStringLiteral("Erreur : ") + error.message, true);
    }
}

QCoro::Task<void> printAndTell(QString path, QString jobName) {
    try {
        co_await DocumentJob::printPdf(readFile(path), jobName, QPageSize());
    } catch (const DocumentError &error) {
        tell(QStringLiteral("Erreur : ") + error.message, true);
    }
}

} // namespace

QString Documents::proposedSavePath(const QString &fileName) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    return folder + u'/' + fileName;
}

void Documents::setSaveDialog(SaveDialog dialog) {
    saveDialog() = std::move(dialog);
}

Documents *Documents::instance() {
    static Documents *shared = new Documents();
    return shared;
}

Documents *Documents::create(QQmlEngine *engine, QJSEngine *) {
    registerImageProvider(engine);
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

void Documents::registerImageProvider(QQmlEngine *engine) {
    if (engine && !engine->imageProvider(QLatin1String(QrImageProvider::kId)))
        engine->addImageProvider(QLatin1String(QrImageProvider::kId), new QrImageProvider);
}

QString Documents::qrSource(const QString &text) {
    return QrImageProvider::sourceFor(text);
}

QString Documents::whatsAppUrl(const QString &phone, const QString &text) {
    return ::whatsAppUrl(phone, text);
}

void Documents::copyText(const QString &text) {
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

void Documents::openUrl(const QString &url, bool reportFailure) {
    openAndTell(QPointer<Documents>(this), url, false, reportFailure);
}

void Documents::openWhatsApp(const QString &url) {
    ::openWhatsApp(url);
}

void Documents::openFile(const QString &path) {
    openAndTell(QPointer<Documents>(this), path, true, true);
}

void Documents::copyFileLocation(const QString &path) {
    copyText(QUrl::fromLocalFile(path).toString());
    report(QStringLiteral("Emplacement copié ✓"), false);
}

void Documents::report(const QString &text, bool isError) const {
    tell(text, isError);
}

void Documents::saveCopy(const QString &from, const QString &to) {
    const QByteArray bytes = readFile(from);
    QSaveFile file(to);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw DocumentError(QStringLiteral("Impossible d'enregistrer ici : %1").arg(file.errorString()));
}

void Documents::saveAs(const QString &path) {
    saveAsAndTell(path);
}

bool Documents::canEmail() const {
    return !QStandardPaths::findExecutable(kMailProgram).isEmpty();
}

QStringList Documents::emailArguments(const QString &path, const QString &subject) {
    QStringList arguments;
    if (!subject.isEmpty())
        arguments << QStringLiteral("--subject") << subject;
    arguments << QStringLiteral("--attach") << QFileInfo(path).absoluteFilePath();
    return arguments;
}

bool Documents::email(const QString &path, const QString &subject) {
    // An argument list, never a command line: names come from users.
    const QString program = QStandardPaths::findExecutable(kMailProgram);
    if (program.isEmpty() || !QFileInfo(path).isFile() ||
        !QProcess::startDetached(program, emailArguments(path, subject))) {
        report(QStringLiteral("Impossible d'ouvrir la messagerie"), true);
        return false;
    }
    return true;
}

void Documents::print(const QString &path, const QString &jobName) {
    printAndTell(path, jobName);
}
