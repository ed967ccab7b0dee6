#include "core/jsonrecords.h"

#include "core/crypto.h"
#include "http/http.h"

#include <QJsonDocument>
#include <QSqlQuery>

namespace zelka::server {

namespace {
QJsonObject parseObject(const QVariant &text) {
    return QJsonDocument::fromJson(text.toString().toUtf8()).object();
}
} // namespace

SliceQuery JsonRecordTable::listQuery(const QString &organizationId, const QString &statut) const {
    SliceQuery query{
        m_table, QStringLiteral("data"), QStringLiteral("organization_id = ?"), {organizationId}};
    if (!statut.isEmpty()) {
        query.where += QStringLiteral(" AND statut = ?");
        query.values.append(statut);
    }
    return query;
}

QJsonArray JsonRecordTable::ofReservation(Database &db, const QString &organizationId,
                                          const QString &reservationId) const {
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
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT data FROM %1 WHERE organization_id = ? AND id = ?").arg(m_table),
                {organizationId, id});
    if (!q.next())
        return std::nullopt;
    return parseObject(q.value(0));
}

QJsonObject JsonRecordTable::create(Database &db, const QString &organizationId, const QString &accountId,
                                    QJsonObject body, const QString &defaultStatut) const {
    const qint64 now = nowMs();
    const QString id = crypto::newId();
    body.insert("id", id);
    body.insert("createdAt", isoUtc(now));
    const QJsonValue statutValue = body.value("statut");
    if ((!statutValue.isString() || statutValue.toString().isEmpty()) && !defaultStatut.isEmpty())
        body.insert("statut", defaultStatut);
    const QJsonValue statut = body.value("statut");

    db.exec(QStringLiteral(
                "INSERT INTO %1 (id, organization_id, statut, data, created_by, created_at, updated_at)"
                " VALUES (?, ?, ?, ?, ?, ?, ?)")
                .arg(m_table),
            {id, organizationId, statut.isString() ? QVariant(statut.toString()) : QVariant(),
             QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)), accountId, now, now});
    return body;
}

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
