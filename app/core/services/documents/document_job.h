#pragma once

#include <QByteArray>
#include <QObject>
#include <QPageSize>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <functional>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "document_worker.h"

class QQuickItem;

// One document on its way to the user: generated once, then shared as a
// file, printed or summarised over WhatsApp, as many times as asked, from
// the same bytes. The export sheet drives it; it belongs to the screen the
// sheet opened over, not to the sheet, so an action that ends after the
// sheet has gone (a print dialog left open, a file that could not be
// written) is still told on that screen. Once the screen is gone, nothing
// is told any more.
class APP_EXPORT DocumentJob : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the document generators")
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    // What the share sheet says with the file; empty: "Zelka Ridad — " and
    // the sheet's title.
    Q_PROPERTY(QString shareSubject READ shareSubject CONSTANT)
  public:
    // Builds the PDF, on a worker thread (DocumentWorker): it holds plain
    // data only. Throws (DocumentError or any std::exception) with the text
    // the sheet shows after "Erreur : ".
    using Generator = DocumentWorker::Build;
    // Opens the print dialog for the bytes; false when the user cancelled.
    // Throws DocumentError.
    using Printer = std::function<bool(const QByteArray &pdf, const QString &jobName)>;

    explicit DocumentJob(Generator generator, QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    bool ready() const { return !m_pdf.isEmpty(); }
    QString error() const { return m_error; }
    QByteArray pdf() const { return m_pdf; }
    QString shareSubject() const { return m_shareSubject; }
    void setShareSubject(const QString &subject) { m_shareSubject = subject; }

    // Generates the document, once, off the UI thread: `loading` until it
    // is ready or has failed. Later calls do nothing; a job freed meanwhile
    // (its screen gone) drops the result.
    Q_INVOKABLE void start();
    // Writes the bytes to the private document folder under a safe form of
    // `fileName`, then asks for the share sheet with `shareReady`. Nothing
    // without bytes.
    Q_INVOKABLE void share(const QString &fileName, const QString &subject);
    // The print dialog, proposing A4. Nothing without bytes.
    Q_INVOKABLE void print(const QString &jobName = QStringLiteral("Document"));
    // WhatsApp's click-to-chat without a recipient, carrying `text`.
    Q_INVOKABLE void whatsApp(const QString &text);

    // A failure of an action, told on the screen the job belongs to.
    void tell(const QString &text);

    // Tests play the printer; an empty function brings back the desktop's.
    static void setPrinter(Printer printer);
    // Every document's way to the printer: the one tests play, else the
    // print dialog, proposing `paper` when it is valid. False when the user
    // cancelled; throws DocumentError.
    static QCoro::Task<bool> printPdf(QByteArray pdf, QString jobName, QPageSize paper);

    // Opens the document export sheet over `context` (a screen, or an item
    // of one) for `job`, which then belongs to that screen. The sheet shows
    // `title` and `fileName`, and sends `summary` over WhatsApp (no WhatsApp
    // choice without one). Returns at
    // once.
    static void showExportSheet(QQuickItem *context, DocumentJob *job, const QString &title,
                                const QString &fileName, const QString &summary);

  signals:
    void stateChanged();
    // The file is written: the sheet offers it to the desktop's share sheet.
    void shareReady(const QString &path, const QString &subject);

  private:
    QCoro::Task<void> generate();

    Generator m_generator;
    bool m_started = false;
    bool m_loading = true;
    QByteArray m_pdf;
    QString m_error;
    QString m_shareSubject;
};
