// Sound and camera, through Qt Multimedia: loaded by LazyModule on first use.
#include <QCameraDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include "camera_feed.h"

extern "C" {

// A sound effect playing `source` over and over once played; driven through
// its slots ("play", "stop").
Q_DECL_EXPORT QObject *zelka_media_looping_sound(const QUrl &source, QObject *parent) {
    auto *effect = new QSoundEffect(parent);
    effect->setSource(source);
    effect->setLoopCount(QSoundEffect::Infinite);
    return effect;
}

// A sound effect that plays `source` once each time it is played (slot
// "play"); the kitchen display's beep.
Q_DECL_EXPORT QObject *zelka_media_sound(const QUrl &source, QObject *parent) {
    auto *effect = new QSoundEffect(parent);
    effect->setSource(source);
    return effect;
}

// The system's media devices; its signal "videoInputsChanged()" tells when a
// camera comes or goes.
Q_DECL_EXPORT QObject *zelka_media_devices(QObject *parent) {
    return new QMediaDevices(parent);
}

Q_DECL_EXPORT bool zelka_media_has_camera() {
    return !QMediaDevices::videoInputs().isEmpty();
}

// The code scanner's camera (see camera_feed.h for its slots and signals).
Q_DECL_EXPORT QObject *zelka_media_camera_feed(QObject *parent) {
    return new CameraFeed(parent);
}
}
