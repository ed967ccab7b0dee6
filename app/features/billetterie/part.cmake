# Online ticketing events: the back end's client, the list with its creation
# sheet and one event's screen.
list(APPEND PART_SOURCES
  features/billetterie/data/billetterie_api.h features/billetterie/data/billetterie_api.cpp
)
list(APPEND PART_QML
  features/billetterie/presentation/BilletterieScreen.qml
  features/billetterie/presentation/BilletterieEventCard.qml
  features/billetterie/presentation/BilletterieCreateSheet.qml
  features/billetterie/presentation/BilletterieVovadScreen.qml
)
