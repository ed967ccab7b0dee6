#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "core/app_export.h"
#include "core/theme/palette_fade.h"

// What the QML root and the text of every screen need from the theme:
//
//   ApplicationWindow {
//       Material.theme: AppTheme.materialTheme
//       Material.accent: AppTheme.accent
//       Material.primary: AppTheme.primary
//       Material.background: AppTheme.background
//       Material.foreground: AppTheme.foreground
//   }
//   Label { font: AppTheme.titleLarge }
//   Label { font: AppTheme.bodySmall; color: AppTheme.bodySmallColor }
//
// Sizes are in logical pixels. The colours fade with AppColors.
class APP_EXPORT AppTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ isDark NOTIFY darkChanged)
    Q_PROPERTY(int materialTheme READ materialTheme NOTIFY darkChanged)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor primary READ primary CONSTANT)
    Q_PROPERTY(QColor secondary READ secondary CONSTANT)
    Q_PROPERTY(QColor background READ background NOTIFY colorsChanged)
    Q_PROPERTY(QColor foreground READ foreground NOTIFY colorsChanged)
    Q_PROPERTY(QColor appBarBackground READ appBarBackground NOTIFY colorsChanged)
    Q_PROPERTY(QColor bodySmallColor READ bodySmallColor NOTIFY colorsChanged)
    Q_PROPERTY(QFont displayMedium READ displayMedium CONSTANT)
    Q_PROPERTY(QFont titleLarge READ titleLarge CONSTANT)
    Q_PROPERTY(QFont titleMedium READ titleMedium CONSTANT)
    Q_PROPERTY(QFont bodyLarge READ bodyLarge CONSTANT)
    Q_PROPERTY(QFont bodyMedium READ bodyMedium CONSTANT)
    Q_PROPERTY(QFont bodySmall READ bodySmall CONSTANT)
    Q_PROPERTY(QFont appBarTitle READ appBarTitle CONSTANT)

  public:
    // The values of Material.theme (Material.Light, Material.Dark).
    enum MaterialTheme { MaterialLight = 0, MaterialDark = 1 };

    explicit AppTheme(QObject *parent = nullptr);

    static bool isDark();
    static int materialTheme() { return isDark() ? MaterialDark : MaterialLight; }
    static QColor accent() { return QColor::fromRgba(0xFFFF6600); }
    static QColor primary() { return QColor::fromRgba(0xFFFF6600); }
    static QColor secondary() { return QColor::fromRgba(0xFF03DAC6); }

    QColor background() const { return QColor::fromRgba(m_fade.shown().background); }
    QColor foreground() const { return QColor::fromRgba(m_fade.shown().textPrimary); }
    // The bars use the surface colour: near-black when dark, white when light.
    QColor appBarBackground() const { return QColor::fromRgba(m_fade.shown().surface); }
    QColor bodySmallColor() const { return QColor::fromRgba(m_fade.shown().textMuted); }

    static QFont displayMedium() { return font(28, QFont::ExtraBold); }
    static QFont titleLarge() { return font(20, QFont::Bold); }
    static QFont titleMedium() { return font(14, QFont::DemiBold); }
    static QFont bodyLarge() { return font(14, QFont::Normal); }
    static QFont bodyMedium() { return font(13, QFont::Normal); }
    static QFont bodySmall() { return font(12, QFont::Normal); }
    static QFont appBarTitle() { return font(17, QFont::DemiBold); }

  signals:
    void darkChanged();
    void colorsChanged();

  private:
    static QFont font(int pixelSize, QFont::Weight weight);

    PaletteFade m_fade;
};
