#include "app_colors_data.h"

#include <QtMath>
#include <array>

namespace {
QRgb lerpRgb(QRgb from, QRgb to, double t) {
    // Rounded rather than truncated so that a fade half-way between two
    // colours lands on the nearest value and not always below it.
    const auto channel = [t](int a, int b) { return qBound(0, qRound(a + (b - a) * t), 255); };
    return qRgba(channel(qRed(from), qRed(to)), channel(qGreen(from), qGreen(to)),
                 channel(qBlue(from), qBlue(to)), channel(qAlpha(from), qAlpha(to)));
}

// Every colour field, so that the fade cannot forget one.
constexpr std::array kFields{
    &AppColorsData::background,  &AppColorsData::surface,   &AppColorsData::card, &AppColorsData::border,
    &AppColorsData::textPrimary, &AppColorsData::textMuted, &AppColorsData::gold, &AppColorsData::success,
    &AppColorsData::warning,     &AppColorsData::error,     &AppColorsData::info};
} // namespace

AppColorsData AppColorsData::dark() {
    return {0xFF0A0A0F, 0xFF14141C, 0xFF1A1A24, 0xFF2A2A35, 0xFFF5F5F7, 0xFF8A8A95,
            0xFFFF6600, 0xFF4ADE80, 0xFFF59E0B, 0xFFEF4444, 0xFF60A5FA};
}

AppColorsData AppColorsData::light() {
    return {0xFFF5F5F7, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFE5E5EA, 0xFF0A0A0F, 0xFF666680,
            0xFFFF6600, 0xFF16A34A, 0xFFD97706, 0xFFDC2626, 0xFF2563EB};
}

AppColorsData AppColorsData::lerp(const AppColorsData &other, double t) const {
    AppColorsData mixed;
    for (QRgb AppColorsData::*field : kFields)
        mixed.*field = lerpRgb(this->*field, other.*field, t);
    return mixed;
}

AppColorsData AppColorsData::lerp(const QVariant &other, double t) const {
    if (other.metaType() != QMetaType::fromType<AppColorsData>())
        return *this;
    return lerp(other.value<AppColorsData>(), t);
}
