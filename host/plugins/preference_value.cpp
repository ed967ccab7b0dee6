/*
 * Turns a value into a type tag plus text, and back. encodePreference picks the tag from the
 * value's exact type and tries a string list last; decodePreference picks the decoder from the
 * tag. The tags are part of the stored form, so renaming one makes values already stored under it
 * unreadable. Both directions return nothing for what they cannot represent or parse, so a caller
 * can tell that from a real false, 0 or empty string.
 */
#include "preference_value.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <limits>

namespace {

const QString kString = QStringLiteral("string");
const QString kBool = QStringLiteral("bool");
const QString kInt = QStringLiteral("int");
const QString kDouble = QStringLiteral("double");
const QString kStringList = QStringLiteral("stringList");

// QML hands arrays over as QVariantList; it is a string list when every
// element is a string.
std::optional<QStringList> asStringList(const QVariant &value) {
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList list;
    for (const QVariant &item : value.toList()) {
        // One other element refuses the whole list: ["a", 1] gives nothing rather than ["a", "1"].
        // An empty QVariantList skips this loop and counts as an empty string list.
        if (item.typeId() != QMetaType::QString)
            return std::nullopt;
        list.append(item.toString());
    }
    return list;
}

QString encodeStringList(const QStringList &list) {
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact));
}

std::optional<QVariant> decodeStringList(const QString &text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &item : document.array()) {
        if (!item.isString())
            return std::nullopt;
        list.append(item.toString());
    }
    return QVariant(list);
}

std::optional<QVariant> decodeBool(const QString &text) {
    // Only these two exact spellings count: "True" or "1" gives nothing, not false.
    if (text == QLatin1String("true"))
        return QVariant(true);
    if (text == QLatin1String("false"))
        return QVariant(false);
    return std::nullopt;
}

std::optional<QVariant> decodeInt(const QString &text) {
    bool ok = false;
    // Whatever integer type was stored, it comes back as a qlonglong. Text such as "1.5", or a
    // number beyond 64 bits, clears ok.
    const qlonglong number = text.toLongLong(&ok);
    return ok ? std::optional<QVariant>(QVariant(number)) : std::nullopt;
}

std::optional<QVariant> decodeDouble(const QString &text) {
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? std::optional<QVariant>(QVariant(number)) : std::nullopt;
}

} // namespace

std::optional<StoredPreference> encodePreference(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::QString:
        return StoredPreference{kString, value.toString()};
    case QMetaType::Bool:
        return StoredPreference{kBool, value.toBool() ? QStringLiteral("true") : QStringLiteral("false")};
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return StoredPreference{kInt, QString::number(value.toLongLong())};
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // decodeInt reads signed 64-bit numbers, so 9223372036854775807 is kept and
        // 9223372036854775808 is refused here, before toLongLong could change it.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return StoredPreference{kInt, QString::number(value.toLongLong())};
    case QMetaType::Float:
    case QMetaType::Double:
        // 17 significant digits make every double read back bit for bit.
        return StoredPreference{kDouble, QString::number(value.toDouble(), 'g', 17)};
    default:
        break;
    }
    if (const auto list = asStringList(value))
        return StoredPreference{kStringList, encodeStringList(*list)};
    return std::nullopt;
}

std::optional<QVariant> decodePreference(const StoredPreference &stored) {
    // Plain text needs no parsing, so even an empty string decodes to a value.
    if (stored.type == kString)
        return QVariant(stored.text);
    if (stored.type == kBool)
        return decodeBool(stored.text);
    if (stored.type == kInt)
        return decodeInt(stored.text);
    if (stored.type == kDouble)
        return decodeDouble(stored.text);
    if (stored.type == kStringList)
        return decodeStringList(stored.text);
    return std::nullopt;
}
