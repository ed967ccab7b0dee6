/*
 * Decides from plain values how a link's status reads, whether a deposit can be settled and
 * whether a reservation covers a noted day; the caller hands in the records and the current time.
 */
#include "booking_link/bookingrules.h"

#include "core/recordfields.h"

namespace zelka::server::booking {

namespace {
constexpr qint64 kHalfDayMs = 12LL * 3600 * 1000;
} // namespace

QStringList depositStatuses() {
    return {kPending, kHeld, kReleased, kRefunded, kFailed};
}

std::optional<QString> settlementRefusal(const QString &status) {
    if (status == kHeld)
        return std::nullopt;
    if (status == kReleased)
        return QStringLiteral("Cet acompte a déjà été libéré");
    if (status == kRefunded)
        return QStringLiteral("Cet acompte a déjà été remboursé");
    if (status == kFailed)
        return QStringLiteral("Le paiement de cet acompte a échoué");
    // PENDING ends up here, and so does any status not tested above.
    return QStringLiteral("Cet acompte n'a pas encore été payé");
}

QString statusAfter(Settlement settlement) {
    return settlement == Settlement::Release ? kReleased : kRefunded;
}

// For a day noted at noon on the 10th, the window runs from 00:00 on the 10th to 00:00 on the
// 11th. A reservation starting at that closing midnight is outside, while one ending at the
// opening midnight still counts.
bool coversNotedDay(qint64 notedMs, qint64 startMs, qint64 endMs) {
    return startMs < notedMs + kHalfDayMs && endMs >= notedMs - kHalfDayMs;
}

std::optional<QJsonObject> reservationCovering(qint64 notedMs, const QList<QJsonObject> &reservations) {
    for (const QJsonObject &r : reservations) {
        if (records::isCancelled(r))
            continue;
        const auto start = records::parseInstant(r.value("dateDebut"));
        if (!start)
            continue;
        // Without a readable end, the reservation counts as the single instant of its start.
        const auto end = records::parseInstant(r.value("dateFin"));
        const qint64 startMs = start->toMSecsSinceEpoch();
        if (coversNotedDay(notedMs, startMs, end ? end->toMSecsSinceEpoch() : startMs))
            return r;
    }
    return std::nullopt;
}

// The expiry instant itself already reads as expired. Used and disabled links keep their status
// whatever the expiry.
QString shownStatus(const QString &stored, const QVariant &expiresAtMs, qint64 nowMs) {
    if (stored == kActive && !expiresAtMs.isNull() && expiresAtMs.toLongLong() <= nowMs)
        return kExpired;
    return stored;
}

QJsonValue textOrNull(const QVariant &value) {
    return value.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(value.toString());
}

} // namespace zelka::server::booking
