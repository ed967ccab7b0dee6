/*
 * Builds a test window around a QML snippet and drives it with synthetic clicks and keys. The
 * constructor readies the engine, load() writes the snippet to a temporary file and shows it, and
 * until then the lookups find nothing. Names resolve through object(), on which item(), read() and
 * waitOpened() rely. Clicks by name or by item end in clickAt(), which holds the press back until
 * StrayPresses admits the point or the wait runs out.
 */
#include "kit_view.h"

#include <QFile>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QTest>

#include "core/ui/stray_presses.h"
#include "core/ui/uikit.h"
#include "must_find.h"

void qml_register_types_Zelka_App();

void KitView::prepareProcess() {
    static bool done = false;
    if (done)
        return;
    // The constructor calls this for each view, so only the first call may set the style: Qt Quick
    // Controls takes it before its first import.
    done = true;
    QQuickStyle::setStyle(QStringLiteral("Material"));
    qml_register_types_Zelka_App();
}

KitView::KitView(const QByteArray &body, QSize size) : m_body(body) {
    prepareProcess();
    m_view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    registerUiKit(m_view.engine());
    m_view.setResizeMode(QQuickView::SizeRootObjectToView);
    m_view.resize(size);
}

bool KitView::load() {
    const QString path = m_dir.filePath(QStringLiteral("Case.qml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Layouts\nimport Zelka.App\n" +
               m_body);
    // Closing flushes the buffered text to disk before the engine reads the file.
    file.close();
    m_view.setSource(QUrl::fromLocalFile(path));
    for (const QQmlError &error : m_view.errors())
        m_errors += error.toString() + QLatin1Char('\n');
    if (!root())
        return false;
    m_view.show();
    return QTest::qWaitForWindowExposed(&m_view);
}

namespace {
// Delegates of repeaters and the contents of open popups are children of
// their visual parents only, so the search walks both trees.
QObject *findIn(QQuickItem *item, const QString &objectName) {
    if (item->objectName() == objectName)
        return item;
    if (QObject *owned = item->findChild<QObject *>(objectName))
        return owned;
    for (QQuickItem *child : item->childItems())
        if (QObject *found = findIn(child, objectName))
            return found;
    return nullptr;
}
} // namespace

QObject *KitView::object(const QString &objectName) const {
    // Starts at the window's content item, not the root, because open popups sit in an overlay
    // beside the root.
    return root() ? findIn(m_view.contentItem(), objectName) : nullptr;
}

QQuickItem *KitView::item(const QString &objectName) const {
    return qobject_cast<QQuickItem *>(object(objectName));
}

QObject *KitView::foundObject(const QString &objectName, std::source_location asked) const {
    return MustFind::orFail(object(objectName), objectName, asked);
}

QQuickItem *KitView::found(const QString &objectName, std::source_location asked) const {
    return MustFind::orFail(item(objectName), objectName, asked);
}

QVariant KitView::read(const QString &objectName, const char *property) const {
    QObject *found = object(objectName);
    return found ? found->property(property) : QVariant();
}

void KitView::click(const QString &objectName) {
    QQuickItem *target = item(objectName);
    QVERIFY2(target, qPrintable(QStringLiteral("no item ") + objectName));
    click(target);
}

void KitView::click(QQuickItem *target) {
    // Sheets slide and dialogs grow as they open: a click aimed at where
    // the item was a frame ago misses it.
    const auto centre = [target] {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    };
    QPointF last = centre();
    // Three equal readings in a row count as still, and one move starts the count again. After 100
    // rounds of 16 ms, at least 1.6 s, the click goes out anyway.
    for (int still = 0, i = 0; still < 3 && i < 100; ++i) {
        QTest::qWait(16);
        const QPointF now = centre();
        still = now == last ? still + 1 : 0;
        last = now;
    }
    clickAt(last.toPoint());
}

void KitView::clickAt(QPoint scenePoint) {
    // A user does not tap beside a sheet that has only just shown: the
    // sheet would keep the press.
    (void)QTest::qWaitFor([&] { return StrayPresses::admits(&m_view, scenePoint); }, deadline(2000));
    QTest::mouseClick(&m_view, Qt::LeftButton, Qt::NoModifier, scenePoint);
}

void KitView::key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(&m_view, key, modifiers);
}

void KitView::type(const QString &text) {
    for (const QChar ch : text)
        QTest::keyClick(&m_view, ch.toLatin1());
}

// On closing, "opened" turns false as the exit transition starts and "visible" only when it ends,
// so both are awaited.
bool KitView::waitOpened(const QString &objectName, bool opened) {
    QObject *popup = object(objectName);
    if (!popup)
        return false;
    // "opened" turns true only once the enter transition has finished.
    return QTest::qWaitFor([&] { return popup->property("opened").toBool() == opened; }, deadline(3000)) &&
           QTest::qWaitFor([&] { return popup->property("visible").toBool() == opened; }, deadline(3000));
}
