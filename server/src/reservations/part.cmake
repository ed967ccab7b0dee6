# The organisation's reservations and their guests' entry badges.
list(APPEND SERVER_SOURCES
  src/reservations/badge_routes.cpp
  src/reservations/reservation_routes.cpp
)
