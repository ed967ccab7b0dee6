// Occupation control: the owner notes the days a space was actually used, and
// each noted day is checked against the space's reservations on every read,
// so that a use made outside the system shows up as an anomaly and a
// reservation recorded later clears it.
//   GET   /vovad/booking-links/occupations               management: {anomalies, occupations}
//   POST  /vovad/booking-links/occupations               management: {espaceId, date, note?} -> 201
//   PATCH /vovad/booking-links/occupations/{id}/delete   management -> 200 {}
#include "bookingroutes.h"
#include "bookingrules.h"
#include "crypto.h"
#include "database.h"
#include "espacerules.h"
#include "espacestore.h"

#include <QHash>
#include <QSqlQuery>

namespace zelka::server::booking {

namespace {

// One noted day of use. It holds no verdict: present works that out from the reservations each
// time the occupation is shown.
struct Occupation {
    QString id;
    QString espaceId;
    qint64 dateMs = 0;
    QString note;
};

QJsonObject verdict(const QJsonObject &reservation) {
    // A reservation whose reference is missing or not a text is shown under its id, so the app has
    // something to display in either case.
    const QJsonValue reference = reservation.value("reference");
    return QJsonObject{{"id", reservation.value("id")},
                       {"reference", reference.isString() ? reference : reservation.value("id")}};
}

// The occupation as the app reads it, with the verdict of the day.
QJsonObject present(RequestContext &ctx, const Occupation &o, const QHash<QString, QString> &names) {
    // Reservations are read for each occupation, whereas the names are passed in so that a list of
    // many days loads the spaces only once.
    const auto reservations =
        espaces::reservationsOf(ctx.services.db, ctx.member().organizationId, o.espaceId);
    // Only the first match is reported, even when several reservations cover the day.
    const auto covering = reservationCovering(o.dateMs, reservations);
    // anomalie and reservation come from the same result, so they cannot disagree: a null
    // reservation goes with true, a filled one with false. A space absent from names gets an empty
    // espaceNom.
    QJsonObject out{
        {"id", o.id},
        {"espaceId", o.espaceId},
        {"espaceNom", names.value(o.espaceId)},
        {"date", isoUtc(o.dateMs)},
        {"anomalie", !covering},
        {"reservation", covering ? QJsonValue(verdict(*covering)) : QJsonValue(QJsonValue::Null)}};
    // The key is left out rather than sent as null when there is no note.
    if (!o.note.isEmpty())
        out.insert("note", o.note);
    return out;
}

QHash<QString, QString> spaceNames(RequestContext &ctx) {
    QHash<QString, QString> names;
    for (const QJsonValue &space : espaces::list(ctx.services.db, ctx.member().organizationId))
        names.insert(space["id"].toString(), space["nom"].toString());
    return names;
}

QList<Occupation> occupations(RequestContext &ctx) {
    // rowid puts the most recently noted first among occupations with the same date.
    QSqlQuery q =
        ctx.services.db.exec(QStringLiteral("SELECT id, espace_id, date, note FROM booking_occupations"
                                            " WHERE organization_id = ? ORDER BY date DESC, rowid DESC"),
                             {ctx.member().organizationId});
    QList<Occupation> out;
    while (q.next())
        out.append(
            {q.value(0).toString(), q.value(1).toString(), q.value(2).toLongLong(), q.value(3).toString()});
    return out;
}

// Latest day first: the owner checks what just happened.
HttpResponse listOccupations(RequestContext &ctx) {
    const auto names = spaceNames(ctx);
    QJsonArray shown;
    // Counted from the items as they are built, so the total matches the rows sent: three days
    // with one uncovered give 1.
    int anomalies = 0;
    for (const Occupation &o : occupations(ctx)) {
        const QJsonObject item = present(ctx, o, names);
        anomalies += item.value("anomalie").toBool() ? 1 : 0;
        shown.append(item);
    }
    return jsonResponse(200, QJsonObject{{"anomalies", anomalies}, {"occupations", shown}});
}

HttpResponse addOccupation(RequestContext &ctx) {
    const QJsonObject body = ctx.body();
    const QString espaceId = body.value("espaceId").toString();
    // Empty when the date is missing or cannot be read, which the next test refuses together with
    // a missing space.
    const auto date = espaces::parseUtcInstant(body.value("date"));
    if (espaceId.isEmpty() || !date)
        return errors::validation(
            QStringLiteral("« espaceId » et « date » (UTC : « AAAA-MM-JJTHH:MM:SS.mmmZ ») sont requis"));
    // A missing or null note is accepted, while a number or an object is refused rather than
    // silently read as empty text.
    const QJsonValue note = body.value("note");
    if (!note.isUndefined() && !note.isNull() && !note.isString())
        return errors::validation(QStringLiteral("« note » doit être un texte"));
    // The lookup is limited to the member's organisation, so another organisation's space answers
    // 404 and nothing is inserted.
    if (!espaces::find(ctx.services.db, ctx.member().organizationId, espaceId))
        return errorResponse(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Espace introuvable"));
    // toString gives an empty text for a missing or null note. A note of blanks trims to the same,
    // so both are stored as NULL below.
    const Occupation o{crypto::newId(), espaceId, *date, note.toString().trimmed()};
    ctx.services.db.exec(
        QStringLiteral("INSERT INTO booking_occupations (id, organization_id, espace_id, date,"
                       " note, created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {o.id, ctx.member().organizationId, o.espaceId, o.dateMs,
         o.note.isEmpty() ? QVariant() : QVariant(o.note), ctx.member().accountId, nowMs()});
    // Built from the values just written, without reading the row back. Going through present
    // gives the new occupation the same shape as in the list, with its verdict already worked out.
    return jsonResponse(201, present(ctx, o, spaceNames(ctx)));
}

HttpResponse removeOccupation(RequestContext &ctx) {
    // The organisation is part of the condition, so an id belonging to another one deletes
    // nothing.
    QSqlQuery q = ctx.services.db.exec(
        QStringLiteral("DELETE FROM booking_occupations WHERE organization_id = ? AND id = ?"),
        {ctx.member().organizationId, ctx.param("id")});
    // The row count is the only sign that the id existed: deleting the same occupation a second
    // time affects 0 rows and answers not found.
    if (q.numRowsAffected() == 0)
        return errors::resourceNotFound();
    return jsonResponse(200, QJsonObject());
}

} // namespace

// All three routes carry the management access, reading included, unlike the list of links, which
// is open to every member.
void registerOccupationRoutes(Router &router) {
    RouteOptions management;
    management.access = Access::management();
    router.add(QStringLiteral("GET"), QStringLiteral("/vovad/booking-links/occupations"), listOccupations,
               management);
    router.add(QStringLiteral("POST"), QStringLiteral("/vovad/booking-links/occupations"), addOccupation,
               management);
    router.add(QStringLiteral("PATCH"), QStringLiteral("/vovad/booking-links/occupations/{id}/delete"),
               removeOccupation, management);
}

} // namespace zelka::server::booking
