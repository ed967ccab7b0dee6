# The point of sale: each cash register's product catalogue.
list(APPEND SERVER_SOURCES
  src/pos/pos_produit_routes.cpp
)
