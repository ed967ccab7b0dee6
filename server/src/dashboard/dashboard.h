// The owner's home-screen figures, computed from the organisation's records.
// Pure functions over JSON so the arithmetic can be checked without a server.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace zelka::server::dashboard {

// How many upcoming reservations the home screen lists.
inline constexpr qsizetype kUpcomingCount = 5;

// A number, or a numeric text ("250000", "250.5"); 0 for anything else.
double amountOf(const QJsonValue &value);

// {"totalReservations", "reservationsAujourdhui", "prochaines"} at `now`
// (local time). Today's and upcoming reservations leave out cancelled ones;
// upcoming ones are sorted soonest first. A reservation that names its space
// only by "espaceId" gets "espace": {id, nom} from `espacesById`.
QJsonObject reservationsDashboard(const QJsonArray &reservations, const QDateTime &now,
                                  const QHash<QString, QJsonObject> &espacesById = {});

// What is still owed on one reservation: its total minus its deposit
// ("acompteVerse"), as the reservation's detail, contract and invoice show
// it; never negative here, so an overpaid booking takes nothing off the
// others. The finance transactions linked to it do not enter it: a deposit
// is often recorded both ways, and nothing tells the two apart.
double balanceDue(const QJsonObject &reservation);

// The keys a transaction's day is read from: the first one set decides.
inline constexpr const char *kTransactionDateKeys[] = {"datePaiement", "date", "createdAt"};

// The day a transaction belongs to: that of the first of "datePaiement",
// "date" and "createdAt" that is set (present and not null). When that one is
// no date, the transaction has no day and falls in no month: the keys after
// it are not read, so that the index finds exactly the rows a month counts.
std::optional<QDate> transactionDate(const QJsonObject &transaction);

// {"entrees", "sorties", "net", "enAttente"} for the month of `month`
// (any day of it). "enAttente" is the balance still awaited on every
// reservation that is not cancelled, whatever its month (balanceDue).
QJsonObject financeSummary(const QJsonArray &transactions, const QJsonArray &reservations,
                           const QDate &month);

} // namespace zelka::server::dashboard
