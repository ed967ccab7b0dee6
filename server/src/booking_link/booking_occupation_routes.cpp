// Occupation control: the owner notes the days a space was actually used, and
// each noted day is checked against the space's reservations on every read,
// so that a use made outside the system shows up as an anomaly and a
// reservation recorded later clears it.
//   GET   /vovad/booking-links/occupations               management: {anomalies, occupations}
//   POST  /vovad/booking-links/occupations               management: {espaceId, date, note?} -> 201
//   PATCH /vovad/booking-links/occupations/{id}/delete   management -> 200 {}
#include "booking_link/bookingroutes.h"
#include "booking_link/bookingrules.h"
#include "core/crypto.h"
#include "core/database.h"
#include "espaces/espacerules.h"
#include "espaces/espacestore.h"
#include "http/slicedread.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>

namespace zelka::server::booking {

namespace {

struct Occupation {
    QString id;
    QString espaceId;
    qint64 dateMs = 0;
    QString note;
};

QJsonObject verdict(const QJsonObject &reservation) {
    const QJsonValue reference = reservation.value("reference");
    return QJsonObject{{"id", reservation.value("id")},
                       {"reference", reference.isString() ? reference : reservation.value("id")}};
}

// The occupation as the app reads it, with the verdict of the day from the
// reservations of its space.
QJsonObject present(const Occupation &o, const QString &espaceNom, const QList<QJsonObject> &reservations) {
    const auto covering = reservationCovering(o.dateMs, reservations);
    QJsonObject out{
        {"id", o.id},
        {"espaceId", o.espaceId},
        {"espaceNom", espaceNom},
        {"date", isoUtc(o.dateMs)},
        {"anomalie", !covering},
        {"reservation", covering ? QJsonValue(verdict(*covering)) : QJsonValue(QJsonValue::Null)}};
    if (!o.note.isEmpty())
        out.insert("note", o.note);
    return out;
}

QHash<QString, QString> namesOfSpaces(const QJsonArray &espaces) {
    QHash<QString, QString> names;
    for (const QJsonValue &space : espaces)
        names.insert(space["id"].toString(), space["nom"].toString());
    return names;
}

// Latest day first: the owner checks what just happened. The noted days, the
// spaces and their reservations are read a slice at a time, and each day is
// checked on a worker against its space's reservations, parsed once.
QFuture<HttpResponse> listOccupations(RequestContext &ctx) {
    const QString org = ctx.member().organizationId;
    const QList<SliceQuery> queries{
        {QStringLiteral("booking_occupations"),
         QStringLiteral("id, espace_id, date, note"),
         QStringLiteral("organization_id = ?"),
         {org}},
        {QStringLiteral("espaces"), QStringLiteral("data"), QStringLiteral("organization_id = ?"), {org}},
        {QStringLiteral("reservations"),
         QStringLiteral("data"),
         QStringLiteral("organization_id = ?"),
         {org}}};
    return answerFromRows(ctx.services.db, ctx.services.loop, queries, [](const QList<Rows> &rows) {
        QList<Occupation> days;
        for (const QVariantList &row : rows.value(0))
            days.append({row.value(0).toString(), row.value(1).toString(), row.value(2).toLongLong(),
                         row.value(3).toString()});
        // Newest noted first among days alike, as they were always listed.
        std::reverse(days.begin(), days.end());
        std::stable_sort(days.begin(), days.end(),
                         [](const Occupation &a, const Occupation &b) { return a.dateMs > b.dateMs; });
        const QHash<QString, QString> names = namesOfSpaces(objectsOf(rows.value(1)));
        QHash<QString, QList<QJsonObject>> bySpace;
        for (const QJsonValue &value : objectsOf(rows.value(2))) {
            const QJsonObject reservation = value.toObject();
            bySpace[reservation.value("espaceId").toString()].append(reservation);
        }
        QJsonArray shown;
        int anomalies = 0;
        for (const Occupation &o : days) {
            const QJsonObject item = present(o, names.value(o.espaceId), bySpace.value(o.espaceId));
            anomalies += item.value("anomalie").toBool() ? 1 : 0;
            shown.append(item);
        }
        return jsonResponse(200, QJsonObject{{"anomalies", anomalies}, {"occupations", shown}});
    });
}

HttpResponse addOccupation(RequestContext &ctx) {
    const QJsonObject body = ctx.body();
    const QString espaceId = body.value("espaceId").toString();
    const auto date = espaces::parseUtcInstant(body.value("date"));
    if (espaceId.isEmpty() || !date)
        return errors::validation(
            QStringLiteral("« espaceId » et « date » (UTC : « AAAA-MM-JJTHH:MM:SS.mmmZ ») sont requis"));
    const QJsonValue note = body.value("note");
    if (!note.isUndefined() && !note.isNull() && !note.isString())
        return errors::validation(QStringLiteral("« note » doit être un texte"));
    if (!espaces::find(ctx.services.db, ctx.member().organizationId, espaceId))
        return errorResponse(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Espace introuvable"));
    const Occupation o{crypto::newId(), espaceId, *date, note.toString().trimmed()};
    ctx.services.db.exec(
        QStringLiteral("INSERT INTO booking_occupations (id, organization_id, espace_id, date,"
                       " note, created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {o.id, ctx.member().organizationId, o.espaceId, o.dateMs,
         o.note.isEmpty() ? QVariant() : QVariant(o.note), ctx.member().accountId, nowMs()});
    const QString org = ctx.member().organizationId;
    const auto space = espaces::find(ctx.services.db, org, o.espaceId);
    return jsonResponse(201, present(o, space ? space->value("nom").toString() : QString(),
                                     espaces::reservationsOf(ctx.services.db, org, o.espaceId)));
}

HttpResponse removeOccupation(RequestContext &ctx) {
    QSqlQuery q = ctx.services.db.exec(
        QStringLiteral("DELETE FROM booking_occupations WHERE organization_id = ? AND id = ?"),
        {ctx.member().organizationId, ctx.param("id")});
    if (q.numRowsAffected() == 0)
        return errors::resourceNotFound();
    return jsonResponse(200, QJsonObject());
}

} // namespace

void registerOccupationRoutes(Router &router) {
    RouteOptions management;
    management.access = Access::management();
    router.addDeferred(QStringLiteral("GET"), QStringLiteral("/vovad/booking-links/occupations"),
                       listOccupations, management);
    router.add(QStringLiteral("POST"), QStringLiteral("/vovad/booking-links/occupations"), addOccupation,
               management);
    router.add(QStringLiteral("PATCH"), QStringLiteral("/vovad/booking-links/occupations/{id}/delete"),
               removeOccupation, management);
}

} // namespace zelka::server::booking
