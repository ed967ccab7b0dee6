# Prospects: the pipeline of requests followed until won or lost, kept on
# this device. Paths are relative to app/.
list(APPEND PART_SOURCES
  features/crm/data/prospect.h features/crm/data/prospect.cpp
  features/crm/data/prospect_store.h features/crm/data/prospect_store.cpp
  features/crm/data/prospects_model.h features/crm/data/prospects_model.cpp
)
list(APPEND PART_QML
  features/crm/presentation/PipelineScreen.qml
  features/crm/presentation/ProspectCard.qml
  features/crm/presentation/ProspectDetailScreen.qml
  features/crm/presentation/ProspectFormScreen.qml
)
