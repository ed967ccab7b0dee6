#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>

// The longest the UI thread went without turning its event loop, seen by a
// 1 ms timer on that thread: a gap between two of its ticks is a stretch in
// which nothing else ran there either (no frame, no input). Figures below
// about 1 ms are the timer's own period.
//
//   UiBlockWatch watch;
//   watch.start();
//   ... wait for the work, the event loop turning ...
//   std::printf("longest UI-thread block: %.1f ms\n", watch.longestMs());
class UiBlockWatch : public QObject {
  public:
    UiBlockWatch() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }

    void start() {
        m_longestNs = 0;
        m_clock.start();
        m_lastNs = 0;
        m_timer.start();
    }

    // Up to now, counting the stretch since the last tick.
    double longestMs() const {
        const qint64 open = m_clock.isValid() ? m_clock.nsecsElapsed() - m_lastNs : 0;
        return double(std::max(m_longestNs, open)) / 1e6;
    }

  private:
    void tick() {
        const qint64 now = m_clock.nsecsElapsed();
        m_longestNs = std::max(m_longestNs, now - m_lastNs);
        m_lastNs = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    qint64 m_longestNs = 0;
};
