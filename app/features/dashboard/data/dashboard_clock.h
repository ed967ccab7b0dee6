#pragma once

#include <QDateTime>
#include <functional>

#include "app_export.h"

// The dashboard's idea of "now": today's sales, the evening card after
// 18:00 and the date under the greeting. Tests put the day where they need.
class APP_EXPORT DashboardClock {
  public:
    static QDateTime now();
    // An empty function brings the system clock back.
    static void set(std::function<QDateTime()> clock);
};
