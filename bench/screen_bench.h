#pragma once
// What the benchmarks of the running program share: the application that
// names the UI thread's long events, waiting for a condition with the event
// loop turning, and the next frame the window shows.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <functional>
#include <sched.h>
#include <unistd.h>

// The first item named `name` under `from`, in the visual tree.
inline QQuickItem *findIn(QQuickItem *from, const QString &name) {
    if (from->objectName() == name)
        return from;
    for (QQuickItem *child : from->childItems())
        if (QQuickItem *found = findIn(child, name))
            return found;
    return nullptr;
}

// Whether `item` shows: it and every item above it visible, and it has a height.
inline bool shown(const QQuickItem *item) {
    for (const QQuickItem *i = item; i; i = i->parentItem())
        if (!i->isVisible() || i->opacity() <= 0.0)
            return false;
    return item && item->height() > 0;
}

// With ZELKA_BENCH_BLAME set, the program prints each event its UI thread
// spent more than that many milliseconds on while `recording`, with what
// received it: where a long block comes from.
class BlameApplication : public QGuiApplication {
  public:
    using QGuiApplication::QGuiApplication;
    static inline bool recording = false;
    static inline double thresholdMs = 0;
    static void readThreshold() { thresholdMs = qEnvironmentVariable("ZELKA_BENCH_BLAME").toDouble(); }
    bool notify(QObject *receiver, QEvent *event) override {
        // The UI thread's own events only: the store's reader thread is not a block.
        if (!recording || thresholdMs <= 0 || QThread::currentThread() != thread())
            return QGuiApplication::notify(receiver, event);
        QElapsedTimer clock;
        clock.start();
        ++m_depth;
        const int type = event->type();
        const QByteArray what =
            QByteArray(receiver->metaObject()->className()) + " \"" + receiver->objectName().toUtf8() + "\"";
        const bool result = QGuiApplication::notify(receiver, event);
        --m_depth;
        const double ms = clock.nsecsElapsed() / 1e6;
        if (ms >= thresholdMs)
            std::printf("blame %.1f ms depth %d event %d %s\n", ms, m_depth, type, what.constData());
        return result;
    }

  private:
    int m_depth = 0;
};

// Turns the event loop until `done` holds (checked every millisecond and
// after every event); false at the time limit.
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs) {
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// Counts the frames the window has shown (under X11 the render thread says
// so): "the next frame after now" is a frame drawn with everything done so far.
class FrameCounter {
  public:
    explicit FrameCounter(QQuickWindow *window) {
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window, [this] { ++m_frames; }, Qt::DirectConnection);
        m_window = window;
    }
    int frames() const { return m_frames.load(); }
    // Asks for a frame and waits until one more is shown; false at the time limit.
    // update(), not requestUpdate(): a window with nothing new to draw
    // draws no frame for the latter, and the wait ran to its limit.
    bool waitForNextFrame(int timeoutMs = 10000) {
        const int seen = m_frames.load();
        m_window->update();
        return waitUntil([&] { return m_frames.load() > seen; }, timeoutMs);
    }

  private:
    QQuickWindow *m_window = nullptr;
    std::atomic<int> m_frames = 0;
};

// Runs `start` (which starts the local back end) on the processors this
// program is not pinned to, when it is pinned and others are online: the
// back end stands for one on another machine, whose work never takes the
// app's own processors. Says where it runs.
template <typename Start> bool startElsewhere(Start start) {
    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    if (sched_getaffinity(0, sizeof pinned, &pinned) != 0)
        return start();
    cpu_set_t others;
    CPU_ZERO(&others);
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    for (int cpu = 0; cpu < online && cpu < CPU_SETSIZE; ++cpu)
        if (!CPU_ISSET(cpu, &pinned))
            CPU_SET(cpu, &others);
    if (CPU_COUNT(&others) == 0 || sched_setaffinity(0, sizeof others, &others) != 0) {
        std::printf("the local back end shares the program's %d processors\n", CPU_COUNT(&pinned));
        return start();
    }
    const bool started = start(); // the back end's process takes this thread's processors
    sched_setaffinity(0, sizeof pinned, &pinned);
    std::printf("the program on %d processors, the local back end on the %d others\n", CPU_COUNT(&pinned),
                CPU_COUNT(&others));
    return started;
}
