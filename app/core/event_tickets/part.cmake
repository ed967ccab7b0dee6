# The tickets a reservation sells from this device: their types, the
# tickets sold with their codes, and their admission at the access gate.
# The reservation's ticket tab and the gate both use them. Paths are
# relative to app/.
list(APPEND PART_SOURCES
  core/event_tickets/event_tickets.h core/event_tickets/event_tickets.cpp
)
