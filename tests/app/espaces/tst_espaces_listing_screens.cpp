/*
 * Drives a space's detail tabs and the listing form in a running window, then checks both what the
 * screen shows and the JSON bodies the local server received. The functions share one signed-in
 * session, one space and one server whose recorded requests pile up over the run. Qt Test calls
 * them in declaration order, and several counts and "empty" checks depend on it, so moving or
 * inserting a function can change the expected numbers. Failures are forced by scripting the
 * server's answer before the tap that triggers the request.
 */
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "await.h"
#include "core/api/token_storage.h"
#include "core/navigation/navigator.h"
#include "core/platform/plugin_registry.h"
#include "fake_file_selector.h"
#include "fake_plugins.h"
#include "features/espaces/data/espaces_ui.h"
#include "kit_looks.h"
#include "screen_test.h"
#include "test_server.h"

// A space's calendar, tariff and equipment sheets, and the marketplace
// listing form, driven like a user would against the local back end, with
// failures forced through its scripts; PNGs at two widths.
class EspacesListingScreensTest : public ScreenTest {
    Q_OBJECT
  public:
    EspacesListingScreensTest() : ScreenTest(QStringLiteral("espaces")) {}

  private:
    // Set once in initTestCase. Its `chosen` list is what the gallery source hands to the form, so
    // openListing fills it before tapping that source.
    FakeFileSelector *files = nullptr;
    // Holds the photos that openListing writes. It lives as long as the test object, so a path
    // picked in a step is still readable when the form sends the photo, unless a function removes
    // the file itself.
    QTemporaryDir dir;
    // Id of the space made in initTestCase. The detail page is pushed with it, and the scripted
    // paths for blocks and equipment are built from it.
    QString espaceId;

    // Must match the suffix of the picker's cell names, with month and day padded to two digits:
    // the first of a month ends in "-01".
    static QString iso(const QDate &day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

    // Pushes the detail page only when it is not already shown, so a function may call this again
    // to change tab. A failed QTRY_VERIFY in a helper returns from the helper alone: the failure
    // is recorded, but the calling function goes on.
    void openDetailTab(const QString &tab) {
        if (!ui->isShown(QStringLiteral("espaceDetailScreen"))) {
            Navigator::instance()->push(QStringLiteral("EspaceDetailScreen"),
                                        {{"espaceId", espaceId}, {"nom", "Salle Akwaba"}});
            QTRY_VERIFY(ui->isShown(QStringLiteral("espaceDetailScreen")));
        }
        ui->click(QStringLiteral("tab_") + tab);
        // There is no condition to poll for a finished tab switch, hence a fixed pause.
        QTest::qWait(200);
    }

    // Opens the range picker, taps the days (a later month after `months`
    // taps on its next chevron) and accepts.
    void pickDays(const QList<QDate> &days, int months = 0, const QString &shot = {}) {
        // Ends on the reason dialog, with nothing sent yet: the caller then taps either
        // blockConfirm or blockCancel. The button is on the page and is clicked, while the
        // picker's own controls are tapped.
        ui->click(QStringLiteral("blockDatesButton"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("blockRangeOk")));
        QTest::qWait(300);
        // The picker opens on the current month, so a day of the next month needs `months` = 1
        // before its cell can be tapped.
        for (int i = 0; i < months; ++i) {
            ui->tap(QStringLiteral("blockRangeNext"));
            QTest::qWait(200);
        }
        // One tap followed by OK gives a one-day range. On the last day of a month the caller
        // passes the same date twice, which must also end as that single day.
        for (const QDate &day : days)
            ui->tap(QStringLiteral("rangeDay_") + iso(day));
        if (!shot.isEmpty())
            grabThemes(shot);
        ui->tap(QStringLiteral("blockRangeOk"));
        // Accepting the range opens the reason dialog; its field is the sign that the picker has
        // handed over.
        QTRY_VERIFY(ui->anyItem(QStringLiteral("blockMotif")));
        QTest::qWait(300);
    }

    // A cell of the shown month, blocked or reserved as the tab draws it.
    QQuickItem *dayCell(int day) const { return ui->item(QStringLiteral("calendarDay_%1").arg(day)); }

  private slots:
    // The steps build on one another: the session comes before the space, and both come before the
    // window. QVERIFY2 leaves at the first that fails, and Qt Test then skips all the test
    // functions instead of running them without an app.
    void initTestCase() {
        files = FakeFileSelector::install();
        QVERIFY2(prepareSignedIn(), qPrintable(failure));
        espaceId = addSpace(
            QJsonObject{{"nom", "Salle Akwaba"}, {"adresse", "Rue des jardins"}, {"capaciteMax", 200}});
        QVERIFY2(!espaceId.isEmpty(), qPrintable(failure));
        QVERIFY2(openApp(QStringLiteral("mainScreen")), qPrintable(failure));
        // The listing form returns to the spaces list.
        ui->click(QStringLiteral("side_Espaces"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("espacesScreen")));
    }

    // Every function starts on the "Espaces" destination, no page above it
    // and no sheet open, however the one before ended.
    void init() {
        // Qt Test also calls this before each row of a data-driven function, so the three
        // equipment rows start from the same place. Pages are popped first, then the destination
        // is chosen.
        QVERIFY2(backTo(QStringLiteral("mainScreen")), qPrintable(failure));
        QVERIFY2(showDestination(QStringLiteral("Espaces"), QStringLiteral("espacesScreen")),
                 qPrintable(failure));
    }

    // Reads the weekday columns from the cells' x positions instead of trusting a property. The
    // sorted distinct x values are the columns from left to right, and a day's index among them
    // must be its weekday, Monday being 0.
    void calendarPlacesDaysUnderTheirWeekday() {
        openDetailTab(QStringLiteral("Calendrier"));
        QTRY_VERIFY(dayCell(1));
        // Two months, so that at least one does not start on a Monday.
        for (int shown = 0; shown < 2; ++shown) {
            // addMonths shortens the day when the target month lacks it, so from the 31st it still
            // lands in the very next month. Only the year and month of `first` matter below.
            const QDate first = QDate::currentDate().addMonths(shown);
            QTRY_COMPARE(ui->found(QStringLiteral("calendarTitle"))->property("text").toString(),
                         EspaceCalendarTitle(first));
            QTest::qWait(200);
            // The last day's cell is awaited because `placed` uses the result of dayCell without a
            // null check for every day of the month.
            QTRY_VERIFY(dayCell(first.daysInMonth()));
            // `columns` keeps one x per day, in day order; `distinct` keeps one x per column. Both
            // live outside the lambda because the check after it reads the last measurement.
            QList<qreal> columns;
            QList<qreal> distinct;
            // The cells are placed on the frame that lays the month out.
            const auto placed = [&] {
                // QTRY_COMPARE calls this again until it matches. Without the clear, positions
                // from an earlier try, taken while the layout was still moving, would stay in the
                // list.
                columns.clear();
                for (int day = 1; day <= first.daysInMonth(); ++day)
                    columns.append(dayCell(day)->x());
                distinct = columns;
                std::sort(distinct.begin(), distinct.end());
                // std::unique only drops neighbours that are equal, hence the sort before it. The
                // comparison is exact, so cells of one column must share the very same x.
                distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
                return distinct.size();
            };
            // Even the shortest month has 28 days and so covers all seven weekdays. The cast is
            // there because QCOMPARE wants both sides of the same type.
            QTRY_COMPARE(placed(), qsizetype(7));
            // In a month that starts on a Wednesday, day 1 has dayOfWeek 3 and must be in column
            // 2, day 5 is a Sunday in column 6, and day 6 is back in column 0.
            for (int day = 1; day <= first.daysInMonth(); ++day)
                QCOMPARE(distinct.indexOf(columns.at(day - 1)),
                         QDate(first.year(), first.month(), day).dayOfWeek() - 1);
            // Square cells.
            QTRY_COMPARE(qRound(dayCell(1)->height()), qRound(dayCell(1)->width()));
            // Tapped at the end of both passes, so the loop leaves the calendar two months ahead.
            ui->click(QStringLiteral("calendarNext"));
        }
        // Two steps back undo the two taps of the loop, and the title must again be the current
        // month's.
        ui->click(QStringLiteral("calendarPrevious"));
        ui->click(QStringLiteral("calendarPrevious"));
        QTRY_COMPARE(ui->found(QStringLiteral("calendarTitle"))->property("text").toString(),
                     EspaceCalendarTitle(QDate::currentDate()));
    }

    // Goes through the block dialog twice, first cancelled and then confirmed, and checks the
    // single request that results. It has to be the first function to post a block: the empty
    // check and the count of 1 below look at the whole run.
    void calendarBlocksAPickedRange() {
        openDetailTab(QStringLiteral("Calendrier"));
        const QDate today = QDate::currentDate();
        // A two-day range when the month allows it.
        const QDate last = today.addDays(1).month() == today.month() ? today.addDays(1) : today;
        QTRY_VERIFY(dayCell(today.day()));
        // Today must start out free, otherwise the blocked state checked later would prove
        // nothing.
        QVERIFY(!dayCell(today.day())->property("blocked").toBool());

        // "Annuler" in the reason dialog sends nothing.
        pickDays({today, last});
        // The app's own dialog and buttons, as every other question asks.
        for (const char *name : {"blockConfirm", "blockCancel", "blockDatesButton"})
            QVERIFY2(KitLooks::kitButton(ui->anyItem(QString::fromLatin1(name))), name);
        ui->tap(QStringLiteral("blockCancel"));
        QTRY_VERIFY(!ui->anyItem(QStringLiteral("blockMotif")));
        // Checked once the reason dialog has gone, so the cancel has been handled by then.
        QVERIFY(server.requestBodies("POST", QStringLiteral("/blocages")).isEmpty());

        pickDays({today, last}, 0, QStringLiteral("calendar-range"));
        grabThemes(QStringLiteral("calendar-reason"));
        // The blanks around the word are there to be trimmed: the body must carry "Maintenance"
        // alone.
        setField(QStringLiteral("blockMotif"), QStringLiteral("  Maintenance  "));
        ui->tap(QStringLiteral("blockConfirm"));
        // Polled, because the cell changes only after the server has answered.
        QTRY_VERIFY(dayCell(today.day())->property("blocked").toBool());
        // Needs no polling: both days belong to the one block that has just been drawn.
        QVERIFY(dayCell(last.day())->property("blocked").toBool());
        grabThemes(QStringLiteral("calendar-blocked"));

        const QList<QJsonObject> blocks = server.requestBodies("POST", QStringLiteral("/blocages"));
        QCOMPARE(blocks.size(), 1);
        const QJsonObject body = blocks.first();
        QCOMPARE(body.value("motif").toString(), QStringLiteral("Maintenance"));
        // UTC instants with milliseconds of the local day's start and end.
        const QString debut = body.value("dateDebut").toString();
        const QString fin = body.value("dateFin").toString();
        // The suffix pins the format: milliseconds present and zero, and "Z" for UTC rather than a
        // local offset.
        QVERIFY2(debut.endsWith(QStringLiteral(".000Z")) && fin.endsWith(QStringLiteral(".000Z")),
                 qPrintable(debut + " " + fin));
        // Converted back to local time so that the check holds in any time zone. At UTC+2, local
        // midnight travels as 22:00Z of the day before and must come back as 00:00 today.
        QCOMPARE(QDateTime::fromString(debut, Qt::ISODateWithMs).toLocalTime(),
                 QDateTime(today, QTime(0, 0), Qt::LocalTime));
        // The range includes its last day, up to 23:59 local time, with no seconds.
        QCOMPARE(QDateTime::fromString(fin, Qt::ISODateWithMs).toLocalTime(),
                 QDateTime(last, QTime(23, 59), Qt::LocalTime));
    }

    // Blocks one day of the next month, has it refused, and checks that the message appears while
    // the app neither posts again nor reloads the month.
    void refusedBlockIsReportedAndNotRetried() {
        openDetailTab(QStringLiteral("Calendrier"));
        const QDate today = QDate::currentDate();
        QTRY_VERIFY(dayCell(today.day()));
        // One day of the next month, no reason, refused by the back end.
        const QDate day(today.addMonths(1).year(), today.addMonths(1).month(), 1);
        // Taken before the refusal, since opening the tab has already read the calendar.
        const int monthReads = server.requestBodies("GET", QStringLiteral("/calendrier")).size();
        server.script("POST", QStringLiteral("/vovad/espaces/%1/blocages").arg(espaceId), 503,
                      QJsonObject{{"message", "Calendrier indisponible"}});
        // The single tap makes a range that starts and ends on that day; the month argument turns
        // the picker one page first.
        pickDays({day}, 1);
        ui->tap(QStringLiteral("blockConfirm"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Erreur : ApiException(503): Calendrier indisponible")));
        const QJsonObject body = server.requestBodies("POST", QStringLiteral("/blocages")).last();
        // The reason was left untouched, and the app then sends this word in place of an empty
        // text.
        QCOMPARE(body.value("motif").toString(), QStringLiteral("Bloqué"));
        QCOMPARE(QDateTime::fromString(body.value("dateDebut").toString(), Qt::ISODateWithMs).toLocalTime(),
                 QDateTime(day, QTime(0, 0), Qt::LocalTime));
        QCOMPARE(QDateTime::fromString(body.value("dateFin").toString(), Qt::ISODateWithMs).toLocalTime(),
                 QDateTime(day, QTime(23, 59), Qt::LocalTime));
        // Leaves time for an unwanted retry or reload to reach the server; without the pause the
        // counts below would pass too early.
        QTest::qWait(500);
        QCOMPARE(server.requestBodies("GET", QStringLiteral("/calendrier")).size(), monthReads);
        // Two over the whole run: the block accepted in calendarBlocksAPickedRange and the one
        // refused here. It relies on that function having run first.
        QCOMPARE(server.requestBodies("POST", QStringLiteral("/blocages")).size(), 2);
    }

    // A `status` of 0 means that no answer is scripted, because the sheet itself must refuse the
    // entry. `sent` says whether one request is expected, and `shown` is the text the user must
    // see.
    void equipmentSheetKeepsItsEntriesOnFailure_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("quantite");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("sent");
        QTest::newRow("name missing") << ""
                                      << "2" << 0 << "Requis" << false;
        // Refused under the field as every typed figure, never sent.
        QTest::newRow("fractional quantity") << "Chaises Napoléon"
                                             << "1.5" << 0 << "Nombre entier sans point ni virgule (ex. 12 500)"
                                             << false;
        // The only row that passes the sheet's own checks, so the only one whose message comes
        // from the server.
        QTest::newRow("refused") << "Chaises Napoléon"
                                 << "3" << 409 << "Erreur : ApiException(409): Équipement déjà inventorié"
                                 << true;
    }
    // The rows share one path: fill the sheet, submit, read the message, then check that the sheet
    // is still open with the same entries. The name is missing in one row, the quantity is
    // malformed in another, and the server refuses the third.
    void equipmentSheetKeepsItsEntriesOnFailure() {
        QFETCH(QString, nom);
        QFETCH(QString, quantite);
        QFETCH(int, status);
        QFETCH(QString, shown);
        QFETCH(bool, sent);
        openDetailTab(QStringLiteral("Équipements"));
        ui->click(QStringLiteral("addEquipementButton"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("equipementNom")));
        QTest::qWait(300);
        setField(QStringLiteral("equipementNom"), nom);
        setField(QStringLiteral("equipementQuantite"), quantite);
        // The category is set in all rows, so that a missing choice cannot be what causes the
        // refusal.
        ui->anyFound(QStringLiteral("equipementCategorie"))->setProperty("currentIndex", 1);
        // Scripted only for the row that sends. In the others no request would use up the answer,
        // and it could then meet the POST of a later function.
        if (status)
            server.script("POST", QStringLiteral("/vovad/espaces/%1/equipements").arg(espaceId), status,
                          QJsonObject{{"message", "Équipement déjà inventorié"}});
        // Earlier rows and functions may have posted already, so only the difference counts:
        // `before` + 1 for the 409 row, `before` for the other two.
        const int before = server.requestBodies("POST", QStringLiteral("/equipements")).size();
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        // Searched in two ways, because a field's own error sits inside the sheet while a server
        // message is shown in the snack bar.
        QTRY_VERIFY(ui->visibleTexts().contains(shown) || ui->anyText(shown));
        // A failure message is drawn above the still open sheet, not behind it.
        if (shown.startsWith(QStringLiteral("Erreur")))
            QVERIFY(ui->visibleTexts().contains(shown) && snackDrawnAbovePopups());
        QCOMPARE(server.requestBodies("POST", QStringLiteral("/equipements")).size(),
                 before + (sent ? 1 : 0));
        QVERIFY(ui->anyItem(QStringLiteral("equipementNom")));
        QCOMPARE(ui->anyFound(QStringLiteral("equipementQuantite"))->property("text").toString(), quantite);
        QCOMPARE(ui->anyFound(QStringLiteral("equipementNom"))->property("text").toString(), nom);
        // The list behind the sheet must still be empty. That holds because
        // equipmentSheetAddsAnItem, which fills it, is declared later.
        QTRY_VERIFY(ui->showsText(QStringLiteral("Aucun équipement")));
        if (status)
            grabThemes(QStringLiteral("equipement-sheet"));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!ui->anyItem(QStringLiteral("equipementNom")));
    }

    // Escape while the sheet saves leaves nothing behind: the sheet stays
    // until its answer, and a late refusal reaches it with the entries
    // kept. Answered, Escape closes it.
    void sheetStaysUntilALateFailure() {
        // Presses Escape twice, once while the request is pending and once after its answer. The
        // first must change nothing, and the second must close the sheet.
        openDetailTab(QStringLiteral("Équipements"));
        ui->click(QStringLiteral("addEquipementButton"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("equipementNom")));
        QTest::qWait(300);
        setField(QStringLiteral("equipementNom"), QStringLiteral("Nappes blanches"));
        setField(QStringLiteral("equipementQuantite"), QStringLiteral("4"));
        ui->anyFound(QStringLiteral("equipementCategorie"))->setProperty("currentIndex", 1);
        // The last two arguments limit the script to one request and delay its answer by 800 ms,
        // which leaves room for the Escape below.
        server.script("POST", QStringLiteral("/vovad/espaces/%1/equipements").arg(espaceId), 409,
                      QJsonObject{{"message", "Trop tard"}}, 1, 800);
        const int before = server.requestBodies("POST", QStringLiteral("/equipements")).size();
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        // Sent straight after the tap, with no wait between them, so that it falls inside the
        // delay.
        QTest::keyClick(view.get(), Qt::Key_Escape);
        // Exactly one more request: the Escape neither cancels the one under way nor causes a
        // second.
        QTRY_COMPARE(server.requestBodies("POST", QStringLiteral("/equipements")).size(), before + 1);
        QTRY_VERIFY(ui->anyText(QStringLiteral("Erreur : ApiException(409): Trop tard")));
        QVERIFY(ui->anyItem(QStringLiteral("equipementNom")));
        QCOMPARE(ui->anyFound(QStringLiteral("equipementNom"))->property("text").toString(),
                 QStringLiteral("Nappes blanches"));
        // The button being enabled again shows that the save is over. An Escape sent before that
        // would be held back like the first one.
        QTRY_VERIFY(ui->anyFound(QStringLiteral("sheetPrimaryButton"))->isEnabled());
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!ui->anyItem(QStringLiteral("equipementNom")));
    }

    // Checks the defaults of a fresh sheet, adds an item with blanks around its texts, then
    // compares the list on the tab with the body that was sent.
    void equipmentSheetAddsAnItem() {
        openDetailTab(QStringLiteral("Équipements"));
        ui->click(QStringLiteral("addEquipementButton"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("equipementNom")));
        QTest::qWait(300);
        // A new opening starts from the defaults, whatever the last one held.
        QCOMPARE(ui->anyFound(QStringLiteral("equipementNom"))->property("text").toString(), QString());
        QCOMPARE(ui->anyFound(QStringLiteral("equipementQuantite"))->property("text").toString(),
                 QStringLiteral("1"));
        // An index of -1 is a combo box with nothing chosen, so the category picked in the earlier
        // functions has not been kept.
        QCOMPARE(ui->anyFound(QStringLiteral("equipementCategorie"))->property("currentIndex").toInt(), -1);
        setField(QStringLiteral("equipementNom"), QStringLiteral("  Enceintes JBL "));
        setField(QStringLiteral("equipementQuantite"), QStringLiteral("4"));
        setField(QStringLiteral("equipementMarque"), QStringLiteral("   "));
        ui->anyFound(QStringLiteral("equipementCategorie"))->setProperty("currentIndex", 1);
        grabThemes(QStringLiteral("equipement-sheet-filled"));
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        // The sheet closes by itself only on success, so this also tells that the server accepted
        // the item.
        QTRY_VERIFY(!ui->anyItem(QStringLiteral("equipementNom")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Enceintes JBL")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("× 4")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("sonorisation")));
        // `last`, because the refused attempts of earlier functions are recorded under the same
        // path.
        const QJsonObject body = server.requestBodies("POST", QStringLiteral("/equipements")).last();
        QCOMPARE(body.value("nom").toString(), QStringLiteral("Enceintes JBL"));
        QCOMPARE(body.value("categorie").toString(), QStringLiteral("sonorisation"));
        QCOMPARE(body.value("quantiteTotale").toInt(), 4);
        // Blanks typed in the brand go out as an empty brand.
        QVERIFY(body.contains("marque"));
        // Reading a missing key also gives an empty string, so this line means something only
        // together with the `contains` check before it.
        QCOMPARE(body.value("marque").toString(), QString());
        grabThemes(QStringLiteral("equipements"));
    }

    // First submits a price that cannot be read, then corrects it in the same sheet, so the
    // services and emptied fields must survive the refusal. It ends by opening a new sheet to see
    // that none of this carries over.
    void tariffSheetSendsDefaultsAndServices() {
        openDetailTab(QStringLiteral("Tarifs"));
        ui->click(QStringLiteral("addTarifButton"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("tarifLibelle")));
        QTest::qWait(300);
        setField(QStringLiteral("tarifLibelle"), QStringLiteral("Location à l'heure"));
        // Index 3 is the hourly tariff: sent as "heure" and listed as "À l'heure".
        ui->anyFound(QStringLiteral("tarifType"))->setProperty("currentIndex", 3);
        setField(QStringLiteral("tarifPrix"), QStringLiteral(".."));
        // Duration and extra price are emptied on purpose, to see which values go out in their
        // place.
        setField(QStringLiteral("tarifDuree"), QString());
        setField(QStringLiteral("tarifExtra"), QString());
        ui->tap(QStringLiteral("tarifService_inclutSon"));
        ui->tap(QStringLiteral("tarifService_inclutParking"));
        // Tapped twice, on and off again, so this service must be sent as false and stay out of
        // the list, unlike the two tapped once.
        ui->tap(QStringLiteral("tarifService_inclutLumiere"));
        ui->tap(QStringLiteral("tarifService_inclutLumiere"));
        // A price made only of points does not read: refused under its
        // field, nothing is sent.
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Nombre entier sans point ni virgule (ex. 12 500)")));
        QVERIFY(server.requestBodies("POST", QStringLiteral("/tarifs")).isEmpty());
        grabThemes(QStringLiteral("tarif-sheet-services"));

        // A space between thousands is accepted where points are not: "25 000" is sent as 25000.
        setField(QStringLiteral("tarifPrix"), QStringLiteral("25 000"));
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        QTRY_VERIFY(!ui->anyItem(QStringLiteral("tarifLibelle")));
        const QJsonObject body = server.requestBodies("POST", QStringLiteral("/tarifs")).last();
        QCOMPARE(body.value("type").toString(), QStringLiteral("heure"));
        QCOMPARE(body.value("prixBase").toDouble(), 25000.0);
        // An emptied duration is sent as 8, which is not the 12 that a new sheet shows, as checked
        // at the end. The two defaults are separate.
        QCOMPARE(body.value("dureesIncluses").toInt(), 8);
        QVERIFY(body.value("prixHeureSup").isDouble());
        QCOMPARE(body.value("prixHeureSup").toDouble(), 0.0);
        QCOMPARE(body.value("inclutSon").toBool(), true);
        QCOMPARE(body.value("inclutParking").toBool(), true);
        QCOMPARE(body.value("inclutLumiere").toBool(), false);
        QCOMPARE(body.value("inclutNettoyage").toBool(), false);
        // The tariff as the back end keeps it, listed on the tab.
        QTRY_VERIFY(ui->showsText(QStringLiteral("Location à l'heure")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("À l'heure")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("· 8h incluses")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Son")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Parking")));
        QVERIFY(!ui->showsText(QStringLiteral("Lumière")));
        grabThemes(QStringLiteral("tarifs"));

        // The next opening is a new tariff.
        ui->click(QStringLiteral("addTarifButton"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("tarifLibelle")));
        QTest::qWait(300);
        QCOMPARE(ui->anyFound(QStringLiteral("tarifLibelle"))->property("text").toString(), QString());
        QCOMPARE(ui->anyFound(QStringLiteral("tarifDuree"))->property("text").toString(),
                 QStringLiteral("12"));
        QCOMPARE(ui->anyFound(QStringLiteral("tarifExtra"))->property("text").toString(),
                 QStringLiteral("0"));
        QVERIFY(!ui->anyFound(QStringLiteral("tarifService_inclutSon"))->property("on").toBool());
        grabThemes(QStringLiteral("tarif-sheet"));
        // The sheet has to be closed before the page's back button below it can be clicked.
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!ui->anyItem(QStringLiteral("tarifLibelle")));
        ui->click(QStringLiteral("backButton"));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("espaceDetailScreen")));
    }

    // Walks from the photos to the prices and back to "Fiche", trying the rule of each step on the
    // way. The page's `step` property counts from 0 for the photos, then 1 "Fiche", 2 the place, 3
    // "Prix" and 4 "Publier". It closes the form without submitting.
    void listingStepsKeepTheirRules() {
        openListing({"a.jpg", "b.jpg", "c.png"});
        QQuickItem *page = ui->item(QStringLiteral("annonceFormScreen"));
        QVERIFY2(page, "no item annonceFormScreen");
        // Tapping the third photo makes it the cover; the others keep their order.
        const QStringList before = page->property("photos").toStringList();
        // Indexes start at 0, so with photos a, b, c this tap gives c, a, b.
        ui->click(QStringLiteral("annoncePhoto_2"));
        QTRY_COMPARE(page->property("photos").toStringList(),
                     (QStringList{before.at(2), before.at(0), before.at(1)}));
        // The index refers to the new order: in c, a, b it removes a and leaves c, b.
        ui->click(QStringLiteral("annonceRemovePhoto_1"));
        QTRY_COMPARE(page->property("photos").toStringList(), (QStringList{before.at(2), before.at(1)}));
        ui->click(QStringLiteral("annonceNext"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("annonceNom")));
        // On "Fiche", a later step in the header does nothing.
        ui->click(QStringLiteral("step_Publier"));
        // A wrong jump would need a moment to show, so the step is compared only after a short
        // wait.
        QTest::qWait(100);
        QCOMPARE(page->property("step").toInt(), 1);
        fillFiche(QStringLiteral("Villa Lagune"));
        // The description stops at 2000 characters.
        ui->found(QStringLiteral("annonceDescription"))->setProperty("text", QString(2100, QLatin1Char('d')));
        // The text set was 2100 characters long. The form's stored value is checked here, not just
        // what the field displays.
        QTRY_COMPARE(page->property("fields").toMap().value("description").toString().size(), 2000);
        QTRY_VERIFY(ui->showsText(QStringLiteral("2000/2000")));
        ui->found(QStringLiteral("annonceDescription"))
            ->setProperty("text",
                          QStringLiteral("Un grand jardin ombragé au bord de la lagune, avec parking."));
        // Zero is a readable number but not a capacity, so the step must refuse to move on.
        ui->type(QStringLiteral("annonce_capaciteMax"), QStringLiteral("0"));
        ui->click(QStringLiteral("annonceNext"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Indiquez la capacité maximale.")));
        ui->clear(QStringLiteral("annonce_capaciteMax"));
        ui->type(QStringLiteral("annonce_capaciteMax"), QStringLiteral("150"));
        ui->click(QStringLiteral("annonceNext"));
        QTRY_COMPARE(page->property("step").toInt(), 2);
        fillLieu();
        ui->click(QStringLiteral("annonceNext"));
        QTRY_COMPARE(page->property("step").toInt(), 3);
        // A second tap on the chosen tariff type keeps it chosen.
        ui->click(QStringLiteral("annonceTarif_journee"));
        ui->click(QStringLiteral("annonceTarif_journee"));
        QTRY_VERIFY(ui->found(QStringLiteral("annonceTarif_journee"))->property("checked").toBool());
        // The tariff types exclude one another: with "journee" chosen, "soiree" is off.
        QVERIFY(!ui->found(QStringLiteral("annonceTarif_soiree"))->property("checked").toBool());
        // On "Prix", the header goes back to "Fiche" with every entry kept.
        ui->click(QStringLiteral("step_Fiche"));
        QTRY_COMPARE(page->property("step").toInt(), 1);
        QCOMPARE(ui->found(QStringLiteral("annonceNom"))->property("text").toString(),
                 QStringLiteral("Villa Lagune"));
        // Going back keeps the values of later steps too, not only those of the step now shown.
        QCOMPARE(page->property("fields").toMap().value("tarifType").toString(), QStringLiteral("journee"));
        ui->click(QStringLiteral("annonceClose"));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("annonceFormScreen")));
    }

    // Follows one listing through a refused creation and a second try that succeeds, without
    // refilling the form in between. The first half looks at the page while the request runs, the
    // second at how the message comes and goes.
    void refusedCreationStaysOnPublish() {
        openListing({"a.jpg"});
        walkToPublish(QStringLiteral("Villa Akwaba"));
        // Answers one creation only, 800 ms late. The delay keeps the saving state on screen for
        // the checks below, and the second try then meets the server's normal behaviour.
        server.script("POST", QStringLiteral("/vovad/espaces"), 422,
                      QJsonObject{{"message", "Nom déjà pris"}}, 1, 800);
        ui->click(QStringLiteral("annonceNext"));
        // One submission at a time: the page cannot be left while it runs.
        QTRY_VERIFY(ui->showsText(QStringLiteral("Création de l’annonce…")));
        QVERIFY(!ui->found(QStringLiteral("annonceClose"))->isEnabled());
        QVERIFY(!ui->found(QStringLiteral("saveOfflineButton"))->property("enabled").toBool());
        QTest::keyClick(view.get(), Qt::Key_Escape);
        // Checked at once, while the request is still pending, since this is when leaving must be
        // impossible.
        QVERIFY(ui->isShown(QStringLiteral("annonceFormScreen")));
        grabThemes(QStringLiteral("annonce-saving"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Nom déjà pris")));
        // The form shows the server's message alone, unlike the detail tabs, which print the
        // status code with it.
        QVERIFY(!shownContaining(QStringLiteral("422")));
        QVERIFY(ui->showsText(QStringLiteral("Vérifiez avant de publier")));
        QTRY_VERIFY(ui->found(QStringLiteral("annonceClose"))->isEnabled());
        // Publishing is a PUT that follows a successful creation. None may exist at this point of
        // the run, as no earlier function gets as far as publishing.
        QVERIFY(server.requestBodies("PUT", QStringLiteral("/vovad/espaces")).isEmpty());
        grabThemes(QStringLiteral("annonce-refused"));
        // The message goes with a move between steps, like a step's own.
        ui->click(QStringLiteral("annonceBack"));
        QTRY_VERIFY(!ui->showsText(QStringLiteral("Nom déjà pris")));
        ui->click(QStringLiteral("annonceNext"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Vérifiez avant de publier")));
        QVERIFY(!ui->showsText(QStringLiteral("Nom déjà pris")));
        // Every input is still there: the next try goes through and goes online.
        ui->click(QStringLiteral("annonceNext"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Annonce publiée sur Zelka (1 photo)")));
        QCOMPARE(snackTone(), QStringLiteral("success"));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("annonceFormScreen")));
        // Both tries are recorded, so `last` is the accepted one; its name shows that the input
        // was kept.
        QCOMPARE(
            server.requestBodies("POST", QStringLiteral("/vovad/espaces")).last().value("nom").toString(),
            QStringLiteral("Villa Akwaba"));
    }

    // Creation succeeds but publication does not. The listing exists by then, so the form closes
    // and the message has to give both the server's reason and the photo that could not be read.
    void refusedPublicationLeavesTheListingOffline() {
        openListing({"a.jpg"});
        walkToPublish(QStringLiteral("Rooftop Plateau"));
        // The only photo is gone from the disk by then, so none is sent:
        // the back end creates the listing, then refuses to publish it
        // without photos. Both are said.
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("a.jpg"))));
        ui->click(QStringLiteral("annonceNext"));
        const QString warning = QStringLiteral("Annonce enregistrée mais pas encore publiée : Ajoutez au "
                                               "moins une photo avant de publier l'annonce. (0 photo sur 1 "
                                               "envoyée — Impossible de lire l'image « a.jpg ».)");
        // Longer than the usual five seconds, because creation, the photo and the publication
        // follow one another before the message appears.
        QTRY_VERIFY_WITH_TIMEOUT(ui->showsText(warning), 10000);
        QCOMPARE(snackTone(), QStringLiteral("warning"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("espacesScreen")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Rooftop Plateau")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Annonce hors ligne")));
        // The warning stays longer than an ordinary message.
        QTest::qWait(4600);
        // Still shown after a pause of 4.6 seconds.
        QVERIFY(ui->showsText(warning));
        grabThemes(QStringLiteral("annonce-publication-refused"));
    }

    // Takes the other button of the last step, which creates the listing and stops there, then
    // checks how emptied and untouched fields are sent.
    void listingSavedWithoutPublishing() {
        openListing({"a.jpg"});
        walkToPublish(QStringLiteral("Jardin Bassam"), true);
        // Earlier functions have published listings, so the check below is that the number of PUT
        // requests does not grow.
        const int puts = server.requestBodies("PUT", QStringLiteral("/vovad/espaces")).size();
        ui->click(QStringLiteral("saveOfflineButton"));
        QTRY_VERIFY(ui->showsText(QStringLiteral(
            "Annonce enregistrée hors ligne : publiez-la depuis sa fiche quand vous êtes prêt.")));
        QCOMPARE(snackTone(), QStringLiteral("muted"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("espacesScreen")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Jardin Bassam")));
        QCOMPARE(server.requestBodies("PUT", QStringLiteral("/vovad/espaces")).size(), puts);
        const QJsonObject body = server.requestBodies("POST", QStringLiteral("/vovad/espaces")).last();
        QCOMPARE(body.value("nom").toString(), QStringLiteral("Jardin Bassam"));
        // Emptied fields send their defaults; blank optional texts are left out.
        QCOMPARE(body.value("acomptePourcentage").toInt(), 50);
        QCOMPARE(body.value("delaiAnnulationHeures").toInt(), 48);
        // walkToPublish does not touch the deposit, and it goes out as 0.
        QCOMPARE(body.value("cautionMontant").toDouble(), 0.0);
        // Comes from "annonceHeures", which walkToPublish emptied; the first tariff then carries 8
        // hours, the same fallback as in the tariff sheet.
        QCOMPARE(body.value("tarifs").toArray().first().toObject().value("dureesIncluses").toInt(), 8);
        // These three must be absent rather than empty, hence `contains` and not a comparison with
        // an empty string.
        QVERIFY(!body.contains("quartier"));
        QVERIFY(!body.contains("capaciteMin"));
        QVERIFY(!body.contains("videoUrl"));
        // Typed with blanks before it and a line break after it, and trimmed before sending.
        QCOMPARE(body.value("reglesInternes").toString(), QStringLiteral("Pas de feux d’artifice"));
        // Arrays compare in order, and this is the order in which walkToPublish taps the two
        // amenities.
        QCOMPARE(body.value("equipementsInclus").toArray(), (QJsonArray{"Piscine", "Parking"}));
    }

  private:
    // In Qt Quick, z orders only items that share a parent, so both must be siblings before their
    // z values can be compared. The popup layer is found by class name among the children of the
    // window's content item. Without a popup layer or a snack bar the result is false.
    bool snackDrawnAbovePopups() const {
        QQuickItem *snack = ui->item(QStringLiteral("snackBar"));
        for (QQuickItem *layer : view->contentItem()->childItems())
            if (layer->inherits("QQuickOverlay"))
                return snack && snack->parentItem() == layer->parentItem() && snack->z() > layer->z();
        return false;
    }
    QString snackTone() const { return ui->found(QStringLiteral("snackBar"))->property("tone").toString(); }
    // The expected title comes from the app's own helper, so the calendar tests follow its wording
    // and check only that the right month is shown.
    QString EspaceCalendarTitle(const QDate &day) {
        return EspacesUi::monthPage(day.year(), day.month(), {}).value("title").toString();
    }
    // Looks for a part of a text, whereas calling `contains` on the list itself would match only
    // whole texts.
    bool shownContaining(const QString &part) const {
        const QStringList texts = ui->visibleTexts();
        return std::any_of(texts.begin(), texts.end(), [&](const QString &t) { return t.contains(part); });
    }

    // Leaves the form on its first step with one photo per name. The names decide the order in
    // which the photos are handed over.
    void openListing(const QStringList &names) {
        Navigator::instance()->push(QStringLiteral("AnnonceZelkaFormScreen"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("annonceFormScreen")));
        // Must come before the tap on the gallery source, which takes whatever `chosen` holds at
        // that moment.
        files->chosen = writeImages(dir, names, QColor(0x33, 0x66, 0x99));
        ui->click(QStringLiteral("annonceAddPhotos"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("photoSource_gallery")));
        QTest::qWait(400);
        ui->tap(QStringLiteral("photoSource_gallery"));
        // Waits for all the photos, since the callers read the list or move on right away.
        QTRY_COMPARE(ui->found(QStringLiteral("annonceFormScreen"))->property("photos").toStringList().size(),
                     names.size());
        // The source sheet has to be gone, or it would still cover the buttons clicked next.
        QTRY_VERIFY(!ui->anyItem(QStringLiteral("photoSource_gallery")));
        QTest::qWait(300);
    }
    void fillFiche(const QString &nom) {
        ui->type(QStringLiteral("annonceNom"), nom);
        ui->found(QStringLiteral("annonceType"))->setProperty("currentIndex", 3);
        // Setting currentIndex from code does not emit `activated`, which a combo box keeps for
        // the user's choice. It is emitted by hand with the same index so that the form learns of
        // it.
        QMetaObject::invokeMethod(ui->item(QStringLiteral("annonceType")), "activated", Q_ARG(int, 3));
        ui->found(QStringLiteral("annonceDescription"))
            ->setProperty("text",
                          QStringLiteral("Un grand jardin ombragé au bord de la lagune, avec parking."));
    }
    // Fills the town and the address but not the district, which is why "quartier" must be missing
    // from the saved body.
    void fillLieu() {
        ui->type(QStringLiteral("annonceCommune"), QStringLiteral("Grand-Bassam"));
        ui->type(QStringLiteral("annonceAdresse"), QStringLiteral("Quartier France"));
    }
    // Steps 0 to 3 filled, the page on "Publier". With `emptied`, the
    // fields that have defaults are emptied and two amenities chosen.
    void walkToPublish(const QString &nom, bool emptied = false) {
        // Expects the form as openListing leaves it, on step 0 with its photos. The step is
        // awaited after each move, because the fields of the next step are filled straight away.
        QQuickItem *page = ui->item(QStringLiteral("annonceFormScreen"));
        QVERIFY2(page, "no item annonceFormScreen");
        ui->click(QStringLiteral("annonceNext"));
        QTRY_COMPARE(page->property("step").toInt(), 1);
        fillFiche(nom);
        ui->type(QStringLiteral("annonce_capaciteMax"), QStringLiteral("150"));
        // The rules text has blanks around it on purpose; listingSavedWithoutPublishing expects it
        // trimmed.
        if (emptied) {
            ui->found(QStringLiteral("annonceRegles"))
                ->setProperty("text", QStringLiteral("  Pas de feux d’artifice \n"));
            ui->click(QStringLiteral("annonceEquipement_Piscine"));
            ui->click(QStringLiteral("annonceEquipement_Parking"));
        }
        ui->click(QStringLiteral("annonceNext"));
        QTRY_COMPARE(page->property("step").toInt(), 2);
        fillLieu();
        ui->click(QStringLiteral("annonceNext"));
        QTRY_COMPARE(page->property("step").toInt(), 3);
        ui->type(QStringLiteral("annonceFormule"), QStringLiteral("Journée jardin"));
        ui->type(QStringLiteral("annoncePrix"), QStringLiteral("90000"));
        if (emptied) {
            for (const char *name :
                 {"annonceHeures", "annonce_acomptePourcentage", "annonce_delaiAnnulationHeures"}) {
                // Clearing from code changes the text without the signal a user's typing gives, so
                // the form would keep its earlier value and the defaults would go untested.
                ui->clear(QString::fromLatin1(name));
                // The form hears of a change through the user's edit.
                QMetaObject::invokeMethod(ui->item(QString::fromLatin1(name)), "textEdited");
            }
        }
        ui->click(QStringLiteral("annonceNext"));
        // Stops on the last step with nothing submitted; the caller chooses between publishing and
        // saving offline.
        QTRY_COMPARE(page->property("step").toInt(), 4);
    }
};

// Supplies main() with the application object. The .moc include after it is needed because the
// Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(EspacesListingScreensTest)
#include "tst_espaces_listing_screens.moc"
