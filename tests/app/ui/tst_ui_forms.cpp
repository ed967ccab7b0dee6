#include <QSignalSpy>
#include <QTest>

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

QString shownError(KitView &kit, const QString &field) {
    QQuickItem *label = kit.item(field + QStringLiteral("Error"));
    return label && label->isVisible() ? label->property("text").toString() : QString();
}
} // namespace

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
};

QTEST_MAIN(TestForms)
#include "tst_ui_forms.moc"
