// The settings and figures of the digital menu (rules in menureglagesrules.h).
//
// /vovad/menu/promos: the organisation's promo codes, for every space.
//   GET                   management: [{id, code, type, valeur, minCommande,
//                         usageMax, usageCount, actif, createdAt}], oldest first
//   POST {code, type, valeur, minCommande?, usageMax?}
//                         management -> 201 the code; 409 for a code the
//                         organisation already has (in any case)
//   PATCH /{id} {actif}   management -> 200 the code
//   DELETE /{id}          management -> 200 {}
//
// A space's settings, one record each, read whole and written whole:
//   GET|PUT /retrait-config[?espaceId=X] {espaceId, surPlaceActive,
//       emporterActive, livraisonActive, fraisLivraison, zones, whatsapps}
//   GET|PUT /fidelite-config[?espaceId=X] {espaceId, active, seuil,
//       recompensePct, parrainageActive, parrainageBonusPct}
//                         management; a space without a record answers the
//                         defaults; 404 for a space of another organisation
//
// Figures, read by management and the accountant:
//   GET /avis?espaceId=X              the ratings customers left on the
//                                     space's orders
//   GET /analytics?espaceId=X&days=N  the last N days (1 to 366, 30 when
//                                     left out) of the space's orders
#include "core/crypto.h"
#include "espaces/espacestore.h"
#include "http/permissions.h"
#include "http/router.h"
#include "http/slicedread.h"
#include "menu/menureglagesrules.h"
#include "routes.h"

#include <QJsonDocument>
#include <QSqlQuery>
#include <QTimeZone>
#include <QUrlQuery>
#include <functional>

namespace zelka::server {

// Named, not anonymous: the folder is built as one unit, beside the other
// menu routes' own helpers.
namespace menuReglagesRoutes {

constexpr int kMaxEspaceId = 64;
constexpr int kMaxPromos = 500;
// These two names are stored in the "sorte" column and are part of a setting's key. Renaming one
// would leave the records already written unread, and their spaces would answer the defaults
// again.
const QString kRetrait = QStringLiteral("retrait");
const QString kFidelite = QStringLiteral("fidelite");

// Text that does not parse, or holds something other than an object, gives {} rather than an
// error.
QJsonObject parse(const QVariant &text) {
    return QJsonDocument::fromJson(text.toString().toUtf8()).object();
}

QString compact(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

HttpResponse spaceNotFound() {
    return errorResponse(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Espace introuvable"));
}

// The space named `espaceId`, checked to be the caller's.
std::optional<HttpResponse> espaceRefuse(RequestContext &ctx, const QJsonValue &espaceId) {
    // The type is tested because a PUT body can hold anything under "espaceId". Trimming serves to
    // refuse a blank value; the lookup below uses the id as it was sent. An id of 64 characters
    // passes, one of 65 is refused.
    if (!espaceId.isString() || espaceId.toString().trimmed().isEmpty() ||
        espaceId.toString().size() > kMaxEspaceId)
        return errors::validation(
            QStringLiteral("« espaceId » est requis (au plus %1 caractères)").arg(kMaxEspaceId));
    // The lookup takes the caller's organisation, so an unknown space and another organisation's
    // get the same 404.
    if (!espaces::find(ctx.services.db, ctx.member().organizationId, espaceId.toString()))
        return spaceNotFound();
    return std::nullopt;
}

// A missing parameter comes back as an empty string, which espaceRefuse then turns into a
// validation error.
QString espaceDeLaRequete(RequestContext &ctx) {
    return ctx.request.query.queryItemValue(QStringLiteral("espaceId"), QUrl::FullyDecoded);
}

// --- promo codes

std::optional<QJsonObject> promo(Database &db, const QString &org, const QString &id) {
    // The organisation is part of the condition: another organisation's promo id finds no row, and
    // the caller answers as for an unknown id.
    QSqlQuery q = db.exec(QStringLiteral("SELECT data FROM menu_promos WHERE organization_id = ? AND id = ?"),
                          {org, id});
    if (!q.next())
        return std::nullopt;
    return parse(q.value(0));
}

HttpResponse listPromos(RequestContext &ctx) {
    // Read in one go, not in slices, since createPromo stops at kMaxPromos. The rowid settles the
    // order of codes created in the same millisecond.
    QSqlQuery q = ctx.services.db.exec(
        QStringLiteral("SELECT data FROM menu_promos WHERE organization_id = ? ORDER BY created_at, rowid"),
        {ctx.member().organizationId});
    QJsonArray out;
    while (q.next())
        out.append(parse(q.value(0)));
    return jsonResponse(200, out);
}

HttpResponse createPromo(RequestContext &ctx) {
    // The result is either the record to store or, as a string, the message that explains the
    // refusal.
    const auto lu = menuReglages::nouveauPromo(ctx.body());
    if (const auto *problem = std::get_if<QString>(&lu))
        return errors::validation(*problem);
    QJsonObject created = std::get<QJsonObject>(lu);
    const QString org = ctx.member().organizationId;
    Database &db = ctx.services.db;
    // One query answers both checks: how many codes the organisation has, and how many equal the
    // new one. With three codes of which one matches, it gives 3 and 1. For an organisation
    // without codes the sum is NULL, which toInt reads as 0.
    QSqlQuery existing =
        db.exec(QStringLiteral("SELECT COUNT(*), SUM(code = ?) FROM menu_promos WHERE organization_id = ?"),
                {created.value("code").toString(), org});
    // An aggregate without GROUP BY gives one row even when nothing matches, so there is a row to
    // step to.
    existing.next();
    if (existing.value(1).toInt() > 0)
        return errorResponse(409, QStringLiteral("CONFLICT"), QStringLiteral("Ce code existe déjà"));
    // With 499 codes one more is accepted, with 500 it is refused. The duplicate is tested first,
    // so a full organisation still gets 409 for a code it already has.
    if (existing.value(0).toInt() >= kMaxPromos)
        return errors::validation(
            QStringLiteral("Une organisation a au plus %1 codes promo").arg(kMaxPromos));
    // The clock is read once, so that "createdAt" in the record and the created_at column the list
    // is sorted by name the same instant.
    const qint64 now = nowMs();
    created.insert("id", crypto::newId());
    created.insert("createdAt", isoUtc(now));
    // The code is stored twice, in the record and in its own column; the duplicate check above
    // reads the column, so the two must stay equal.
    db.exec(QStringLiteral("INSERT INTO menu_promos (id, organization_id, code, data, created_at)"
                           " VALUES (?, ?, ?, ?, ?)"),
            {created.value("id").toString(), org, created.value("code").toString(), compact(created), now});
    return jsonResponse(201, created);
}

HttpResponse patchPromo(RequestContext &ctx) {
    const QString org = ctx.member().organizationId;
    std::optional<QJsonObject> current = promo(ctx.services.db, org, ctx.param("id"));
    if (!current)
        return errors::resourceNotFound();
    // No other field of the body is read, so a PATCH cannot change a code's value or limits. The
    // number 1 or the text "true" is refused, as is a missing field.
    const QJsonValue actif = ctx.body().value("actif");
    if (!actif.isBool())
        return errors::validation(QStringLiteral("« actif » doit valoir true ou false"));
    current->insert("actif", actif.toBool());
    // The whole record is written back, with the fields read above unchanged around the new
    // "actif".
    ctx.services.db.exec(
        QStringLiteral("UPDATE menu_promos SET data = ? WHERE organization_id = ? AND id = ?"),
        {compact(*current), org, current->value("id").toString()});
    return jsonResponse(200, *current);
}

HttpResponse deletePromo(RequestContext &ctx) {
    QSqlQuery q =
        ctx.services.db.exec(QStringLiteral("DELETE FROM menu_promos WHERE organization_id = ? AND id = ?"),
                             {ctx.member().organizationId, ctx.param("id")});
    // The delete itself tells whether the code existed, without a read beforehand. Repeating the
    // request therefore gets 404.
    if (q.numRowsAffected() == 0)
        return errors::resourceNotFound();
    return jsonResponse(200, QJsonObject{});
}

// --- a space's settings

using Lecture = std::variant<QJsonObject, QString> (*)(const QJsonObject &);

// Serves both kinds of settings: `sorte` picks the record and `defaut` is what a space without one
// answers.
HttpResponse lireReglage(RequestContext &ctx, const QString &sorte, const QJsonObject &defaut) {
    const QString espaceId = espaceDeLaRequete(ctx);
    if (auto refus = espaceRefuse(ctx, espaceId))
        return *refus;
    QSqlQuery q =
        ctx.services.db.exec(QStringLiteral("SELECT data FROM menu_reglages"
                                            " WHERE organization_id = ? AND espace_id = ? AND sorte = ?"),
                             {ctx.member().organizationId, espaceId, sorte});
    // The defaults are answered without being stored, so a space that has saved nothing follows
    // them if they change.
    QJsonObject config = q.next() ? parse(q.value(0)) : defaut;
    config.insert("espaceId", espaceId);
    return jsonResponse(200, config);
}

HttpResponse ecrireReglage(RequestContext &ctx, const QString &sorte, Lecture lecture) {
    const QJsonObject body = ctx.body();
    // The space comes from the body here, whereas a GET names it in the query string.
    if (auto refus = espaceRefuse(ctx, body.value("espaceId")))
        return *refus;
    // `lecture` checks the body and gives the record to store, or the message of the refusal. It
    // runs before the write, so a refused PUT leaves the previous settings in place.
    const auto lu = lecture(body);
    if (const auto *problem = std::get_if<QString>(&lu))
        return errors::validation(*problem);
    QJsonObject config = std::get<QJsonObject>(lu);
    const QString espaceId = body.value("espaceId").toString();
    // The first PUT for a space inserts the record and the later ones replace it whole, with no
    // merging of old fields. The ON CONFLICT clause needs a unique index or primary key on exactly
    // these three columns.
    ctx.services.db.exec(
        QStringLiteral("INSERT INTO menu_reglages (organization_id, espace_id, sorte, data, updated_at)"
                       " VALUES (?, ?, ?, ?, ?) ON CONFLICT (organization_id, espace_id, sorte)"
                       " DO UPDATE SET data = excluded.data, updated_at = excluded.updated_at"),
        {ctx.member().organizationId, espaceId, sorte, compact(config), nowMs()});
    // Added after the record was written, so that the answer names the space just as lireReglage's
    // does.
    config.insert("espaceId", espaceId);
    return jsonResponse(200, config);
}

// --- figures

QFuture<HttpResponse> figures(RequestContext &ctx, const QString &extraWhere, QVariantList extraValues,
                              qint64 since, std::function<QJsonObject(const QJsonArray &)> build) {
    const QString espaceId = espaceDeLaRequete(ctx);
    // The route is deferred, so even an immediate refusal has to be returned as a future.
    if (auto refus = espaceRefuse(ctx, espaceId))
        return QtFuture::makeReadyFuture(*refus);
    SliceQuery query;
    query.table = QStringLiteral("menu_commandes");
    query.columns = QStringLiteral("data");
    // The placeholders are filled in order: organisation, start, space, then extraValues. An
    // extraWhere must therefore begin with " AND" and have its own values in extraValues.
    query.where =
        QStringLiteral("organization_id = ? AND created_at >= ? AND json_extract(data, '$.espaceId') = ?") +
        extraWhere;
    query.values = QVariantList{ctx.member().organizationId, since, espaceId} + extraValues;
    const QList<SliceQuery> queries{query};
    // `build` is captured by value because it runs on a worker thread after this function has
    // returned. For the same reason it must not use ctx or the database. There is one query, hence
    // the rows at index 0.
    return answerFromRows(ctx.services.db, ctx.services.loop, queries, [build](const QList<Rows> &rows) {
        return jsonResponse(200, build(objectsOf(rows.value(0))));
    });
}

QFuture<HttpResponse> avis(RequestContext &ctx) {
    // A start of 0 leaves the period open, so old ratings count too. The extra condition drops
    // unrated orders in SQL, before their records are brought in and parsed.
    return figures(ctx, QStringLiteral(" AND json_extract(data, '$.avisNote') IS NOT NULL"), {}, 0,
                   [](const QJsonArray &commandes) { return menuReglages::avis(commandes); });
}

QFuture<HttpResponse> analytics(RequestContext &ctx) {
    int days = 30;
    const QUrlQuery &query = ctx.request.query;
    // The default of 30 holds when the parameter is absent. An empty "days=" is present but is no
    // number, so it is refused.
    if (query.hasQueryItem(QStringLiteral("days"))) {
        bool ok = false;
        days = query.queryItemValue(QStringLiteral("days")).toInt(&ok);
        if (!ok || days < 1 || days > menuReglages::kMaxJours)
            return QtFuture::makeReadyFuture(
                errors::validation(QStringLiteral("« days » doit être un nombre de jours de 1 à %1")
                                       .arg(menuReglages::kMaxJours)));
    }
    // The conversion to qint64 comes first because 30 days are already 2,592,000,000 ms, more than
    // a 32-bit int holds. The period counts back from the present moment, not from midnight:
    // days=1 reads the last 24 hours.
    const qint64 since = nowMs() - qint64(days) * 24 * 3600 * 1000;
    // The venue's hours: Côte d'Ivoire keeps UTC all year.
    return figures(ctx, QString(), {}, since, [](const QJsonArray &commandes) {
        return menuReglages::analytics(commandes, QTimeZone::utc());
    });
}

} // namespace menuReglagesRoutes

void registerMenuReglagesRoutes(Router &router) {
    using namespace menuReglagesRoutes;
    // Two levels of access: management alone for promo codes and settings, management and the
    // accountant for the figures.
    RouteOptions management;
    management.access = Access::management();
    RouteOptions lecteurs;
    lecteurs.access = Access::managementAnd({roles::comptable});

    const QString promos = QStringLiteral("/vovad/menu/promos");
    router.add(QStringLiteral("GET"), promos, listPromos, management);
    router.add(QStringLiteral("POST"), promos, createPromo, management);
    router.add(QStringLiteral("PATCH"), promos + QStringLiteral("/{id}"), patchPromo, management);
    router.add(QStringLiteral("DELETE"), promos + QStringLiteral("/{id}"), deletePromo, management);

    const QString retrait = QStringLiteral("/vovad/menu/retrait-config");
    // Each lambda ties the shared handler to one kind of setting. The GET and the PUT of a path
    // must name the same `sorte`, or what is saved would not be what is read back.
    router.add(
        QStringLiteral("GET"), retrait,
        [](RequestContext &ctx) { return lireReglage(ctx, kRetrait, menuReglages::retraitParDefaut()); },
        management);
    router.add(
        QStringLiteral("PUT"), retrait,
        [](RequestContext &ctx) { return ecrireReglage(ctx, kRetrait, menuReglages::retraitConfig); },
        management);
    const QString fidelite = QStringLiteral("/vovad/menu/fidelite-config");
    router.add(
        QStringLiteral("GET"), fidelite,
        [](RequestContext &ctx) { return lireReglage(ctx, kFidelite, menuReglages::fideliteParDefaut()); },
        management);
    router.add(
        QStringLiteral("PUT"), fidelite,
        [](RequestContext &ctx) { return ecrireReglage(ctx, kFidelite, menuReglages::fideliteConfig); },
        management);

    // These two handlers return a future, hence addDeferred; the handlers registered above return
    // their response directly.
    router.addDeferred(QStringLiteral("GET"), QStringLiteral("/vovad/menu/avis"), avis, lecteurs);
    router.addDeferred(QStringLiteral("GET"), QStringLiteral("/vovad/menu/analytics"), analytics, lecteurs);
}

} // namespace zelka::server
