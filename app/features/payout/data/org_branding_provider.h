#pragma once

#include <QString>

#include <QCoro/QCoroTask>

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

// Stores the organisation's logo address (PUT /organization/branding), then
// reloads the branding so that every reader shows the new logo. Failures
// reach the caller.
APP_EXPORT QCoro::Task<void> saveOrgLogo(ProviderContainer *container, QString url);

// Whether the signed-in user is one of the service's own administrators:
// true only when "/auth/me" says "isPlatformAdmin": true. Never fails: any
// failure counts as no administrator. Auto-disposed.
APP_EXPORT extern const ProviderDef isPlatformAdminProvider;
