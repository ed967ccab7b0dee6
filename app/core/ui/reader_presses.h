#pragma once

#include <QObject>

#include "core/app_export.h"

// A screen reader acts on a control through the actions the accessibility
// tree lists for it: "Press", and "Toggle" for a check box or a switch.
// Qt Quick's buttons list "Press" but do nothing when it comes, and a
// check box's "Toggle" flips it without its `toggled` or `clicked`: a blind
// user would find every button of the app and press none, or turn a switch
// whose change is never saved. Each button, as it joins the tree, takes
// those actions as the keyboard's Space: the signals of a tap, in a tap's
// order (pressed, toggled for a checkable one, released, then clicked or
// its action triggered), and nothing while it is disabled.
//
// Items that are not buttons (a tap area, a card) say their own press with
// `Accessible.onPressAction`.
class APP_EXPORT ReaderPresses : public QObject {
    Q_OBJECT
  public:
    // From then on, for every button of the process; once is enough. The
    // buttons already in the tree keep what they had.
    static void install();

  private slots:
    // The action a reader sent, to the button whose accessible properties sent it.
    void press();

  private:
    explicit ReaderPresses(QObject *parent) : QObject(parent) {}
    void takeActions(QObject *button, QObject *accessible);
    friend struct ReaderPressesHook;
};
