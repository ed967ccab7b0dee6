# What every feature keeps its records with: the database and its schema
# steps, hashes and tokens, the reading of amounts, the bounds of a record,
# references to other records of the organisation, tables of free-form JSON
# records and how their fields read, and the image store.
list(APPEND SERVER_SOURCES
  src/core/activitylog.cpp src/core/activitylog.h
  src/core/amounts.cpp src/core/amounts.h
  src/core/crypto.cpp src/core/crypto.h
  src/core/database.cpp src/core/database.h
  src/core/imagestore.cpp src/core/imagestore.h
  src/core/jsonrecords.cpp src/core/jsonrecords.h
  src/core/recordbounds.cpp src/core/recordbounds.h
  src/core/recordfields.cpp src/core/recordfields.h
  src/core/references.cpp src/core/references.h
)
