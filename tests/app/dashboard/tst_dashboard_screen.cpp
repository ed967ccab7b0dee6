/*
 * Drives the whole app against a test server: signs in as an owner, then looks at the dashboard
 * and clicks through it as a user would. ScreenTest supplies the server, the view and the search
 * for items; the functions here script answers, act, and poll until the screen agrees. Qt runs the
 * functions in the order they are declared, and that order matters: the first load has no space,
 * the welcome test creates one, the error test scripts the busy day that the following tests read,
 * and the last one switches the modules off. State left on the server and in the preferences
 * therefore carries over from one function to the next.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickView>
#include <QTest>
#include <array>

#include "await.h"
#include "core/api/api_client.h"
#include "core/features/module_flags.h"
#include "core/navigation/destinations.h"
#include "core/navigation/navigator.h"
#include "core/providers/provider_container.h"
#include "core/storage/device_record_list.h"
#include "core/storage/preferences.h"
#include "core/theme/app_colors.h"
#include "core/theme/formats.h"
#include "core/time/app_clock.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/dashboard/data/dashboard_loading.h"
#include "features/pos/data/pos_sales_events.h"
#include "kit_looks.h"
#include "screen_test.h"
#include "test_server.h"

namespace {

// A text that does not parse gives an empty object and no error, so a typo in a scripted answer
// shows up only as figures missing from the page.
QJsonValue json(const char *text) {
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// The day the app's clock is set to, taken once: a run across midnight
// keeps one day for the clock and the sales it seeds.
QDate testDay() {
    // A static local is set on the first call only, so later calls return the same day even when
    // midnight has passed in between.
    static const QDate day = QDate::currentDate();
    return day;
}

// The hour is a local one, written out in UTC: isoAt(2, 19) is 19:00 local time two days ahead,
// whatever the zone of the machine.
QString isoAt(int daysAhead, int hour) {
    return QDateTime(QDate::currentDate().addDays(daysAhead), QTime(hour, 0))
        .toUTC()
        .toString(Qt::ISODateWithMs);
}
} // namespace

// The owner's home, reached through the main screen the way a user gets there.
class DashboardScreenTest : public ScreenTest {
    Q_OBJECT
  public:
    DashboardScreenTest() : ScreenTest(QStringLiteral("dashboard")) {}

  private:
    // Looked up afresh at every call and not kept, because the screen may have been built again
    // since. Gives null while the screen is not there.
    QObject *dashboard() const {
        QQuickItem *screen = ui->item(QStringLiteral("dashboardScreen"));
        return screen ? screen->findChild<QObject *>(QStringLiteral("dashboardModel")) : nullptr;
    }
    // Empty while there is no model, so a polling check can wait through that moment without
    // touching a null pointer.
    QString dashboardView() const {
        return dashboard() ? dashboard()->property("view").toString() : QString();
    }
    void reload() { QMetaObject::invokeMethod(dashboard(), "refresh"); }
    // A depth of 1 is the main screen alone; each pushed page adds one.
    int depth() const { return ui->found(QStringLiteral("navigator"))->property("depth").toInt(); }

    // Leaves the pushed pages the way a user does, by their back arrows:
    // placeholders included, every page has one.
    void backToDashboard() {
        // Pages are left one at a time, and each turn waits for the depth to fall by exactly one
        // before the next click. The wait on "busy" comes first, so that the click is not made
        // while the navigator is still changing pages. A wait that fails returns from this
        // function only: the loop ends and the test is marked as failed, but the caller carries
        // on.
        while (depth() > 1) {
            const int before = depth();
            QTRY_VERIFY(!ui->found(QStringLiteral("navigator"))->property("busy").toBool());
            QTRY_VERIFY(ui->isShown(QStringLiteral("backButton")));
            ui->click(QStringLiteral("backButton"));
            QTRY_COMPARE(depth(), before - 1);
        }
    }

    // The figures of a busy day, the same on every read.
    void scriptBusyDay() {
        // The numbers are picked for what the tests expect of them. Two bookings today give the
        // plural "événements". The third upcoming booking has no client and an unreadable date,
        // which brings out "Client inconnu" beside "Annulée".
        const QJsonObject dashboard{
            {"totalReservations", 48},
            {"reservationsAujourdhui", QJsonArray{QJsonObject{}, QJsonObject{}}},
            {"prochaines", QJsonArray{QJsonObject{{"client", QJsonObject{{"nom", "Awa Koné"}}},
                                                  {"espace", QJsonObject{{"nom", "Salle Ivoire"}}},
                                                  {"statut", "CONFIRMEE"},
                                                  {"dateDebut", isoAt(2, 19)},
                                                  {"montantTotal", 350000}},
                                      QJsonObject{{"client", QJsonObject{{"nom", "Koffi Yao"}}},
                                                  {"espace", QJsonObject{{"nom", "Jardin Lagune"}}},
                                                  {"statut", "en_attente"},
                                                  {"dateDebut", isoAt(5, 12)},
                                                  {"montantTotal", 180000}},
                                      QJsonObject{{"statut", "annulee"}, {"dateDebut", "bientôt"}}}}};
        server.script("GET", "/vovad/reservations/dashboard", 200, dashboard, 1000);
        server.script("GET", "/vovad/finance/summary", 200,
                      json(R"({"entrees":1250000,"sorties":300000,"net":950000,"enAttente":420000})"), 1000);
        // Three bookings, of which two carry no status: the page is expected to count all three as
        // awaiting confirmation. With the single menu order below, that makes the 4 shown as the
        // number of things to do.
        server.script("GET", "/vovad/reservations", 200,
                      json(R"([{"id":"r1","statut":"OPTION"},{"id":"r2"},{"id":"r3"}])"), 1000);
        server.script("GET", "/vovad/menu/commandes", 200,
                      json(R"([{"table":{"numero":4},"clientNom":" Awa ","espaceId":"e7"}])"), 1000);
    }

    // Expects the dark palette on entry and puts it back on leaving, so a picture taken afterwards
    // is dark as well. The second wait lets the fade back finish before the caller goes on.
    void grabBothThemes(const QString &name) {
        ui->grab(QStringLiteral("dashboard-%1-dark").arg(name));
        AppColors::setIsDark(false);
        QTest::qWait(400); // the colours fade
        ui->grab(QStringLiteral("dashboard-%1-light").arg(name));
        AppColors::setIsDark(true);
        QTest::qWait(400);
    }

    // Walks the visual children and not the QObject ones, as an item made by a repeater or a view
    // need not be found by findChild() from the item that shows it. Goes depth first, counts the
    // starting item itself, and returns null when no name matches.
    static QQuickItem *visualChild(QQuickItem *item, const QString &name) {
        if (item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems())
            if (QQuickItem *found = visualChild(child, name))
                return found;
        return nullptr;
    }

    // Sheets live in the window's overlay, outside the screens' tree.
    QObject *sheet(const QString &name) const {
        // Searches by QObject ownership, which still links a sheet to the screen it is declared in
        // although it is drawn elsewhere. Null when the screen owns nothing of that name.
        return ui->found(QStringLiteral("dashboardScreen"))->findChild<QObject *>(name);
    }
    void clickInSheet(QObject *popup, const QString &name) {
        // The content is reached through the popup's property because the popup itself is no item
        // and has no visual children.
        auto *content = popup->property("contentItem").value<QQuickItem *>();
        QQuickItem *target = content ? visualChild(content, name) : nullptr;
        QVERIFY2(target, qPrintable(QStringLiteral("no item ") + name));
        // The click goes to the window, so the middle of the item is turned from its own
        // coordinates into the scene's. An item 200 by 40 placed at (100, 300) is clicked at (200,
        // 320).
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
    }

  private slots:
    // The steps build on one another: the server must run before an owner can be registered, the
    // clock is set before the app opens, and the slow answer is scripted before the login that
    // sets off the first load.
    void initTestCase() {
        QVERIFY2(startServer(), qPrintable(failure));
        QVERIFY2(registerOwner(), qPrintable(failure));
        // Today at 19:00, with one sale: the evening card shows.
        AppClock::set([] { return QDateTime(testDay(), QTime(19, 0)); });
        // Sold at 9:30 on the day of the clock and not cancelled, so it counts among today's sales
        // when the app believes it is 19:00.
        const QJsonObject sale{{"id", "v1"},
                               {"createdAt", QDateTime(testDay(), QTime(9, 30)).toString(Qt::ISODateWithMs)},
                               {"total", 12500},
                               {"lignes", QJsonArray()},
                               {"annule", false}};

        QVERIFY2(openApp(QStringLiteral("loginScreen")), qPrintable(failure));
        retryAtOnce();

        // The first load is slow, slower than the steps that look at the
        // loading view take on a busy machine: that view shows meanwhile.
        server.script("GET", "/vovad/reservations/dashboard", 200, json("{}"), 1, deadline(3000));
        QVERIFY2(signInThroughLogin(), qPrintable(failure));
        // Written after the login, since the record is filed under the account the preferences
        // then name. The time given last must be that of the sale, 9:30, and not the moment of
        // writing.
        const DeviceRecordList ventes(QStringLiteral("pos_ventes_default"), QStringLiteral("illisible"));
        // Placed in time by its checkout time, as the app stores a sale.
        await(ventes.putAt(
            Preferences::instance().account(), QStringLiteral("v1"), sale,
            QDateTime(testDay(), QTime(9, 30)).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))));
    }

    // Hands the clock an empty function in place of the fixed evening, once the last test has run.
    void cleanupTestCase() { AppClock::set({}); }

    // Every function starts on the home destination, no page above it and
    // no sheet or menu open, however the one before ended.
    void init() {
        // Qt calls this before each data row as well, and does not run the test function when it
        // fails. The pages are left first, because the side bar belongs to the main screen below
        // them.
        QVERIFY2(backTo(QStringLiteral("mainScreen")), qPrintable(failure));
        QVERIFY2(showDestination(QStringLiteral("Accueil"), QStringLiteral("dashboardScreen")),
                 qPrintable(failure));
    }

    // Has to be the first test: it needs the slow first load still under way, and an organisation
    // that has no space yet.
    void loadingViewTurnsIntoTheTimeOutViewAndStaysUntilTheAnswer() {
        QTRY_VERIFY(ui->isShown(QStringLiteral("dashboardLoading")));
        auto *loading = ui->found(QStringLiteral("dashboardLoading"))
                            ->findChild<DashboardLoading *>(QStringLiteral("dashboardLoadingModel"));
        QVERIFY(loading);
        // The caption is the model's. Its own timer turns it every 3 s, which
        // a busy machine may already have seen: a turn taken by hand is
        // checked before the event loop runs again and the timer can step in.
        QVERIFY(ui->showsText(loading->caption()));
        ui->grab(QStringLiteral("dashboard-loading"));
        const QStringList &captions = DashboardLoading::captions();
        // The turn may start from whichever caption is showing, so the expected one is worked out
        // and wraps round: with three captions, index 2 is followed by (2 + 1) % 3 = 0.
        const int next = (loading->captionIndex() + 1) % int(captions.size());
        loading->advanceCaption();
        QVERIFY(ui->showsText(captions.at(next)));
        // Called by hand to spare the 30 seconds of the real timer.
        loading->timeOut();
        QTRY_VERIFY(ui->isShown(QStringLiteral("dashboardTimeout")));
        QTRY_VERIFY(ui->showsText(QStringLiteral(
            "Le serveur met trop de temps à répondre.\nRender se réveille, veuillez réessayer.")));
        ui->grab(QStringLiteral("dashboard-timeout"));
        // The late answer still replaces it: no space yet, so the welcome view.
        QTRY_VERIFY_WITH_TIMEOUT(ui->isShown(QStringLiteral("dashboardWelcome")), 10000);
    }

    void anOrganisationWithoutSpaceIsWelcomed() {
        QTRY_VERIFY(ui->showsText(QStringLiteral("Bienvenue, Awa !")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Créer mon premier espace")));
        grabBothThemes(QStringLiteral("welcome"));
        // The narrow layout is shown for one picture, then the width goes back to 1280, which the
        // following tests take for granted.
        view->resize(400, 800);
        QTest::qWait(50);
        ui->grab(QStringLiteral("dashboard-welcome-narrow"));
        view->resize(1280, 800);

        ui->click(QStringLiteral("createFirstSpaceButton"));
        QTRY_COMPARE(depth(), 2);
        // The space is created straight on the server and not through the form, so the app knows
        // nothing of it until the page reads again. The view turning to "page" after the pop shows
        // that coming back from the form does set off that reading. The tests that follow need
        // this space.
        server.call("POST", QStringLiteral("/vovad/espaces"), QJsonObject{{"nom", "Salle Ivoire"}}, token);
        Navigator::instance()->pop(); // the form closes after saving
        QTRY_COMPARE(dashboardView(), QStringLiteral("page"));
    }

    void aFailedLoadShowsTheErrorViewAndRetries() {
        // The stored copy of the summary goes first, so that the failing answer finds no earlier
        // figures to fall back on and the error view has to appear.
        await(Preferences::instance().remove(QStringLiteral("apicache_/vovad/finance/summary")));
        server.script("GET", "/vovad/finance/summary", 500, json(R"({"message":"Panne"})"), 11);
        reload();
        QTRY_VERIFY_WITH_TIMEOUT(ui->isShown(QStringLiteral("dashboardError")), 10000);
        QTRY_VERIFY(ui->showsText(QStringLiteral("Erreur de chargement")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Vérifiez votre connexion et réessayez.")));
        ui->grab(QStringLiteral("dashboard-error"));
        // Scripted before the click, so that the retry already reads the busy day. The figures
        // stay in place for the tests after this one.
        scriptBusyDay();
        ui->click(QStringLiteral("retryButton"));
        QTRY_COMPARE(dashboardView(), QStringLiteral("page"));
    }

    void theDayAtAGlance() {
        QTRY_VERIFY(ui->showsText(QStringLiteral("Bonjour, Awa 👋")));
        // The expected date comes from the app's clock and not from the machine's, and so matches
        // the page even when the run passes midnight.
        QTRY_VERIFY(ui->showsText(Formats::formatDate(AppClock::now(), QStringLiteral("EEEE d MMMM"))));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Bilan du soir")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("1 vente aujourd'hui — voir le détail")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("3 réservations à confirmer")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Reçues via vos liens de réservation")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("1 commande menu en attente")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Table 4 · Awa")));
        // Three bookings and one menu order: 3 + 1 = 4. Orders and bookings are added up, while
        // today's sale is not part of it.
        QTRY_COMPARE(ui->found(QStringLiteral("todoCount"))->property("text").toString(),
                     QStringLiteral("4"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("événements")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Awa Koné")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Client inconnu")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Annulée")));
        // The upcoming cards stand one under the other, each as tall as its
        // tint box and its lines (they once had no height and overlapped).
        for (int i = 0; i < 2; ++i) {
            // Three upcoming bookings make two pairs of neighbours, 0 with 1 and 1 with 2, hence
            // the two turns.
            const QString cardName = QStringLiteral("upcomingReservation_%1").arg(i);
            const QString nextName = QStringLiteral("upcomingReservation_%1").arg(i + 1);
            QTRY_VERIFY(ui->item(cardName) && ui->item(nextName));
            QQuickItem *card = ui->item(cardName);
            QQuickItem *next = ui->item(nextName);
            // The least height works out at 42 + 2 * 14 = 70. A card at y = 0 that is 70 high then
            // needs its neighbour at 70 or lower down. The checks poll because heights and
            // positions settle only once the layout has run.
            QTRY_VERIFY(card->height() >= 42 + 2 * 14);
            QTRY_VERIFY2(next->y() >= card->y() + card->height(), qPrintable(QString::number(i)));
        }
        // Today's sale counts on the "Caisse" shortcut.
        QTRY_COMPARE(ui->found(QStringLiteral("shortcutCount"))->property("text").toString(),
                     QStringLiteral("1"));
        grabBothThemes(QStringLiteral("wide"));
        QQuickItem *page = ui->item(QStringLiteral("dashboardFlick"));
        QVERIFY2(page, "no item dashboardFlick");
        // Scrolls to the very end: a page 2000 high in a view of 800 stops at 1200.
        page->setProperty("contentY", page->property("contentHeight").toReal() - page->height());
        QTest::qWait(50);
        ui->grab(QStringLiteral("dashboard-wide-bottom-dark"));
        // The top of a Flickable with a margin lies at minus that margin, not at 0; setting 0
        // would hide the space above the first card.
        page->setProperty("contentY", -page->property("topMargin").toReal());
        view->resize(400, 800);
        QTest::qWait(50);
        grabBothThemes(QStringLiteral("narrow"));
        page->setProperty("contentY", 700);
        QTest::qWait(50);
        ui->grab(QStringLiteral("dashboard-narrow-middle-dark"));
        page->setProperty("contentY", -page->property("topMargin").toReal());
        view->resize(1280, 800);
    }

    // Every control of the main screens gives a screen reader a name to
    // read, the side bar's and the page's alike.
    void everyControlHasAName_data() {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("screen");
        QTest::newRow("Accueil") << "Accueil"
                                 << "dashboardScreen";
        QTest::newRow("Caisse") << "Caisse"
                                << "posHomeScreen";
        QTest::newRow("Réservations") << "Réservations"
                                      << "reservationsScreen";
        QTest::newRow("Espaces") << "Espaces"
                                 << "espacesScreen";
    }

    void everyControlHasAName() {
        QFETCH(QString, destination);
        QFETCH(QString, screen);
        // Side bar entries are named "side_" followed by their label, so the label in the table
        // serves both as row name and as target.
        ui->click(QStringLiteral("side_") + destination);
        QTRY_VERIFY(ui->isShown(screen));
        // The home screen shows before its figures have arrived. Waiting for the first booking
        // makes the check cover the filled page and not a loading view.
        if (destination == u"Accueil")
            QTRY_VERIFY(ui->isShown(QStringLiteral("upcomingReservation_0")));
        // The faults are gathered first and judged last: the way back home comes in between, so a
        // failing row still leaves the app on its home destination.
        const QStringList faults = readerFaults();
        ui->click(QStringLiteral("side_Accueil"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("dashboardScreen")));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // A sale changes the count on the "Caisse" shortcut and nothing else:
    // the page keeps its cards (rebuilding them all took the UI thread
    // 3 ms at every sale, and each reload starting did it again).
    void aSaleRedrawsItsCountAndKeepsTheCards() {
        QTRY_COMPARE(ui->found(QStringLiteral("shortcutCount"))->property("text").toString(),
                     QStringLiteral("1"));
        // A QPointer turns null when its item is destroyed. Comparing plain addresses could be
        // fooled by a new card built where the old one lay; here a destroyed card fails the
        // comparison in any case.
        const QPointer<QQuickItem> shortcut = ui->item(QStringLiteral("shortcut_Caisse"));
        const QPointer<QQuickItem> figure = ui->item(QStringLiteral("figure_Revenus du mois"));
        QVERIFY(shortcut && figure);
        const DeviceRecordList ventes(QStringLiteral("pos_ventes_default"), QStringLiteral("illisible"));
        const QDateTime at(testDay(), QTime(10, 15));
        // This sale has no "annule" field at all, unlike the first one, and must count all the
        // same.
        await(ventes.putAt(Preferences::instance().account(), QStringLiteral("v2"),
                           QJsonObject{{"id", "v2"},
                                       {"createdAt", at.toString(Qt::ISODateWithMs)},
                                       {"total", 3000},
                                       {"lignes", QJsonArray()}},
                           at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))));
        // The record is stored before the signal is given, since the count is read again on that
        // signal and must find the new sale.
        PosSalesEvents::instance().notify();
        QTRY_COMPARE(ui->found(QStringLiteral("shortcutCount"))->property("text").toString(),
                     QStringLiteral("2"));
        QCOMPARE(ui->item(QStringLiteral("shortcut_Caisse")), shortcut.data());
        QCOMPARE(ui->item(QStringLiteral("figure_Revenus du mois")), figure.data());
        QVERIFY(shortcut && figure);
        // Taken back out, so the tests after this one see the day they expect.
        await(ventes.remove(Preferences::instance().account(), QStringLiteral("v2")));
        PosSalesEvents::instance().notify();
        QTRY_COMPARE(ui->found(QStringLiteral("shortcutCount"))->property("text").toString(),
                     QStringLiteral("1"));
    }

    // The dashboard's scan menu, open, in both palettes and both layouts:
    // the palette's card, every entry whole and inside the window.
    void scanMenuFollowsThePalette_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::newRow("dark, 1280") << true << 1280;
        QTest::newRow("light, 1280") << false << 1280;
        QTest::newRow("dark, 400") << true << 400;
        QTest::newRow("light, 400") << false << 400;
    }

    void scanMenuFollowsThePalette() {
        QFETCH(bool, dark);
        QFETCH(int, width);
        // Width and palette are set before the menu opens, so it is laid out and coloured for the
        // row from the start. Both are put back at the end of the function.
        view->resize(width, 800);
        AppColors::setIsDark(dark);
        QTRY_VERIFY(ui->isShown(QStringLiteral("qrButton")));
        QTest::qWait(300); // the colours fade in
        ui->click(QStringLiteral("qrButton"));
        // The menu is looked up as an object owned by its button, for it is a popup and has no
        // place among the button's visual children.
        QObject *menu = ui->found(QStringLiteral("qrButton"))->findChild<QObject *>(QStringLiteral("qrMenu"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        const QRectF window(QPointF(0, 0), QSizeF(view->size()));
        for (const QString name : {"qrOrdersEntry", "qrGateEntry"}) {
            QQuickItem *entry = ui->anyItem(name);
            QVERIFY(entry);
            auto *text = entry->property("contentItem").value<QQuickItem *>();
            QVERIFY2(!text->property("truncated").toBool(), qPrintable(name));
            // Polled, unlike the check on truncation, because the colour may still be fading when
            // the menu counts as opened.
            QTRY_COMPARE(text->property("color").value<QColor>(), AppColors::textPrimary());
            // The whole rectangle must lie inside the window, so an entry cut by even a part of
            // its width at 400 fails.
            QVERIFY(window.contains(entry->mapRectToScene(QRectF(0, 0, entry->width(), entry->height()))));
        }
        auto *card = menu->property("background").value<QQuickItem *>();
        // One pixel is sampled 4 in from the right edge at mid-height: on a card 200 by 100, the
        // point (196, 50) of the card, then turned into window coordinates.
        const QPoint inside = card->mapToScene(QPointF(card->width() - 4, card->height() / 2)).toPoint();
        // Drawn once the palette's fade is over.
        QTRY_COMPARE(QColor(view->grabWindow().pixel(inside)).rgb(), AppColors::card().rgb());
        ui->grab(QStringLiteral("scan-menu-%1-%2").arg(dark ? "dark" : "light").arg(width));
        // Escape is also a key that could take a page back, hence the look at the depth once the
        // menu has gone.
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!menu->property("visible").toBool());
        // Escape closed the menu only: the page stays.
        QCOMPARE(depth(), 1);
        AppColors::setIsDark(true);
        view->resize(1280, 800);
        QTest::qWait(300);
    }

    // Each card and shortcut leads where it says, tapped or pressed by a
    // screen reader that finds it by the name it reads.
    void cardsLeadWhereTheySay_data() {
        QTest::addColumn<QString>("card");  // what a finger taps
        QTest::addColumn<QString>("name");  // what a reader presses
        QTest::addColumn<QString>("leads"); // the page pushed, or the destination chosen
        // Each entry gives the item's name, the text a screen reader reads, and the goal. The
        // names hold counts, "3 réservations à confirmer" for one, so they depend on the busy day
        // scripted earlier.
        const QList<std::array<const char *, 3>> cards{
            {"todoOrders", "1 commande menu en attente", "push:MenuCommandesScreen"},
            {"todoReservations", "3 réservations à confirmer", "destination:2"},
            {"bilanDuSoirCard", "Bilan du soir", "push:BilanScreen"},
            {"stepCaisse", "Configurer votre caisse", "destination:1"},
            {"stepReservation", "Créer une réservation", "destination:2"}};
        // Each card yields two rows. An empty name tells the test to tap the card; a filled one
        // tells it to press through the reader, by that name alone.
        for (const auto &[card, name, leads] : cards) {
            QTest::addRow("%s tapped", card) << card << QString() << leads;
            QTest::addRow("%s pressed by a reader", card) << card << QString::fromUtf8(name) << leads;
        }
        // Tapped only: this row has no counterpart pressed by a reader.
        QTest::newRow("profile tapped") << "profileButton" << QString() << "push:ProfileScreen";
    }

    void cardsLeadWhereTheySay() {
        QFETCH(QString, card);
        QFETCH(QString, name);
        QFETCH(QString, leads);
        auto *destination = ProviderContainer::current()->notifier<MainTabNotifier>();
        QTRY_VERIFY(ui->isShown(card));
        if (name.isEmpty())
            ui->click(card);
        else
            QVERIFY2(readerPress(name), qPrintable(QStringLiteral("a reader cannot press ") + name));
        // The goal has two forms. "push:" is compared whole with the navigator's last request,
        // while "destination:2" is cut at the colon and its 2 compared with the index of the
        // chosen destination.
        if (leads.startsWith(u"push:")) {
            QTRY_VERIFY(depth() > 1);
            QCOMPARE(Navigator::instance()->lastRequest(), leads);
        } else {
            QTRY_COMPARE(destination->index(), leads.section(u':', 1).toInt());
            // Back to the home destination by hand, as backToDashboard() only takes pushed pages
            // away and does not change the destination.
            destination->setIndex(0);
        }
        if (leads == u"push:ProfileScreen") {
            QTRY_VERIFY(ui->isShown(QStringLiteral("profileScreen")));
            QTRY_VERIFY(ui->showsText(QStringLiteral("Mon profil")));
        }
        backToDashboard();
    }

    void hidingTheGettingStartedCardIsRemembered() {
        QTRY_VERIFY(ui->isShown(QStringLiteral("premiersPasCard")));
        QVERIFY(KitLooks::kitButton(ui->item(QStringLiteral("premiersPasHide"))));
        ui->click(QStringLiteral("premiersPasHide"));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("premiersPasCard")));
        // The card leaving the screen proves only the click. The stored value is what keeps it
        // hidden at the next start, so it is checked on its own.
        QTRY_COMPARE(prefs->stored(QStringLiteral("onboarding_premiers_pas_masque")), QVariant(true));
    }

    void menuShortcutOpensTheOnlySpaceOrAsks() {
        const QString shortcut = QStringLiteral("shortcut_Menu & commandes");
        // The shortcut asks for the spaces at each click, so every case scripts its answer just
        // before clicking. Four cases follow: one space opens its menu at once, several ask which,
        // none asks for a space to be created, and a failed read says so.
        server.script("GET", "/vovad/espaces", 200, json(R"([{"id":12,"nom":"Maquis Le Baobab"}])"));
        ui->click(shortcut);
        QTRY_COMPARE(Navigator::instance()->lastRequest(), QStringLiteral("push:MenuHubScreen"));
        backToDashboard();

        // The second space has no name and is the one picked further down, so a nameless space
        // must be offered and chosen like the others. The ids differ in kind as well: a number in
        // the case above, texts here.
        server.script("GET", "/vovad/espaces", 200, json(R"([{"id":"a","nom":"Salle Ivoire"},{"id":"b"}])"));
        ui->click(shortcut);
        QObject *chooser = sheet(QStringLiteral("spaceChooser"));
        QVERIFY2(chooser, "no spaceChooser");
        QTRY_VERIFY(chooser->property("opened").toBool());
        QCOMPARE(chooser->property("title").toString(), QStringLiteral("Choisir l'espace"));
        ui->grab(QStringLiteral("dashboard-space-chooser"));
        // The last request may still be the push of the first case, to the very same screen.
        // Without a request in between, the comparison after the choice could pass with nothing
        // pushed.
        Navigator::instance()->pop(); // only to move the last request
        clickInSheet(chooser, QStringLiteral("spaceChoice_1"));
        QTRY_VERIFY(!chooser->property("visible").toBool());
        QTRY_COMPARE(Navigator::instance()->lastRequest(), QStringLiteral("push:MenuHubScreen"));
        backToDashboard();

        server.script("GET", "/vovad/espaces", 200, json("[]"));
        ui->click(shortcut);
        QTRY_VERIFY(ui->showsText(QStringLiteral("Créez d'abord un espace pour gérer son menu.")));
        server.script("GET", "/vovad/espaces", 500, json(R"({"message":"Panne"})"));
        ui->click(shortcut);
        QTRY_VERIFY(ui->showsText(QStringLiteral("Impossible de charger vos espaces.")));
    }

    // The page stays built while another destination or a pushed page
    // covers it, and the back end's figures move meanwhile (bookings made,
    // payments recorded, sales sent): coming back into view reads them
    // again, and so does a write the back end took while the page shows.
    void theFiguresAreReadAgainWhenTheyMayHaveChanged() {
        // The reset drops the earlier scripts, so the busy day no longer answers and only the
        // figures given here count. With nothing spent, the net equals the income.
        const auto backEndHolds = [this](int entrees, int aConfirmer) {
            server.reset();
            server.script(
                "GET", "/vovad/finance/summary", 200,
                QJsonObject{{"entrees", entrees}, {"sorties", 0}, {"net", entrees}, {"enAttente", 0}}, 1000);
            QJsonArray options;
            for (int i = 0; i < aConfirmer; ++i)
                options.append(QJsonObject{{"id", QStringLiteral("o%1").arg(i)}, {"statut", "OPTION"}});
            server.script("GET", "/vovad/reservations", 200, options, 1000);
        };
        // Both figures must show, as they come from two different reads. The text is written in
        // the plural, so the count given has to be 2 or more.
        const auto shows = [this](int entrees, int aConfirmer) {
            return ui->showsText(Formats::money(entrees)) &&
                   ui->showsText(QStringLiteral("%1 réservations à confirmer").arg(aConfirmer));
        };
        QTRY_COMPARE(dashboardView(), QStringLiteral("page"));

        // Every round brings new figures, so what an earlier read left on the page can never
        // satisfy a later check.
        backEndHolds(2000000, 5);
        // The control for the rest of the test: the figures have changed but nothing has happened
        // in the app, so the page must still show the old ones. If it read again by itself, the
        // rounds below would prove nothing.
        QTest::qWait(300);
        QVERIFY2(!shows(2000000, 5), "nothing asked the page to read again yet");
        ui->click(QStringLiteral("side_Réservations"));
        // The dashboard has to be seen leaving before it is called back, or there would be no
        // return into view to react to.
        QTRY_VERIFY(!ui->isShown(QStringLiteral("dashboardScreen")));
        ui->click(QStringLiteral("side_Accueil"));
        QTRY_VERIFY_WITH_TIMEOUT(shows(2000000, 5), 10000);

        backEndHolds(3000000, 6);
        ui->click(QStringLiteral("shortcut_Bilan du jour"));
        QTRY_COMPARE(Navigator::instance()->lastRequest(), QStringLiteral("push:BilanScreen"));
        backToDashboard();
        QTRY_VERIFY_WITH_TIMEOUT(shows(3000000, 6), 10000);

        backEndHolds(4000000, 7);
        server.script("POST", "/vovad/finance/transactions", 201, QJsonObject{{"id", "t1"}});
        // Sent through the app's own ApiClient and not by server.call(), which goes past the app:
        // the page can react only to a write that the app itself has made. The dashboard stays in
        // view throughout, so no return can be the cause of the new figures.
        await(ProviderContainer::current()->notifier<ApiClient>()->post(
            QStringLiteral("/vovad/finance/transactions"), QJsonObject{{"montant", 1000}}));
        QTRY_VERIFY_WITH_TIMEOUT(shows(4000000, 7), 10000);
    }

    // Comes last because it leaves every module switched off on the server, and earlier tests need
    // the till and the bookings.
    void shortcutsFollowTheModules() {
        QTRY_VERIFY(ui->isShown(QStringLiteral("shortcut_Calendrier partagé")));
        QJsonObject allOff;
        for (const QString &key : knownFeatureKeys())
            allOff.insert(key, false);
        // The flags change on the server without the app's knowledge, so the provider is
        // invalidated by hand to make it read them again. The status is checked first: a refused
        // change would otherwise look like a screen that does not follow.
        QCOMPARE(server.call("PUT", QStringLiteral("/organization/features"), allOff, token).status, 200);
        ProviderContainer::current()->invalidate(featuresProvider);
        // The destinations are made again: the day's report stays, the till goes.
        QTRY_VERIFY(!ui->isShown(QStringLiteral("shortcut_Caisse")) &&
                    ui->isShown(QStringLiteral("shortcut_Bilan du jour")));
        // Gathers the visible ones among the nine labels in a fixed order. Comparing the whole
        // list catches a shortcut that stayed by mistake, whichever it is.
        const auto shown = [this] {
            QStringList labels;
            for (const QString &label :
                 {"Caisse", "Menu & commandes", "Réservations", "Lien de réservation", "Devis & contrats",
                  "Billetterie", "Contrôle d'accès", "Bilan du jour", "Calendrier partagé"})
                if (ui->isShown(QStringLiteral("shortcut_") + label))
                    labels.append(label);
            return labels;
        };
        QTRY_COMPARE(shown(), QStringList{"Bilan du jour"});
        // Without the till module the first step leads nowhere.
        QMetaObject::invokeMethod(dashboard(), "selectDestination", Q_ARG(QString, "Caisse"));
        // Index 0 is the home destination: asking for one that is no longer there must leave the
        // choice where it was.
        QCOMPARE(ProviderContainer::current()->notifier<MainTabNotifier>()->index(), 0);
    }
};

QTEST_MAIN(DashboardScreenTest)
#include "tst_dashboard_screen.moc"
