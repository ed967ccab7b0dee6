#pragma once

#include <QObject>

class QSoundEffect;

// The bundled ringing tone, repeated until stopped. Created on first use:
// a process that never rings never opens the audio output.
class RingTone : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    void start();
    void stop();

  private:
    QSoundEffect *m_effect = nullptr;
};
