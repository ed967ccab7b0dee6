// What happened on the platform, for its administrators' activity log:
// sign-ins, new organisations and what administrators did. One row per
// event, never changed afterwards.
#pragma once

#include "core/database.h"

#include <QString>

namespace zelka::server::activity {

inline const QString kCreate = QStringLiteral("CREATE");
inline const QString kUpdate = QStringLiteral("UPDATE");
inline const QString kDelete = QStringLiteral("DELETE");
inline const QString kLogin = QStringLiteral("LOGIN");
inline const QString kImpersonate = QStringLiteral("ADMIN_IMPERSONATE");
// A write tried in a viewing session and refused: the administrator's
// account, the viewed user as the entity, the method and path as its type.
inline const QString kViewWriteRefused = QStringLiteral("ADMIN_VIEW_WRITE_REFUSED");

// organizationId and accountId may be empty (an event of the platform itself).
void record(Database &db, const QString &organizationId, const QString &accountId, const QString &action,
            const QString &entityType, const QString &entityId = QString());

} // namespace zelka::server::activity
