/*
 * Turns raw input into JSON objects for the fuzz targets and forces the values built from them to
 * be computed in full, with use() recursing through maps and lists down to their texts.
 */
#include "record_fuzz.h"

#include <QRegularExpression>

namespace FuzzSupport {

QList<QJsonObject> objectsOf(const QByteArray &input) {
    const QJsonDocument doc = QJsonDocument::fromJson(input);
    QList<QJsonObject> objects;
    if (doc.isObject())
        objects.append(doc.object());
    else if (doc.isArray())
        for (const QJsonValue &item : doc.array())
            if (item.isObject())
                objects.append(item.toObject());
    return objects;
}

void use(const QString &text) {
    // Reads and writes of a volatile are effects the optimiser must keep, so the text's size has
    // to be worked out.
    static volatile qsizetype sink = 0;
    sink = sink + text.size();
}

void use(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
        for (const QVariant &item : value.toMap())
            use(item);
        break;
    case QMetaType::QVariantList:
        for (const QVariant &item : value.toList())
            use(item);
        break;
    case QMetaType::QStringList:
        for (const QString &item : value.toStringList())
            use(item);
        break;
    default:
        use(value.toString());
        break;
    }
}

QString compact(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

bool showsNegative(const QString &text) {
    // A digit must follow the sign, spaces allowed between: a lone dash passes, while a range such
    // as "3-5" matches on its "-5".
    static const QRegularExpression negative(QStringLiteral("[-\\x{2212}]\\s*\\d"));
    return negative.match(text).hasMatch();
}

} // namespace FuzzSupport
