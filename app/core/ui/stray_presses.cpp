#include "stray_presses.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <algorithm>

#include "press_sequences.h"

namespace {
// Since when a sheet shows: when it began to, the frame that first drew it
// (-1 while it has not been drawn yet: nobody has seen it), and whether it
// is going away.
struct Showing {
    qint64 shownAt = 0;
    qint64 drawnAt = -1;
    bool closing = false;
};

// A sheet the window has not drawn this long after it began to show counts
// as settled all the same: a window that draws no frame (hidden, stalled)
// must not have a sheet nobody saw keep every press for as long.
constexpr qint64 kUndrawnMs = 4 * StrayPresses::kSettleMs;

StrayPresses *g_guard = nullptr;
std::function<qint64()> g_clock;
QHash<const QObject *, Showing> g_sheets;
// The windows watched, and the presses kept from each with their gestures.
QSet<const QQuickWindow *> g_windows;
PressSequences g_presses;

struct Layer {
    QQuickItem *item;
    QObject *popup;
};

// The popups the window shows, lowest first. Each popup's item lies in the
// window's overlay, and the popup owns it.
QList<Layer> layersOf(const QQuickWindow *window) {
    QList<Layer> layers;
    for (QQuickItem *top : window->contentItem()->childItems()) {
        if (!top->inherits("QQuickOverlay"))
            continue;
        for (QQuickItem *item : top->childItems()) {
            QObject *popup = item->parent();
            if (popup && popup->inherits("QQuickPopup") && item->isVisible() &&
                popup->property("visible").toBool())
                layers.append({item, popup});
        }
    }
    std::stable_sort(layers.begin(), layers.end(),
                     [](const Layer &a, const Layer &b) { return a.item->z() < b.item->z(); });
    return layers;
}

// What stands between the user and the screen: it blocks it or shades it.
bool isSheet(const QObject *popup) {
    return !popup->inherits("QQuickToolTip") &&
           (popup->property("modal").toBool() || popup->property("dim").toBool());
}

// A sheet seen for the first time showing: from then on its own signals
// say when it shows again and when it goes.
Showing &track(QObject *popup) {
    auto found = g_sheets.find(popup);
    if (found == g_sheets.end()) {
        QObject::connect(popup, SIGNAL(aboutToShow()), g_guard, SLOT(sheetShows()));
        QObject::connect(popup, SIGNAL(aboutToHide()), g_guard, SLOT(sheetHides()));
        QObject::connect(popup, &QObject::destroyed, g_guard, [popup] { g_sheets.remove(popup); });
        found = g_sheets.insert(popup, {StrayPresses::now(), -1, false});
    }
    return *found;
}

bool inside(QQuickItem *item, QPointF scenePos) {
    return item->contains(item->mapFromScene(scenePos));
}
} // namespace

void StrayPresses::install() {
    if (g_guard)
        return;
    g_guard = new StrayPresses(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(g_guard);
}

void StrayPresses::setClock(std::function<qint64()> clock) {
    g_clock = std::move(clock);
}

qint64 StrayPresses::now() {
    if (g_clock)
        return g_clock();
    static const QElapsedTimer steady = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return steady.elapsed();
}

// Each frame: the sheets it draws for the first time since they began to
// show start their half second now.
void StrayPresses::noteDrawn(QQuickWindow *window) {
    for (const Layer &layer : layersOf(window)) {
        if (!isSheet(layer.popup))
            continue;
        Showing &showing = track(layer.popup);
        if (showing.drawnAt < 0)
            showing.drawnAt = now();
    }
}

void StrayPresses::sheetShows() {
    g_sheets.insert(sender(), {now(), -1, false});
}

void StrayPresses::sheetHides() {
    // Only a sheet still known: one being destroyed is forgotten already.
    auto found = g_sheets.find(sender());
    if (found != g_sheets.end())
        found->closing = true;
}

bool StrayPresses::admits(QQuickWindow *window, QPointF scenePos) {
    if (!window || !g_guard)
        return true;
    const QList<Layer> layers = layersOf(window);
    const qint64 at = now();
    // The sheet shown last that has not settled yet, if any.
    const Layer *fresh = nullptr;
    qint64 freshSince = 0;
    for (const Layer &layer : layers) {
        if (!isSheet(layer.popup))
            continue;
        const Showing showing = track(layer.popup);
        const bool settled =
            showing.drawnAt >= 0 ? at - showing.drawnAt >= kSettleMs : at - showing.shownAt >= kUndrawnMs;
        if (showing.closing || settled)
            continue;
        // One not drawn yet is the newest of all.
        const qint64 since = showing.drawnAt < 0 ? at + 1 : showing.drawnAt;
        if (!fresh || since >= freshSince) {
            fresh = &layer;
            freshSince = since;
        }
    }
    if (!fresh || inside(fresh->item, scenePos))
        return true;
    // A dropdown's list or a menu opened from the sheet lies above it.
    return std::any_of(layers.begin(), layers.end(), [&](const Layer &layer) {
        return !isSheet(layer.popup) && inside(layer.item, scenePos);
    });
}

bool StrayPresses::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::Expose:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        break;
    default:
        return false;
    }
    auto *window = qobject_cast<QQuickWindow *>(watched);
    if (!window)
        return false;
    if (!g_windows.contains(window)) {
        connect(window, &QQuickWindow::afterAnimating, this, [window] { noteDrawn(window); });
        connect(window, &QObject::destroyed, this, [window] { g_windows.remove(window); });
        g_windows.insert(window);
    }
    // A gesture is kept whole when its first press would not be admitted.
    return g_presses.filter(window, event, [](QObject *target, QPointF scenePos) {
        return !admits(static_cast<QQuickWindow *>(target), scenePos);
    });
}
