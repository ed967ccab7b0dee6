# The service's own administration (/admin/*), for platform administrators
# only: the platform's figures and settings, users and their suspension,
# viewing the app as a user, organisations, the activity log, the requests
# for access left on the public site and the download page's texts.
list(APPEND SERVER_SOURCES
  src/admin/admin_money_routes.cpp
  src/admin/admin_routes.cpp
  src/admin/admin_site_routes.cpp
  src/admin/adminrules.cpp src/admin/adminrules.h
)
