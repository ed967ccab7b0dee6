// Reading the free-form records (reservations, transactions) the same way
// wherever they are counted, shown or checked: the instants they carry and
// whether they are cancelled. Pure functions over JSON.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>

#include <optional>

namespace zelka::server::records {

// An instant written as ISO 8601 (with or without a zone) or a bare date
// (taken as local midnight); nothing for anything else.
std::optional<QDateTime> parseInstant(const QJsonValue &value);

// A date key's text as a day: "yyyy-MM-dd" (four-digit year), alone or
// followed by a time as ISO 8601 writes it (with or without a zone), taken in
// local time; nothing for any other value. A date's first ten characters are
// the day as written, which is what the ledger's index holds. An instant that
// local time would place past the calendar's ends (9999-12-31T23:59:59-05:00
// in the year 10000) keeps the day it was written on.
std::optional<QDate> dayOf(const QJsonValue &value);

// A cancelled record ("ANNULEE", "annulée", ...) no longer counts anywhere.
bool isCancelled(const QJsonObject &record);

} // namespace zelka::server::records
