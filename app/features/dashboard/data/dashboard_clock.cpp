/*
 * Gives the current time from a replaceable function held in one static, or from the system clock
 * when none is set.
 */
#include "dashboard_clock.h"

namespace {
std::function<QDateTime()> &installedClock() {
    static std::function<QDateTime()> current;
    return current;
}
} // namespace

QDateTime DashboardClock::now() {
    return installedClock() ? installedClock()() : QDateTime::currentDateTime();
}

void DashboardClock::set(std::function<QDateTime()> clock) {
    installedClock() = std::move(clock);
}
