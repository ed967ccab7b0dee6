#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

#include "app_export.h"

// The badge scanner's answer to what the camera reads: a code shows
// 300 ms after it was read, as "Code scanné : <code>", and stays 3 s. The
// same code held in front of the camera shows again only once it has been
// cleared (typed again, it is read again at once); detections that arrive
// during the 300 ms are ignored. Nothing is checked or stored.
class APP_EXPORT BadgeScanFlow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY messageChanged)
    // Why a typed code must wait before it can be read; empty when it can
    // be now.
    Q_PROPERTY(QString typedWait READ typedWait NOTIFY messageChanged)
  public:
    static constexpr int kShowDelayMs = 300;
    static constexpr int kHoldMs = 3000;

    explicit BadgeScanFlow(QObject *parent = nullptr);
    ~BadgeScanFlow() override;

    QString message() const { return m_message; }
    bool busy() const { return m_busy; }
    QString typedWait() const;

    // One detection: its codes, each a text or null (a code without text).
    Q_INVOKABLE void onDetect(const QVariantList &codes);
    // A code typed or pasted: read now, even the code on show (a deliberate
    // entry, not the camera's next frame of the same badge). False while
    // another code is being read (`typedWait` says so): the code then stays
    // where it was typed.
    Q_INVOKABLE bool submitTyped(const QString &text);

    // Runs `step` after `ms` unless the flow is gone by then (tests play
    // the clock by replacing it).
    using Scheduler = std::function<void(int ms, std::function<void()> step)>;
    void setScheduler(Scheduler scheduler) { m_schedule = std::move(scheduler); }

  signals:
    void messageChanged();

  private:
    void read(const QString &code);
    void show(const QString &code);
    void clear();

    Scheduler m_schedule;
    // Shared with the scheduled steps: they do nothing once the flow is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_busy = false;
    QString m_lastCode;
    QString m_message;
};
