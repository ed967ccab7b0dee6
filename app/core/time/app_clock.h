#pragma once

#include <QDateTime>
#include <functional>

#include "app_export.h"

// The app's idea of "now" wherever a day's figures depend on it: today's
// sales on the dashboard and at the register, the evening card after 18:00,
// the date under the greeting. Tests put the day where they need.
class APP_EXPORT AppClock {
  public:
    static QDateTime now();
    // An empty function brings the system clock back.
    static void set(std::function<QDateTime()> clock);
};
