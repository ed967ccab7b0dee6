#include "reservations_providers.h"

#include <QJsonArray>

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/navigation/navigator.h"
#include "core/offline/offline_queue.h"
#include "reservation_record.h"

namespace {

// A refusal of the back end (an unknown id, no right to read) comes back
// the same however often it is asked: shown at once, not retried.
QCoro::Task<QJsonValue> readCached(ProviderRef &ref, QString path, QueryParams query,
                                   QJsonValue::Type expected) {
    try {
        co_return co_await ref.container()->notifier<ApiClient>()->getCached(path, query, expected);
    } catch (const ApiException &e) {
        if (e.statusCode >= 400 && e.statusCode < 500 && e.statusCode != 408 && e.statusCode != 429)
            throw ProgrammingError(e.toString().toStdString());
        throw;
    }
}

QVariantList mapsOf(const QJsonValue &answer) {
    // A wrong shape will not fix itself: no retry.
    if (!answer.isArray())
        throw ProgrammingError("la liste des réservations n'est pas un tableau");
    QVariantList rows;
    for (const QJsonValue &item : answer.toArray())
        if (item.isObject())
            rows.append(item.toObject().toVariantMap());
    return rows;
}

QCoro::Task<QVariant> loadReservations(ProviderRef &ref) {
    const QString statut = ref.arg().toString();
    auto *queue = ref.container()->notifier<OfflineQueue>();
    // A write queued or sent changes what goes in front of the list; a
    // replay's writes are told once, at its end.
    ref.listen(queue, &OfflineQueue::settled);
    QueryParams query;
    if (!statut.isEmpty())
        query.insert(QStringLiteral("statut"), statut);
    const QJsonValue answer =
        co_await readCached(ref, QStringLiteral("/vovad/reservations"), query, QJsonValue::Array);
    QVariantList rows;
    if (showsQueuedReservations(statut))
        for (const PendingWrite &write : queue->pendingOfKind(ReservationRecord::kQueueKind))
            rows.append(reservationRowOf(write));
    rows.append(mapsOf(answer));
    co_return rows;
}

// A queued creation has no record on the back end yet: its page shows what
// was queued. Once sent, it is found again under its own id from the list.
QCoro::Task<QVariant> loadQueued(ProviderRef &ref, QString id) {
    auto *queue = ref.container()->notifier<OfflineQueue>();
    ref.listen(queue, &OfflineQueue::settled);
    const QString writeId = id.mid(ReservationRecord::kPendingPrefix.size());
    for (const PendingWrite &write : co_await queue->current())
        if (write.id == writeId && write.kind == ReservationRecord::kQueueKind)
            co_return ReservationRecord::pendingRecord(write);
    co_return QVariantMap{{QStringLiteral("id"), id},
                          {QStringLiteral("_pending"), true},
                          {QStringLiteral("_envoyee"), true},
                          {QStringLiteral("reference"), QStringLiteral("à synchroniser")}};
}

QString recordPath(const QString &id) {
    return apiPath({"/vovad/reservations/", pathId(id)});
}

QCoro::Task<QVariant> loadReservation(ProviderRef &ref) {
    const QString id = ref.arg().toString();
    // Without an id there is nothing to ask: "/vovad/reservations/" is the list.
    if (id.trimmed().isEmpty())
        throw ProgrammingError("aucune réservation désignée");
    if (ReservationRecord::isPendingId(id))
        co_return co_await loadQueued(ref, id);
    const QString path = recordPath(id);
    const QJsonValue answer = co_await readCached(ref, path, QueryParams(), QJsonValue::Object);
    if (!answer.isObject())
        throw ProgrammingError("la fiche de la réservation n'est pas un objet");
    co_return answer.toObject().toVariantMap();
}

const bool screensRegistered = [] {
    const QString folder = QStringLiteral("features/reservations/presentation/");
    for (const char *screen :
         {"ReservationsScreen", "ReservationDetailScreen", "ReservationFormScreen", "CalendrierScreen"})
        Navigator::registerScreen(QLatin1String(screen),
                                  folder + QLatin1String(screen) + QStringLiteral(".qml"));
    return true;
}();
} // namespace

bool showsQueuedReservations(const QString &statut) {
    return statut.isEmpty() || statut == ReservationRecord::kOption;
}

QVariantMap reservationRowOf(const PendingWrite &write) {
    return ReservationRecord::pendingRow(write);
}

const ProviderDef reservationsProvider(QStringLiteral("reservationsProvider"), loadReservations);
const ProviderDef reservationDetailProvider(QStringLiteral("reservationDetailProvider"), loadReservation);
