// A screen reader presses the kit's controls, and Qt's, as a finger taps
// them; and the walk the screens' tests make through the accessibility tree
// finds what the reader cannot name, press or tell apart.
#include <QAccessible>
#include <QTest>

#include "kit_view.h"
#include "reader_tree.h"

namespace {
// A control named "control" in a window that logs what it does.
QByteArray logged(const QByteArray &control) {
    // The snippet sits in a Column inside the root, so its handlers reach the root's log as plain
    // "log", and several controls stack instead of covering one another. The walk's tests pass
    // whole small screens through here too.
    return "Item {\n    property string log: \"\"\n    Column {\n        " + control + "\n    }\n}\n";
}

// Handlers append to one string, so comparing two logs compares the signals and their order at
// once.
QString logOf(const KitView &kit) {
    return kit.root()->property("log").toString();
}
} // namespace

// Two tests, each fed by its own data function. The first holds no expected log: it taps a control
// in one window, acts on it as a reader in another, and compares what the two wrote. The second
// hands a small screen to readerFaults and compares the faults with those listed in the row.
class TestReader : public QObject {
    Q_OBJECT

  private slots:
    // The reader's action on a control gives the signals a tap gives, in
    // the same order, and nothing on a disabled one.
    void aReaderPressesAsAFingerTaps_data() {
        QTest::addColumn<QByteArray>("control");
        QTest::addColumn<QString>("target"); // what the reader finds in the tree
        QTest::addColumn<QString>("action");
        const QString press = QAccessibleActionInterface::pressAction();
        const QString toggle = QAccessibleActionInterface::toggleAction();
        // Each handler adds its word and a space, so a missing, extra or misplaced signal changes
        // the log.
        const QByteArray steps = "onPressed: log += 'pressed '; onReleased: log += 'released '; "
                                 "onClicked: log += 'clicked '";
        QTest::newRow("button") << "Button { objectName: 'control'; text: 'Valider'; " + steps + " }"
                                << "control" << press;
        QTest::newRow("list row") << "ItemDelegate { objectName: 'control'; text: 'Table 4'; " + steps + " }"
                                  << "control" << press;
        // The tap looks up "control" while the reader acts on "controlInner": the two sides may
        // use different items, as long as the log comes out the same.
        QTest::newRow("kit button")
            << QByteArray("AppButton { objectName: 'control'; text: 'Valider'; onClicked: log += 'clicked ' }")
            << "controlInner" << press;
        QTest::newRow("icon button") << "AppIconButton { objectName: 'control'; iconName: 'edit'; toolTip: "
                                        "'Modifier'; " + steps + " }"
                                     << "control" << press;
        // The toggle also logs the state it leads to: a switch that starts off writes "toggled
        // true ", so a reader's action that leaves another state than the tap does fails too.
        const QByteArray toggles = "onToggled: log += 'toggled ' + checked + ' '; onClicked: log += 'clicked '";
        QTest::newRow("switch pressed") << "Switch { objectName: 'control'; text: 'Actif'; " + toggles + " }"
                                        << "control" << press;
        // Same switch as the row above, through the other action: both have to match one tap.
        QTest::newRow("switch toggled") << "Switch { objectName: 'control'; text: 'Actif'; " + toggles + " }"
                                        << "control" << toggle;
        QTest::newRow("check box toggled")
            << "AppCheckBox { objectName: 'control'; text: 'Manager'; " + toggles + " }"
            << "control" << toggle;
        QTest::newRow("chip toggled") << "AppChip { objectName: 'control'; text: 'Bar'; " + toggles + " }"
                                      << "control" << toggle;
        // The control starts checked, so this compares a press and a tap that find nothing left to
        // turn on.
        QTest::newRow("radio already on")
            << "RadioButton { objectName: 'control'; text: 'Sur place'; checked: true; " + toggles + " }"
            << "control" << press;
        // The word is logged by the Action's own signal, not by a handler on the button, so the
        // reader's press has to get through to the Action.
        QTest::newRow("button with an action")
            << QByteArray("Button { objectName: 'control'; action: Action { text: 'Imprimer'; "
                          "onTriggered: log += 'triggered ' } }")
            << "control" << press;
        // Here the tap has to log nothing, which the test's last check ties to the target being
        // disabled.
        QTest::newRow("disabled button")
            << "Button { objectName: 'control'; text: 'Valider'; enabled: false; " + steps + " }"
            << "control" << press;
    }

    void aReaderPressesAsAFingerTaps() {
        QFETCH(QByteArray, control);
        QFETCH(QString, target);
        QFETCH(QString, action);
        // Two windows made from the same text: the reader's press starts from the state the tap
        // started from, not from what the tap left behind.
        KitView tapped(logged(control));
        QVERIFY2(tapped.load(), qPrintable(tapped.errors()));
        tapped.click(QStringLiteral("control"));
        const QString tap = logOf(tapped);

        KitView read(logged(control));
        QVERIFY2(read.load(), qPrintable(read.errors()));
        // Qt Quick's controls fill in their accessible role and name while accessibility is
        // active, so this comes before the interface is asked for.
        QAccessible::setActive(true);
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(read.found(target));
        QVERIFY(reader && reader->actionInterface());
        // Checked before the action is run, so a control that doesn't offer it fails with the list
        // of those it does, not with a puzzling difference between logs.
        QVERIFY2(reader->actionInterface()->actionNames().contains(action),
                 qPrintable(reader->actionInterface()->actionNames().join(u", ")));
        reader->actionInterface()->doAction(action);
        QCOMPARE(logOf(read), tap);
        // Two empty logs would compare equal above. This makes an empty log right for a disabled
        // target only: an enabled button whose tap logs nothing gives true against false, and
        // fails.
        QCOMPARE(tap.isEmpty(), !read.found(target)->isEnabled());
    }

    // What the walk finds on small screens: each expected fault as its
    // kind and the objectName it names.
    void theWalkFindsWhatAReaderCannotDo_data() {
        QTest::addColumn<QByteArray>("screen");
        // Each entry is the kind, a bar, then the objectName, as in "no name|icon". An empty list
        // means the walk must find nothing.
        QTest::addColumn<QStringList>("faults");
        QTest::newRow("named controls") << QByteArray(R"(
            Button { text: "Valider" }
            AppIconButton { iconName: "edit"; toolTip: "Modifier" }
            ItemDelegate { text: "Bière Castel" }
            Switch { Accessible.name: "Actif" })") << QStringList();
        // The same button as in the row above, less its toolTip: nothing is left to name it.
        QTest::newRow("an icon with no name") << QByteArray(R"(
            AppIconButton { objectName: "icon"; iconName: "edit" })") << QStringList{"no name|icon"};
        // A pane takes the role it is made with: a card's own role is lost.
        QTest::newRow("a card tapped through a handler") << QByteArray(R"(
            AppCard {
                objectName: "tile"; width: 200; height: 60
                Accessible.role: Accessible.Button; Accessible.name: "Gérer le menu"
                TapHandler { onTapped: log += "tapped" }
            })") << QStringList{"cannot press the tap handler|tile"};
        // The role, the name and the press action sit on an item inside the card, the one that
        // holds the handler, so the card's own role doesn't matter.
        QTest::newRow("a card with a pressable tap area") << QByteArray(R"(
            AppCard {
                width: 200; height: 60
                Item {
                    objectName: "area"; anchors.fill: parent
                    Accessible.role: Accessible.Button; Accessible.name: "Gérer le menu"
                    Accessible.onPressAction: log += "pressed"
                    TapHandler { onTapped: log += "tapped" }
                }
            })") << QStringList();
        // A role and a name aren't enough: the area has onClicked but no onPressAction, and that
        // is the fault expected.
        QTest::newRow("a tap area whose press does nothing") << QByteArray(R"(
            Rectangle {
                width: 200; height: 60
                MouseArea {
                    objectName: "area"; anchors.fill: parent
                    Accessible.role: Accessible.Button; Accessible.name: "Profil"
                    onClicked: log += "clicked"
                }
            })") << QStringList{"cannot press the tap area|area"};
        // The first area has no name, but the item around it has a name and a press action. The
        // other two have no name either and must pass: one handles only the press, the other only
        // the back button.
        QTest::newRow("a tap area named by its item") << QByteArray(R"(
            Rectangle {
                objectName: "card"; width: 200; height: 60
                Accessible.role: Accessible.Button; Accessible.name: "Profil"
                Accessible.onPressAction: log += "pressed"
                MouseArea { anchors.fill: parent; onClicked: log += "clicked" }
            }
            MouseArea { objectName: "drag"; width: 20; height: 20; onPressed: log += "pressed" }
            MouseArea { objectName: "back"; width: 20; height: 20; acceptedButtons: Qt.BackButton
                        onClicked: log += "back" })") << QStringList();
        QTest::newRow("a check box's label hidden from the reader") << QByteArray(R"(
            Row {
                CheckBox { id: box; Accessible.name: "Rester connecté" }
                Label {
                    text: "Rester connecté"
                    MouseArea { Accessible.ignored: true; anchors.fill: parent; onClicked: box.toggle() }
                }
            })") << QStringList();
        // The first two buttons are both "Actions", and the one fault expected names the second,
        // index 1. The other two add their row's text to the name, so they differ.
        QTest::newRow("rows named alike") << QByteArray(R"(
            Repeater {
                model: ["Bière", "Soda"]
                delegate: AppIconButton { objectName: "actions" + index; iconName: "edit"; toolTip: "Actions" }
            }
            Repeater {
                model: ["Bière", "Soda"]
                delegate: AppIconButton {
                    required property string modelData
                    iconName: "edit"; toolTip: "Actions"; Accessible.name: "Actions, " + modelData
                }
            })") << QStringList{"same name|actions1"};
    }

    void theWalkFindsWhatAReaderCannotDo() {
        QFETCH(QByteArray, screen);
        QFETCH(QStringList, faults);
        KitView kit(logged(screen));
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        const QStringList found = readerFaults({kit.root()});
        const QString all = found.join(u'\n');
        // The count comes first, so a fault the row doesn't list fails the test even when the
        // listed ones are all found.
        QCOMPARE(found.size(), faults.size());
        for (const QString &fault : faults) {
            const QString kind = fault.section(u'|', 0, 0);
            // The name is matched with its quotes: "same name|actions1" gives 'actions1', which a
            // line about 'actions10' doesn't contain.
            const QString name = u'\'' + fault.section(u'|', 1) + u'\'';
            QVERIFY2(std::any_of(found.begin(), found.end(),
                                 [&](const QString &line) { return line.startsWith(kind) && line.contains(name); }),
                     qPrintable(fault + QStringLiteral(" not in:\n") + all));
        }
    }
};

QTEST_MAIN(TestReader)
#include "tst_ui_reader.moc"
