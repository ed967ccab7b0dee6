#pragma once

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include <QCoro/QCoroTask>

#include "app_export.h"

// The app's one code scanner, for every screen that reads a code (badges,
// tables, the access gate): give it a VideoOutput and turn it active, and it
// reports each detection through `detected(codes)`, a list with one entry per
// code found (its text, or null when the code holds no text).
//
// With a camera, frames go to ZXing on the thread pool, one at a time: a
// frame that arrives while another is being read is dropped, so the UI
// thread never waits and the reader never falls behind. Without a camera
// (or when it fails) the same detections come from a code the user types or
// pastes (`submitText`) or from an image file of it (`openImage`), decoded
// the same way.
//
//   CodeScanner { id: scanner; active: page.visible; videoOutput: preview
//                 onDetected: (codes) => flow.onDetect(codes) }
class APP_EXPORT CodeScanner : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QObject *videoOutput READ videoOutput WRITE setVideoOutput NOTIFY videoOutputChanged)
    Q_PROPERTY(bool hasCamera READ hasCamera NOTIFY cameraChanged)
    Q_PROPERTY(QString cameraError READ cameraError NOTIFY cameraChanged)
    Q_PROPERTY(bool torchAvailable READ torchAvailable NOTIFY cameraChanged)
    Q_PROPERTY(bool torchOn READ torchOn NOTIFY cameraChanged)
    Q_PROPERTY(bool readingImage READ readingImage NOTIFY imageStateChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY imageStateChanged)
  public:
    explicit CodeScanner(QObject *parent = nullptr);
    ~CodeScanner() override;

    bool active() const { return m_active; }
    void setActive(bool active);
    QObject *videoOutput() const { return m_output; }
    void setVideoOutput(QObject *output);

    bool hasCamera() const;
    QString cameraError() const { return m_cameraError; }
    bool torchAvailable() const;
    bool torchOn() const;
    bool readingImage() const { return m_readingImage; }
    // Why the last typed code or image gave nothing ("" when it did).
    QString notice() const { return m_notice; }

    Q_INVOKABLE void toggleTorch();
    // A code typed or pasted by the user (trimmed; blank is ignored).
    Q_INVOKABLE void submitText(const QString &text);
    // Lets the user choose an image file of the code through the file dialog.
    Q_INVOKABLE void openImage();
    // Reads the codes of an image file; the detection or a notice follows.
    QCoro::Task<void> readImageFile(QString path);

    // Reads the frames of `sink` (the camera's, through the video output).
    void watchFrames(QVideoSink *sink);

  signals:
    void activeChanged();
    void videoOutputChanged();
    void cameraChanged();
    void imageStateChanged();
    void detected(const QVariantList &codes);

  private:
    void startCamera();
    void stopCamera();
    void onFrame(const QVideoFrame &frame);
    QCoro::Task<void> readFrame(QVideoFrame frame);
    QCoro::Task<void> pickAndRead();
    void setNotice(const QString &notice);
    void setReadingImage(bool reading);

    bool m_active = false;
    QPointer<QObject> m_output;
    QMediaDevices m_devices;
    QMediaCaptureSession m_session;
    std::unique_ptr<QCamera> m_camera;
    QPointer<QVideoSink> m_sink;
    QMetaObject::Connection m_frames;
    QString m_cameraError;
    bool m_readingFrame = false;
    bool m_readingImage = false;
    QString m_notice;
};
