/*
 * Builds a real window around a small QML root whose StackView obeys Navigator's signals, then
 * lets tests look at it and click in it. The constructor prepares style, types and engine, load()
 * writes the root to a temporary file and shows it, and the look-ups need that load to have
 * succeeded. Look-ups go either through the driver or, for popups, over the window's whole item
 * tree.
 */
#include "stack_host.h"

#include <QFile>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QTest>

#include "core/ui/uikit.h"

void qml_register_types_Zelka_App();

namespace {
// The handlers below are the stack's side of Navigator. A null target makes replace() drop every
// page, and a pop is ignored on the first page, so depth never falls below 1 that way. A close
// request pops only when the current page holds the given object; otherwise the page found further
// down is handed to passOver(). The attached flag follows the life of this root.
const QByteArray kRoot = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelka.App

Item {
    Material.theme: AppColors.isDark ? Material.Dark : Material.Light
    Material.accent: AppColors.gold
    Material.background: AppColors.background
    Material.foreground: AppColors.textPrimary
    Rectangle { anchors.fill: parent; color: AppColors.background }
    StackView {
        id: stack
        objectName: "navigator"
        anchors.fill: parent
        initialItem: Item {
            objectName: "homePage"
            Rectangle {
                width: parent.width; height: 56; color: AppTheme.appBarBackground
                Label { x: 16; anchors.verticalCenter: parent.verticalCenter; text: "Accueil"
                        font: AppTheme.appBarTitle; color: AppColors.textPrimary }
                NotificationBell { anchors.right: parent.right; anchors.rightMargin: 8
                                   anchors.verticalCenter: parent.verticalCenter }
            }
        }
    }
    SnackBar { id: snackBar; objectName: "snackBar" }
    Connections {
        target: Navigator
        function onPushRequested(url, properties) { stack.push(url, properties) }
        function onReplaceRequested(url, properties) { stack.replace(url, properties) }
        function onReplaceAllRequested(url, properties) { stack.replace(null, url, properties) }
        function onPopRequested() { if (stack.depth > 1) stack.pop(Navigator.pageBelow(stack)) }
        function onCloseRequested(held) {
            if (Navigator.holds(stack.currentItem, held))
                onPopRequested()
            else
                Navigator.passOver(stack.find(function (page) { return Navigator.holds(page, held) }))
        }
    }
    Connections {
        target: Shell
        function onSnackRequested(text, durationMs, isError) { snackBar.show(text, durationMs, isError) }
    }
    Component.onCompleted: Navigator.attached = true
    Component.onDestruction: Navigator.attached = false
}
)";
// The walk to the root is needed for opacity, which an item does not inherit as a value: a label
// at 1.0 inside a parent at 0.0 reports 1.0 yet cannot be seen.
bool visibleInTree(const QQuickItem *item) {
    for (const QQuickItem *i = item; i; i = i->parentItem())
        if (!i->isVisible() || i->opacity() <= 0.0)
            return false;
    return true;
}

// Appends matches parent first, then children in order, so later entries tend to be those drawn on
// top. It follows visual children, which is how popup contents are reached.
void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out) {
    if (item->objectName() == name)
        out.append(item);
    for (QQuickItem *child : item->childItems())
        collect(child, name, out);
}
} // namespace

StackHost::StackHost(QSize size) {
    static bool registered = false;
    // The style has to be chosen before any Controls QML is loaded, and both steps are
    // process-wide, so later hosts skip them. The import path and the kit below belong to one
    // engine and are set for each host.
    if (!registered) {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        qml_register_types_Zelka_App();
        registered = true;
    }
    m_view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    registerUiKit(m_view.engine());
    m_view.setResizeMode(QQuickView::SizeRootObjectToView);
    m_view.resize(size);
    m_driver = std::make_unique<ScreenDriver>(&m_view);
}

// Unloading the root here runs its onDestruction handler while the engine and the other members
// still exist.
StackHost::~StackHost() {
    m_view.setSource({});
}

bool StackHost::load() {
    const QString path = m_dir.filePath(QStringLiteral("Host.qml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(kRoot);
    // Closing flushes the text to disk before the engine reads it.
    file.close();
    m_view.setSource(QUrl::fromLocalFile(path));
    for (const QQmlError &error : m_view.errors())
        m_errors += error.toString() + QLatin1Char('\n');
    if (!m_view.rootObject())
        return false;
    m_view.show();
    return QTest::qWaitForWindowExposed(&m_view);
}

int StackHost::depth() const {
    return m_driver->found(QStringLiteral("navigator"))->property("depth").toInt();
}

QQuickItem *StackHost::currentPage() const {
    return m_driver->found(QStringLiteral("navigator"))->property("currentItem").value<QQuickItem *>();
}

// Searches from the last match back and returns the first visible one. If none is visible it still
// returns the last hidden match, so a non-null result does not mean the item is on screen.
QQuickItem *StackHost::anywhere(const QString &objectName) const {
    QList<QQuickItem *> all;
    collect(const_cast<QQuickView &>(m_view).contentItem(), objectName, all);
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (visibleInTree(*it))
            return *it;
    return all.isEmpty() ? nullptr : all.last();
}

bool StackHost::shownAnywhere(const QString &objectName) const {
    QQuickItem *found = anywhere(objectName);
    return found && visibleInTree(found) && found->height() > 0;
}

void StackHost::clickAnywhere(const QString &objectName) {
    QQuickItem *target = anywhere(objectName);
    QVERIFY2(target, qPrintable(QStringLiteral("no item ") + objectName));
    QTest::qWait(250); // let an opening popup settle
    // Measured after the wait, since an opening popup may still move. A 100 by 40 item at (200,
    // 50) is clicked at (250, 70).
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(&m_view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}
