#pragma once

#include <QByteArray>
#include <QObject>
#include <QQmlEngine>
#include <functional>

#include "app_export.h"
#include "document_worker.h"

// A document to make: the routine that builds the PDF's bytes, handed from
// the feature that knows the document to the sheet that exports it. The
// routine runs on a worker thread (DocumentWorker) and must not touch QML
// or the UI.
class APP_EXPORT PdfJob : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the document builders")
  public:
    using Build = DocumentWorker::Build;
    explicit PdfJob(Build build, QObject *parent = nullptr) : QObject(parent), m_build(std::move(build)) {}
    const Build &build() const { return m_build; }

  private:
    Build m_build;
};

// An export sheet's work: builds one document off the UI thread, then
// hands it over to be shared as a file or printed. What fails is told
// through `failed` with its French text, as long as this object lives:
// whoever owns it (a screen) is still there to show it, even when the sheet
// that started the work has closed.
//
//   PdfExport { id: exporter; onShareReady: (path) => share.openFor(path) }
//   exporter.generate(BadgePdfGenerator.single(badge, record))
class APP_EXPORT PdfExport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
  public:
    explicit PdfExport(QObject *parent = nullptr) : QObject(parent) {}
    bool loading() const { return m_loading; }
    bool ready() const { return !m_bytes.isEmpty(); }
    QString error() const { return m_error; }
    QByteArray bytes() const { return m_bytes; }

    // Starts afresh; a generation still running is dropped when it ends.
    Q_INVOKABLE void generate(PdfJob *job);
    // Forgets the document (the sheet closed); a generation under way is dropped.
    Q_INVOKABLE void discard();
    // Writes the document to the private folder under a safe form of
    // `fileName` and emits `shareReady`; "Erreur partage : …" otherwise.
    Q_INVOKABLE void share(const QString &fileName);
    // The system print dialog; "Erreur impression : …" on failure.
    Q_INVOKABLE void print(const QString &jobName);

    void finish(quint64 generation, const QByteArray &bytes, const QString &error);

  signals:
    void stateChanged();
    void shareReady(const QString &path);
    void failed(const QString &text);

  private:
    void setState(bool loading, QByteArray bytes, QString error);
    bool m_loading = false;
    QByteArray m_bytes;
    QString m_error;
    quint64 m_generation = 0;
};
