#pragma once

#include <QObject>
#include <QTimer>

#include "app_export.h"

// The kitchen display's new-order signal: the bundled beep, twice, 350 ms
// apart. Created on first use through the media module, so a kitchen that
// never hears a new order never loads Qt Multimedia; without the module
// the display stays silent and goes on. The module is mapped on a worker
// thread: the read that brought the new order is applied meanwhile, and
// the beep follows a few milliseconds later.
class APP_EXPORT KitchenBeep : public QObject {
    Q_OBJECT
  public:
    static constexpr int kGapMs = 350;
    using QObject::QObject;
    void play();

  private:
    void twice();
    void once();
    QObject *m_effect = nullptr;
    bool m_loading = false;
    bool m_unavailable = false;
};
