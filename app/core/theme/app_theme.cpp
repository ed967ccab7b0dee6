#include "app_theme.h"

#include "core/theme/app_colors.h"

AppTheme::AppTheme(QObject *parent) : QObject(parent) {
    connect(&m_fade, &PaletteFade::switched, this, &AppTheme::darkChanged);
    connect(&m_fade, &PaletteFade::changed, this, &AppTheme::colorsChanged);
}

bool AppTheme::isDark() {
    return AppColors::isDark();
}

QFont AppTheme::font(int pixelSize, QFont::Weight weight) {
    // Built on read so that the family follows the application font, which
    // is set after this type is registered.
    QFont f;
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}
