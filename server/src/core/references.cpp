/*
 * Looks up the space and the reservation that a body names, each with one query keyed on both the
 * organisation and the id, and turns the first miss into a 404 the caller can return as it is.
 */
#include "core/references.h"

#include <QSqlQuery>

#include <functional>

namespace zelka::server {

namespace {

bool isReservationOf(Database &db, const QString &organizationId, const QString &id) {
    // The organisation is part of the condition, so an id held by another organisation gives no
    // row, just as an unknown id does.
    QSqlQuery q = db.exec(QStringLiteral("SELECT 1 FROM reservations WHERE organization_id = ? AND id = ?"),
                          {organizationId, id});
    return q.next();
}

bool isSpaceOf(Database &db, const QString &organizationId, const QString &id) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT 1 FROM espaces WHERE organization_id = ? AND id = ?"),
                          {organizationId, id});
    return q.next();
}

// Absent or null: nothing named. Anything else must be the id of a record.
bool namesOwnRecord(const QJsonValue &value, const std::function<bool(const QString &)> &exists) {
    if (value.isUndefined() || value.isNull())
        return true;
    // A number, an object or an empty text is refused before any query runs.
    return value.isString() && !value.toString().isEmpty() && exists(value.toString());
}

} // namespace

std::optional<HttpResponse> refuseForeignReferences(Database &db, const QString &organizationId,
                                                    const QJsonObject &body) {
    // The space is checked first: when both references are wrong, the answer names only the space.
    if (!namesOwnRecord(body.value("espaceId"),
                        [&](const QString &id) { return isSpaceOf(db, organizationId, id); }))
        return errorResponse(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Espace introuvable"));
    if (!namesOwnRecord(body.value("reservationId"),
                        [&](const QString &id) { return isReservationOf(db, organizationId, id); }))
        return errorResponse(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Réservation introuvable"));
    return std::nullopt;
}

} // namespace zelka::server
