# The money side: the receiving account, the wallet and its withdrawals, the
# point of sale's report of a period, and the customers' disputes.
list(APPEND SERVER_SOURCES
  src/money/wallet_routes.cpp
  src/money/bilan_routes.cpp
  src/money/dispute_routes.cpp
)
