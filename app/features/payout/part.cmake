# Money services other features lean on: the organisation's branding that
# printed documents carry, and whether the user administers the platform.
list(APPEND PART_SOURCES
  features/payout/data/org_branding_provider.h features/payout/data/org_branding_provider.cpp
)
