/*
 * Adds one row to activity_log per call, stamped with the current time, through the caller's
 * Database, so it commits or rolls back with any transaction the caller has open there.
 */
#include "core/activitylog.h"

#include "http/http.h"

namespace zelka::server::activity {

void record(Database &db, const QString &organizationId, const QString &accountId, const QString &action,
            const QString &entityType, const QString &entityId) {
    const auto orNull = [](const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); };
    // A failed insert throws DbError out of record to the caller.
    db.exec(QStringLiteral("INSERT INTO activity_log (organization_id, account_id, action, entity_type,"
                           " entity_id, created_at) VALUES (?, ?, ?, ?, ?, ?)"),
            {orNull(organizationId), orNull(accountId), action,
             // A null text binds as NULL; the column keeps "" for none.
             entityType.isEmpty() ? QStringLiteral("") : entityType, orNull(entityId), nowMs()});
}

} // namespace zelka::server::activity
