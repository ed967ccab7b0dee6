/*
 * Takes pictures from the file dialog or the camera through preparation and upload, for C++
 * callers and for QML. Both sides share uploadOne() and uploadInTurn(); C++ callers await the
 * result or an exception, while QML entry points pass a Self, through which stages, progress and
 * the outcome reach the properties and signals. A QML run opens with begin(), which sets the busy
 * flag, and closes with one of the finish methods, which clears it.
 */
#include "image_upload_service.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include "core/api/api_exception.h"
#include "core/platform/lazy_module.h"
#include "core/platform/plugin_channel.h"
#include "core/session/view_only.h"
#include "retry_after.h"

namespace {
using MediaDevices = QObject *(*)(QObject *);
using HasCamera = bool (*)();
} // namespace

// The camera is watched through the media module, loaded with the first
// screen that offers photos.
ImageUploadService::ImageUploadService(QObject *parent) : QObject(parent) {
    // Without the module there is nothing to watch, and cameraAvailable() answers false.
    if (const auto devices = LazyModule::function<MediaDevices>("AppMedia", "zelka_media_devices")) {
        m_devices = devices(this);
        // The text-based connect is needed because the object is known here only as a QObject; its
        // signal is passed straight on as this service's own.
        connect(m_devices, SIGNAL(videoInputsChanged()), this, SIGNAL(cameraAvailableChanged()));
    }
}

bool ImageUploadService::cameraAvailable() const {
    const auto hasCamera = LazyModule::function<HasCamera>("AppMedia", "zelka_media_has_camera");
    return hasCamera && hasCamera();
}

void ImageUploadService::setQuality(int quality) {
    m_encoding.quality = qBound(1, quality, 100);
    emit settingsChanged();
}

void ImageUploadService::setMaxWidth(int maxWidth) {
    // Zero, or a negative value raised to it, means that pictures keep their width.
    m_encoding.maxWidth = qMax(0, maxWidth);
    emit settingsChanged();
}

void ImageUploadService::setMaxCount(int maxCount) {
    m_maxCount = qMax(1, maxCount);
    emit settingsChanged();
}

QString ImageUploadService::newCapturePath() {
    return QDir::temp().filePath(
        QStringLiteral("zelka-photo-%1.jpg").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
}

// Rethrows the stored exception so that the catch clauses can sort it by type. The last clause
// takes whatever is left, so nothing escapes to the caller from the rethrow.
QString ImageUploadService::messageFor(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ImageUploadException &e) {
        // A refusal that will pass, past its last try: when to try again.
        return withWaitAsked(error, e.message);
    } catch (const PluginError &e) {
        return e.message;
    } catch (const TimeoutError &) {
        return QStringLiteral("L'envoi de l'image a pris trop de temps. Réessayez.");
    } catch (const NetworkError &e) {
        return QString::fromStdString(e.what());
    } catch (const FormatError &e) {
        return QString::fromStdString(e.what());
    } catch (const ApiException &e) {
        return e.message;
    } catch (...) {
        return QStringLiteral("L'image n'a pas pu être envoyée.");
    }
}

// ---- Coroutines for C++ callers -------------------------------------------
// Members are read before the first co_await only: the service belongs to
// a screen that may close while a picture is on its way.

// A view as another user adds no picture to that user's records: refused
// before the file dialog opens.
QCoro::Task<std::optional<QString>> ImageUploadService::pickAndUpload(ImageEncoding encoding) {
    ViewOnly::ensureMayWrite();
    const ImagePicker picker = m_picker;
    const Job job{encoding, m_timeout};
    const QStringList paths = co_await picker.pickFiles(1);
    if (paths.isEmpty())
        co_return std::nullopt;
    // An empty Self keeps the call out of the QML state: no stage, progress or busy flag changes.
    co_return co_await uploadOne(paths.first(), job, Self());
}

QCoro::Task<QStringList> ImageUploadService::pickAndUploadSeveral(int maxCount, ImageEncoding encoding) {
    ViewOnly::ensureMayWrite();
    const ImagePicker picker = m_picker;
    const Job job{encoding, m_timeout};
    const QStringList paths = co_await picker.pickFiles(maxCount);
    co_return co_await uploadInTurn(paths, job, Self());
}

QCoro::Task<QString> ImageUploadService::uploadFile(QString path, ImageEncoding encoding) {
    // Not a coroutine itself: m_timeout is read at the call, and the returned task no longer needs
    // the service.
    return uploadOne(std::move(path), Job{encoding, m_timeout}, Self());
}

QCoro::Task<QString> ImageUploadService::uploadBytes(QByteArray bytes, QString fileName) {
    return ImageUploadClient::upload(std::move(bytes), std::move(fileName), m_timeout);
}

// ---- The steps, reporting to the service while it lives --------------------

QCoro::Task<QString> ImageUploadService::uploadOne(QString path, Job job, Self self) {
    // Checked for each picture as well, because time passes while the dialog is open and
    // uploadFile() has no check of its own.
    ViewOnly::ensureMayWrite();
    if (self)
        self->setStage(QStringLiteral("Préparation de l'image…"));
    const PreparedImage image = co_await prepareImageFileInBackground(path, job.encoding);
    // Self must be tested again after every co_await, since the service may have been destroyed in
    // between.
    if (self)
        self->setStage(QStringLiteral("Envoi de l'image…"));
    // Both callbacks stay empty without a service, and the client then connects no progress
    // signal.
    ImageUploadClient::Progress progress;
    RetryAfter::Waiting waiting;
    if (self) {
        progress = [self](qint64 sent, qint64 total) {
            if (self)
                self->onUploadProgress(sent, total);
        };
        waiting = [self](int secondsLeft, int nextTry) {
            if (self)
                self->setStage(RetryAfter::waitingText(secondsLeft, nextTry));
        };
    }
    // The service that asks to wait is waited, and each try shows again as
    // the sending it is.
    std::function<QCoro::Task<QString>()> attempt = [image, job, self, progress] {
        if (self)
            self->setStage(QStringLiteral("Envoi de l'image…"));
        // Each try sends the bytes prepared above; the file is not read or encoded again.
        return ImageUploadClient::upload(image.bytes, image.fileName, job.timeout, self.data(), progress);
    };
    co_return co_await RetryAfter::run(std::move(attempt), std::move(waiting));
}

// Each picture is tried in its turn, a failed one never keeping the next
// from going: the pictures sent stay usable, and a failure is told once
// every picture was tried, with how many went.
QCoro::Task<QStringList> ImageUploadService::uploadInTurn(QStringList paths, Job job, Self self) {
    QStringList urls;
    std::exception_ptr lastFailure;
    for (int i = 0; i < paths.size(); ++i) {
        if (self)
            self->beginStep(i, int(paths.size()));
        try {
            const QString url = co_await uploadOne(paths.at(i), job, self);
            urls.append(url);
        } catch (...) {
            // A later failure replaces an earlier one, so the final message gives the reason of
            // the last.
            lastFailure = std::current_exception();
        }
    }
    if (!lastFailure)
        co_return urls;
    // The exception thrown below cannot carry the addresses, so they are left here for runPick()
    // to hand to finishFailed().
    if (self)
        self->m_results = urls;
    // A lone picture keeps its original exception, with its type and status, as a count would add
    // nothing.
    if (paths.size() < 2)
        std::rethrow_exception(lastFailure);
    // Of three pictures with one failed, the text reads "2 photos sur 3 envoyées — " followed by
    // the reason.
    throw ImageUploadException(sentOf(int(urls.size()), int(paths.size())) + QStringLiteral(" — ") +
                               messageFor(lastFailure));
}

QString ImageUploadService::sentOf(int sent, int count) {
    // French uses the singular for 0 as well as for 1.
    return sent < 2 ? QStringLiteral("%1 photo sur %2 envoyée").arg(sent).arg(count)
                    : QStringLiteral("%1 photos sur %2 envoyées").arg(sent).arg(count);
}

// The QML entry point does not await this task, so every exception is caught here and shown
// through finishFailed().
QCoro::Task<void> ImageUploadService::runPick(ImagePicker picker, int maxCount, Job job, Self self) {
    QStringList urls;
    try {
        const QStringList paths = co_await picker.pickFiles(maxCount);
        if (paths.isEmpty()) {
            if (self)
                self->finishCancelled();
            co_return;
        }
        urls = co_await uploadInTurn(paths, job, self);
    } catch (...) {
        // If the dialog itself failed, m_results is still the empty list begin() left, so no
        // upload is announced.
        if (self)
            self->finishFailed(self->m_results, messageFor(std::current_exception()));
        co_return;
    }
    if (self)
        self->finish(urls);
}

// The photo file is removed after success and failure alike, and before the test on self, so it
// does not stay behind when the screen has closed.
QCoro::Task<void> ImageUploadService::runCameraPhoto(QString path, Job job, Self self) {
    QString url;
    QString failure;
    try {
        url = co_await uploadOne(path, job, self);
    } catch (...) {
        failure = messageFor(std::current_exception());
    }
    // The shot was only a stop on the way to the service.
    QFile::remove(path);
    if (!self)
        co_return;
    if (failure.isEmpty())
        self->finish({url});
    else
        self->finishFailed({}, failure);
}

// ---- QML side ----------------------------------------------------------------

void ImageUploadService::pickFromFiles() {
    if (begin())
        runPick(m_picker, m_maxCount, currentJob(), Self(this));
}

void ImageUploadService::uploadCameraPhoto(const QString &path) {
    if (begin())
        runCameraPhoto(path, currentJob(), Self(this));
}

// Gate for both QML entry points: true means the run is reserved and its state reset, and the
// caller must start a task that ends in a finish method. If none did, m_busy would block later
// picks.
bool ImageUploadService::begin() {
    // One pick at a time: a second click while busy is ignored.
    if (m_busy)
        return false;
    if (ViewOnly::active()) {
        m_error = ViewOnly::message();
        emit stateChanged();
        emit failed(m_error);
        return false;
    }
    m_busy = true;
    m_error.clear();
    m_results.clear();
    m_progress = 0;
    m_step = 0;
    m_stepCount = 1;
    m_status.clear();
    emit stateChanged();
    return true;
}

void ImageUploadService::beginStep(int index, int count) {
    m_step = index;
    m_stepCount = qMax(1, count);
    // Progress covers the whole batch: starting the second of four pictures sets it to 0.25.
    m_progress = qreal(m_step) / m_stepCount;
    emit stateChanged();
}

void ImageUploadService::setStage(const QString &status) {
    // m_step counts from 0 and the text from 1, so step 1 of 3 shows "(2 sur 3)".
    m_status = m_stepCount > 1 ? QStringLiteral("%1 (%2 sur %3)").arg(status).arg(m_step + 1).arg(m_stepCount)
                               : status;
    emit stateChanged();
}

void ImageUploadService::onUploadProgress(qint64 sent, qint64 total) {
    // The total may be unknown or zero, which would spoil the division below.
    if (total <= 0)
        return;
    // With the second of four pictures half sent, this gives (1 + 0.5) / 4 = 0.375.
    m_progress = (m_step + qreal(sent) / qreal(total)) / m_stepCount;
    emit stateChanged();
}

void ImageUploadService::finish(const QStringList &urls) {
    // The state is settled before any signal goes out, so a handler of uploaded() sees the results
    // and may start another pick at once.
    m_busy = false;
    m_progress = 1;
    m_status.clear();
    m_results = urls;
    emit stateChanged();
    emit uploaded(urls);
}

void ImageUploadService::finishCancelled() {
    m_busy = false;
    m_status.clear();
    emit stateChanged();
    emit cancelled();
}

void ImageUploadService::finishFailed(const QStringList &uploadedSoFar, const QString &message) {
    m_busy = false;
    m_status.clear();
    m_error = message;
    m_results = uploadedSoFar;
    emit stateChanged();
    // After a partial success both signals go out, uploaded() first, so the pictures that went
    // through are handed over before the error is told.
    if (!uploadedSoFar.isEmpty())
        emit uploaded(uploadedSoFar);
    emit failed(message);
}
