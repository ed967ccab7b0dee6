/*
 * Loads the organisation's branding and the administrator flag through two providers, and builds
 * the logo's reading and saving on the first. The branding stays cached after its readers leave,
 * so its loader follows the account and session signals to stay current. currentOrgLogoUrl reads
 * whatever that cached entry holds, starting the load if there is none, and saveOrgLogo
 * invalidates the same entry once the back end has accepted the new address.
 */
#include "org_branding_provider.h"

#include <QJsonObject>

#include "core/api/api_client.h"
#include "core/api/token_storage.h"
#include "core/storage/preferences.h"

namespace {
// Kept for the whole run, so it follows the session: read again when a
// session begins, and empty while nobody is signed in (no request then).
QCoro::Task<QVariant> loadBranding(ProviderRef &ref) {
    Preferences &prefs = Preferences::instance();
    // Both signals are hooked up before the first early return: otherwise the empty map given
    // while signed out would stay after a sign-in.
    ref.listen(&prefs, &Preferences::accountChanged);
    ref.listen(&TokenStorage::instance(), &TokenStorage::sessionStored);
    if (prefs.account().isEmpty())
        co_return QVariantMap();
    const std::optional<QString> access = co_await TokenStorage::getAccess();
    if (!access)
        co_return QVariantMap();
    ApiClient *api = ref.container()->notifier<ApiClient>();
    const QJsonValue answer = co_await api->get(QStringLiteral("/organization/branding"));
    if (!answer.isObject())
        throw ProgrammingError("l'identité de l'organisation n'est pas un objet");
    co_return answer.toObject().toVariantMap();
}
QCoro::Task<QVariant> loadIsPlatformAdmin(ProviderRef &ref) {
    ApiClient *api = ref.container()->notifier<ApiClient>();
    try {
        const QJsonValue me = co_await api->get(QStringLiteral("/auth/me"));
        // Compared as a JSON boolean: a missing key, the string "true" or the number 1 all give
        // false.
        co_return me.toObject().value(QStringLiteral("isPlatformAdmin")) == QJsonValue(true);
    } catch (...) {
        co_return false;
    }
}
} // namespace

const ProviderDef isPlatformAdminProvider(QStringLiteral("isPlatformAdminProvider"), loadIsPlatformAdmin);

const ProviderDef orgBrandingProvider(QStringLiteral("orgBrandingProvider"), loadBranding,
                                      /*autoDispose*/ false);

QString currentOrgLogoUrl(ProviderContainer *container) {
    if (!container)
        return {};
    ProviderEntry *entry = container->existing(orgBrandingProvider);
    if (!entry) {
        // Owned by the container: the branding then lives as long as it.
        container->watch(orgBrandingProvider, {}, container);
        return {};
    }
    if (!entry->hasValue())
        return {};
    return entry->value().toMap().value(QStringLiteral("logoUrl")).toString().trimmed();
}

QCoro::Task<void> saveOrgLogo(ProviderContainer *container, QString url) {
    ApiClient *api = container->notifier<ApiClient>();
    QJsonObject body;
    body.insert(QLatin1String("logoUrl"), url);
    co_await api->put(QStringLiteral("/organization/branding"), body);
    // Reached only when the PUT succeeded; if it throws, the cached branding is left as it was.
    container->invalidate(orgBrandingProvider);
}
