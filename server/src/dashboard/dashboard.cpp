#include "dashboard/dashboard.h"

#include "core/recordfields.h"

#include <QList>

#include <algorithm>

namespace zelka::server::dashboard {

namespace {

// "yyyy-MM-dd" in ASCII digits at the start, as the index compares days:
// Qt also reads "2024/02/10" or a blank ahead, which would sort elsewhere.
bool startsWithDay(const QString &text) {
    if (text.size() < 10)
        return false;
    for (qsizetype i = 0; i < 10; ++i) {
        const char16_t c = text[i].unicode();
        if (i == 4 || i == 7 ? c != u'-' : c < u'0' || c > u'9')
            return false;
    }
    return true;
}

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
        if (start->toLocalTime().date() == today)
            todays.append(withSpace(reservation, espacesById));
        if (*start >= now)
            upcoming.append({*start, reservation});
    }
    std::stable_sort(upcoming.begin(), upcoming.end(),
                     [](const Upcoming &a, const Upcoming &b) { return a.start < b.start; });
    QJsonArray prochaines;
    for (qsizetype i = 0; i < upcoming.size() && i < kUpcomingCount; ++i)
        prochaines.append(withSpace(upcoming[i].reservation, espacesById));
    return QJsonObject{{"totalReservations", reservations.size()},
                       {"reservationsAujourdhui", todays},
                       {"prochaines", prochaines}};
}

double balanceDue(const QJsonObject &reservation) {
    const double total = amountOf(reservation.value("montantTotal"));
    return std::max(0.0, total - amountOf(reservation.value("acompteVerse")));
}

std::optional<QDate> dayOf(const QJsonValue &value) {
    const QString text = value.toString();
    if (!value.isString() || !startsWithDay(text))
        return std::nullopt;
    QDateTime instant;
    if (text.size() == 10) {
        instant = QDate::fromString(text, Qt::ISODate).startOfDay();
    } else {
        // Qt reads a date alone out of a longer text too ("2024-02-10xyz"):
        // past the day, only a time is taken.
        instant = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!instant.isValid())
            instant = QDateTime::fromString(text, Qt::ISODate);
    }
    if (!instant.isValid())
        return std::nullopt;
    const QDate day = instant.toLocalTime().date();
    // An offset or the server's own zone moves a day written at either end of
    // the calendar past it (into the year 10000, or before the year 1), where
    // no month is ever read: such a day counts as written.
    if (day.year() < 1 || day.year() > 9999)
        return QDate::fromString(text.left(10), Qt::ISODate);
    return day;
}

std::optional<QDate> transactionDate(const QJsonObject &transaction) {
    for (const char *key : kTransactionDateKeys) {
        const QJsonValue value = transaction.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isNull())
            return dayOf(value);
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
        if (!day || day->year() != month.year() || day->month() != month.month() ||
            records::isCancelled(transaction))
            continue;
        // A transaction without a type counts as money in, as the finance screens show it.
        const QString type = transaction.value("type").toString(QStringLiteral("ENTREE"));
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
    return QJsonObject{
        {"entrees", entrees}, {"sorties", sorties}, {"net", entrees - sorties}, {"enAttente", enAttente}};
}

} // namespace zelka::server::dashboard
