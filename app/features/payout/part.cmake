# Money services other features lean on; for now the organisation's branding
# that printed documents carry.
list(APPEND PART_SOURCES
  features/payout/data/org_branding_provider.h features/payout/data/org_branding_provider.cpp
)
