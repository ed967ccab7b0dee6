#include "screen_driver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>

#include "await.h"
#include "core/theme/app_colors.h"
#include "core/ui/stray_presses.h"
#include "deadline.h"
#include "late_frames.h"
#include "main/startup.h"
#include "must_find.h"
#include "reader_tree.h"
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

namespace {
bool effectivelyVisible(const QQuickItem *item) {
    for (const QQuickItem *i = item; i; i = i->parentItem())
        if (!i->isVisible() || i->opacity() <= 0.0)
            return false;
    return true;
}

void collectTexts(const QQuickItem *item, QStringList &out) {
    if (!effectivelyVisible(item))
        return;
    const QVariant text = item->property("text");
    if (text.isValid() && !text.toString().isEmpty() && item->metaObject()->indexOfProperty("text") >= 0)
        out.append(text.toString());
    for (const QQuickItem *child : item->childItems())
        collectTexts(child, out);
}

QQuickItem *findShown(QQuickItem *from, const QString &name) {
    for (QQuickItem *child : from->childItems()) {
        if (child->objectName() == name && child->isVisible())
            return child;
        if (QQuickItem *found = findShown(child, name))
            return found;
    }
    return nullptr;
}

bool holdsText(const QQuickItem *from, const QString &text) {
    for (const QQuickItem *child : from->childItems()) {
        if (!child->isVisible() || child->opacity() <= 0.0)
            continue;
        if (child->metaObject()->indexOfProperty("text") >= 0 && child->property("text").toString() == text)
            return true;
        if (holdsText(child, text))
            return true;
    }
    return false;
}

// Waits, at most deadline(2000), until no page stack under `root` moves
// pages in or out: a stack that does keeps every click for itself, and a
// picture taken meanwhile shows two pages. On a busy machine a slide lasts
// well past its quarter of a second.
void waitForStacks(QQuickItem *root) {
    QList<QPointer<QQuickItem>> stacks;
    std::function<void(QQuickItem *)> find = [&](QQuickItem *i) {
        if (i->inherits("QQuickStackView"))
            stacks.append(i);
        for (QQuickItem *c : i->childItems())
            find(c);
    };
    find(root);
    const auto busy = [&stacks] {
        return std::any_of(stacks.begin(), stacks.end(),
                           [](const QPointer<QQuickItem> &s) { return s && s->property("busy").toBool(); });
    };
    QElapsedTimer clock;
    clock.start();
    while (busy() && clock.elapsed() < deadline(2000))
        QTest::qWait(20);
}

// Waits, at most deadline(2000), until no popup fades in or out: a modal
// one's scrim takes every tap until it has gone, as it does a finger's.
void waitForPopups(QQuickWindow *window) {
    const auto moving = [window] {
        const QList<QQuickItem *> layers = window->contentItem()->childItems();
        for (const QQuickItem *layer : layers) {
            if (!layer->inherits("QQuickOverlay"))
                continue;
            for (const QQuickItem *popupItem : layer->childItems()) {
                const QObject *popup = popupItem->parent();
                if (popup && popup->inherits("QQuickPopup") && popup->property("visible").toBool() &&
                    !popup->property("opened").toBool())
                    return true;
            }
        }
        return false;
    };
    QElapsedTimer clock;
    clock.start();
    while (moving() && clock.elapsed() < deadline(2000))
        QTest::qWait(20);
}

// The visual tree, not the object tree: a stack's pages belong to the stack
// only as visual children.
void collectNamed(QQuickItem *item, const QString &name, QList<QQuickItem *> &out) {
    if (item->objectName() == name)
        out.append(item);
    for (QQuickItem *child : item->childItems())
        collectNamed(child, name, out);
}
} // namespace

std::unique_ptr<QQuickView> ScreenDriver::startApp(QSize size, QString *error) {
    auto view = std::make_unique<QQuickView>();
    view->setTitle(QStringLiteral("Zelka Ridad"));
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(size);
    await(Startup::run(view.get()));
    if (view->status() != QQuickView::Ready) {
        *error = view->errors().value(0).toString();
        return nullptr;
    }
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get())) {
        *error = QStringLiteral("the window was never shown");
        return nullptr;
    }
    return view;
}

bool ScreenDriver::signIn(const QString &email, const QString &password) {
    if (!QTest::qWaitFor([this] { return isShown(QStringLiteral("loginScreen")); }, deadline(5000)))
        return false;
    type(QStringLiteral("loginField"), email);
    type(QStringLiteral("passwordField"), password);
    click(QStringLiteral("signInButton"));
    // The sign-in's round trip, then the main screen's first reads.
    return QTest::qWaitFor([this] { return isShown(QStringLiteral("mainScreen")); }, deadline(10000));
}

// The root and what the app lays beside it above the pages (the snack bar),
// without the popup layer: sheets and dialogs are looked up on their own.
QList<QQuickItem *> ScreenDriver::screenLayers() const {
    QList<QQuickItem *> layers;
    if (!m_view->rootObject())
        return layers;
    for (QQuickItem *top : m_view->contentItem()->childItems())
        if (!top->inherits("QQuickOverlay"))
            layers.append(top);
    return layers;
}

QQuickItem *ScreenDriver::item(const QString &objectName) const {
    if (!m_view->rootObject())
        return nullptr;
    QList<QQuickItem *> all;
    for (QQuickItem *top : screenLayers())
        collectNamed(top, objectName, all);
    // The newest match wins: screens pushed later come later in the tree.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (effectivelyVisible(*it))
            return *it;
    return all.isEmpty() ? nullptr : all.last();
}

QQuickItem *ScreenDriver::found(const QString &objectName, std::source_location asked) const {
    return MustFind::orFail(item(objectName), objectName, asked);
}

bool ScreenDriver::isShown(const QString &objectName) const {
    QQuickItem *found = item(objectName);
    return found && effectivelyVisible(found) && found->height() > 0;
}

// Scrolls every list or page that holds the item until the item is in view,
// as a user would before tapping it.
void scrollIntoView(QQuickItem *target) {
    for (QQuickItem *p = target->parentItem(); p; p = p->parentItem()) {
        if (!p->inherits("QQuickFlickable"))
            continue;
        auto *content = p->property("contentItem").value<QQuickItem *>();
        if (!content)
            continue;
        const qreal top = target->mapToItem(content, QPointF(0, 0)).y();
        const qreal viewTop = p->property("contentY").toReal();
        const qreal viewHeight = p->height();
        if (top >= viewTop && top + target->height() <= viewTop + viewHeight)
            continue;
        // Lists with a header start above zero: their range begins at originY.
        const qreal minY = p->property("originY").toReal();
        const qreal maxY = std::max<qreal>(minY, minY + p->property("contentHeight").toReal() - viewHeight);
        p->setProperty("contentY", std::clamp<qreal>(top - viewHeight / 3, minY, maxY));
    }
}

// Draws one frame of the window: every pending layout (polish) is done and
// running animations have moved on. Reading positions between two frames
// reads the last layout, which on a busy machine can be many frames old.
static bool drawFrame(QQuickWindow *window) {
    auto drawn = std::make_shared<std::atomic_bool>(false);
    const QMetaObject::Connection connection = QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [drawn] { *drawn = true; }, Qt::DirectConnection);
    window->update();
    // A test holding frames back taps where the last layout put things.
    if (window->property(LateFrames::kHeldProperty).toBool())
        QTest::qWait(20);
    else
        QTest::qWaitFor([&drawn] { return drawn->load(); }, deadline(1000));
    QObject::disconnect(connection);
    return drawn->load();
}

static QPointF centreOf(const QQuickItem *item) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

bool ScreenDriver::settledCentre(const std::function<QQuickItem *()> &find, bool scroll,
                                 QPointF *centre) const {
    const QRectF window(QPointF(0, 0), m_view->size());
    QPointF last(-1e9, -1e9);
    bool seen = false;
    int stillFor = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < deadline(3000)) {
        // A list rebuilt meanwhile (its model read again) made the item anew;
        // one not shown yet (its page still loading) is nothing to tap.
        QQuickItem *target = find();
        if (!target || !effectivelyVisible(target)) {
            stillFor = 0;
            QTest::qWait(20);
            continue;
        }
        if (scroll)
            scrollIntoView(target);
        drawFrame(m_view);
        target = find();
        if (!target || !effectivelyVisible(target))
            continue;
        const QPointF now = centreOf(target);
        stillFor = (seen && now == last && window.contains(now)) ? stillFor + 1 : 0;
        last = now;
        seen = true;
        // Twice in the same place on frames drawn one after the other: the
        // page has slid in, the sheet risen, the layout been made.
        if (stillFor >= 2)
            break;
    }
    *centre = last;
    return seen;
}

void ScreenDriver::tapWhenSettled(const QString &objectName, const std::function<QQuickItem *()> &find,
                                  bool scroll) {
    waitForStacks(m_view->contentItem());
    waitForPopups(m_view);
    QPointF centre;
    const bool found = settledCentre(find, scroll, &centre);
    QVERIFY2(found, qPrintable(QStringLiteral("no item ") + objectName));
    tapAt(centre.toPoint());
}

void ScreenDriver::click(const QString &objectName) {
    tapWhenSettled(
        objectName, [&] { return item(objectName); }, true);
}

void ScreenDriver::clear(const QString &objectName) {
    QQuickItem *target = item(objectName);
    QVERIFY2(target, qPrintable(QStringLiteral("no item ") + objectName));
    target->setProperty("text", QString());
}

void ScreenDriver::type(const QString &objectName, const QString &text) {
    QQuickItem *target = item(objectName);
    QVERIFY2(target, qPrintable(QStringLiteral("no item ") + objectName));
    // A composite field types into its inner input.
    if (auto *inner = target->property("input").value<QQuickItem *>())
        target = inner;
    target->forceActiveFocus();
    // One key press per character, as a keyboard would send them.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(m_view, &press);
        QCoreApplication::sendEvent(m_view, &release);
    }
}

QStringList ScreenDriver::visibleTexts() const {
    QStringList out;
    for (const QQuickItem *top : screenLayers())
        collectTexts(top, out);
    return out;
}

bool ScreenDriver::showsText(const QString &text) const {
    return visibleTexts().contains(text);
}

// Waits for page transitions to end, so a picture shows one page.
void settle(QQuickItem *root) {
    waitForStacks(root);
    QTest::qWait(50);
}

QString ScreenDriver::grab(const QString &name) const {
    if (m_view->rootObject())
        settle(m_view->rootObject());
    QDir().mkpath(QStringLiteral(ZELKA_TEST_OUTPUT));
    const QString path = QStringLiteral(ZELKA_TEST_OUTPUT) + QLatin1Char('/') + name + QStringLiteral(".png");
    m_view->grabWindow().save(path);
    return path;
}

void ScreenDriver::grabWidthsAndThemes(const QString &prefix, const QString &name) const {
    for (bool dark : {true, false}) {
        AppColors::setIsDark(dark);
        for (int width : {1280, 400}) {
            m_view->resize(width, 800);
            QTest::qWait(350);
            grab(QStringLiteral("%1-%2-%3-%4").arg(prefix, name).arg(width).arg(dark ? "dark" : "light"));
        }
    }
    AppColors::setIsDark(true);
    m_view->resize(1280, 800);
    QTest::qWait(200);
}

namespace {
void dumpTree(QQuickItem *item, int depth) {
    qDebug().noquote() << QString(depth * 2, ' ') << item->metaObject()->className() << item->objectName()
                       << item->isVisible() << item->opacity() << item->size();
    for (QQuickItem *child : item->childItems())
        dumpTree(child, depth + 1);
}
} // namespace

void ScreenDriver::dump() const {
    if (m_view->rootObject())
        dumpTree(m_view->rootObject(), 0);
}

QQuickItem *ScreenDriver::anyItem(const QString &objectName, QQuickItem *within) const {
    return findShown(within ? within : m_view->contentItem(), objectName);
}

QQuickItem *ScreenDriver::anyFound(const QString &objectName, std::source_location asked) const {
    return MustFind::orFail(anyItem(objectName), objectName, asked);
}

bool ScreenDriver::anyText(const QString &text) const {
    return holdsText(m_view->contentItem(), text);
}

bool ScreenDriver::waitUntilStill(const QString &objectName, int timeoutMs) const {
    QPointF last(-1e9, -1e9);
    int stillFor = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < deadline(timeoutMs)) {
        QQuickItem *target = anyItem(objectName);
        const QPointF now = target ? target->mapToScene(QPointF(0, 0)) : QPointF(-1e9, -1e9);
        stillFor = (target && now == last) ? stillFor + 1 : 0;
        // Three looks a frame apart in the same place: the animation is over.
        if (stillFor >= 3)
            return true;
        last = now;
        // A frame drawn between looks, not a fixed pause: on a busy machine
        // frames come late, and looks taken between two of them all see the
        // same place while the item is still on its way.
        if (!drawFrame(m_view))
            QTest::qWait(20);
    }
    return false;
}

void ScreenDriver::waitUntilSettled() const {
    waitForStacks(m_view->contentItem());
    waitForPopups(m_view);
}

void ScreenDriver::tapAt(QPoint scenePoint) {
    // Never beside a sheet that has only just shown: it would keep the
    // press, as it keeps a finger's.
    (void)QTest::qWaitFor([&] { return StrayPresses::admits(m_view, scenePoint); }, deadline(2000));
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, scenePoint);
}

void ScreenDriver::tap(const QString &objectName) {
    tapWhenSettled(
        objectName, [&] { return anyItem(objectName); }, true);
}

namespace {
// The open popups' items, each a screen of its own, the newest last.
QList<QQuickItem *> popupScreens(QQuickWindow *window) {
    QList<QQuickItem *> screens;
    for (QQuickItem *layer : window->contentItem()->childItems())
        if (layer->inherits("QQuickOverlay"))
            for (QQuickItem *popupItem : layer->childItems())
                if (popupItem->isVisible())
                    screens.append(popupItem);
    return screens;
}
} // namespace

QStringList ScreenDriver::readerFaults(bool withPopups) const {
    QList<QQuickItem *> screens = screenLayers();
    if (withPopups)
        screens += popupScreens(m_view);
    return ::readerFaults(screens);
}

bool ScreenDriver::readerPress(const QString &name) {
    // A sheet's control before the screen's under it.
    QList<QQuickItem *> screens = popupScreens(m_view);
    std::reverse(screens.begin(), screens.end());
    return ::readerPress(screens + screenLayers(), name);
}
