#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>

#include "app_export.h"

// The dashboard's loading view: a caption that changes every 3 s while the
// first load runs, and the time-out view after 30 s without an answer. It
// lives as long as the loading view, so both timers stop when it goes.
// Once timed out it stays so: a new try keeps the time-out view until it ends.
class APP_EXPORT DashboardLoading : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int captionIndex READ captionIndex NOTIFY changed)
    Q_PROPERTY(QString caption READ caption NOTIFY changed)
    Q_PROPERTY(bool timedOut READ timedOut NOTIFY changed)
    Q_PROPERTY(QString timeoutTitle READ timeoutTitle CONSTANT)
  public:
    static constexpr std::chrono::milliseconds kCaptionPeriod{3000};
    static constexpr std::chrono::milliseconds kTimeout{30000};

    explicit DashboardLoading(QObject *parent = nullptr);
    static const QStringList &captions();

    int captionIndex() const { return m_captionIndex; }
    QString caption() const { return captions().at(m_captionIndex); }
    bool timedOut() const { return m_timedOut; }
    QString timeoutTitle() const;

    // The timers drive these; tests call them in their place.
    const QTimer &captionTimer() const { return m_captionTimer; }
    const QTimer &timeoutTimer() const { return m_timeoutTimer; }
    void advanceCaption();
    void timeOut();

  signals:
    void changed();

  private:
    QTimer m_captionTimer;
    QTimer m_timeoutTimer;
    int m_captionIndex = 0;
    bool m_timedOut = false;
};
