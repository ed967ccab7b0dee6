# Customers' disputes: the host's list with its counts, and one dispute's
# thread with the reply box (text and up to four photos).
list(APPEND PART_SOURCES
  features/disputes/data/disputes.h features/disputes/data/disputes.cpp
)
list(APPEND PART_QML
  features/disputes/presentation/DisputesScreen.qml
  features/disputes/presentation/DisputeDetailScreen.qml
  features/disputes/presentation/StatusPill.qml
)
