// The figures of the owner's home screen:
//   GET /vovad/reservations/dashboard  {totalReservations, reservationsAujourdhui, prochaines}
//   GET /vovad/finance/summary[?mois=M&annee=Y]  {entrees, sorties, net, enAttente}, for those who
//       read the ledger
// Both are computed on each read from the organisation's records (see dashboard.h).
#include "core/jsonrecords.h"
#include "dashboard/dashboard.h"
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

// The transactions that may fall in the month, chosen by SQLite without
// parsing each record here: those with a date key ("datePaiement", "date",
// "createdAt") written within two days of the month (a written offset and
// the server's own may move an instant's day by more than one), and those
// with one that does not start with a digit, which only the full reading can
// judge. Dates are read from ISO texts only, so no other record can count;
// financeSummary still decides each one exactly.
//
// Each key's first ten characters are indexed: the subquery finds the rows
// by ranges of those indexes (a month of the year reads no other month's
// rows), the outer query keeps the slices' order by creation.
SliceQuery transactionsAround(RequestContext &ctx, const QDate &first) {
    SliceQuery query = recordsOf(ctx, QStringLiteral("finance_transactions"));
    const QString organizationId = ctx.member().organizationId;
    const QString from = first.addDays(-2).toString(Qt::ISODate);
    const QString to = first.addMonths(1).addDays(1).toString(Qt::ISODate);
    QStringList near;
    for (const char *key : dashboard::kTransactionDateKeys) {
        const QString day = dashboard::transactionDayPrefix(key);
        // Every branch names the organisation so that each is one range of
        // one index; before '0' or from ':' on is a first character that is
        // no digit (an absent key is NULL and matches none).
        near << QStringLiteral("(organization_id = ? AND %1 BETWEEN ? AND ?)").arg(day)
             << QStringLiteral("(organization_id = ? AND %1 < '0')").arg(day)
             << QStringLiteral("(organization_id = ? AND %1 >= ':')").arg(day);
        query.values << organizationId << from << to << organizationId << organizationId;
    }
    query.where += QStringLiteral(" AND rowid IN (SELECT rowid FROM finance_transactions WHERE ") +
                   near.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    return query;
}

QFuture<HttpResponse> financeSummary(RequestContext &ctx) {
    const auto month = requestedMonth(ctx.request.query);
    if (!month)
        return QtFuture::makeReadyFuture(
            errors::validation(QStringLiteral("« mois » (1 à 12) et « annee » doivent être des nombres")));
    return answerFromRows(ctx.services.db, ctx.services.loop,
                          {transactionsAround(ctx, *month), recordsOf(ctx, QStringLiteral("reservations"))},
                          [month = *month](const QList<Rows> &rows) {
                              return jsonResponse(200,
                                                  dashboard::financeSummary(objectsOf(rows.value(0)),
                                                                            objectsOf(rows.value(1)), month));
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
