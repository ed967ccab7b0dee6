# What the shell and the dashboard read of the reservations.
list(APPEND PART_SOURCES
  features/reservations/data/reservations_providers.h features/reservations/data/reservations_providers.cpp
)
