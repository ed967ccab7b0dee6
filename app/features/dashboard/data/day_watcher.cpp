#include "day_watcher.h"

#include "dashboard_clock.h"

DayWatcher::DayWatcher(QObject *parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &DayWatcher::pass);
    arm();
}

QDateTime DayWatcher::nextMoment(const QDateTime &now) {
    const QDateTime evening(now.date(), QTime(18, 0));
    if (now < evening)
        return evening;
    return QDateTime(now.date().addDays(1), QTime(0, 0));
}

void DayWatcher::arm() {
    const QDateTime now = DashboardClock::now();
    // A second past the moment, so a clock that fires a hair early still
    // finds the new day; at most a day, so a clock change is caught soon.
    const qint64 ms = now.msecsTo(nextMoment(now)) + 1000;
    m_timer.start(std::chrono::milliseconds(std::clamp<qint64>(ms, 1000, 24 * 3600 * 1000)));
}

void DayWatcher::pass() {
    emit changed();
    arm();
}

PosSalesEvents &PosSalesEvents::instance() {
    static PosSalesEvents events;
    return events;
}

void PosSalesEvents::notify() {
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        emit changed();
    });
}
