# Reservations: the record and its providers, the list, the form, the
# detail with its Infos, Payments and guest badges tabs, the badge PDFs, and
# the shared calendar. The contract, the invoice and the signature screen,
# which quotes use too, live in core/services/reservation_documents.
list(APPEND PART_SOURCES
  features/reservations/data/reservation_record.h features/reservations/data/reservation_record.cpp
  features/reservations/data/reservations_providers.h features/reservations/data/reservations_providers.cpp
  features/reservations/data/reservations_ui.h features/reservations/data/reservations_ui.cpp
  features/reservations/data/reservation_actions.h features/reservations/data/reservation_actions.cpp
  features/reservations/data/reservation_form.h features/reservations/data/reservation_form.cpp
  features/reservations/data/reservation_calendar.h features/reservations/data/reservation_calendar.cpp
  features/reservations/data/badges.h features/reservations/data/badges.cpp
  features/reservations/data/badge_pdf_generator.h features/reservations/data/badge_pdf_generator.cpp
  features/reservations/data/rentabilite.h features/reservations/data/rentabilite.cpp
)
list(APPEND PART_QML
  features/reservations/presentation/ReservationsScreen.qml
  features/reservations/presentation/ReservationCard.qml
  features/reservations/presentation/StatutPill.qml
  features/reservations/presentation/ReservationFormScreen.qml
  features/reservations/presentation/ReservationDetailScreen.qml
  features/reservations/presentation/ReservationInfosTab.qml
  features/reservations/presentation/ReservationPaiementsTab.qml
  features/reservations/presentation/ReservationBadgesTab.qml
  features/reservations/presentation/BadgeDetailSheet.qml
  features/reservations/presentation/BadgeExportSheet.qml
  features/reservations/presentation/CalendrierScreen.qml
  features/reservations/presentation/RentabiliteTab.qml
  features/reservations/presentation/RentabiliteSectionHead.qml
  features/reservations/presentation/RentabiliteRevRow.qml
)
# The event types' icons on the list cards.
list(APPEND PART_RESOURCES
  core/ui/icons/heart.svg
  core/ui/icons/cake.svg
  core/ui/icons/meeting.svg
  core/ui/icons/child.svg
  core/ui/icons/sad.svg
  core/ui/icons/arrow_in.svg
  core/ui/icons/hash.svg
  core/ui/icons/category.svg
  core/ui/icons/notes.svg
  core/ui/icons/block.svg
  core/ui/icons/remove.svg
  core/ui/icons/check_circle.svg
)
# The event day's Personnel and Prestataires tabs, their sheets and the team
# invitation made from a reservation.
list(APPEND PART_SOURCES
  features/reservations/data/event_day_tabs.h features/reservations/data/event_day_tabs.cpp
)
list(APPEND PART_QML
  features/reservations/presentation/PersonnelTab.qml
  features/reservations/presentation/AddPersonnelSheet.qml
  features/reservations/presentation/PersonnelDetailSheet.qml
  features/reservations/presentation/InviterMembreSheet.qml
  features/reservations/presentation/PrestatairesTab.qml
  features/reservations/presentation/AddPrestataireSheet.qml
  features/reservations/presentation/PrestataireDetailSheet.qml
  features/reservations/presentation/NotationGlobaleSheet.qml
  features/reservations/presentation/EventDayField.qml
  features/reservations/presentation/StarRow.qml
)
# The ticket tab: the tickets a reservation sells on this device (their
# types and records live in core/event_tickets, which the gate reads too).
list(APPEND PART_SOURCES
  features/reservations/data/billeterie_tab.h features/reservations/data/billeterie_tab.cpp
)
list(APPEND PART_QML
  features/reservations/presentation/BilleterieTab.qml
)
