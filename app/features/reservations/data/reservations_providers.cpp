#include "reservations_providers.h"

#include <QJsonArray>

#include "core/api/api_client.h"
#include "core/navigation/navigator.h"
#include "core/offline/offline_queue.h"

namespace {
const QString kKind = QStringLiteral("reservation");

QVariantList mapsOf(const QJsonValue &answer) {
    QVariantList rows;
    for (const QJsonValue &item : answer.toArray())
        if (item.isObject())
            rows.append(item.toObject().toVariantMap());
    return rows;
}

QCoro::Task<QVariant> loadReservations(ProviderRef &ref) {
    const QString statut = ref.arg().toString();
    auto *queue = ref.container()->notifier<OfflineQueue>();
    // A write queued or sent changes what goes in front of the list.
    ref.listen(queue, &OfflineQueue::changed);
    QueryParams query;
    if (!statut.isEmpty())
        query.insert(QStringLiteral("statut"), statut);
    const QJsonValue answer = co_await ref.container()->notifier<ApiClient>()->getCached(
        QStringLiteral("/vovad/reservations"), query);
    QVariantList rows;
    if (showsQueuedReservations(statut))
        for (const PendingWrite &write : queue->pendingOfKind(kKind))
            rows.append(reservationRowOf(write));
    rows.append(mapsOf(answer));
    co_return rows;
}

const bool screensRegistered =
    Navigator::registerScreen(QStringLiteral("ReservationsScreen"),
                              QStringLiteral("features/reservations/presentation/ReservationsScreen.qml"));
} // namespace

bool showsQueuedReservations(const QString &statut) {
    return statut.isEmpty() || statut == QLatin1String("OPTION");
}

QVariantMap reservationRowOf(const PendingWrite &write) {
    QVariantMap row = write.body ? write.body->toVariantMap() : QVariantMap();
    row.insert(QStringLiteral("id"), QStringLiteral("pending_") + write.id);
    row.insert(QStringLiteral("enAttenteSync"), true);
    if (!row.contains(QStringLiteral("statut")))
        row.insert(QStringLiteral("statut"), QStringLiteral("OPTION"));
    if (!row.contains(QStringLiteral("createdAt")))
        row.insert(QStringLiteral("createdAt"), write.createdAt);
    return row;
}

const ProviderDef reservationsProvider(QStringLiteral("reservationsProvider"), loadReservations);
