// Deposits customers paid through booking links, held in escrow until the
// owner releases them (the event took place) or refunds them. Each move is
// made once: a released deposit cannot be refunded, nor the other way round.
//   GET   /vovad/booking-links/deposits                management and accountant: the deposits, newest first
//   PATCH /vovad/booking-links/deposits/{id}/release   management -> 200 the deposit, "RELEASED"; 409
//   PATCH /vovad/booking-links/deposits/{id}/refund    management -> 200 the deposit, "REFUNDED"; 409
//   POST  /_test/booking-links/deposits (test routes, bearer)  a deposit as a customer's payment makes it
#include "booking_link/bookingroutes.h"
#include "booking_link/bookingrules.h"
#include "core/amounts.h"
#include "core/crypto.h"
#include "core/database.h"
#include "routes.h"

#include <QSqlQuery>

namespace zelka::server {

namespace booking {

namespace {

const QString kDepositSelect = QStringLiteral(
    "SELECT id, link_id, espace_id, reservation_id, reference, client_nom, amount, status, paid_out,"
    " created_at, settled_at FROM booking_deposits WHERE organization_id = ?");

QJsonObject depositFrom(const QSqlQuery &q) {
    return QJsonObject{
        {"id", q.value(0).toString()},
        {"linkId", textOrNull(q.value(1))},
        {"espaceId", textOrNull(q.value(2))},
        {"reservationId", textOrNull(q.value(3))},
        {"reference", textOrNull(q.value(4))},
        {"clientNom", textOrNull(q.value(5))},
        {"amount", q.value(6).toDouble()},
        {"status", q.value(7).toString()},
        {"paidOut", q.value(8).toBool()},
        {"createdAt", isoUtc(q.value(9).toLongLong())},
        {"settledAt",
         q.value(10).isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(isoUtc(q.value(10).toLongLong()))},
    };
}

std::optional<QJsonObject> deposit(Database &db, const QString &organizationId, const QString &id) {
    QSqlQuery q = db.exec(kDepositSelect + QStringLiteral(" AND id = ?"), {organizationId, id});
    if (!q.next())
        return std::nullopt;
    return depositFrom(q);
}

HttpResponse listDeposits(RequestContext &ctx) {
    QSqlQuery q =
        ctx.services.db.exec(kDepositSelect + QStringLiteral(" ORDER BY created_at DESC, rowid DESC"),
                             {ctx.member().organizationId});
    QJsonArray out;
    while (q.next())
        out.append(depositFrom(q));
    return jsonResponse(200, out);
}

// The status is checked in the UPDATE itself, so two moves racing on the
// same deposit cannot both succeed.
HttpResponse settle(RequestContext &ctx, Settlement settlement) {
    Database &db = ctx.services.db;
    const QString org = ctx.member().organizationId;
    const auto found = deposit(db, org, ctx.param("id"));
    if (!found)
        return errors::resourceNotFound();
    if (const auto refusal = settlementRefusal(found->value("status").toString()))
        return errorResponse(409, QStringLiteral("DEPOSIT_NOT_HELD"), *refusal);
    const qint64 now = nowMs();
    QSqlQuery q =
        db.exec(QStringLiteral("UPDATE booking_deposits SET status = ?, settled_at = ?, updated_at = ?"
                               " WHERE organization_id = ? AND id = ? AND status = ?"),
                {statusAfter(settlement), now, now, org, ctx.param("id"), kHeld});
    if (q.numRowsAffected() == 0)
        return errorResponse(409, QStringLiteral("DEPOSIT_NOT_HELD"),
                             QStringLiteral("Cet acompte vient d'être traité"));
    return jsonResponse(200, *deposit(db, org, ctx.param("id")));
}

HttpResponse release(RequestContext &ctx) {
    return settle(ctx, Settlement::Release);
}

HttpResponse refund(RequestContext &ctx) {
    return settle(ctx, Settlement::Refund);
}

// Stands in for a customer's payment on a link's page.
HttpResponse createTestDeposit(RequestContext &ctx) {
    const QJsonObject body = ctx.body();
    const QString org = ctx.member().organizationId;
    const QString status = body.value("status").toString(kHeld);
    const amounts::Reading amount =
        amounts::read(body.value("amount"), QStringLiteral("amount"), amounts::Floor::AboveZero);
    if (!amount.value || !depositStatuses().contains(status))
        return errors::validation(QStringLiteral("« amount » > 0 et un « status » connu sont requis"));
    QVariant espaceId;
    const QString linkId = body.value("linkId").toString();
    if (!linkId.isEmpty()) {
        QSqlQuery link = ctx.services.db.exec(
            QStringLiteral("SELECT espace_id FROM booking_links WHERE organization_id = ? AND id = ?"),
            {org, linkId});
        if (!link.next())
            return errors::resourceNotFound();
        espaceId = link.value(0);
    }
    const auto text = [&body](const char *key) {
        const QJsonValue v = body.value(QLatin1String(key));
        return v.isString() ? QVariant(v.toString()) : QVariant();
    };
    const QString id = crypto::newId();
    const qint64 now = nowMs();
    ctx.services.db.exec(
        QStringLiteral(
            "INSERT INTO booking_deposits (id, organization_id, link_id, espace_id, reservation_id,"
            " reference, client_nom, amount, status, created_at, updated_at)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {id, org, linkId.isEmpty() ? QVariant() : QVariant(linkId), espaceId, text("reservationId"),
         text("reference"), text("clientNom"), double(*amount.value), status, now, now});
    return jsonResponse(201, *deposit(ctx.services.db, org, id));
}

} // namespace

void registerDepositRoutes(Router &router) {
    RouteOptions readers;
    readers.access = Access::managementAnd({roles::comptable});
    RouteOptions management;
    management.access = Access::management();
    router.add(QStringLiteral("GET"), QStringLiteral("/vovad/booking-links/deposits"), listDeposits, readers);
    router.add(QStringLiteral("PATCH"), QStringLiteral("/vovad/booking-links/deposits/{id}/release"), release,
               management);
    router.add(QStringLiteral("PATCH"), QStringLiteral("/vovad/booking-links/deposits/{id}/refund"), refund,
               management);
}

} // namespace booking

void registerBookingTestRoutes(Router &router) {
    router.add(QStringLiteral("POST"), QStringLiteral("/_test/booking-links/deposits"),
               booking::createTestDeposit);
}

} // namespace zelka::server
