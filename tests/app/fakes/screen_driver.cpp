#include "screen_driver.h"

#include <QDir>
#include <QKeyEvent>
#include <QTest>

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

// The visual tree, not the object tree: a stack's pages belong to the stack
// only as visual children.
void collectNamed(QQuickItem *item, const QString &name, QList<QQuickItem *> &out) {
    if (item->objectName() == name)
        out.append(item);
    for (QQuickItem *child : item->childItems())
        collectNamed(child, name, out);
}
} // namespace

QQuickItem *ScreenDriver::item(const QString &objectName) const {
    if (!m_view->rootObject())
        return nullptr;
    QList<QQuickItem *> all;
    collectNamed(m_view->rootObject(), objectName, all);
    // The newest match wins: screens pushed later come later in the tree.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (effectivelyVisible(*it))
            return *it;
    return all.isEmpty() ? nullptr : all.last();
}

bool ScreenDriver::isShown(const QString &objectName) const {
    QQuickItem *found = item(objectName);
    return found && effectivelyVisible(found) && found->height() > 0;
}

void ScreenDriver::click(const QString &objectName) {
    QQuickItem *target = item(objectName);
    QVERIFY2(target, qPrintable(QStringLiteral("no item ") + objectName));
    // Wait for page transitions and growing bars to settle, or the click
    // lands where the item was a frame ago.
    QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    for (int i = 0; i < 40; ++i) {
        QTest::qWait(50);
        const QPointF now = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        if (now == centre)
            break;
        centre = now;
    }
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void ScreenDriver::type(const QString &objectName, const QString &text) {
    QQuickItem *target = item(objectName);
    QVERIFY2(target, qPrintable(QStringLiteral("no item ") + objectName));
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
    if (m_view->rootObject())
        collectTexts(m_view->rootObject(), out);
    return out;
}

bool ScreenDriver::showsText(const QString &text) const {
    return visibleTexts().contains(text);
}

QString ScreenDriver::grab(const QString &name) const {
    QDir().mkpath(QStringLiteral(ZELKA_TEST_OUTPUT));
    const QString path = QStringLiteral(ZELKA_TEST_OUTPUT) + QLatin1Char('/') + name + QStringLiteral(".png");
    m_view->grabWindow().save(path);
    return path;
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
