#pragma once

#include <QQuickItem>
#include <QQuickView>
#include <QString>
#include <functional>
#include <memory>
#include <source_location>

#include "deadline.h"

// Drives real screens in an offscreen window the way a user would: finds
// items by objectName, types, clicks, reads texts back, and grabs the
// window to a PNG so a screen can be looked at.
class ScreenDriver {
  public:
    // The whole app, started as the host starts it, in an offscreen window.
    // Returns nothing (and says why) when its root fails to load.
    static std::unique_ptr<QQuickView> startApp(QSize size, QString *error);

    explicit ScreenDriver(QQuickView *view) : m_view(view) {}

    // From the login screen to the main screen with an account the test
    // made; false when either screen never shows.
    bool signIn(const QString &email, const QString &password);

    QQuickItem *item(const QString &objectName) const;
    // item() for a test that reads or sets it on the same line: when there
    // is none, the test fails at that line naming it (see must_find.h).
    QQuickItem *found(const QString &objectName,
                      std::source_location asked = std::source_location::current()) const;
    bool isShown(const QString &objectName) const;
    void click(const QString &objectName);
    void type(const QString &objectName, const QString &text);
    void clear(const QString &objectName);
    // Every visible text in the window, for "does the screen say X".
    QStringList visibleTexts() const;
    bool showsText(const QString &text) const;
    // The same anywhere in the window, open sheets' and dialogs' contents
    // included (the calls above look at the screens only), or inside `within`.
    QQuickItem *anyItem(const QString &objectName, QQuickItem *within = nullptr) const;
    // anyItem() that fails the test when there is none, like found().
    QQuickItem *anyFound(const QString &objectName,
                         std::source_location asked = std::source_location::current()) const;
    bool anyText(const QString &text) const;
    // A tap at the centre of an item found by anyItem, where it is now
    // (scrolled into view first, as a user would).
    void tap(const QString &objectName);
    // A tap at a point of the window (beside a sheet, to close it) once a
    // sheet that has only just shown would let it reach there.
    void tapAt(QPoint scenePoint);
    // Waits until the item found by anyItem has stopped moving (a sheet
    // rising, a page sliding in): a tap then lands where it is. False when
    // it never shows or never stops within deadline(timeoutMs).
    bool waitUntilStill(const QString &objectName, int timeoutMs = 10000) const;
    // Waits, as a tap does first, until no page slides in or out and no
    // popup fades in or out: a key pressed meanwhile (Escape, Alt+Left)
    // would find the stack busy and go nowhere.
    void waitUntilSettled() const;
    // What a screen reader finds wrong on the screens shown, and in the
    // open sheets and dialogs when `withPopups` (each a screen of its own):
    // a control with no name, something a user can tap that it cannot
    // press, two controls of one screen it names alike (reader_tree.h).
    QStringList readerFaults(bool withPopups = false) const;
    // The control named `name` in the tree (sheets and dialogs included)
    // pressed as a screen reader presses it; false when there is none or it
    // offers no press.
    bool readerPress(const QString &name);
    // Saves a PNG under the test output folder; returns its path.
    QString grab(const QString &name) const;
    // Grabs `prefix-name-<width>-<theme>` at 1280 and 400 px wide, dark then
    // light, and leaves the window dark at 1280 px.
    void grabWidthsAndThemes(const QString &prefix, const QString &name) const;
    // Prints the visual tree, for a test being written.
    void dump() const;

  private:
    QList<QQuickItem *> screenLayers() const;
    // Where the item `find` returns, shown, stays over two frames drawn one
    // after the other, inside the window (scrolled into view first when
    // `scroll`); at most deadline(3000), then where it was last. False when
    // never found shown.
    bool settledCentre(const std::function<QQuickItem *()> &find, bool scroll, QPointF *centre) const;
    // Once no page or popup moves, a tap where the item `find` returns has
    // settled; the test fails naming `objectName` when there is none.
    void tapWhenSettled(const QString &objectName, const std::function<QQuickItem *()> &find, bool scroll);
    QQuickView *m_view;
};
