#include "stray_presses.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTouchEvent>
#include <algorithm>
#include <limits>

namespace {
// Since when a sheet shows: the frame that first drew it (-1 while it has
// not been drawn yet: nobody has seen it), and whether it is going away.
struct Showing {
    qint64 drawnAt = -1;
    bool closing = false;
};

// A press kept from a window takes its moves and its release with it.
struct Held {
    bool mouse = false;
    bool touch = false;
};

StrayPresses *g_guard = nullptr;
std::function<qint64()> g_clock;
QHash<const QObject *, Showing> g_sheets;
QHash<const QQuickWindow *, Held> g_windows;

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
        auto found = g_sheets.find(layer.popup);
        if (found == g_sheets.end()) {
            QObject *popup = layer.popup;
            connect(popup, SIGNAL(aboutToShow()), g_guard, SLOT(sheetShows()));
            connect(popup, SIGNAL(aboutToHide()), g_guard, SLOT(sheetHides()));
            connect(popup, &QObject::destroyed, g_guard, [popup] { g_sheets.remove(popup); });
            found = g_sheets.insert(popup, {});
        }
        if (found->drawnAt < 0)
            found->drawnAt = now();
    }
}

void StrayPresses::sheetShows() {
    g_sheets.insert(sender(), {});
}

void StrayPresses::sheetHides() {
    g_sheets[sender()].closing = true;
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
        const Showing showing = g_sheets.value(layer.popup);
        if (showing.closing || (showing.drawnAt >= 0 && at - showing.drawnAt >= kSettleMs))
            continue;
        const qint64 since = showing.drawnAt < 0 ? std::numeric_limits<qint64>::max() : showing.drawnAt;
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
    const QEvent::Type type = event->type();
    switch (type) {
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
    auto known = g_windows.find(window);
    if (known == g_windows.end()) {
        connect(window, &QQuickWindow::afterAnimating, this, [window] { noteDrawn(window); });
        connect(window, &QObject::destroyed, this, [window] { g_windows.remove(window); });
        known = g_windows.insert(window, {});
    }
    Held &held = *known;
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (!held.mouse && admits(window, static_cast<QMouseEvent *>(event)->scenePosition()))
            return false;
        held.mouse = true;
        return true;
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        if (!held.mouse)
            return false;
        const bool lastButton = static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton;
        if (lastButton)
            held.mouse = false;
        // A move with no button down after a release that never came
        // belongs to nobody's press.
        return type == QEvent::MouseButtonRelease || !lastButton;
    }
    case QEvent::TouchBegin: {
        const auto &points = static_cast<QTouchEvent *>(event)->points();
        if (points.isEmpty() || admits(window, points.first().scenePosition()))
            return false;
        held.touch = true;
        event->accept();
        return true;
    }
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        if (!held.touch)
            return false;
        if (type != QEvent::TouchUpdate)
            held.touch = false;
        event->accept();
        return true;
    default:
        return false;
    }
}
