/*
 * Reads and writes spaces as whole JSON documents in the espaces table, and their blocked ranges
 * as rows of espace_blocages. The rows' own columns (organization, id, creation time) serve to
 * find and order documents, while what callers receive is rebuilt from the JSON text. Each read,
 * update and delete filters on organization_id, so an id from another organisation behaves like an
 * unknown one. Nothing here validates a record or a range, and remove doesn't consult attachesOf:
 * a caller that wants a deletion refused has to ask for the counts first.
 */
#include "espaces/espacestore.h"

#include "core/crypto.h"
#include "http/http.h"

#include <QJsonDocument>
#include <QSqlQuery>

namespace zelka::server::espaces {

namespace {

// Text that isn't a JSON object gives an empty object rather than an error, so find can return a
// value that holds no keys.
QJsonObject parseObject(const QVariant &text) {
    return QJsonDocument::fromJson(text.toString().toUtf8()).object();
}

QString compact(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Reads columns by position: the SELECT in blocages must keep the order id, espace_id, date_debut,
// date_fin, motif, created_at.
QJsonObject blocageFrom(const QSqlQuery &q) {
    return QJsonObject{
        {"id", q.value(0).toString()},
        {"espaceId", q.value(1).toString()},
        {"dateDebut", isoUtc(q.value(2).toLongLong())},
        {"dateFin", isoUtc(q.value(3).toLongLong())},
        {"motif", q.value(4).toString()},
        {"createdAt", isoUtc(q.value(5).toLongLong())},
    };
}

} // namespace

std::optional<QJsonObject> find(Database &db, const QString &organizationId, const QString &id) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT data FROM espaces WHERE organization_id = ? AND id = ?"),
                          {organizationId, id});
    if (!q.next())
        return std::nullopt;
    return parseObject(q.value(0));
}

QJsonArray list(Database &db, const QString &organizationId) {
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT data FROM espaces WHERE organization_id = ? ORDER BY created_at, rowid"),
        {organizationId});
    QJsonArray out;
    while (q.next())
        out.append(parseObject(q.value(0)));
    return out;
}

QJsonObject insert(Database &db, const QString &organizationId, const QString &accountId,
                   QJsonObject record) {
    const qint64 now = nowMs();
    const QString id = crypto::newId();
    // Overwrites any "id" or "createdAt" already in the record, so the document agrees with the
    // row's own columns.
    record.insert("id", id);
    record.insert("createdAt", isoUtc(now));
    db.exec(QStringLiteral("INSERT INTO espaces (id, organization_id, statut, data, created_by, created_at,"
                           " updated_at) VALUES (?, ?, NULL, ?, ?, ?, ?)"),
            {id, organizationId, compact(record), accountId, now, now});
    return record;
}

// The row is found by the record's own "id". If that is missing or unknown, the UPDATE matches no
// row and the caller isn't told. The created_at column stays as it was, which keeps the space's
// place in list.
void save(Database &db, const QString &organizationId, const QJsonObject &record) {
    db.exec(
        QStringLiteral("UPDATE espaces SET data = ?, updated_at = ? WHERE organization_id = ? AND id = ?"),
        {compact(record), nowMs(), organizationId, record.value("id").toString()});
}

bool remove(Database &db, const QString &organizationId, const QString &id) {
    db.exec(QStringLiteral("DELETE FROM espace_blocages WHERE organization_id = ? AND espace_id = ?"),
            {organizationId, id});
    QSqlQuery q = db.exec(QStringLiteral("DELETE FROM espaces WHERE organization_id = ? AND id = ?"),
                          {organizationId, id});
    // Counts the DELETE on espaces alone; blocked ranges removed just before don't make the result
    // true.
    return q.numRowsAffected() > 0;
}

namespace {
int countOf(Database &db, const QString &sql, const QVariantList &values) {
    QSqlQuery q = db.exec(sql, values);
    return q.next() ? q.value(0).toInt() : 0;
}
} // namespace

// Each count reads what names the space through an index of its table.
Attaches attachesOf(Database &db, const QString &organizationId, const QString &id, qint64 nowMs) {
    Attaches attaches;
    // A reservation without a statut counts as open: coalesce turns NULL into '', which isn't in
    // the list. Without it, NOT IN on NULL would yield NULL and drop the row. upper makes
    // "annulee" match as well.
    attaches.reservations = countOf(
        db,
        QStringLiteral("SELECT COUNT(*) FROM reservations WHERE organization_id = ?"
                       " AND json_extract(data, '$.espaceId') = ?"
                       " AND upper(coalesce(statut, '')) NOT IN ('TERMINE', 'TERMINEE', 'ANNULE', 'ANNULEE')"),
        {organizationId, id});
    attaches.menuProduits =
        countOf(db, QStringLiteral("SELECT COUNT(*) FROM menu_produits WHERE organization_id = ? AND espace_id = ?"),
                {organizationId, id});
    attaches.menuTables =
        countOf(db, QStringLiteral("SELECT COUNT(*) FROM menu_tables WHERE organization_id = ? AND espace_id = ?"),
                {organizationId, id});
    // IS NOT 1 also keeps orders that have no "payee" key, where a plain <> would yield NULL and
    // leave them out. JSON true is extracted as 1. Unlike the reservations above, statut is
    // compared case-sensitively.
    attaches.commandes = countOf(
        db,
        QStringLiteral("SELECT COUNT(*) FROM menu_commandes WHERE organization_id = ?"
                       " AND json_extract(data, '$.espaceId') = ?"
                       " AND json_extract(data, '$.payee') IS NOT 1"
                       " AND coalesce(statut, '') NOT IN ('ANNULEE', 'PAYEE')"),
        {organizationId, id});
    // A link without expires_at stays open indefinitely; one expiring exactly at nowMs is no
    // longer counted.
    attaches.liens = countOf(db,
                             QStringLiteral("SELECT COUNT(*) FROM booking_links WHERE organization_id = ?"
                                            " AND espace_id = ? AND status = 'ACTIVE'"
                                            " AND (expires_at IS NULL OR expires_at > ?)"),
                             {organizationId, id, nowMs});
    return attaches;
}

// Returns reservations of any statut, finished and cancelled included, unlike the count in
// attachesOf.
QList<QJsonObject> reservationsOf(Database &db, const QString &organizationId, const QString &espaceId) {
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT data FROM reservations WHERE organization_id = ?"
                               " AND json_extract(data, '$.espaceId') = ? ORDER BY created_at, rowid"),
                {organizationId, espaceId});
    QList<QJsonObject> out;
    while (q.next())
        out.append(parseObject(q.value(0)));
    return out;
}

QJsonObject insertBlocage(Database &db, const QString &organizationId, const QString &espaceId,
                          const QString &accountId, const BlockedRange &range) {
    const QString id = crypto::newId();
    const qint64 now = nowMs();
    db.exec(
        QStringLiteral("INSERT INTO espace_blocages (id, organization_id, espace_id, date_debut, date_fin,"
                       " motif, created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {id, organizationId, espaceId, range.startMs, range.endMs, range.motif, accountId, now});
    // Same keys as blocageFrom, built from the values just written instead of reading the row
    // back; a field added to one belongs in the other.
    return QJsonObject{{"id", id},
                       {"espaceId", espaceId},
                       {"dateDebut", isoUtc(range.startMs)},
                       {"dateFin", isoUtc(range.endMs)},
                       {"motif", range.motif},
                       {"createdAt", isoUtc(now)}};
}

QJsonArray blocages(Database &db, const QString &organizationId, const QString &espaceId, qint64 fromMs,
                    qint64 toMs) {
    QString sql = QStringLiteral("SELECT id, espace_id, date_debut, date_fin, motif, created_at"
                                 " FROM espace_blocages WHERE organization_id = ? AND espace_id = ?");
    QVariantList values{organizationId, espaceId};
    // One non-zero bound is enough to apply both conditions: fromMs = 1000 with toMs left at 0
    // would match only ranges starting before 1970.
    if (fromMs != 0 || toMs != 0) {
        // The end of a range is inclusive, the end of the window isn't. For the window 1000 to
        // 2000, a range 500–1000 is returned and a range 2000–2500 is not.
        sql += QStringLiteral(" AND date_debut < ? AND date_fin >= ?");
        // toMs goes first because its placeholder comes first in the SQL.
        values << toMs << fromMs;
    }
    QSqlQuery q = db.exec(sql + QStringLiteral(" ORDER BY date_debut, rowid"), values);
    QJsonArray out;
    while (q.next())
        out.append(blocageFrom(q));
    return out;
}

// The blocked range must belong to the named space too: a valid blocageId given with another
// space's id deletes nothing and returns false.
bool removeBlocage(Database &db, const QString &organizationId, const QString &espaceId,
                   const QString &blocageId) {
    QSqlQuery q = db.exec(
        QStringLiteral("DELETE FROM espace_blocages WHERE organization_id = ? AND espace_id = ? AND id = ?"),
        {organizationId, espaceId, blocageId});
    return q.numRowsAffected() > 0;
}

} // namespace zelka::server::espaces
