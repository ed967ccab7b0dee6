#pragma once

#include <QHash>
#include <QPointF>
#include <QPointer>
#include <functional>

#include "core/app_export.h"

class QEvent;
class QObject;

// What a filter of presses decided for each press under way, window by
// window, the mouse and the fingers apart. The filter decides at the press
// that begins a gesture (a button pressed while none is down, a first
// finger down); the gesture's other presses, its moves and its release
// follow that decision, so a control never gets a press without its release
// nor a release without its press.
//
// A gesture whose end never came (its release went to another window, a
// grab or a change of focus took the pointer) is over at the next press
// that begins one, or at a move with no button down: what the filter kept
// then holds nothing after it. A filter that kept the rest of a gesture
// until its release would swallow every later tap when that release was
// lost.
class APP_EXPORT PressSequences {
  public:
    // Called at a gesture's first press, with where it pressed in the
    // window's scene: whether the filter keeps the whole gesture.
    using Decide = std::function<bool(QObject *window, QPointF scenePos)>;

    // Whether `event` (of any type) sent to `window` is kept from it.
    // Events that are not presses, moves or releases are never kept.
    bool filter(QObject *window, QEvent *event, const Decide &decide);

  private:
    struct Held {
        // Null once the window is gone: another made at its address holds
        // nothing of it.
        QPointer<QObject> window;
        bool mouse = false;
        bool touch = false;
    };
    Held &of(QObject *window);
    QHash<const QObject *, Held> m_windows;
};
