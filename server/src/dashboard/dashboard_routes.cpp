// The figures of the owner's home screen:
//   GET /vovad/reservations/dashboard  {totalReservations, reservationsAujourdhui, prochaines}
//   GET /vovad/finance/summary[?mois=M&annee=Y]  {entrees, sorties, net, enAttente}, for those who
//       read the ledger
// Both are computed on each read from the organisation's records (see dashboard.h).
#include "core/jsonrecords.h"
#include "dashboard/dashboard.h"
#include "dashboard/monthledger.h"
#include "http/router.h"
#include "http/slicedread.h"
#include "routes.h"

namespace zelka::server {

namespace {

// Every record of the organisation in that table, read a slice at a time.
SliceQuery recordsOf(RequestContext &ctx, const QString &table) {
    return JsonRecordTable(table).listQuery(ctx.member().organizationId);
}

QHash<QString, QJsonObject> espacesById(const QJsonArray &espaces) {
    QHash<QString, QJsonObject> byId;
    for (const QJsonValue &value : espaces)
        byId.insert(value.toObject().value("id").toString(), value.toObject());
    return byId;
}

// The figures are computed on a worker from rows read a slice at a time.
QFuture<HttpResponse> reservationsDashboard(RequestContext &ctx) {
    const QDateTime now = QDateTime::currentDateTime();
    return answerFromRows(
        ctx.services.db, ctx.services.loop,
        {recordsOf(ctx, QStringLiteral("reservations")), recordsOf(ctx, QStringLiteral("espaces"))},
        [now](const QList<Rows> &rows) {
            return jsonResponse(200, dashboard::reservationsDashboard(objectsOf(rows.value(0)), now,
                                                                      espacesById(objectsOf(rows.value(1)))));
        });
}

// The finance screen asks for a given month ("mois" 1-12, "annee" 1-9999);
// the dashboard asks without and gets the current month.
std::optional<QDate> requestedMonth(const QUrlQuery &query) {
    const QDate today = QDate::currentDate();
    const QString mois = query.queryItemValue(QStringLiteral("mois"));
    const QString annee = query.queryItemValue(QStringLiteral("annee"));
    bool monthOk = true;
    bool yearOk = true;
    const int month = mois.isEmpty() ? today.month() : mois.toInt(&monthOk);
    const int year = annee.isEmpty() ? today.year() : annee.toInt(&yearOk);
    if (!monthOk || !yearOk)
        return std::nullopt;
    return dashboard::firstOfMonth(year, month);
}

// The month's transactions and the reservations, a few fields of each, read a
// slice at a time and added up on a worker (dashboard/monthledger.h).
QFuture<HttpResponse> financeSummary(RequestContext &ctx) {
    const auto month = requestedMonth(ctx.request.query);
    if (!month)
        return QtFuture::makeReadyFuture(errors::validation(
            QStringLiteral("« mois » (1 à 12) et « annee » (1 à 9999) doivent être des nombres")));
    return answerFromRows(ctx.services.db, ctx.services.loop,
                          dashboard::financeSummaryQueries(ctx.member().organizationId, *month),
                          [month = *month](const QList<Rows> &rows) {
                              return jsonResponse(200, dashboard::financeSummaryOfRows(rows, month));
                          });
}

} // namespace

void registerDashboardRoutes(Router &router) {
    router.addDeferred(QStringLiteral("GET"), QStringLiteral("/vovad/reservations/dashboard"),
                       reservationsDashboard);
    RouteOptions ledgerReaders;
    ledgerReaders.access = financeReaders();
    router.addDeferred(QStringLiteral("GET"), QStringLiteral("/vovad/finance/summary"), financeSummary,
                       ledgerReaders);
}

} // namespace zelka::server
