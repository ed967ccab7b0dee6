/*
 * Reads single values of a reservation map leniently: a value of the wrong kind gives an absent
 * date, 0 or the fallback, not an error. The event types live in one table, kTypes, which typeOf()
 * searches for a label or an icon, and which typeOptions() and typeCodes() walk from top to
 * bottom, so moving a row also reorders the forms.
 */
#include "reservation_map.h"

#include <QStringList>
#include <limits>

#include "core/json/json_numbers.h"

namespace ReservationMap {

namespace {
struct Type {
    const char *code;
    const char *label;
    const char *icon;
};

const Type kTypes[] = {
    {"mariage", "Mariage", "heart"},        {"anniversaire", "Anniversaire", "cake"},
    {"corporate", "Corporate", "building"}, {"conference", "Conférence", "meeting"},
    {"bapteme", "Baptême", "child"},        {"deuil", "Deuil", "sad"},
    {"autre", "Autre", "calendar"},
};

// Exact, case-sensitive match. The null result leaves the fallback to the caller: typeLabel()
// gives the code back, typeIcon() the calendar.
const Type *typeOf(const QString &code) {
    for (const Type &t : kTypes)
        if (code == QLatin1String(t.code))
            return &t;
    return nullptr;
}
} // namespace

QString typeLabel(const QString &type) {
    const Type *t = typeOf(type);
    // Labels carry accents ("Baptême") and need fromUtf8(); the codes and icon names are plain
    // ASCII.
    return t ? QString::fromUtf8(t->label) : type;
}

QString typeIcon(const QString &type) {
    const Type *t = typeOf(type);
    return QString::fromLatin1(t ? t->icon : "calendar");
}

QVariantList typeOptions() {
    QVariantList options;
    for (const Type &t : kTypes)
        options.append(QVariantMap{{QStringLiteral("code"), QString::fromLatin1(t.code)},
                                   {QStringLiteral("label"), QString::fromUtf8(t.label)}});
    return options;
}

QStringList typeCodes() {
    QStringList codes;
    for (const Type &t : kTypes)
        codes.append(QString::fromLatin1(t.code));
    return codes;
}

std::optional<QDateTime> moment(const QVariant &value) {
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    // A text with an offset or a "Z" is converted to the device's time zone; one without is
    // already read as local time.
    return parsed.toLocalTime();
}

// A numeric text is not converted: "200" counts as 0.
double number(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toDouble();
    default:
        return 0;
    }
}

int count(const QVariant &value) {
    return int(JsonNumbers::whole(value, 0, std::numeric_limits<int>::max()).valueOr(0));
}

QString text(const QVariant &value, const QString &fallback) {
    return value.typeId() == QMetaType::QString ? value.toString() : fallback;
}

} // namespace ReservationMap
