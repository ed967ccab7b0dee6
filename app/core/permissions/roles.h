#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <optional>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/providers/provider_container.h"

// The role of a signed-in team member, in the order screens list roles.
// No role on the device means the organisation's owner.
enum class EmployeeRole {
    securite,
    caissier,
    serveur,
    receptionniste,
    technicien,
    comptable,
    manager,
    gerant
};

namespace Roles {
APP_EXPORT const QList<EmployeeRole> &all();
APP_EXPORT QString name(EmployeeRole role);
APP_EXPORT QString label(EmployeeRole role);
APP_EXPORT QString emoji(EmployeeRole role);
// The role of that name; `fallback` when no role bears it (the default
// depends on who reads: stored role and device records "caissier", the back
// end's team list and the join answer "serveur").
APP_EXPORT EmployeeRole fromName(const QString &name, EmployeeRole fallback);
APP_EXPORT bool hasOwnerNavigation(std::optional<EmployeeRole> role);
} // namespace Roles

// "current_employee_role": stored by joining a team, read by the shell.
APP_EXPORT QCoro::Task<void> saveCurrentRole(EmployeeRole role);
APP_EXPORT QCoro::Task<std::optional<EmployeeRole>> loadCurrentRole();

// The stored role's name, or an invalid QVariant for the owner. Lives as long
// as the container; each flow that starts a session invalidates it.
APP_EXPORT extern const ProviderDef currentRoleProvider;

// The roles of a reservation's event staff: what each may do, as texts.
enum class RolePersonnel { manager, reception, securite, comptable, technicien, agentTerrain };

class APP_EXPORT RolePermissions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
  public:
    using QObject::QObject;
    static RolePersonnel fromString(const QString &name);
    static QString nameOf(RolePersonnel role);
    static QString labelOf(RolePersonnel role);
    static QColor colorOf(RolePersonnel role);
    static QStringList permissionsOf(RolePersonnel role);
    static const QList<RolePersonnel> &all();

    // For QML, by name.
    Q_INVOKABLE QString label(const QString &name) const { return labelOf(fromString(name)); }
    Q_INVOKABLE QColor color(const QString &name) const { return colorOf(fromString(name)); }
    Q_INVOKABLE QStringList permissions(const QString &name) const { return permissionsOf(fromString(name)); }
};
