// Which of the ledger's rows a month's figures read, and the month's finance
// summary made from only the fields it adds up. The ledger grows with the
// years and a record may carry long notes: a month finds its own rows by the
// day each transaction names, and the summary reads a few figures of each
// from the table the database keeps beside the ledger (finance_figures).
#pragma once

#include "http/slicedread.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace zelka::server::dashboard {

// The first day of that month, for years 1 to 9999 (those a date of four
// digits writes) and months 1 to 12; nothing otherwise.
std::optional<QDate> firstOfMonth(int year, int month);

// Narrows a query of the ledger (finance_transactions) to the rows whose
// written day lies within two days of the month starting at `first` (a
// written offset and the server's own move an instant's day by two at most),
// found by index. A row whose deciding date key is set to no date is never
// read: it falls in no month.
void narrowToMonth(SliceQuery &query, const QString &organizationId, const QDate &first);

// What the month's finance summary reads: the figures of the month's
// transactions and a few fields of every reservation.
QList<SliceQuery> financeSummaryQueries(const QString &organizationId, const QDate &first);
// The summary (financeSummary) from the rows of those queries.
QJsonObject financeSummaryOfRows(const QList<Rows> &rows, const QDate &first);

} // namespace zelka::server::dashboard
