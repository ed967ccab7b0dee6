#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>

// What one input did to a family of readers: `problem` says what went wrong
// (empty when nothing did), `accepted` how many records a reader took. A
// reader may refuse any input (FormatError); a record it accepts must show
// figures within their range and write back to JSON that reads again the
// same. Undefined behaviour is the sanitizers' to report.
struct FuzzOutcome {
    QString problem;
    int accepted = 0;
};

// One family of readers, under the name of its folders in corpus/ and
// regressions/ and of its libFuzzer target.
struct FuzzTarget {
    const char *name;
    FuzzOutcome (*run)(const QByteArray &input);
};

namespace FuzzSupport {
// The records of an input: one object, or each object of a list; none
// when it is not JSON.
QList<QJsonObject> objectsOf(const QByteArray &input);
// Touches every text and number of a value built for a screen, so that the
// work is done (and checked by the sanitizers) whatever the optimiser keeps.
void use(const QVariant &value);
void use(const QString &text);
QString compact(const QJsonObject &object);
// True when a figure shown to a person reads as negative: "-12", "−12",
// "- 1 500 FCFA". Counts and amounts of these records never are.
bool showsNegative(const QString &text);
} // namespace FuzzSupport
