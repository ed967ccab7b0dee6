/*
 * Holds the process-wide dark or light choice and picks the matching colour set. C++ callers get
 * the new set at once, while QML properties follow the signals relayed from each object's fade.
 */
#include "app_colors.h"

namespace {
// The app opens dark until the stored choice has been read.
bool g_isDark = true;
} // namespace

AppColors::AppColors(QObject *parent) : QObject(parent) {
    connect(&m_fade, &PaletteFade::switched, this, &AppColors::isDarkChanged);
    connect(&m_fade, &PaletteFade::changed, this, &AppColors::colorsChanged);
}

bool AppColors::isDark() {
    return g_isDark;
}

void AppColors::setIsDark(bool dark) {
    if (dark == g_isDark)
        return;
    // Changed before the fades are told, so whatever they read through current is already the new
    // set.
    g_isDark = dark;
    PaletteFade::followThemeEverywhere();
}

AppColorsData AppColors::current() {
    return g_isDark ? AppColorsData::dark() : AppColorsData::light();
}

AppColorsData AppColors::of(const QVariant &themeExtension) {
    if (themeExtension.metaType() == QMetaType::fromType<AppColorsData>())
        return themeExtension.value<AppColorsData>();
    return current();
}
