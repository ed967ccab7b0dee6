# The owner's home-screen figures and the month's finance summary, computed
# on each read from the organisation's records.
list(APPEND SERVER_SOURCES
  src/dashboard/dashboard.cpp src/dashboard/dashboard.h
  src/dashboard/dashboard_routes.cpp
  src/dashboard/monthledger.cpp src/dashboard/monthledger.h
)
