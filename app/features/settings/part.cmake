# The module settings screen.
list(APPEND PART_SOURCES
  features/settings/data/modules_model.h features/settings/data/modules_model.cpp
)
list(APPEND PART_QML
  features/settings/presentation/ModulesScreen.qml
  features/settings/presentation/ModuleRow.qml
)
