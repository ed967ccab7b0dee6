/*
 * Answers the current time from one replaceable function shared by the whole process, or the
 * system clock when none is installed.
 */
#include "core/time/app_clock.h"

namespace {
std::function<QDateTime()> &installedClock() {
    static std::function<QDateTime()> current;
    return current;
}
} // namespace

QDateTime AppClock::now() {
    return installedClock() ? installedClock()() : QDateTime::currentDateTime();
}

void AppClock::set(std::function<QDateTime()> clock) {
    installedClock() = std::move(clock);
}
