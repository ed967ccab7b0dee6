/*
 * Drives the spaces screens in the application's own window and checks what is shown, what the
 * snack bar says and which requests reached a scripted server. A test scripts the answers, opens a
 * screen by a navigator push or a click, then polls, since answers come through the event loop.
 * The tests share one signed-in session, one server and its request log: each detail test
 * therefore uses space ids of its own, and counts are mostly compared with a number read
 * beforehand. Scripted answers are used up in order, so an answer must be in place before the
 * action that asks for it.
 */
#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "await.h"
#include "core/api/token_storage.h"
#include "core/navigation/navigator.h"
#include "core/platform/plugin_registry.h"
#include "core/providers/provider_container.h"
#include "core/shell.h"
#include "core/storage/preferences.h"
#include "core/theme/app_colors.h"
#include "fake_file_selector.h"
#include "fake_plugins.h"
#include "features/espaces/data/espaces_providers.h"
#include "features/espaces/data/espaces_ui.h"
#include "late_frames.h"
#include "screen_test.h"
#include "test_server.h"

namespace {
// Fills the image files handed to the picker. The photos served in records are orange, so the two
// kinds can be told apart in the pictures.
const QColor kBlue(0x25, 0x63, 0xEB);

// Builds a complete photo as text, so a record can carry its pictures itself and no test needs a
// second request to fetch them. The buffer writes straight into `bytes`, which must outlive it.
QString pngDataUrl() {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(QColor(0xFF, 0x66, 0x00));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// Photo 0 is the main one, the others are not: photos(3) gives true, false, false. The picture is
// encoded once and its URL shared by the whole list. A count of 0 gives an empty array.
QJsonArray photos(int count) {
    QJsonArray list;
    const QString url = pngDataUrl();
    for (int i = 0; i < count; ++i)
        list.append(QJsonObject{{"url", url}, {"estPrincipale", i == 0}});
    return list;
}

// A calendar with nothing booked or blocked. Both keys are present with empty lists, so the answer
// keeps its shape and the detail screen's second read succeeds.
QJsonObject calendrierVide() {
    return QJsonObject{{"reservations", QJsonArray{}}, {"blocages", QJsonArray{}}};
}

} // namespace

// The spaces list and detail when loading fails, the marketplace switch,
// the photo limits and the management form's photo strip, driven as a user
// would against the local back end; PNGs of every tab at two widths.
class EspacesDetailScreensTest : public ScreenTest {
    Q_OBJECT
  public:
    EspacesDetailScreensTest() : ScreenTest(QStringLiteral("espaces")) {}

  private:
    // Set once in initTestCase and shared by every test: `chosen` is what the next dialog answers,
    // `calls` records each dialog asked for. This class never deletes it.
    FakeFileSelector *files = nullptr;
    // One directory for the whole run, removed with the test object. Files of different tests live
    // side by side in it, so their names must differ: digits for the listing test, letters for the
    // form test.
    QTemporaryDir dir;

    QQuickItem *snackBar() const { return ui->item(QStringLiteral("snackBar")); }
    QString snackTone() const { return snackBar()->property("tone").toString(); }
    QColor snackColour() const { return snackBar()->property("color").value<QColor>(); }
    // Text alone is not enough: a snack bar that has gone can still hold its last message, so it
    // must also be at least partly opaque. During a fade it already counts as shown.
    bool snackShows(const QString &text) const {
        return snackBar()->property("opacity").toReal() > 0 &&
               snackBar()->property("text").toString() == text;
    }
    // Takes the message away at once instead of waiting for its time to run out, so that a later
    // check cannot be met by the message of an earlier step.
    void hideSnack() { QMetaObject::invokeMethod(snackBar(), "hide"); }

    // Counts the logged requests for exactly this path: "/vovad/espaces/e7" does not include its
    // "/calendrier". The path is given without the "/api/v1" that logged requests carry. The log
    // keeps growing between tests unless the server is reset, so read a count before the action
    // and compare the difference. The cast gives QCOMPARE two operands of the same type.
    int countOf(const QString &method, const QString &path) {
        return int(server.requestBodies(method, path).size());
    }

    // Goes straight to the route, without the list, so the space need not exist there. The name is
    // passed along because the screen shows it until the record has been read. The record and its
    // calendar must be scripted before this call.
    void openDetail(const QString &id, const QString &nom) {
        Navigator::instance()->push(QStringLiteral("EspaceDetailScreen"),
                                    {{"espaceId", id}, {"nom", nom}, {"title", nom}});
    }
    // Waits until the screen has gone, so that what follows does not find items of a page on its
    // way out. QTRY macros return from the function they stand in, which is why the helpers using
    // them return void.
    void closeDetail() {
        ui->click(QStringLiteral("backButton"));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("espaceDetailScreen")));
    }

    // The form's add tile, then "Galerie" in the source sheet.
    void pickFromGallery(const QStringList &paths) {
        // A sheet left from an earlier pick may still be closing. Were it still there, the wait
        // after the click would be met by the old sheet and the tap would go to it.
        QTRY_VERIFY(!ui->anyItem(QStringLiteral("photoSource_gallery")));
        files->chosen = paths;
        ui->click(QStringLiteral("addPhotosTile"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("photoSource_gallery")));
        // The sheet exists before it has finished opening. A tap aims at where the item is now, so
        // it has to come to rest first.
        QTest::qWait(400);
        ui->tap(QStringLiteral("photoSource_gallery"));
        QTRY_VERIFY(!ui->anyItem(QStringLiteral("photoSource_gallery")));
    }

    // The window at that width, once the page has followed.
    void resizeWindow(int width) {
        // The height stays at 800. The tab bar's width is the sign that the page has been laid out
        // for the new size, so this works only with a detail screen open. The width is cast
        // because QCOMPARE wants both sides of one type.
        view->resize(width, 800);
        QTRY_COMPARE(ui->item(QStringLiteral("detailTabs"))->width(), qreal(width));
    }

    // A finger drag from a point of the window, by `dy` pixels (negative
    // pushes the content up), slow enough not to fling.
    void drag(QPoint from, int dy) {
        QTest::mousePress(view.get(), Qt::LeftButton, {}, from);
        // One move for each 10 pixels: -400 gives 40 moves, 16 ms apart, so about 640 ms. The
        // position is computed from the start each time, so rounding does not add up: for 25
        // pixels the two moves reach 12, then 25. Under 10 pixels there are no moves and the loop
        // body, with its division by `steps`, does not run.
        const int steps = std::abs(dy) / 10;
        for (int i = 1; i <= steps; ++i) {
            QTest::qWait(16);
            QTest::mouseMove(view.get(), from + QPoint(0, dy * i / steps));
        }
        // Holding still before letting go brings the speed to nothing. Released while moving, the
        // content would fly on and the positions checked afterwards would depend on timing.
        QTest::qWait(200);
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, from + QPoint(0, dy));
        QTest::qWait(100);
    }

  private slots:
    // Runs once, before all tests. A failure here makes QtTest skip every test, so none has to
    // check for itself that the session is up.
    void initTestCase() {
        files = FakeFileSelector::install();
        QVERIFY2(startSignedIn(), qPrintable(failure));
        retryAtOnce();
    }

    // Every function starts on the main screen, no page above it and no
    // sheet open, however the one before ended.
    void init() { QVERIFY2(backTo(QStringLiteral("mainScreen")), qPrintable(failure)); }

    // Old callers keep their two looks; a tone picks a status colour, and
    // an unknown tone reads as a plain message.
    void snackBarTones_data() {
        // QtTest runs this function once, before the first row, so the expected colours are those
        // of the theme in force then. The theme must not change while the rows run.
        QTest::addColumn<QString>("tone");
        QTest::addColumn<bool>("legacyError");
        QTest::addColumn<QString>("shownTone");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("plain, old call") << QString() << false << QString() << AppColors::textPrimary();
        QTest::newRow("error, old call") << QString() << true << "error" << AppColors::error();
        QTest::newRow("warning") << "warning" << false << "warning" << AppColors::warning();
        QTest::newRow("success") << "success" << false << "success" << AppColors::success();
        QTest::newRow("muted") << "muted" << false << "muted" << AppColors::textMuted();
        QTest::newRow("error by tone") << "error" << false << "error" << AppColors::error();
        QTest::newRow("unknown tone") << "orange" << false << QString() << AppColors::textPrimary();
    }
    void snackBarTones() {
        QFETCH(QString, tone);
        QFETCH(bool, legacyError);
        QFETCH(QString, shownTone);
        QFETCH(QColor, colour);
        // Must be connected before the call below, since the spy counts only what is emitted after
        // its creation.
        QSignalSpy requests(Shell::instance(), &Shell::snackRequested);
        // An empty tone selects the old call with its error flag, anything else the call that
        // takes a tone. The flag is therefore unused in the rows that name a tone.
        if (tone.isEmpty())
            Shell::instance()->showSnack(QStringLiteral("Message"), 4000, legacyError);
        else
            Shell::instance()->showSnackTone(QStringLiteral("Message"), tone, 4000);
        QCOMPARE(requests.size(), 1);
        // The third argument of the signal is the error flag, which has to agree with the tone
        // whichever call was used: true for "error, old call" and "error by tone", false for
        // "warning" or the unknown "orange".
        QCOMPARE(requests.at(0).at(2).toBool(), shownTone == QLatin1String("error"));
        QTRY_VERIFY(snackShows(QStringLiteral("Message")));
        QCOMPARE(snackTone(), shownTone);
        // Polled, unlike the tone, because the colour may take a moment to reach its final value.
        QTRY_COMPARE(snackColour(), colour);
        // The next row shows the same "Message". Left up, this one would satisfy that row's wait
        // before its own had come.
        hideSnack();
    }

    // Without a stored answer the list fails: an answer of the wrong shape at
    // once, a failing back end once its retries are used up. "Réessayer"
    // reads again and the list comes.
    void listFailureViewRetriesThenShowsTheList() {
        ui->click(QStringLiteral("side_Espaces"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("espacesScreen")));
        // Its showing reads the list again: the answers scripted below are
        // for the reads that follow.
        QTRY_VERIFY(ProviderContainer::current()->existing(espacesProvider) &&
                    !ProviderContainer::current()->existing(espacesProvider)->loading());
        // The removal is awaited: were the reload to start first, a failed read could still find
        // the stored list and show it in place of the error.
        await(Preferences::instance().remove(QStringLiteral("apicache_/vovad/espaces")));

        // Baseline for the two counts below. The read with the wrong shape adds 1, the failing one
        // adds 1 + kMaxRetries, so the total after the retry button is 2 + kMaxRetries.
        const int before = countOf("GET", "/vovad/espaces");
        // Valid JSON with status 200, but an object where the screen wants a bare array. Trying
        // again would not help, which the count of exactly one request confirms.
        server.script("GET", "/vovad/espaces", 200, QJsonObject{{"espaces", QJsonArray{}}});
        EspacesUi::reloadList();
        QTRY_VERIFY(ui->isShown(QStringLiteral("espacesError")));
        QCOMPARE(countOf("GET", "/vovad/espaces") - before, 1);

        // The wrong shape was stored as the last answer: a failing back end
        // must not fall back on it, so the cache goes too.
        await(Preferences::instance().remove(QStringLiteral("apicache_/vovad/espaces")));
        // Enough failures for the first attempt and every retry. With one fewer, the last retry
        // would find no scripted failure and the error view would no longer be certain.
        server.script("GET", "/vovad/espaces", 503, QJsonObject{{"message", "Maintenance"}},
                      1 + ProviderContainer::kMaxRetries);
        ui->click(QStringLiteral("retryButton"));
        QTRY_COMPARE(countOf("GET", "/vovad/espaces") - before, 2 + ProviderContainer::kMaxRetries);
        QTRY_VERIFY(ui->isShown(QStringLiteral("espacesError")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Erreur de chargement")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Réessayer")));
        // Both channel labels stay up during the failure, but without a number, since no list is
        // there to count.
        QTRY_VERIFY(ui->showsText(QStringLiteral("Gestion")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Annonces Zelka")));
        QVERIFY(!ui->isShown(QStringLiteral("espacesList")));
        grabThemes(QStringLiteral("list-error"));

        // One space for each channel. The first has no "canal" and counts as a management space,
        // the second says "zelka", so each label shows (1). The second also lacks
        // "visibleSurZelka", which reads as offline.
        const QJsonArray espaces{
            QJsonObject{
                {"id", "e1"}, {"nom", "Salle Ivoire"}, {"type", "salle_mariage"}, {"commune", "Cocody"}},
            QJsonObject{{"id", "e2"}, {"nom", "Villa Lagune"}, {"canal", "zelka"}, {"type", "villa"}}};
        server.script("GET", "/vovad/espaces", 200, espaces);
        ui->click(QStringLiteral("retryButton"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Gestion (1)")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Annonces Zelka (1)")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Salle Ivoire")));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("espacesError")));
        ui->click(QStringLiteral("canal_zelka"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Annonce hors ligne")));
        grabThemes(QStringLiteral("list-zelka"));
        // Puts the list back on the management channel, since the tests that follow run in the
        // same application.
        ui->click(QStringLiteral("canal_app"));
    }

    void detailFailureViewRetriesThenShowsTheRecord() {
        // Only the record fails. The calendar is scripted to succeed, so the error view must come
        // from the record alone.
        server.script("GET", "/vovad/espaces/e9", 500, QJsonObject{{"message", "Panne"}},
                      1 + ProviderContainer::kMaxRetries);
        server.script("GET", "/vovad/espaces/e9/calendrier", 200, calendrierVide(), 5);
        openDetail("e9", "Salle Ivoire");
        QTRY_VERIFY(ui->isShown(QStringLiteral("detailError")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Erreur de chargement")));
        // The name given by the list stands in the title meanwhile.
        QTRY_VERIFY(ui->showsText(QStringLiteral("Salle Ivoire")));
        QVERIFY(!ui->isShown(QStringLiteral("detailTabs")));
        grabThemes(QStringLiteral("detail-error"));

        // Scripted only once the error view is up, when the failing answers have been used up, so
        // the retry button's read gets this one. Photos 0 to 2 have a picture and the appended
        // one, index 3, has no "url". The values checked further on come from here: capaciteMax
        // 250 gives "250 personnes", the count of 4 gives "4 rés.".
        server.script(
            "GET", "/vovad/espaces/e9", 200,
            QJsonObject{{"id", "e9"},
                        {"nom", "Salle Ivoire"},
                        {"type", "salle_mariage"},
                        {"commune", "Cocody"},
                        {"capaciteMax", 250},
                        {"adresse", "Boulevard Latrille"},
                        {"superficie", 600},
                        {"quartier", "Riviera 3"},
                        {"cautionMontant", 100000},
                        {"description", "Grande salle climatisée avec jardin et parking."},
                        {"_count", QJsonObject{{"reservations", 4}}},
                        {"photos", QJsonArray(photos(3)) << QJsonObject{{"estPrincipale", false}}}});
        ui->click(QStringLiteral("retryButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("detailTabs")));
        // Data-URL photos are decoded; an object without "url" shows the
        // broken-photo box.
        QTRY_COMPARE(ui->found(QStringLiteral("photoThumb_0"))->property("status").toInt(), 1);
        // The first thumbnail was waited for with status 1, which is Ready for a Qt Quick Image.
        // Broken photos are marked one by one, so index 3 has the box while index 0 does not.
        QTRY_VERIFY(ui->isShown(QStringLiteral("brokenPhoto_3")));
        QVERIFY(!ui->isShown(QStringLiteral("brokenPhoto_0")));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("detailError")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Espace de gestion interne")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("250 personnes")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("4 rés.")));
        grabThemes(QStringLiteral("detail-infos"));

        // On a phone-sized window the header and the photos scroll away with
        // the tab's content, the tab bar staying under the app bar, and come
        // back with it.
        view->resize(400, 800);
        QTest::qWait(300);
        QQuickItem *header = ui->item(QStringLiteral("detailHeader"));
        QVERIFY2(header, "no item detailHeader");
        QQuickItem *tabBar = ui->item(QStringLiteral("detailTabs"));
        QVERIFY2(tabBar, "no item detailTabs");
        // Laid out anew for the narrow window on a frame after the resize.
        QTRY_COMPARE(tabBar->mapToScene(QPointF(0, 0)).y(),
                     header->mapToScene(QPointF(0, 0)).y() + header->height());
        // Read before the drag, while the header sits right under the app bar. Afterwards the
        // header has moved and its own position no longer tells where the bar ends.
        const qreal appBarBottom = header->mapToScene(QPointF(0, 0)).y();
        // Starts low and goes up to y = 300; the drag back starts there and ends at 700. Both stay
        // inside the 800 pixel window, and equal lengths bring the content back to its start.
        drag(QPoint(200, 700), -400);
        QTRY_COMPARE(tabBar->mapToScene(QPointF(0, 0)).y(), appBarBottom);
        QTRY_VERIFY(ui->showsText(QStringLiteral("Grande salle climatisée avec jardin et parking.")));
        ui->grab(QStringLiteral("espaces-detail-scrolled-400"));
        drag(QPoint(200, 300), 400);
        QTRY_COMPARE(tabBar->mapToScene(QPointF(0, 0)).y(), appBarBottom + header->height());
        // Back to the wide window, which the pictures below and the following tests expect.
        view->resize(1280, 800);
        QTest::qWait(300);

        // The first name is the tab's label, accents included, and forms the item name; the second
        // is plain ASCII for the picture's file name.
        const QList<std::pair<QString, QString>> tabs{
            {"Tarifs", "tarifs"}, {"Équipements", "equipements"}, {"Calendrier", "calendrier"}};
        for (const auto &[tab, picture] : tabs) {
            ui->click(QStringLiteral("tab_") + tab);
            QTest::qWait(200);
            grabThemes(QStringLiteral("detail-") + picture);
        }
        closeDetail();
    }

    // What a tab repeats (the calendar's legend and days, the Infos cards)
    // changes, and before the next frame the window is resized and another
    // tab is opened: the tabs are laid out at once with what they show now.
    void tabsLaidOutBeforeTheNextFrame_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("legend recoloured by a theme switch") << QStringLiteral("theme");
        QTest::newRow("days of the next month") << QStringLiteral("month");
        QTest::newRow("infos of the reloaded record, hidden") << QStringLiteral("reload");
    }
    void tabsLaidOutBeforeTheNextFrame() {
        QFETCH(QString, change);
        const QJsonObject record{{"id", "e5"},
                                 {"nom", "Salle Akwaba"},
                                 {"type", "salle_mariage"},
                                 {"commune", "Cocody"},
                                 {"capaciteMax", 250},
                                 {"adresse", "Boulevard Latrille"},
                                 {"superficie", 600},
                                 {"quartier", "Riviera 3"},
                                 {"cautionMontant", 100000},
                                 {"description", "Grande salle climatisée."}};
        // Each row opens the same space, so answers left over from the row before must go first.
        // Fifty of each are more than a row can use up, which leaves the number of reads out of
        // this test.
        server.reset();
        server.script("GET", "/vovad/espaces/e5", 200, record, 50);
        server.script("GET", "/vovad/espaces/e5/calendrier", 200, calendrierVide(), 50);
        openDetail("e5", "Salle Akwaba");
        QTRY_VERIFY(ui->showsText(QStringLiteral("Grande salle climatisée.")));
        QString description = QStringLiteral("Grande salle climatisée.");

        if (change == QLatin1String("reload")) {
            // Resized while on Tarifs: Infos keeps its old size until shown.
            ui->click(QStringLiteral("tab_Tarifs"));
            QTRY_VERIFY(ui->showsText(QStringLiteral("Aucun tarif défini")));
            resizeWindow(400);
            // `late` lives to the end of this block. The reload and the change of tab must stay
            // inside it, while the checks come after the block, once it is gone. The window was
            // resized before it was made.
            LateFrames late(view.get());
            QJsonObject renovated = record;
            renovated.insert("nom", "Salle Akwaba rénovée");
            renovated.remove("superficie");
            renovated.remove("cautionMontant");
            renovated.insert("description", "Salle rénovée, jardin agrandi.");
            description = renovated.value("description").toString();
            // Most of the fifty old answers are still waiting and would be served first. Without
            // this the reload would bring the old record again.
            server.reset();
            server.script("GET", "/vovad/espaces/e5", 200, renovated, 50);
            EspacesUi::reloadDetail(QStringLiteral("e5"));
            QTRY_VERIFY(ui->showsText(QStringLiteral("Salle Akwaba rénovée")));
            ui->click(QStringLiteral("tab_Infos"));
        } else {
            ui->click(QStringLiteral("tab_Calendrier"));
            QTRY_VERIFY(ui->isShown(QStringLiteral("calendarDay_1")));
            const QString month = textOf(QStringLiteral("calendarTitle"));
            // Made only once the calendar is shown, since getting there needs ordinary frames. The
            // change, the resize and the click on Infos all happen before it goes out of scope.
            LateFrames late(view.get());
            if (change == QLatin1String("theme")) {
                AppColors::setIsDark(!AppColors::isDark());
                // Read after the switch, so it is the new theme's colour. Waiting for the title to
                // take it shows that the change has reached the calendar before the window is
                // resized.
                const QColor text = QColor::fromRgba(AppColors::current().textPrimary);
                QTRY_COMPARE(ui->item(QStringLiteral("calendarTitle"))->property("color").value<QColor>(),
                             text);
            } else {
                ui->click(QStringLiteral("calendarNext"));
                // Compared with the title kept beforehand, not with a month's name, so the test
                // does not depend on the day it runs.
                QTRY_VERIFY(textOf(QStringLiteral("calendarTitle")) != month);
                // Its days are made, not yet placed: that waits for a frame.
                QTRY_VERIFY(ui->item(QStringLiteral("calendarDay_1")));
            }
            resizeWindow(400);
            ui->click(QStringLiteral("tab_Infos"));
        }
        // Normally the first record's description, but the new one in the reload row. That row
        // also waits for the deposit to go: its 100000 was in the old record and is not in the new
        // one.
        QTRY_VERIFY(ui->showsText(description));
        if (change == QLatin1String("reload"))
            QTRY_VERIFY(!ui->showsText(QStringLiteral("100 000 FCFA")));
        // The theme row leaves the theme switched. Setting it outright, not toggling it, gives the
        // same state after every row.
        AppColors::setIsDark(true);
        resizeWindow(1280);
        ui->click(QStringLiteral("tab_Calendrier"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("calendarDay_1")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Bloquer des dates")));
        closeDetail();
    }

    // Opening a space asks for that space only: no request leaves before
    // its id is known.
    void openingASpaceAsksForItAlone() {
        // The comparison below covers the whole log, so the requests of earlier tests must not be
        // in it.
        server.reset();
        server.script("GET", "/vovad/espaces/e7", 200, QJsonObject{{"id", "e7"}, {"nom", "Jardin Akwaba"}});
        server.script("GET", "/vovad/espaces/e7/calendrier", 200, calendrierVide(), 5);
        openDetail("e7", "Jardin Akwaba");
        QTRY_VERIFY(ui->isShown(QStringLiteral("detailTabs")));
        ui->click(QStringLiteral("tab_Calendrier"));
        QTRY_VERIFY(countOf("GET", "/vovad/espaces/e7/calendrier") >= 1);
        QStringList spaceRequests;
        // The trailing slash keeps out reads of the list itself, yet a request sent with an empty
        // id would match and spoil the comparison. Cutting at "?" drops any query: "/x?a=1"
        // becomes "/x".
        for (const QJsonObject &request : server.requests())
            if (request.value("path").toString().contains(QStringLiteral("/vovad/espaces/")))
                spaceRequests.append(request.value("path").toString().section(u'?', 0, 0));
        // The calendar may be asked for more than once and the order of the two reads is free,
        // hence no duplicates and a sorted list. How often the record itself was read is checked
        // separately: exactly once.
        spaceRequests.removeDuplicates();
        spaceRequests.sort();
        QCOMPARE(spaceRequests, (QStringList{QStringLiteral("/api/v1/vovad/espaces/e7"),
                                             QStringLiteral("/api/v1/vovad/espaces/e7/calendrier")}));
        QCOMPARE(countOf("GET", "/vovad/espaces/e7"), 1);
        ui->click(QStringLiteral("tab_Infos"));
        closeDetail();
    }

    // A listing goes online, a refusal leaves it offline and reloads
    // nothing, and it comes off again; the switch shows the record.
    void marketplaceSwitch() {
        QJsonObject listing{{"id", "z1"},
                            {"nom", "Villa Lagune"},
                            {"canal", "zelka"},
                            {"type", "villa"},
                            {"commune", "Marcory"},
                            {"capaciteMax", 120},
                            {"visibleSurZelka", false},
                            {"photos", photos(2)}};
        server.script("GET", "/vovad/espaces/z1", 200, listing);
        server.script("GET", "/vovad/espaces/z1/calendrier", 200, calendrierVide(), 5);
        openDetail("z1", "Villa Lagune");
        QTRY_VERIFY(ui->isShown(QStringLiteral("visibilitySwitch")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Annonce hors ligne")));
        QVERIFY(!ui->showsText(QStringLiteral("Espace de gestion interne")));
        // Looked up once and used through both reloads, so the screen has to keep this same item
        // when the record is read again.
        QQuickItem *toggle = ui->item(QStringLiteral("visibilitySwitch"));
        QVERIFY2(toggle, "no item visibilitySwitch");

        // Refused: the error snack bar, the switch stays off, no reload.
        const int reads = countOf("GET", "/vovad/espaces/z1");
        // The answer is held back for a moment so that the switch can be seen disabled while the
        // request is under way. An immediate answer could enable it again between two polls.
        server.script("PUT", "/vovad/espaces/z1", 422,
                      QJsonObject{{"message", "Ajoutez une formule avec un prix"}}, 1, 300);
        ui->click(QStringLiteral("visibilitySwitch"));
        QTRY_VERIFY(!toggle->isEnabled());
        QTRY_VERIFY(
            snackShows(QStringLiteral("Erreur : ApiException(422): Ajoutez une formule avec un prix")));
        QCOMPARE(snackTone(), QStringLiteral("error"));
        QCOMPARE(server.lastBody("PUT", "/vovad/espaces/z1"), QJsonObject({{"visibleSurZelka", true}}));
        QVERIFY(!toggle->property("checked").toBool());
        QTRY_VERIFY(toggle->isEnabled());
        // An absence cannot be polled for. A reload sent by mistake gets this long to reach the
        // log before the count is compared.
        QTest::qWait(200);
        QCOMPARE(countOf("GET", "/vovad/espaces/z1"), reads);
        hideSnack();

        // Accepted: the record is read again and says it is online.
        listing.insert("visibleSurZelka", true);
        // The PUT answers with an empty object, so the new state can only come from the read that
        // follows. That read's answer is scripted before the click because it may leave as soon as
        // the PUT returns.
        server.script("PUT", "/vovad/espaces/z1", 200, QJsonObject{});
        server.script("GET", "/vovad/espaces/z1", 200, listing);
        ui->click(QStringLiteral("visibilitySwitch"));
        QTRY_VERIFY(snackShows(QStringLiteral("Visible sur Zelka")));
        QCOMPARE(snackTone(), QStringLiteral("success"));
        QTRY_VERIFY(toggle->property("checked").toBool());
        QTRY_VERIFY(ui->showsText(QStringLiteral("Annonce en ligne sur Zelka")));
        QCOMPARE(countOf("GET", "/vovad/espaces/z1"), reads + 1);
        grabThemes(QStringLiteral("detail-listing-online"));
        hideSnack();

        listing.insert("visibleSurZelka", false);
        server.script("PUT", "/vovad/espaces/z1", 200, QJsonObject{});
        server.script("GET", "/vovad/espaces/z1", 200, listing);
        ui->click(QStringLiteral("visibilitySwitch"));
        QTRY_VERIFY(snackShows(QStringLiteral("Retiré de Zelka")));
        QCOMPARE(snackTone(), QStringLiteral("muted"));
        QCOMPARE(server.lastBody("PUT", "/vovad/espaces/z1"), QJsonObject({{"visibleSurZelka", false}}));
        QTRY_VERIFY(!toggle->property("checked").toBool());
        hideSnack();

        // Closed while the change is on its way: nothing shows afterwards.
        server.script("PUT", "/vovad/espaces/z1", 200, QJsonObject{}, 1, 600);
        ui->click(QStringLiteral("visibilitySwitch"));
        closeDetail();
        // Twice the delay of the answer, so it has certainly arrived when the snack bar is
        // checked. Checked sooner, the test would pass without having shown anything.
        QTest::qWait(1200);
        QVERIFY(!snackShows(QStringLiteral("Visible sur Zelka")));
    }

    // Full galleries warn and open no picker; a listing with room for two
    // sends only the first two picked; refusals warn with the last reason.
    void photoLimitWarnings_data() {
        QTest::addColumn<QString>("canal");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("warning");
        QTest::newRow("listing with 12 photos") << "zelka" << 12 << "Maximum 12 photos par annonce Zelka.";
        QTest::newRow("management space with 5 photos")
            << "app" << 5
            << "Maximum 5 photos pour un espace de gestion. La galerie de 12 photos est réservée aux "
               "annonces Zelka.";
    }
    void photoLimitWarnings() {
        QFETCH(QString, canal);
        QFETCH(int, count);
        QFETCH(QString, warning);
        // Gives each row a space of its own. No upload was ever sent to "full_zelka" or "full_app"
        // before, so the count of POSTs can be compared with 0 directly.
        const QString id = QStringLiteral("full_") + canal;
        server.script(
            "GET", "/vovad/espaces/" + id, 200,
            QJsonObject{{"id", id}, {"nom", "Pleine"}, {"canal", canal}, {"photos", photos(count)}});
        server.script("GET", "/vovad/espaces/" + id + "/calendrier", 200, calendrierVide(), 5);
        openDetail(id, "Pleine");
        QTRY_VERIFY(ui->isShown(QStringLiteral("addPhotoTile")));
        // Dialogs opened by earlier tests are in this list too, so only its growth counts.
        const int asked = int(files->calls.size());
        ui->click(QStringLiteral("addPhotoTile"));
        QTRY_VERIFY(snackShows(warning));
        QCOMPARE(snackTone(), QStringLiteral("warning"));
        QCOMPARE(snackColour(), AppColors::warning());
        QTest::qWait(200);
        QCOMPARE(int(files->calls.size()), asked);
        QCOMPARE(countOf("POST", "/vovad/espaces/" + id + "/photos"), 0);
        grabThemes(QStringLiteral("photo-limit-") + canal);
        hideSnack();
        closeDetail();
    }

    void listingWithTenPhotosTakesTwoMore() {
        // Read on opening and again after each batch of uploads.
        server.script(
            "GET", "/vovad/espaces/z10", 200,
            QJsonObject{{"id", "z10"}, {"nom", "Rooftop"}, {"canal", "zelka"}, {"photos", photos(10)}}, 3);
        server.script("GET", "/vovad/espaces/z10/calendrier", 200, calendrierVide(), 5);
        openDetail("z10", "Rooftop");
        QTRY_VERIFY(ui->isShown(QStringLiteral("addPhotoTile")));
        // Five files for two free places: 12 allowed less the 10 there. The choice stays set, so
        // the second click below gets the same five.
        files->chosen = writeImages(dir, {"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"}, kBlue);
        // One refusal for each file sent, used in this order, which makes "Limite atteinte" the
        // last reason. Two POSTs in all show both that the other three files were dropped and that
        // a refused upload is not tried again.
        server.script("POST", "/vovad/espaces/z10/photos", 413, QJsonObject{{"message", "Trop lourd"}}, 1);
        server.script("POST", "/vovad/espaces/z10/photos", 422, QJsonObject{{"message", "Limite atteinte"}},
                      1);
        const int reads = countOf("GET", "/vovad/espaces/z10");
        ui->click(QStringLiteral("addPhotoTile"));
        QTRY_VERIFY(snackShows(QStringLiteral("0 photo sur 2 ajoutée — Limite atteinte")));
        QCOMPARE(snackTone(), QStringLiteral("warning"));
        QCOMPARE(files->calls.last().value(QStringLiteral("title")).toString(),
                 QStringLiteral("Choisir jusqu'à 2 images"));
        QCOMPARE(countOf("POST", "/vovad/espaces/z10/photos"), 2);
        // Reloaded even though nothing went up.
        QTRY_COMPARE(countOf("GET", "/vovad/espaces/z10"), reads + 1);
        hideSnack();

        // The record read again still has ten photos, so there is room for two once more and the
        // same pick now goes up.
        server.script("POST", "/vovad/espaces/z10/photos", 201, QJsonObject{}, 2);
        ui->click(QStringLiteral("addPhotoTile"));
        QTRY_VERIFY(snackShows(QStringLiteral("2 photo(s) ajoutée(s)")));
        QCOMPARE(snackTone(), QStringLiteral("success"));
        hideSnack();
        closeDetail();
    }

    // Opened on the fourth of five photos; the title and the caption follow
    // the swipe, and an empty caption shows no box.
    void photoViewerFollowsTheSwipe() {
        QJsonArray gallery = photos(5);
        // Taking an element out of a QJsonArray gives a copy, so each changed photo has to be put
        // back with replace(). Index 3 gets a caption, index 2 an empty one.
        QJsonObject fourth = gallery.at(3).toObject();
        fourth.insert("caption", "Terrasse au coucher du soleil");
        gallery.replace(3, fourth);
        QJsonObject third = gallery.at(2).toObject();
        third.insert("caption", "");
        gallery.replace(2, third);
        server.script("GET", "/vovad/espaces/v5", 200,
                      QJsonObject{{"id", "v5"}, {"nom", "Villa"}, {"canal", "zelka"}, {"photos", gallery}});
        server.script("GET", "/vovad/espaces/v5/calendrier", 200, calendrierVide(), 5);
        openDetail("v5", "Villa");
        QTRY_VERIFY(ui->isShown(QStringLiteral("photoThumb_3")));
        ui->click(QStringLiteral("photoThumb_3"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("photoViewer")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("4 / 5")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Terrasse au coucher du soleil")));
        grabThemes(QStringLiteral("photo-viewer"));
        QQuickItem *swipe = ui->item(QStringLiteral("photoSwipe"));
        QVERIFY(swipe);
        // Moves to the third photo by its index, counted from 0, while the title counts from 1:
        // index 2 reads "3 / 5".
        swipe->setProperty("currentIndex", 2);
        QTRY_VERIFY(ui->showsText(QStringLiteral("3 / 5")));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("photoCaption")));
        ui->click(QStringLiteral("backButton"));
        // The viewer must have closed before closeDetail() runs, since both pages are left through
        // an item of the same name.
        QTRY_VERIFY(!ui->isShown(QStringLiteral("photoViewer")));
        closeDetail();
    }

    // The form's strip: five at most, the add tile goes at five and comes
    // back on removal; a sixth is refused with a warning. A file that does
    // not decode as a picture is refused whatever its name says.
    void gestionFormPhotoStrip() {
        Navigator::instance()->push(QStringLiteral("EspaceFormScreen"),
                                    {{"title", "Nouvel espace de gestion"}});
        QTRY_VERIFY(ui->isShown(QStringLiteral("espaceFormScreen")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Photos (0/5)")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Ajouter des\nphotos")));
        grabThemes(QStringLiteral("form-empty"));

        QStringList picked = writeImages(dir, {"a.jpg", "b.jpg", "c.jpg"}, kBlue);
        const QString text = dir.filePath(QStringLiteral("d.jpg"));
        {
            // The inner block closes the file, which writes its content to disk before the form is
            // given the path.
            QFile file(text);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("une liste de courses, pas une photo");
        }
        picked.append(text);
        // The text file is accepted at this stage and counted, as "Photos (4/5)" shows. It is
        // refused only when the space is created. The strip now holds a, b, c and d.jpg at indexes
        // 0 to 3.
        pickFromGallery(picked);
        QTRY_VERIFY(ui->showsText(QStringLiteral("Photos (4/5)")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Ajouter")));

        // Room for one: the dialog is asked for one, and one is kept.
        pickFromGallery(writeImages(dir, {"e.png", "f.jpg"}, kBlue));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Photos (5/5)")));
        QCOMPARE(files->calls.last().value(QStringLiteral("title")).toString(),
                 QStringLiteral("Choisir une image"));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("addPhotosTile")));

        // With the tile gone there is nothing left to click, so the form's own function is called
        // to reach the limit.
        QMetaObject::invokeMethod(ui->item(QStringLiteral("espaceFormScreen")), "addPhotos");
        QTRY_VERIFY(snackShows(QStringLiteral("Maximum 5 photos atteint")));
        QCOMPARE(snackTone(), QStringLiteral("warning"));
        hideSnack();

        ui->type(QStringLiteral("nomField"), QStringLiteral("Salle Akwaba"));
        ui->found(QStringLiteral("typeField"))->setProperty("currentIndex", 0);
        // Setting the index from code does not send `activated`, which a combo box keeps for
        // choices made by the user. It is sent by hand so that the form learns of the choice.
        QMetaObject::invokeMethod(ui->item(QStringLiteral("typeField")), "activated", Q_ARG(int, 0));
        ui->type(QStringLiteral("communeField"), QStringLiteral("Yopougon"));
        ui->type(QStringLiteral("adresseField"), QStringLiteral("Rue des jardins"));
        ui->type(QStringLiteral("capaciteField"), QStringLiteral("80"));
        grabThemes(QStringLiteral("form-filled"));

        // Index 4 is the one image kept from the second pick. The unreadable d.jpg stays at index
        // 3 for the step below.
        ui->tap(QStringLiteral("removePhoto_4"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Photos (4/5)")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("addPhotosTile")));

        const int creations = countOf("POST", "/vovad/espaces");
        ui->click(QStringLiteral("createSpaceButton"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Impossible de lire l'image « d.jpg ».")));
        // The unreadable picture stops the creation before anything is sent: the space must not be
        // created and then lack a photo.
        QCOMPARE(countOf("POST", "/vovad/espaces"), creations);
        // The button took the form to its end: back up to the photos.
        for (QQuickItem *up = ui->item(QStringLiteral("removePhoto_3")); up; up = up->parentItem())
            if (up->inherits("QQuickFlickable"))
                up->setProperty("contentY", 0);
        QTest::qWait(200);
        // Takes out d.jpg, the picture just refused, leaving three readable ones so that the next
        // attempt does reach the server.
        ui->tap(QStringLiteral("removePhoto_3"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Photos (3/5)")));

        // Uploads made by earlier tests are in the log too, so the number is read now and must be
        // the same after the refusal.
        const qsizetype uploads = server.requests(QStringLiteral("/photos")).size();
        server.script("POST", "/vovad/espaces", 409, QJsonObject{{"message", "Ce nom existe déjà"}});
        ui->click(QStringLiteral("createSpaceButton"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Ce nom existe déjà")));
        // The photos go once the space exists, each on its own: for a
        // refused space, none went, in its body or after it.
        QVERIFY(!server.lastBody("POST", "/vovad/espaces").contains("photos"));
        QCOMPARE(server.requests(QStringLiteral("/photos")).size(), uploads);
        grabThemes(QStringLiteral("form-refused"));
        // Nothing of it was saved: leaving asks before it is thrown away.
        ui->click(QStringLiteral("backButton"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("confirmButton")));
        QVERIFY(ui->isShown(QStringLiteral("espaceFormScreen")));
        // The button exists while its dialog is still opening. The tap waits until it has stopped
        // moving, so that it lands on it.
        QVERIFY(ui->waitUntilStill(QStringLiteral("confirmButton")));
        ui->tap(QStringLiteral("confirmButton"));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("espaceFormScreen")));
    }
};

// Runs the private slots in the order they are declared, in one process, with init() before each
// function and each data row. Moving a test changes the state the next one starts from. The class
// is declared in a .cpp file, so its generated moc code has to be included after it.
QTEST_MAIN(EspacesDetailScreensTest)
#include "tst_espaces_detail_screens.moc"
