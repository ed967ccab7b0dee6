/*
 * Decides whether a caller may use a route: Access::allows() tests the platform flag first, then
 * open membership or management, then the listed staff roles, and deniedMessage() words the
 * refusal.
 */
#include "http/permissions.h"

namespace zelka::server {

namespace roles {
QStringList all() {
    return {gerant, manager, caissier, serveur, securite, receptionniste, comptable, technicien};
}
bool isKnown(const QString &role) {
    return all().contains(role);
}
} // namespace roles

// isOwner() must stay first: an owner has no role, and reading *role would then be undefined.
bool Caller::isManagement() const {
    return isOwner() || *role == roles::gerant || *role == roles::manager;
}

bool Access::allows(const Caller &caller) const {
    if (m_platformAdmin)
        return caller.platformAdmin;
    if (m_anyMember || caller.isManagement())
        return true;
    return caller.role.has_value() && m_staffRoles.contains(*caller.role);
}

QString Access::deniedMessage() const {
    if (m_platformAdmin)
        return QStringLiteral("Action réservée aux administrateurs de la plateforme");
    // A route open to some staff roles is not the manager's alone.
    if (!m_staffRoles.isEmpty())
        return QStringLiteral("Action non autorisée pour votre rôle");
    return QStringLiteral("Action réservée au gérant");
}

} // namespace zelka::server
