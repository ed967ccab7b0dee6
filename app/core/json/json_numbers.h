#pragma once

#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <optional>

#include "core/app_export.h"

// The one reading of a number that comes from outside: an answer of the
// back end, or a record kept on this device that another version, a damaged
// file or a hand may have written. JSON numbers are doubles of any size: 1e19
// or 1e300 turned into an integer without a check is undefined behaviour, and
// 3e9 read as an int wraps to a negative figure. A number is therefore read
// within the bounds its record gives it, and a reader says why a value is not
// one, so each record refuses it as it refuses its other bad values.
namespace JsonNumbers {

// Every whole number a double holds exactly (2^53): what a figure shown
// whole may reach when its record sets no narrower bound.
inline constexpr qint64 kExactMax = 9'007'199'254'740'992;

enum class Problem {
    None,
    Absent,     // missing, undefined or null
    NotANumber, // text, boolean, object, list…
    NotWhole,   // a fraction where a whole number is expected
    OutOfRange, // beyond the record's bounds (or not finite)
};

struct Whole {
    std::optional<qint64> value; // set only when the value is read
    Problem problem = Problem::Absent;

    explicit operator bool() const { return value.has_value(); }
    qint64 operator*() const { return *value; }
    qint64 valueOr(qint64 fallback) const { return value.value_or(fallback); }
};

// A whole number from `min` to `max`. A whole double (3.0) counts as whole;
// 2.7 does not, and is never rounded into another figure.
APP_EXPORT Whole whole(const QJsonValue &value, qint64 min, qint64 max);
// The same for a value of a QVariantMap read from JSON (or handed by QML):
// only numeric types are numbers, never a text that looks like one.
APP_EXPORT Whole whole(const QVariant &value, qint64 min, qint64 max);
APP_EXPORT Whole whole(double value, qint64 min, qint64 max);

// A number from `min` to `max`, fraction allowed (an amount with cents, a
// percentage, a rating); an infinity or a NaN is out of range.
struct Number {
    std::optional<double> value;
    Problem problem = Problem::Absent;

    explicit operator bool() const { return value.has_value(); }
    double operator*() const { return *value; }
    double valueOr(double fallback) const { return value.value_or(fallback); }
};

APP_EXPORT Number number(const QJsonValue &value, double min, double max);
APP_EXPORT Number number(const QVariant &value, double min, double max);

// An amount in whole francs, from 0 to `max`, for a field or a figure that
// shows francs: a fraction of a franc is cut (the franc has no subunit in
// use), any other value is refused as by number().
APP_EXPORT Whole francs(const QVariant &value, qint64 max);

// What a refused value lacks, in French, for the message of the record's
// reader: "« quantite » n'est pas un nombre entier",
// "« quantite » hors des bornes (de 1 à 1 000)".
APP_EXPORT QString problemText(Problem problem, const QString &key, qint64 min, qint64 max);

// Whether a value read from JSON (or handed by QML) is a number: only the
// numeric types, never a text that looks like one.
APP_EXPORT bool isNumeric(const QVariant &value);

// A number written as text: a whole one in full digits ("12", "-3"), any
// other in the fewest digits that read back the same ("2.5", "1e+19").
// Never a conversion out of range.
APP_EXPORT QString text(double value);

} // namespace JsonNumbers
