# The HTTP ground: the listening socket and its limits, each request's gate,
# the route table with who may call each route, answers built later or on
# worker threads, large reads a slice at a time, form bodies, and the
# Idempotency-Key.
list(APPEND SERVER_SOURCES
  src/http/connectionguard.cpp src/http/connectionguard.h
  src/http/deferred.h
  src/http/http.cpp src/http/http.h
  src/http/idempotency.cpp src/http/idempotency.h
  src/http/multipart.cpp src/http/multipart.h
  src/http/permissions.cpp src/http/permissions.h
  src/http/requestgate.cpp src/http/requestgate.h
  src/http/router.cpp src/http/router.h
  src/http/slicedread.cpp src/http/slicedread.h
  src/http/workpool.cpp src/http/workpool.h
)
