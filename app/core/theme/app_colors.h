#pragma once

#include <QColor>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "core/app_export.h"
#include "core/theme/app_colors_data.h"
#include "core/theme/palette_fade.h"

// The colours of the set in force, for C++ (static getters, exact values of
// the set) and for QML (properties that fade to the new set on a switch).
//
//   Rectangle { color: AppColors.card; border.color: AppColors.border }
class APP_EXPORT AppColors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isDark READ isDark NOTIFY isDarkChanged)
    Q_PROPERTY(QColor background READ shownBackground NOTIFY colorsChanged)
    Q_PROPERTY(QColor surface READ shownSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor card READ shownCard NOTIFY colorsChanged)
    Q_PROPERTY(QColor border READ shownBorder NOTIFY colorsChanged)
    Q_PROPERTY(QColor textPrimary READ shownTextPrimary NOTIFY colorsChanged)
    Q_PROPERTY(QColor textMuted READ shownTextMuted NOTIFY colorsChanged)
    Q_PROPERTY(QColor gold READ shownGold NOTIFY colorsChanged)
    Q_PROPERTY(QColor success READ shownSuccess NOTIFY colorsChanged)
    Q_PROPERTY(QColor warning READ shownWarning NOTIFY colorsChanged)
    Q_PROPERTY(QColor error READ shownError NOTIFY colorsChanged)
    Q_PROPERTY(QColor info READ shownInfo NOTIFY colorsChanged)

  public:
    explicit AppColors(QObject *parent = nullptr);

    // True while the dark set is in force. One value for the whole process:
    // the theme is a choice of the device, not of a screen or an account.
    static bool isDark();
    static void setIsDark(bool dark);

    static AppColorsData current();
    static QColor background() { return QColor::fromRgba(current().background); }
    static QColor surface() { return QColor::fromRgba(current().surface); }
    static QColor card() { return QColor::fromRgba(current().card); }
    static QColor border() { return QColor::fromRgba(current().border); }
    static QColor textPrimary() { return QColor::fromRgba(current().textPrimary); }
    static QColor textMuted() { return QColor::fromRgba(current().textMuted); }
    static QColor gold() { return QColor::fromRgba(current().gold); }
    static QColor success() { return QColor::fromRgba(current().success); }
    static QColor warning() { return QColor::fromRgba(current().warning); }
    static QColor error() { return QColor::fromRgba(current().error); }
    static QColor info() { return QColor::fromRgba(current().info); }

    // The colour set carried by a theme extension, or the set in force when
    // the extension is missing or of another kind.
    static AppColorsData of(const QVariant &themeExtension);

    QColor shownBackground() const { return shown(&AppColorsData::background); }
    QColor shownSurface() const { return shown(&AppColorsData::surface); }
    QColor shownCard() const { return shown(&AppColorsData::card); }
    QColor shownBorder() const { return shown(&AppColorsData::border); }
    QColor shownTextPrimary() const { return shown(&AppColorsData::textPrimary); }
    QColor shownTextMuted() const { return shown(&AppColorsData::textMuted); }
    QColor shownGold() const { return shown(&AppColorsData::gold); }
    QColor shownSuccess() const { return shown(&AppColorsData::success); }
    QColor shownWarning() const { return shown(&AppColorsData::warning); }
    QColor shownError() const { return shown(&AppColorsData::error); }
    QColor shownInfo() const { return shown(&AppColorsData::info); }

  signals:
    void isDarkChanged();
    void colorsChanged();

  private:
    QColor shown(QRgb AppColorsData::*field) const { return QColor::fromRgba(m_fade.shown().*field); }

    PaletteFade m_fade;
};
