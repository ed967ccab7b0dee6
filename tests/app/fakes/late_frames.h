#pragma once

#include <QEvent>
#include <QObject>
#include <QWindow>

// Holds back a window's frames for its lifetime, as a busy machine does.
//
// Qt Quick's layouts bring their lists of items up to date only when a
// frame is prepared: whatever resizes a layout before that frame (a tab
// switch, the window) lays it out with the list it had, rows removed since
// included. With this in scope, changes and resizes meet as they do on a
// loaded machine, every time:
//
//     {
//         LateFrames late(view.get());
//         ...change what a screen repeats, then resize or switch tabs...
//     }   // frames come again
class LateFrames : public QObject {
  public:
    // Taps made meanwhile do not wait for a frame (see kHeldProperty).
    static constexpr const char *kHeldProperty = "zelkaFramesHeld";

    explicit LateFrames(QWindow *window) : m_window(window) {
        m_window->installEventFilter(this);
        m_window->setProperty(kHeldProperty, true);
    }
    ~LateFrames() override {
        m_window->removeEventFilter(this);
        m_window->setProperty(kHeldProperty, false);
        m_window->requestUpdate();
    }

  protected:
    bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::UpdateRequest; }

  private:
    QWindow *m_window;
};
