# The organisation's spaces: the space itself kept whole as one record, its
# photos, tariffs and equipment, its month and the dates blocked on it. Other
# features read spaces through espacestore.h and espacerules.h.
list(APPEND SERVER_SOURCES
  src/espaces/espace_calendar_routes.cpp
  src/espaces/espace_item_routes.cpp
  src/espaces/espace_routes.cpp
  src/espaces/espaceroutes.h
  src/espaces/espacerules.cpp src/espaces/espacerules.h
  src/espaces/espacestore.cpp src/espaces/espacestore.h
)
