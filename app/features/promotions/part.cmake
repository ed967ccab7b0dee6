# Marketplace promotions on the organisation's listings.
list(APPEND PART_SOURCES
  features/promotions/data/promotion_rules.h features/promotions/data/promotion_rules.cpp
  features/promotions/data/promotions_page.h features/promotions/data/promotions_page.cpp
)
list(APPEND PART_QML
  features/promotions/presentation/PromotionsScreen.qml
  features/promotions/presentation/PromotionRow.qml
  features/promotions/presentation/PromotionFormSheet.qml
)
list(APPEND PART_RESOURCES
  core/ui/icons/tag.svg
  core/ui/icons/clock.svg
)
