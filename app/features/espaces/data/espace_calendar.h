#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantList>
#include <utility>

#include "app_export.h"

// A space's month calendar. Days are counted on the device's local
// calendar; the back end gets UTC instants of days anchored in local time.
namespace EspaceCalendar {

// The day numbers of `month` covered by the entries' ["dateDebut",
// "dateFin"] periods, ascending. Entries with a missing or unreadable date
// are skipped; an instant with a zone is placed on its local day.
APP_EXPORT QList<int> daysOf(const QVariantList &entries, int year, int month);

// "2026-12-14T23:00:00.000Z".
APP_EXPORT QString utcIso(const QDateTime &instant);
// A picked day anchored in local time: start 00:00, end 23:59, noted 12:00.
APP_EXPORT QString startOfDay(const QDate &day);
APP_EXPORT QString endOfDay(const QDate &day);
APP_EXPORT QString noonOf(const QDate &day);

// The block creation body: first day 00:00, last day 23:59, the reason or
// "Bloqué".
APP_EXPORT QJsonObject blockBody(const QDate &first, const QDate &last, const QString &motif);

// (year, month) moved by `delta` months across year ends.
APP_EXPORT std::pair<int, int> shiftMonth(int year, int month, int delta);
// Empty cells before day 1 in a Monday-first week.
APP_EXPORT int leadingBlanks(int year, int month);
// "Décembre 2026".
APP_EXPORT QString monthTitle(int year, int month);

} // namespace EspaceCalendar
