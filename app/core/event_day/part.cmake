# The event day's device lists of a reservation (staff and providers), their
# QR codes, and the check-in the access gate records on them. Both the
# reservation's tabs and the access gate use them. Paths are relative to app/.
list(APPEND PART_SOURCES
  core/event_day/event_day_codes.h core/event_day/event_day_codes.cpp
  core/event_day/event_day_records.h core/event_day/event_day_records.cpp
  core/event_day/event_day_store.h core/event_day/event_day_store.cpp
)
# The providers' types and payment states, the gate's controls and the
# staff's arrival.
list(APPEND PART_RESOURCES
  core/ui/icons/music_note.svg
  core/ui/icons/brush.svg
  core/ui/icons/work.svg
  core/ui/icons/money_off.svg
  core/ui/icons/payments.svg
  core/ui/icons/pause.svg
  core/ui/icons/login.svg
  core/ui/icons/badge.svg
  core/ui/icons/handshake.svg
  core/ui/icons/star_filled.svg
)
