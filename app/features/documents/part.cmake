# Waivers and manual receipts: the form, their verifiable PDF, and their
# registration with the back end. Paths are relative to app/.
list(APPEND PART_SOURCES
  features/documents/data/zelka_document.h features/documents/data/zelka_document.cpp
  features/documents/data/document_form.h features/documents/data/document_form.cpp
)
list(APPEND PART_QML
  features/documents/presentation/DocumentFormScreen.qml
)
