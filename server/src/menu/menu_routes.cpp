// /vovad/menu/commandes[?statut=X]: the orders customers placed from the
// table menus of the organisation's spaces, newest last. An order carries
// "table": {numero} (absent for take-away), "clientNom", "espaceId" and
// "statut" ("EN_ATTENTE" until the staff takes it). Orders are created by
// the customer-facing menu, which this server does not run yet; tests create
// them through /_test/menu/commandes.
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
#include "menu/menuproduitstore.h"
#include "routes.h"

namespace zelka::server {

namespace {

constexpr int kMaxEspaceId = 64;

QFuture<HttpResponse> listCommandes(RequestContext &ctx) {
    const QString statut = ctx.request.query.queryItemValue(QStringLiteral("statut"), QUrl::FullyDecoded);
    return answerFromRows(
        ctx.services.db, ctx.services.loop, {menuCommandes().listQuery(ctx.member().organizationId, statut)},
        [](const QList<Rows> &rows) { return jsonResponse(200, objectsOf(rows.value(0))); });
}

std::optional<QString> espaceProblem(const QString &espaceId) {
    if (espaceId.trimmed().isEmpty() || espaceId.size() > kMaxEspaceId)
        return QStringLiteral("« espaceId » est requis (au plus %1 caractères)").arg(kMaxEspaceId);
    return std::nullopt;
}

HttpResponse spaceNotFound() {
    return errorResponse(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Espace introuvable"));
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
}

} // namespace zelka::server
