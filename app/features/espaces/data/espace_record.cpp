/*
 * Turns a loosely typed record map into typed values, putting a default where a key is missing or
 * its value does not read. Whole numbers go through one strict reader and amounts through another
 * that can answer "no number", which lets a caller tell an absent price from a price of 0. Type
 * codes are looked up in a single table shared by the label and the known-code check. Nothing here
 * changes the record or keeps any state besides that constant table.
 */
#include "espace_record.h"

#include <limits>

#include "core/json/json_numbers.h"

namespace EspaceRecord {
namespace {
// A form's text ("300"), or a number of the back end when it is whole and
// within an int: QVariant would round 2.7 to 3 and wrap 3e9 and still say
// it read.
int intOr(const QVariantMap &record, const QString &key, int fallback) {
    const QVariant value = record.value(key);
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const int number = value.toString().toInt(&ok);
        // "300" gives 300, while "2.7" or an empty text gives the fallback.
        return ok ? number : fallback;
    }
    // The bounds are those of int, so the cast loses nothing.
    return int(JsonNumbers::whole(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())
                   .valueOr(fallback));
}

std::optional<double> numberOf(const QVariant &value) {
    // A missing key and a JSON null both mean "no number" here, never 0.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    // Text holding a number is converted too, so "150000" reads as 150000.
    const double number = value.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}
} // namespace

const QList<TypeInfo> &types() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<TypeInfo> list{
        {"salle_mariage", "Mariage", "Salle de mariage"},
        {"rooftop", "Rooftop", "Rooftop"},
        {"villa", "Villa", "Villa"},
        {"jardin", "Jardin", "Jardin / Parc"},
        {"corporate", "Corporate", "Espace corporate"},
        {"club", "Club", "Club / Discothèque"},
        {"conference", "Conférence", "Salle de conférence"},
        {"culturel", "Culturel", "Espace culturel"},
        {"maquis", "Maquis", "Maquis / Restaurant"},
    };
    return list;
}

QString canalOf(const QVariantMap &record) {
    // The match is exact and case-sensitive: "Zelka" falls back to the management side.
    return record.value(QStringLiteral("canal")).toString() == kCanalZelka ? kCanalZelka : kCanalApp;
}

bool isListing(const QVariantMap &record) {
    return canalOf(record) == kCanalZelka;
}

bool isOnline(const QVariantMap &record) {
    const QVariant value = record.value(QStringLiteral("visibleSurZelka"));
    // The type is tested first because toBool alone would also accept 1 or the text "true".
    return value.typeId() == QMetaType::Bool && value.toBool();
}

QString id(const QVariantMap &record) {
    return record.value(QStringLiteral("id")).toString();
}

QString nom(const QVariantMap &record) {
    return record.value(QStringLiteral("nom")).toString();
}

QString typeCode(const QVariantMap &record) {
    return record.value(QStringLiteral("type")).toString();
}

QString typeLabel(const QString &code) {
    for (const TypeInfo &type : types())
        if (type.code == code)
            return type.shortLabel;
    return code;
}

bool isKnownType(const QString &code) {
    for (const TypeInfo &type : types())
        if (type.code == code)
            return true;
    return false;
}

QString commune(const QVariantMap &record) {
    return record.value(QStringLiteral("commune")).toString();
}

int capaciteMax(const QVariantMap &record) {
    return intOr(record, QStringLiteral("capaciteMax"), 0);
}

int reservationsCount(const QVariantMap &record) {
    // The count sits in a nested object; without that object the lookup runs on an empty map and
    // gives 0.
    return intOr(record.value(QStringLiteral("_count")).toMap(), QStringLiteral("reservations"), 0);
}

double cautionMontant(const QVariantMap &record) {
    return numberOf(record.value(QStringLiteral("cautionMontant"))).value_or(0);
}

int acomptePourcentage(const QVariantMap &record) {
    // The default replaces only a missing or unreadable value: a stored 0 stays 0.
    return intOr(record, QStringLiteral("acomptePourcentage"), 50);
}

int delaiAnnulationHeures(const QVariantMap &record) {
    return intOr(record, QStringLiteral("delaiAnnulationHeures"), 48);
}

QVariantList objectsOf(const QVariantMap &record, const QString &key) {
    QVariantList objects;
    // A missing key yields an empty list, so callers can loop without checking first.
    for (const QVariant &item : record.value(key).toList())
        if (item.typeId() == QMetaType::QVariantMap)
            objects.append(item);
    return objects;
}

std::optional<double> lowestPrice(const QVariantMap &record) {
    std::optional<double> lowest;
    for (const QVariant &tarif : objectsOf(record, QStringLiteral("tarifs"))) {
        const std::optional<double> price = numberOf(tarif.toMap().value(QStringLiteral("prixBase")));
        // Tariffs without a readable price are passed over: 200000, none, 150000 gives 150000. A
        // price of 0 is a price and can be the lowest.
        if (price && (!lowest || *price < *lowest))
            lowest = price;
    }
    return lowest;
}

int photoLimit(bool listing) {
    return listing ? 12 : 5;
}

} // namespace EspaceRecord
