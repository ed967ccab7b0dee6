# The organisation's spaces: the record, its providers, the list, the detail
# with photos, tariffs, equipment and calendar, and the creation forms.
list(APPEND PART_SOURCES
  features/espaces/data/espace_record.h features/espaces/data/espace_record.cpp
  features/espaces/data/espace_bodies.h features/espaces/data/espace_bodies.cpp
  features/espaces/data/espace_calendar.h features/espaces/data/espace_calendar.cpp
  features/espaces/data/espaces_providers.h features/espaces/data/espaces_providers.cpp
  features/espaces/data/dataurl_image_provider.h features/espaces/data/dataurl_image_provider.cpp
  features/espaces/data/espaces_ui.h features/espaces/data/espaces_ui.cpp
  features/espaces/data/espace_writer.h features/espaces/data/espace_writer.cpp
)
list(APPEND PART_QML
  features/espaces/presentation/EspacesScreen.qml
  features/espaces/presentation/EspaceCard.qml
  features/espaces/presentation/EspaceBadge.qml
  features/espaces/presentation/EspaceDetailScreen.qml
  features/espaces/presentation/EspaceInfosTab.qml
  features/espaces/presentation/EspaceFormScreen.qml
  features/espaces/presentation/EspaceEntriesTab.qml
  features/espaces/presentation/EspaceTarifSheet.qml
  features/espaces/presentation/EspaceEquipementSheet.qml
  features/espaces/presentation/EspaceCalendarTab.qml
  features/espaces/presentation/EspacePhotoViewer.qml
  features/espaces/presentation/AnnonceZelkaFormScreen.qml
  features/espaces/presentation/AnnonceSteps.qml
  features/espaces/presentation/EspacePhotoSourceSheet.qml
)
