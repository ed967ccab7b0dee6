# The sales report of a period ("Bilan"): from the point-of-sale sales on
# the device or from the back end, with its WhatsApp message.
list(APPEND PART_SOURCES
  features/bilan/data/bilan_data.h features/bilan/data/bilan_data.cpp
  features/bilan/data/bilan_screen.h features/bilan/data/bilan_screen.cpp
)
list(APPEND PART_QML
  features/bilan/presentation/BilanScreen.qml
)
