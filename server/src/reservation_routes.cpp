// /vovad/reservations: the organisation's reservations. For now a record is
// the JSON the client sent plus "id", "statut" (default "OPTION") and
// "createdAt"; later work gives the record its own columns and rules.
#include "amounts.h"
#include "jsonrecords.h"
#include "references.h"
#include "router.h"
#include "routes.h"

namespace zelka::server {

namespace {

const JsonRecordTable &reservations() {
    static const JsonRecordTable table(QStringLiteral("reservations"));
    return table;
}

HttpResponse listReservations(RequestContext &ctx) {
    const QString statut = ctx.request.query.queryItemValue(QStringLiteral("statut"), QUrl::FullyDecoded);
    return jsonResponse(200, reservations().list(ctx.services.db, ctx.member().organizationId, statut));
}

HttpResponse getReservation(RequestContext &ctx) {
    const auto record = reservations().find(ctx.services.db, ctx.member().organizationId, ctx.param("id"));
    if (!record)
        return errors::resourceNotFound();
    return jsonResponse(200, *record);
}

// The amounts the dashboard adds up: what is owed and what was paid.
std::optional<QString> amountProblem(QJsonObject &body) {
    for (const char *key : {"montantTotal", "acompteVerse", "cautionVersee"}) {
        if (auto problem = amounts::normalise(body, QLatin1String(key)))
            return problem;
    }
    return std::nullopt;
}

HttpResponse createReservation(RequestContext &ctx) {
    QJsonObject body = ctx.body();
    if (auto problem = amountProblem(body))
        return errors::validation(*problem);
    if (auto refusal = refuseForeignReferences(ctx.services.db, ctx.member().organizationId, body))
        return *refusal;
    const QJsonObject created = reservations().create(ctx.services.db, ctx.member().organizationId,
                                                      ctx.member().accountId, body, QStringLiteral("OPTION"));
    return jsonResponse(201, created);
}

} // namespace

void registerReservationRoutes(Router &router) {
    router.add(QStringLiteral("GET"), QStringLiteral("/vovad/reservations"), listReservations);
    router.add(QStringLiteral("POST"), QStringLiteral("/vovad/reservations"), createReservation);
    router.add(QStringLiteral("GET"), QStringLiteral("/vovad/reservations/{id}"), getReservation);
}

} // namespace zelka::server
