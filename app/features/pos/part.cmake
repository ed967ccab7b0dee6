# Point-of-sale records kept on the device, the push of sales to finance, and
# the back-office screens (home, waiter PIN, sales history, cancellation,
# day dashboard).
list(APPEND PART_SOURCES
  features/pos/data/pos_records.h features/pos/data/pos_records.cpp
  features/pos/data/pos_storage.h features/pos/data/pos_storage.cpp
  features/pos/data/pos_sync_service.h features/pos/data/pos_sync_service.cpp
  features/pos/data/pos_catalogue.h features/pos/data/pos_catalogue.cpp
  features/pos/data/pos_backoffice.h features/pos/data/pos_backoffice.cpp
  features/pos/data/pos_jour.h features/pos/data/pos_jour.cpp
  features/pos/data/pos_home.h features/pos/data/pos_home.cpp
)
list(APPEND PART_QML
  features/pos/presentation/PosHomeScreen.qml
  features/pos/presentation/PinKeypad.qml
  features/pos/presentation/ServeurPinSheet.qml
  features/pos/presentation/PosHistoriqueScreen.qml
  features/pos/presentation/VenteCard.qml
  features/pos/presentation/AnnulationSheet.qml
  features/pos/presentation/PosResumeJourCard.qml
  features/pos/presentation/PosFigure.qml
  features/pos/presentation/PosQuickTile.qml
  features/pos/presentation/PosSectionHeader.qml
  features/pos/presentation/PosCaisseTile.qml
  features/pos/presentation/PosServeurTile.qml
  features/pos/presentation/PosNouvelleCaisseDialog.qml
  features/pos/presentation/PosNouveauServeurSheet.qml
  features/pos/presentation/PosDashboardPosScreen.qml
  features/pos/presentation/PosDashSection.qml
  features/pos/presentation/PosDashRow.qml
)
# The day dashboard's symbol, in the kit's icon folder.
list(APPEND PART_RESOURCES
  core/ui/icons/bar_chart.svg
)
