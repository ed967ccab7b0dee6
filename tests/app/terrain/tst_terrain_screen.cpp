/*
 * Exercises the terrain screen from outside, sending clicks and key presses to a KitView window
 * and checking both what is shown and the JSON rows left in the fake preferences. For each test,
 * init() installs the fakes, makes a ProviderContainer current and selects the test account. A
 * test then seeds any records it needs and calls open(), which pushes the screen through Navigator
 * onto the StackView in the host QML. Seeding comes before open(), so the screen finds the records
 * when it loads. The helpers look items up by object name through the shared kit, which exists
 * only after open().
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "await.h"
#include "core/navigation/navigator.h"
#include "core/providers/provider_container.h"
#include "core/shell.h"
#include "core/storage/preferences.h"
#include "core/theme/app_colors.h"
#include "core/theme/formats.h"
#include "fake_file_selector.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/terrain/data/field_store.h"
#include "kit_view.h"
#include "screen_driver.h"

namespace {
// Used both to select the account in init() and to build storage keys in physical(). The two must
// agree, or seeded rows would sit under another account's keys.
const QString kAccount = QStringLiteral("acct-terrain-screen");

// The smallest host the screen can be pushed into. Navigator only emits requests, and the
// Connections block turns them into StackView pushes and pops. The empty initial item stays at the
// bottom, because a pop is ignored at depth 1. The object name "navigator" is what open() uses to
// find the stack.
const QByteArray kHost = R"(
import QtQuick.Controls.Material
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
        initialItem: Item {}
    }
    Connections {
        target: Navigator
        function onPushRequested(url, properties) { stack.push(url, properties) }
        function onPopRequested() { if (stack.depth > 1) stack.pop() }
    }
    Component.onCompleted: Navigator.attached = true
    Component.onDestruction: Navigator.attached = false
}
)";

// The tests read and seed the fake directly, so they need the account's full storage key rather
// than the short name.
QString physical(const QString &key) {
    return Preferences::storageKeyFor(kAccount, key);
}

// Dates are relative to the current day, so a row meant for today is still today's whenever the
// suite runs: at(1, 22) is yesterday at 22:00. The hour may lie ahead of the clock.
QString at(int daysAgo, int hour, int minute = 0) {
    return localIsoText(QDateTime(QDate::currentDate().addDays(-daysAgo), QTime(hour, minute)));
}

// Compact JSON text is the form a record takes in the fake, and stored() parses it back the same
// way.
QString text(const QJsonObject &json) {
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}
} // namespace

// The field mode screen in an offscreen window, driven by clicks and keys.
class TerrainScreenTest : public QObject {
    Q_OBJECT
    FakePreferences *prefs = nullptr;
    // Declared before kit, so that even without cleanup() the view would be destroyed first.
    std::unique_ptr<ProviderContainer> container;
    // Null until open() builds it; every lookup helper below dereferences it.
    std::unique_ptr<KitView> kit;

    // For a line that reads or sets the item at once: when it is missing, the
    // test fails there, naming it.
    QQuickItem *find(const QString &name,
                     std::source_location asked = std::source_location::current()) const {
        // The default argument is evaluated in the calling test, so passing it on reports that
        // test's line instead of this one.
        return kit->found(name, asked);
    }
    // Looks the item up again on each call, so QTRY_COMPARE polls the current text.
    QString textOf(const QString &name) const { return kit->read(name, "text").toString(); }
    // An absent item counts as not shown: the loop is skipped and the final check gives false. A
    // negated call therefore passes both for a hidden item and for one that was not created.
    bool shown(const QString &name) const {
        QQuickItem *item = kit->item(name);
        for (QQuickItem *i = item; i; i = i->parentItem())
            if (!i->isVisible())
                return false;
        return item != nullptr;
    }
    // The named field is a wrapper whose "input" property holds the item that takes keys. Nothing
    // is cleared first, so a second call adds to the text already there.
    void typeInto(const QString &field, const QString &typed) {
        QQuickItem *input = find(field)->property("input").value<QQuickItem *>();
        QVERIFY(input);
        input->forceActiveFocus();
        // One key press per character, accents included, as a keyboard sends them.
        for (const QChar ch : typed) {
            // The key code is 0 and the character travels as the event's text, which lets letters
            // such as é through without a matching key.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
            // Events go to the window, which hands them to the focused item. sendEvent() returns
            // after delivery, so a test can check a button's state on its next line.
            QCoreApplication::sendEvent(&kit->view(), &press);
            QCoreApplication::sendEvent(&kit->view(), &release);
        }
    }
    // Popups are plain objects, not items, hence the separate lookup. A popup stays visible while
    // its closing transition runs, which is why the tests poll for it to close.
    bool popupOpen(const QString &name) const {
        QObject *popup = kit->object(name);
        return popup && popup->property("visible").toBool();
    }
    // Reads the fake rather than the screen, to prove that a change was really saved. A row that
    // isn't a JSON object comes back as an empty object, so it still counts in the size.
    QList<QJsonObject> stored(const QString &key) const {
        QList<QJsonObject> out;
        for (const QString &row : prefs->records(physical(key)))
            out.append(QJsonDocument::fromJson(row.toUtf8()).object());
        return out;
    }

    void open(QSize size = {1280, 800}) {
        kit = std::make_unique<KitView>(kHost, size);
        QVERIFY2(kit->load(), qPrintable(kit->errors()));
        // Must follow load(): the push is a signal, and the host's Connections has to exist to
        // receive it.
        Navigator::instance()->push(QStringLiteral("TerrainScreen"));
        QTRY_VERIFY(shown(QStringLiteral("terrainScreen")));
        // StackView is busy while its transition runs. Waiting for the end keeps later clicks from
        // aiming at items that are still moving.
        QTRY_VERIFY(!find(QStringLiteral("navigator"))->property("busy").toBool());
    }

    // The four pictures of the current state: wide and narrow, dark and light.
    void grabAll(const QString &name) {
        ScreenDriver ui(&kit->view());
        // The pointer off every control, so no tooltip shows in the pictures.
        QTest::mouseMove(&kit->view(), QPoint(kit->view().width() - 2, kit->view().height() / 2));
        ui.grabWidthsAndThemes(QStringLiteral("terrain"), name);
    }

    // The four named fields are inserted last, so they win over the same keys in extra. The id
    // serves both as the record's key and as a field inside it.
    void seedIncident(const QString &id, const QString &type, const QString &description, const QString &createdAt,
                      QJsonObject extra = {}) {
        extra.insert("id", id);
        extra.insert("type", type);
        extra.insert("description", description);
        extra.insert("createdAt", createdAt);
        prefs->seedRecord(physical(QStringLiteral("incidents_all")), id, text(extra));
    }

  private slots:
    // The fakes go in before the container and the account, so whatever those set up meets the
    // fakes. The theme is reset because it is static and would carry over from an earlier test.
    void init() {
        prefs = FakePreferences::install();
        FakeSecureStorage::install();
        FakeConnectivity::install();
        container = std::make_unique<ProviderContainer>();
        ProviderContainer::setCurrent(container.get());
        Preferences::instance().setAccount(kAccount);
        AppColors::setIsDark(true);
    }

    // The view goes first, while the container its QML may use is still current. The current
    // pointer is cleared before the container is freed, so it doesn't dangle.
    void cleanup() {
        kit.reset();
        ProviderContainer::setCurrent(nullptr);
        container.reset();
    }

    // A count of zero is drawn in the success colour and hides the tally; todaysRecordsOnly()
    // covers the other state.
    void anEmptyDay() {
        open();
        QTRY_COMPARE(textOf(QStringLiteral("incidentCounterValue")), QStringLiteral("0"));
        QCOMPARE(kit->read(QStringLiteral("incidentCounterValue"), "color").value<QColor>(),
                 AppColors::success());
        QVERIFY(!shown(QStringLiteral("incidentTally")));
        QTRY_VERIFY(shown(QStringLiteral("incidentsEmpty")));
        QTRY_COMPARE(textOf(QStringLiteral("sortieCounterValue")), QStringLiteral("0"));
        grabAll(QStringLiteral("empty"));
    }

    // Today's incidents come newest first; yesterday's stay stored but are
    // neither counted nor listed; equipment departures are only counted.
    void todaysRecordsOnly() {
        // Ids and times are deliberately out of step: today's rows are at 08:15, 10:30 and 09:00,
        // so neither id order nor seeding order gives the expected 3, 4, 2. Run before 22:00, row
        // 1 is less than 24 hours old, yet it must be left out: the calendar day decides.
        seedIncident("1", "casse", "Verre cassé au bar", at(1, 22));
        seedIncident("2", "vol", "Enceinte disparue", at(0, 8, 15),
                     {{"equipement", "Enceinte JBL"}, {"coutEstime", 85000}});
        seedIncident("3", "retard", "Traiteur arrivé avec 45 min de retard", at(0, 10, 30));
        seedIncident("4", "litige", "Client conteste le nombre de chaises", at(0, 9, 0),
                     {{"equipement", "Chaises"}});
        // The counter counts records, not units: quantities 1 and 2 give 2, where a sum would give
        // 3. The third row is two days old and is left out.
        const QString sorties = physical(QStringLiteral("sorties_materiel"));
        prefs->seedRecord(sorties, "5", text({{"id", "5"}, {"equipement", "Tente"}, {"quantite", 1}, {"createdAt", at(0, 7)}}));
        prefs->seedRecord(sorties, "6", text({{"id", "6"}, {"equipement", "Sono"}, {"quantite", 2}, {"createdAt", at(0, 8)}}));
        prefs->seedRecord(sorties, "7", text({{"id", "7"}, {"equipement", "Nappes"}, {"quantite", 9}, {"createdAt", at(2, 8)}}));
        open();
        QTRY_COMPARE(textOf(QStringLiteral("incidentCounterValue")), QStringLiteral("3"));
        // Any incident turns the counter red; the literal equals the dark set's error colour, and
        // init() chose dark.
        QCOMPARE(kit->read(QStringLiteral("incidentCounterValue"), "color").value<QColor>(), QColor("#EF4444"));
        QCOMPARE(textOf(QStringLiteral("incidentTally")), QStringLiteral("3 signalé(s)"));
        QTRY_COMPARE(textOf(QStringLiteral("sortieCounterValue")), QStringLiteral("2"));
        QTRY_VERIFY(!shown(QStringLiteral("incidentsEmpty")));
        // Order is read from the model's list, so the check doesn't depend on how the cards are
        // laid out.
        const QVariantList cards =
            kit->foundObject(QStringLiteral("terrainModel"))->property("todayIncidents").toList();
        QStringList ids;
        for (const QVariant &card : cards)
            ids.append(card.toMap().value("id").toString());
        QCOMPARE(ids, (QStringList{"3", "4", "2"}));
        // The last card is id 2, the only one seeded with a cost; the model hands it over already
        // formatted as money.
        QCOMPARE(cards.last().toMap().value("cout").toString(), Formats::money(85000));
        QCOMPARE(stored(QStringLiteral("incidents_all")).size(), 4);
        grabAll(QStringLiteral("day"));
    }

    void reportingAnIncident() {
        open();
        kit->click(QStringLiteral("incidentButton"));
        QTRY_VERIFY(popupOpen(QStringLiteral("incidentSheet")));
        QVERIFY(!find(QStringLiteral("incidentSaveButton"))->isEnabled());
        // Spaces alone don't count as a description, so saving stays disabled. The next call types
        // after them, leaving spaces on both sides of the words.
        typeInto(QStringLiteral("incidentDescriptionField"), QStringLiteral("   "));
        QVERIFY(!find(QStringLiteral("incidentSaveButton"))->isEnabled());
        typeInto(QStringLiteral("incidentDescriptionField"), QStringLiteral("Nappe tachée "));
        QVERIFY(find(QStringLiteral("incidentSaveButton"))->isEnabled());
        kit->click(QStringLiteral("typeChip_degradation"));
        typeInto(QStringLiteral("incidentEquipementField"), QStringLiteral("Nappe blanche"));
        typeInto(QStringLiteral("incidentCoutField"), QStringLiteral("12a500"));
        // The cost field drops the letter and keeps the digits in order: "12a500" becomes "12500",
        // later saved as the number 12500.
        QCOMPARE(find(QStringLiteral("incidentCoutField"))->property("text").toString(), QStringLiteral("12500"));
        // No camera here: the photo comes from the file dialog, kept where it is.
        QTemporaryDir dir;
        // Installed before the photo box is clicked, so the click gets the chosen file instead of
        // opening a real dialog. The temporary directory deletes its files when it goes out of
        // scope, so it has to last until the final pictures.
        FakeFileSelector *files = FakeFileSelector::install();
        files->chosen = writeImages(dir, {QStringLiteral("nappe.jpg")}, QColor(0xC0, 0x39, 0x2B));
        kit->click(QStringLiteral("incidentPhotoBox"));
        QTRY_VERIFY(shown(QStringLiteral("incidentPhotoRemove")));
        grabAll(QStringLiteral("incident-sheet"));

        kit->click(QStringLiteral("incidentSaveButton"));
        QTRY_VERIFY(!popupOpen(QStringLiteral("incidentSheet")));
        QTRY_COMPARE(textOf(QStringLiteral("incidentCounterValue")), QStringLiteral("1"));
        const QList<QJsonObject> rows = stored(QStringLiteral("incidents_all"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("type").toString(), QStringLiteral("degradation"));
        // The spaces typed around the description are gone from the saved row.
        QCOMPARE(rows.first().value("description").toString(), QStringLiteral("   Nappe tachée").trimmed());
        QCOMPARE(rows.first().value("equipement").toString(), QStringLiteral("Nappe blanche"));
        QCOMPARE(rows.first().value("coutEstime").toDouble(), 12500.0);
        QCOMPARE(rows.first().value("photoPath").toString(), files->chosen.first());
        // The id ends with the chosen type, the same key that names the chip.
        QVERIFY(rows.first().value("id").toString().endsWith(QLatin1String("degradation")));
        grabAll(QStringLiteral("incident-saved"));
    }

    // Goes through the dialog twice: cancelling must leave the row stored, and confirming must
    // remove it from both the counter and the store.
    void deletingAsksFirst() {
        seedIncident("9", "autre", "Prise électrique HS", at(0, 11));
        open();
        QTRY_COMPARE(textOf(QStringLiteral("incidentCounterValue")), QStringLiteral("1"));
        kit->click(QStringLiteral("incidentDeleteButton"));
        QTRY_VERIFY(popupOpen(QStringLiteral("incidentDeleteDialog")));
        QCOMPARE(textOf(QStringLiteral("confirmTitle")), QStringLiteral("Supprimer cet incident ?"));
        kit->click(QStringLiteral("cancelButton"));
        QTRY_VERIFY(!popupOpen(QStringLiteral("incidentDeleteDialog")));
        QCOMPARE(stored(QStringLiteral("incidents_all")).size(), 1);

        kit->click(QStringLiteral("incidentDeleteButton"));
        QTRY_VERIFY(popupOpen(QStringLiteral("incidentDeleteDialog")));
        kit->click(QStringLiteral("confirmButton"));
        QTRY_COMPARE(textOf(QStringLiteral("incidentCounterValue")), QStringLiteral("0"));
        QVERIFY(stored(QStringLiteral("incidents_all")).isEmpty());
        QTRY_VERIFY(shown(QStringLiteral("incidentsEmpty")));
    }

    // Without a camera the code is typed in the scan dialog; it fills the
    // equipment field, and an emptied quantity saves 1.
    void equipmentOutWithAScannedCode() {
        open();
        kit->click(QStringLiteral("sortieButton"));
        QTRY_VERIFY(popupOpen(QStringLiteral("sortieSheet")));
        QVERIFY(!find(QStringLiteral("sortieSaveButton"))->isEnabled());
        kit->click(QStringLiteral("sortieScanButton"));
        QTRY_VERIFY(popupOpen(QStringLiteral("miniScanDialog")));
        QVERIFY(shown(QStringLiteral("scanManualPanel")));
        grabAll(QStringLiteral("equipment-scan"));
        typeInto(QStringLiteral("scanCodeField"), QStringLiteral("PROJ-07"));
        kit->click(QStringLiteral("scanSubmitButton"));
        QTRY_VERIFY(!popupOpen(QStringLiteral("miniScanDialog")));
        // The scanned code alone is enough to enable saving, with nothing typed in the equipment
        // field.
        QTRY_COMPARE(find(QStringLiteral("sortieEquipementField"))->property("text").toString(),
                     QStringLiteral("PROJ-07"));
        QTRY_VERIFY(find(QStringLiteral("sortieSaveButton"))->isEnabled());
        // Emptied through the property, since typeInto() can only add text. The saved quantity is
        // then expected to be 1.
        find(QStringLiteral("sortieQuantiteField"))->setProperty("text", QString());
        typeInto(QStringLiteral("sortieNotesField"), QStringLiteral("Pour la salle B"));
        grabAll(QStringLiteral("equipment-sheet"));
        kit->click(QStringLiteral("sortieSaveButton"));
        QTRY_VERIFY(!popupOpen(QStringLiteral("sortieSheet")));
        QTRY_COMPARE(textOf(QStringLiteral("sortieCounterValue")), QStringLiteral("1"));
        const QList<QJsonObject> rows = stored(QStringLiteral("sorties_materiel"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("equipement").toString(), QStringLiteral("PROJ-07"));
        QCOMPARE(rows.first().value("quantite").toInt(), 1);
        QCOMPARE(rows.first().value("notes").toString(), QStringLiteral("Pour la salle B"));
    }

    // Calls the dialog's detection handler directly, as no camera is available, to check that one
    // opening reports one code at most.
    void theEquipmentScanClosesOnce() {
        open();
        kit->click(QStringLiteral("sortieButton"));
        QTRY_VERIFY(popupOpen(QStringLiteral("sortieSheet")));
        kit->click(QStringLiteral("sortieScanButton"));
        QTRY_VERIFY(popupOpen(QStringLiteral("miniScanDialog")));
        QObject *dialog = kit->object(QStringLiteral("miniScanDialog"));
        // The dialog is known here only as a QObject, so the signal is named as text.
        QSignalSpy scanned(dialog, SIGNAL(scanned(QString)));
        // A detection holding one entry without a value: it must neither report a code nor close
        // the dialog.
        const QVariantList noText{QVariant()};
        QMetaObject::invokeMethod(dialog, "onDetect", Q_ARG(QVariant, QVariant(noText)));
        QCOMPARE(scanned.size(), 0);
        QVERIFY(popupOpen(QStringLiteral("miniScanDialog")));
        // With two codes in one detection the first wins. The second call follows at once, before
        // the event loop runs, and must be ignored, so the spy holds just "A-1".
        QMetaObject::invokeMethod(dialog, "onDetect", Q_ARG(QVariant, QVariant(QVariantList{"A-1", "B-2"})));
        QMetaObject::invokeMethod(dialog, "onDetect", Q_ARG(QVariant, QVariant(QVariantList{"C-3"})));
        QCOMPARE(scanned.size(), 1);
        QCOMPARE(scanned.first().first().toString(), QStringLiteral("A-1"));
    }

    void scanningABadge() {
        open();
        kit->click(QStringLiteral("badgeButton"));
        QTRY_VERIFY(popupOpen(QStringLiteral("badgeScanner")));
        QTRY_VERIFY(shown(QStringLiteral("scanManualPanel")));
        typeInto(QStringLiteral("scanCodeField"), QStringLiteral("INV-2026-0042"));
        kit->click(QStringLiteral("scanSubmitButton"));
        // Unlike the equipment scan, a submitted code leaves the scanner open with a banner, and
        // the test closes it by its own button.
        QTRY_VERIFY(shown(QStringLiteral("badgeScanBanner")));
        QCOMPARE(kit->read(QStringLiteral("badgeScanFlow"), "message").toString(),
                 QStringLiteral("Code scanné : INV-2026-0042"));
        grabAll(QStringLiteral("badge"));
        kit->click(QStringLiteral("badgeScannerClose"));
        QTRY_VERIFY(!popupOpen(QStringLiteral("badgeScanner")));
        // Closing the scanner must leave the screen beneath it in place.
        QVERIFY(shown(QStringLiteral("terrainScreen")));
    }
};

// The class has Q_OBJECT inside a .cpp file, so its generated moc code must be included after it.
QTEST_MAIN(TerrainScreenTest)
#include "tst_terrain_screen.moc"
