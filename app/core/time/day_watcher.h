#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include "app_export.h"

// Tells the screens that show today's figures (the dashboard, the register's
// day) when the moments that change them pass: midnight (a new day: today's
// sales start again from zero) and 18:00 (the evening card may show). One per
// container; the timer is re-armed after each moment, so a screen left open
// for days stays right.
class APP_EXPORT DayWatcher : public QObject {
    Q_OBJECT
  public:
    explicit DayWatcher(QObject *parent = nullptr);
    // The next moment after `now` that changes what those screens show.
    static QDateTime nextMoment(const QDateTime &now);
    // Announces a moment now (the timer's job; tests call it directly).
    void pass();

  signals:
    void changed();

  private:
    void arm();
    QTimer m_timer;
};
