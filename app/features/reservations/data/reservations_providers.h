#pragma once

#include <QVariantList>

#include "app_export.h"
#include "core/offline/pending_write.h"
#include "core/providers/provider_container.h"

// The organisation's reservations, by status text (no argument: every
// status), as a list of maps, read through the cache so the last good
// answer stands in when the back end cannot be reached. The list for every
// status and the one for "OPTION" start with the creations still waiting in
// the offline queue (oldest first), so a booking made offline shows at once.
// Every member follows the queue.
APP_EXPORT extern const ProviderDef reservationsProvider;

// One reservation by id, as a map, read through the cache. A "pending_" id
// names a creation still in the offline queue: its queued record, never a
// request.
APP_EXPORT extern const ProviderDef reservationDetailProvider;

// A queued reservation write shown as a row of the list.
APP_EXPORT QVariantMap reservationRowOf(const PendingWrite &write);

// Whether the queued writes go in front of the list of that status.
APP_EXPORT bool showsQueuedReservations(const QString &statut);
