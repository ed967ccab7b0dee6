# What the shell and the dashboard read of the reservations, and the
# "Réservations" destination.
list(APPEND PART_SOURCES
  features/reservations/data/reservations_providers.h features/reservations/data/reservations_providers.cpp
)
list(APPEND PART_QML
  features/reservations/presentation/ReservationsScreen.qml
)
