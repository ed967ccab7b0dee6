# The test routes (--test-routes only) and what they drive in the pipeline:
# scripted answers and the log of requests.
list(APPEND SERVER_SOURCES
  src/testing/test_routes.cpp
  src/testing/testhooks.cpp src/testing/testhooks.h
)
