/*
 * Turns loosely typed values, from QVariant or JSON, into whole numbers or doubles within given
 * bounds, and reports why a value was refused instead of throwing. The QVariant and JSON forms
 * first sort out absent and non-numeric values, then hand over to shared range checks. Bounds are
 * inclusive throughout.
 */
#include "json_numbers.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace JsonNumbers {

namespace {
// 2^63: a double below it and at or above -2^63 converts to qint64; the
// comparison is exact, where double(INT64_MAX) would round up to it.
constexpr double kTwo63 = 9223372036854775808.0;

bool isAbsent(const QVariant &value) {
    return !value.isValid() || value.typeId() == QMetaType::Nullptr;
}

Whole inRange(qint64 n, qint64 min, qint64 max) {
    if (n < min || n > max)
        return {std::nullopt, Problem::OutOfRange};
    return {n, Problem::None};
}

QString grouped(qint64 n) {
    return QLocale(QLocale::French).toString(n);
}
} // namespace

Whole whole(double value, qint64 min, qint64 max) {
    // Infinities and NaN stop here, since an infinity would pass the whole-number test below.
    if (!std::isfinite(value))
        return {std::nullopt, Problem::OutOfRange};
    if (std::trunc(value) != value)
        return {std::nullopt, Problem::NotWhole};
    // Compared before the conversion, which is undefined out of range.
    if (!(value >= -kTwo63 && value < kTwo63))
        return {std::nullopt, Problem::OutOfRange};
    return inRange(qint64(value), min, max);
}

// Integers stay integers all the way, because a detour through double would lose digits beyond
// 2^53. Texts and booleans are refused, even "12".
Whole whole(const QVariant &value, qint64 min, qint64 max) {
    if (isAbsent(value))
        return {std::nullopt, Problem::Absent};
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return inRange(value.toLongLong(), min, max);
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const qulonglong n = value.toULongLong();
        // Checked while still unsigned: a larger value would turn negative in the conversion and
        // could then slip within the bounds.
        if (n > qulonglong(std::numeric_limits<qint64>::max()))
            return {std::nullopt, Problem::OutOfRange};
        return inRange(qint64(n), min, max);
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return whole(value.toDouble(), min, max);
    default:
        return {std::nullopt, Problem::NotANumber};
    }
}

Whole whole(const QJsonValue &value, qint64 min, qint64 max) {
    if (value.isUndefined() || value.isNull())
        return {std::nullopt, Problem::Absent};
    if (!value.isDouble())
        return {std::nullopt, Problem::NotANumber};
    // An integer of the text (no fraction, no exponent) is kept as a qint64,
    // exact beyond 2^53; any other number as a double.
    return whole(value.toVariant(), min, max);
}

Number number(const QVariant &value, double min, double max) {
    if (isAbsent(value))
        return {std::nullopt, Problem::Absent};
    if (!isNumeric(value))
        return {std::nullopt, Problem::NotANumber};
    const double n = value.toDouble();
    // Written so that a NaN fails it too.
    if (!(n >= min && n <= max))
        return {std::nullopt, Problem::OutOfRange};
    return {n, Problem::None};
}

Number number(const QJsonValue &value, double min, double max) {
    if (value.isUndefined() || value.isNull())
        return {std::nullopt, Problem::Absent};
    if (!value.isDouble())
        return {std::nullopt, Problem::NotANumber};
    // Goes through the QVariant form so that both share one range check.
    return number(QVariant(value.toDouble()), min, max);
}

// The bounds apply before the fraction is dropped: 1500.9 gives 1500, but -0.5 is refused, and so
// is 100.5 with a maximum of 100.
Whole francs(const QVariant &value, qint64 max) {
    const Number amount = number(value, 0, double(max));
    if (!amount)
        return {std::nullopt, amount.problem};
    return {qint64(std::trunc(*amount)), Problem::None};
}

QString problemText(Problem problem, const QString &key, qint64 min, qint64 max) {
    switch (problem) {
    case Problem::None:
        return {};
    case Problem::Absent:
        return QStringLiteral("« %1 » manquant").arg(key);
    case Problem::NotANumber:
        return QStringLiteral("« %1 » n'est pas un nombre").arg(key);
    case Problem::NotWhole:
        return QStringLiteral("« %1 » n'est pas un nombre entier").arg(key);
    case Problem::OutOfRange:
        break;
    }
    // Only OutOfRange gets here; its message is the one that needs the bounds, written with French
    // digit grouping.
    return QStringLiteral("« %1 » hors des bornes (de %2 à %3)").arg(key, grouped(min), grouped(max));
}

// A whole value within the exact range is written without fraction or exponent, so 1500000.0 gives
// "1500000"; any other takes the shortest text that reads back as the same double, such as "0.1".
QString text(double value) {
    if (const Whole n = whole(value, -kExactMax, kExactMax))
        return QString::number(*n);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

bool isNumeric(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace JsonNumbers
