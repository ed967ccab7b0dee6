# The reading of numbers that come from outside: the back end's answers and
# the records kept on this device; the texts the app composes, made to fit
# what the back end takes.
# Paths are relative to app/.
list(APPEND PART_SOURCES
  core/json/json_numbers.h core/json/json_numbers.cpp
  core/json/composed_text.h core/json/composed_text.cpp
)
