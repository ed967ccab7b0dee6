#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include "app_export.h"

// Tells the dashboard when the moments that change today's figures pass:
// midnight (a new day: today's sales start again from zero) and 18:00 (the
// evening card may show). One per container; the timer is re-armed after
// each moment, so a dashboard left open for days stays right.
class APP_EXPORT DayWatcher : public QObject {
    Q_OBJECT
  public:
    explicit DayWatcher(QObject *parent = nullptr);
    // The next moment after `now` that changes what the dashboard shows.
    static QDateTime nextMoment(const QDateTime &now);
    // Announces a moment now (the timer's job; tests call it directly).
    void pass();

  signals:
    void changed();

  private:
    void arm();
    QTimer m_timer;
};

// Raised by every routine that writes point-of-sale sales, so the figures
// built from them are read again.
class APP_EXPORT PosSalesEvents : public QObject {
    Q_OBJECT
  public:
    static PosSalesEvents &instance();
    // Sales were written: `changed` follows at the next turn of the event
    // loop, once for every write made until then, so a burst of changes
    // reads the figures again once rather than once per sale.
    void notify();
  signals:
    void changed();

  private:
    bool m_pending = false;
};
