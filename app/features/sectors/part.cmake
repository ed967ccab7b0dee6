# "Mon activité": the organisation's trades.
list(APPEND PART_SOURCES
  features/sectors/data/mon_activite.h features/sectors/data/mon_activite.cpp
)
list(APPEND PART_QML
  features/sectors/presentation/MonActiviteScreen.qml
  features/sectors/presentation/SectorCard.qml
)
