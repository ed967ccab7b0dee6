#include "pdf_export.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include "document_error.h"
#include "document_folder.h"
#include "document_fonts.h"
#include "document_printer.h"
#include "file_names.h"

namespace {
struct Built {
    QByteArray bytes;
    QString error;
};

// (Built outside the coroutine: GCC 12 mishandles lambdas created inside them.)
std::function<Built()> buildJob(PdfJob::Build build) {
    return [build = std::move(build)] {
        try {
            return Built{PdfExport::run(build), QString()};
        } catch (const DocumentError &error) {
            return Built{QByteArray(), error.message};
        }
    };
}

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
    const Built built = co_await QtConcurrent::run(buildJob(std::move(build)));
    if (exporter)
        exporter->finish(generation, built.bytes, built.error);
}
} // namespace

QByteArray PdfExport::run(const PdfJob::Build &build) {
    try {
        const QByteArray bytes = build();
        if (bytes.isEmpty())
            throw DocumentError(QStringLiteral("Le document est vide"));
        return bytes;
    } catch (const DocumentError &) {
        throw;
    } catch (const std::exception &error) {
        throw DocumentError(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<QByteArray> PdfExport::runAway(PdfJob::Build build) {
    const Built built = co_await QtConcurrent::run(buildJob(std::move(build)));
    if (!built.error.isEmpty())
        throw DocumentError(built.error);
    co_return built.bytes;
}

void PdfExport::setState(bool loading, QByteArray bytes, QString error) {
    m_loading = loading;
    m_bytes = std::move(bytes);
    m_error = std::move(error);
    emit stateChanged();
}

void PdfExport::generate(PdfJob *job) {
    const quint64 generation = ++m_generation;
    if (!job) {
        setState(false, {}, QStringLiteral("Aucun document à générer"));
        return;
    }
    try {
        // The faces are registered here, on the UI thread, before any
        // worker asks for them.
        DocumentFonts::family();
    } catch (const DocumentError &error) {
        setState(false, {}, error.message);
        return;
    }
    setState(true, {}, {});
    buildAway(QPointer<PdfExport>(this), generation, job->build());
}

void PdfExport::finish(quint64 generation, const QByteArray &bytes, const QString &error) {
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
