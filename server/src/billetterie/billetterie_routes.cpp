// /billetterie/events: the organisation's online ticketing events. Buyers pay
// on the public sale page ("<origin>/billet/<token>"), which is not part of
// this server; tests and demonstrations sell through
// /_test/billetterie/events/{id}/tickets, as that page would.
//   GET   /billetterie/events              management: {items} with each event's figures
//   GET   /billetterie/events/{id}         management: the event with its "types" and "tickets"
//   POST  /billetterie/events              management: {titre, lieu?, dateVovad?, types[]} -> 201
//   PATCH /billetterie/events/{id}/active  management: {actif} -> 200 the event, whole, as its read
//
// Sales, takings and the count of each type come from the tickets, never
// from what a client sends. The sale page's token and every ticket code are
// drawn from the system's cryptographic source: a guessed code would admit
// someone at the gate.
#include "billetterie/billetteriestore.h"
#include "core/amounts.h"
#include "core/crypto.h"
#include "core/recordbounds.h"
#include "core/recordfields.h"
#include "http/router.h"
#include "routes.h"

#include <QJsonArray>
#include <QSqlQuery>

namespace zelka::server {

namespace {

constexpr int kMaxTypes = 20;
// A quota beyond this is a typing slip, not a venue.
constexpr qint64 kMaxQuota = 1'000'000;

struct Type {
    QString nom;
    qint64 prix = 0;
    qint64 quota = 0; // 0: no limit
};

struct Input {
    QJsonObject event; // titre, lieu?, dateVovad?, types
    QString problem;
};

std::optional<QString> readType(const QJsonValue &value, int index, QJsonArray &types) {
    const QString where = QStringLiteral("Type %1 : ").arg(index + 1);
    if (!value.isObject())
        return where + QStringLiteral("un objet {nom, prix, quota} est attendu.");
    QJsonObject type = value.toObject();
    if (auto problem =
            bounds::textProblem(type, QStringLiteral("nom"), bounds::Text::Name, amounts::Need::Required))
        return where + *problem;
    const QString nom = type.value("nom").toString().trimmed();
    if (nom.isEmpty())
        return where + QStringLiteral("le nom est requis.");
    if (auto problem = amounts::normalise(type, QStringLiteral("prix"), amounts::Need::Required))
        return where + *problem;
    const QJsonValue quota = type.value("quota");
    double q = 0;
    if (!quota.isUndefined() && !quota.isNull()) {
        q = quota.toDouble(-1);
        if (!quota.isDouble() || q < 0 || q > kMaxQuota || q != std::floor(q))
            return where +
                   QStringLiteral("le quota est un nombre entier de 0 à 1 000 000 (0 : sans limite).");
    }
    types.append(QJsonObject{{"nom", nom}, {"prix", type.value("prix")}, {"quota", qint64(q)}});
    return std::nullopt;
}

Input readEvent(const QJsonObject &body) {
    if (auto problem = bounds::textsProblem(
            body,
            {{"titre", bounds::Text::Name}, {"lieu", bounds::Text::Name}, {"dateVovad", bounds::Text::Code}}))
        return {{}, *problem};
    const QString titre = body.value("titre").toString().trimmed();
    if (titre.size() < 2)
        return {{}, QStringLiteral("Titre de l'événement requis.")};
    QJsonObject event{{"titre", titre}};
    const QString lieu = body.value("lieu").toString().trimmed();
    if (!lieu.isEmpty())
        event.insert("lieu", lieu);
    const QJsonValue date = body.value("dateVovad");
    if (!date.isUndefined() && !date.isNull()) {
        if (!records::parseInstant(date))
            return {{}, QStringLiteral("« dateVovad » doit être une date ISO 8601.")};
        event.insert("dateVovad", date.toString());
    }
    const QJsonArray given = body.value("types").toArray();
    if (given.isEmpty())
        return {{}, QStringLiteral("Ajoutez au moins un type de ticket.")};
    if (given.size() > kMaxTypes)
        return {{}, QStringLiteral("Au plus 20 types de tickets par événement.")};
    QJsonArray types;
    for (int i = 0; i < given.size(); ++i)
        if (auto problem = readType(given.at(i), i, types))
            return {{}, *problem};
    event.insert("types", types);
    return {event, QString()};
}

HttpResponse listEvents(RequestContext &ctx) {
    QJsonArray items;
    for (const QJsonObject &event : billetterie::events(ctx.services.db, ctx.member().organizationId))
        items.append(billetterie::present(ctx.services.db, event, ctx.services.origin, false));
    return jsonResponse(200, QJsonObject{{"items", items}});
}

HttpResponse getEvent(RequestContext &ctx) {
    const auto event = billetterie::find(ctx.services.db, ctx.member().organizationId, ctx.param("id"));
    if (!event)
        return errors::resourceNotFound();
    return jsonResponse(200, billetterie::present(ctx.services.db, *event, ctx.services.origin, true));
}

HttpResponse createEvent(RequestContext &ctx) {
    const Input in = readEvent(ctx.body());
    if (!in.problem.isEmpty())
        return errors::validation(in.problem);
    const QJsonObject event = billetterie::create(ctx.services.db, ctx.member().organizationId,
                                                  ctx.member().accountId, in.event, crypto::newToken());
    return jsonResponse(201, billetterie::present(ctx.services.db, event, ctx.services.origin, false));
}

HttpResponse setActive(RequestContext &ctx) {
    const QJsonValue actif = ctx.body().value("actif");
    if (!actif.isBool())
        return errors::validation(QStringLiteral("« actif » (booléen) est requis"));
    const QString org = ctx.member().organizationId;
    if (!billetterie::setActive(ctx.services.db, org, ctx.param("id"), actif.toBool()))
        return errors::resourceNotFound();
    const auto event = billetterie::find(ctx.services.db, org, ctx.param("id"));
    // The whole event, tickets included: the app shows this answer in place
    // of the event it had read.
    return jsonResponse(200, billetterie::present(ctx.services.db, *event, ctx.services.origin, true));
}

// As the public sale page sells: one ticket of a type, while the sale is open
// and the type's quota allows it.
HttpResponse sellTicket(RequestContext &ctx) {
    const QString org = ctx.member().organizationId;
    const auto event = billetterie::find(ctx.services.db, org, ctx.param("id"));
    if (!event)
        return errors::resourceNotFound();
    if (event->value("actif") == QJsonValue(false))
        return errorResponse(409, QStringLiteral("CONFLICT"), QStringLiteral("La vente est fermée."));
    const QJsonObject body = ctx.body();
    if (auto problem = bounds::textProblem(body, QStringLiteral("acheteurNom"), bounds::Text::Name))
        return errors::validation(*problem);
    const QJsonArray types = event->value("types").toArray();
    const int index = body.value("type").toInt(0);
    if (index < 0 || index >= types.size())
        return errors::validation(QStringLiteral("Type de ticket inconnu."));
    const qint64 quota = types.at(index).toObject().value("quota").toInteger();
    if (quota > 0 && billetterie::soldOfType(ctx.services.db, event->value("id").toString(), index) >= quota)
        return errorResponse(409, QStringLiteral("CONFLICT"),
                             QStringLiteral("Ce type de ticket est complet."));
    const QJsonObject ticket = billetterie::sell(
        ctx.services.db, org, event->value("id").toString(), index,
        body.value("acheteurNom").toString().trimmed(),
        amounts::read(types.at(index).toObject().value("prix"), QStringLiteral("prix")).value.value_or(0));
    return jsonResponse(201, ticket);
}

} // namespace

void registerBilletterieRoutes(Router &router) {
    RouteOptions management;
    management.access = Access::management();
    router.add(QStringLiteral("GET"), QStringLiteral("/billetterie/events"), listEvents, management);
    router.add(QStringLiteral("POST"), QStringLiteral("/billetterie/events"), createEvent, management);
    router.add(QStringLiteral("GET"), QStringLiteral("/billetterie/events/{id}"), getEvent, management);
    router.add(QStringLiteral("PATCH"), QStringLiteral("/billetterie/events/{id}/active"), setActive,
               management);
}

void registerBilletterieTestRoutes(Router &router) {
    router.add(QStringLiteral("POST"), QStringLiteral("/_test/billetterie/events/{id}/tickets"), sellTicket);
}

} // namespace zelka::server
