#include "code_scanner.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include "code_reader.h"
#include "core/platform/plugin_channel.h"
#include "core/services/image_upload/image_picker.h"

namespace {
// (Built outside the coroutines: GCC 12 mishandles lambdas created inside them.)
// A badge fills a good part of the picture: a frame wider than this is read
// at this width, which keeps each reading short.
constexpr int kFrameWidth = 1280;

std::function<QVariantList()> frameJob(QVideoFrame frame) {
    return [frame] {
        QImage image = frame.toImage();
        if (image.width() > kFrameWidth)
            image = image.scaledToWidth(kFrameWidth, Qt::FastTransformation);
        return CodeReader::read(image);
    };
}

const QString kNoCode = QStringLiteral("Aucun code lisible dans cette image.");
} // namespace

CodeScanner::CodeScanner(QObject *parent) : QObject(parent) {
    connect(&m_devices, &QMediaDevices::videoInputsChanged, this, [this] {
        emit cameraChanged();
        if (m_active && !m_camera)
            startCamera();
    });
}

CodeScanner::~CodeScanner() {
    // The preview leaves the session before the camera goes: the other way
    // round the pipeline may still write into the freed output.
    m_session.setVideoOutput(nullptr);
    stopCamera();
}

bool CodeScanner::hasCamera() const {
    return !QMediaDevices::videoInputs().isEmpty();
}

bool CodeScanner::torchAvailable() const {
    return m_camera && m_camera->isTorchModeSupported(QCamera::TorchOn);
}

bool CodeScanner::torchOn() const {
    return m_camera && m_camera->torchMode() == QCamera::TorchOn;
}

void CodeScanner::setActive(bool active) {
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged();
    if (m_active)
        startCamera();
    else
        stopCamera();
}

void CodeScanner::setVideoOutput(QObject *output) {
    if (output == m_output)
        return;
    m_output = output;
    emit videoOutputChanged();
    if (m_camera) {
        m_session.setVideoOutput(output);
        watchFrames(m_session.videoSink());
    }
}

void CodeScanner::startCamera() {
    if (m_camera || !hasCamera())
        return;
    m_cameraError.clear();
    m_camera = std::make_unique<QCamera>(QMediaDevices::defaultVideoInput());
    connect(m_camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error, const QString &text) {
        m_cameraError = text.isEmpty() ? QStringLiteral("Erreur caméra") : text;
        emit cameraChanged();
    });
    connect(m_camera.get(), &QCamera::torchModeChanged, this, &CodeScanner::cameraChanged);
    connect(m_camera.get(), &QCamera::activeChanged, this, &CodeScanner::cameraChanged);
    m_session.setCamera(m_camera.get());
    m_session.setVideoOutput(m_output);
    watchFrames(m_session.videoSink());
    m_camera->start();
    emit cameraChanged();
}

void CodeScanner::stopCamera() {
    watchFrames(nullptr);
    if (!m_camera)
        return;
    m_camera->stop();
    m_session.setCamera(nullptr);
    m_camera.reset();
    emit cameraChanged();
}

void CodeScanner::toggleTorch() {
    if (!torchAvailable())
        return;
    m_camera->setTorchMode(torchOn() ? QCamera::TorchOff : QCamera::TorchOn);
}

void CodeScanner::watchFrames(QVideoSink *sink) {
    disconnect(m_frames);
    m_sink = sink;
    if (sink)
        m_frames = connect(sink, &QVideoSink::videoFrameChanged, this, &CodeScanner::onFrame);
}

void CodeScanner::onFrame(const QVideoFrame &frame) {
    // One frame at a time: those that come meanwhile are dropped.
    if (!m_active || m_readingFrame || !frame.isValid())
        return;
    m_readingFrame = true;
    readFrame(frame);
}

QCoro::Task<void> CodeScanner::readFrame(QVideoFrame frame) {
    QPointer<CodeScanner> self(this);
    const QVariantList codes = co_await QtConcurrent::run(frameJob(std::move(frame)));
    if (!self)
        co_return;
    m_readingFrame = false;
    if (m_active && !codes.isEmpty())
        emit detected(codes);
}

void CodeScanner::submitText(const QString &text) {
    const QString code = text.trimmed();
    if (code.isEmpty())
        return;
    setNotice(QString());
    emit detected({code});
}

void CodeScanner::openImage() {
    if (!m_readingImage)
        pickAndRead();
}

QCoro::Task<void> CodeScanner::pickAndRead() {
    QPointer<CodeScanner> self(this);
    setReadingImage(true);
    QStringList chosen;
    try {
        chosen = co_await ImagePicker().pickFiles(1);
    } catch (const PluginError &e) {
        if (self) {
            setReadingImage(false);
            setNotice(QStringLiteral("Impossible d'ouvrir le sélecteur de fichiers : ") + e.message);
        }
        co_return;
    }
    if (!self)
        co_return;
    setReadingImage(false);
    if (!chosen.isEmpty())
        co_await readImageFile(chosen.first());
}

QCoro::Task<void> CodeScanner::readImageFile(QString path) {
    QPointer<CodeScanner> self(this);
    setReadingImage(true);
    QVariantList codes;
    QString failure;
    try {
        codes = co_await CodeReader::readFile(path);
    } catch (const ScanError &e) {
        failure = e.message;
    }
    if (!self)
        co_return;
    setReadingImage(false);
    if (!failure.isEmpty() || codes.isEmpty()) {
        setNotice(failure.isEmpty() ? kNoCode : failure);
        co_return;
    }
    setNotice(QString());
    emit detected(codes);
}

void CodeScanner::setNotice(const QString &notice) {
    if (notice == m_notice)
        return;
    m_notice = notice;
    emit imageStateChanged();
}

void CodeScanner::setReadingImage(bool reading) {
    if (reading == m_readingImage)
        return;
    m_readingImage = reading;
    emit imageStateChanged();
}
