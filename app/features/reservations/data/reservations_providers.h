#pragma once

#include <QVariantList>

#include "app_export.h"
#include "core/offline/pending_write.h"
#include "core/providers/provider_container.h"

// The organisation's reservations, by status text (no argument: every
// status), as a list of maps. The list for every status and the one for
// "OPTION" start with the reservations still waiting in the offline queue,
// so a booking made offline shows at once.
APP_EXPORT extern const ProviderDef reservationsProvider;

// A queued reservation write shown as a row of the list.
APP_EXPORT QVariantMap reservationRowOf(const PendingWrite &write);

// Whether the queued writes go in front of the list of that status.
APP_EXPORT bool showsQueuedReservations(const QString &statut);
