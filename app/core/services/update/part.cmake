# The once-per-run check for a newer desktop build, with its dialog.
list(APPEND PART_SOURCES
  core/services/update/update_service.h core/services/update/update_service.cpp
)
list(APPEND PART_QML
  core/services/update/UpdateDialog.qml
)
list(APPEND PART_RESOURCES
  core/ui/icons/download.svg
  core/ui/icons/update.svg
)
