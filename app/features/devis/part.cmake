# Quotes and add-on options: the quote record and its PDF, its conversion
# into a reservation, the list, form and detail screens, and the option
# catalogue. Paths are relative to app/.
list(APPEND PART_SOURCES
  features/devis/data/devis_record.h features/devis/data/devis_record.cpp
  features/devis/data/option_record.h features/devis/data/option_record.cpp
  features/devis/data/devis_store.h features/devis/data/devis_store.cpp
  features/devis/data/tour_exclusif.h
  features/devis/data/devis_conversion.h features/devis/data/devis_conversion.cpp
  features/devis/data/option_pos.h features/devis/data/option_pos.cpp
  features/devis/data/devis_pdf_generator.h features/devis/data/devis_pdf_generator.cpp
  features/devis/data/devis_models.h features/devis/data/devis_models.cpp
)
list(APPEND PART_QML
  features/devis/presentation/DevisListScreen.qml
  features/devis/presentation/DevisCard.qml
  features/devis/presentation/DevisChips.qml
  features/devis/presentation/DevisFormScreen.qml
  features/devis/presentation/DevisDetailScreen.qml
  features/devis/presentation/OptionsCatalogueScreen.qml
)
# The option categories' and the quote form's symbols.
list(APPEND PART_RESOURCES
  core/ui/icons/music_note.svg
  core/ui/icons/chair.svg
  core/ui/icons/add_box.svg
  core/ui/icons/percent.svg
)
