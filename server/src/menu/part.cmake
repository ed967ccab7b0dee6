# The digital menu of each space and the orders customers place from it.
list(APPEND SERVER_SOURCES
  src/menu/menu_routes.cpp
  src/menu/menuproduitstore.cpp src/menu/menuproduitstore.h
  src/menu/menucommanderules.cpp src/menu/menucommanderules.h
  src/menu/menutablestore.cpp src/menu/menutablestore.h
  src/menu/menu_reglages_routes.cpp
  src/menu/menureglagesrules.cpp src/menu/menureglagesrules.h
)
