#include "booking_link/bookingrules.h"

#include "dashboard/dashboard.h"

namespace zelka::server::booking {

namespace {
constexpr qint64 kHalfDayMs = 12LL * 3600 * 1000;
constexpr qint64 kMinuteMs = 60LL * 1000;
constexpr qint64 kHourMs = 60 * kMinuteMs;
constexpr qint64 kDayMs = 24 * kHourMs;

QString countOf(qint64 n, const QString &unit) {
    return QStringLiteral("%1 %2%3").arg(n).arg(unit, n > 1 ? QStringLiteral("s") : QString());
}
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
    return QStringLiteral("Cet acompte n'a pas encore été payé");
}

QString statusAfter(Settlement settlement) {
    return settlement == Settlement::Release ? kReleased : kRefunded;
}

bool coversNotedDay(qint64 notedMs, qint64 startMs, qint64 endMs) {
    return startMs < notedMs + kHalfDayMs && endMs >= notedMs - kHalfDayMs;
}

std::optional<QJsonObject> reservationCovering(qint64 notedMs, const QList<QJsonObject> &reservations) {
    for (const QJsonObject &r : reservations) {
        if (dashboard::isCancelled(r))
            continue;
        const auto start = dashboard::parseInstant(r.value("dateDebut"));
        if (!start)
            continue;
        const auto end = dashboard::parseInstant(r.value("dateFin"));
        const qint64 startMs = start->toMSecsSinceEpoch();
        if (coversNotedDay(notedMs, startMs, end ? end->toMSecsSinceEpoch() : startMs))
            return r;
    }
    return std::nullopt;
}

QStringList promotionTitles() {
    return {QStringLiteral("Offre week-end"),   QStringLiteral("Offre spéciale"),
            QStringLiteral("Offre en semaine"), QStringLiteral("Offre de lancement"),
            QStringLiteral("Dernière minute"),  QStringLiteral("Offre anniversaire")};
}

QString promotionPreview(const QString &title, std::optional<int> discountPct, const QString &conditions) {
    QString text = discountPct ? QStringLiteral("−%1 % · ").arg(*discountPct) : QString();
    text += title;
    if (!conditions.isEmpty())
        text += QStringLiteral(" (%1)").arg(conditions);
    return text;
}

QString promotionCountdown(qint64 msLeft) {
    if (msLeft >= kDayMs)
        return QStringLiteral("Plus que ") + countOf(msLeft / kDayMs, QStringLiteral("jour"));
    if (msLeft >= kHourMs)
        return QStringLiteral("Plus que ") + countOf(msLeft / kHourMs, QStringLiteral("heure"));
    return QStringLiteral("Plus que ") +
           countOf(qMax<qint64>(1, msLeft / kMinuteMs), QStringLiteral("minute"));
}

QJsonValue textOrNull(const QVariant &value) {
    return value.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(value.toString());
}

} // namespace zelka::server::booking
