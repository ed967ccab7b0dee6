#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "app_export.h"

// The app's one code scanner, for every screen that reads a code (badges,
// tables, the access gate): give it a VideoOutput and turn it active, and it
// reports each detection through `detected(codes)`, a list with one entry per
// code found (its text, or null when the code holds no text).
//
// With a camera, frames go to ZXing on the thread pool, one at a time: a
// frame that arrives while another is being read is dropped, so the UI
// thread never waits and the reader never falls behind. The camera itself
// lives in the media module (its "camera feed"), loaded the first time the
// scanner turns active or is asked for a camera: the app links no Qt
// Multimedia, and a run that never scans never loads it. Without a camera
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
    Q_PROPERTY(bool canSwitchCamera READ canSwitchCamera NOTIFY cameraChanged)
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
    QString cameraError() const;
    bool torchAvailable() const;
    bool torchOn() const;
    bool canSwitchCamera() const;
    bool readingImage() const { return m_readingImage; }
    // Why the last typed code or image gave nothing ("" when it did).
    QString notice() const { return m_notice; }

    Q_INVOKABLE void toggleTorch();
    // Changes to the device's next camera (back and front on a phone).
    Q_INVOKABLE void switchCamera();
    // A code typed or pasted by the user (trimmed; blank is ignored).
    Q_INVOKABLE void submitText(const QString &text);
    // Lets the user choose an image file of the code through the file dialog.
    Q_INVOKABLE void openImage();
    // Reads the codes of an image file; the detection or a notice follows.
    QCoro::Task<void> readImageFile(QString path);

  signals:
    void activeChanged();
    void videoOutputChanged();
    void cameraChanged();
    void imageStateChanged();
    void detected(const QVariantList &codes);

  private slots:
    void onFrame(const QImage &image);

  private:
    QObject *feed() const;
    void readNextFrame();
    QCoro::Task<void> readFrame(QImage image);
    QCoro::Task<void> pickAndRead();
    void setNotice(const QString &notice);
    void setReadingImage(bool reading);

    bool m_active = false;
    QPointer<QObject> m_output;
    // The media module's camera feed, made on first need (null when the
    // module is missing: then there is no camera).
    mutable QObject *m_feed = nullptr;
    mutable bool m_feedTried = false;
    bool m_readingFrame = false;
    bool m_readingImage = false;
    QString m_notice;
};
