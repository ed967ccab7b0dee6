# Booking links, the public addresses through which customers book a space,
# with the deposits they pay through them and the owner's occupation control.
list(APPEND SERVER_SOURCES
  src/booking_link/booking_deposit_routes.cpp
  src/booking_link/booking_link_routes.cpp
  src/booking_link/booking_occupation_routes.cpp
  src/booking_link/bookinglinkstore.cpp src/booking_link/bookinglinkstore.h
  src/booking_link/bookingroutes.h
  src/booking_link/bookingrules.cpp src/booking_link/bookingrules.h
)
