# The guides this server publishes for the app's academy (the /blog routes).
list(APPEND SERVER_SOURCES
  src/academie/blog_routes.cpp
  src/academie/blogguides.cpp src/academie/blogguides.h
)
