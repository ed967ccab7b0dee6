#pragma once

// Named "uikit", not "ui_kit": the build reads any "ui_*.h" include as a
// generated Qt Designer form and looks for the matching .ui file.

#include "core/app_export.h"

class QQmlEngine;

// What the UI kit needs from an engine before any screen loads: the tinted
// icon provider behind AppIcon, network access that fetches only the app's
// own addresses (RemoteImages), and the guard of sheets that have just
// shown (StrayPresses), buttons a screen reader can press (ReaderPresses).
// Call once per engine, at start-up.
APP_EXPORT void registerUiKit(QQmlEngine *engine);
