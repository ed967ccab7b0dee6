# Customer disputes: for now the detail page that a dispute's notification or
# push message opens, read through the notifications' record loader.
list(APPEND PART_SOURCES
  features/disputes/data/disputes_screens.cpp
)
list(APPEND PART_QML
  features/disputes/presentation/DisputeDetailScreen.qml
  features/disputes/presentation/LinkedRecordFields.qml
)
