#include "dashboard/monthledger.h"

#include "core/jsonrecords.h"
#include "dashboard/dashboard.h"

#include <QStringList>

#include <algorithm>

namespace zelka::server::dashboard {

namespace {

// The days written that may fall in the month: two days on either side.
// Past the ends of the calendar a date of four digits writes, the bound is
// that end: Qt writes no ISO text for those days.
QVariantList dayRange(const QDate &first) {
    const QDate from = std::max(first.addDays(-2), QDate(1, 1, 1));
    const QDate to = std::min(first.addMonths(1).addDays(1), QDate(9999, 12, 31));
    return {from.toString(Qt::ISODate), to.toString(Qt::ISODate)};
}

const QStringList &reservationFields() {
    static const QStringList keys{QStringLiteral("montantTotal"), QStringLiteral("acompteVerse"),
                                  QStringLiteral("statut")};
    return keys;
}

// A transaction's figures as financeSummary reads them: the deciding date
// stands under the first date key, which is the one read first.
const QStringList &figureKeys() {
    static const QStringList keys{QStringLiteral("montant"), QStringLiteral("type"), QStringLiteral("statut"),
                                  QLatin1String(kTransactionDateKeys[0])};
    return keys;
}

} // namespace

std::optional<QDate> firstOfMonth(int year, int month) {
    if (year < 1 || year > 9999 || month < 1 || month > 12)
        return std::nullopt;
    return QDate(year, month, 1);
}

void narrowToMonth(SliceQuery &query, const QString &organizationId, const QDate &first) {
    // The subquery finds the rows by one range of the index; the outer query
    // keeps the slices' order by creation.
    query.where += QStringLiteral(" AND id IN (SELECT transaction_id FROM finance_figures"
                                  " WHERE organization_id = ? AND day BETWEEN ? AND ?)");
    query.values << organizationId << dayRange(first);
}

QList<SliceQuery> financeSummaryQueries(const QString &organizationId, const QDate &first) {
    // The order of the rows does not matter to a sum: they are read along
    // the day index, one text per row (the driver's cost is per value).
    SliceQuery figures{QStringLiteral("finance_figures"),
                       QStringLiteral("json_array(montant, type, statut, moment)"),
                       QStringLiteral("organization_id = ? AND day BETWEEN ? AND ?"),
                       QVariantList{organizationId} << dayRange(first)};
    figures.order = QStringLiteral("day");
    return {figures,
            JsonRecordTable(QStringLiteral("reservations")).fieldsQuery(organizationId, reservationFields())};
}

QJsonObject financeSummaryOfRows(const QList<Rows> &rows, const QDate &first) {
    return financeSummary(JsonRecordTable::objectsWithFields(rows.value(0), figureKeys()),
                          JsonRecordTable::objectsWithFields(rows.value(1), reservationFields()), first);
}

} // namespace zelka::server::dashboard
