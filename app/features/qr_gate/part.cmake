# The access gate: staff and provider codes checked in on this device,
# every other code asked of the back end. Paths are relative to app/.
list(APPEND PART_SOURCES
  features/qr_gate/data/qr_gate.h features/qr_gate/data/qr_gate.cpp
  features/qr_gate/data/gate_tickets.h features/qr_gate/data/gate_tickets.cpp
)
list(APPEND PART_QML
  features/qr_gate/presentation/QrGateScreen.qml
  features/qr_gate/presentation/GateResultCard.qml
  features/qr_gate/presentation/GateCountPill.qml
  features/qr_gate/presentation/GateScanFrame.qml
)
