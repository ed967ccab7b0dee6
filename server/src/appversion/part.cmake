# The desktop release the app's update check reads (/app-version).
list(APPEND SERVER_SOURCES
  src/appversion/appversion.cpp src/appversion/appversion.h
)
