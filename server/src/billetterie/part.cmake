# Online ticketing events: their public sale page's token, their ticket
# types and the tickets sold, counted from the tickets.
list(APPEND SERVER_SOURCES
  src/billetterie/billetterie_routes.cpp
  src/billetterie/billetteriestore.cpp src/billetterie/billetteriestore.h
)
