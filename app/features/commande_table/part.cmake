# What the shell and the dashboard read of table ordering.
list(APPEND PART_SOURCES
  features/commande_table/data/menu_api.h features/commande_table/data/menu_api.cpp
)
