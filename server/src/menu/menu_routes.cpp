// /vovad/menu/commandes[?espaceId=X&statut=Y]: the orders customers placed
// from the table menus of the organisation's spaces, oldest first. An order
// carries "table": {numero} (absent for take-away), "clientNom", "espaceId",
// "reference", "lignes", "total" (delivery fee included), "modeRetrait",
// "payee" and "statut" ("EN_ATTENTE" until the staff takes it). Orders are
// created by the customer-facing menu, which this server does not run yet;
// tests and demonstrations place them through /_test/menu/commandes, which
// prices them the way the menu does (menucommanderules.h).
//   PATCH /commandes/{id}/statut {statut}        the service: the kitchen and the desk
//   PATCH /commandes/{id}/payer                  the service: paid, status "PAYEE"; the answer's
//                                                "payeeParCetAppel" says whether this call collected it
//   PATCH /commandes/{id}/livraison {statut, livreur...?, tempsPreparationMin?}
//   PATCH /commandes/{id}/location {statut}      the service: the next rental step only
//                      each answers the updated order; 404 for another
//                      organisation's, 409 for a change its state forbids
//   GET  /stats/tables?espaceId=X   the service and the accountant: today's
//                      figures of the space's orders, per table
//   GET  /lien?espaceId=X           every member: {url} of the space's public menu
//
// /vovad/menu/tables: a space's tables, each with its public menu page.
//   GET    ?espaceId=X          every member: [{id, numero, menuUrl, statut, commandesActives}]
//   POST   {espaceId, count}    management: adds 1 to 50 tables numbered after
//                               the last, 200 at most per space; 201 the space's tables
//   DELETE /{id}                management; 409 while orders at the table are not settled
//   PATCH  /{id}/cloturer       the service: the table's open orders are paid
//                               and leave it; {table, commandesPayees, totalEncaisse}
//   GET    /vovad/menu/scan/{token}   the service: what a waiter sees of the table
//                               whose QR code was scanned: {table, commandes, totalARegler}
//
// /vovad/menu/produits: the products of one space's digital menu.
//   GET  ?espaceId=X   every member: the menu, in menu order
//   POST {espaceId, nom, prix, description?, categorie?, images?, disponible?,
//         ordre?, options?, typeArticle?, caution?, stock?}
//                      management -> 201 the product; 404 for a space of
//                      another organisation
//   PATCH /{id} {fields}   management: the fields given replace the stored
//                      ones (null removes an optional one), checked as a
//                      new product; 200 the product
//   DELETE /{id}       management
#include "core/amounts.h"
#include "core/jsonrecords.h"
#include "core/recordbounds.h"
#include "espaces/espacestore.h"
#include "http/router.h"
#include "menu/menucommanderules.h"
#include "menu/menuproduitstore.h"
#include "menu/menutablestore.h"
#include "routes.h"

#include <QTimeZone>

#include <cmath>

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
// `annotate` adds to the answer what the order as stored does not say.
template <typename Change>
HttpResponse
changeCommande(RequestContext &ctx, Change change,
               const std::function<void(const QJsonObject &before, QJsonObject &answer)> &annotate = {}) {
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
    QJsonObject answer = updated;
    if (annotate)
        annotate(*commande, answer);
    return jsonResponse(200, answer);
}

HttpResponse patchStatut(RequestContext &ctx) {
    const QJsonObject body = ctx.body();
    return changeCommande(ctx,
                          [&](const QJsonObject &c) { return menuCommandeRules::changerStatut(c, body); });
}

// Paying an order already paid (by another till, or with its table) changes
// nothing and says so: only the call that collected the money counts it.
HttpResponse patchPayer(RequestContext &ctx) {
    return changeCommande(
        ctx, [](const QJsonObject &c) { return menuCommandeRules::payer(c); },
        [](const QJsonObject &before, QJsonObject &answer) {
            answer.insert("payeeParCetAppel", !before.value("payee").toBool());
        });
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

HttpResponse listTables(RequestContext &ctx) {
    const auto espace = espaceOfQuery(ctx);
    if (const auto *refusal = std::get_if<HttpResponse>(&espace))
        return *refusal;
    return jsonResponse(200, menuTables::list(ctx.services.db, ctx.member().organizationId,
                                              std::get<QString>(espace), ctx.services.origin));
}

HttpResponse createTables(RequestContext &ctx) {
    const QJsonObject body = ctx.body();
    const QString espaceId = body.value("espaceId").toString();
    if (auto problem = espaceProblem(espaceId))
        return errors::validation(*problem);
    const QJsonValue count = body.value("count");
    if (!count.isDouble() || count.toDouble() != double(count.toInteger()) || count.toInteger() < 1 ||
        count.toInteger() > menuTables::kMaxParRequete)
        return errors::validation(
            QStringLiteral("« count » doit être un entier de 1 à %1").arg(menuTables::kMaxParRequete));
    const QString org = ctx.member().organizationId;
    if (!espaces::find(ctx.services.db, org, espaceId))
        return spaceNotFound();
    if (menuTables::count(ctx.services.db, org, espaceId) + count.toInteger() > menuTables::kMaxParEspace)
        return errors::validation(
            QStringLiteral("Un espace a au plus %1 tables").arg(menuTables::kMaxParEspace));
    menuTables::add(ctx.services.db, org, espaceId, int(count.toInteger()));
    return jsonResponse(201, menuTables::list(ctx.services.db, org, espaceId, ctx.services.origin));
}

// A table whose orders are not settled stays: without it nothing would
// close them ("Encaisser tout" goes through the table).
HttpResponse deleteTable(RequestContext &ctx) {
    const QString org = ctx.member().organizationId;
    const auto table = menuTables::find(ctx.services.db, org, ctx.param("id"));
    if (!table)
        return errors::resourceNotFound();
    const int actives = menuTables::activeOrderCount(ctx.services.db, org, table->id);
    if (actives > 0)
        return errorResponse(
            409, QStringLiteral("CONFLICT"),
            actives == 1 ? QStringLiteral("Cette table a 1 commande non réglée : encaissez-la ou clôturez "
                                          "la table avant de la supprimer.")
                         : QStringLiteral("Cette table a %1 commandes non réglées : encaissez-les ou "
                                          "clôturez la table avant de la supprimer.")
                               .arg(actives));
    if (!menuTables::remove(ctx.services.db, org, table->id))
        return errors::resourceNotFound();
    return jsonResponse(200, QJsonObject{});
}

QJsonObject tableRef(const menuTables::Table &table) {
    return QJsonObject{{"id", table.id}, {"numero", table.numero}};
}

HttpResponse cloturerTable(RequestContext &ctx) {
    const QString org = ctx.member().organizationId;
    const auto table = menuTables::find(ctx.services.db, org, ctx.param("id"));
    if (!table)
        return errors::resourceNotFound();
    int payees = 0;
    qint64 encaisse = 0;
    for (const QJsonValue &item : menuTables::openOrders(ctx.services.db, org, table->id)) {
        QJsonObject commande = item.toObject();
        const QString statut = commande.value("statut").toString();
        if (!commande.value("payee").toBool() && statut != u"ANNULEE") {
            commande.insert("payee", true);
            commande.insert("statut", QStringLiteral("PAYEE"));
            ++payees;
            // placer() bounds a total; one that is no amount counts as nothing.
            encaisse = amounts::sum(
                encaisse, amounts::read(commande.value("total"), QStringLiteral("total")).value.value_or(0));
        }
        commande.insert("tableCloturee", true);
        menuCommandes().replace(ctx.services.db, org, commande);
    }
    return jsonResponse(200, QJsonObject{{"table", tableRef(*table)},
                                         {"commandesPayees", payees},
                                         {"totalEncaisse", double(encaisse)}});
}

HttpResponse scanTable(RequestContext &ctx) {
    const QString org = ctx.member().organizationId;
    const auto table = menuTables::byToken(ctx.services.db, org, ctx.param("token"));
    if (!table)
        return errors::resourceNotFound();
    const QJsonArray commandes = menuTables::openOrders(ctx.services.db, org, table->id);
    qint64 reste = 0;
    for (const QJsonValue &item : commandes) {
        const QJsonObject commande = item.toObject();
        if (!commande.value("payee").toBool() && commande.value("statut").toString() != u"ANNULEE")
            reste = amounts::sum(
                reste, amounts::read(commande.value("total"), QStringLiteral("total")).value.value_or(0));
    }
    return jsonResponse(
        200,
        QJsonObject{{"table", tableRef(*table)}, {"commandes", commandes}, {"totalARegler", double(reste)}});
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
    if (auto problem = bounds::recordProblem(body)) // every record's own bounds too
        return errors::validation(*problem);
    const QString org = ctx.member().organizationId;
    if (!espaces::find(ctx.services.db, org, espaceId))
        return spaceNotFound();
    return jsonResponse(201, menuProduits::insert(ctx.services.db, org, espaceId, body));
}

HttpResponse patchProduit(RequestContext &ctx) {
    const QString org = ctx.member().organizationId;
    const std::optional<QJsonObject> current = menuProduits::find(ctx.services.db, org, ctx.param("id"));
    if (!current)
        return errors::resourceNotFound();
    QJsonObject updated = *current;
    // Prices stored before they were whole francs do not block a change of
    // something else.
    for (const char *amount : {"prix", "caution"}) {
        if (updated.value(QLatin1String(amount)).isDouble())
            updated.insert(QLatin1String(amount),
                           std::round(updated.value(QLatin1String(amount)).toDouble()));
    }
    const QJsonObject fields = ctx.body();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // Which space and which product stay as they are.
        if (it.key() == u"id" || it.key() == u"espaceId")
            continue;
        if (it.value().isNull())
            updated.remove(it.key());
        else
            updated.insert(it.key(), it.value());
    }
    if (auto problem = menuProduits::problemOf(updated))
        return errors::validation(*problem);
    if (auto problem = bounds::recordProblem(updated))
        return errors::validation(*problem);
    updated.insert("nom", updated.value("nom").toString().trimmed());
    menuProduits::replace(ctx.services.db, org, updated);
    return jsonResponse(200, updated);
}

HttpResponse deleteProduit(RequestContext &ctx) {
    if (!menuProduits::remove(ctx.services.db, ctx.member().organizationId, ctx.param("id")))
        return errors::resourceNotFound();
    return jsonResponse(200, QJsonObject{});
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
    router.add(QStringLiteral("PATCH"), QStringLiteral("/vovad/menu/produits/{id}"), patchProduit,
               management);
    router.add(QStringLiteral("DELETE"), QStringLiteral("/vovad/menu/produits/{id}"), deleteProduit,
               management);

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

    router.add(QStringLiteral("GET"), QStringLiteral("/vovad/menu/tables"), listTables);
    router.add(QStringLiteral("POST"), QStringLiteral("/vovad/menu/tables"), createTables, management);
    router.add(QStringLiteral("DELETE"), QStringLiteral("/vovad/menu/tables/{id}"), deleteTable, management);
    router.add(QStringLiteral("PATCH"), QStringLiteral("/vovad/menu/tables/{id}/cloturer"), cloturerTable,
               service);
    router.add(QStringLiteral("GET"), QStringLiteral("/vovad/menu/scan/{token}"), scanTable, service);
}

} // namespace zelka::server
