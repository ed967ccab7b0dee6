// Who may do what. The owner of an organisation has no role; staff members
// carry one of the roles below. Routes declare an Access and the dispatcher
// checks it after the bearer check.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace zelka::server {

namespace roles {
inline const QString gerant = QStringLiteral("gerant");
inline const QString manager = QStringLiteral("manager");
inline const QString caissier = QStringLiteral("caissier");
inline const QString serveur = QStringLiteral("serveur");
inline const QString securite = QStringLiteral("securite");
inline const QString receptionniste = QStringLiteral("receptionniste");
inline const QString comptable = QStringLiteral("comptable");
inline const QString technicien = QStringLiteral("technicien");

QStringList all(); // every staff role
bool isKnown(const QString &role);
} // namespace roles

// The signed-in member making the request.
struct Caller {
    QString accountId;
    QString organizationId;
    std::optional<QString> role; // nothing: the organisation's owner
    qint64 accessTokenId = 0;
    // One of the service's own administrators (accounts.platform_admin, or
    // an e-mail given with --platform-admin); never a role of an organisation.
    bool platformAdmin = false;
    // Set in a session an administrator opened to view the app as this
    // account ("Voir comme"): that administrator's account id.
    QString viewingAdminId;

    bool isViewing() const { return !viewingAdminId.isEmpty(); }
    bool isOwner() const { return !role.has_value(); }
    // Owner, gérant or manager: may run the organisation.
    bool isManagement() const;
    bool hasRole(const QString &r) const { return role.has_value() && *role == r; }
};

// What a route asks of the caller.
class Access {
  public:
    // Any signed-in member of the organisation.
    static Access anyMember() { return Access(true, {}); }
    // Owner, gérant and manager only.
    static Access management() { return Access(false, {}); }
    // Management plus the given staff roles.
    static Access managementAnd(const QStringList &staffRoles) { return Access(false, staffRoles); }
    // The service's platform administrators only, whatever their role in
    // their own organisation: an owner is refused like any staff member.
    static Access platformAdmin() {
        Access a(false, {});
        a.m_platformAdmin = true;
        return a;
    }

    bool allows(const Caller &caller) const;
    // What a refused caller is told.
    QString deniedMessage() const;

  private:
    Access(bool any, QStringList staff) : m_anyMember(any), m_staffRoles(std::move(staff)) {}
    bool m_anyMember;
    QStringList m_staffRoles;
    bool m_platformAdmin = false;
};

} // namespace zelka::server
