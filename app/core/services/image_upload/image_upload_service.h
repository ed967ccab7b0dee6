#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <chrono>
#include <exception>
#include <optional>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "image_picker.h"
#include "image_preparation.h"
#include "image_upload_client.h"
#include "image_upload_exception.h"


// Picks pictures, makes them small JPEGs off the UI thread and uploads them
// to the image service; the back end only ever receives the resulting
// addresses. Each screen that takes photos creates its own service.
//
// From C++, the coroutines below. From QML, set the encoding properties and
// call pickFromFiles() or uploadCameraPhoto(); follow busy, progress and
// status; the outcome arrives as uploaded(), cancelled() or failed().
class APP_EXPORT ImageUploadService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(qreal progress READ progress NOTIFY stateChanged)
    Q_PROPERTY(QString status READ status NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(QString resultUrl READ resultUrl NOTIFY stateChanged)
    Q_PROPERTY(QStringList resultUrls READ resultUrls NOTIFY stateChanged)
    Q_PROPERTY(bool cameraAvailable READ cameraAvailable NOTIFY cameraAvailableChanged)
    Q_PROPERTY(int quality READ quality WRITE setQuality NOTIFY settingsChanged)
    Q_PROPERTY(int maxWidth READ maxWidth WRITE setMaxWidth NOTIFY settingsChanged)
    Q_PROPERTY(int maxCount READ maxCount WRITE setMaxCount NOTIFY settingsChanged)

  public:
    explicit ImageUploadService(QObject *parent = nullptr);

    // One picture from the file dialog; nothing when the user cancels.
    QCoro::Task<std::optional<QString>> pickAndUpload(ImageEncoding encoding = {});
    // Up to `maxCount` pictures, uploaded one after the other; empty when
    // the user cancels. A picture refused never stops the next ones; once
    // all were tried, a failure says how many went ("2 photos sur 3
    // envoyées — …") and resultUrls() holds them. A refusal that asks to
    // wait (429 with Retry-After) is waited and tried again, a few times.
    QCoro::Task<QStringList> pickAndUploadSeveral(int maxCount, ImageEncoding encoding = {});
    // A picture already on disk (a camera shot): prepared, then uploaded.
    QCoro::Task<QString> uploadFile(QString path, ImageEncoding encoding = {});
    // Bytes sent as they are, once.
    QCoro::Task<QString> uploadBytes(QByteArray bytes, QString fileName);

    Q_INVOKABLE void pickFromFiles();
    // Uploads a photo the camera dialog saved, then deletes that file.
    Q_INVOKABLE void uploadCameraPhoto(const QString &path);
    // A fresh temporary file for the camera dialog to save its shot in.
    Q_INVOKABLE static QString newCapturePath();

    // The French text a failure is shown with.
    static QString messageFor(std::exception_ptr error);
    // "2 photos sur 3 envoyées", "0 photo sur 2 envoyée".
    static QString sentOf(int sent, int count);

    bool busy() const { return m_busy; }
    qreal progress() const { return m_progress; }
    QString status() const { return m_status; }
    QString error() const { return m_error; }
    QString resultUrl() const { return m_results.isEmpty() ? QString() : m_results.last(); }
    QStringList resultUrls() const { return m_results; }
    bool cameraAvailable() const;

    int quality() const { return m_encoding.quality; }
    void setQuality(int quality);
    int maxWidth() const { return m_encoding.maxWidth; }
    void setMaxWidth(int maxWidth);
    int maxCount() const { return m_maxCount; }
    void setMaxCount(int maxCount);
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

  signals:
    void stateChanged();
    void settingsChanged();
    void cameraAvailableChanged();
    void uploaded(const QStringList &urls);
    void cancelled();
    void failed(const QString &message);

  private:
    using Self = QPointer<ImageUploadService>;
    struct Job {
        ImageEncoding encoding;
        std::chrono::milliseconds timeout;
    };

    static QCoro::Task<QString> uploadOne(QString path, Job job, Self self);
    static QCoro::Task<QStringList> uploadInTurn(QStringList paths, Job job, Self self);
    static QCoro::Task<void> runPick(ImagePicker picker, int maxCount, Job job, Self self);
    static QCoro::Task<void> runCameraPhoto(QString path, Job job, Self self);

    Job currentJob() const { return {m_encoding, m_timeout}; }
    bool begin();
    void beginStep(int index, int count);
    void setStage(const QString &status);
    void onUploadProgress(qint64 sent, qint64 total);
    void finish(const QStringList &urls);
    void finishCancelled();
    void finishFailed(const QStringList &uploadedSoFar, const QString &message);

    ImagePicker m_picker;
    QObject *m_devices = nullptr; // the media module's QMediaDevices
    ImageEncoding m_encoding;
    int m_maxCount = 1;
    std::chrono::milliseconds m_timeout = ImageUploadClient::kDefaultTimeout;
    bool m_busy = false;
    qreal m_progress = 0;
    int m_step = 0;
    int m_stepCount = 1;
    QString m_status;
    QString m_error;
    QStringList m_results;
};
