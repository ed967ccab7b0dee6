#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include "app_export.h"

// The kitchen's ticket of one menu order: one page of an 80 mm roll, as long
// as the order (never cut, never a second page), with what the cooks need:
// the space, the reference, how the order leaves the kitchen, the lines with
// their options and notes, and the customer.
namespace KitchenTicket {
// `moment`: when it is printed, shown "dd/MM HH:mm" (local time). Throws
// FormatError for an order field of another type, DocumentError when the
// PDF cannot be made.
APP_EXPORT QByteArray build(const QVariantMap &commande, const QString &espaceNom,
                            const QDateTime &moment = QDateTime::currentDateTime());
} // namespace KitchenTicket
