# The app's clock, the watcher of the moments that change a day's figures,
# and instants and days as the back end reads them.
# Paths are relative to app/.
list(APPEND PART_SOURCES
  core/time/app_clock.h core/time/app_clock.cpp
  core/time/day_watcher.h core/time/day_watcher.cpp
  core/time/back_end_time.h core/time/back_end_time.cpp
  core/time/instant_text.h core/time/instant_text.cpp
)
