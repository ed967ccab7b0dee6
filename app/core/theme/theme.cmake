# The theme, colours, responsive page frame and shared formats. Paths are
# relative to app/; the App target and the Zelka.App QML module take them.
set(THEME_SOURCES
  core/theme/app_colors_data.h core/theme/app_colors_data.cpp
  core/theme/palette_fade.h core/theme/palette_fade.cpp
  core/theme/app_colors.h core/theme/app_colors.cpp
  core/theme/app_theme.h core/theme/app_theme.cpp
  core/theme/theme_mode_notifier.h core/theme/theme_mode_notifier.cpp
  core/theme/responsive.h core/theme/responsive.cpp
  core/theme/formats.h core/theme/formats.cpp
)
set(THEME_QML
  core/theme/ResponsiveBody.qml
)
