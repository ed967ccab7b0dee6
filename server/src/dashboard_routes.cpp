// The figures of the owner's home screen:
//   GET /vovad/reservations/dashboard  {totalReservations, reservationsAujourdhui, prochaines}
//   GET /vovad/finance/summary[?mois=M&annee=Y]  {entrees, sorties, net, enAttente}, for those who
//       read the ledger
// Both are computed on each read from the organisation's records (see dashboard.h).
#include "dashboard.h"
#include "jsonrecords.h"
#include "router.h"
#include "routes.h"

namespace zelka::server {

namespace {

QJsonArray recordsOf(RequestContext &ctx, const QString &table) {
    return JsonRecordTable(table).list(ctx.services.db, ctx.member().organizationId);
}

QHash<QString, QJsonObject> espacesById(RequestContext &ctx) {
    QHash<QString, QJsonObject> byId;
    for (const QJsonValue &value : recordsOf(ctx, QStringLiteral("espaces")))
        byId.insert(value.toObject().value("id").toString(), value.toObject());
    return byId;
}

HttpResponse reservationsDashboard(RequestContext &ctx) {
    return jsonResponse(200,
                        dashboard::reservationsDashboard(recordsOf(ctx, QStringLiteral("reservations")),
                                                         QDateTime::currentDateTime(), espacesById(ctx)));
}

// The finance screen asks for a given month ("mois" 1-12, "annee"); the
// dashboard asks without and gets the current month.
std::optional<QDate> requestedMonth(const QUrlQuery &query) {
    const QDate today = QDate::currentDate();
    const QString mois = query.queryItemValue(QStringLiteral("mois"));
    const QString annee = query.queryItemValue(QStringLiteral("annee"));
    bool monthOk = true;
    bool yearOk = true;
    const int month = mois.isEmpty() ? today.month() : mois.toInt(&monthOk);
    const int year = annee.isEmpty() ? today.year() : annee.toInt(&yearOk);
    const QDate first(year, month, 1);
    if (!monthOk || !yearOk || !first.isValid())
        return std::nullopt;
    return first;
}

HttpResponse financeSummary(RequestContext &ctx) {
    const auto month = requestedMonth(ctx.request.query);
    if (!month)
        return errors::validation(QStringLiteral("« mois » (1 à 12) et « annee » doivent être des nombres"));
    return jsonResponse(200,
                        dashboard::financeSummary(recordsOf(ctx, QStringLiteral("finance_transactions")),
                                                  recordsOf(ctx, QStringLiteral("reservations")), *month));
}

} // namespace

void registerDashboardRoutes(Router &router) {
    router.add(QStringLiteral("GET"), QStringLiteral("/vovad/reservations/dashboard"), reservationsDashboard);
    RouteOptions ledgerReaders;
    ledgerReaders.access = financeReaders();
    router.add(QStringLiteral("GET"), QStringLiteral("/vovad/finance/summary"), financeSummary,
               ledgerReaders);
}

} // namespace zelka::server
