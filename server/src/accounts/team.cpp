/*
 * Stores team members and the invitation codes that let them join. One team_members row serves as
 * both: createInvitation writes it with a code from newCode, findOpenInvitation finds it by that
 * code, and markJoined stamps code_used_at, which turns the invitation into a joined member. A
 * code is live while code_used_at is null and code_expires_at is later than now.
 */
#include "accounts/team.h"

#include "core/crypto.h"
#include "http/http.h"

#include <QRandomGenerator>
#include <QSqlQuery>

namespace zelka::server::team {

namespace {

// readMember reads these columns by index, so their order must change in both places together. The
// trailing space lets callers append a WHERE clause directly.
const QString kMemberSelect =
    QStringLiteral("SELECT id, organization_id, nom, role, telephone, espace_id, code,"
                   " code_expires_at, code_used_at, created_at FROM team_members ");

Member readMember(const QSqlQuery &q) {
    Member m;
    m.id = q.value(0).toString();
    m.organizationId = q.value(1).toString();
    m.nom = q.value(2).toString();
    m.role = q.value(3).toString();
    m.telephone = q.value(4).isNull() ? QString() : q.value(4).toString();
    m.espaceId = q.value(5).isNull() ? QString() : q.value(5).toString();
    m.code = q.value(6).toString();
    m.expiresAt = q.value(7).toLongLong();
    // A NULL code_used_at becomes 0, the value hasJoined() takes as not joined.
    m.joinedAt = q.value(8).isNull() ? 0 : q.value(8).toLongLong();
    m.createdAt = q.value(9).toLongLong();
    return m;
}

// Keeps "none" as NULL in the database; markJoined also depends on it for its COALESCE.
QVariant nullIfEmpty(const QString &text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QString randomCode() {
    // 32 characters and four draws give 32^4 = 1,048,576 codes. bounded() excludes its upper
    // limit, so the index stays within the alphabet.
    static const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString code = QStringLiteral("ZEL-");
    for (int i = 0; i < 4; ++i)
        code.append(alphabet.at(QRandomGenerator::system()->bounded(int(alphabet.size()))));
    return code;
}

// Only live invitations block a code. One that was used or has expired may be drawn again, so
// several rows can share a code and lookups by code must filter on both columns.
bool isCodeTaken(Database &db, const QString &code) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT 1 FROM team_members WHERE code = ?"
                                         " AND code_used_at IS NULL AND code_expires_at > ?"),
                          {code, nowMs()});
    return q.next();
}

} // namespace

QString normaliseCode(const QString &typed) {
    return typed.trimmed().toUpper();
}

std::optional<QString> newCode(Database &db) {
    // About a million codes: a clash is rare and a few draws settle it; the
    // bound only keeps a saturated table from looping for ever.
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QString code = randomCode();
        if (!isCodeTaken(db, code))
            return code;
    }
    return std::nullopt;
}

Member createInvitation(Database &db, const QString &organizationId, const QString &invitedBy,
                        const NewInvitation &invitation, const QString &code, qint64 ttlSeconds) {
    const qint64 now = nowMs();
    Member m;
    m.id = crypto::newId();
    m.organizationId = organizationId;
    m.nom = invitation.nom;
    m.role = invitation.role;
    m.telephone = invitation.telephone;
    m.espaceId = invitation.espaceId;
    m.code = code;
    // The product is computed in 64 bits: 30 days is 2,592,000 seconds, and the 2,592,000,000 ms
    // would not fit a signed 32-bit integer.
    m.expiresAt = now + ttlSeconds * 1000;
    m.createdAt = now;
    db.exec(QStringLiteral("INSERT INTO team_members (id, organization_id, nom, role, telephone, espace_id,"
                           " code, code_expires_at, invited_by, created_at, updated_at)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {m.id, organizationId, m.nom, m.role, nullIfEmpty(m.telephone), nullIfEmpty(m.espaceId), code,
             m.expiresAt, invitedBy, now, now});
    return m;
}

QList<Member> listMembers(Database &db, const QString &organizationId) {
    // rowid settles the order of members created in the same millisecond.
    QSqlQuery q =
        db.exec(kMemberSelect + QStringLiteral("WHERE organization_id = ? ORDER BY created_at, rowid"),
                {organizationId});
    QList<Member> members;
    while (q.next())
        members.append(readMember(q));
    return members;
}

// Filtering by organisation as well as id makes another organisation's member look like one that
// does not exist.
std::optional<Member> findMember(Database &db, const QString &organizationId, const QString &id) {
    QSqlQuery q =
        db.exec(kMemberSelect + QStringLiteral("WHERE organization_id = ? AND id = ?"), {organizationId, id});
    if (!q.next())
        return std::nullopt;
    return readMember(q);
}

// There is no organisation filter: the code is all the joining person has, and the row found tells
// which organisation it belongs to.
std::optional<Member> findOpenInvitation(Database &db, const QString &code) {
    QSqlQuery q = db.exec(kMemberSelect + QStringLiteral("WHERE code = ? AND code_used_at IS NULL"
                                                         " AND code_expires_at > ?"),
                          {code, nowMs()});
    if (!q.next())
        return std::nullopt;
    return readMember(q);
}

// The code_used_at test inside the UPDATE lets one of two competing calls win; the other changes
// no row and gets false. Expiry is not tested again here, so findOpenInvitation must come first.
// An empty telephone binds as NULL, and COALESCE then keeps the number from the invitation.
bool markJoined(Database &db, const QString &memberId, const QString &telephone) {
    const qint64 now = nowMs();
    QSqlQuery q = db.exec(QStringLiteral("UPDATE team_members SET code_used_at = ?, updated_at = ?,"
                                         " telephone = COALESCE(?, telephone)"
                                         " WHERE id = ? AND code_used_at IS NULL"),
                          {now, now, nullIfEmpty(telephone), memberId});
    return q.numRowsAffected() == 1;
}

// Like removeMember, this matches on the id alone, so the caller must first have found the member
// within its own organisation. It changes the team row, not the role held by the account.
void changeRole(Database &db, const QString &memberId, const QString &role) {
    db.exec(QStringLiteral("UPDATE team_members SET role = ?, updated_at = ? WHERE id = ?"),
            {role, nowMs(), memberId});
}

void removeMember(Database &db, const QString &memberId) {
    db.exec(QStringLiteral("DELETE FROM team_members WHERE id = ?"), {memberId});
}

int expireCode(Database &db, const QString &code) {
    const qint64 now = nowMs();
    // With now at 10,000, a code due at 10,500 moves to 9,999 and stops being live at once. A
    // second call within the same millisecond matches nothing, as 9,999 is not greater than 9,999.
    QSqlQuery q = db.exec(QStringLiteral("UPDATE team_members SET code_expires_at = ?"
                                         " WHERE code = ? AND code_used_at IS NULL AND code_expires_at > ?"),
                          {now - 1, code, now - 1});
    return q.numRowsAffected();
}

// The code's expiry matters only until it is used: a joined member stays ACTIVE and actif after
// that date, while a lapsed invitation remains PENDING with actif false. Empty telephone and
// espaceId are left out, not sent as "".
QJsonObject memberJson(const Member &member) {
    QJsonObject json{
        {"id", member.id},
        {"nom", member.nom},
        {"code", member.code},
        {"statut", member.hasJoined() ? QStringLiteral("ACTIVE") : QStringLiteral("PENDING")},
        {"role", member.role},
        // An invitation that ran out without being redeemed no longer counts.
        {"actif", member.hasJoined() || member.expiresAt > nowMs()},
        {"expiresAt", isoUtc(member.expiresAt)},
        {"createdAt", isoUtc(member.createdAt)},
    };
    if (!member.telephone.isEmpty())
        json.insert("telephone", member.telephone);
    if (!member.espaceId.isEmpty())
        json.insert("espaceId", member.espaceId);
    return json;
}

} // namespace zelka::server::team
