#include "reader_tree.h"

#include <QAccessible>
#include <QHash>
#include <QMetaMethod>

namespace {
// What a reader offers to act on; a list's row is one when it takes a press.
const QList<QAccessible::Role> kActing{
    QAccessible::Button,   QAccessible::CheckBox, QAccessible::RadioButton,    QAccessible::ComboBox,
    QAccessible::PageTab,  QAccessible::MenuItem, QAccessible::ButtonMenu,     QAccessible::ButtonDropDown,
    QAccessible::Slider,   QAccessible::SpinBox,  QAccessible::EditableText,   QAccessible::Link,
    QAccessible::ListItem};

// QObject::isSignalConnected is protected; its address taken through a
// class that makes it public is an ordinary pointer to QObject's member.
struct SignalPeek : QObject {
    using QObject::isSignalConnected;
};

// Whether anything (a QML handler included) listens to the signal `name`.
bool listened(const QObject *object, const char *name) {
    if (!object)
        return false;
    const QMetaObject *meta = object->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal && method.name() == name &&
            (object->*(&SignalPeek::isSignalConnected))(method))
            return true;
    }
    return false;
}

// The item's `Accessible.*` properties, a child of the item once it has any.
const QObject *accessibleOf(const QQuickItem *item) {
    for (const QObject *child : item->children())
        if (child->inherits("QQuickAccessibleAttached"))
            return child;
    return nullptr;
}

bool shown(const QQuickItem *item) {
    return item->isVisible() && item->opacity() > 0.0;
}

QString describe(const QQuickItem *item) {
    const QPointF at = item->mapToScene(QPointF(0, 0));
    return QStringLiteral("%1 '%2' at %3,%4")
        .arg(QString::fromLatin1(item->metaObject()->className()), item->objectName())
        .arg(int(at.x()))
        .arg(int(at.y()));
}

QString roleName(QAccessible::Role role) {
    return QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(role));
}

QAccessibleInterface *controlOf(QQuickItem *item) {
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    return iface && kActing.contains(iface->role()) ? iface : nullptr;
}

// The words the reader says for a control: its name, or a button's own
// text (Qt names a control by its text only once a reader listens at its
// making). A field's text is what was typed in it, not its name.
QString nameOf(QAccessibleInterface *control, const QQuickItem *item) {
    const QString name = control->text(QAccessible::Name).trimmed();
    if (!name.isEmpty() || control->role() == QAccessible::EditableText)
        return name;
    return item->property("text").toString().trimmed();
}

// Why the reader cannot press the item, or nothing when it can: it is a
// control that lists a press and does something on it.
QString whyNotPressable(QQuickItem *item) {
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    if (!iface)
        return QStringLiteral("not in the tree");
    if (!kActing.contains(iface->role()))
        return QStringLiteral("a %1, not a control").arg(roleName(iface->role()));
    const QStringList actions = iface->actionInterface() ? iface->actionInterface()->actionNames() : QStringList();
    const QObject *accessible = accessibleOf(item);
    const bool press = actions.contains(QAccessibleActionInterface::pressAction()) &&
                       listened(accessible, "pressAction");
    const bool toggle = actions.contains(QAccessibleActionInterface::toggleAction()) &&
                        listened(accessible, "toggleAction");
    if (press || toggle)
        return {};
    return actions.contains(QAccessibleActionInterface::pressAction())
               ? QStringLiteral("its press does nothing")
               : QStringLiteral("no press among its actions (%1)").arg(actions.join(u", "));
}

bool takesLeftButton(const QObject *area) {
    return Qt::MouseButtons(area->property("acceptedButtons").toInt()).testFlag(Qt::LeftButton);
}

class Walk {
  public:
    QStringList faults;

    void screen(QQuickItem *root) {
        m_names.clear();
        visit(root);
    }

  private:
    QHash<QString, QString> m_names; // read name, folded → the control that has it

    void visit(QQuickItem *item) {
        if (!shown(item))
            return;
        // Hidden from the reader on purpose (a check box's label that widens
        // it for a finger): neither a control nor a tap area of its own.
        const QObject *accessible = accessibleOf(item);
        if (accessible && accessible->property("ignored").toBool()) {
            for (QQuickItem *child : item->childItems())
                visit(child);
            return;
        }
        // A page, or a destination beside the side bar, is a screen of its
        // own: the bar's "Caisse" and the home page's shortcut to it may
        // share their name.
        QHash<QString, QString> outer;
        const bool ownScreen = startsScreen(item);
        if (ownScreen)
            outer.swap(m_names);
        const bool sized = item->width() > 0 && item->height() > 0;
        if (sized) {
            control(item);
            tapAreas(item);
        }
        for (QQuickItem *child : item->childItems())
            visit(child);
        if (ownScreen)
            m_names.swap(outer);
    }

    static bool startsScreen(const QQuickItem *item) {
        const QQuickItem *parent = item->parentItem();
        if (parent && parent->inherits("QQuickStackView"))
            return true;
        // The app's screens are loaded by their name.
        return item->inherits("QQuickLoader") && item->metaObject()->indexOfProperty("screenName") >= 0;
    }

    void control(QQuickItem *item) {
        QAccessibleInterface *control = controlOf(item);
        if (!control)
            return;
        const QString name = nameOf(control, item);
        if (name.isEmpty()) {
            faults.append(QStringLiteral("no name: ") + describe(item));
            return;
        }
        const QString folded = name.toCaseFolded();
        const auto seen = m_names.constFind(folded);
        if (seen != m_names.constEnd())
            faults.append(QStringLiteral("same name \"%1\": %2 and %3").arg(name, *seen, describe(item)));
        else
            m_names.insert(folded, describe(item));
    }

    // What the item lets a user tap, and whether a reader can press it.
    void tapAreas(QQuickItem *item) {
        if (item->inherits("QQuickAbstractButton")) {
            pressable(item, item, QStringLiteral("button"));
            return;
        }
        if (item->inherits("QQuickMouseArea") && item->isEnabled() && takesLeftButton(item) &&
            listened(item, "clicked")) {
            // The area itself, or the item it lies in, is what the reader presses.
            if (controlOf(item) || !item->parentItem())
                pressable(item, item, QStringLiteral("tap area"));
            else
                pressable(item, item->parentItem(), QStringLiteral("tap area"));
        }
        // A handler declared in a control (a card) lies in the control's content.
        QQuickItem *holder = item->inherits("QQuickContentItem") && item->parentItem() ? item->parentItem() : item;
        for (const QObject *child : item->children())
            if (child->inherits("QQuickTapHandler") && child->property("enabled").toBool() &&
                takesLeftButton(child) &&
                (listened(child, "tapped") || listened(child, "singleTapped") || listened(child, "doubleTapped")))
                pressable(holder, holder, QStringLiteral("tap handler"));
    }

    void pressable(QQuickItem *tapped, QQuickItem *control, const QString &kind) {
        const QString why = whyNotPressable(control);
        if (why.isEmpty())
            return;
        QString where = describe(tapped);
        if (control != tapped)
            where += QStringLiteral(" in ") + describe(control);
        faults.append(QStringLiteral("cannot press the %1 %2: %3").arg(kind, where, why));
    }
};
} // namespace

QStringList readerFaults(const QList<QQuickItem *> &screens) {
    // The controls join the tree once a reader listens.
    QAccessible::setActive(true);
    Walk walk;
    for (QQuickItem *screen : screens)
        walk.screen(screen);
    return walk.faults;
}

namespace {
QAccessibleInterface *findNamed(QQuickItem *item, const QString &name) {
    if (!shown(item))
        return nullptr;
    if (QAccessibleInterface *control = controlOf(item); control && nameOf(control, item) == name)
        return control;
    for (QQuickItem *child : item->childItems())
        if (QAccessibleInterface *found = findNamed(child, name))
            return found;
    return nullptr;
}
} // namespace

bool readerPress(const QList<QQuickItem *> &screens, const QString &name) {
    QAccessible::setActive(true);
    for (QQuickItem *screen : screens) {
        QAccessibleInterface *control = findNamed(screen, name);
        QAccessibleActionInterface *actions = control ? control->actionInterface() : nullptr;
        if (!actions)
            continue;
        for (const QString &action : {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction()})
            if (actions->actionNames().contains(action)) {
                actions->doAction(action);
                return true;
            }
    }
    return false;
}
