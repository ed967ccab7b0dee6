#pragma once

#include "app_export.h"
#include "core/providers/provider_container.h"

// The organisation's booking links, newest first (list of maps), read fresh
// at each opening: a link's counts and status move on the back end.
APP_EXPORT extern const ProviderDef bookingLinksProvider;
// The occupation check: the map {anomalies, occupations}.
APP_EXPORT extern const ProviderDef occupationsProvider;
// The deposits taken through links (list of maps).
APP_EXPORT extern const ProviderDef depositsProvider;
