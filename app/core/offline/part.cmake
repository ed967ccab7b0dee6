# The writes the back end refused later, whichever part of the app keeps
# them: counted for the pending-sync bar, listed on their own screen to be
# corrected, tried again or discarded. Paths are relative to app/.
list(APPEND PART_SOURCES
  core/offline/refused_writes.h core/offline/refused_writes.cpp
  core/offline/refused_writes_model.h core/offline/refused_writes_model.cpp
)
list(APPEND PART_QML
  core/offline/RefusedWritesScreen.qml
  core/offline/RefusedWriteSheet.qml
)
