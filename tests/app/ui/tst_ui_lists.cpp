#include <QSignalSpy>
#include <QTest>

#include "kit_view.h"

namespace {
// The list wrapped by the refresher, or the refresher laid over the list.
const QByteArray kWrapped = R"(
    PullToRefresh {
        objectName: "refresher"
        anchors.fill: parent
        ListView {
            anchors.fill: parent
            model: 40
            delegate: ItemDelegate { width: ListView.view.width; text: "Commande " + index }
        }
    })";
const QByteArray kAttached = R"(
    Item {
        ListView {
            id: list
            anchors.fill: parent
            model: 40
            delegate: ItemDelegate { width: ListView.view.width; text: "Commande " + index }
        }
        PullToRefresh { objectName: "refresher"; anchors.fill: list; flickable: list }
    })";

// A finger drag from (200, 120) by `dy`, one small step at a time.
void drag(KitView &kit, int dy) {
    const QPoint start(200, 120);
    QTest::mousePress(&kit.view(), Qt::LeftButton, Qt::NoModifier, start);
    const int steps = 20;
    for (int step = 1; step <= steps; ++step)
        QTest::mouseMove(&kit.view(), start + QPoint(0, dy * step / steps), 10);
    QTest::mouseRelease(&kit.view(), Qt::LeftButton, Qt::NoModifier, start + QPoint(0, dy), 10);
}
} // namespace

class TestLists : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { KitView::prepareProcess(); }

    void pullToRefresh_data() {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<int>("dy");
        QTest::addColumn<bool>("refreshes");

        QTest::newRow("wrapped: long pull") << kWrapped << 320 << true;
        QTest::newRow("wrapped: short pull") << kWrapped << 60 << false;
        QTest::newRow("wrapped: scrolling up") << kWrapped << -300 << false;
        QTest::newRow("attached: long pull") << kAttached << 320 << true;
    }

    void pullToRefresh() {
        QFETCH(QByteArray, qml);
        QFETCH(int, dy);
        QFETCH(bool, refreshes);

        KitView kit(qml);
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        QObject *refresher = kit.object("refresher");
        QVERIFY2(refresher, "no item refresher");
        QSignalSpy refresh(refresher, SIGNAL(refresh()));
        drag(kit, dy);

        QCOMPARE(refresh.size(), refreshes ? 1 : 0);
        QCOMPARE(refresher->property("refreshing").toBool(), refreshes);
        QCOMPARE(kit.found("refreshIndicator")->isVisible(), refreshes);
        if (!refreshes)
            return;

        // While refreshing, another pull does not ask again.
        drag(kit, 320);
        QCOMPARE(refresh.size(), 1);
        // The page says it is done: the spinner goes, and a new pull works.
        refresher->setProperty("refreshing", false);
        QVERIFY(!kit.found("refreshIndicator")->isVisible());
        drag(kit, 320);
        QCOMPARE(refresh.size(), 2);
    }
};

QTEST_MAIN(TestLists)
#include "tst_ui_lists.moc"
