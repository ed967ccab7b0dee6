# Field mode: incidents and equipment departures noted on site and kept on
# this device, and the badge scanner. Paths are relative to app/.
list(APPEND PART_SOURCES
  features/terrain/data/field_records.h features/terrain/data/field_records.cpp
  features/terrain/data/field_store.h features/terrain/data/field_store.cpp
  features/terrain/data/terrain_model.h features/terrain/data/terrain_model.cpp
  features/terrain/data/badge_scan_flow.h features/terrain/data/badge_scan_flow.cpp
  features/terrain/data/photo_file_chooser.h features/terrain/data/photo_file_chooser.cpp
  features/terrain/data/terrain_ui.h
)
list(APPEND PART_QML
  features/terrain/presentation/TerrainScreen.qml
  features/terrain/presentation/TerrainBigButton.qml
  features/terrain/presentation/TerrainActionButton.qml
  features/terrain/presentation/TerrainStatCard.qml
  features/terrain/presentation/IncidentCard.qml
  features/terrain/presentation/IncidentSheet.qml
  features/terrain/presentation/SortieSheet.qml
  features/terrain/presentation/MiniScanDialog.qml
  features/terrain/presentation/BadgeScannerModal.qml
)
# Symbols of the incident types and actions, in the kit's icon folder.
list(APPEND PART_RESOURCES
  core/ui/icons/broken_image.svg
  core/ui/icons/lock_off.svg
  core/ui/icons/report.svg
  core/ui/icons/package.svg
  core/ui/icons/arrow_forward.svg
)
