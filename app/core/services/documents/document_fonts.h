#pragma once

#include <QFont>
#include <QString>

#include "app_export.h"

// Noto Sans (regular, bold and italic), carried inside the app so every PDF
// looks the same on every machine and embeds a font that has the French
// accents and the FCFA figures, whatever the desktop has installed.
namespace DocumentFonts {
// Registers the three faces on first call; the family name to ask for.
// Throws DocumentError when the faces are missing from the build.
APP_EXPORT QString family();
// Registers the faces now, on the UI thread, once the window has drawn: a
// worker registering them holds Qt's font database lock for tens of
// milliseconds, and the UI thread, laying out any text meanwhile, waits for
// it (the run's first receipt held the screen 28 ms). Here it costs about a
// millisecond. Faces missing from the build are left for the first document
// to report.
APP_EXPORT void registerAtStart();
// The family at `pointSize`, bold and/or italic.
APP_EXPORT QFont font(double pointSize, bool bold = false, bool italic = false);
} // namespace DocumentFonts
