/*
 * Looks up single keys in money records and turns a value of an unexpected type into an empty
 * result instead of an error. Each reader tests the stored type before converting, because
 * QVariant would otherwise convert between types by itself. The list readers unwrap what QML
 * returns through plain(), and the two date writers share moment().
 */
#include "money_readers.h"

#include <QJSValue>

#include "core/json/json_numbers.h"

namespace MoneyRead {

QVariant plain(const QVariant &value) {
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return value.value<QJSValue>().toVariant();
    return value;
}

double amount(const QVariantMap &record, const QString &key) {
    const QVariant value = record.value(key);
    return JsonNumbers::isNumeric(value) ? value.toDouble() : 0.0;
}

// Numbers go through JsonNumbers::text(), so 12.0 is written "12" and 2.5 stays "2.5".
QString text(const QVariantMap &record, const QString &key) {
    const QVariant value = record.value(key);
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (JsonNumbers::isNumeric(value))
        return JsonNumbers::text(value.toDouble());
    return {};
}

bool isTrue(const QVariantMap &record, const QString &key) {
    const QVariant value = record.value(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

bool hasObject(const QVariantMap &record, const QString &key) {
    return record.value(key).typeId() == QMetaType::QVariantMap;
}

QVariantMap object(const QVariantMap &record, const QString &key) {
    return hasObject(record, key) ? record.value(key).toMap() : QVariantMap();
}

// Only the list itself is unwrapped here; an element counts when it already is a QVariantMap.
QVariantList objectsOf(const QVariant &value) {
    const QVariant list = plain(value);
    QVariantList out;
    if (list.typeId() != QMetaType::QVariantList)
        return out;
    for (const QVariant &element : list.toList())
        if (element.typeId() == QMetaType::QVariantMap)
            out.append(element);
    return out;
}

QVariantList objects(const QVariantMap &record, const QString &key) {
    return objectsOf(record.value(key));
}

// Spaces around the text are dropped before parsing. No conversion to local time follows, so
// "2024-05-03T18:30:00+02:00" is shown as 18:30 on a device in another zone.
std::optional<QDateTime> moment(const QVariant &value) {
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

// The comparison is exact, case included: "wave" is not listed and comes back as "wave".
QString methodLabel(const QString &code) {
    if (code == u"WAVE")
        return QStringLiteral("Wave");
    if (code == u"ORANGE_MONEY")
        return QStringLiteral("Orange Money");
    if (code == u"MTN_MOMO")
        return QStringLiteral("MTN Money");
    if (code == u"MOOV_MONEY")
        return QStringLiteral("Moov Money");
    if (code == u"CASH")
        return QStringLiteral("Espèces");
    return code;
}

QString dateTimeAsWritten(const QVariant &value) {
    const std::optional<QDateTime> at = moment(value);
    return at ? at->toString(QStringLiteral("dd/MM/yyyy · HH:mm")) : QString();
}

QString dateAsWritten(const QVariant &value) {
    const std::optional<QDateTime> at = moment(value);
    return at ? at->toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

} // namespace MoneyRead
