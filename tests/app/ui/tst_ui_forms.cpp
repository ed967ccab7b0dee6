#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QTimer>

#include "core/api/api_exception.h"
#include "core/ui/saisie_unique.h"
#include "kit_view.h"

namespace {
const QByteArray kForm = R"(
    Column {
        width: 360
        spacing: 12
        AppTextField {
            id: email
            objectName: "emailField"
            width: parent.width
            label: "Email"
            iconName: "mail"
            validator: t => Validators.required(t) || Validators.email(t)
        }
        AppTextField {
            objectName: "passwordField"
            width: parent.width
            label: "Mot de passe"
            password: true
            validator: t => Validators.minLength(t, 6)
        }
    })";

bool callValidate(KitView &kit, const QString &field) {
    QVariant result;
    QMetaObject::invokeMethod(kit.object(field), "validate", Q_RETURN_ARG(QVariant, result));
    return result.toBool();
}

// How a creation of a form's opening ended.
enum class Outcome { Made, Refused, NoAnswer, BackEndFailed, NothingSent };

std::exception_ptr failureOf(Outcome outcome) {
    switch (outcome) {
    case Outcome::Refused:
        return std::make_exception_ptr(ApiException(422, QStringLiteral("Nom déjà pris")));
    case Outcome::NoAnswer:
        return std::make_exception_ptr(NetworkError(QStringLiteral("Connexion perdue")));
    case Outcome::BackEndFailed:
        return std::make_exception_ptr(ApiException(503, QStringLiteral("Indisponible")));
    case Outcome::Made:
    case Outcome::NothingSent:
        break;
    }
    return nullptr;
}

// A dialog over a card: "Créer" makes its record once per opening and
// closes the dialog; the card under it counts the presses it gets.
const QByteArray kDialogOverCard = R"(
    Item {
        id: root
        width: 420; height: 720
        property int cardPresses: 0
        property int made: 0
        function ouvrir() { saisie.ouvrir(); dialog.visible = true }
        MouseArea { anchors.fill: parent; onPressed: root.cardPresses += 1 }
        SaisieUnique { id: saisie }
        Rectangle {
            id: dialog
            anchors.centerIn: parent
            width: 300; height: 200
            AppButton {
                objectName: "creer"
                anchors.centerIn: parent
                width: 200
                text: "Créer"
                onClicked: if (saisie.prendreEtFaire()) { root.made += 1; dialog.visible = false }
            }
        }
    })";

QString shownError(KitView &kit, const QString &field) {
    QQuickItem *label = kit.item(field + QStringLiteral("Error"));
    return label && label->isVisible() ? label->property("text").toString() : QString();
}
} // namespace

Q_DECLARE_METATYPE(Outcome)

class TestForms : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { KitView::prepareProcess(); }

    void validateShowsThenClearsTheMessage() {
        KitView kit(kForm);
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        QVERIFY(shownError(kit, "emailField").isEmpty());

        QVERIFY(!callValidate(kit, "emailField"));
        QCOMPARE(shownError(kit, "emailField"), QStringLiteral("Requis"));

        // Once a message shows, each edit re-checks the text.
        kit.click("emailFieldInput");
        kit.type(QStringLiteral("awa"));
        QCOMPARE(shownError(kit, "emailField"), QStringLiteral("Email invalide"));
        kit.type(QStringLiteral("@maquis.ci"));
        QVERIFY(shownError(kit, "emailField").isEmpty());
        QVERIFY(callValidate(kit, "emailField"));
        QCOMPARE(kit.read("emailField", "text").toString(), QStringLiteral("awa@maquis.ci"));
    }

    // A message from the server shows the same way and goes with the
    // next edit when the text then passes.
    void errorFromOutsideShowsUntilEdited() {
        KitView kit(kForm);
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        kit.foundObject("emailField")->setProperty("text", QStringLiteral("awa@maquis.ci"));
        kit.foundObject("emailField")->setProperty("errorText", QStringLiteral("Email déjà utilisé"));
        QCOMPARE(shownError(kit, "emailField"), QStringLiteral("Email déjà utilisé"));

        kit.click("emailFieldInput");
        kit.key(Qt::Key_End);
        kit.key(Qt::Key_Backspace);
        kit.type(QStringLiteral("m"));
        QVERIFY(shownError(kit, "emailField").isEmpty());
    }

    // A field bounded by what the back end takes: typed or pasted, it keeps
    // no more, and its count shows under it once the text nears the bound,
    // beside the message that is there.
    void aFieldKeepsToItsBoundAndCountsNearIt() {
        KitView kit(R"(
            AppTextField {
                objectName: "nomField"
                width: 360
                label: "Nom"
                helperText: "Comme sur la pièce"
                limite: 10
            })");
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        QCOMPARE(kit.read("nomFieldInput", "maximumLength").toInt(), 10);
        const auto counted = [&] {
            QQuickItem *count = kit.item("nomFieldCount");
            return count && count->isVisible() ? count->property("text").toString() : QString();
        };
        kit.click("nomFieldInput");
        kit.type(QStringLiteral("Koffi K"));
        QCOMPARE(counted(), QString());
        kit.type(QStringLiteral("o"));
        QCOMPARE(counted(), QStringLiteral("8/10"));
        kit.type(QStringLiteral("uassi"));
        QCOMPARE(kit.read("nomField", "text").toString(), QStringLiteral("Koffi Koua"));
        QCOMPARE(counted(), QStringLiteral("10/10"));
        // The count and the help share the line, side by side.
        QQuickItem *help = kit.found("nomFieldHelp");
        QQuickItem *count = kit.found("nomFieldCount");
        QVERIFY(help->isVisible());
        QCOMPARE(help->mapToScene({}).y(), count->mapToScene({}).y());
        QVERIFY(help->mapToScene({help->width(), 0}).x() <= count->mapToScene({}).x());
        // A paste is held to the bound as well.
        kit.foundObject("nomField")->setProperty("text", QStringLiteral("Aya Kouassi Yao"));
        QCOMPARE(kit.read("nomField", "text").toString(), QStringLiteral("Aya Kouass"));
        kit.foundObject("nomField")->setProperty("text", QStringLiteral("Aya"));
        QCOMPARE(counted(), QString());
    }

    void eyeTogglesMaskingAndKeepsTheFocus() {
        KitView kit(kForm);
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        QQuickItem *input = kit.item("passwordFieldInput");
        QVERIFY2(input, "no item passwordFieldInput");
        QCOMPARE(input->property("echoMode").toInt(), 2); // TextInput.Password
        QCOMPARE(kit.item("passwordFieldEye"),
                 kit.read("passwordField", "revealButton").value<QQuickItem *>());

        kit.click("passwordFieldInput");
        kit.type(QStringLiteral("secret"));
        kit.click("passwordFieldEye");
        QCOMPARE(input->property("echoMode").toInt(), 0); // TextInput.Normal
        QVERIFY(input->hasActiveFocus());
        kit.click("passwordFieldEye");
        QCOMPARE(input->property("echoMode").toInt(), 2);
        QCOMPARE(kit.read("passwordField", "text").toString(), QStringLiteral("secret"));
    }

    // Tab goes from field to field, over the leading icon and the eye.
    void tabMovesToTheNextField() {
        KitView kit(kForm);
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        kit.click("emailFieldInput");
        QVERIFY(kit.found("emailFieldInput")->hasActiveFocus());
        kit.key(Qt::Key_Tab);
        QVERIFY(kit.found("passwordFieldInput")->hasActiveFocus());
        kit.key(Qt::Key_Tab);
        QVERIFY(kit.found("emailFieldInput")->hasActiveFocus());
    }

    void chipGroupSelection_data() {
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("edits");

        QTest::newRow("single: the last tap wins")
            << false << QStringList{"bar", "resto"} << QStringList{"resto"} << 2;
        QTest::newRow("single: tapping the chosen keeps it")
            << false << QStringList{"bar", "bar"} << QStringList{"bar"} << 1;
        QTest::newRow("multiple: taps add up")
            << true << QStringList{"bar", "resto"} << QStringList{"bar", "resto"} << 2;
        QTest::newRow("multiple: a second tap removes")
            << true << QStringList{"bar", "resto", "bar"} << QStringList{"resto"} << 3;
    }

    void chipGroupSelection() {
        QFETCH(bool, multiple);
        QFETCH(QStringList, taps);
        QFETCH(QStringList, expected);
        QFETCH(int, edits);

        KitView kit(R"(
            ChipGroup {
                objectName: "group"
                width: 400
                model: [{ key: "bar", label: "Bar", icon: "glass" },
                        { key: "resto", label: "Restaurant" },
                        { key: "club", label: "Boîte" }]
            })");
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        QObject *group = kit.object("group");
        QVERIFY2(group, "no item group");
        group->setProperty("multiple", multiple);
        QSignalSpy edited(group, SIGNAL(selectionEdited()));

        for (const QString &key : taps)
            kit.click(QStringLiteral("chip_") + key);
        QCOMPARE(group->property("selectedKeys").toStringList(), expected);
        QCOMPARE(edited.size(), edits);
        for (const QString key : {"bar", "resto", "club"})
            QCOMPARE(kit.read(QStringLiteral("chip_") + key, "checked").toBool(), expected.contains(key));
    }

    // A long failure wraps inside its box, which grows to hold every line;
    // an empty one takes no room.
    void errorBannerGrowsWithItsMessage() {
        KitView kit(R"(
            Column {
                width: 240
                ErrorBanner { objectName: "shortError"; width: parent.width; text: "Erreur" }
                ErrorBanner {
                    objectName: "longError"
                    width: parent.width
                    text: "La connexion au serveur a échoué plusieurs fois de suite ; vérifiez le réseau puis réessayez."
                }
                ErrorBanner { objectName: "noError"; width: parent.width }
            })");
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        QQuickItem *shortBox = kit.item("shortError");
        QVERIFY2(shortBox, "no item shortError");
        QQuickItem *longBox = kit.item("longError");
        QVERIFY2(longBox, "no item longError");
        QQuickItem *longText = kit.item("longErrorText");
        QVERIFY2(longText, "no item longErrorText");
        QVERIFY(longText->property("lineCount").toInt() >= 2);
        const qreal textHeight = longText->property("contentHeight").toReal();
        QCOMPARE(longBox->height(), textHeight + 20);
        QVERIFY(longBox->height() > shortBox->height());
        const QRectF text = longText->mapRectToItem(longBox, QRectF(0, 0, longText->width(), textHeight));
        QVERIFY(text.top() >= 0 && text.bottom() <= longBox->height());
        QVERIFY(text.right() <= longBox->width());
        QVERIFY(!kit.found("noError")->isVisible());
    }

    // A busy button shows its spinner and takes no clicks, so a request
    // cannot leave twice.
    void busyButtonIgnoresClicks() {
        KitView kit(R"(
            AppButton { objectName: "save"; width: 300; text: "Enregistrer"; busy: true })");
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        QSignalSpy clicked(kit.object("save"), SIGNAL(clicked()));
        QVERIFY(kit.found("saveSpinner")->isVisible());
        kit.click("save");
        QCOMPARE(clicked.size(), 0);

        kit.foundObject("save")->setProperty("busy", false);
        QVERIFY(!kit.found("saveSpinner")->isVisible());
        kit.click("save");
        QCOMPARE(clicked.size(), 1);
    }

    // One opening makes one record: a second click while its creation
    // runs, or once it is made, takes nothing; one that failed, whatever
    // the failure, leaves the opening free to try again (the key of a
    // creation that may have been made is kept by CreationsEnSuspens, see
    // tst_creations_en_suspens). Opening the form again starts afresh, and
    // the outcome of a creation from the opening before changes nothing.
    void oneRecordPerOpening_data() {
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<bool>("takenAgain");
        QTest::newRow("made") << Outcome::Made << false;
        QTest::newRow("refused") << Outcome::Refused << true;
        QTest::newRow("no answer") << Outcome::NoAnswer << true;
        QTest::newRow("back end failed") << Outcome::BackEndFailed << true;
        QTest::newRow("nothing sent") << Outcome::NothingSent << true;
    }

    void oneRecordPerOpening() {
        QFETCH(Outcome, outcome);
        QFETCH(bool, takenAgain);
        const QJsonObject corps{{"nom", "Bar VIP"}};
        const QString portee = QStringLiteral("caisse");
        SaisieUnique saisie;
        QVERIFY(saisie.libre());
        std::optional<SaisieUnique::Envoi> first = saisie.prendre(portee, corps);
        QVERIFY(first);
        QVERIFY(saisie.enCours());
        QVERIFY(!saisie.prendre(portee, corps));
        QVERIFY(!saisie.prendreEtFaire());
        if (outcome == Outcome::NothingSent)
            first->abandonner();
        else
            first->rendre(failureOf(outcome));
        QVERIFY(!saisie.enCours());
        QCOMPARE(saisie.faite(), outcome == Outcome::Made);
        // An outcome told twice counts once.
        first->rendre();
        QCOMPARE(saisie.faite(), outcome == Outcome::Made);

        std::optional<SaisieUnique::Envoi> again = saisie.prendre(portee, corps);
        QCOMPARE(bool(again), takenAgain);
        // Opened again while a creation still runs: what that creation
        // then says is no longer this opening's.
        saisie.ouvrir();
        QVERIFY(saisie.libre());
        std::optional<SaisieUnique::Envoi> reopened = saisie.prendre(portee, corps);
        QVERIFY(reopened);
        if (again)
            again->rendre();
        QVERIFY(saisie.enCours());
        QVERIFY(!saisie.faite());
        reopened->rendre();
        QVERIFY(saisie.faite());
        QVERIFY(!saisie.prendreEtFaire());
        saisie.ouvrir();
        QVERIFY(saisie.prendreEtFaire());
        QVERIFY(!SaisieUnique::prendre(nullptr));
    }

    // A double click on "Créer": the dialog closes on the first click, and
    // the second, 120 or 300 ms later at the same place, reaches neither a
    // second "Créer" nor the card under the dialog. A click elsewhere, or
    // once a double click's time has passed, goes through.
    void secondPressOfADoubleClickGoesNowhere_data() {
        QTest::addColumn<int>("secondMs");
        QTest::newRow("120 ms") << 120;
        QTest::newRow("300 ms") << 300;
    }

    void secondPressOfADoubleClickGoesNowhere() {
        QFETCH(int, secondMs);
        // A busy machine clicks late: a double click is what the platform
        // says it is, as long as that.
        const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(deadline(400));
        const auto restore =
            qScopeGuard([interval] { QGuiApplication::styleHints()->setMouseDoubleClickInterval(interval); });
        KitView kit(kDialogOverCard);
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        QQuickItem *creer = kit.found("creer");
        const QPoint at = creer->mapToScene(QPointF(creer->width() / 2, creer->height() / 2)).toPoint();
        bool second = false;
        QElapsedTimer clock;
        qint64 secondAt = 0;
        QTimer::singleShot(secondMs, [&] {
            secondAt = clock.elapsed();
            QTest::mouseClick(&kit.view(), Qt::LeftButton, Qt::NoModifier, at);
            second = true;
        });
        clock.start();
        QTest::mouseClick(&kit.view(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(kit.root()->property("made").toInt(), 1);
        QTRY_VERIFY(second);
        QVERIFY2(
            kit.root()->property("cardPresses").toInt() == 0,
            qPrintable(QStringLiteral("the card got the second press, %1 ms after the first").arg(secondAt)));

        // A press elsewhere is a click of its own.
        QTest::mouseClick(&kit.view(), Qt::LeftButton, Qt::NoModifier, at + QPoint(0, 120));
        QCOMPARE(kit.root()->property("cardPresses").toInt(), 1);
        // So is one at the same place once a double click's time has gone.
        QMetaObject::invokeMethod(kit.root(), "ouvrir");
        QTest::mouseClick(&kit.view(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(kit.root()->property("made").toInt(), 2);
        QTest::qWait(DoubleClickShield::fenetreMs() + 50);
        QTest::mouseClick(&kit.view(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(kit.root()->property("cardPresses").toInt(), 2);
    }
};

QTEST_MAIN(TestForms)
#include "tst_ui_forms.moc"
