/*
 * Exercises the kit's dialogs, sheets and date and time pickers by loading small QML snippets into
 * a KitView and acting on them with mouse, finger, wheel and keys. The usual path is to load,
 * attach a signal spy, open the popup, act, wait for the popup to close and then count and compare
 * the signals. The time zone is set once for the process, before any test runs. Two tests swap the
 * clock that StrayPresses reads, which is shared by the whole process, and hand it back through a
 * scope guard.
 */
#include <QPointingDevice>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <ctime>

#include "core/navigation/navigator.h"
#include "core/shell.h"
#include "core/ui/stray_presses.h"
#include "kit_view.h"

namespace {
// A date in QML is an instant, so the day depends on the zone it is read in. Local midnight of 18
// December in Los Angeles is 08:00 UTC, and toLocalTime() brings it back to the 18th.
QDate dayOf(const QVariant &fromQml) {
    return fromQml.toDateTime().toLocalTime().date();
}

// A turn of the mouse wheel (120 = one notch) over a point of the window.
void turnWheel(KitView &kit, QPointF at, int angle) {
    // The empty pixel delta leaves the angle as the only measure, as with a plain mouse wheel. A
    // negative angle turns the wheel towards the user, which the time picker tests expect to raise
    // the value.
    QWheelEvent event(at, kit.view().mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&kit.view(), &event);
}

// Returns true only once the enter transition is over, so a caller may press or read positions
// straight away. Wrap it in QVERIFY, or a popup that failed to open goes unnoticed.
bool open(KitView &kit, const QString &popup) {
    QMetaObject::invokeMethod(kit.object(popup), "open");
    return kit.waitOpened(popup);
}

// A press and its release at one point, by mouse or by finger.
void pressAt(KitView &kit, QPoint at, bool touch) {
    // Unlike KitView::clickAt(), this sends the press at once without asking StrayPresses first.
    // The fresh sheet test depends on that, since it presses exactly when a press should be
    // ignored.
    if (!touch) {
        QTest::mouseClick(&kit.view(), Qt::LeftButton, Qt::NoModifier, at);
        return;
    }
    // Static, so that one touch device is registered for the process and shared by later rows.
    static QPointingDevice *finger = QTest::createTouchDevice();
    // Each touch sequence is sent when its temporary object dies at the end of the statement, so
    // the press arrives before the release.
    QTest::touchEvent(&kit.view(), finger).press(0, at);
    QTest::touchEvent(&kit.view(), finger).release(0, at);
}
} // namespace

// A slot ending in _data supplies rows to the slot it is named after, which Qt Test runs once per
// row. Each run builds its own KitView, so no popup state passes from one row to the next.
class TestDialogs : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // West of Greenwich a day crossing to QML as a bare date lands on
        // the day before; the pickers must give back the day that was
        // picked there too.
        qputenv("TZ", "America/Los_Angeles");
        // qputenv() only changes the environment; tzset() makes the C library read the zone again.
        // Both must come before the first date is converted.
        tzset();
        KitView::prepareProcess();
    }

    void confirmAnswers_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("yes");
        QTest::newRow("confirm button") << "confirm" << true;
        QTest::newRow("Annuler") << "cancel" << false;
        QTest::newRow("Escape") << "escape" << false;
        QTest::newRow("tap outside") << "outside" << false;
    }

    void confirmAnswers() {
        QFETCH(QString, how);
        QFETCH(bool, yes);
        KitView kit(R"(
            Item {
                ConfirmDialog { objectName: "confirm"; destructive: true; confirmText: "Supprimer" }
            })");
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        QObject *dialog = kit.object("confirm");
        // The spy is attached before the dialog opens, so an answer sent too early would be
        // counted as well. The signal is named by text because the dialog is known here only as a
        // QObject.
        QSignalSpy answered(dialog, SIGNAL(answered(bool)));
        // Untyped parameters of a QML function appear to C++ as QVariant, so the arguments must be
        // passed as QVariant for the call to match.
        QMetaObject::invokeMethod(dialog, "openWith", Q_ARG(QVariant, "Supprimer la table ?"),
                                  Q_ARG(QVariant, "Cette action est définitive."));
        QVERIFY(kit.waitOpened("confirm"));
        QCOMPARE(kit.read("confirmMessage", "text").toString(),
                 QStringLiteral("Cette action est définitive."));
        QCOMPARE(kit.read("cancelButton", "text").toString(), QStringLiteral("Annuler"));

        // The "outside" row takes the last branch and taps near the window's corner. clickAt()
        // waits until such a tap is admitted, so the dialog's first half second does not swallow
        // it.
        if (how == "confirm")
            kit.click("confirmButton");
        else if (how == "cancel")
            kit.click("cancelButton");
        else if (how == "escape")
            kit.key(Qt::Key_Escape);
        else
            kit.clickAt({5, 5});

        QVERIFY(kit.waitOpened("confirm", false));
        // Counted after the dialog has fully closed, so a second answer sent during the closing
        // would show up here.
        QCOMPARE(answered.size(), 1);
        QCOMPARE(answered.first().first().toBool(), yes);

        // A second opening answers again, once.
        QVERIFY(open(kit, "confirm"));
        kit.key(Qt::Key_Escape);
        QVERIFY(kit.waitOpened("confirm", false));
        // The spy is not cleared between the openings: one answer from the first and one from the
        // second make two.
        QCOMPARE(answered.size(), 2);
        QCOMPARE(answered.last().first().toBool(), false);
    }

    void errorViewAsksForARetry() {
        KitView kit(R"(
            ErrorView {
                objectName: "error"
                anchors.fill: parent
                title: "Erreur de chargement"
                message: "Le serveur ne répond pas."
            })");
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        QSignalSpy retry(kit.object("error"), SIGNAL(retry()));
        QCOMPARE(kit.read("retryButton", "text").toString(), QStringLiteral("Réessayer"));
        kit.click("retryButton");
        QCOMPARE(retry.size(), 1);
    }

    void sheetClosesOnOutsideTapAndRunsItsButton() {
        KitView kit(R"(
            Item {
                BottomSheet {
                    objectName: "sheet"
                    title: "Nouvelle table"
                    primaryText: "Enregistrer"
                    Label { text: "Contenu" }
                }
            })");
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        QObject *sheet = kit.object("sheet");
        QVERIFY2(sheet, "no item sheet");
        QSignalSpy primary(sheet, SIGNAL(primaryClicked()));
        QVERIFY(open(kit, "sheet"));
        // Resting on the bottom edge.
        QQuickItem *button = kit.item("sheetPrimaryButton");
        QVERIFY2(button, "no item sheetPrimaryButton");
        const QPointF bottom = button->mapToScene(QPointF(0, button->height()));
        // The window is 720 high by default, so the button's lower edge must lie below 660 and no
        // further than 720.
        QVERIFY(bottom.y() <= kit.view().height() && bottom.y() > kit.view().height() - 60);

        kit.click("sheetPrimaryButton");
        QCOMPARE(primary.size(), 1);
        kit.clickAt({10, 10});
        QVERIFY(kit.waitOpened("sheet", false));
    }

    // A sheet whose form saves stays on Escape and says why, wherever the
    // focus stands: in the sheet, or outside it (a field of the form,
    // disabled while it saves, holds none).
    void aSavingSheetRefusesEscapeAndSaysWhy() {
        KitView kit(R"(
            Item {
                TextField { objectName: "outside" }
                BottomSheet {
                    objectName: "sheet"
                    title: "Nouvelle table"
                    saving: true
                    Label { text: "Contenu" }
                }
            })");
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        QVERIFY(open(kit, "sheet"));
        Shell *shell = Shell::instance();
        QVERIFY(shell);
        QSignalSpy said(shell, &Shell::snackRequested);
        // The first pass leaves the focus where opening the sheet put it; the second moves it to
        // the field behind the sheet before pressing Escape.
        for (const bool outside : {false, true}) {
            if (outside)
                kit.found("outside")->forceActiveFocus();
            // Cleared on each pass, so the count of one below belongs to this Escape alone.
            said.clear();
            kit.key(Qt::Key_Escape);
            QTRY_COMPARE(said.size(), 1);
            QCOMPARE(said.first().first().toString(), Navigator::retourRefuse());
            // Nothing signals that a sheet stayed open, so the test gives a wrongly started
            // closing 300 ms to show in "opened".
            QTest::qWait(300);
            QVERIFY(kit.read("sheet", "opened").toBool());
        }
    }

    // A sheet or prompt that has just shown may be under a finger still
    // tapping: for half a second a press elsewhere neither closes it nor
    // reaches the screen behind, while a press on it does its work. Then
    // each keeps its own way: a tap outside closes it, and one that asks
    // nothing also lets the tap act on the screen.
    void aFreshSheetTakesNoStrayPress_data() {
        QTest::addColumn<QByteArray>("popup");
        QTest::addColumn<QString>("inside");
        QTest::addColumn<bool>("reachesBehind"); // once settled
        QTest::addColumn<bool>("touch");

        // Shared by the mouse row and the finger row, which differ only in how the press is sent.
        const QByteArray sheet =
            R"(BottomSheet { objectName: "prompt"; title: "Nouvelle table"; primaryText: "Enregistrer" })";
        QTest::newRow("sheet") << sheet << "sheetPrimaryButton" << false << false;
        QTest::newRow("sheet, by finger") << sheet << "sheetPrimaryButton" << false << true;
        QTest::newRow("resizable sheet")
            << QByteArray(
                   R"(DraggableSheet { objectName: "prompt"; title: "Commande"; primaryText: "Valider" })")
            << "sheetPrimaryButton" << false << false;
        // With modal off, the tap that closes the sheet may also land on the area behind it, hence
        // the only true in this column. dim keeps the scrim drawn although the sheet is not modal.
        QTest::newRow("sheet that asks nothing")
            << QByteArray(R"(BottomSheet { objectName: "prompt"; title: "Reçu"; primaryText: "Imprimer"
                                           modal: false; dim: true; Overlay.modeless: ModalScrim {} })")
            << "sheetPrimaryButton" << true << false;
        QTest::newRow("confirmation")
            << QByteArray(R"(ConfirmDialog { objectName: "prompt"; title: "Supprimer la table ?" })")
            << "confirmButton" << false << false;
        QTest::newRow("date picker") << QByteArray(R"(DatePickerDialog { objectName: "prompt" })")
                                     << "okButton" << false << false;
        QTest::newRow("time picker") << QByteArray(R"(TimePickerDialog { objectName: "prompt" })")
                                     << "okButton" << false << false;
        // A bare Popup rather than one of the kit's dialogs, to show that the rule covers it too.
        // It spans x 100 to 300 and y 300 to 420, well clear of the outside point at (6, 6).
        QTest::newRow("a screen's own prompt") << QByteArray(R"(Popup {
                   objectName: "prompt"; parent: Overlay.overlay; modal: true; Overlay.modal: ModalScrim {}
                   x: 100; y: 300; width: 200; height: 120
                   contentItem: Button { objectName: "inside"; text: "Ignorer" }
               })") << "inside" << false << false;
    }

    void aFreshSheetTakesNoStrayPress() {
        QFETCH(QByteArray, popup);
        QFETCH(QString, inside);
        QFETCH(bool, reachesBehind);
        QFETCH(bool, touch);
        // The half second is read on a clock the test holds: a busy machine
        // cannot move a press out of it or into it.
        qint64 clock = StrayPresses::now();
        StrayPresses::setClock([&clock] { return clock; });
        // Declared after the clock it protects, so it runs first and StrayPresses is never left
        // with a reference to a dead local, even when a failed check returns early. The view is
        // declared later still and is gone before the clock is given back.
        const auto freeClock = qScopeGuard([] { StrayPresses::setClock({}); });
        // The area behind fills the root and counts the taps it receives, which is how a press
        // that slips past the popup is noticed.
        KitView kit("Item {\n"
                    "  MouseArea { objectName: 'behind'; anchors.fill: parent; property int taps: 0; "
                    "onClicked: taps++ }\n" +
                    popup + "\n}");
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        const QPoint outside(6, 6);
        const auto tapsBehind = [&] { return kit.read("behind", "taps").toInt(); };

        QVERIFY(open(kit, "prompt"));
        // The held clock stood still while the popup opened, so this is the time at which it
        // showed, however long the transition really took.
        qint64 shownAt = clock;
        // The last step, 450 ms, still falls within the half second. Each press must leave the
        // popup open and the count behind at zero.
        for (const qint64 after : {0, 100, 200, 300, 450}) {
            clock = shownAt + after;
            pressAt(kit, outside, touch);
            QVERIFY2(kit.read("prompt", "opened").toBool(),
                     qPrintable(QStringLiteral("closed %1 ms after it showed").arg(after)));
            QCOMPARE(tapsBehind(), 0);
        }
        // Jumps past the settling time with 100 ms to spare, so the same press at the same point
        // should now close the popup.
        clock = shownAt + StrayPresses::kSettleMs + 100;
        pressAt(kit, outside, touch);
        QVERIFY(kit.waitOpened("prompt", false));
        // The five earlier presses added nothing, so a count of 1 can come only from this tap.
        QCOMPARE(tapsBehind(), reachesBehind ? 1 : 0);

        // On the sheet itself, a press does its work at once.
        QVERIFY(open(kit, "prompt"));
        // Taken again for the second opening, because the clock has moved on since the first.
        shownAt = clock;
        clock = shownAt + 100;
        QQuickItem *button = kit.found(inside);
        QSignalSpy clicked(button, SIGNAL(clicked()));
        // pressAt() is used instead of click(), which would first wait for the press to be
        // admitted. Here a press wrongly ignored shows as zero clicks.
        pressAt(kit, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint(), touch);
        QCOMPARE(clicked.size(), 1);
    }

    // Codes a guest must receive: neither a tap outside nor a pull on the
    // handle closes their sheet, however late; Escape and its own button do.
    void aSheetKeptOpenClosesOnlyByItsButtons() {
        qint64 clock = StrayPresses::now();
        StrayPresses::setClock([&clock] { return clock; });
        const auto freeClock = qScopeGuard([] { StrayPresses::setClock({}); });
        KitView kit(R"(
            Item {
                BottomSheet { objectName: "sheet"; title: "Tickets générés"; keptOpen: true
                              primaryText: "Voir le reçu PDF"; onPrimaryClicked: close() }
            })");
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        QVERIFY(open(kit, "sheet"));
        // Far beyond the settling time, so that only keptOpen can explain why the tap outside is
        // refused. The clock moves only when the test moves it.
        clock += 10 * StrayPresses::kSettleMs;
        kit.clickAt({10, 10});
        QVERIFY(kit.read("sheet", "opened").toBool());
        QQuickItem *handle = kit.found("sheetHandle");
        const QPoint start = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
        QTest::mousePress(&kit.view(), Qt::LeftButton, Qt::NoModifier, start);
        // Ten moves of 40 pixels, 5 ms apart, pull the handle down 400 in all. A single jump would
        // not look like a drag in progress.
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(&kit.view(), start + QPoint(0, 40 * step), 5);
        QTest::mouseRelease(&kit.view(), Qt::LeftButton, Qt::NoModifier, start + QPoint(0, 400));
        // The sheet may follow the pull but must come back to rest, which takes time, so the value
        // is polled rather than read once.
        QTRY_COMPARE(kit.read("sheet", "slide").toReal(), 0.0);
        QVERIFY(kit.read("sheet", "opened").toBool());
        kit.key(Qt::Key_Escape);
        QVERIFY(kit.waitOpened("sheet", false));
        // Escape has closed the sheet, so it is opened again to try the button, whose handler in
        // the snippet calls close().
        QVERIFY(open(kit, "sheet"));
        kit.click("sheetPrimaryButton");
        QVERIFY(kit.waitOpened("sheet", false));
    }

    // Pulled up past half-way the sheet snaps to its highest resting
    // height; pulled far down it closes.
    void draggableSheetSnapsAndCloses() {
        KitView kit(R"(
            Item {
                DraggableSheet { objectName: "sheet"; title: "Commande"; minHeightRatio: 0.5; maxHeightRatio: 0.9 }
            })",
                    QSize(400, 800));
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        QVERIFY(open(kit, "sheet"));
        QObject *sheet = kit.object("sheet");
        QVERIFY2(sheet, "no item sheet");
        // The window is 800 high: a ratio of 0.5 gives 400 at rest, and 0.9 gives the 720 expected
        // after the pull upwards.
        QCOMPARE(sheet->property("height").toReal(), 400.0);

        QQuickItem *handle = kit.item("sheetHandle");
        QVERIFY2(handle, "no item sheetHandle");
        const QPoint start = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
        // Holds the handle's position from before any drag, so it serves only while the sheet is
        // still at its first height.
        const auto drag = [&](int dy) {
            QTest::mousePress(&kit.view(), Qt::LeftButton, Qt::NoModifier, start);
            for (int step = 1; step <= 10; ++step)
                QTest::mouseMove(&kit.view(), start + QPoint(0, dy * step / 10), 5);
            QTest::mouseRelease(&kit.view(), Qt::LeftButton, Qt::NoModifier, start + QPoint(0, dy));
        };
        // 200 pixels up from 400 makes 600, past the midpoint of 560 between 400 and 720, so the
        // sheet goes on to 720 instead of falling back.
        drag(-200);
        QTRY_COMPARE(sheet->property("height").toReal(), 720.0);

        // The handle has risen with the sheet, so its centre is measured again, and only after the
        // height has settled at 720.
        const QPoint top = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
        QTest::mousePress(&kit.view(), Qt::LeftButton, Qt::NoModifier, top);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(&kit.view(), top + QPoint(0, 60 * step), 5);
        QTest::mouseRelease(&kit.view(), Qt::LeftButton, Qt::NoModifier, top + QPoint(0, 600));
        QVERIFY(kit.waitOpened("sheet", false));
    }

    void datePickerPicksADayWithinTheBounds() {
        // JavaScript counts months from 0, so month 11 is December. The bounds leave 10 to 20
        // December open to choice.
        KitView kit(R"(
            Item {
                DatePickerDialog {
                    objectName: "picker"
                    selectedDate: new Date(2026, 11, 14)
                    minimumDate: new Date(2026, 11, 10)
                    maximumDate: new Date(2026, 11, 20)
                }
            })");
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        QObject *picker = kit.object("picker");
        QVERIFY2(picker, "no item picker");
        QSignalSpy accepted(picker, SIGNAL(accepted(QDateTime)));
        QVERIFY(open(kit, "picker"));
        QCOMPARE(kit.read("monthTitle", "text").toString(), QStringLiteral("décembre 2026"));
        QCOMPARE(kit.read("dateHeadline", "text").toString(), QStringLiteral("lun. 14 déc."));

        // Outside the bounds: neither the day nor the next month responds.
        kit.click("day_2026-12-22");
        // January lies wholly after the maximum of 20 December, so the title must stay on
        // December.
        kit.click("nextMonth");
        QCOMPARE(kit.read("monthTitle", "text").toString(), QStringLiteral("décembre 2026"));
        QCOMPARE(kit.read("dateHeadline", "text").toString(), QStringLiteral("lun. 14 déc."));

        // Day cells are named with the month counted from 1, unlike the dates in the snippet.
        kit.click("day_2026-12-18");
        QCOMPARE(kit.read("dateHeadline", "text").toString(), QStringLiteral("ven. 18 déc."));
        // Choosing a day changes only the headline; the signal waits for the OK button.
        QCOMPARE(accepted.size(), 0);
        kit.click("okButton");
        QVERIFY(kit.waitOpened("picker", false));
        QCOMPARE(accepted.size(), 1);
        // The signal and the property are both checked, since a screen may read either, and both
        // cross from QML as an instant that could slip to the day before.
        QCOMPARE(dayOf(accepted.first().first()), QDate(2026, 12, 18));
        QCOMPARE(dayOf(picker->property("selectedDate")), QDate(2026, 12, 18));
    }

    // As most screens use them, without texts of their own: French buttons.
    void pickersAnswerInFrench_data() {
        QTest::addColumn<QByteArray>("picker");
        QTest::newRow("date") << QByteArray("DatePickerDialog");
        QTest::newRow("time") << QByteArray("TimePickerDialog");
    }

    void pickersAnswerInFrench() {
        QFETCH(QByteArray, picker);
        // The type name comes from the row, so one body tests both pickers, with no texts set that
        // could hide their defaults.
        KitView kit("Item { " + picker + " { objectName: \"picker\" } }");
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        QVERIFY(open(kit, "picker"));
        QCOMPARE(kit.read("cancelButton", "text").toString(), QStringLiteral("Annuler"));
        QCOMPARE(kit.read("okButton", "text").toString(), QStringLiteral("OK"));
        kit.click("cancelButton");
        QVERIFY(kit.waitOpened("picker", false));
    }

    void datePickerKeyboard_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QDate>("expected"); // invalid: cancelled

        // Right moves a day, from 14 to 15, and Down a week, to 22.
        QTest::newRow("right then down")
            << QList<int>{Qt::Key_Right, Qt::Key_Down, Qt::Key_Return} << QDate(2026, 12, 22);
        // Two weeks back from 14 December is 7 December and then 30 November, so the choice
        // crosses into the month before. This row ends with the keypad's Enter, the others with
        // Return.
        QTest::newRow("up across the month")
            << QList<int>{Qt::Key_Up, Qt::Key_Up, Qt::Key_Enter} << QDate(2026, 11, 30);
        // From 14 the weeks lead to 21 and 28; the third would reach 4 January and is held at 31
        // December.
        QTest::newRow("held at the maximum")
            << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << QDate(2026, 12, 31);
        QTest::newRow("Escape cancels") << QList<int>{Qt::Key_Right, Qt::Key_Escape} << QDate();
    }

    void datePickerKeyboard() {
        QFETCH(QList<int>, keys);
        QFETCH(QDate, expected);
        KitView kit(R"(
            Item {
                DatePickerDialog {
                    objectName: "picker"
                    selectedDate: new Date(2026, 11, 14)
                    maximumDate: new Date(2026, 11, 31)
                }
            })");
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        QSignalSpy accepted(kit.object("picker"), SIGNAL(accepted(QDateTime)));
        QVERIFY(open(kit, "picker"));
        // No click comes before the keys, so this also shows that the picker takes the keyboard
        // focus by itself on opening.
        for (int key : keys)
            kit.key(Qt::Key(key));
        QVERIFY(kit.waitOpened("picker", false));
        // An invalid expected date stands for a cancelled picker, which must close without sending
        // the signal at all.
        QCOMPARE(accepted.size(), expected.isValid() ? 1 : 0);
        if (expected.isValid())
            QCOMPARE(dayOf(accepted.first().first()), expected);
    }

    void timePickerKeyboard_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("hour"); // -1: cancelled
        QTest::addColumn<int>("minute");

        QTest::newRow("accept as opened") << QList<int>{Qt::Key_Return} << 18 << 30;
        // The names follow the movement along the wheel, where larger values lie below: Down takes
        // the hour from 18 to 19, Tab passes to the minutes, and Up takes them from 30 to 29.
        QTest::newRow("hour down, minutes up")
            << QList<int>{Qt::Key_Down, Qt::Key_Tab, Qt::Key_Up, Qt::Key_Return} << 19 << 29;
        QTest::newRow("Escape cancels") << QList<int>{Qt::Key_Down, Qt::Key_Escape} << -1 << -1;
    }

    void timePickerKeyboard() {
        QFETCH(QList<int>, keys);
        QFETCH(int, hour);
        QFETCH(int, minute);
        KitView kit(R"(
            Item { TimePickerDialog { objectName: "picker"; hour: 18; minute: 30 } })");
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        QSignalSpy accepted(kit.object("picker"), SIGNAL(accepted(int, int)));
        QVERIFY(open(kit, "picker"));
        QCOMPARE(kit.read("timeHeadline", "text").toString(), QStringLiteral("18:30"));
        for (int key : keys)
            kit.key(Qt::Key(key));
        QVERIFY(kit.waitOpened("picker", false));
        QCOMPARE(accepted.size(), hour < 0 ? 0 : 1);
        // After a cancel the spy is empty and first() would have nothing to return, so the values
        // are read only when an answer is expected.
        if (hour >= 0) {
            QCOMPARE(accepted.first().at(0).toInt(), hour);
            QCOMPARE(accepted.first().at(1).toInt(), minute);
        }
    }

    // A click on a value picks it; the wheel turns the wheel under the
    // pointer a value a notch, a touchpad's half notches adding up.
    void timePickerPointer_data() {
        QTest::addColumn<QString>("wheel");
        QTest::addColumn<int>("clickRows"); // values below the middle one; 0: none
        QTest::addColumn<QList<int>>("angles");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");

        QTest::newRow("click the hour below") << "hourTumbler" << 1 << QList<int>() << 19 << 30;
        // Two rows above the middle is two less: 30 becomes 28.
        QTest::newRow("click two minutes above") << "minuteTumbler" << -2 << QList<int>() << 18 << 28;
        QTest::newRow("wheel down a notch") << "hourTumbler" << 0 << QList<int>{-120} << 19 << 30;
        QTest::newRow("wheel up two notches") << "minuteTumbler" << 0 << QList<int>{120, 120} << 18 << 28;
        // Two half notches of -60 add up to -120, one full notch, so the hour moves once, from 18
        // to 19. Dropping the remainder after each event would leave it at 18.
        QTest::newRow("touchpad half notches") << "hourTumbler" << 0 << QList<int>{-60, -60} << 19 << 30;
        // Six notches from 18 make 24, which must wrap round to 0.
        QTest::newRow("past midnight")
            << "hourTumbler" << 0 << QList<int>{-120, -120, -120, -120, -120, -120} << 0 << 30;
    }

    void timePickerPointer() {
        QFETCH(QString, wheel);
        QFETCH(int, clickRows);
        QFETCH(QList<int>, angles);
        QFETCH(int, hour);
        QFETCH(int, minute);
        KitView kit(R"(
            Item { TimePickerDialog { objectName: "picker"; hour: 18; minute: 30 } })");
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        QSignalSpy accepted(kit.object("picker"), SIGNAL(accepted(int, int)));
        QVERIFY(open(kit, "picker"));
        QQuickItem *tumbler = kit.item(wheel);
        QVERIFY2(tumbler, qPrintable(QStringLiteral("no item ") + wheel));
        // Relies on the wheel showing five rows with the chosen value in the middle one. If the
        // number of visible rows changes, this divisor must follow, or the clicks land on the
        // wrong value.
        const qreal rowHeight = tumbler->height() / 5;
        const QPointF middle = tumbler->mapToScene(QPointF(tumbler->width() / 2, tumbler->height() / 2));
        // Zero means the row tests the wheel alone, so no click is sent.
        if (clickRows != 0)
            kit.clickAt(QPointF(middle.x(), middle.y() + clickRows * rowHeight).toPoint());
        for (int angle : angles)
            turnWheel(kit, middle, angle);
        // The wheel may still be turning, so the headline is polled until it shows the target,
        // padded to two digits: hour 0 and minute 30 give "00:30". Pressing Return earlier could
        // accept a value on the way.
        QTRY_COMPARE(kit.read("timeHeadline", "text").toString(),
                     QStringLiteral("%1:%2").arg(hour, 2, 10, QChar(u'0')).arg(minute, 2, 10, QChar(u'0')));
        kit.key(Qt::Key_Return);
        QVERIFY(kit.waitOpened("picker", false));
        QCOMPARE(accepted.size(), 1);
        QCOMPARE(accepted.first().at(0).toInt(), hour);
        QCOMPARE(accepted.first().at(1).toInt(), minute);
    }
};

// KitView opens real windows, so the test needs the GUI application object that this macro
// creates, which the guiless variant lacks.
QTEST_MAIN(TestDialogs)
#include "tst_ui_dialogs.moc"
