# The client of the desktop dialog program (zelka-dialogs, built in host/).
# Paths are relative to app/.
list(APPEND PART_SOURCES
  core/platform/dialog_program.h core/platform/dialog_program.cpp
)
