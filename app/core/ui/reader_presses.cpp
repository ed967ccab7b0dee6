#include "reader_presses.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QQuickItem>

namespace {
ReaderPresses *g_presses = nullptr;

// The accessible properties Qt Quick keeps beside an item (`Accessible.*`),
// a child of the item once it is in the tree.
QObject *accessibleOf(const QObject *item) {
    for (QObject *child : item->children())
        if (child->inherits("QQuickAccessibleAttached"))
            return child;
    return nullptr;
}

void sendKey(QObject *target, QEvent::Type type) {
    QKeyEvent key(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(target, &key);
}
} // namespace

// Asked by the accessibility tree for every object before it makes the
// object's interface: it makes none (Qt Quick's own does), it only hands a
// button's actions to the button.
struct ReaderPressesHook {
    static QAccessibleInterface *joining(const QString &className, QObject *object) {
        // Asked once per class of the object's chain: the first is enough.
        if (!g_presses || !object || className != QLatin1String(object->metaObject()->className()) ||
            !object->inherits("QQuickAbstractButton"))
            return nullptr;
        // A button joins the tree with its accessible properties; asked
        // before it has them, it is asked again once it does.
        if (QObject *accessible = accessibleOf(object))
            g_presses->takeActions(object, accessible);
        return nullptr;
    }
};

void ReaderPresses::install() {
    if (g_presses)
        return;
    g_presses = new ReaderPresses(QCoreApplication::instance());
    // Asked before the factories installed earlier, Qt Quick's among them.
    QAccessible::installFactory(&ReaderPressesHook::joining);
}

void ReaderPresses::takeActions(QObject *button, QObject *accessible) {
    const QMetaObject *meta = accessible->metaObject();
    const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("press()"));
    QStringList actions{QStringLiteral("pressAction()")};
    // A button that is not checkable has nothing to toggle: it lists no "Toggle".
    if (button->property("checkable").toBool())
        actions.append(QStringLiteral("toggleAction()"));
    for (const QString &action : actions) {
        const int index = meta->indexOfSignal(action.toLatin1().constData());
        if (index >= 0)
            connect(accessible, meta->method(index), this, slot, Qt::UniqueConnection);
    }
}

void ReaderPresses::press() {
    auto *button = qobject_cast<QQuickItem *>(sender() ? sender()->parent() : nullptr);
    if (!button || !button->isEnabled())
        return;
    sendKey(button, QEvent::KeyPress);
    sendKey(button, QEvent::KeyRelease);
}
