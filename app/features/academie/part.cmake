# The academy: published guides, the built-in topics and the guide reader.
list(APPEND PART_SOURCES
  features/academie/data/academie.h features/academie/data/academie.cpp
  features/academie/data/academie_sujets.cpp
  features/academie/data/guide_html.h features/academie/data/guide_html.cpp
)
list(APPEND PART_QML
  features/academie/presentation/AcademieScreen.qml
  features/academie/presentation/GuideCard.qml
  features/academie/presentation/SujetTile.qml
  features/academie/presentation/GuideDetailScreen.qml
  features/academie/presentation/GuideBlock.qml
  features/academie/presentation/GuideText.qml
)
list(APPEND PART_RESOURCES
  core/ui/icons/book.svg
  core/ui/icons/cart.svg
  core/ui/icons/lightbulb.svg
  core/ui/icons/play.svg
)
