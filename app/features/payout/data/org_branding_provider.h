#pragma once

#include <QString>

#include "app_export.h"
#include "core/providers/provider_container.h"

// The organisation's branding, the map of GET /organization/branding (read
// fresh, never from the offline cache); `logoUrl` is its logo's address.
// Kept for the life of the application once read.
APP_EXPORT extern const ProviderDef orgBrandingProvider;

// The logo address the branding holds right now, without waiting: empty
// while it loads, after it failed, or when there is none. The first call
// starts the load so that later documents carry the logo.
APP_EXPORT QString currentOrgLogoUrl(ProviderContainer *container);
