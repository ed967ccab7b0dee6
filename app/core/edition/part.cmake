# What a form sends when it edits a stored record, the saves of records
# still under way, shared by every form that edits one, and the creations
# whose answer was lost, shared by every form that makes one.
list(APPEND PART_SOURCES
  core/edition/enregistrements_en_cours.h core/edition/enregistrements_en_cours.cpp
  core/edition/creations_en_suspens.h core/edition/creations_en_suspens.cpp
  core/edition/avis_par_tour.h core/edition/avis_par_tour.cpp
)
