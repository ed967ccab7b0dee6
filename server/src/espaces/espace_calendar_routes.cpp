// A space's month and the dates its owner blocks:
//   GET    /vovad/espaces/{id}/calendrier?annee=Y&mois=M  every member: {annee, mois, reservations, blocages}
//   GET    /vovad/espaces/{id}/blocages                   every member: every blocked range
//   POST   /vovad/espaces/{id}/blocages                   management: {dateDebut, dateFin, motif?} -> 201
//   DELETE /vovad/espaces/{id}/blocages/{blocageId}       management -> 200 {}
// Instants are UTC, "2025-03-01T00:00:00.000Z".
#include "core/recordfields.h"
#include "espaces/espaceroutes.h"
#include "espaces/espacerules.h"
#include "espaces/espacestore.h"
#include "http/router.h"

#include <QDateTime>

namespace zelka::server::espaces {

namespace {

// 86,400,000 ms. The window is computed in UTC, which has no daylight saving, so each calendar day
// has this length.
constexpr qint64 kDayMs = 24LL * 3600 * 1000;

// For reservations, fromMs is inside the window and toMs is outside.
struct Window {
    qint64 fromMs = 0;
    qint64 toMs = 0;
};

// The app places each instant on the device's local calendar, which may sit
// up to 14 hours from UTC: the month is widened by a day on each side so that
// no range the device shows in that month is left out.
std::optional<Window> monthWindow(const QUrlQuery &query) {
    // toInt reports false for a missing or non-numeric value, so those are refused along with
    // numbers out of range.
    bool yearOk = false;
    bool monthOk = false;
    const int year = query.queryItemValue(QStringLiteral("annee")).toInt(&yearOk);
    const int month = query.queryItemValue(QStringLiteral("mois")).toInt(&monthOk);
    if (!yearOk || !monthOk || month < 1 || month > 12 || year < 1970 || year > 9999)
        return std::nullopt;
    const QDate first(year, month, 1);
    const qint64 start = QDateTime(first, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    // addMonths carries over the year: for December 2025 the end is 1 January 2026. For March 2025
    // the widened window runs from 28 February 00:00 to 2 April 00:00.
    const qint64 end = QDateTime(first.addMonths(1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    return Window{start - kDayMs, end + kDayMs};
}

// A reservation without an end is a one-day booking: it gets "dateFin" so
// that the calendar marks its day.
std::optional<QJsonObject> reservationInWindow(QJsonObject reservation, const Window &window) {
    if (records::isCancelled(reservation))
        return std::nullopt;
    // Without a readable start the booking has no place on the calendar, so it is left out instead
    // of failing the whole month.
    const auto start = records::parseInstant(reservation.value("dateDebut"));
    if (!start)
        return std::nullopt;
    const auto end = records::parseInstant(reservation.value("dateFin"));
    // An end that cannot be parsed is treated like a missing one and overwritten with the start.
    // This changes the copy for the response, not the stored reservation.
    if (!end)
        reservation.insert("dateFin", reservation.value("dateDebut"));
    const qint64 startMs = start->toMSecsSinceEpoch();
    const qint64 endMs = end ? end->toMSecsSinceEpoch() : startMs;
    // Keeps any overlap, including a booking that spans the whole month. For March 2025, one
    // ending exactly on 28 February 00:00 is kept, and one starting on 2 April 00:00 is dropped.
    if (startMs >= window.toMs || endMs < window.fromMs)
        return std::nullopt;
    return reservation;
}

// The lookup comes before the query is checked, so an unknown space gives 404 even when the month
// is wrong too.
HttpResponse calendrier(RequestContext &ctx) {
    if (!spaceOf(ctx))
        return errors::resourceNotFound();
    const auto window = monthWindow(ctx.request.query);
    if (!window)
        return errors::validation(QStringLiteral("« annee » et « mois » (1 à 12) sont requis"));
    const QString org = ctx.member().organizationId;
    QJsonArray reservations;
    // Reservations are filtered here one by one, while the blocked ranges below receive the
    // window's bounds in the store call.
    for (const QJsonObject &r : reservationsOf(ctx.services.db, org, ctx.param("id"))) {
        if (auto shown = reservationInWindow(r, *window))
            reservations.append(*shown);
    }
    // The year and month are parsed again from the query; monthWindow has already accepted them.
    // They name the month asked for, although the lists may hold entries from the extra day on
    // each side.
    return jsonResponse(
        200, QJsonObject{
                 {"annee", ctx.request.query.queryItemValue("annee").toInt()},
                 {"mois", ctx.request.query.queryItemValue("mois").toInt()},
                 {"reservations", reservations},
                 {"blocages", blocages(ctx.services.db, org, ctx.param("id"), window->fromMs, window->toMs)},
             });
}

HttpResponse listBlocages(RequestContext &ctx) {
    if (!spaceOf(ctx))
        return errors::resourceNotFound();
    return jsonResponse(200, blocages(ctx.services.db, ctx.member().organizationId, ctx.param("id")));
}

// The range has meaning just when problem is empty, so callers test problem first.
struct RangeResult {
    BlockedRange range;
    QString problem;
};

RangeResult blockedRange(const QJsonObject &body) {
    const auto start = parseUtcInstant(body.value("dateDebut"));
    const auto end = parseUtcInstant(body.value("dateFin"));
    if (!start || !end)
        return {{},
                QStringLiteral("« dateDebut » et « dateFin » sont requis, en UTC : "
                               "« AAAA-MM-JJTHH:MM:SS.mmmZ »")};
    // Equal instants pass, so a range may start and end at the same moment.
    if (*end < *start)
        return {{}, QStringLiteral("« dateFin » précède « dateDebut »")};
    // An absent reason is accepted, but an explicit null is refused because the key is present and
    // is not text.
    if (body.contains("motif") && !body.value("motif").isString())
        return {{}, QStringLiteral("« motif » doit être un texte")};
    // Absent and blank reasons both end up empty here and get the default label "Bloqué".
    const QString motif = body.value("motif").toString().trimmed();
    return {{*start, *end, motif.isEmpty() ? QStringLiteral("Bloqué") : motif}, QString()};
}

// The space is confirmed before the body is read, so a range is not inserted under an id the
// caller's organisation does not have. The account id goes to the store with the range.
HttpResponse addBlocage(RequestContext &ctx) {
    if (!spaceOf(ctx))
        return errors::resourceNotFound();
    const RangeResult result = blockedRange(ctx.body());
    if (!result.problem.isEmpty())
        return errors::validation(result.problem);
    return jsonResponse(201, insertBlocage(ctx.services.db, ctx.member().organizationId, ctx.param("id"),
                                           ctx.member().accountId, result.range));
}

// Organisation, space and range ids go to the store together, and its answer alone decides between
// 404 and 200, without a spaceOf call.
HttpResponse deleteBlocage(RequestContext &ctx) {
    if (!removeBlocage(ctx.services.db, ctx.member().organizationId, ctx.param("id"), ctx.param("blocageId")))
        return errors::resourceNotFound();
    return jsonResponse(200, QJsonObject());
}

} // namespace

// Reading the calendar and the blocked ranges uses the default access; adding and removing a range
// takes the management options.
void registerCalendarRoutes(Router &router) {
    RouteOptions management;
    management.access = Access::management();
    router.add(QStringLiteral("GET"), QStringLiteral("/vovad/espaces/{id}/calendrier"), calendrier);
    router.add(QStringLiteral("GET"), QStringLiteral("/vovad/espaces/{id}/blocages"), listBlocages);
    router.add(QStringLiteral("POST"), QStringLiteral("/vovad/espaces/{id}/blocages"), addBlocage,
               management);
    router.add(QStringLiteral("DELETE"), QStringLiteral("/vovad/espaces/{id}/blocages/{blocageId}"),
               deleteBlocage, management);
}

} // namespace zelka::server::espaces
