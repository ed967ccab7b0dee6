# The document layer: PDF writing with the app's own fonts, QR codes, the
# private folder for generated files, sharing, printing and outside links.
# Paths are relative to app/.
list(APPEND PART_SOURCES
  core/services/documents/document_error.h core/services/documents/document_error.cpp
  core/services/documents/file_names.h core/services/documents/file_names.cpp
  core/services/documents/document_folder.h core/services/documents/document_folder.cpp
  core/services/documents/document_fonts.h core/services/documents/document_fonts.cpp
  core/services/documents/qr_code.h core/services/documents/qr_code.cpp
  core/services/documents/qr_image_provider.h core/services/documents/qr_image_provider.cpp
  core/services/documents/document_text.h core/services/documents/document_text.cpp
  core/services/documents/pdf_canvas.h core/services/documents/pdf_canvas.cpp
  core/services/documents/document_printer.h core/services/documents/document_printer.cpp
  core/services/documents/url_opener.h core/services/documents/url_opener.cpp
  core/services/documents/whatsapp.h core/services/documents/whatsapp.cpp
  core/services/documents/document_worker.h core/services/documents/document_worker.cpp
  core/services/documents/pdf_export.h core/services/documents/pdf_export.cpp
  core/services/documents/documents.h core/services/documents/documents.cpp
  core/services/documents/document_job.h core/services/documents/document_job.cpp
  core/services/documents/poster_logo.h core/services/documents/poster_logo.cpp
)
list(APPEND PART_QML
  core/services/documents/ShareSheet.qml
  core/services/documents/TextShareSheet.qml
  core/services/documents/QrImage.qml
  core/services/documents/DocumentExportSheet.qml
)

# Noto Sans from the system's fonts-noto-core, copied into the build and
# compiled into the library: documents never depend on the fonts a desktop
# happens to have.
set(DOCUMENT_FONT_DIR ${CMAKE_CURRENT_BINARY_DIR}/document_fonts)
set(DOCUMENT_FONTS "")
foreach(face Regular Bold Italic)
  set(source /usr/share/fonts/truetype/noto/NotoSans-${face}.ttf)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "${source} is missing: install fonts-noto-core (scripts/deps.sh)")
  endif()
  configure_file(${source} ${DOCUMENT_FONT_DIR}/NotoSans-${face}.ttf COPYONLY)
  list(APPEND DOCUMENT_FONTS ${DOCUMENT_FONT_DIR}/NotoSans-${face}.ttf)
endforeach()
# Stored as they are, not compressed: the font database reads each face in
# place, in the library's pages, instead of a copy unpacked into the heap
# for as long as the app runs (1.5 MiB for the three).
qt_add_resources(App document_fonts PREFIX /documents/fonts BASE ${DOCUMENT_FONT_DIR} FILES ${DOCUMENT_FONTS}
                 OPTIONS --no-compress)

find_package(PkgConfig REQUIRED)
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
# Printing goes through the dialog program (core/platform/dialog_program.h).
list(APPEND PART_LIBS PkgConfig::QRENCODE Qt6::Concurrent)
