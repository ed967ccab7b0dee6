# The shared UI kit. Paths are relative to app/.
set(UI_SOURCES "")
set(UI_QML
  core/ui/SnackBar.qml
  core/ui/PlaceholderPage.qml
)
set(UI_RESOURCES
  core/ui/icons/cloud_off.svg
  core/ui/icons/sync.svg
  core/ui/icons/eye.svg
)
