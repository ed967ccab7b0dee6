#pragma once

#include "app_export.h"
#include "core/providers/provider_container.h"

// The organisation's spaces (list of space records as maps), from the
// cached "/vovad/espaces": the last good answer stands in when the network
// fails. Other features read each record's "id" and "nom".
APP_EXPORT extern const ProviderDef espacesProvider;

// One space record, by id, fetched fresh at each opening.
APP_EXPORT extern const ProviderDef espaceDetailProvider;

// One month of one space, argument {"id", "annee", "mois"}: the map with
// "reservations" and "blocages".
APP_EXPORT extern const ProviderDef calendrierProvider;
APP_EXPORT QVariantMap calendrierKey(const QString &espaceId, int year, int month);
