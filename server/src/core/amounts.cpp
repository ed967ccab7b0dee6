/*
 * Checks amounts and percentages taken from JSON and answers with a French message when one is
 * refused. normalise handles a missing field itself, passes a present one to read, and stores the
 * rounded result back in the object; percentProblem only checks. sum adds figures with a ceiling.
 */
#include "core/amounts.h"

#include <QLocale>

#include <cmath>

namespace zelka::server::amounts {

namespace {

QString quoted(const QString &key) {
    return QStringLiteral("« %1 »").arg(key);
}

QString grouped(qint64 n) {
    return QLocale(QLocale::French).toString(n);
}

bool isAbsent(const QJsonValue &value) {
    return value.isUndefined() || value.isNull();
}

} // namespace

Reading read(const QJsonValue &value, const QString &key, Floor floor) {
    const QString range = floor == Floor::Zero ? QStringLiteral("de 0 à %1 FCFA").arg(grouped(kMaxFcfa))
                                               : QStringLiteral("de 1 à %1 FCFA").arg(grouped(kMaxFcfa));
    const QString refusal = QStringLiteral("%1 doit être un montant %2").arg(quoted(key), range);
    // The -1 default lies below the range, but a genuine 0 still passes.
    const double number = value.toDouble(-1);
    // Compared before rounding: an infinity or a NaN fails every comparison.
    if (!value.isDouble() || !(number >= 0 && number <= double(kMaxFcfa)))
        return {std::nullopt, refusal};
    // With Floor::AboveZero, 0.4 passes the range check, rounds to 0 and is refused below; 0.5
    // rounds to 1 and is accepted.
    const auto francs = qint64(std::round(number));
    if (floor == Floor::AboveZero && francs == 0)
        return {std::nullopt, refusal};
    return {francs, QString()};
}

std::optional<QString> normalise(QJsonObject &object, const QString &key, Need need, Floor floor) {
    const QJsonValue value = object.value(key);
    if (isAbsent(value)) {
        if (need == Need::Required)
            return QStringLiteral("%1 est requis").arg(quoted(key));
        return std::nullopt;
    }
    const Reading reading = read(value, key, floor);
    if (!reading.value)
        return reading.problem;
    // Reached only after a successful reading, so a refused or absent field leaves the object as
    // it was; 1499.5 is stored as 1500.
    object.insert(key, *reading.value);
    return std::nullopt;
}

qint64 sum(qint64 a, qint64 b) {
    // Comparing with the room left keeps a + b from being computed when it would pass kMaxSum; for
    // arguments in range the subtraction cannot go negative.
    return b > kMaxSum - a ? kMaxSum : a + b;
}

std::optional<QString> percentProblem(const QJsonObject &object, const QString &key, Need need, int min,
                                      int max) {
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return need == Need::Required ? std::optional(QStringLiteral("%1 est requis").arg(quoted(key)))
                                      : std::nullopt;
    const double number = value.toDouble(-1);
    if (!value.isDouble() || !(number >= min && number <= max) || std::floor(number) != number)
        return QStringLiteral("%1 doit être un pourcentage entier de %2 à %3")
            .arg(quoted(key))
            .arg(min)
            .arg(max);
    return std::nullopt;
}

} // namespace zelka::server::amounts
