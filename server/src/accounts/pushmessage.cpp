/*
 * Brings push messages into the one form devices receive. normaliseMessage builds a new object
 * from the three known parts, so other top-level keys are left out; dataPart passes each data
 * value through dataText.
 */
#include "accounts/pushmessage.h"

#include "core/crypto.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace zelka::server::push {

QString dataText(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers below 1e15 print as integers, and the bound keeps the cast within qint64:
        // 3.0 gives "3", 2.5 falls through to "2.5", and 1e15 to "1e+15".
        if (std::trunc(number) == number && std::abs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 15);
    }
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

namespace {

QJsonObject notificationPart(const QJsonObject &notification) {
    QJsonObject out;
    for (const char *key : {"title", "body"}) {
        const QJsonValue value = notification.value(QLatin1String(key));
        // An empty text is still a string and is kept.
        if (value.isString())
            out.insert(QLatin1String(key), value);
    }
    return out;
}

QJsonObject dataPart(const QJsonObject &data) {
    QJsonObject out;
    for (auto it = data.begin(); it != data.end(); ++it) {
        // Nulls are dropped here because dataText would turn them into empty texts.
        if (!it.value().isNull() && !it.value().isUndefined())
            out.insert(it.key(), dataText(it.value()));
    }
    return out;
}

} // namespace

QJsonObject normaliseMessage(const QJsonObject &message) {
    QJsonObject out;
    // A messageId that is not text reads as empty and is replaced too.
    const QString id = message.value("messageId").toString();
    out.insert("messageId", id.isEmpty() ? crypto::newId() : id);
    const QJsonObject notification = notificationPart(message.value("notification").toObject());
    if (!notification.isEmpty())
        out.insert("notification", notification);
    // "data" is present even when empty, unlike "notification"; a value that is not an object
    // counts as empty.
    out.insert("data", dataPart(message.value("data").toObject()));
    return out;
}

QJsonObject testMessage() {
    return QJsonObject{
        {"notification", QJsonObject{{"title", "Test Zelka Ridad"},
                                     {"body", QStringLiteral("Les notifications fonctionnent ✓")}}},
        {"data", QJsonObject{{"type", "test"}}},
    };
}

} // namespace zelka::server::push
