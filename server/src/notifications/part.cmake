# The push messaging routes: linking a device to its account, a test message.
# Delivery itself is the hub's, in accounts/.
list(APPEND SERVER_SOURCES
  src/notifications/notification_routes.cpp
)
