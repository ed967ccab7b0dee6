#pragma once

#include <QCamera>
#include <QFutureWatcher>
#include <QImage>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QObject>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>
#include <memory>

// The camera behind the app's code scanner, kept in the media module so that
// the app itself never links Qt Multimedia. App drives it by name: slots to
// show the preview in a VideoOutput, start and stop, toggle the torch, and
// `readNextFrame()`; the next frame after that call comes back as a QImage
// through `frameRead(image)`, converted (and scaled down) off the UI thread.
// Frames that arrive while none is asked for are dropped: the reader never
// falls behind and the UI thread never converts a frame.
class CameraFeed : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasCamera READ hasCamera NOTIFY changed)
    Q_PROPERTY(bool torchAvailable READ torchAvailable NOTIFY changed)
    Q_PROPERTY(bool torchOn READ torchOn NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool canSwitchCamera READ canSwitchCamera NOTIFY changed)
  public:
    explicit CameraFeed(QObject *parent = nullptr);
    ~CameraFeed() override;

    bool hasCamera() const;
    bool torchAvailable() const;
    bool torchOn() const;
    QString error() const { return m_error; }
    // More than one camera: the back and front ones of a phone, or a
    // laptop's own and a plugged-in one.
    bool canSwitchCamera() const { return QMediaDevices::videoInputs().size() > 1; }

  public slots:
    // A VideoOutput item (or a QVideoSink), or nullptr.
    void setVideoOutput(QObject *output);
    void start();
    void stop();
    void toggleTorch();
    // The next camera of the device, running at once if one was.
    void switchCamera();
    void readNextFrame();

  signals:
    void changed();
    void frameRead(const QImage &image);

  private:
    void startCamera();
    void stopCamera();
    void watchSink();
    void onFrame(const QVideoFrame &frame);

    QMediaDevices m_devices;
    QMediaCaptureSession m_session;
    std::unique_ptr<QCamera> m_camera;
    QPointer<QVideoSink> m_sink;
    QMetaObject::Connection m_frames;
    QFutureWatcher<QImage> m_conversion;
    QString m_error;
    bool m_running = false;
    bool m_wanted = false;
    QByteArray m_cameraId; // empty: the device's default camera
};
