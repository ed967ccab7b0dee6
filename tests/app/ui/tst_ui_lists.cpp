/*
 * Drives two list behaviours with mouse events in a KitView window: a pull that asks for a
 * refresh, and a list kept at its start while its header changes height. Each test loads QML from
 * a string, moves it with drag() or by setting properties, then reads the outcome from signals,
 * properties and the spinner. In the refresh test the code plays the page's part as well, clearing
 * the refreshing property before a further pull may count.
 */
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
// Here the refresher is a sibling on top of the list, not its parent, so it has to be told through
// flickable which list it serves.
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
    // Multiplying before dividing keeps the integer steps even and makes the last one land on dy:
    // 60 moves 3 pixels a step, -300 moves -15.
    const int steps = 20;
    for (int step = 1; step <= steps; ++step)
        QTest::mouseMove(&kit.view(), start + QPoint(0, dy * step / steps), 10);
    QTest::mouseRelease(&kit.view(), Qt::LeftButton, Qt::NoModifier, start + QPoint(0, dy), 10);
}
} // namespace

class TestLists : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls this once before the other slots, so the process is prepared before the first
    // KitView is built.
    void initTestCase() { KitView::prepareProcess(); }

    void pullToRefresh_data() {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<int>("dy");
        QTest::addColumn<bool>("refreshes");

        // A positive dy moves the finger down, here from y 120 to 440. The short pull of 60 must
        // stay under the refresher's threshold.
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
        // The test holds the refresher as a plain QObject, so the signal is found by its name at
        // run time. The spy must exist before the drag or the emission is missed.
        QSignalSpy refresh(refresher, SIGNAL(refresh()));
        drag(kit, dy);

        QCOMPARE(refresh.size(), refreshes ? 1 : 0);
        QCOMPARE(refresher->property("refreshing").toBool(), refreshes);
        QCOMPARE(kit.found("refreshIndicator")->isVisible(), refreshes);
        if (!refreshes)
            return;

        // While refreshing, another pull does not ask again.
        drag(kit, 320);
        // The spy counts from its creation on: the pull made while refreshing adds nothing, and
        // the one after the reset brings the total to 2.
        QCOMPARE(refresh.size(), 1);
        // The page says it is done: the spinner goes, and a new pull works.
        refresher->setProperty("refreshing", false);
        QVERIFY(!kit.found("refreshIndicator")->isVisible());
        drag(kit, 320);
        QCOMPARE(refresh.size(), 2);
    }

    // A list whose header grows above its rows (made a slice at a time on a
    // first opening) stays at its start while nobody moved it;
    // moved by the user, it is not brought back.
    void aListHeldAtItsStart_data() {
        // The heights are applied to the header in turn, starting from 120; scrolledBy is how far
        // the user first drags the list.
        QTest::addColumn<QList<int>>("heights");
        QTest::addColumn<int>("scrolledBy");
        QTest::newRow("header grows") << QList<int>{300} << 0;
        QTest::newRow("header shrinks") << QList<int>{60} << 0;
        QTest::newRow("shrinks then grows") << QList<int>{458, 356, 390} << 0;
        QTest::newRow("moved by the user") << QList<int>{300} << 200;
        QTest::newRow("rows come, then it grows") << QList<int>{-1, 60, 200} << 0;
    }

    void aListHeldAtItsStart() {
        QFETCH(QList<int>, heights);
        QFETCH(int, scrolledBy);
        KitView kit(R"(
            ListView {
                id: list
                objectName: "list"
                anchors.fill: parent
                model: rows
                property int rows: 40
                property int headerHeight: 120
                header: Rectangle { width: ListView.view.width; height: list.headerHeight; color: "gold" }
                delegate: ItemDelegate { width: ListView.view.width; text: "Transaction " + index }
                HeldAtStart { flickable: list }
            })");
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        QQuickItem *list = kit.found("list");
        // contentY is where the view stands and originY where the content begins. The first row
        // sits at 0 with the header above it, so a header of 120 puts both at -120 when the list
        // is at its start.
        const auto contentY = [list] { return list->property("contentY").toReal(); };
        const auto originY = [list] { return list->property("originY").toReal(); };
        QTRY_COMPARE(contentY(), -120.0);
        if (scrolledBy) {
            drag(kit, -scrolledBy);
            // The list may glide on after the release, so its position is read only once it has
            // stopped.
            QTRY_VERIFY(!list->property("moving").toBool());
            QVERIFY(contentY() > originY() + 50);
        }
        for (int height : heights) {
            // -1: the list empties, as a month is read again.
            if (height < 0) {
                list->setProperty("rows", 0);
                // Waiting for a count of 0 makes sure the list really goes through its empty state
                // before the rows return.
                QTRY_COMPARE(list->property("count").toInt(), 0);
                list->setProperty("rows", 40);
                continue;
            }
            list->setProperty("headerHeight", height);
            // Each height must reach the layout before the next is set, otherwise the steps could
            // merge into one.
            QTRY_COMPARE(originY(), -qreal(height));
        }
        // A held list follows its origin: after 458, 356 and 390 both values must be -390. A list
        // the user moved must still be more than 50 below it.
        if (scrolledBy)
            QVERIFY(contentY() > originY() + 50);
        else
            QTRY_COMPARE(contentY(), originY());
    }
};

QTEST_MAIN(TestLists)
#include "tst_ui_lists.moc"
