# The app's one code scanner: camera frames or an image file read with
# ZXing on the thread pool (ZXing itself is in the AppCodes module, loaded on
# first use), or a code typed by the user. Paths are relative to app/.
list(APPEND PART_SOURCES
  core/services/scanner/code_reader.h core/services/scanner/code_reader.cpp
  core/services/scanner/code_scanner.h core/services/scanner/code_scanner.cpp
)
list(APPEND PART_QML
  core/services/scanner/CodeScannerView.qml
)
# Torch icons for the kit, in its icon folder.
list(APPEND PART_RESOURCES
  core/ui/icons/flash_on.svg
  core/ui/icons/flash_off.svg
)
list(APPEND PART_LIBS Qt6::Concurrent)
