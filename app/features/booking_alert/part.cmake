# The full-screen booking alert with its countdown, desktop notification and
# ringing tone (sounds/make_ring_tone.py writes the tone).
list(APPEND PART_SOURCES
  features/booking_alert/data/alert_ticker.h features/booking_alert/data/alert_ticker.cpp
  features/booking_alert/data/booking_alert_session.h features/booking_alert/data/booking_alert_session.cpp
  features/booking_alert/data/ring_tone.h features/booking_alert/data/ring_tone.cpp
  features/booking_alert/data/booking_alert.h features/booking_alert/data/booking_alert.cpp
)
list(APPEND PART_QML
  features/booking_alert/presentation/BookingAlertScreen.qml
  features/booking_alert/presentation/PulseRing.qml
)
list(APPEND PART_RESOURCES
  features/booking_alert/sounds/reservation.wav
  core/ui/icons/bell_ring.svg
)
# The tone plays through the media module (app/modules/media).
