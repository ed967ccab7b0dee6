# Point-of-sale records kept on the device, the push of sales to finance, and
# the back-office screens (waiter PIN, sales history, cancellation).
list(APPEND PART_SOURCES
  features/pos/data/pos_records.h features/pos/data/pos_records.cpp
  features/pos/data/pos_storage.h features/pos/data/pos_storage.cpp
  features/pos/data/pos_sync_service.h features/pos/data/pos_sync_service.cpp
  features/pos/data/pos_catalogue.h features/pos/data/pos_catalogue.cpp
  features/pos/data/pos_backoffice.h features/pos/data/pos_backoffice.cpp
  features/pos/data/pos_restaurant.h features/pos/data/pos_restaurant.cpp
)
list(APPEND PART_QML
  features/pos/presentation/PosHomeScreen.qml
  features/pos/presentation/PinKeypad.qml
  features/pos/presentation/ServeurPinSheet.qml
  features/pos/presentation/PosHistoriqueScreen.qml
  features/pos/presentation/VenteCard.qml
  features/pos/presentation/AnnulationSheet.qml
  features/pos/presentation/PosRestaurantScreen.qml
  features/pos/presentation/TableOrderSheet.qml
  features/pos/presentation/PosQrTablesScreen.qml
)
