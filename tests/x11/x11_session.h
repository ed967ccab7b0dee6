#pragma once

#include <QByteArray>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include "deadline.h"

// The X server a test under scripts/with-xvfb.sh runs on, driven through
// xdotool as a user's keyboard would: key presses go through the server
// (XTEST) to whichever window has the focus, never straight to a window.
namespace X11Session {
// Whether the test runs on an X server under Qt's X11 platform.
bool active(QString *why);
// The visible windows whose title is exactly `title`.
QStringList windowsTitled(const QString &title);
// Waits until a window titled `title` is shown, at most deadline(timeoutMs),
// and no longer once `owner` (the program that shows it), when given, has
// ended; its id, or empty.
QString waitForWindow(const QString &title, int timeoutMs, const QProcess *owner = nullptr);
// Gives `window` the keyboard focus, then presses `keys` ("Escape",
// "alt+Left", "1"...), one after the other.
bool pressKeys(const QString &window, const QStringList &keys);
// When ZELKA_X11_SHOTS names a folder: what the X server shows in `area`
// (the whole screen when empty), as <folder>/<name>.png, taken from the
// server itself (xwd) rather than from the app. Nothing otherwise.
void shoot(const QString &name, const QRect &area = QRect());
// Presses `keys` into whichever window has the keyboard now, giving it to
// none: what a user's keyboard does after a window closed.
bool pressKeysAsTyped(const QStringList &keys);
// Types `text` into whatever has the focus in `window`.
bool typeText(const QString &window, const QString &text);
// Clicks twice at `at` (a point of the screen), `delayMs` apart, through the
// server as a mouse does: the program's events are handled meanwhile.
bool clickTwice(const QPoint &at, int delayMs);
} // namespace X11Session
