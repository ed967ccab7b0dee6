#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

#include "app_export.h"

// What drives the alert's countdown: one tick a second. Tests hand the alert
// a ticker they fire themselves, so no test waits for real seconds.
class APP_EXPORT AlertTicker : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool running() const = 0;

  signals:
    void ticked();
};

class APP_EXPORT TimerTicker : public AlertTicker {
    Q_OBJECT
  public:
    explicit TimerTicker(QObject *parent = nullptr);
    void start() override { m_timer.start(); }
    void stop() override { m_timer.stop(); }
    bool running() const override { return m_timer.isActive(); }

  private:
    QTimer m_timer;
};

using AlertTickerFactory = std::function<AlertTicker *(QObject *parent)>;
