/*
 * Describes two separate sets of roles, EmployeeRole for team members and RolePersonnel for event
 * staff, and keeps the signed-in member's role in the preferences. Each set has a table read in
 * two ways: an enum value is used as a position in it, and a name is searched from the top with a
 * fallback when nothing matches. The order of each table must therefore equal that of its enum.
 * The stored role is a name, not a number, so reordering an enum and its table together leaves
 * saved roles readable.
 */
#include "roles.h"

#include "core/storage/preferences.h"

namespace {
const QString kRoleKey = QStringLiteral("current_employee_role");
// Must stay below kRoleKey: constants in one source file are initialised in the order they are
// defined, and this one reads the key.
const bool kRoleKeyDeclared = KeyLifetimes::declare(
    kRoleKey, KeyLifetime::Session, "the role of the member signed in; the next one gets their own");

// `name` is what gets stored and compared, so changing one makes roles already saved under it fall
// back. `label` and `emoji` are only shown and are decoded as UTF-8.
struct RoleInfo {
    EmployeeRole role;
    const char *name;
    const char *label;
    const char *emoji;
};

// One entry per EmployeeRole, at the position of its value: caissier is 1 and reads kRoles[1]. A
// role inserted in the enum alone would shift the later ones onto their neighbour's texts.
const RoleInfo kRoles[] = {
    {EmployeeRole::securite, "securite", "Sécurité", "\U0001F6E1\uFE0F"},
    {EmployeeRole::caissier, "caissier", "Caissier", "\U0001F4B3"},
    {EmployeeRole::serveur, "serveur", "Serveur", "\U0001F37D\uFE0F"},
    {EmployeeRole::receptionniste, "receptionniste", "Réceptionniste", "\U0001F4CB"},
    {EmployeeRole::technicien, "technicien", "Technicien", "\U0001F527"},
    {EmployeeRole::comptable, "comptable", "Comptable", "\U0001F4CA"},
    {EmployeeRole::manager, "manager", "Manager", "\U0001F454"},
    {EmployeeRole::gerant, "gerant", "Gérant", "\U0001F451"},
};

// There is no bounds check, so `role` must be a declared enumerator; convert outside input with
// Roles::fromName.
const RoleInfo &infoOf(EmployeeRole role) {
    return kRoles[int(role)];
}

// `color` is laid out as 0xAARRGGBB, the leading FF meaning opaque.
struct PersonnelInfo {
    RolePersonnel role;
    const char *name;
    const char *label;
    QRgb color;
    QStringList permissions;
};

// Built on the first call, so it can be used while other static objects are still being
// initialised. Entries follow the order of RolePersonnel: technicien is 4 and is the fifth entry.
const QList<PersonnelInfo> &personnel() {
    static const QList<PersonnelInfo> list{
        {RolePersonnel::manager,
         "manager",
         "Manager",
         0xFF8B5CF6,
         {QStringLiteral("Voir et modifier les réservations"), QStringLiteral("Accès complet aux finances"),
          QStringLiteral("Scanner les badges QR"), QStringLiteral("Gérer le personnel"),
          QStringLiteral("Gérer les équipements")}},
        {RolePersonnel::reception,
         "reception",
         "Réception",
         0xFF3B82F6,
         {QStringLiteral("Voir les réservations"), QStringLiteral("Scanner les badges invités")}},
        {RolePersonnel::securite,
         "securite",
         "Sécurité",
         0xFFEF4444,
         {QStringLiteral("Scanner les badges invités et personnel")}},
        {RolePersonnel::comptable,
         "comptable",
         "Comptable",
         0xFF10B981,
         {QStringLiteral("Voir les finances uniquement")}},
        {RolePersonnel::technicien,
         "technicien",
         "Technicien",
         0xFFF59E0B,
         {QStringLiteral("Voir les équipements"), QStringLiteral("Enregistrer les sorties matériel")}},
        {RolePersonnel::agentTerrain,
         "agentTerrain",
         "Agent terrain",
         0xFF06B6D4,
         {QStringLiteral("Scanner les badges QR"), QStringLiteral("Signaler des incidents")}},
    };
    return list;
}
} // namespace

namespace Roles {
// A list of its own, not drawn from kRoles: a new role has to be added to both.
const QList<EmployeeRole> &all() {
    static const QList<EmployeeRole> roles{EmployeeRole::securite,   EmployeeRole::caissier,
                                           EmployeeRole::serveur,    EmployeeRole::receptionniste,
                                           EmployeeRole::technicien, EmployeeRole::comptable,
                                           EmployeeRole::manager,    EmployeeRole::gerant};
    return roles;
}
QString name(EmployeeRole role) {
    return QString::fromLatin1(infoOf(role).name);
}
QString label(EmployeeRole role) {
    return QString::fromUtf8(infoOf(role).label);
}
QString emoji(EmployeeRole role) {
    return QString::fromUtf8(infoOf(role).emoji);
}

// The match is exact and case-sensitive: "manager" is found, "Manager" gives the fallback.
EmployeeRole fromName(const QString &name, EmployeeRole fallback) {
    for (const RoleInfo &info : kRoles)
        if (name == QLatin1String(info.name))
            return info.role;
    return fallback;
}

// No role stands for the owner, and testing for it first also keeps the dereferences valid.
bool hasOwnerNavigation(std::optional<EmployeeRole> role) {
    return !role || *role == EmployeeRole::gerant || *role == EmployeeRole::manager;
}
} // namespace Roles

QCoro::Task<void> saveCurrentRole(EmployeeRole role) {
    co_await Preferences::instance().setString(kRoleKey, Roles::name(role));
}

QCoro::Task<std::optional<EmployeeRole>> loadCurrentRole() {
    const std::optional<QString> stored = co_await Preferences::instance().getString(kRoleKey);
    if (!stored)
        co_return std::nullopt;
    // An unknown name becomes caissier rather than nullopt, which hasOwnerNavigation would take
    // for the owner.
    co_return Roles::fromName(*stored, EmployeeRole::caissier);
}

// Carries the role's name, which readers turn back into a role with Roles::fromName. The extern
// declaration in the header is what makes this constant visible to other source files.
const ProviderDef currentRoleProvider(
    QStringLiteral("currentRoleProvider"),
    [](ProviderRef &) -> QCoro::Task<QVariant> {
        const std::optional<EmployeeRole> role = co_await loadCurrentRole();
        co_return role ? QVariant(Roles::name(*role)) : QVariant();
    },
    false);

// An unknown name becomes agentTerrain, so the QML methods label, color and permissions then
// answer with that role's entry.
RolePersonnel RolePermissions::fromString(const QString &name) {
    for (const PersonnelInfo &info : personnel())
        if (name == QLatin1String(info.name))
            return info.role;
    return RolePersonnel::agentTerrain;
}

// Drawn from personnel() once, so a role added to that table appears here without another edit.
const QList<RolePersonnel> &RolePermissions::all() {
    static const QList<RolePersonnel> roles = [] {
        QList<RolePersonnel> out;
        for (const PersonnelInfo &info : personnel())
            out.append(info.role);
        return out;
    }();
    return roles;
}

// This and the three methods below use the enum value as a position in personnel(), unchecked.
QString RolePermissions::nameOf(RolePersonnel role) {
    return QString::fromLatin1(personnel()[int(role)].name);
}
QString RolePermissions::labelOf(RolePersonnel role) {
    return QString::fromUtf8(personnel()[int(role)].label);
}
// fromRgba keeps the alpha byte, which QColor's constructor from a QRgb ignores.
QColor RolePermissions::colorOf(RolePersonnel role) {
    return QColor::fromRgba(personnel()[int(role)].color);
}
QStringList RolePermissions::permissionsOf(RolePersonnel role) {
    return personnel()[int(role)].permissions;
}
