// /vovad/menu/commandes[?espaceId=X&statut=Y]: the orders customers placed
// from the table menus of the organisation's spaces, oldest first. An order
// carries "table": {numero} (absent for take-away), "clientNom", "espaceId",
// "reference", "lignes", "total" (delivery fee included), "modeRetrait",
// "payee" and "statut" ("EN_ATTENTE" until the staff takes it). Orders are
// created by the customer-facing menu, which this server does not run yet;
// tests and demonstrations place them through /_test/menu/commandes, which
// prices them the way the menu does (menucommanderules.h).
//   PATCH /commandes/{id}/statut {statut}        the service: the kitchen and the desk
//   PATCH /commandes/{id}/payer                  the service: paid, status "PAYEE"
//   PATCH /commandes/{id}/livraison {statut, livreur...?, tempsPreparationMin?}
//   PATCH /commandes/{id}/location {statut}      the service: the next rental step only
//                      each answers the updated order; 404 for another
//                      organisation's, 409 for a change its state forbids
//   GET  /stats/tables?espaceId=X   the service and the accountant: today's
//                      figures of the space's orders, per table
//   GET  /lien?espaceId=X           every member: {url} of the space's public menu
//
// /vovad/menu/produits: the products of one space's digital menu.
//   GET  ?espaceId=X   every member: the menu, in menu order
//   POST {espaceId, nom, prix, description?, categorie?, images?, disponible?,
//         ordre?, options?, typeArticle?, caution?, stock?}
//                      management -> 201 the product; 404 for a space of
//                      another organisation
#include "core/jsonrecords.h"
#include "core/recordbounds.h"
#include "espaces/espacestore.h"
#include "http/router.h"
#include "menu/menucommanderules.h"
#include "menu/menuproduitstore.h"
#include "routes.h"

#include <QTimeZone>

namespace zelka::server {

namespace {

constexpr int kMaxEspaceId = 64;

QJsonArray ofEspace(const QJsonArray &commandes, const std::optional<QString> &espaceId) {
    if (!espaceId)
        return commandes;
    QJsonArray out;
    for (const QJsonValue &commande : commandes)
        if (commande.toObject().value("espaceId").toString() == *espaceId)
            out.append(commande);
    return out;
}

QFuture<HttpResponse> listCommandes(RequestContext &ctx) {
    const QUrlQuery &query = ctx.request.query;
    const QString statut = query.queryItemValue(QStringLiteral("statut"), QUrl::FullyDecoded);
    std::optional<QString> espaceId;
    if (query.hasQueryItem(QStringLiteral("espaceId")))
        espaceId = query.queryItemValue(QStringLiteral("espaceId"), QUrl::FullyDecoded);
    return answerFromRows(ctx.services.db, ctx.services.loop,
                          {menuCommandes().listQuery(ctx.member().organizationId, statut)},
                          [espaceId](const QList<Rows> &rows) {
                              return jsonResponse(200, ofEspace(objectsOf(rows.value(0)), espaceId));
                          });
}

// Finds the order, applies the change and stores it, or answers the refusal.
template <typename Change> HttpResponse changeCommande(RequestContext &ctx, Change change) {
    const QString org = ctx.member().organizationId;
    const std::optional<QJsonObject> commande = menuCommandes().find(ctx.services.db, org, ctx.param("id"));
    if (!commande)
        return errors::resourceNotFound();
    const menuCommandeRules::Resultat result = change(*commande);
    if (const auto *refus = std::get_if<menuCommandeRules::Refus>(&result))
        return refus->status == 400
                   ? errors::validation(refus->message)
                   : errorResponse(refus->status, QStringLiteral("CONFLICT"), refus->message);
    const QJsonObject &updated = std::get<QJsonObject>(result);
    if (updated != *commande)
        menuCommandes().replace(ctx.services.db, org, updated);
    return jsonResponse(200, updated);
}

HttpResponse patchStatut(RequestContext &ctx) {
    const QJsonObject body = ctx.body();
    return changeCommande(ctx,
                          [&](const QJsonObject &c) { return menuCommandeRules::changerStatut(c, body); });
}

HttpResponse patchPayer(RequestContext &ctx) {
    return changeCommande(ctx, [](const QJsonObject &c) { return menuCommandeRules::payer(c); });
}

HttpResponse patchLivraison(RequestContext &ctx) {
    const QJsonObject body = ctx.body();
    return changeCommande(ctx,
                          [&](const QJsonObject &c) { return menuCommandeRules::changerLivraison(c, body); });
}

HttpResponse patchLocation(RequestContext &ctx) {
    const QJsonObject body = ctx.body();
    return changeCommande(ctx,
                          [&](const QJsonObject &c) { return menuCommandeRules::changerLocation(c, body); });
}

std::optional<QString> espaceProblem(const QString &espaceId) {
    if (espaceId.trimmed().isEmpty() || espaceId.size() > kMaxEspaceId)
        return QStringLiteral("« espaceId » est requis (au plus %1 caractères)").arg(kMaxEspaceId);
    return std::nullopt;
}

HttpResponse spaceNotFound() {
    return errorResponse(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Espace introuvable"));
}

// The space named by "espaceId" in the query, checked to be the caller's.
std::variant<QString, HttpResponse> espaceOfQuery(RequestContext &ctx) {
    const QString espaceId = ctx.request.query.queryItemValue(QStringLiteral("espaceId"), QUrl::FullyDecoded);
    if (auto problem = espaceProblem(espaceId))
        return errors::validation(*problem);
    if (!espaces::find(ctx.services.db, ctx.member().organizationId, espaceId))
        return spaceNotFound();
    return espaceId;
}

QFuture<HttpResponse> statsTables(RequestContext &ctx) {
    const auto espace = espaceOfQuery(ctx);
    if (const auto *refusal = std::get_if<HttpResponse>(&espace))
        return QtFuture::makeReadyFuture(*refusal);
    const std::optional<QString> espaceId = std::get<QString>(espace);
    // "Today" is the venue's: Côte d'Ivoire keeps UTC all year.
    const QDate today = QDateTime::currentDateTimeUtc().date();
    return answerFromRows(
        ctx.services.db, ctx.services.loop, {menuCommandes().listQuery(ctx.member().organizationId)},
        [espaceId, today](const QList<Rows> &rows) {
            return jsonResponse(200,
                                menuCommandeRules::figuresDuJour(ofEspace(objectsOf(rows.value(0)), espaceId),
                                                                 today, QTimeZone::utc()));
        });
}

HttpResponse menuLien(RequestContext &ctx) {
    const auto espace = espaceOfQuery(ctx);
    if (const auto *refusal = std::get_if<HttpResponse>(&espace))
        return *refusal;
    return jsonResponse(
        200,
        QJsonObject{{"url", ctx.services.origin + QStringLiteral("/menu/espace/") +
                                QString::fromLatin1(QUrl::toPercentEncoding(std::get<QString>(espace)))}});
}

HttpResponse listProduits(RequestContext &ctx) {
    const QString espaceId = ctx.request.query.queryItemValue(QStringLiteral("espaceId"), QUrl::FullyDecoded);
    if (auto problem = espaceProblem(espaceId))
        return errors::validation(*problem);
    const QString org = ctx.member().organizationId;
    if (!espaces::find(ctx.services.db, org, espaceId))
        return spaceNotFound();
    return jsonResponse(200, menuProduits::list(ctx.services.db, org, espaceId));
}

HttpResponse createProduit(RequestContext &ctx) {
    const QJsonObject body = ctx.body();
    const QString espaceId = body.value("espaceId").toString();
    if (!body.value("espaceId").isString())
        return errors::validation(*espaceProblem({}));
    if (auto problem = espaceProblem(espaceId))
        return errors::validation(*problem);
    if (auto problem = menuProduits::problemOf(body))
        return errors::validation(*problem);
    if (auto problem = bounds::recordProblem(body)) // "options" are free-form
        return errors::validation(*problem);
    const QString org = ctx.member().organizationId;
    if (!espaces::find(ctx.services.db, org, espaceId))
        return spaceNotFound();
    return jsonResponse(201, menuProduits::insert(ctx.services.db, org, espaceId, body));
}

} // namespace

const JsonRecordTable &menuCommandes() {
    static const JsonRecordTable table(QStringLiteral("menu_commandes"));
    return table;
}

void registerMenuRoutes(Router &router) {
    RouteOptions management;
    management.access = Access::management();
    router.addDeferred(QStringLiteral("GET"), QStringLiteral("/vovad/menu/commandes"), listCommandes);
    router.add(QStringLiteral("GET"), QStringLiteral("/vovad/menu/produits"), listProduits);
    router.add(QStringLiteral("POST"), QStringLiteral("/vovad/menu/produits"), createProduit, management);

    // The service: the kitchen display, the orders desk and the waiters.
    RouteOptions service;
    service.access = Access::managementAnd({roles::caissier, roles::serveur});
    const QString commande = QStringLiteral("/vovad/menu/commandes/{id}");
    router.add(QStringLiteral("PATCH"), commande + QStringLiteral("/statut"), patchStatut, service);
    router.add(QStringLiteral("PATCH"), commande + QStringLiteral("/payer"), patchPayer, service);
    router.add(QStringLiteral("PATCH"), commande + QStringLiteral("/livraison"), patchLivraison, service);
    router.add(QStringLiteral("PATCH"), commande + QStringLiteral("/location"), patchLocation, service);
    RouteOptions figures;
    figures.access = Access::managementAnd({roles::caissier, roles::serveur, roles::comptable});
    router.addDeferred(QStringLiteral("GET"), QStringLiteral("/vovad/menu/stats/tables"), statsTables,
                       figures);
    router.add(QStringLiteral("GET"), QStringLiteral("/vovad/menu/lien"), menuLien);
}

} // namespace zelka::server
