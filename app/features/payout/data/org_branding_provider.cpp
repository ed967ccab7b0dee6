#include "org_branding_provider.h"

#include <QJsonObject>

#include "core/api/api_client.h"

namespace {
QCoro::Task<QVariant> loadBranding(ProviderRef &ref) {
    ApiClient *api = ref.container()->notifier<ApiClient>();
    const QJsonValue answer = co_await api->get(QStringLiteral("/organization/branding"));
    if (!answer.isObject())
        throw ProgrammingError("l'identité de l'organisation n'est pas un objet");
    co_return answer.toObject().toVariantMap();
}
} // namespace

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
