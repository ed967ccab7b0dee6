// The platform administrators' side of the money flow, across every
// organisation:
//   GET   /vovad/wallet/admin/overview                  the platform's wallet figures
//   GET   /vovad/wallet/admin/payouts                   withdrawals still to pay, oldest first
//   PATCH /vovad/wallet/admin/payouts/{id}/paid {ref?, simulation?}   paid by hand
//   PATCH /vovad/wallet/admin/payouts/{id}/failed {reason?}           not paid: the funds go back
//   GET   /vovad/booking-links/admin/reversements       every deposit paid online, with its owner
//                                                       and the owner's receiving account
//   PATCH /vovad/booking-links/admin/reversements/{id}/mark-paid      a released deposit paid out
// The withdrawals are the ones the owners ask from their wallets
// (money/wallet_routes.cpp): each waits ("EN_ATTENTE") with the movement that
// took it from the balance. Paid, both become "PAYE" and the money stays
// taken; failed, both become "ECHOUE" and a movement gives the amount back to
// the available balance.
// A withdrawal made from test credits ("SIMULATION") owes no real money: it
// is marked paid only when the body says so ("simulation": true), so nobody
// pays one for real by mistake.
#include "core/activitylog.h"
#include "core/amounts.h"
#include "core/crypto.h"
#include "core/database.h"
#include "http/router.h"
#include "routes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace zelka::server {

namespace {

const QString kEnAttente = QStringLiteral("EN_ATTENTE");
const QString kPaye = QStringLiteral("PAYE");
const QString kEchoue = QStringLiteral("ECHOUE");

qint64 scalar(Database &db, const QString &sql, const QVariantList &values = {}) {
    QSqlQuery q = db.exec(sql, values);
    return q.next() ? q.value(0).toLongLong() : 0;
}

QJsonValue orNull(const QVariant &v) {
    return v.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(v.toString());
}

qint64 commissionRate(Database &db) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT value FROM platform_settings WHERE key = 'commissionPct'"));
    return q.next() ? q.value(0).toLongLong() : 10;
}

HttpResponse walletOverview(RequestContext &ctx) {
    Database &db = ctx.services.db;
    const qint64 gross =
        scalar(db, QStringLiteral("SELECT CAST(ROUND(COALESCE(SUM(amount), 0)) AS INTEGER)"
                                  " FROM booking_deposits WHERE status IN ('HELD', 'RELEASED')"));
    const qint64 commission = std::llround(double(gross) * double(commissionRate(db)) / 100.0);
    const qint64 paidDeposits =
        scalar(db, QStringLiteral("SELECT CAST(ROUND(COALESCE(SUM(amount), 0)) AS INTEGER)"
                                  " FROM booking_deposits WHERE paid_out = 1"));
    const qint64 paidWithdrawals =
        scalar(db,
               QStringLiteral("SELECT COALESCE(SUM(montant), 0) FROM wallet_payouts WHERE status = ?"
                              " AND mode <> 'SIMULATION'"),
               {kPaye});
    const qint64 pending =
        scalar(db, QStringLiteral("SELECT COALESCE(SUM(montant), 0) FROM wallet_payouts WHERE status = ?"),
               {kEnAttente});
    const qint64 paid = paidDeposits + paidWithdrawals;
    return jsonResponse(
        200, QJsonObject{{"revenuCommissionZelka", commission},
                         {"totalBrutCollecte", gross},
                         {"totalReverse", paid},
                         {"soldeDuAuxProprietaires", std::max<qint64>(0, gross - commission - paid)},
                         {"retraitsEnAttente", pending}});
}

const QString kPayoutSelect = QStringLiteral("SELECT p.id, p.montant, p.method, p.number, p.mode, "
                                             "p.created_at, o.name, p.status, p.entry_id, p.organization_id"
                                             " FROM wallet_payouts p"
                                             " JOIN organizations o ON o.id = p.organization_id");

QJsonObject payoutFrom(const QSqlQuery &q) {
    return QJsonObject{{"id", q.value(0).toString()},    {"montant", q.value(1).toLongLong()},
                       {"method", orNull(q.value(2))},   {"number", orNull(q.value(3))},
                       {"mode", q.value(4).toString()},  {"createdAt", isoUtc(q.value(5).toLongLong())},
                       {"ownerNom", orNull(q.value(6))}, {"status", q.value(7).toString()}};
}

HttpResponse listPayouts(RequestContext &ctx) {
    QSqlQuery q = ctx.services.db.exec(
        kPayoutSelect + QStringLiteral(" WHERE p.status = ? ORDER BY p.created_at, p.id"), {kEnAttente});
    QJsonArray out;
    while (q.next())
        out.append(payoutFrom(q));
    return jsonResponse(200, out);
}

struct Withdrawal {
    QJsonObject json;
    QString entryId;
    QString organizationId;
};

std::optional<Withdrawal> payout(Database &db, const QString &id) {
    QSqlQuery q = db.exec(kPayoutSelect + QStringLiteral(" WHERE p.id = ?"), {id});
    if (!q.next())
        return std::nullopt;
    return Withdrawal{payoutFrom(q), q.value(8).toString(), q.value(9).toString()};
}

HttpResponse settlePayout(RequestContext &ctx, bool paid) {
    Database &db = ctx.services.db;
    const QString id = ctx.param("id");
    const auto found = payout(db, id);
    if (!found)
        return errors::resourceNotFound();
    const QJsonObject body = ctx.body();
    const QString note = body.value(paid ? "ref" : "reason").toString().trimmed();
    if (note.size() > 200)
        return errors::validation(QStringLiteral("Le texte dépasse 200 caractères"));
    const QString mode = found->json.value("mode").toString();
    if (paid && mode == u"SIMULATION" && body.value("simulation") != QJsonValue(true))
        return errorResponse(
            409, QStringLiteral("SIMULATED_PAYOUT"),
            QStringLiteral("Ce retrait vient de crédits de test : confirmez qu'il s'agit d'une "
                           "simulation, aucun argent réel n'est dû"));
    // The status is checked in the UPDATE itself: two administrators cannot
    // both settle one withdrawal. The withdrawal, its movement and the
    // money given back change together or not at all: a write request runs
    // in one transaction.
    const QString status = paid ? kPaye : kEchoue;
    const qint64 now = nowMs();
    QSqlQuery q =
        db.exec(QStringLiteral("UPDATE wallet_payouts SET status = ?, ref = ?, reason = ?, settled_at = ?"
                               " WHERE id = ? AND status = ?"),
                {status, paid && !note.isEmpty() ? QVariant(note) : QVariant(),
                 !paid && !note.isEmpty() ? QVariant(note) : QVariant(), now, id, kEnAttente});
    if (q.numRowsAffected() != 1)
        return errorResponse(409, QStringLiteral("PAYOUT_SETTLED"),
                             QStringLiteral("Ce retrait a déjà été traité"));
    db.exec(QStringLiteral("UPDATE wallet_entries SET statut = ? WHERE id = ?"), {status, found->entryId});
    if (!paid) {
        // Given back as money of the kind it was: test credits stay test credits.
        const qint64 montant = found->json.value("montant").toInteger();
        const QString libelle = note.isEmpty()
                                    ? QStringLiteral("Retrait échoué : fonds rendus")
                                    : QStringLiteral("Retrait échoué (%1) : fonds rendus").arg(note);
        db.exec(QStringLiteral("INSERT INTO wallet_entries (id, organization_id, net, statut, libelle, mode,"
                               " created_at) VALUES (?, ?, ?, 'DISPONIBLE', ?, ?, ?)"),
                {crypto::newId(), found->organizationId, montant, libelle, mode, now});
    }
    activity::record(db, QString(), ctx.member().accountId, activity::kUpdate, QStringLiteral("Retrait"), id);
    return jsonResponse(200, payout(db, id)->json);
}

HttpResponse markPayoutPaid(RequestContext &ctx) {
    return settlePayout(ctx, true);
}

HttpResponse markPayoutFailed(RequestContext &ctx) {
    return settlePayout(ctx, false);
}

const QString kDepositSelect =
    QStringLiteral("SELECT d.id, d.amount, d.status, d.paid_out, d.client_nom, d.reference, d.created_at,"
                   " TRIM(COALESCE(a.first_name, '') || ' ' || COALESCE(a.last_name, '')), o.name,"
                   " r.method, r.number"
                   " FROM booking_deposits d JOIN organizations o ON o.id = d.organization_id"
                   " LEFT JOIN accounts a ON a.id = o.owner_account_id"
                   " LEFT JOIN org_payouts r ON r.organization_id = d.organization_id");

QJsonObject depositFrom(const QSqlQuery &q) {
    const QString owner = q.value(7).toString();
    return QJsonObject{{"id", q.value(0).toString()},
                       {"amount", q.value(1).toDouble()},
                       {"status", q.value(2).toString()},
                       {"paidOut", q.value(3).toInt() == 1},
                       {"clientNom", orNull(q.value(4))},
                       {"reference", orNull(q.value(5))},
                       {"createdAt", isoUtc(q.value(6).toLongLong())},
                       {"ownerNom", owner.isEmpty() ? QJsonValue(q.value(8).toString()) : QJsonValue(owner)},
                       {"organizationNom", q.value(8).toString()},
                       // The receiving account the owner set for the wallet.
                       {"payoutMethod", orNull(q.value(9))},
                       {"payoutNumber", orNull(q.value(10))}};
}

HttpResponse listReversements(RequestContext &ctx) {
    QSqlQuery q = ctx.services.db.exec(kDepositSelect + QStringLiteral(" ORDER BY d.created_at DESC, d.id"));
    QJsonArray out;
    while (q.next())
        out.append(depositFrom(q));
    return jsonResponse(200, out);
}

HttpResponse markReversementPaid(RequestContext &ctx) {
    Database &db = ctx.services.db;
    const QString id = ctx.param("id");
    QSqlQuery found = db.exec(kDepositSelect + QStringLiteral(" WHERE d.id = ?"), {id});
    if (!found.next())
        return errors::resourceNotFound();
    // Only a released deposit is owed to its owner, and it is paid out once.
    QSqlQuery q = db.exec(QStringLiteral("UPDATE booking_deposits SET paid_out = 1, updated_at = ?"
                                         " WHERE id = ? AND status = 'RELEASED' AND paid_out = 0"),
                          {nowMs(), id});
    if (q.numRowsAffected() != 1)
        return errorResponse(
            409, QStringLiteral("DEPOSIT_NOT_OWED"),
            QStringLiteral("Cet acompte n'est pas à reverser (pas encore libéré, ou déjà reversé)"));
    activity::record(db, QString(), ctx.member().accountId, activity::kUpdate, QStringLiteral("Acompte"), id);
    QSqlQuery again = db.exec(kDepositSelect + QStringLiteral(" WHERE d.id = ?"), {id});
    again.next();
    return jsonResponse(200, depositFrom(again));
}

} // namespace

void registerAdminMoneyRoutes(Router &router) {
    RouteOptions admins;
    admins.access = Access::platformAdmin();
    router.add(QStringLiteral("GET"), QStringLiteral("/vovad/wallet/admin/overview"), walletOverview, admins);
    router.add(QStringLiteral("GET"), QStringLiteral("/vovad/wallet/admin/payouts"), listPayouts, admins);
    router.add(QStringLiteral("PATCH"), QStringLiteral("/vovad/wallet/admin/payouts/{id}/paid"),
               markPayoutPaid, admins);
    router.add(QStringLiteral("PATCH"), QStringLiteral("/vovad/wallet/admin/payouts/{id}/failed"),
               markPayoutFailed, admins);
    router.add(QStringLiteral("GET"), QStringLiteral("/vovad/booking-links/admin/reversements"),
               listReversements, admins);
    router.add(QStringLiteral("PATCH"),
               QStringLiteral("/vovad/booking-links/admin/reversements/{id}/mark-paid"), markReversementPaid,
               admins);
}

} // namespace zelka::server
