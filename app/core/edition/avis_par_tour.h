#pragma once

#include <QObject>

#include "app_export.h"

// News that waiting coroutines hear, told at most once per pass of the event
// loop: a wait hears `avance` through a queued call (qCoro), and a second
// signal before that call is delivered would reach a wait it already ended,
// its frame gone. However many changes happen in one pass, each wait hears
// once and, by the next, has left or waits anew; it checks what it waits
// for again when it hears.
class APP_EXPORT AvisParTour : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    void annoncer();

  signals:
    void avance();

  private:
    bool m_prevu = false;
};
