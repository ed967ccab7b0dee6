// The shape of a push message as devices receive it, one JSON text frame:
//   {"messageId": uuid, "notification": {"title", "body"} (optional),
//    "data": {"type", "route", "id", "reservationId", "ring", ...}}
// As in the common push services, every data value is a text.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace zelka::server::push {

// The message as it goes out: a fresh "messageId" when it has none, only
// "title" and "body" texts in "notification" (dropped when neither is set),
// and every data value turned into text (numbers without a useless ".0",
// booleans as "true"/"false", objects and lists as compact JSON; nulls dropped).
QJsonObject normaliseMessage(const QJsonObject &message);

// One data value as text, as normaliseMessage writes it.
QString dataText(const QJsonValue &value);

// The message POST /notifications/test sends.
QJsonObject testMessage();

} // namespace zelka::server::push
