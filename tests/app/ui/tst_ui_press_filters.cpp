// The app's filters of presses (a sheet that has only just shown keeps the
// presses beside it; a double click's second press after its record goes
// nowhere) keep a whole gesture, and nothing after it, however that gesture
// ends: its release never coming (a grab of the X server, a change of
// focus), the sheet destroyed meanwhile. Each time the pointer's hover and the taps that follow reach
// every kind of control, by mouse and by finger, the first of them tapped
// again in place, where no move comes before the press.
#include <QPointingDevice>
#include <QScopeGuard>
#include <QStyleHints>
#include <QTest>
#include <QWindow>

#include "core/ui/saisie_unique.h"
#include "core/ui/stray_presses.h"
#include "kit_view.h"

namespace {
// A control of each kind the screens use, and sheets, in a 420 × 720 window.
const QByteArray kScreen = R"(
Item {
    AbstractButton { objectName: "button"; x: 20; y: 20; width: 160; height: 60
                     hoverEnabled: true; property int taps: 0; onClicked: taps++ }
    MouseArea { objectName: "area"; x: 220; y: 20; width: 160; height: 60
                property int taps: 0; onClicked: taps++ }
    Flickable {
        x: 20; y: 110; width: 360; height: 120; contentHeight: 400; clip: true
        AbstractButton { objectName: "inList"; width: 360; height: 60
                         property int taps: 0; onClicked: taps++ }
    }
    Rectangle { objectName: "tapHandler"; x: 20; y: 260; width: 160; height: 60
                property int taps: 0; TapHandler { onTapped: parent.taps++ } }
    BottomSheet { objectName: "sheet"; title: "Nouvelle table"; primaryText: "Enregistrer" }
    Loader {
        objectName: "made"
        active: false
        sourceComponent: BottomSheet { objectName: "madeSheet"; title: "Reçu"; primaryText: "Imprimer" }
    }
}
)";

enum class Filter { FreshSheet, DoubleClickShield };
enum class Way {
    ReleaseLostTappedAgainInPlace,
    ReleaseLostPointerMovedOn,
    FocusLostWhilePressed,
    SheetDestroyedWhileFresh,
};

QPoint centreOf(QQuickItem *item) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

QPointingDevice *finger() {
    static QPointingDevice *device = QTest::createTouchDevice();
    return device;
}

// The button's release never reaches the program: the X server sends it
// elsewhere (a grab), and its next events say no button is down.
void releaseLost() {
    QTestPrivate::qtestMouseButtons = Qt::NoButton;
}
} // namespace

class TestPressFilters : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        KitView::prepareProcess();
        // Made before the first click, as a form makes it: it knows where
        // that click pressed.
        DoubleClickShield::instance();
    }

    void aKeptGestureHoldsNothingAfterIt_data() {
        QTest::addColumn<Filter>("filter");
        QTest::addColumn<Way>("way");
        const std::pair<const char *, Filter> filters[] = {
            {"fresh sheet", Filter::FreshSheet}, {"double click shield", Filter::DoubleClickShield}};
        const std::pair<const char *, Way> ways[] = {
            {"release lost, tapped again in place", Way::ReleaseLostTappedAgainInPlace},
            {"release lost, pointer moved on", Way::ReleaseLostPointerMovedOn},
            {"focus lost while pressed", Way::FocusLostWhilePressed},
            {"sheet destroyed while fresh", Way::SheetDestroyedWhileFresh},
        };
        for (const auto &[filterName, filter] : filters)
            for (const auto &[wayName, way] : ways)
                if (way != Way::SheetDestroyedWhileFresh || filter == Filter::FreshSheet)
                    QTest::addRow("%s, %s", filterName, wayName) << filter << way;
    }

    void aKeptGestureHoldsNothingAfterIt() {
        QFETCH(Filter, filter);
        QFETCH(Way, way);
        // The half second of a sheet is read on a clock the test holds, and
        // a double click lasts long enough for a busy machine.
        qint64 clock = StrayPresses::now();
        StrayPresses::setClock([&clock] { return clock; });
        QStyleHints *hints = QGuiApplication::styleHints();
        const int interval = hints->mouseDoubleClickInterval();
        hints->setMouseDoubleClickInterval(deadline(400));
        const auto restore = qScopeGuard([interval] {
            StrayPresses::setClock({});
            QGuiApplication::styleHints()->setMouseDoubleClickInterval(interval);
            QTestPrivate::qtestMouseButtons = Qt::NoButton;
        });
        KitView kit(kScreen);
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        QQuickView &view = kit.view();
        QQuickItem *button = kit.found("button");
        const QPoint onButton = centreOf(button);

        // The filter made to keep the next gesture that starts on the button.
        const auto keepNext = [&] {
            if (filter == Filter::FreshSheet) {
                QMetaObject::invokeMethod(kit.object("sheet"), "open");
                QVERIFY(kit.waitOpened("sheet"));
            } else {
                // A click on the button makes its record: the second press
                // of its double click goes nowhere.
                QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, onButton);
                DoubleClickShield::instance().couvrir();
                button->setProperty("taps", 0);
            }
        };
        // And back to letting everything through: the sheet closed (no
        // press needed), the double click's time over.
        const auto letThrough = [&] {
            if (filter == Filter::FreshSheet) {
                QMetaObject::invokeMethod(kit.object("sheet"), "close");
                QVERIFY(kit.waitOpened("sheet", false));
            } else {
                hints->setMouseDoubleClickInterval(1);
                QTest::qWait(DoubleClickShield::fenetreMs() + 50);
            }
            clock += 10 * StrayPresses::kSettleMs;
        };

        switch (way) {
        case Way::ReleaseLostTappedAgainInPlace:
        case Way::ReleaseLostPointerMovedOn:
            keepNext();
            QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, onButton);
            QVERIFY2(!button->property("pressed").toBool(), "the filter let the press through");
            releaseLost();
            break;
        case Way::FocusLostWhilePressed: {
            keepNext();
            QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, onButton);
            QVERIFY2(!button->property("pressed").toBool(), "the filter let the press through");
            QWindow other;
            other.setGeometry(500, 0, 200, 200);
            other.show();
            other.requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            releaseLost();
            other.hide();
            view.requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(&view));
            break;
        }
        case Way::SheetDestroyedWhileFresh: {
            QObject *made = kit.object("made");
            made->setProperty("active", true);
            QObject *sheet = kit.object("madeSheet");
            QVERIFY(sheet);
            QMetaObject::invokeMethod(sheet, "open");
            QVERIFY(kit.waitOpened("madeSheet"));
            QVERIFY(!StrayPresses::admits(&view, onButton));
            made->setProperty("active", false);
            QTRY_VERIFY(!kit.object("madeSheet"));
            QTest::mouseMove(&view, onButton);
            break;
        }
        }
        if (QTest::currentTestFailed())
            return;
        letThrough();
        if (QTest::currentTestFailed())
            return;

        // The pointer leaves the button and comes back over it: it shows both.
        const auto hoverOverButton = [&] {
            QTest::mouseMove(&view, QPoint(400, 700));
            QTRY_VERIFY2(!button->property("hovered").toBool(), "the pointer's moves are kept");
            QTest::mouseMove(&view, onButton);
            QTRY_VERIFY2(button->property("hovered").toBool(), "the pointer's moves are kept");
        };
        if (way == Way::ReleaseLostPointerMovedOn)
            hoverOverButton();
        // Tapped again where the pointer rests.
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, onButton);
        QCOMPARE(button->property("taps").toInt(), 1);
        button->setProperty("taps", 0);

        hoverOverButton();
        for (const char *name : {"button", "area", "inList", "tapHandler"}) {
            QQuickItem *control = kit.found(name);
            const QPoint at = centreOf(control);
            QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, at);
            QVERIFY2(control->property("taps").toInt() == 1,
                     qPrintable(QStringLiteral("%1 by mouse").arg(name)));
            QTest::touchEvent(&view, finger()).press(0, at);
            QTest::touchEvent(&view, finger()).release(0, at);
            QVERIFY2(control->property("taps").toInt() == 2,
                     qPrintable(QStringLiteral("%1 by finger").arg(name)));
        }
    }

    // A sheet the window has not drawn (hidden, or drawing no frame) keeps
    // the presses beside it for a while, then no longer: nobody saw it.
    void aSheetNeverDrawnStopsKeepingPresses() {
        qint64 clock = StrayPresses::now();
        StrayPresses::setClock([&clock] { return clock; });
        const auto restore = qScopeGuard([] { StrayPresses::setClock({}); });
        KitView kit(kScreen);
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        const QPoint beside = centreOf(kit.found("button"));
        kit.view().hide();
        QMetaObject::invokeMethod(kit.object("sheet"), "open");
        QVERIFY(kit.read("sheet", "visible").toBool());
        QVERIFY(!StrayPresses::admits(&kit.view(), beside));
        clock += StrayPresses::kSettleMs;
        QVERIFY(!StrayPresses::admits(&kit.view(), beside));
        clock += 10 * StrayPresses::kSettleMs;
        QVERIFY2(StrayPresses::admits(&kit.view(), beside), "a sheet nobody saw keeps presses for ever");
    }
};

QTEST_MAIN(TestPressFilters)
#include "tst_ui_press_filters.moc"
