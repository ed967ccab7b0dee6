#pragma once

#include <QFunctionPointer>

#include "app_export.h"

// Parts of the app that need large libraries (sound and camera through Qt
// Multimedia, codes read with ZXing) live in small modules installed beside
// this library, loaded the first time they are used: a run that never
// rings, films nor reads a code never maps those libraries, and the start
// does not pay for loading them. (Printing
// goes further: the dialog program does it, core/platform/dialog_program.h.)
namespace LazyModule {
// The exported function `symbol` of the module `name` ("AppMedia" is
// libAppMedia.so in this library's folder), loading the module once; nullptr
// (with a warning) when the module or the function is missing.
APP_EXPORT QFunctionPointer resolve(const char *name, const char *symbol);

// The same, cast to the function's type.
template <typename Function> Function function(const char *name, const char *symbol) {
    return reinterpret_cast<Function>(resolve(name, symbol));
}
} // namespace LazyModule
