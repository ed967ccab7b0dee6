#pragma once

#include <QObject>
#include <QPointF>
#include <functional>

#include "core/app_export.h"

class QQuickWindow;

// A sheet or a prompt (a popup that is modal or shades the screen) takes
// every press of the first half second after it shows: a press elsewhere
// meanwhile neither closes it nor reaches what lies behind it. The finger
// that opened it may still be tapping, and the second press of a double
// tap, aimed at the button that opened it, would close it unseen or act on
// the screen behind. A press on the sheet itself, or on a list or menu
// opened above it, goes through; so does every key. Menus, dropdown lists
// and tool tips are not sheets: they keep Qt's own behaviour. A press kept
// takes the rest of its gesture with it, and no more (PressSequences): a
// release that never came holds nothing after it.
class APP_EXPORT StrayPresses : public QObject {
    Q_OBJECT
  public:
    static constexpr qint64 kSettleMs = 500;

    // Watches every window of the process from then on; once is enough.
    static void install();
    // Whether a press at `scenePos` of `window` would now reach where it lands.
    static bool admits(QQuickWindow *window, QPointF scenePos);
    // The clock the half second is read on, in milliseconds; a test holds
    // it (from now() on) to place its presses exactly. Empty: the steady clock.
    static void setClock(std::function<qint64()> clock);
    static qint64 now();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private slots:
    // A sheet's own signals, from its next showing on.
    void sheetShows();
    void sheetHides();

  private:
    explicit StrayPresses(QObject *parent) : QObject(parent) {}
    static void noteDrawn(QQuickWindow *window);
};
