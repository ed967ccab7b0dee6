/*
 * Checks two layout rules: the side padding worked out from a page width, in C++ and from QML, and
 * a body that limits the width of its content and centres it. Bodies are built from QML text,
 * resized from C++, and measured by where their child lands. One engine serves the whole class,
 * and its import path is set before the first component is built.
 */
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

#include "core/theme/responsive.h"

class TestThemeResponsive : public QObject {
    Q_OBJECT
    QQmlEngine m_engine;

    // The caller owns the body and must check it for null, which comes back after the QML errors
    // are logged. The width is left to the test; the height stays 500.
    std::unique_ptr<QQuickItem> createBody(qreal maxWidth) {
        QQmlComponent component(&m_engine);
        component.setData(R"(
            import QtQuick
            import Zelka.App
            ResponsiveBody {
                height: 500
                Item { objectName: "child" }
            })",
                          QUrl());
        std::unique_ptr<QQuickItem> body(qobject_cast<QQuickItem *>(component.create()));
        if (!body)
            qWarning() << component.errorString();
        else
            body->setProperty("maxWidth", maxWidth);
        return body;
    }

  private slots:
    void initTestCase() { m_engine.addImportPath(QStringLiteral("qrc:/qt/qml")); }

    void hPad_data() {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("expected");
        // The expected values follow (width - 600) / 2 with a floor of 20: 1200 gives 300, 641
        // gives 20.5, 640 gives exactly 20, and 400 stays at the floor.
        QTest::newRow("wide") << 1200.0 << 300.0;
        QTest::newRow("just above 640") << 641.0 << 20.5;
        QTest::newRow("640") << 640.0 << 20.0;
        QTest::newRow("narrow") << 400.0 << 20.0;
    }

    void hPad() {
        QFETCH(qreal, width);
        QFETCH(qreal, expected);
        QCOMPARE(responsiveHPad(width), expected);

        QQmlComponent component(&m_engine);
        // The width is written into the QML source as a literal, so the binding gives its value as
        // soon as the object is created.
        component.setData("import QtQml\nimport Zelka.App\nQtObject { property real pad: Responsive.hPad(" +
                              QByteArray::number(width) + ") }",
                          QUrl());
        std::unique_ptr<QObject> fromQml(component.create());
        QVERIFY2(fromQml, qPrintable(component.errorString()));
        QCOMPARE(fromQml->property("pad").toReal(), expected);
    }

    void body_data() {
        QTest::addColumn<qreal>("maxWidth");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<bool>("framed");
        QTest::addColumn<qreal>("childX");
        QTest::addColumn<qreal>("childWidth");
        // A body exactly as wide as its limit is not framed yet. One pixel more leaves 1 to share,
        // so the child starts at 0.5.
        QTest::newRow("list, at the limit") << 760.0 << 760.0 << false << 0.0 << 760.0;
        QTest::newRow("list, one pixel wider") << 760.0 << 761.0 << true << 0.5 << 760.0;
        QTest::newRow("list, narrow") << 760.0 << 400.0 << false << 0.0 << 400.0;
        // (1200 - 1040) / 2 = 80 on each side.
        QTest::newRow("dashboard, wide") << 1040.0 << 1200.0 << true << 80.0 << 1040.0;
    }

    void body() {
        QFETCH(qreal, maxWidth);
        QFETCH(qreal, width);
        QFETCH(bool, framed);
        QFETCH(qreal, childX);
        QFETCH(qreal, childWidth);
        std::unique_ptr<QQuickItem> body = createBody(maxWidth);
        QVERIFY(body);
        body->setWidth(width);

        auto *child = body->findChild<QQuickItem *>(QStringLiteral("child"));
        QVERIFY(child);
        QCOMPARE(body->property("framed").toBool(), framed);
        QCOMPARE(child->width(), childWidth);
        // The child sets no size of its own, so the body must give it the height as well as the
        // width.
        QCOMPARE(child->height(), body->height());
        // The child's own x counts from its direct parent, which need not be the body, so the
        // corner is mapped into the body's coordinates.
        const QPointF topLeft = child->mapToItem(body.get(), QPointF(0, 0));
        QCOMPARE(topLeft, QPointF(childX, 0));
    }

    void bodyFollowsResizes() {
        std::unique_ptr<QQuickItem> body = createBody(Responsive::kListMaxWidth);
        QVERIFY(body);
        auto *child = body->findChild<QQuickItem *>(QStringLiteral("child"));
        QVERIFY(child);
        body->setWidth(1000);
        // 120 on each side of 1000 leaves the 760 of the list limit.
        QCOMPARE(child->mapToItem(body.get(), QPointF(0, 0)).x(), 120.0);
        // Shrinking below the limit must undo the centring: the child takes the full 500 and
        // starts at 0 again.
        body->setWidth(500);
        QCOMPARE(child->width(), 500.0);
        QCOMPARE(child->mapToItem(body.get(), QPointF(0, 0)).x(), 0.0);
    }
};

QTEST_MAIN(TestThemeResponsive)
#include "tst_theme_responsive.moc"
