#pragma once

#include <QFont>
#include <QString>

#include "app_export.h"

// Noto Sans (regular, bold and italic), carried inside the app so every PDF
// looks the same on every machine and embeds a font that has the French
// accents and the FCFA figures, whatever the desktop has installed.
// Chinese, Japanese and Korean names fall back to the system's Noto Sans
// CJK (Debian's fonts-noto-cjk, which the package depends on): 20 MB a
// face, too big to carry, and read from its file only when a text holds a
// character Noto Sans lacks. The PDF embeds only the glyphs printed.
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
// The family at `pointSize`, bold and/or italic, with Noto Sans CJK behind
// it for the characters it lacks.
APP_EXPORT QFont font(double pointSize, bool bold = false, bool italic = false);
} // namespace DocumentFonts
