#include "press_sequences.h"

#include <QMouseEvent>
#include <QTouchEvent>

PressSequences::Held &PressSequences::of(QObject *window) {
    Held &held = m_windows[window];
    if (held.window != window)
        held = Held{window, false, false};
    return held;
}

bool PressSequences::filter(QObject *window, QEvent *event, const Decide &decide) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        Held &held = of(window);
        // Another button of a gesture under way goes with that gesture.
        if ((mouse->buttons() & ~mouse->button()) == Qt::NoButton)
            held.mouse = decide(window, mouse->scenePosition());
        return held.mouse;
    }
    case QEvent::MouseButtonDblClick:
        // The second press of a double click, right after its own press.
        return of(window).mouse;
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        Held &held = of(window);
        const bool kept = held.mouse;
        if (static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton) {
            held.mouse = false;
            // A move with no button down belongs to no press: the release
            // of the one kept went elsewhere.
            if (event->type() == QEvent::MouseMove)
                return false;
        }
        return kept;
    }
    case QEvent::TouchBegin: {
        // Qt begins a touch only when no finger is down: whatever was held
        // before has ended, seen or not.
        const auto &points = static_cast<QTouchEvent *>(event)->points();
        Held &held = of(window);
        held.touch = !points.isEmpty() && decide(window, points.first().scenePosition());
        if (held.touch)
            event->accept();
        return held.touch;
    }
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        Held &held = of(window);
        if (!held.touch)
            return false;
        if (event->type() != QEvent::TouchUpdate)
            held.touch = false;
        event->accept();
        return true;
    }
    default:
        return false;
    }
}
