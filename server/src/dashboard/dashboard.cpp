/*
 * Turns arrays of JSON records into two summary objects, in memory and without a query. The
 * reservation figures come from one pass that places each record by its start; the finance figures
 * add a month's transactions, then the balances of the reservations. A cancelled record is skipped
 * in each loop, and an unreadable date or amount fails nothing: the record is left out or the
 * amount counts as 0.
 */
#include "dashboard/dashboard.h"

#include "core/recordfields.h"

#include <QList>

#include <algorithm>

namespace zelka::server::dashboard {

namespace {

// Gives the reservation its space's name when it only carries the space's id.
QJsonObject withSpace(QJsonObject reservation, const QHash<QString, QJsonObject> &espacesById) {
    if (reservation.value("espace").isObject())
        return reservation;
    const auto espace = espacesById.constFind(reservation.value("espaceId").toString());
    if (espace != espacesById.constEnd())
        reservation.insert("espace", QJsonObject{{"id", espace->value("id")}, {"nom", espace->value("nom")}});
    return reservation;
}

struct Upcoming {
    QDateTime start;
    QJsonObject reservation;
};

} // namespace

double amountOf(const QJsonValue &value) {
    if (value.isDouble())
        return value.toDouble();
    bool ok = false;
    // The text is read in the C locale whatever the server's own: "250.5" gives 250.5, but "250,5"
    // does not parse and counts as 0.
    const double parsed = value.toString().trimmed().toDouble(&ok);
    return ok ? parsed : 0.0;
}

QJsonObject reservationsDashboard(const QJsonArray &reservations, const QDateTime &now,
                                  const QHash<QString, QJsonObject> &espacesById) {
    const QDate today = now.toLocalTime().date();
    QJsonArray todays;
    QList<Upcoming> upcoming;
    for (const QJsonValue &value : reservations) {
        const QJsonObject reservation = value.toObject();
        if (records::isCancelled(reservation))
            continue;
        const auto start = records::parseInstant(reservation.value("dateDebut"));
        if (!start)
            continue;
        // The two lists overlap: a booking later today enters both, one that began earlier today
        // only this one. A bare date means local midnight, so today's is normally past already.
        if (start->toLocalTime().date() == today)
            todays.append(withSpace(reservation, espacesById));
        if (*start >= now)
            upcoming.append({*start, reservation});
    }
    // Sorting has to come before the cut below; equal starts keep the order of the input.
    std::stable_sort(upcoming.begin(), upcoming.end(),
                     [](const Upcoming &a, const Upcoming &b) { return a.start < b.start; });
    QJsonArray prochaines;
    for (qsizetype i = 0; i < upcoming.size() && i < kUpcomingCount; ++i)
        prochaines.append(withSpace(upcoming[i].reservation, espacesById));
    // The total is the size of the input, so it includes the cancelled and undated records skipped
    // above.
    return QJsonObject{{"totalReservations", reservations.size()},
                       {"reservationsAujourdhui", todays},
                       {"prochaines", prochaines}};
}

double balanceDue(const QJsonObject &reservation) {
    const double total = amountOf(reservation.value("montantTotal"));
    // Clamped per reservation: 50000 owed on one and 20000 overpaid on another sum to 50000, not
    // 30000.
    return std::max(0.0, total - amountOf(reservation.value("acompteVerse")));
}

std::optional<QDate> transactionDate(const QJsonObject &transaction) {
    for (const char *key : kTransactionDateKeys) {
        const QJsonValue value = transaction.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isNull())
            return records::dayOf(value);
    }
    return std::nullopt;
}

QJsonObject financeSummary(const QJsonArray &transactions, const QJsonArray &reservations,
                           const QDate &month) {
    double entrees = 0;
    double sorties = 0;
    for (const QJsonValue &value : transactions) {
        const QJsonObject transaction = value.toObject();
        const auto day = transactionDate(transaction);
        // The test on day must stay first, as the later ones dereference it.
        if (!day || day->year() != month.year() || day->month() != month.month() ||
            records::isCancelled(transaction))
            continue;
        // A transaction without a type counts as money in, as the finance screens show it.
        const QString type = transaction.value("type").toString(QStringLiteral("ENTREE"));
        // A null or non-text type also falls back to ENTREE; any other text adds to neither sum.
        if (type == u"ENTREE")
            entrees += amountOf(transaction.value("montant"));
        else if (type == u"SORTIE")
            sorties += amountOf(transaction.value("montant"));
    }

    double enAttente = 0;
    for (const QJsonValue &value : reservations) {
        const QJsonObject reservation = value.toObject();
        if (!records::isCancelled(reservation))
            enAttente += balanceDue(reservation);
    }
    // Unlike a balance, the net may be negative: 100 in and 300 out give -200.
    return QJsonObject{
        {"entrees", entrees}, {"sorties", sorties}, {"net", entrees - sorties}, {"enAttente", enAttente}};
}

} // namespace zelka::server::dashboard
