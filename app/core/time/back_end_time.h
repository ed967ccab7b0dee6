#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include "app_export.h"

// Instants and picked days as the back end reads them. Shared by every form
// that sends a day (links, offers, promotions), so they all land on the same
// calendar day whatever the device's time zone.
namespace BackEndTime {

// An instant as the back end reads it: UTC, milliseconds, final "Z".
APP_EXPORT QString isoUtc(const QDateTime &instant);
// A picked day anchored in local time: a range or link starts at 00:00, an
// offer ends at 23:59, a single noted day sits at 12:00 so that any device
// between UTC-12 and UTC+14 still lands on the same calendar day.
APP_EXPORT QString dayStartUtc(QDate day);
APP_EXPORT QString dayEndUtc(QDate day);
APP_EXPORT QString dayNoonUtc(QDate day);
// The day's last millisecond in local time: what lasts until the end of a
// picked day (a booking link's expiry) still holds during its last minute.
APP_EXPORT QString dayLastMomentUtc(QDate day);

} // namespace BackEndTime
