# The app's clock and the watcher of the moments that change a day's figures.
# Paths are relative to app/.
list(APPEND PART_SOURCES
  core/time/app_clock.h core/time/app_clock.cpp
  core/time/day_watcher.h core/time/day_watcher.cpp
)
