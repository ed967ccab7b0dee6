# The service's own administration: the platform administrator's console and
# its screens, reached from the profile hub only.
list(APPEND PART_SOURCES
  features/admin/data/admin_api.h features/admin/data/admin_api.cpp
  features/admin/data/admin_rules.h features/admin/data/admin_rules.cpp
  features/admin/data/admin_desk.h features/admin/data/admin_desk.cpp
  features/admin/data/admin_money.h features/admin/data/admin_money.cpp
)
list(APPEND PART_QML
  features/admin/presentation/AdminConsoleScreen.qml
  features/admin/presentation/AdminUsersScreen.qml
  features/admin/presentation/AdminOrganizationsScreen.qml
  features/admin/presentation/AdminOrgDetailScreen.qml
  features/admin/presentation/AdminActivityScreen.qml
  features/admin/presentation/AdminBetaScreen.qml
  features/admin/presentation/AdminLandingScreen.qml
  features/admin/presentation/AdminLoadView.qml
  features/admin/presentation/AdminSwitch.qml
  features/admin/presentation/ViewAsDialog.qml
  features/admin/presentation/WalletAdminScreen.qml
  features/admin/presentation/MontantsAReverserScreen.qml
)
