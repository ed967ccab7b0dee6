# Accounts and sessions: organisations and their owners, passwords, access,
# refresh and marketplace tokens, the slow-down of guessing, the team and its
# invitation codes, the organisation's settings, and the devices each account
# gets push messages on (the hub that holds their streams, and the message's
# shape).
list(APPEND SERVER_SOURCES
  src/accounts/account_routes.cpp
  src/accounts/attemptlimiter.cpp src/accounts/attemptlimiter.h
  src/accounts/auth.cpp src/accounts/auth.h
  src/accounts/auth_routes.cpp
  src/accounts/authreplies.cpp src/accounts/authreplies.h
  src/accounts/devicetokens.cpp src/accounts/devicetokens.h
  src/accounts/marketplace_routes.cpp
  src/accounts/marketplacetokens.cpp src/accounts/marketplacetokens.h
  src/accounts/organization_routes.cpp
  src/accounts/pushhub.cpp src/accounts/pushhub.h
  src/accounts/pushmessage.cpp src/accounts/pushmessage.h
  src/accounts/team.cpp src/accounts/team.h
  src/accounts/team_routes.cpp
)
