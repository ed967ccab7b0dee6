/*
 * Checks a menu product sent as JSON and keeps it in the menu_produits table. The whole record
 * lives as compact JSON in the data column; "ordre" is also copied to a column of its own so that
 * SQL can sort on it. insert() and replace() do not check what they write, so problemOf() has to
 * accept the record first. Reads and writes by id also match the organization, so an id from
 * another organization finds nothing.
 */
#include "menu/menuproduitstore.h"

#include "bounds/text_bounds.h"
#include "core/crypto.h"
#include "core/recordbounds.h"
#include "http/http.h"

#include <QJsonDocument>
#include <QSqlQuery>

#include <cmath>

namespace zelka::server::menuProduits {

namespace {

const QStringList kCategories{"entree", "plat", "grillade", "accompagnement", "boisson", "dessert", "autre"};
const QStringList kTypes{"VENTE", "LOCATION"};
constexpr int kMaxName = 200;
// Read from the shared text bounds at compile time, so this check follows the limit set there for
// the route.
constexpr int kMaxDescription = textbounds::textBound("POST", "/vovad/menu/produits", "description");
// Stops the build if the lookup yields no usable bound, instead of leaving a limit that would
// refuse any real description.
static_assert(kMaxDescription > 0);
constexpr int kMaxImages = 10;
constexpr int kMaxOptions = 50;
// A double because wholeIn() compares doubles; whole numbers of this size are held exactly.
constexpr double kMaxFcfa = 100'000'000;
constexpr double kMaxStock = 10'000'000;

// Treats null like a missing key, so a client may send null for an optional field.
bool absent(const QJsonValue &value) {
    return value.isUndefined() || value.isNull();
}

// Both ends are included. 12 and 12.0 pass; 12.5 fails the trunc test, and the text "12" is not a
// number at all. A missing value fails too, so callers test absent() first when the field is
// optional.
bool wholeIn(const QJsonValue &value, double max) {
    const double n = value.toDouble(-1);
    return value.isDouble() && std::isfinite(n) && n >= 0 && n <= max && n == std::trunc(n);
}

std::optional<QString> imagesProblem(const QJsonValue &value) {
    if (absent(value))
        return std::nullopt;
    const QJsonArray images = value.toArray();
    // toArray() gives an empty list for anything that is not an array, so the size alone would
    // accept a string or an object; isArray() is what refuses them.
    if (!value.isArray() || images.size() > kMaxImages)
        return QStringLiteral("« images » doit être une liste d'au plus %1 adresses").arg(kMaxImages);
    for (const QJsonValue &image : images)
        if (!image.isString() || !bounds::isWebAddress(image.toString()))
            return QStringLiteral("Chaque image doit être une adresse http(s)");
    return std::nullopt;
}

constexpr int kMaxChoix = 100;

// A name of spaces alone is refused, but the length is taken with outer spaces included.
bool nomCourt(const QJsonValue &value) {
    return value.isString() && !value.toString().trimmed().isEmpty() && value.toString().size() <= kMaxName;
}

// A group of options as the menu's form writes it: {nom, type "single" or
// "multi", min, max, choix: [{nom, prix}]}; the public menu prices a
// customer's choices from it, so a choice's price is a whole amount.
std::optional<QString> optionsProblem(const QJsonValue &value) {
    if (absent(value))
        return std::nullopt;
    if (!value.isArray() || value.toArray().size() > kMaxOptions)
        return QStringLiteral("« options » doit être une liste d'au plus %1 groupes").arg(kMaxOptions);
    for (const QJsonValue &item : value.toArray()) {
        const QJsonObject groupe = item.toObject();
        // toObject() on a non-object is merely empty, so reading the group before testing it does
        // no harm.
        if (!item.isObject() || !nomCourt(groupe.value("nom")))
            return QStringLiteral("Chaque groupe d'options a un nom (au plus %1 caractères)").arg(kMaxName);
        const QJsonValue type = groupe.value("type");
        // Compared as JSON values, so the type must be exactly one of these two strings; a missing
        // or null type is accepted.
        if (!absent(type) && type != QJsonValue(QStringLiteral("single")) &&
            type != QJsonValue(QStringLiteral("multi")))
            return QStringLiteral("Le type d'un groupe d'options vaut single ou multi");
        // Each bound is optional and checked on its own, with the same ceiling as the number of
        // choices.
        for (const char *borne : {"min", "max"})
            if (!absent(groupe.value(QLatin1String(borne))) &&
                !wholeIn(groupe.value(QLatin1String(borne)), kMaxChoix))
                return QStringLiteral("« %1 » d'un groupe d'options est un entier de 0 à %2")
                    .arg(QLatin1String(borne))
                    .arg(kMaxChoix);
        const QJsonValue choix = groupe.value("choix");
        // An empty list is refused here, unlike "images" or "options" themselves, which may be
        // empty.
        if (!choix.isArray() || choix.toArray().isEmpty() || choix.toArray().size() > kMaxChoix)
            return QStringLiteral("Chaque groupe d'options a de 1 à %1 choix").arg(kMaxChoix);
        for (const QJsonValue &c : choix.toArray()) {
            if (!c.isObject() || !nomCourt(c.toObject().value("nom")))
                return QStringLiteral("Chaque choix a un nom (au plus %1 caractères)").arg(kMaxName);
            const QJsonValue prix = c.toObject().value("prix");
            // A choice may leave its price out, but one that is given follows the same
            // whole-amount rule as the product's.
            if (!absent(prix) && !wholeIn(prix, kMaxFcfa))
                return QStringLiteral("Le prix d'un choix est un montant entier de 0 à %1 FCFA")
                    .arg(qint64(kMaxFcfa));
        }
    }
    return std::nullopt;
}

// Text that is not a JSON object yields an empty object rather than an error.
QJsonObject parseObject(const QVariant &text) {
    return QJsonDocument::fromJson(text.toString().toUtf8()).object();
}

QString compact(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

// Returns the first problem met, or nullopt when the record may be stored. "nom" and "prix" are
// required; the other fields are checked only when present, and keys not named here pass
// unchecked.
std::optional<QString> problemOf(const QJsonObject &body) {
    const QJsonValue nom = body.value("nom");
    if (!nom.isString() || nom.toString().trimmed().isEmpty() || nom.toString().size() > kMaxName)
        return QStringLiteral("« nom » est requis (au plus %1 caractères)").arg(kMaxName);
    // Whole francs, as every amount: the franc has no subunit in use.
    if (!wholeIn(body.value("prix"), kMaxFcfa))
        return QStringLiteral("« prix » doit être un montant entier de 0 à %1 FCFA").arg(qint64(kMaxFcfa));
    const QJsonValue description = body.value("description");
    if (!absent(description) && (!description.isString() || description.toString().size() > kMaxDescription))
        return QStringLiteral("« description » doit être un texte d'au plus %1 caractères")
            .arg(kMaxDescription);
    // Length alone says nothing about control characters, hence this second check. A missing
    // description reads as "" here.
    if (auto problem =
            bounds::controlProblem(QStringLiteral("description"), description.toString(), bounds::Text::Note))
        return problem;
    const QJsonValue categorie = body.value("categorie");
    // A value that is not a string reads as "", which is not in the list, so a number is refused
    // without a type test of its own.
    if (!absent(categorie) && !kCategories.contains(categorie.toString()))
        return QStringLiteral("« categorie » doit valoir %1").arg(kCategories.join(QStringLiteral(", ")));
    if (auto problem = imagesProblem(body.value("images")))
        return problem;
    if (!absent(body.value("disponible")) && !body.value("disponible").isBool())
        return QStringLiteral("« disponible » doit valoir true ou false");
    const QJsonValue type = body.value("typeArticle");
    if (!absent(type) && !kTypes.contains(type.toString()))
        return QStringLiteral("« typeArticle » doit valoir VENTE ou LOCATION");
    if (!absent(body.value("caution")) && !wholeIn(body.value("caution"), kMaxFcfa))
        return QStringLiteral("« caution » doit être un montant entier de 0 à %1 FCFA").arg(qint64(kMaxFcfa));
    if (!absent(body.value("stock")) && !wholeIn(body.value("stock"), kMaxStock))
        return QStringLiteral("« stock » doit être un nombre entier de 0 à %1").arg(qint64(kMaxStock));
    if (auto problem = optionsProblem(body.value("options")))
        return problem;
    if (!absent(body.value("ordre")) && !wholeIn(body.value("ordre"), 1'000'000))
        return QStringLiteral("« ordre » doit être un nombre entier positif");
    return std::nullopt;
}

QJsonArray list(Database &db, const QString &organizationId, const QString &espaceId) {
    // Products with the same "ordre" fall back to creation time, then to rowid, so the list keeps
    // a stable order even for rows created in the same millisecond.
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT data FROM menu_produits WHERE organization_id = ? AND espace_id = ?"
                               " ORDER BY ordre, created_at, rowid"),
                {organizationId, espaceId});
    QJsonArray out;
    while (q.next())
        out.append(parseObject(q.value(0)));
    return out;
}

// Returns the record exactly as stored, with its new id. An "id" in the body is overwritten, and
// "espaceId" is dropped from the JSON because the column holds it.
QJsonObject insert(Database &db, const QString &organizationId, const QString &espaceId, QJsonObject record) {
    const qint64 now = nowMs();
    const QString id = crypto::newId();
    record.remove("espaceId");
    record.insert("id", id);
    record.insert("nom", record.value("nom").toString().trimmed());
    // Without an "ordre" the column gets 0, which places the product ahead of those numbered from
    // 1. The same clock reading fills both timestamps.
    db.exec(
        QStringLiteral("INSERT INTO menu_produits (id, organization_id, espace_id, ordre, data, created_at,"
                       " updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {id, organizationId, espaceId, record.value("ordre").toInt(0), compact(record), now, now});
    return record;
}

// nullopt covers both an unknown id and one that belongs to another organization.
std::optional<QJsonObject> find(Database &db, const QString &organizationId, const QString &id) {
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT data FROM menu_produits WHERE organization_id = ? AND id = ?"),
                {organizationId, id});
    if (!q.next())
        return std::nullopt;
    return parseObject(q.value(0));
}

// Overwrites the whole JSON, so the caller must pass the complete record, "id" included: a field
// left out is lost. The space and the creation time stay as they were, and an id that matches no
// row changes nothing and reports nothing.
void replace(Database &db, const QString &organizationId, const QJsonObject &record) {
    db.exec(QStringLiteral("UPDATE menu_produits SET ordre = ?, data = ?, updated_at = ?"
                           " WHERE organization_id = ? AND id = ?"),
            {record.value("ordre").toInt(0), compact(record), nowMs(), organizationId,
             record.value("id").toString()});
}

// True only when a row was deleted, so removing the same product a second time returns false.
bool remove(Database &db, const QString &organizationId, const QString &id) {
    QSqlQuery q = db.exec(QStringLiteral("DELETE FROM menu_produits WHERE organization_id = ? AND id = ?"),
                          {organizationId, id});
    return q.numRowsAffected() > 0;
}

} // namespace zelka::server::menuProduits
