// Reading the free-form records (reservations, transactions) the same way
// wherever they are counted, shown or checked: the instants they carry and
// whether they are cancelled. Pure functions over JSON.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>

#include <optional>

namespace zelka::server::records {

// An instant written as ISO 8601 (with or without a zone) or a bare date
// (taken as local midnight); nothing for anything else.
std::optional<QDateTime> parseInstant(const QJsonValue &value);

// A cancelled record ("ANNULEE", "annulée", ...) no longer counts anywhere.
bool isCancelled(const QJsonObject &record);

} // namespace zelka::server::records
