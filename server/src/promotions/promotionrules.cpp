/*
 * Builds the French texts of an offer from its values alone, with no database or clock. The titles
 * are both the choices sent to the form and the list a new promotion is checked against, so
 * rewording one changes what creation accepts.
 */
#include "promotions/promotionrules.h"

namespace zelka::server::promotions {

namespace {
constexpr qint64 kMinuteMs = 60LL * 1000;
constexpr qint64 kHourMs = 60 * kMinuteMs;
constexpr qint64 kDayMs = 24 * kHourMs;

// The plural starts at 2: "1 jour", "3 jours".
QString countOf(qint64 n, const QString &unit) {
    return QStringLiteral("%1 %2%3").arg(n).arg(unit, n > 1 ? QStringLiteral("s") : QString());
}
} // namespace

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

// Units are rounded down: 47 hours left reads "Plus que 1 jour".
QString promotionCountdown(qint64 msLeft) {
    if (msLeft >= kDayMs)
        return QStringLiteral("Plus que ") + countOf(msLeft / kDayMs, QStringLiteral("jour"));
    if (msLeft >= kHourMs)
        return QStringLiteral("Plus que ") + countOf(msLeft / kHourMs, QStringLiteral("heure"));
    // Under a minute the division gives 0, which is raised to 1.
    return QStringLiteral("Plus que ") +
           countOf(qMax<qint64>(1, msLeft / kMinuteMs), QStringLiteral("minute"));
}

} // namespace zelka::server::promotions
