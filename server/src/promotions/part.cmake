# Limited-time offers on the marketplace pages of the organisation's
# listings.
list(APPEND SERVER_SOURCES
  src/promotions/promotion_routes.cpp
)
