# The owner's dashboard: its figures, its cards and its screen.
list(APPEND PART_SOURCES
  features/dashboard/data/dashboard_data.h features/dashboard/data/dashboard_data.cpp
  features/dashboard/data/dashboard_providers.h features/dashboard/data/dashboard_providers.cpp
  features/dashboard/data/dashboard_texts.h features/dashboard/data/dashboard_texts.cpp
  features/dashboard/data/dashboard_loading.h features/dashboard/data/dashboard_loading.cpp
  features/dashboard/data/bilan_du_soir.h features/dashboard/data/bilan_du_soir.cpp
  features/dashboard/data/dashboard_model.h features/dashboard/data/dashboard_model.cpp
)
list(APPEND PART_QML
  features/dashboard/presentation/DashboardScreen.qml
  features/dashboard/presentation/DashboardLoadingView.qml
  features/dashboard/presentation/DashboardShimmer.qml
  features/dashboard/presentation/DashboardWelcomeView.qml
  features/dashboard/presentation/DashboardPage.qml
  features/dashboard/presentation/DashboardTopBar.qml
  features/dashboard/presentation/DashboardProfileButton.qml
  features/dashboard/presentation/DashboardPill.qml
  features/dashboard/presentation/DashboardTintBox.qml
  features/dashboard/presentation/PremiersPasCard.qml
  features/dashboard/presentation/BilanDuSoirCard.qml
  features/dashboard/presentation/TodoCard.qml
  features/dashboard/presentation/TodoRow.qml
  features/dashboard/presentation/DashboardFigureCard.qml
  features/dashboard/presentation/DashboardShortcut.qml
  features/dashboard/presentation/UpcomingReservationCard.qml
  features/dashboard/presentation/SpaceChooserSheet.qml
)
# Icons the dashboard draws that the kit did not have.
list(APPEND PART_RESOURCES
  core/ui/icons/rocket.svg
  core/ui/icons/inbox.svg
  core/ui/icons/wifi_off.svg
  core/ui/icons/building_add.svg
  core/ui/icons/storefront.svg
)
