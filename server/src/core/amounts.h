// The one reading of money and percentages for every route that takes them.
// Amounts are whole FCFA (the franc has no subunit in use): a finite JSON
// number from 0 to kMaxFcfa, rounded to the franc, so that no record can
// carry an infinity or a figure so large that the month's sums lose their
// meaning. Percentages are whole numbers, 0 to 100 unless a route narrows it.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace zelka::server::amounts {

// 100 milliards FCFA: far above any single payment of a venue, and low
// enough that adding up a lifetime of transactions stays exact in a double.
inline constexpr qint64 kMaxFcfa = 100'000'000'000;

enum class Need { Optional, Required };
enum class Floor { Zero, AboveZero };

struct Reading {
    std::optional<qint64> value; // whole francs, when the value is acceptable
    QString problem;             // French, set when it is not
};

// key names the field in the message.
Reading read(const QJsonValue &value, const QString &key, Floor floor = Floor::Zero);

// Checks object[key] and writes it back in whole francs. A missing key (or
// null) passes unless it is required.
std::optional<QString> normalise(QJsonObject &object, const QString &key, Need need = Need::Optional,
                                 Floor floor = Floor::Zero);

// A figure that adds amounts up (a day's takings, a period's sales) stops at
// the largest whole number a JSON number holds exactly rather than overflow:
// only records written past the routes' checks come near it.
inline constexpr qint64 kMaxSum = 9'007'199'254'740'992;
// a + b, for two figures from 0 to kMaxSum; at most kMaxSum.
qint64 sum(qint64 a, qint64 b);

// A whole number from min to max; a missing key (or null) passes unless
// required.
std::optional<QString> percentProblem(const QJsonObject &object, const QString &key,
                                      Need need = Need::Optional, int min = 0, int max = 100);

} // namespace zelka::server::amounts
