# The owner's money screens: the receiving account, the wallet with its
# withdrawals, the deposits to receive; and the organisation's branding
# that printed documents carry.
list(APPEND PART_SOURCES
  features/payout/data/org_branding_provider.h features/payout/data/org_branding_provider.cpp
  features/payout/data/payout_screens.h features/payout/data/payout_screens.cpp
)
list(APPEND PART_QML
  features/payout/presentation/CompteReceptionScreen.qml
  features/payout/presentation/WalletScreen.qml
  features/payout/presentation/MesMontantsScreen.qml
)
