/*
 * Defines the three providers behind the booking-link screens and registers those screens with the
 * navigator. Links and deposits share one list loader, while occupations arrive as a single
 * object. Each loader fetches through the container's ApiClient and turns JSON into variants for
 * QML, throwing when the outer shape is wrong.
 */
#include "booking_link_providers.h"

#include <QJsonArray>
#include <QJsonObject>

#include "core/api/api_client.h"
#include "core/navigation/navigator.h"

namespace {
QCoro::Task<QVariant> loadObjectList(ProviderRef &ref, QString path) {
    ApiClient *api = ref.container()->notifier<ApiClient>();
    const QJsonValue answer = co_await api->get(path);
    // A wrong shape will not fix itself: no retry.
    if (!answer.isArray())
        throw ProgrammingError("la réponse n'est pas une liste");
    QVariantList records;
    // Items that are not objects are skipped without failing the load: an array of one object, a
    // null and a number gives one record.
    for (const QJsonValue &item : answer.toArray())
        if (item.isObject())
            records.append(item.toObject().toVariantMap());
    co_return records;
}

QCoro::Task<QVariant> loadLinks(ProviderRef &ref) {
    co_return co_await loadObjectList(ref, QStringLiteral("/vovad/booking-links"));
}

QCoro::Task<QVariant> loadDeposits(ProviderRef &ref) {
    co_return co_await loadObjectList(ref, QStringLiteral("/vovad/booking-links/deposits"));
}

QCoro::Task<QVariant> loadOccupations(ProviderRef &ref) {
    ApiClient *api = ref.container()->notifier<ApiClient>();
    const QJsonValue answer = co_await api->get(QStringLiteral("/vovad/booking-links/occupations"));
    if (!answer.isObject())
        throw ProgrammingError("le contrôle d'occupation n'est pas un objet");
    co_return answer.toObject().toVariantMap();
}

// The constant exists for its initialiser, which registers the screens during static
// initialisation. "DepositsScreen", for instance, maps to
// features/booking_link/presentation/DepositsScreen.qml, so a screen's name must match its file's.
const bool screensRegistered = [] {
    const QString base = QStringLiteral("features/booking_link/presentation/");
    for (const char *screen :
         {"BookingLinkScreen", "BookingLinkFormScreen", "OccupationScreen", "DepositsScreen"})
        Navigator::registerScreen(QLatin1String(screen),
                                  base + QLatin1String(screen) + QStringLiteral(".qml"));
    return true;
}();
} // namespace

const ProviderDef bookingLinksProvider(QStringLiteral("bookingLinksProvider"), loadLinks);
const ProviderDef occupationsProvider(QStringLiteral("occupationsProvider"), loadOccupations);
const ProviderDef depositsProvider(QStringLiteral("depositsProvider"), loadDeposits);
