# The sales report of a period, from the point-of-sale sales on the device.
list(APPEND PART_SOURCES
  features/bilan/data/bilan_data.h features/bilan/data/bilan_data.cpp
)
