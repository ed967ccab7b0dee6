#pragma once

#include <QMetaType>
#include <QVariant>
#include <QtGui/qrgb.h>

#include "core/app_export.h"

// One complete set of the app's colours, as 32-bit ARGB values. The app has
// exactly two sets (dark and light); every screen takes its colours from the
// set in force instead of hard-coding them, so a theme switch reaches
// everything at once.
struct APP_EXPORT AppColorsData {
    QRgb background = 0; // page background
    QRgb surface = 0;    // bars: bottom bar, side bar
    QRgb card = 0;       // cards and tiles
    QRgb border = 0;     // hairlines and card borders
    QRgb textPrimary = 0;
    QRgb textMuted = 0; // secondary text
    QRgb gold = 0;      // the orange accent, the same in both sets
    QRgb success = 0;
    QRgb warning = 0; // warnings, the offline banner
    QRgb error = 0;
    QRgb info = 0; // information, the pending-sync bar

    static AppColorsData dark();
    static AppColorsData light();

    // Channel by channel, `t` = 0 gives this set and 1 gives `other`; used to
    // fade from one theme to the other.
    AppColorsData lerp(const AppColorsData &other, double t) const;
    // The same, for a theme extension of unknown kind: anything that is not a
    // colour set leaves this set as it is.
    AppColorsData lerp(const QVariant &other, double t) const;

    bool operator==(const AppColorsData &) const = default;
};

Q_DECLARE_METATYPE(AppColorsData)
