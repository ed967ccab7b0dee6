# Limited-time offers on the marketplace pages of the organisation's
# listings, and how an offer reads there.
list(APPEND SERVER_SOURCES
  src/promotions/promotion_routes.cpp
  src/promotions/promotionrules.cpp src/promotions/promotionrules.h
)
