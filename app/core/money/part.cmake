# The money data layer: the receiving account, the wallet, the booking
# deposits paid out and the platform's wallet figures, shared by the owner's
# money screens and the administrator's, and the readers of their records;
# and how a total is shared between a deposit and its balance.
list(APPEND PART_SOURCES
  core/money/money_readers.h core/money/money_readers.cpp
  core/money/money_api.h core/money/money_api.cpp
  core/money/money_split.h core/money/money_split.cpp
)
