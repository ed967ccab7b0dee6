/*
 * Builds a document in the background, keeps its bytes and hands them on to a file or the printer.
 * generate() starts a coroutine that awaits the worker and reports back through finish(); share()
 * and print() then use the stored bytes. Both coroutines hold the exporter through a QPointer,
 * since it may be destroyed while they wait.
 */
#include "pdf_export.h"

#include <QPointer>

#include <QCoro/QCoroTask>

#include "document_error.h"
#include "document_folder.h"
#include "document_printer.h"
#include "document_worker.h"
#include "file_names.h"

namespace {
// Takes the bytes by value, so a discard() during the dialog leaves this print its own copy.
QCoro::Task<void> printAway(QPointer<PdfExport> exporter, QByteArray bytes, QString jobName) {
    try {
        co_await DocumentPrinter::print(bytes, jobName);
    } catch (const DocumentError &error) {
        // The dialog stays open as long as the user wants: the sheet may be
        // gone by its end.
        if (exporter)
            emit exporter->failed(QStringLiteral("Erreur impression : ") + error.message);
    }
}

QCoro::Task<void> buildAway(QPointer<PdfExport> exporter, quint64 generation, PdfJob::Build build) {
    QByteArray bytes;
    QString error;
    try {
        bytes = co_await DocumentWorker::build(std::move(build));
    } catch (const DocumentError &failure) {
        error = failure.message;
    }
    if (exporter)
        exporter->finish(generation, bytes, error);
}
} // namespace

void PdfExport::setState(bool loading, QByteArray bytes, QString error) {
    m_loading = loading;
    m_bytes = std::move(bytes);
    m_error = std::move(error);
    emit stateChanged();
}

void PdfExport::generate(PdfJob *job) {
    // Counted before the null check, so a null job also makes a running build stale.
    const quint64 generation = ++m_generation;
    if (!job) {
        setState(false, {}, QStringLiteral("Aucun document à générer"));
        return;
    }
    setState(true, {}, {});
    // The build routine is copied into the coroutine, which doesn't need the job afterwards.
    buildAway(QPointer<PdfExport>(this), generation, job->build());
}

void PdfExport::finish(quint64 generation, const QByteArray &bytes, const QString &error) {
    // After two quick calls to generate(), numbered 1 and 2, finish(1) stops here and only
    // finish(2) is stored.
    if (generation != m_generation)
        return;
    setState(false, bytes, error);
}

void PdfExport::discard() {
    ++m_generation;
    setState(false, {}, {});
}

void PdfExport::share(const QString &fileName) {
    if (m_bytes.isEmpty())
        return;
    try {
        emit shareReady(DocumentFolder::instance().write(safeFileName(fileName), m_bytes));
    } catch (const DocumentError &error) {
        emit failed(QStringLiteral("Erreur partage : ") + error.message);
    }
}

void PdfExport::print(const QString &jobName) {
    if (m_bytes.isEmpty())
        return;
    printAway(QPointer<PdfExport>(this), m_bytes, jobName);
}
