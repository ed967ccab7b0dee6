#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>

#include "app_export.h"

// Readings of a reservation map (the back end's JSON object of one
// reservation, or a quote reshaped as one) that the reservation screens,
// the contract and the quotes share: the seven event types and the reading
// of a date, a number or a text by key.
namespace ReservationMap {

// "mariage" → "Mariage"; a value outside the seven, as it stands.
APP_EXPORT QString typeLabel(const QString &type);
// The icon of a list card; the calendar-event icon for any other value.
APP_EXPORT QString typeIcon(const QString &type);
// [{code, label}] in the forms' order.
APP_EXPORT QVariantList typeOptions();
// The seven codes, in the forms' order.
APP_EXPORT QStringList typeCodes();

// A date as a local moment: only an ISO-8601 text counts, so a missing,
// empty or malformed value (or one of another kind) is absent.
APP_EXPORT std::optional<QDateTime> moment(const QVariant &value);
// A number (an amount, a count); 0 when missing or not a number.
APP_EXPORT double number(const QVariant &value);
// A count (guests, badges): a whole number from 0 to the largest int; 0 when
// missing or anything else.
APP_EXPORT int count(const QVariant &value);
// A text, or `fallback` when it is missing or not a text.
APP_EXPORT QString text(const QVariant &value, const QString &fallback = QStringLiteral("—"));

} // namespace ReservationMap
