# Booking links: the list and its form, occupation control and the deposits
# taken through links.
list(APPEND PART_SOURCES
  features/booking_link/data/booking_link_rules.h features/booking_link/data/booking_link_rules.cpp
  features/booking_link/data/booking_link_providers.h features/booking_link/data/booking_link_providers.cpp
  features/booking_link/data/booking_link_form.h features/booking_link/data/booking_link_form.cpp
  features/booking_link/data/booking_link_actions.h features/booking_link/data/booking_link_actions.cpp
  features/booking_link/data/booking_poster.h features/booking_link/data/booking_poster.cpp
  features/booking_link/data/booking_link_share.h features/booking_link/data/booking_link_share.cpp
)
list(APPEND PART_QML
  features/booking_link/presentation/BookingLinkScreen.qml
  features/booking_link/presentation/BookingLinkCard.qml
  features/booking_link/presentation/BookingLinkFormScreen.qml
  features/booking_link/presentation/OccupationScreen.qml
  features/booking_link/presentation/OccupationSheet.qml
  features/booking_link/presentation/DepositsScreen.qml
  features/booking_link/presentation/DepositCard.qml
  features/booking_link/presentation/DepositActionButton.qml
  features/booking_link/presentation/BookingLinkShareSheet.qml
  features/booking_link/presentation/BookingQrSheet.qml
)
# Line icons of the links and deposits screens, beside the kit's own.
list(APPEND PART_RESOURCES
  core/ui/icons/link_off.svg
  core/ui/icons/shield.svg
  core/ui/icons/undo.svg
  core/ui/icons/savings.svg
)
