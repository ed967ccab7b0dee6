// /vovad/pos/produits: each cash register's product catalogue.
//   GET    ?caisseId=X             every member: the register's products, oldest first
//   POST                           management: {caisseId, nom, categorie, prix, stock?, imageUrl?} -> 201
//   POST   /bulk-import            management and the till staff: {caisseId, produits: [...]}
//                                  -> {imported}, all or nothing (a request is one
//                                  transaction); a product whose name the register
//                                  already has is skipped, so an import sent twice
//                                  adds nothing the second time
//   POST   /import-menu            management and the till staff: {espaceId, caisseId}
//                                  -> {imported}: the space's digital menu copied onto
//                                  the register, skipping names it already has; 404
//                                  for a space of another organisation
//   PATCH  /{id}                   management: any field; {ajoutStock: n} adds n to the stock
//                                  as stored now. The till staff change the stock only
//                                  through their sales (decrement-stock)
//   POST   /{id}/decrement-stock   management and the till staff: {quantite} -> the product,
//                                  its stock lowered by that much (never below 0) in
//                                  one statement, so sales from two devices both count;
//                                  a product whose stock is not counted is unchanged
//   POST   /{id}/restore-stock     management and the till staff: {quantite} -> the product,
//                                  its stock raised by that much where it is stored (at
//                                  most 10 000 000): what a cancelled sale gives back; a
//                                  product whose stock is not counted is unchanged
//   DELETE /{id}                   management
#include "core/crypto.h"
#include "core/database.h"
#include "core/recordbounds.h"
#include "espaces/espacestore.h"
#include "http/router.h"
#include "http/slicedread.h"
#include "menu/menuproduitstore.h"
#include "routes.h"

#include <QJsonArray>
#include <QSqlQuery>
#include <QUrl>

#include <cmath>

namespace zelka::server {

namespace {

const QStringList kCategories{"ticket", "boisson", "nourriture", "service", "autre"};
constexpr int kMaxName = 200;
constexpr int kMaxCaisseId = 64;
constexpr int kMaxEspaceId = 64;
constexpr double kMaxPrix = 100'000'000;
constexpr qint64 kMaxStock = 10'000'000;
constexpr int kMaxImport = 500;

const QString kProduitColumns = QStringLiteral("id, nom, categorie, prix, stock, image_url");
const QString kProduitSelect = QStringLiteral("SELECT ") + kProduitColumns +
                               QStringLiteral(" FROM pos_produits WHERE organization_id = ?");

// A product from its row (the columns above), on any thread.
QJsonObject present(const QVariantList &row) {
    QJsonObject produit{{"id", row.value(0).toString()},
                        {"nom", row.value(1).toString()},
                        {"categorie", row.value(2).toString()},
                        {"prix", row.value(3).toDouble()}};
    if (!row.value(4).isNull())
        produit.insert("stock", row.value(4).toLongLong());
    if (!row.value(5).toString().isEmpty())
        produit.insert("imageUrl", row.value(5).toString());
    return produit;
}

QJsonObject present(const QSqlQuery &q) {
    QVariantList row;
    for (int i = 0; i < 6; ++i)
        row.append(q.value(i));
    return present(row);
}

std::optional<QJsonObject> findProduit(Database &db, const QString &org, const QString &id) {
    QSqlQuery q = db.exec(kProduitSelect + QStringLiteral(" AND id = ?"), {org, id});
    if (!q.next())
        return std::nullopt;
    return present(q);
}

// The checked fields of a product, as stored.
struct Fields {
    QString nom;
    QString categorie = QStringLiteral("autre");
    double prix = 0;
    QVariant stock;    // null: not counted
    QVariant imageUrl; // null: none
};

std::optional<QString> caisseProblem(const QJsonValue &value) {
    const QString id = value.toString();
    if (!value.isString() || id.trimmed().isEmpty() || id.size() > kMaxCaisseId)
        return QStringLiteral("« caisseId » est requis (au plus %1 caractères)").arg(kMaxCaisseId);
    return std::nullopt;
}

std::optional<QString> readNom(const QJsonValue &value, Fields &out) {
    const QString nom = value.toString().trimmed();
    if (!value.isString() || nom.isEmpty() || nom.size() > kMaxName)
        return QStringLiteral("« nom » est requis (au plus %1 caractères)").arg(kMaxName);
    out.nom = nom;
    return std::nullopt;
}

std::optional<QString> readCategorie(const QJsonValue &value, Fields &out) {
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!kCategories.contains(value.toString()))
        return QStringLiteral("« categorie » doit valoir ticket, boisson, nourriture, service ou autre");
    out.categorie = value.toString();
    return std::nullopt;
}

std::optional<QString> readPrix(const QJsonValue &value, Fields &out) {
    const double prix = value.toDouble(-1);
    // Whole francs, as every amount: the franc has no subunit in use.
    if (!value.isDouble() || !(prix >= 0 && prix <= kMaxPrix) || prix != std::trunc(prix))
        return QStringLiteral("« prix » doit être un montant entier de 0 à %1 FCFA").arg(qint64(kMaxPrix));
    out.prix = prix;
    return std::nullopt;
}

std::optional<QString> readStock(const QJsonValue &value, Fields &out) {
    if (value.isUndefined() || value.isNull()) {
        out.stock = QVariant();
        return std::nullopt;
    }
    const double stock = value.toDouble(-1);
    if (!value.isDouble() || stock != std::trunc(stock) || stock < 0 || stock > kMaxStock)
        return QStringLiteral("« stock » doit être un nombre entier de 0 à %1").arg(kMaxStock);
    out.stock = qint64(stock);
    return std::nullopt;
}

std::optional<QString> readImage(const QJsonValue &value, Fields &out) {
    if (value.isUndefined() || value.isNull() || (value.isString() && value.toString().isEmpty())) {
        out.imageUrl = QVariant();
        return std::nullopt;
    }
    if (!value.isString() || !bounds::isWebAddress(value.toString()))
        return QStringLiteral("« imageUrl » doit être une adresse http(s)");
    out.imageUrl = value.toString();
    return std::nullopt;
}

std::optional<QString> readProduit(const QJsonObject &body, Fields &out) {
    for (const auto &problem : {readNom(body.value("nom"), out), readCategorie(body.value("categorie"), out),
                                readPrix(body.value("prix"), out), readStock(body.value("stock"), out),
                                readImage(body.value("imageUrl"), out)})
        if (problem)
            return problem;
    return std::nullopt;
}

QString insertProduit(Database &db, const QString &org, const QString &caisseId, const Fields &f) {
    const QString id = crypto::newId();
    const qint64 now = nowMs();
    db.exec(
        QStringLiteral("INSERT INTO pos_produits (id, organization_id, caisse_id, nom, categorie, prix,"
                       " stock, image_url, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {id, org, caisseId, f.nom, f.categorie, f.prix, f.stock, f.imageUrl, now, now});
    return id;
}

// A register may hold tens of thousands of products: read a slice at a
// time and written out on a worker.
QFuture<HttpResponse> listProduits(RequestContext &ctx) {
    const QString caisseId = ctx.request.query.queryItemValue(QStringLiteral("caisseId"), QUrl::FullyDecoded);
    if (auto problem = caisseProblem(caisseId))
        return QtFuture::makeReadyFuture(errors::validation(*problem));
    const SliceQuery query{QStringLiteral("pos_produits"),
                           kProduitColumns,
                           QStringLiteral("organization_id = ? AND caisse_id = ?"),
                           {ctx.member().organizationId, caisseId}};
    return answerFromRows(ctx.services.db, ctx.services.loop, {query}, [](const QList<Rows> &rows) {
        QJsonArray out;
        for (const QVariantList &row : rows.value(0))
            out.append(present(row));
        return jsonResponse(200, out);
    });
}

HttpResponse createProduit(RequestContext &ctx) {
    const QJsonObject body = ctx.body();
    if (auto problem = caisseProblem(body.value("caisseId")))
        return errors::validation(*problem);
    Fields fields;
    if (auto problem = readProduit(body, fields))
        return errors::validation(*problem);
    const QString org = ctx.member().organizationId;
    const QString id = insertProduit(ctx.services.db, org, body.value("caisseId").toString(), fields);
    return jsonResponse(201, *findProduit(ctx.services.db, org, id));
}

// lower(nom) as the index pos_produits_nom has it, so the look-up is by index.
bool registerHasName(Database &db, const QString &org, const QString &caisseId, const QString &nom) {
    return db
        .exec(QStringLiteral("SELECT 1 FROM pos_produits WHERE organization_id = ? AND caisse_id = ?"
                             " AND lower(nom) = lower(?)"),
              {org, caisseId, nom})
        .next();
}

// Stores the products the register does not have yet (by name); how many were added.
int addMissing(Database &db, const QString &org, const QString &caisseId, const QList<Fields> &produits) {
    int added = 0;
    for (const Fields &fields : produits) {
        if (registerHasName(db, org, caisseId, fields.nom))
            continue;
        insertProduit(db, org, caisseId, fields);
        ++added;
    }
    return added;
}

HttpResponse bulkImport(RequestContext &ctx) {
    const QJsonObject body = ctx.body();
    if (auto problem = caisseProblem(body.value("caisseId")))
        return errors::validation(*problem);
    const QJsonArray items = body.value("produits").toArray();
    if (!body.value("produits").isArray() || items.size() > kMaxImport)
        return errors::validation(
            QStringLiteral("« produits » doit être une liste d'au plus %1 produits").arg(kMaxImport));
    // Every product is checked before any is stored: an import is taken whole or not at all.
    QList<Fields> produits;
    for (const QJsonValue &item : items) {
        Fields fields;
        if (!item.isObject())
            return errors::validation(QStringLiteral("Chaque produit doit être un objet"));
        if (auto problem = readProduit(item.toObject(), fields))
            return errors::validation(*problem);
        produits.append(fields);
    }
    const int imported =
        addMissing(ctx.services.db, ctx.member().organizationId, body.value("caisseId").toString(), produits);
    return jsonResponse(200, QJsonObject{{"imported", imported}});
}

// The register's category for a menu's: every dish is food, drinks stay drinks.
QString categorieOfMenu(const QString &menuCategorie) {
    if (menuCategorie == QLatin1String("boisson") || menuCategorie == QLatin1String("autre"))
        return menuCategorie;
    return menuCategorie.isEmpty() ? QStringLiteral("autre") : QStringLiteral("nourriture");
}

// The products a space's menu sells, as register products. Rented items
// (a price per event and a deposit) are not till products, and a menu's
// stock counts rented units, so the register starts with its own uncounted.
QList<Fields> menuItemsOf(Database &db, const QString &org, const QString &espaceId) {
    QList<Fields> produits;
    for (const QJsonValue &value : menuProduits::list(db, org, espaceId)) {
        const QJsonObject item = value.toObject();
        if (item.value("typeArticle").toString() == QLatin1String("LOCATION"))
            continue;
        Fields fields;
        fields.nom = item.value("nom").toString().trimmed();
        fields.categorie = categorieOfMenu(item.value("categorie").toString());
        // A menu priced before prices were whole francs comes in rounded.
        fields.prix = std::round(item.value("prix").toDouble());
        const QString image = item.value("images").toArray().first().toString();
        if (!image.isEmpty())
            fields.imageUrl = image;
        produits.append(fields);
    }
    return produits;
}

HttpResponse importMenu(RequestContext &ctx) {
    const QJsonObject body = ctx.body();
    const QString espaceId = body.value("espaceId").toString();
    if (!body.value("espaceId").isString() || espaceId.trimmed().isEmpty() || espaceId.size() > kMaxEspaceId)
        return errors::validation(
            QStringLiteral("« espaceId » est requis (au plus %1 caractères)").arg(kMaxEspaceId));
    if (auto problem = caisseProblem(body.value("caisseId")))
        return errors::validation(*problem);
    Database &db = ctx.services.db;
    const QString org = ctx.member().organizationId;
    if (!espaces::find(db, org, espaceId))
        return errorResponse(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Espace introuvable"));
    const int imported =
        addMissing(db, org, body.value("caisseId").toString(), menuItemsOf(db, org, espaceId));
    return jsonResponse(200, QJsonObject{{"imported", imported}});
}

// "ajoutStock": units delivered, added to the stock as it stands now, so a
// sale recorded since the sender last read the product is kept. A stock not
// counted so far starts at the quantity added.
std::optional<QString> applyAjout(const QJsonObject &body, QJsonObject &merged) {
    if (!body.contains("ajoutStock"))
        return std::nullopt;
    const QJsonValue ajout = body.value("ajoutStock");
    const double n = ajout.toDouble(-1);
    if (body.contains("stock"))
        return QStringLiteral("« ajoutStock » et « stock » ne vont pas ensemble");
    if (!ajout.isDouble() || n != std::trunc(n) || n < 1 || n > kMaxStock)
        return QStringLiteral("« ajoutStock » doit être un nombre entier de 1 à %1").arg(kMaxStock);
    merged.remove("ajoutStock");
    merged.insert("stock", merged.value("stock").toDouble(0) + n);
    return std::nullopt;
}

HttpResponse patchProduit(RequestContext &ctx) {
    const QJsonObject body = ctx.body();
    Database &db = ctx.services.db;
    const QString org = ctx.member().organizationId;
    const std::optional<QJsonObject> current = findProduit(db, org, ctx.param("id"));
    if (!current)
        return errors::resourceNotFound();
    QJsonObject merged = *current;
    // A price stored before prices were whole francs does not block a change
    // of something else.
    merged.insert("prix", std::round(merged.value("prix").toDouble()));
    for (auto it = body.begin(); it != body.end(); ++it)
        merged.insert(it.key(), it.value());
    if (auto problem = applyAjout(body, merged))
        return errors::validation(*problem);
    Fields fields;
    if (auto problem = readProduit(merged, fields))
        return errors::validation(*problem);
    db.exec(
        QStringLiteral("UPDATE pos_produits SET nom = ?, categorie = ?, prix = ?, stock = ?, image_url = ?,"
                       " updated_at = ? WHERE organization_id = ? AND id = ?"),
        {fields.nom, fields.categorie, fields.prix, fields.stock, fields.imageUrl, nowMs(), org,
         ctx.param("id")});
    return jsonResponse(200, *findProduit(db, org, ctx.param("id")));
}

// A sale lowers the stock where it is stored, not from a copy the device
// read earlier: two tills selling the same product never undo each other.
HttpResponse decrementStock(RequestContext &ctx) {
    const QJsonValue value = ctx.body().value("quantite");
    const double quantite = value.toDouble(-1);
    if (!value.isDouble() || quantite != std::trunc(quantite) || quantite < 1 || quantite > kMaxStock)
        return errors::validation(
            QStringLiteral("« quantite » doit être un nombre entier de 1 à %1").arg(kMaxStock));
    Database &db = ctx.services.db;
    const QString org = ctx.member().organizationId;
    if (!findProduit(db, org, ctx.param("id")))
        return errors::resourceNotFound();
    db.exec(QStringLiteral("UPDATE pos_produits SET stock = MAX(0, stock - ?), updated_at = ?"
                           " WHERE organization_id = ? AND id = ? AND stock IS NOT NULL"),
            {qint64(quantite), nowMs(), org, ctx.param("id")});
    return jsonResponse(200, *findProduit(db, org, ctx.param("id")));
}

// A cancelled sale gives its units back where the stock is stored, so a
// sale made meanwhile on another till still counts.
HttpResponse restoreStock(RequestContext &ctx) {
    const QJsonValue value = ctx.body().value("quantite");
    const double quantite = value.toDouble(-1);
    if (!value.isDouble() || quantite != std::trunc(quantite) || quantite < 1 || quantite > kMaxStock)
        return errors::validation(
            QStringLiteral("« quantite » doit être un nombre entier de 1 à %1").arg(kMaxStock));
    Database &db = ctx.services.db;
    const QString org = ctx.member().organizationId;
    if (!findProduit(db, org, ctx.param("id")))
        return errors::resourceNotFound();
    db.exec(QStringLiteral("UPDATE pos_produits SET stock = MIN(?, stock + ?), updated_at = ?"
                           " WHERE organization_id = ? AND id = ? AND stock IS NOT NULL"),
            {qint64(kMaxStock), qint64(quantite), nowMs(), org, ctx.param("id")});
    return jsonResponse(200, *findProduit(db, org, ctx.param("id")));
}

HttpResponse deleteProduit(RequestContext &ctx) {
    QSqlQuery q =
        ctx.services.db.exec(QStringLiteral("DELETE FROM pos_produits WHERE organization_id = ? AND id = ?"),
                             {ctx.member().organizationId, ctx.param("id")});
    if (q.numRowsAffected() == 0)
        return errors::resourceNotFound();
    return jsonResponse(200, QJsonObject{});
}

} // namespace

void registerPosProduitRoutes(Router &router) {
    RouteOptions management;
    management.access = Access::management();
    RouteOptions till;
    till.access = Access::managementAnd({roles::caissier, roles::serveur});
    RouteOptions readers;
    readers.access = Access::managementAnd({roles::caissier, roles::serveur, roles::comptable});
    const QString base = QStringLiteral("/vovad/pos/produits");
    router.addDeferred(QStringLiteral("GET"), base, listProduits, readers);
    router.add(QStringLiteral("POST"), base, createProduit, management);
    router.add(QStringLiteral("POST"), base + QStringLiteral("/bulk-import"), bulkImport, till);
    router.add(QStringLiteral("POST"), base + QStringLiteral("/import-menu"), importMenu, till);
    // Counting the stock, restocking or no longer counting it is the management's:
    // the till only takes its sales off.
    router.add(QStringLiteral("PATCH"), base + QStringLiteral("/{id}"), patchProduit, management);
    router.add(QStringLiteral("POST"), base + QStringLiteral("/{id}/decrement-stock"), decrementStock, till);
    router.add(QStringLiteral("POST"), base + QStringLiteral("/{id}/restore-stock"), restoreStock, till);
    router.add(QStringLiteral("DELETE"), base + QStringLiteral("/{id}"), deleteProduit, management);
}

} // namespace zelka::server
