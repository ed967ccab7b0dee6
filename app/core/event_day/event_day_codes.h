#pragma once

#include <QDateTime>
#include <QString>

#include "core/app_export.h"

// The QR payloads an event day runs on, made on this device and read back
// by its access gate:
//   staff     "PERS_<reservation id>_<member id>"
//   provider  "PREST_<reservation id>_<member id>"
//   ticket    "TKT_<first 8 characters of the reservation id>_<TYPE>_<suffix>"
// A member id (and a ticket's suffix) is the creation instant in
// milliseconds followed by four digits from 0 to 8 drawn from the system's
// secure random source: it never holds "_", so a reservation id with
// underscores comes back whole from a code.
namespace EventDayCodes {

inline const QString kStaffPrefix = QStringLiteral("PERS_");
inline const QString kProviderPrefix = QStringLiteral("PREST_");

APP_EXPORT QString newMemberId(qint64 msSinceEpoch);
APP_EXPORT QString newMemberId();
APP_EXPORT QString staffCode(const QString &reservationId, const QString &memberId);
APP_EXPORT QString providerCode(const QString &reservationId, const QString &memberId);
APP_EXPORT QString ticketCode(const QString &reservationId, const QString &typeName, const QString &suffix);

enum class Route { Staff, Provider, Server };
// By the exact start of the text, case counting: anything that is neither a
// staff nor a provider code is the back end's to judge.
APP_EXPORT Route routeOf(const QString &code);

// A staff or provider code taken apart at every "_" (empty parts count):
// the reservation id is everything between the first and the last "_", the
// member key what follows the last one. Fewer than three parts: not valid.
struct Split {
    bool valid = false;
    QString reservationId;
    QString memberKey;
};
APP_EXPORT Split split(const QString &code);

// A local date-time as the event day's records keep it: ISO 8601 with
// milliseconds and no zone ("2026-12-15T19:05:07.250").
APP_EXPORT QString localIsoText(const QDateTime &value);

} // namespace EventDayCodes
