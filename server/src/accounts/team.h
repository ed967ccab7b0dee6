// The organisation's team: each member starts as an invitation with a code
// ("ZEL-" and four characters) that the member redeems once, within 30 days,
// to get an account with the member's role. A member's id is also the id of
// the account that redeeming creates.
#pragma once

#include "core/database.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace zelka::server::team {

struct Member {
    QString id;
    QString organizationId;
    QString nom;
    QString role;
    QString telephone; // empty when unknown
    QString espaceId;  // empty when none
    QString code;
    qint64 expiresAt = 0; // of the code, ms
    qint64 joinedAt = 0;  // 0 while the code is not redeemed
    qint64 createdAt = 0;

    bool hasJoined() const { return joinedAt != 0; }
};

struct NewInvitation {
    QString nom;
    QString role;
    QString telephone;
    QString espaceId;
};

// The code as the member may type it: surrounding spaces and case do not matter.
QString normaliseCode(const QString &typed);

// A random code, "ZEL-" and four characters from an alphabet without look-alikes
// (no 0/O, no 1/I), that no live invitation holds. Nothing when none was found.
std::optional<QString> newCode(Database &db);

Member createInvitation(Database &db, const QString &organizationId, const QString &invitedBy,
                        const NewInvitation &invitation, const QString &code, qint64 ttlSeconds);

QList<Member> listMembers(Database &db, const QString &organizationId);
std::optional<Member> findMember(Database &db, const QString &organizationId, const QString &id);

// The member whose code is unused and unexpired.
std::optional<Member> findOpenInvitation(Database &db, const QString &code);

// Uses the code up. False when it was used meanwhile.
bool markJoined(Database &db, const QString &memberId, const QString &telephone);

void changeRole(Database &db, const QString &memberId, const QString &role);
void removeMember(Database &db, const QString &memberId);

// Makes a code expired now (tests); returns how many invitations changed.
int expireCode(Database &db, const QString &code);

// {id, nom, code, statut, role, telephone?, espaceId?, actif, expiresAt, createdAt}
QJsonObject memberJson(const Member &member);

} // namespace zelka::server::team
