#pragma once

#include <QObject>
#include <QVariantAnimation>

#include "core/app_export.h"
#include "core/theme/app_colors_data.h"

// The colours an object publishes to the screen. It follows the set in force
// (AppColors::isDark()) and, when the set switches, moves from the colours it
// was showing to the new set over a short fade instead of jumping. Each
// publisher (one per QML engine) owns its own fade; a switch reaches them all.
class APP_EXPORT PaletteFade : public QObject {
    Q_OBJECT
  public:
    static constexpr int kDurationMs = 200;

    explicit PaletteFade(QObject *parent = nullptr);
    ~PaletteFade() override;

    const AppColorsData &shown() const { return m_shown; }

    // Called once per switch of the set in force.
    static void followThemeEverywhere();

  signals:
    // The set in force switched; the colours start fading towards it.
    void switched();
    // The shown colours moved.
    void changed();

  private:
    void fadeTo(const AppColorsData &target);
    void showProgress(const QVariant &progress);
    void showTarget();

    AppColorsData m_from;
    AppColorsData m_target;
    AppColorsData m_shown;
    QVariantAnimation m_animation;
};
