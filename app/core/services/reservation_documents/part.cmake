# The paper of a reservation, which quotes print too: the readings of a
# reservation map, the rental contract and invoice with their export sheet,
# and the signature pad and screen. Paths are relative to app/.
list(APPEND PART_SOURCES
  core/services/reservation_documents/reservation_map.h core/services/reservation_documents/reservation_map.cpp
  core/services/reservation_documents/reservation_pdf_generator.h core/services/reservation_documents/reservation_pdf_generator.cpp
  core/services/reservation_documents/signature_pad.h core/services/reservation_documents/signature_pad.cpp
)
list(APPEND PART_QML
  core/services/reservation_documents/SignatureScreen.qml
)
