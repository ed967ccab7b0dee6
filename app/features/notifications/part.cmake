# In-app notifications, their screen and bell, push messaging, and the loader
# of the record a notification leads to, which the detail pages of those
# records use. (push_service.* is listed by app/CMakeLists.txt.)
list(APPEND PART_SOURCES
  features/notifications/data/app_notification.h features/notifications/data/app_notification.cpp
  features/notifications/data/notifications_notifier.h features/notifications/data/notifications_notifier.cpp
  features/notifications/data/notification_routes.h features/notifications/data/notification_routes.cpp
  features/notifications/data/notifications_screen_model.h features/notifications/data/notifications_screen_model.cpp
  features/notifications/data/linked_record_loader.h features/notifications/data/linked_record_loader.cpp
  features/notifications/data/notifications_screens.cpp
)
list(APPEND PART_QML
  features/notifications/presentation/NotificationsScreen.qml
  features/notifications/presentation/NotificationTile.qml
  features/notifications/presentation/NotificationBell.qml
  features/notifications/presentation/PushTestDialog.qml
)
list(APPEND PART_RESOURCES
  core/ui/icons/bell_off.svg
  core/ui/icons/gavel.svg
  core/ui/icons/link_add.svg
  core/ui/icons/more_vert.svg
)
