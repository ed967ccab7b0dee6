/*
 * Builds and runs the SQL for tables that keep each record as JSON text in "data", beside a few
 * columns used to find and sort it. listQuery and fieldsQuery only describe a read, for the sliced
 * reader to run, while the methods that take a Database execute at once. Every statement on
 * existing rows is limited to one organisation. The "statut" column repeats the field of the same
 * name in the JSON, so create and replace write both together.
 */
#include "core/jsonrecords.h"

#include "core/crypto.h"
#include "http/http.h"

#include <QJsonDocument>
#include <QSqlQuery>

namespace zelka::server {

namespace {
// Text that is not a JSON object gives an empty object, not an error.
QJsonObject parseObject(const QVariant &text) {
    return QJsonDocument::fromJson(text.toString().toUtf8()).object();
}
} // namespace

// The values must stay in the order of the question marks in "where": the organisation first, then
// the statut. An empty statut adds no condition, so records whose column is NULL are listed too.
SliceQuery JsonRecordTable::listQuery(const QString &organizationId, const QString &statut) const {
    SliceQuery query{
        m_table, QStringLiteral("data"), QStringLiteral("organization_id = ?"), {organizationId}};
    if (!statut.isEmpty()) {
        query.where += QStringLiteral(" AND statut = ?");
        query.values.append(statut);
    }
    return query;
}

SliceQuery JsonRecordTable::fieldsQuery(const QString &organizationId, const QStringList &keys) const {
    Q_ASSERT(keys.size() >= 2); // with one path, SQLite gives the value itself, not an array
    QStringList paths;
    // The keys become part of the SQL text itself and are not bound, which is why they have to be
    // constants of the caller.
    for (const QString &key : keys)
        paths << QStringLiteral("'$.%1'").arg(key);
    // Reuses the organisation condition and replaces only what is selected. Keys a and b give
    // json_extract(data, '$.a', '$.b'), and a record {"a":1,"c":2} then yields [1,null].
    SliceQuery query = listQuery(organizationId);
    query.columns = QStringLiteral("json_extract(data, %1)").arg(paths.join(QStringLiteral(", ")));
    // SQLite parses the whole record to take the fields out: a slice is
    // bounded by the records it parses, not by the few bytes it gives.
    query.cost = QStringLiteral("length(data)");
    return query;
}

// Needs the same keys in the same order as fieldsQuery had, since values are matched by position:
// [1,null] with keys a and b becomes {"a":1}. Each row gives one object, even an empty one.
QJsonArray JsonRecordTable::objectsWithFields(const Rows &rows, const QStringList &keys) {
    QJsonArray out;
    for (const QVariantList &row : rows) {
        const QJsonArray values = QJsonDocument::fromJson(row.value(0).toString().toUtf8()).array();
        QJsonObject record;
        for (qsizetype i = 0; i < keys.size() && i < values.size(); ++i) {
            if (!values[i].isNull())
                record.insert(keys[i], values[i]);
        }
        out.append(record);
    }
    return out;
}

QJsonArray JsonRecordTable::ofReservation(Database &db, const QString &organizationId,
                                          const QString &reservationId) const {
    // The rowid settles the order of records created in the same millisecond. With a single path
    // json_extract gives the plain value, so it compares directly with the bound id.
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT data FROM %1 WHERE organization_id = ?"
                               " AND json_extract(data, '$.reservationId') = ? ORDER BY created_at, rowid")
                    .arg(m_table),
                {organizationId, reservationId});
    QJsonArray out;
    while (q.next())
        out.append(parseObject(q.value(0)));
    return out;
}

std::optional<QJsonObject> JsonRecordTable::find(Database &db, const QString &organizationId,
                                                 const QString &id) const {
    // An id that belongs to another organisation gives the same answer as one that does not exist.
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT data FROM %1 WHERE organization_id = ? AND id = ?").arg(m_table),
                {organizationId, id});
    if (!q.next())
        return std::nullopt;
    return parseObject(q.value(0));
}

QJsonObject JsonRecordTable::create(Database &db, const QString &organizationId, const QString &accountId,
                                    QJsonObject body, const QString &defaultStatut) const {
    // Read once, so that "createdAt" in the JSON and the created_at column name the same instant.
    const qint64 now = nowMs();
    const QString id = crypto::newId();
    // Inserting replaces any "id" or "createdAt" the client sent.
    body.insert("id", id);
    body.insert("createdAt", isoUtc(now));
    const QJsonValue statutValue = body.value("statut");
    // A statut that is empty or not a string counts as missing here; the number 3, for instance,
    // is replaced by the default when there is one.
    if ((!statutValue.isString() || statutValue.toString().isEmpty()) && !defaultStatut.isEmpty())
        body.insert("statut", defaultStatut);
    // Read again because the default may just have been inserted. If it is still not a string, the
    // column gets NULL while the JSON keeps what was sent.
    const QJsonValue statut = body.value("statut");

    db.exec(QStringLiteral(
                "INSERT INTO %1 (id, organization_id, statut, data, created_by, created_at, updated_at)"
                " VALUES (?, ?, ?, ?, ?, ?, ?)")
                .arg(m_table),
            {id, organizationId, statut.isString() ? QVariant(statut.toString()) : QVariant(),
             QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)), accountId, now, now});
    return body;
}

// Overwrites the whole JSON and merges nothing, so the caller passes the complete record, usually
// one taken from find and changed. The created_by and created_at columns stay as they were.
bool JsonRecordTable::replace(Database &db, const QString &organizationId, const QJsonObject &record) const {
    const QJsonValue statut = record.value("statut");
    QSqlQuery q =
        db.exec(QStringLiteral(
                    "UPDATE %1 SET statut = ?, data = ?, updated_at = ? WHERE organization_id = ? AND id = ?")
                    .arg(m_table),
                {statut.isString() ? QVariant(statut.toString()) : QVariant(),
                 QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)), nowMs(),
                 organizationId, record.value("id").toString()});
    return q.numRowsAffected() > 0;
}

} // namespace zelka::server
