/*
 * Keeps the tables of a space and works out from the menu orders whether each is occupied. That
 * status is not stored: list() derives it through activeOrderCount(), which itself filters what
 * openOrders() reads. Each query is limited to the organisation passed in, so an id or token of
 * another organisation finds nothing.
 */
#include "menu/menutablestore.h"

#include "core/crypto.h"
#include "http/http.h"

#include <QJsonDocument>
#include <QSqlQuery>

namespace zelka::server::menuTables {

namespace {
// Reads the columns by position, so the SELECTs that feed it must keep the order id, espace_id,
// numero, token. The query must already stand on a row.
Table tableOf(QSqlQuery &q) {
    return Table{q.value(0).toString(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toString()};
}

// Either the "payee" flag or the status is enough to settle an order. A missing flag reads as
// false, and any status other than these two counts as active.
bool active(const QJsonObject &commande) {
    const QString statut = commande.value("statut").toString();
    return !commande.value("payee").toBool() && statut != u"ANNULEE" && statut != u"PAYEE";
}
} // namespace

// The path brings its own leading slash, so `origin` must not end with one.
QString menuUrl(const QString &origin, const QString &token) {
    return origin + QStringLiteral("/menu/") + token;
}

QJsonArray openOrders(Database &db, const QString &organizationId, const QString &tableId) {
    // An order without a table extracts as NULL and does not match. The rowid settles orders
    // created at the same instant.
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT data FROM menu_commandes WHERE organization_id = ?"
                               " AND json_extract(data, '$.table.id') = ? ORDER BY created_at, rowid"),
                {organizationId, tableId});
    QJsonArray out;
    while (q.next()) {
        const QJsonObject commande = QJsonDocument::fromJson(q.value(0).toString().toUtf8()).object();
        // Paid and cancelled orders stay in the list until they are marked closed; a missing mark
        // means still open.
        if (!commande.value("tableCloturee").toBool())
            out.append(commande);
    }
    return out;
}

int activeOrderCount(Database &db, const QString &organizationId, const QString &tableId) {
    int actives = 0;
    for (const QJsonValue &commande : openOrders(db, organizationId, tableId))
        actives += active(commande.toObject()) ? 1 : 0;
    return actives;
}

QJsonArray list(Database &db, const QString &organizationId, const QString &espaceId, const QString &origin) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT id, espace_id, numero, token FROM menu_tables"
                                         " WHERE organization_id = ? AND espace_id = ? ORDER BY numero"),
                          {organizationId, espaceId});
    QJsonArray out;
    while (q.next()) {
        const Table t = tableOf(q);
        // Runs one more query for each table listed.
        const int actives = activeOrderCount(db, organizationId, t.id);
        out.append(QJsonObject{{"id", t.id},
                               {"numero", t.numero},
                               {"menuUrl", menuUrl(origin, t.token)},
                               {"statut", actives > 0 ? "OCCUPEE" : "LIBRE"},
                               {"commandesActives", actives}});
    }
    return out;
}

int count(Database &db, const QString &organizationId, const QString &espaceId) {
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT COUNT(*) FROM menu_tables WHERE organization_id = ? AND espace_id = ?"),
        {organizationId, espaceId});
    return q.next() ? q.value(0).toInt() : 0;
}

void add(Database &db, const QString &organizationId, const QString &espaceId, int n) {
    QSqlQuery q = db.exec(
        QStringLiteral(
            "SELECT COALESCE(MAX(numero), 0) FROM menu_tables WHERE organization_id = ? AND espace_id = ?"),
        {organizationId, espaceId});
    // An empty space gives 0, so its first table is number 1. With tables 1, 2 and 5, adding two
    // gives 6 and 7: gaps are not filled, but the number of a removed last table is used again,
    // with a new id and token.
    int numero = q.next() ? q.value(0).toInt() : 0;
    for (int i = 0; i < n; ++i)
        db.exec(QStringLiteral(
                    "INSERT INTO menu_tables (id, organization_id, espace_id, numero, token, created_at)"
                    " VALUES (?, ?, ?, ?, ?, ?)"),
                {crypto::newId(), organizationId, espaceId, ++numero, crypto::newToken(), nowMs()});
}

std::optional<Table> find(Database &db, const QString &organizationId, const QString &id) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT id, espace_id, numero, token FROM menu_tables"
                                         " WHERE organization_id = ? AND id = ?"),
                          {organizationId, id});
    if (!q.next())
        return std::nullopt;
    return tableOf(q);
}

std::optional<Table> byToken(Database &db, const QString &organizationId, const QString &token) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT id, espace_id, numero, token FROM menu_tables"
                                         " WHERE organization_id = ? AND token = ?"),
                          {organizationId, token});
    if (!q.next())
        return std::nullopt;
    return tableOf(q);
}

// False when no such table exists in the organisation. Open orders are not looked at here;
// activeOrderCount() tells a caller whether there are any left to settle.
bool remove(Database &db, const QString &organizationId, const QString &id) {
    QSqlQuery q = db.exec(QStringLiteral("DELETE FROM menu_tables WHERE organization_id = ? AND id = ?"),
                          {organizationId, id});
    return q.numRowsAffected() > 0;
}

} // namespace zelka::server::menuTables
