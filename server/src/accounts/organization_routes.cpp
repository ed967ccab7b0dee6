// /organization/*: the organisation's settings that shape the app.
//   GET/PUT /organization/features  module flags, module key -> boolean
//   GET/PUT /organization/sectors   {"sectors": [sector keys]}, in the owner's order
//   GET/PUT /organization/branding  {"logoUrl": address or null}
// Every member reads them (the app builds its navigation from them); only
// management changes them.
#include "core/database.h"
#include "core/recordbounds.h"
#include "http/http.h"
#include "http/router.h"
#include "routes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QStringList>

#include <optional>

namespace zelka::server {

namespace {

// The keys putFeatures accepts, matched exactly, case included. Reading does not consult this
// list: a stored row whose key is removed from here would still be returned by loadFeatures.
const QStringList &knownFeatures() {
    static const QStringList keys = {
        QStringLiteral("caisse"),        QStringLiteral("reservations"),
        QStringLiteral("controleAcces"), QStringLiteral("encaissementAvance"),
        QStringLiteral("commandeTable"), QStringLiteral("ventesAdditionnelles"),
        QStringLiteral("crm"),           QStringLiteral("devis"),
        QStringLiteral("billetterie"),
    };
    return keys;
}

// The keys readSectors accepts. The list is built on the first call and shared by later ones,
// hence the const reference.
const QStringList &knownSectors() {
    static const QStringList keys = {QStringLiteral("maquis"), QStringLiteral("restaurant"),
                                     QStringLiteral("evenementiel"), QStringLiteral("traiteur"),
                                     QStringLiteral("general")};
    return keys;
}

// Only the flags the organisation has set: the app treats a missing key as
// "on", so an organisation that never chose anything sees every module.
QJsonObject loadFeatures(Database &db, const QString &organizationId) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT feature_key, enabled FROM organization_features"
                                         " WHERE organization_id = ?"),
                          {organizationId});
    QJsonObject flags;
    // The flag is stored as an integer, 0 for off; comparing with 0 turns it back into a JSON
    // boolean.
    while (q.next())
        flags.insert(q.value(0).toString(), q.value(1).toInt() != 0);
    return flags;
}

// Why the change cannot be applied, or empty when it can. Checked in full
// before anything is written, so a bad entry changes nothing.
QString featureChangeError(const QJsonObject &changes) {
    // An empty object is refused rather than answered as a change that did nothing.
    if (changes.isEmpty())
        return QStringLiteral("Aucun module à modifier");
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (!knownFeatures().contains(it.key()))
            return QStringLiteral("Module inconnu : %1").arg(it.key());
        // Only real JSON booleans pass: 1 or "true" is refused. putFeatures relies on this,
        // because toBool() would quietly read such values as false and switch the module off.
        if (!it.value().isBool())
            return QStringLiteral("La valeur du module %1 doit être true ou false").arg(it.key());
    }
    return {};
}

// The organisation is taken from the calling member, not from the request's path or body, so a
// caller reads the flags of their own organisation. The other handlers here do the same.
HttpResponse getFeatures(RequestContext &ctx) {
    return jsonResponse(200, loadFeatures(ctx.services.db, ctx.member().organizationId));
}

// Merges the given flags into the stored ones: a module the body does not name keeps its row. With
// devis stored as off, a body of {"crm": false} adds a row for crm, and the answer then lists both
// as false.
HttpResponse putFeatures(RequestContext &ctx) {
    const QJsonObject changes = ctx.body();
    if (const QString error = featureChangeError(changes); !error.isEmpty())
        return errors::validation(error);
    Database &db = ctx.services.db;
    const QString organizationId = ctx.member().organizationId;
    const qint64 now = nowMs();
    // The upsert needs a unique key on (organization_id, feature_key); a second change to the same
    // module then overwrites its row instead of adding another. All rows of one request share the
    // same updated_at.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        db.exec(QStringLiteral("INSERT INTO organization_features (organization_id, feature_key, enabled,"
                               " updated_at) VALUES (?, ?, ?, ?)"
                               " ON CONFLICT (organization_id, feature_key)"
                               " DO UPDATE SET enabled = excluded.enabled, updated_at = excluded.updated_at"),
                {organizationId, it.key(), it.value().toBool() ? 1 : 0, now});
    return jsonResponse(200, loadFeatures(db, organizationId));
}

// Rows come back by position, the index putSectors gave them, since SQL promises no order without
// ORDER BY. An organisation with no rows gets an empty list, not null.
QJsonObject sectorsJson(Database &db, const QString &organizationId) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT sector FROM organization_sectors"
                                         " WHERE organization_id = ? ORDER BY position"),
                          {organizationId});
    QJsonArray sectors;
    while (q.next())
        sectors.append(q.value(0).toString());
    return QJsonObject{{"sectors", sectors}};
}

// The sector keys in the order given, each once; nothing when the list is
// not a list of known keys.
std::optional<QStringList> readSectors(const QJsonObject &body, QString *error) {
    // A missing key gives an undefined value, which is not an array, so it is refused like any
    // other wrong type.
    const QJsonValue value = body.value("sectors");
    if (!value.isArray()) {
        *error = QStringLiteral("« sectors » doit être une liste");
        return std::nullopt;
    }
    // An empty list passes and comes back as an empty QStringList, which is different from
    // nullopt: putSectors then clears the organisation's sectors.
    QStringList keys;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isString()) {
            *error = QStringLiteral("Chaque métier doit être un texte");
            return std::nullopt;
        }
        if (!knownSectors().contains(item.toString())) {
            *error = QStringLiteral("Métier inconnu : %1").arg(item.toString());
            return std::nullopt;
        }
        // A repeat is skipped without an error and the first place wins: maquis, traiteur, maquis
        // becomes maquis, traiteur.
        if (!keys.contains(item.toString()))
            keys.append(item.toString());
    }
    return keys;
}

HttpResponse getSectors(RequestContext &ctx) {
    return jsonResponse(200, sectorsJson(ctx.services.db, ctx.member().organizationId));
}

// Replaces the whole list, unlike putFeatures, which merges. The body is read in full before the
// DELETE, so a refused list leaves the stored one as it was.
HttpResponse putSectors(RequestContext &ctx) {
    QString error;
    const std::optional<QStringList> keys = readSectors(ctx.body(), &error);
    if (!keys)
        return errors::validation(error);
    Database &db = ctx.services.db;
    const QString organizationId = ctx.member().organizationId;
    db.exec(QStringLiteral("DELETE FROM organization_sectors WHERE organization_id = ?"), {organizationId});
    // Positions restart at 0 and follow the cleaned list, so they have no gaps where repeats were
    // dropped.
    for (qsizetype i = 0; i < keys->size(); ++i)
        db.exec(QStringLiteral(
                    "INSERT INTO organization_sectors (organization_id, position, sector) VALUES (?, ?, ?)"),
                {organizationId, qint64(i), keys->at(i)});
    return jsonResponse(200, sectorsJson(db, organizationId));
}

QJsonObject brandingJson(Database &db, const QString &organizationId) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT logo_url FROM organizations WHERE id = ?"), {organizationId});
    // An organisation without a row and one whose logo_url is NULL both end as a null QVariant,
    // and so as a JSON null.
    const QVariant logo = q.next() ? q.value(0) : QVariant();
    return QJsonObject{{"logoUrl", logo.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(logo.toString())}};
}

HttpResponse getBranding(RequestContext &ctx) {
    return jsonResponse(200, brandingJson(ctx.services.db, ctx.member().organizationId));
}

// The logo's address: a web picture (http or https), or null or "" to remove it.
HttpResponse putBranding(RequestContext &ctx) {
    // An absent logoUrl is undefined, neither text nor null, and is refused; removing the logo
    // takes an explicit null or "".
    const QJsonValue value = ctx.body().value("logoUrl");
    if (!value.isString() && !value.isNull())
        return errors::validation(QStringLiteral("« logoUrl » doit être une adresse ou null"));
    // toString() on null gives an empty text, so from here null, "" and a text of spaces all mean
    // removal and skip the address check.
    const QString url = value.toString().trimmed();
    if (!url.isEmpty() && !bounds::isWebAddress(url))
        return errors::validation(QStringLiteral("Adresse de logo invalide"));
    Database &db = ctx.services.db;
    const QString organizationId = ctx.member().organizationId;
    // Removal is stored as SQL NULL rather than as an empty text, which brandingJson would report
    // as "" instead of null.
    db.exec(QStringLiteral("UPDATE organizations SET logo_url = ? WHERE id = ?"),
            {url.isEmpty() ? QVariant() : QVariant(url), organizationId});
    return jsonResponse(200, brandingJson(db, organizationId));
}

} // namespace

// The handlers have internal linkage, so this function is how the router reaches them. The reads
// are added with the default RouteOptions; each write needs the management options, and without
// them it would fall back to those defaults.
void registerOrganizationRoutes(Router &router) {
    RouteOptions management;
    management.access = Access::management();

    router.add(QStringLiteral("GET"), QStringLiteral("/organization/features"), getFeatures);
    router.add(QStringLiteral("PUT"), QStringLiteral("/organization/features"), putFeatures, management);
    router.add(QStringLiteral("GET"), QStringLiteral("/organization/sectors"), getSectors);
    router.add(QStringLiteral("PUT"), QStringLiteral("/organization/sectors"), putSectors, management);
    router.add(QStringLiteral("GET"), QStringLiteral("/organization/branding"), getBranding);
    router.add(QStringLiteral("PUT"), QStringLiteral("/organization/branding"), putBranding, management);
}

} // namespace zelka::server
