# Table ordering, service side: the menu's back-end client and the order
# record, the kitchen display and its ticket.
list(APPEND PART_SOURCES
  features/commande_table/data/menu_api.h features/commande_table/data/menu_api.cpp
  features/commande_table/data/menu_commande.h features/commande_table/data/menu_commande.cpp
)
