# What a form sends when it edits a stored record, and the saves of records
# still under way, shared by every form that edits one.
list(APPEND PART_SOURCES
  core/edition/enregistrements_en_cours.h core/edition/enregistrements_en_cours.cpp
)
