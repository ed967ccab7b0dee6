# The reading of numbers that come from outside: the back end's answers and
# the records kept on this device.
# Paths are relative to app/.
list(APPEND PART_SOURCES
  core/json/json_numbers.h core/json/json_numbers.cpp
)
