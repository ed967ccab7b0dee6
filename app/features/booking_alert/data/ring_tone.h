#pragma once

#include <QObject>

// The bundled ringing tone, repeated until stopped. Created on first use,
// through the media module: a process that never rings never loads Qt
// Multimedia nor opens the audio output.
class RingTone : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    void start();
    void stop();

  private:
    QObject *m_effect = nullptr;
};
