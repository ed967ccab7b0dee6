#include "camera_feed.h"

#include <QtConcurrent/QtConcurrentRun>

namespace {
// A badge fills a good part of the picture: a frame wider than this is read
// at this width, which keeps each reading short.
constexpr int kFrameWidth = 1280;

QImage imageOf(const QVideoFrame &frame) {
    QImage image = frame.toImage();
    if (image.width() > kFrameWidth)
        image = image.scaledToWidth(kFrameWidth, Qt::FastTransformation);
    return image;
}
} // namespace

CameraFeed::CameraFeed(QObject *parent) : QObject(parent) {
    connect(&m_devices, &QMediaDevices::videoInputsChanged, this, [this] {
        emit changed();
        if (m_running && !m_camera)
            startCamera();
    });
    connect(&m_conversion, &QFutureWatcher<QImage>::finished, this, [this] {
        if (m_running)
            emit frameRead(m_conversion.result());
    });
}

CameraFeed::~CameraFeed() {
    // The preview leaves the session before the camera goes: the other way
    // round the pipeline may still write into the freed output.
    disconnect(m_frames);
    m_session.setVideoOutput(nullptr);
    stopCamera();
}

bool CameraFeed::hasCamera() const {
    return !QMediaDevices::videoInputs().isEmpty();
}

bool CameraFeed::torchAvailable() const {
    return m_camera && m_camera->isTorchModeSupported(QCamera::TorchOn);
}

bool CameraFeed::torchOn() const {
    return m_camera && m_camera->torchMode() == QCamera::TorchOn;
}

void CameraFeed::setVideoOutput(QObject *output) {
    m_session.setVideoOutput(output);
    watchSink();
}

void CameraFeed::start() {
    if (m_running)
        return;
    m_running = true;
    startCamera();
}

void CameraFeed::stop() {
    m_running = false;
    m_wanted = false;
    stopCamera();
}

void CameraFeed::toggleTorch() {
    if (torchAvailable())
        m_camera->setTorchMode(torchOn() ? QCamera::TorchOff : QCamera::TorchOn);
}

void CameraFeed::switchCamera() {
    const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    if (inputs.size() < 2)
        return;
    const QByteArray current = m_camera ? m_camera->cameraDevice().id() : QMediaDevices::defaultVideoInput().id();
    qsizetype at = 0;
    for (qsizetype i = 0; i < inputs.size(); ++i)
        if (inputs.at(i).id() == current)
            at = i;
    m_cameraId = inputs.at((at + 1) % inputs.size()).id();
    if (m_camera) {
        stopCamera();
        startCamera();
    }
    emit changed();
}

void CameraFeed::readNextFrame() {
    m_wanted = m_running;
}

void CameraFeed::startCamera() {
    if (m_camera || !hasCamera())
        return;
    m_error.clear();
    QCameraDevice device = QMediaDevices::defaultVideoInput();
    for (const QCameraDevice &input : QMediaDevices::videoInputs())
        if (!m_cameraId.isEmpty() && input.id() == m_cameraId)
            device = input;
    m_camera = std::make_unique<QCamera>(device);
    connect(m_camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error, const QString &text) {
        m_error = text.isEmpty() ? QStringLiteral("Erreur caméra") : text;
        emit changed();
    });
    connect(m_camera.get(), &QCamera::torchModeChanged, this, &CameraFeed::changed);
    connect(m_camera.get(), &QCamera::activeChanged, this, &CameraFeed::changed);
    m_session.setCamera(m_camera.get());
    watchSink();
    m_camera->start();
    emit changed();
}

void CameraFeed::stopCamera() {
    if (!m_camera)
        return;
    m_camera->stop();
    m_session.setCamera(nullptr);
    m_camera.reset();
    emit changed();
}

// The output's sink changes with the output (and when the output gets its
// scene); frames are always taken from the current one.
void CameraFeed::watchSink() {
    QVideoSink *sink = m_session.videoSink();
    if (sink == m_sink)
        return;
    disconnect(m_frames);
    m_sink = sink;
    if (sink)
        m_frames = connect(sink, &QVideoSink::videoFrameChanged, this, &CameraFeed::onFrame);
}

void CameraFeed::onFrame(const QVideoFrame &frame) {
    // Only the frame asked for: those that come meanwhile are dropped.
    if (!m_wanted || !frame.isValid())
        return;
    m_wanted = false;
    m_conversion.setFuture(QtConcurrent::run(imageOf, frame));
}
