#include "billetterie/billetteriestore.h"

#include "core/crypto.h"
#include "http/http.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>

namespace zelka::server::billetterie {

namespace {

const QString kSelect = QStringLiteral("SELECT id, titre, lieu, date_vovad, actif, token, types, created_at"
                                       " FROM billetterie_events WHERE organization_id = ?");

QJsonObject eventFrom(const QSqlQuery &q) {
    QJsonObject event{{"id", q.value(0).toString()},
                      {"titre", q.value(1).toString()},
                      {"actif", q.value(4).toBool()},
                      {"token", q.value(5).toString()},
                      {"types", QJsonDocument::fromJson(q.value(6).toByteArray()).array()},
                      {"createdAt", isoUtc(q.value(7).toLongLong())}};
    if (!q.value(2).isNull())
        event.insert("lieu", q.value(2).toString());
    if (!q.value(3).isNull())
        event.insert("dateVovad", q.value(3).toString());
    return event;
}

// "BLT-" and 16 characters of the cryptographic source: short enough to type
// at a gate, far too many to guess.
QString newTicketCode() {
    QString code = QString::fromLatin1(
        crypto::randomBytes(12).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    return QStringLiteral("BLT-") + code.toUpper().replace(u'-', u'X').replace(u'_', u'Y');
}

} // namespace

QList<QJsonObject> events(Database &db, const QString &organizationId) {
    QSqlQuery q =
        db.exec(kSelect + QStringLiteral(" ORDER BY created_at DESC, rowid DESC"), {organizationId});
    QList<QJsonObject> out;
    while (q.next())
        out.append(eventFrom(q));
    return out;
}

std::optional<QJsonObject> find(Database &db, const QString &organizationId, const QString &id) {
    QSqlQuery q = db.exec(kSelect + QStringLiteral(" AND id = ?"), {organizationId, id});
    if (!q.next())
        return std::nullopt;
    return eventFrom(q);
}

QJsonObject create(Database &db, const QString &organizationId, const QString &accountId,
                   const QJsonObject &event, const QString &token) {
    const QString id = crypto::newId();
    const qint64 now = nowMs();
    const QByteArray types = QJsonDocument(event.value("types").toArray()).toJson(QJsonDocument::Compact);
    const QJsonValue lieu = event.value("lieu");
    const QJsonValue date = event.value("dateVovad");
    db.exec(
        QStringLiteral("INSERT INTO billetterie_events (id, organization_id, titre, lieu, date_vovad, actif,"
                       " token, types, created_by, created_at, updated_at)"
                       " VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?)"),
        {id, organizationId, event.value("titre").toString(),
         lieu.isString() ? QVariant(lieu.toString()) : QVariant(),
         date.isString() ? QVariant(date.toString()) : QVariant(), token, QString::fromUtf8(types), accountId,
         now, now});
    return *find(db, organizationId, id);
}

bool setActive(Database &db, const QString &organizationId, const QString &id, bool actif) {
    QSqlQuery q = db.exec(QStringLiteral("UPDATE billetterie_events SET actif = ?, updated_at = ?"
                                         " WHERE organization_id = ? AND id = ?"),
                          {actif ? 1 : 0, nowMs(), organizationId, id});
    return q.numRowsAffected() > 0;
}

qint64 soldOfType(Database &db, const QString &eventId, int typeIndex) {
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT COUNT(*) FROM billetterie_tickets WHERE event_id = ? AND type_index = ?"),
        {eventId, typeIndex});
    return q.next() ? q.value(0).toLongLong() : 0;
}

QJsonObject sell(Database &db, const QString &organizationId, const QString &eventId, int typeIndex,
                 const QString &acheteurNom, qint64 prix) {
    const QString code = newTicketCode();
    db.exec(QStringLiteral(
                "INSERT INTO billetterie_tickets (id, organization_id, event_id, type_index,"
                " acheteur_nom, code_qr, prix, statut, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {crypto::newId(), organizationId, eventId, typeIndex, acheteurNom, code, prix,
             QStringLiteral("VALIDE"), nowMs()});
    return {{"acheteurNom", acheteurNom}, {"codeQr", code}, {"statut", "VALIDE"}, {"prix", prix}};
}

QJsonObject present(Database &db, const QJsonObject &stored, const QString &origin, bool withTickets) {
    QJsonObject event = stored;
    const QString id = event.value("id").toString();
    event.insert("url", origin + QStringLiteral("/billet/") + event.value("token").toString());
    QJsonArray types = event.value("types").toArray();
    QList<qint64> sold(types.size(), 0);
    qint64 vendus = 0;
    qint64 revenu = 0;
    QSqlQuery q = db.exec(QStringLiteral("SELECT type_index, COUNT(*), SUM(prix) FROM billetterie_tickets"
                                         " WHERE event_id = ? GROUP BY type_index"),
                          {id});
    while (q.next()) {
        const int index = q.value(0).toInt();
        if (index >= 0 && index < sold.size())
            sold[index] = q.value(1).toLongLong();
        vendus += q.value(1).toLongLong();
        revenu += q.value(2).toLongLong();
    }
    for (int i = 0; i < types.size(); ++i) {
        QJsonObject type = types.at(i).toObject();
        type.insert("vendus", sold.at(i));
        types[i] = type;
    }
    event.insert("types", types);
    event.insert("vendus", vendus);
    event.insert("revenu", revenu);
    if (withTickets) {
        QJsonArray tickets;
        QSqlQuery t =
            db.exec(QStringLiteral("SELECT acheteur_nom, code_qr, statut, prix FROM billetterie_tickets"
                                   " WHERE event_id = ? ORDER BY created_at, rowid"),
                    {id});
        while (t.next())
            tickets.append(QJsonObject{{"acheteurNom", t.value(0).toString()},
                                       {"codeQr", t.value(1).toString()},
                                       {"statut", t.value(2).toString()},
                                       {"prix", t.value(3).toLongLong()}});
        event.insert("tickets", tickets);
    }
    return event;
}

} // namespace zelka::server::billetterie
