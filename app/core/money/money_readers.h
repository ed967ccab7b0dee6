#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

#include "app_export.h"

// The money records (receiving account, wallet and its movements, deposits,
// withdrawal requests, the platform's figures) stay as the back end sends
// them; these readers look one key up and never fail: what is missing, null
// or of another type reads as nothing (0, empty text, false).
namespace MoneyRead {

// A value as C++ reads it: what QML hands back (a JavaScript object or
// array wrapped in a QJSValue) becomes the plain maps and lists again.
APP_EXPORT QVariant plain(const QVariant &value);

// A number, integer or decimal; anything else (absent, null, text, object) is 0.
APP_EXPORT double amount(const QVariantMap &record, const QString &key);
// A text, or a number or boolean written as text; anything else is empty.
APP_EXPORT QString text(const QVariantMap &record, const QString &key);
// True only for the JSON value true itself (not 1, not "true").
APP_EXPORT bool isTrue(const QVariantMap &record, const QString &key);
// An object, or an empty map (present tells the two apart).
APP_EXPORT QVariantMap object(const QVariantMap &record, const QString &key);
APP_EXPORT bool hasObject(const QVariantMap &record, const QString &key);
// The elements of a list that are objects, in order; others are skipped.
APP_EXPORT QVariantList objects(const QVariantMap &record, const QString &key);
APP_EXPORT QVariantList objectsOf(const QVariant &list);

// The label of a receiving method code ("WAVE" -> "Wave"); an unlisted
// code is shown as it came, none gives "".
APP_EXPORT QString methodLabel(const QString &code);

// An ISO 8601 date-time as written, with its own offset kept (money screens
// show the hour the back end wrote, not the device's): none when unreadable.
APP_EXPORT std::optional<QDateTime> moment(const QVariant &value);
// "dd/MM/yyyy · HH:mm" and "dd/MM/yyyy" of such a moment; empty when unreadable.
APP_EXPORT QString dateTimeAsWritten(const QVariant &value);
APP_EXPORT QString dateAsWritten(const QVariant &value);

} // namespace MoneyRead
