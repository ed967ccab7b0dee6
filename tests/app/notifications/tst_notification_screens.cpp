/*
 * Runs the notification pages in one window against a local test back end, with faked preferences,
 * secure storage and connectivity. initTestCase() signs in, creates a reservation, seeds five
 * stored notifications and only then starts the services and the window. The cases share that
 * state and run in declaration order: the second opens the notifications page, the following ones
 * return to it, and the clearing case goes back home, where the booking alert begins. Moving or
 * running one alone changes its starting page.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "await.h"
#include "core/api/api_config.h"
#include "core/api/token_storage.h"
#include "core/navigation/navigator.h"
#include "core/providers/provider_container.h"
#include "core/shell.h"
#include "core/storage/preferences.h"
#include "core/theme/app_colors.h"
#include "core/theme/formats.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/booking_alert/data/booking_alert.h"
#include "features/notifications/data/notifications_notifier.h"
#include "scripted_plugin.h"
#include "stack_host.h"
#include "test_server.h"

namespace {
// A clock that never ticks, which holds the alert's text at 30 s however long the waits and screen
// grabs take.
class StillTicker : public AlertTicker {
  public:
    using AlertTicker::AlertTicker;
    void start() override {}
    void stop() override {}
    bool running() const override { return false; }
};

// Builds one stored notification in the JSON form that the page reads back. The age is counted
// back from now, so relative labels come out the same on each run: 3 * 60 seconds gives "Il y a 3
// min". An empty route is left out of the object, not stored as an empty string.
QJsonObject item(const QString &id, const QString &type, const QString &titre, const QString &message,
                 const QString &route, bool lu, qint64 secondsAgo) {
    QJsonObject o{
        {"id", id},
        {"type", type},
        {"titre", titre},
        {"message", message},
        {"lu", lu},
        {"createdAt", QDateTime::currentDateTime().addSecs(-secondsAgo).toString("yyyy-MM-ddTHH:mm:ss.zzz")}};
    if (!route.isEmpty())
        o.insert("route", route);
    return o;
}
} // namespace

// The bell, the notifications page, the pages its rows open and the booking
// alert, driven in a window the way a user would.
class NotificationScreensTest : public QObject {
    Q_OBJECT
    TestServer server;
    TestServer::Account account;
    // Kept so that cases can read the stored records directly, beside what the page shows.
    FakePreferences *prefs = nullptr;
    // Declared before the host, so it is destroyed after it: the pages go first, while their
    // providers still exist.
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<StackHost> host;
    // Given by the back end at set-up and used in the first row's route.
    QString reservationId;

    ScreenDriver &ui() { return host->ui(); }
    // The stored rows, as one JSON list in row order.
    QString storedText() const {
        // With no records the join is empty and the result is exactly "[]", which the clearing
        // case compares against.
        const QString key = Preferences::instance().storageKey(NotificationsNotifier::kKey);
        return QLatin1Char('[') + prefs->records(key).join(QLatin1Char(',')) + QLatin1Char(']');
    }

    // Opens the page's menu of more actions and picks one entry, clicking the
    // button again if a closing popup swallowed the first click.
    void pickMenuEntry(const QString &entry) {
        // The entry is tested before each click, so an already open menu is not clicked shut.
        // After three tries the check below reports the entry's name.
        for (int attempt = 0; attempt < 3 && !host->shownAnywhere(entry); ++attempt) {
            ui().click(QStringLiteral("moreActionsButton"));
            // The result is dropped on purpose: the loop condition looks again and decides whether
            // another click is needed.
            static_cast<void>(QTest::qWaitFor([&] { return host->shownAnywhere(entry); }, deadline(1500)));
        }
        QVERIFY2(host->shownAnywhere(entry), qPrintable(entry));
        // Menu entries live in a popup, so the click goes through the host, which searches the
        // whole window.
        host->clickAnywhere(entry);
    }

  private slots:
    void initTestCase() {
        QVERIFY2(server.start(), "the local back end did not start");
        // The address and the fakes have to be in place before anything sends a request or reads
        // storage, starting with the token save below.
        ApiConfig::setBaseUrl(server.apiBase());
        prefs = FakePreferences::install();
        FakeSecureStorage::install();
        FakeConnectivity::install();
        // The time in milliseconds keeps the account name new on each run.
        account = server.registerAccount(
            QStringLiteral("cloche%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch()));
        await(TokenStorage::save(account.access, account.refresh));
        // A real record, so that the first row has something to open. Going through a variant
        // yields text whether the back end sends the id as a number or as a string.
        reservationId = server
                            .call("POST", "/vovad/reservations",
                                  {{"reference", "ZR-2041"},
                                   {"clientNom", "Awa Koné"},
                                   {"statut", "OPTION"},
                                   {"montantTotal", 350000},
                                   {"nbInvites", 180}},
                                  account.access)
                            .body.toObject()
                            .value("id")
                            .toVariant()
                            .toString();
        QVERIFY(!reservationId.isEmpty());

        // Newest first, as the page is expected to list them. Ids 5, 4 and 3 are unread, hence a
        // badge of 3, and their routes lead to a reservation, a dispute and a quote. The ages of
        // 20 s, 3 min, 2 h, 26 h and 9 days exercise different time labels.
        const QJsonArray items{
            item("5", "reservation", "Nouvelle demande de réservation", "Salle Ivoire · samedi 19 décembre",
                 "reservation:" + reservationId, false, 20),
            item("4", "litige", "Litige ouvert", "Le client conteste l'acompte de la réservation ZR-1988.",
                 "litige:d7", false, 3 * 60),
            item("3", "devis", "Devis signé", "Mariage Traoré — 1 250 000 FCFA", "devis:q12", false,
                 2 * 3600),
            item("2", "lien", "Lien de réservation créé", "Terrasse du Plateau", "lien", true, 26 * 3600),
            item("1", "systeme", "Bienvenue sur Zelka Ridad 👋",
                 "Vos actions importantes (devis signés, réservations, prospects gagnés…) apparaîtront ici.",
                 "", true, 9 * 86400)};
        // Stored before the container exists, so the notifier finds the rows when it first loads.
        // The compact form matters: later checks search for "lu":false without a space.
        for (const QJsonValue &stored : items)
            prefs->seedRecord(
                Preferences::instance().storageKey(NotificationsNotifier::kKey),
                stored.toObject().value("id").toString(),
                QString::fromUtf8(QJsonDocument(stored.toObject()).toJson(QJsonDocument::Compact)));

        container = std::make_unique<ProviderContainer>();
        // The container is made current before the services are installed and before any page can
        // ask for a provider.
        ProviderContainer::setCurrent(container.get());
        installShellServices(container.get());
        // Both lines prepare the last case: a clock that stands still, and a desktop that says it
        // has no notification service.
        BookingAlert::instance()->setTickerFactory([](QObject *parent) { return new StillTicker(parent); });
        ScriptedPlugin::install(BookingAlert::kChannel)->answers[QStringLiteral("isAvailable")] = false;

        // Last of all, since loading the root creates the bell, which reads the state prepared
        // above.
        host = std::make_unique<StackHost>(QSize(1000, 760));
        QVERIFY2(host->load(), qPrintable(host->errors()));
    }

    void bellCountsUnreadItems() {
        // The badge appears once the stored rows have been loaded, so both checks wait.
        QTRY_VERIFY(ui().isShown(QStringLiteral("notificationBadge")));
        QTRY_COMPARE(ui().found(QStringLiteral("notificationBadgeText"))->property("text").toString(),
                     QStringLiteral("3"));
    }

    void pageListsNewestFirst() {
        ui().click(QStringLiteral("notificationBell"));
        QTRY_VERIFY(ui().isShown(QStringLiteral("notificationsScreen")));
        // Tiles are numbered from 0, so tile 4 is the fifth and oldest row; its presence shows
        // that all five were built.
        QTRY_VERIFY(ui().isShown(QStringLiteral("notificationTile_4")));
        QTRY_VERIFY(ui().showsText(QStringLiteral("Il y a 3 min")));
        QTRY_VERIFY(ui().showsText(QStringLiteral("Il y a 2 h")));
        // The row is 26 hours old, and only whole days are counted.
        QTRY_VERIFY(ui().showsText(QStringLiteral("Il y a 1 j")));
        QTest::mouseMove(&host->view(), QPoint(500, 700)); // no hover tip in the pictures
        QTest::qWait(300);
        ui().grab(QStringLiteral("notifications-dark"));
        // The waits after a theme change or a resize let the picture settle before it is grabbed.
        // Size and theme are put back at the end because the next cases use the same window.
        AppColors::setIsDark(false);
        QTest::qWait(400);
        ui().grab(QStringLiteral("notifications-light"));
        host->view().resize(400, 760);
        QTest::qWait(300);
        ui().grab(QStringLiteral("notifications-narrow-light"));
        host->view().resize(1000, 760);
        AppColors::setIsDark(true);
        QTest::qWait(400);
    }

    void reservationRowOpensTheReservationAndIsRead() {
        // The newest row, id 5, whose route carries the reservation created at set-up.
        ui().click(QStringLiteral("notificationTile_0"));
        QTRY_VERIFY(ui().isShown(QStringLiteral("reservationDetailScreen")));
        QTRY_VERIFY(ui().showsText(QStringLiteral("Awa Koné")));
        QTRY_VERIFY(ui().showsText(QStringLiteral("ZR-2041"))); // the record's reference, as the title
        // Formatted by the app's own function, so the check follows its grouping and currency
        // text.
        QTRY_VERIFY(ui().showsText(Formats::money(350000)));
        QTRY_VERIFY(ui().showsText(QStringLiteral("Client")));
        QTest::qWait(300);
        ui().grab(QStringLiteral("reservation-detail"));
        // Reads the stored record, not the page: opening the row must also save it as read. The
        // row is still the first one, and the write may come after the page is shown, hence the
        // wait.
        QTRY_VERIFY(
            QJsonDocument::fromJson(storedText().toUtf8()).array().first().toObject().value("lu").toBool());
        Navigator::instance()->pop();
        QTRY_VERIFY(ui().isShown(QStringLiteral("notificationsScreen")));
    }

    void missingReservationShowsItsErrorUnderTheGivenTitle() {
        // Pushed directly, since no row has such an id. The reference passed along is the only
        // title available when the record cannot be loaded.
        Navigator::instance()->push(QStringLiteral("ReservationDetailScreen"),
                                    {{"reservationId", "../inconnue"}, {"reference", "Demande Zelka"}});
        QTRY_VERIFY(ui().isShown(QStringLiteral("reservationError")));
        QTRY_VERIFY(ui().showsText(QStringLiteral("Demande Zelka")));
        QTRY_VERIFY(ui().isShown(QStringLiteral("retryButton")));
        // The id reached the back end as one segment of the reservations path.
        QCOMPARE(server.requests(QStringLiteral("/vovad/reservations/../inconnue")).size(), 1);
        // A request here would mean that the ".." had been resolved, stepping out of the
        // reservations path.
        QVERIFY(server.requests(QStringLiteral("/vovad/inconnue")).isEmpty());
        Navigator::instance()->pop();
        QTRY_VERIFY(ui().isShown(QStringLiteral("notificationsScreen")));
    }

    void disputeRowOpensTheDispute() {
        // The id matches the "litige:d7" route of the second row. The reply must be scripted
        // before the click, as the page asks for it on opening.
        server.script(
            "GET", "/host/disputes/d7", 200,
            QJsonObject{{"id", "d7"}, {"number", "LIT-0042"}, {"status", "OPEN"}, {"amountClaimed", 75000}});
        ui().click(QStringLiteral("notificationTile_1"));
        QTRY_VERIFY(ui().isShown(QStringLiteral("disputeDetailScreen")));
        QTRY_VERIFY(ui().showsText(QStringLiteral("LIT-0042")));
        QTRY_VERIFY(ui().isShown(QStringLiteral("demande")));
        QTRY_VERIFY(ui().found(QStringLiteral("demande"))
                        ->property("text")
                        .toString()
                        .contains(Formats::number(75000) + " FCFA"));
        // Read fresh each time: a failure says what the back end said.
        server.script("GET", "/host/disputes/d7", 403,
                      QJsonObject{{"error", QJsonObject{{"message", "Accès refusé à ce litige"}}}});
        // Leaving and coming back is what triggers a second request, now answered by the 403. A
        // page that kept the first reply would still show LIT-0042.
        ui().click(QStringLiteral("backButton"));
        QTRY_VERIFY(ui().isShown(QStringLiteral("notificationsScreen")));
        ui().click(QStringLiteral("notificationTile_1"));
        QTRY_VERIFY(ui().showsText(QStringLiteral("Accès refusé à ce litige")));
        // With no record there is no number to show, so the title falls back to the plain word.
        QTRY_VERIFY(ui().showsText(QStringLiteral("Litige")));
        ui().click(QStringLiteral("backButton"));
        QTRY_VERIFY(ui().isShown(QStringLiteral("notificationsScreen")));
    }

    // The quote's own detail, with the id after "devis:"; this device holds
    // no quote "q12", which the detail says.
    void quoteRowOpensTheQuote() {
        ui().click(QStringLiteral("notificationTile_2"));
        // Home, notifications and the quote's detail: exactly one page was added.
        QTRY_COMPARE(host->depth(), 3);
        QTRY_VERIFY(ui().isShown(QStringLiteral("devisDetailScreen")));
        QTRY_VERIFY(ui().showsText(QStringLiteral("Devis introuvable")));
        ui().click(QStringLiteral("backButton"));
        QTRY_VERIFY(ui().isShown(QStringLiteral("notificationsScreen")));
    }

    // Runs the same menu entry twice, first with a success, then with a server error. Both must
    // end up as text in the same report popup, which is closed between the two so the second
    // report is not mistaken for the first.
    void pushTestReportsWhatTheBackEndSaid() {
        server.script("POST", "/notifications/test", 200,
                      QJsonObject{{"message", "Notification de test envoyée à 1 appareil(s) connecté(s)."},
                                  {"firebaseReady", true},
                                  {"deviceTokens", 1},
                                  {"ok", true}});
        pickMenuEntry(QStringLiteral("testPushItem"));
        QTRY_VERIFY(host->shownAnywhere(QStringLiteral("pushTestReport")));
        // The popup can be visible before its text is filled in, so the text is awaited separately
        // before it is read.
        QTRY_VERIFY(!host->anywhere(QStringLiteral("pushTestReport"))->property("text").toString().isEmpty());
        const QString report = host->anywhere(QStringLiteral("pushTestReport"))->property("text").toString();
        QVERIFY(report.startsWith(QStringLiteral("Notification de test envoyée")));
        // The count comes from deviceTokens in the scripted reply.
        QVERIFY(report.contains(QStringLiteral("Appareils enregistrés : 1")));
        QTest::qWait(300);
        ui().grab(QStringLiteral("notifications-push-test"));
        host->clickAnywhere(QStringLiteral("pushTestOk"));
        QTRY_VERIFY(!host->shownAnywhere(QStringLiteral("pushTestReport")));

        server.script("POST", "/notifications/test", 500, QJsonObject{{"message", "Service indisponible"}});
        pickMenuEntry(QStringLiteral("testPushItem"));
        QTRY_VERIFY(host->shownAnywhere(QStringLiteral("pushTestReport")));
        // On failure the report carries both the status code and the back end's own message.
        QTRY_COMPARE(host->anywhere(QStringLiteral("pushTestReport"))->property("text").toString(),
                     QStringLiteral("Erreur : ApiException(500): Service indisponible"));
        host->clickAnywhere(QStringLiteral("pushTestOk"));
        QTRY_VERIFY(!host->shownAnywhere(QStringLiteral("pushTestReport")));
        // Lets the closing popup finish, so that it does not swallow the next case's first click.
        QTest::qWait(300);
    }

    void readingAllThenClearing() {
        NotifDraft draft{QStringLiteral("Prospect gagné"), QStringLiteral("Hôtel Ivoire"),
                         NotifType::prospect, QStringLiteral("prospect:p3")};
        // Adds an unread row through the app's own entry point, which guarantees that marking all
        // as read has something to change.
        pousserNotif(container.get(), draft);
        QTRY_VERIFY(storedText().contains(QStringLiteral(R"("lu":false)")));
        QTRY_VERIFY(ui().showsText(QStringLiteral("Prospect gagné")));
        ui().click(QStringLiteral("markAllReadButton"));
        // Waits until no stored record is unread, which covers every row and not just the new one.
        QTRY_VERIFY(!storedText().contains(QStringLiteral(R"("lu":false)")));
        pickMenuEntry(QStringLiteral("clearAllItem"));
        QTRY_VERIFY(ui().isShown(QStringLiteral("notificationsEmpty")));
        QTRY_VERIFY(ui().showsText(QStringLiteral("Aucune notification")));
        // The empty page alone would not prove that the stored records were removed as well.
        QTRY_COMPARE(storedText(), QStringLiteral("[]"));
        QTest::qWait(300);
        ui().grab(QStringLiteral("notifications-empty"));
        ui().click(QStringLiteral("backButton"));
        QTRY_VERIFY(ui().isShown(QStringLiteral("homePage")));
        // Checked at once on the way back: with no rows left, the bell must carry no badge.
        QVERIFY(!ui().isShown(QStringLiteral("notificationBadge")));
    }

    void bookingAlertTakesTheWindow() {
        // Counts runs of the callback, so that a double call would show as 2.
        int opened = 0;
        BookingAlert::instance()->present(QStringLiteral("Nouvelle demande de réservation"),
                                          QStringLiteral("Salle Ivoire · samedi 19 décembre · 180 invités"),
                                          [&opened] { ++opened; });
        QTRY_VERIFY(ui().isShown(QStringLiteral("bookingAlertScreen")));
        // Still 30 s because the ticker installed at set-up never fires.
        QTRY_VERIFY(ui().showsText(QStringLiteral("Le client attend votre réponse · sonnerie 30 s")));
        // The plug-in reports the service as unavailable, so the alert relies on the window alone.
        QVERIFY(!BookingAlert::instance()->desktopNotified());
        QTest::qWait(500);
        ui().grab(QStringLiteral("booking-alert"));
        host->view().resize(400, 760);
        QTest::qWait(300);
        ui().grab(QStringLiteral("booking-alert-narrow"));
        host->view().resize(1000, 760);
        // Answering runs the callback, ends the alert and closes its page, which uncovers the home
        // page left by the previous case.
        ui().click(QStringLiteral("alertOpenButton"));
        QTRY_VERIFY(!BookingAlert::instance()->showing());
        QCOMPARE(opened, 1);
        QTRY_VERIFY(ui().isShown(QStringLiteral("homePage")));
    }
};

// Runs the private slots in the order they are declared, which the cases above depend on.
QTEST_MAIN(NotificationScreensTest)
#include "tst_notification_screens.moc"
