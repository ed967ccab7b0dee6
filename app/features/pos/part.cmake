# Point-of-sale records kept on the device, and what the shell reads of them.
list(APPEND PART_SOURCES
  features/pos/data/pos_records.h features/pos/data/pos_records.cpp
  features/pos/data/pos_storage.h features/pos/data/pos_storage.cpp
)
