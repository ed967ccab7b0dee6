# The ledger: the organisation's transactions, the till's sales and their
# reversals.
list(APPEND SERVER_SOURCES
  src/finance/finance_routes.cpp
)
