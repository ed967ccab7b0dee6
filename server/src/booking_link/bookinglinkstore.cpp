/*
 * Stores booking links and each space's deposit flag, and turns link rows into JSON. Every link
 * read selects kColumns and goes through linkFrom, which works out the shown status from the clock
 * and prefers the space's current name to the saved one. insertLink draws an unused code, writes
 * the row and reads it back through link. openPublicLink finds a link by code alone, counts the
 * view and passes on only the fields meant for a customer.
 */
#include "booking_link/bookinglinkstore.h"

#include "booking_link/bookingrules.h"
#include "core/crypto.h"
#include "espaces/espacestore.h"
#include "http/http.h"

#include <QHash>
#include <QSqlQuery>

namespace zelka::server::booking {

namespace {

// linkFrom reads these by position, from id at 0 to created_at at 12, so a change of order here
// must be matched there. openPublicLink appends organization_id and reads it at 13.
const QString kColumns = QStringLiteral(
    "id, espace_id, espace_nom, code, mode, status, prefill_nom, prefill_tel, expires_at, deposit_amount,"
    " view_count, usage_count, created_at");

// Unambiguous when read aloud or typed from a poster: no 0/O, no 1/I.
QString newCode() {
    // The 32 characters divide 256 exactly, so the modulo below favours none of them: a byte of
    // 200 gives 200 % 32 = 8, the letter J.
    static const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    const QByteArray bytes = crypto::randomBytes(10);
    // Where char is signed, byte 200 would read as -56 and give a negative index without the cast.
    QString code;
    for (const char byte : bytes)
        code += alphabet.at(static_cast<unsigned char>(byte) % alphabet.size());
    return code;
}

// The query must already stand on a row. A space missing from the map falls back to the name saved
// with the link, and requireDeposit has no column of its own: it is true when deposit_amount is
// not null.
QJsonObject linkFrom(const QSqlQuery &q, const QHash<QString, QString> &spaceNames, const QString &origin) {
    const QString espaceId = q.value(1).toString();
    const QString code = q.value(3).toString();
    const bool deposit = !q.value(9).isNull();
    return QJsonObject{
        {"id", q.value(0).toString()},
        {"espaceId", espaceId},
        {"espaceNom", spaceNames.value(espaceId, q.value(2).toString())},
        {"code", code},
        {"url", origin + QStringLiteral("/reserver/") + code},
        {"mode", q.value(4).toString()},
        {"status", shownStatus(q.value(5).toString(), q.value(8), nowMs())},
        {"prefillClientNom", textOrNull(q.value(6))},
        {"prefillClientTel", textOrNull(q.value(7))},
        {"expiresAt",
         q.value(8).isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(isoUtc(q.value(8).toLongLong()))},
        {"requireDeposit", deposit},
        {"depositAmount", deposit ? QJsonValue(q.value(9).toDouble()) : QJsonValue(QJsonValue::Null)},
        {"viewCount", q.value(10).toLongLong()},
        {"usageCount", q.value(11).toLongLong()},
        {"createdAt", isoUtc(q.value(12).toLongLong())},
    };
}

QHash<QString, QString> spaceNames(Database &db, const QString &organizationId) {
    QHash<QString, QString> names;
    for (const QJsonValue &space : espaces::list(db, organizationId))
        names.insert(space["id"].toString(), space["nom"].toString());
    return names;
}

// An empty prefill is stored as NULL, which textOrNull later gives out as JSON null.
QVariant nullable(const QString &text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

QJsonArray links(Database &db, const QString &organizationId, const QString &origin) {
    const auto names = spaceNames(db, organizationId);
    // rowid settles the order of links created in the same millisecond.
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM booking_links WHERE organization_id = ?"
                                         " ORDER BY created_at DESC, rowid DESC")
                              .arg(kColumns),
                          {organizationId});
    QJsonArray out;
    while (q.next())
        out.append(linkFrom(q, names, origin));
    return out;
}

std::optional<QJsonObject> link(Database &db, const QString &organizationId, const QString &id,
                                const QString &origin) {
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT %1 FROM booking_links WHERE organization_id = ? AND id = ?").arg(kColumns),
        {organizationId, id});
    if (!q.next())
        return std::nullopt;
    return linkFrom(q, spaceNames(db, organizationId), origin);
}

QJsonObject insertLink(Database &db, const QString &organizationId, const QString &accountId,
                       const NewLink &link, const QString &origin) {
    const QString id = crypto::newId();
    const qint64 now = nowMs();
    QString code = newCode();
    // The check spans all organisations, because the public page has nothing but the code to find
    // a link by.
    while (db.exec(QStringLiteral("SELECT 1 FROM booking_links WHERE code = ?"), {code}).next())
        code = newCode();
    db.exec(
        QStringLiteral("INSERT INTO booking_links (id, organization_id, espace_id, espace_nom, code, mode,"
                       " status, prefill_nom, prefill_tel, expires_at, deposit_amount, created_by,"
                       " created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {id, organizationId, link.espaceId, link.espaceNom, code, link.mode, kActive,
         nullable(link.prefillNom), nullable(link.prefillTel),
         link.expiresAtMs ? QVariant(*link.expiresAtMs) : QVariant(),
         link.depositAmount ? QVariant(*link.depositAmount) : QVariant(), accountId, now, now});
    // The row was just written under this id, so the result is dereferenced directly. The
    // booking:: prefix is needed because the parameter link hides the function.
    return *booking::link(db, organizationId, id, origin);
}

// The current status is not looked at here: the caller decides first whether the move is allowed.
// An id from another organisation matches no row.
void setLinkStatus(Database &db, const QString &organizationId, const QString &id, const QString &status) {
    db.exec(QStringLiteral(
                "UPDATE booking_links SET status = ?, updated_at = ? WHERE organization_id = ? AND id = ?"),
            {status, nowMs(), organizationId, id});
}

std::optional<PublicLink> openPublicLink(Database &db, const QString &code) {
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT %1, organization_id FROM booking_links WHERE code = ?").arg(kColumns), {code});
    if (!q.next())
        return std::nullopt;
    const QJsonObject record = linkFrom(q, spaceNames(db, q.value(13).toString()), QString());
    // The view counts whatever the link's status, since the caller judges that only afterwards.
    db.exec(QStringLiteral("UPDATE booking_links SET view_count = view_count + 1 WHERE code = ?"), {code});
    // Fields are picked by name, so one added to linkFrom stays out of the public page until it is
    // listed here.
    QJsonObject fields;
    for (const char *key : {"code", "espaceNom", "mode", "prefillClientNom", "prefillClientTel", "expiresAt",
                            "requireDeposit", "depositAmount"})
        fields.insert(QLatin1String(key), record.value(QLatin1String(key)));
    return PublicLink{fields, record.value("status").toString()};
}

bool depositRequired(Database &db, const QString &organizationId, const QString &espaceId) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT acompte_obligatoire FROM booking_space_config"
                                         " WHERE organization_id = ? AND espace_id = ?"),
                          {organizationId, espaceId});
    // A space with no settings row reads as false.
    return q.next() && q.value(0).toBool();
}

void setDepositRequired(Database &db, const QString &organizationId, const QString &espaceId, bool required) {
    // The upsert keeps one row per organisation and space, so setting the flag again overwrites
    // it; this relies on a unique key over that pair.
    db.exec(
        QStringLiteral("INSERT INTO booking_space_config (organization_id, espace_id, acompte_obligatoire,"
                       " updated_at) VALUES (?, ?, ?, ?) ON CONFLICT (organization_id, espace_id)"
                       " DO UPDATE SET acompte_obligatoire = excluded.acompte_obligatoire,"
                       " updated_at = excluded.updated_at"),
        {organizationId, espaceId, required ? 1 : 0, nowMs()});
}

} // namespace zelka::server::booking
