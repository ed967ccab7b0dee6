#include "permissions.h"

namespace zelka::server {

namespace roles {
QStringList all() {
    return {gerant, manager, caissier, serveur, securite, receptionniste, comptable, technicien};
}
bool isKnown(const QString &role) {
    return all().contains(role);
}
} // namespace roles

bool Caller::isManagement() const {
    return isOwner() || *role == roles::gerant || *role == roles::manager;
}

bool Access::allows(const Caller &caller) const {
    if (m_anyMember || caller.isManagement())
        return true;
    return caller.role.has_value() && m_staffRoles.contains(*caller.role);
}

QString Access::deniedMessage() const {
    // Every route that can refuse someone is one that management runs.
    return QStringLiteral("Action réservée au gérant");
}

} // namespace zelka::server
