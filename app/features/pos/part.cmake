# Point-of-sale records kept on the device, the push of sales to finance, and
# the back-office screens (home, waiter PIN, sales history, cancellation,
# day dashboard).
list(APPEND PART_SOURCES
  features/pos/data/pos_records.h features/pos/data/pos_records.cpp
  features/pos/data/pos_sales_events.h features/pos/data/pos_sales_events.cpp
  features/pos/data/pos_storage.h features/pos/data/pos_storage.cpp
  features/pos/data/pos_sync_service.h features/pos/data/pos_sync_service.cpp
  features/pos/data/pos_refus.h features/pos/data/pos_refus.cpp
  features/pos/data/pos_catalogue.h features/pos/data/pos_catalogue.cpp
  features/pos/data/pos_backoffice.h features/pos/data/pos_backoffice.cpp
  features/pos/data/pos_vente_sheets.h features/pos/data/pos_vente_sheets.cpp
  features/pos/data/pos_catalogue_screen.h features/pos/data/pos_catalogue_screen.cpp
  features/pos/data/pos_vente.h features/pos/data/pos_vente.cpp
  features/pos/data/pos_checkout.h features/pos/data/pos_checkout.cpp
  features/pos/data/tour_par_cle.h features/pos/data/tour_par_cle.cpp
  features/pos/data/pos_recu.h features/pos/data/pos_recu.cpp
  features/pos/data/pos_restaurant.h features/pos/data/pos_restaurant.cpp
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
  features/pos/presentation/RemiseSheet.qml
  features/pos/presentation/ClientSelectorSheet.qml
  features/pos/presentation/ReservationSelectorSheet.qml
  features/pos/presentation/PosCatalogueScreen.qml
  features/pos/presentation/ProduitTile.qml
  features/pos/presentation/ProduitFormSheet.qml
  features/pos/presentation/ReapproDialog.qml
  features/pos/presentation/PosScreen.qml
  features/pos/presentation/PosTicketBar.qml
  features/pos/presentation/PosProduitCard.qml
  features/pos/presentation/PosPanierPanel.qml
  features/pos/presentation/PosPanierBar.qml
  features/pos/presentation/PosQteButton.qml
  features/pos/presentation/EncaissementFlow.qml
  features/pos/presentation/EncaisserSheet.qml
  features/pos/presentation/PaiementMixteSheet.qml
  features/pos/presentation/WhatsAppRecuDialog.qml
  features/pos/presentation/TicketsSheet.qml
  features/pos/presentation/RecuSheet.qml
  features/pos/presentation/PosRestaurantScreen.qml
  features/pos/presentation/TableOrderSheet.qml
  features/pos/presentation/PosQrTablesScreen.qml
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
