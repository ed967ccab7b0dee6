#pragma once

#include <QString>

#include "app_export.h"

// Turns a name typed by a user or sent by the back end ("reservation_Salle
// A/B.pdf") into one that names a single file inside the folder it is
// written to: no path separators or parent steps, no control or invisible
// characters, no device names, at most kMaxFileNameBytes bytes in UTF-8.
// Accents and spaces stay; a name with nothing left becomes `fallback`
// (keeping the extension).
APP_EXPORT QString safeFileName(const QString &name, const QString &fallback = QStringLiteral("document"));

inline constexpr int kMaxFileNameBytes = 150;
