/*
 * Drives PushService from both sides: a local back end records the device registrations, while a
 * scripted plugin takes the place of the native push client, notes the calls made to it and emits
 * message events. The server runs for the whole suite, and init() signs in and renews the plugins,
 * the PushService state and the container before each case. A live case starts the service, emits
 * an event and then polls the notification list, the booking alert or the recorded screen
 * requests, because handling ends later on the event loop. cleanup() closes an open alert, since
 * BookingAlert is shared by all cases.
 */
#include <QJsonObject>
#include <QTest>

#include "await.h"
#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/token_storage.h"
#include "core/navigation/navigator.h"
#include "core/platform/plugin_registry.h"
#include "core/providers/provider_container.h"
#include "core/session/session.h"
#include "core/storage/device_record_list.h"
#include "core/storage/preferences.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/booking_alert/data/booking_alert.h"
#include "features/notifications/data/notifications_notifier.h"
#include "features/notifications/data/push_service.h"
#include "scripted_plugin.h"
#include "test_server.h"

namespace {
// Stands for the money feature's dispute counters: counts its loads.
int g_disputeCountLoads = 0;
// The service has no way to refer to this object, so a reload can reach it only through the
// provider name. That text must stay equal to the one the service uses.
const ProviderDef disputeCounters(QStringLiteral("hostDisputeCountProvider"),
                                  [](ProviderRef &) -> QCoro::Task<QVariant> {
                                      ++g_disputeCountLoads;
                                      co_return QVariantMap{{QStringLiteral("open"), 1}};
                                  });

// The notification part is left out when empty, so a case can send a message that carries data
// alone. The messageId is the same for every message built here.
QVariantMap message(const QVariantMap &data, const QVariantMap &notification = {}) {
    QVariantMap m{{QStringLiteral("messageId"), QStringLiteral("m-1")}, {QStringLiteral("data"), data}};
    if (!notification.isEmpty())
        m.insert(QStringLiteral("notification"), notification);
    return m;
}
} // namespace

// Push messages on the app's side: device registration with the back end,
// messages received while the app runs, and messages the user clicked.
class PushServiceTest : public QObject {
    Q_OBJECT
    TestServer server;
    // init() signs in with whatever is held here. Cases that spoil the tokens must put a new
    // account in its place for the cases that follow.
    TestServer::Account account;
    // Set by init() for each case, and null in the case that runs without a push client.
    ScriptedPlugin *client = nullptr;
    std::unique_ptr<ProviderContainer> container;
    // Screen name and properties of each requested screen, in order. The connection that fills it
    // is made once for the suite, so init() has to empty it.
    QList<QPair<QString, QVariantMap>> pushes;

    // The first read for a new store adds the welcome item, so a case that received one message
    // expects two entries, with the message first.
    QList<AppNotification> notifications() {
        return await(container->notifier<NotificationsNotifier>()->current());
    }
    QStringList screensPushed() const {
        QStringList out;
        for (const auto &p : pushes)
            out << p.first;
        return out;
    }
    // A failing QVERIFY leaves just this helper, and the calling test goes on. When init() has
    // finished, the device is registered and the stream has been asked for.
    void startPush() {
        await(PushService::init(container.get()));
        QVERIFY(!client->callsOf("configure").isEmpty());
    }

  private slots:
    void initTestCase() {
        QVERIFY2(server.start(), "the local back end did not start");
        ApiConfig::setBaseUrl(server.apiBase());
        FakeSecureStorage::install();
        // The current time in milliseconds gives each run an address of its own, so registering
        // does not meet an account from an earlier run.
        account = server.registerAccount(
            QStringLiteral("push%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch()));
        Navigator::instance()->setAttached(true);
        connect(Navigator::instance(), &Navigator::pushRequested, this,
                [this](const QString &url, const QVariantMap &properties) {
                    // Keeps the bare screen name: the part after the last slash, cut at the first
                    // dot. A URL ending in "/BookingAlertScreen.qml" is recorded as
                    // "BookingAlertScreen".
                    pushes.append({url.section('/', -1).section('.', 0, 0), properties});
                });
    }

    void init() {
        FakePreferences::install();
        // Signing in comes after the fresh preferences and before the service starts, because a
        // start without a session registers nothing.
        await(Session::begin(account.access, account.refresh, account.id));
        client = ScriptedPlugin::install(PushService::kChannel);
        // This token is what the registration test expects to find in the request body.
        client->answers[QStringLiteral("getToken")] = QStringLiteral("tok-1");
        client->answers[QStringLiteral("requestPermission")] = QVariantMap{{"authorized", true}};
        auto *desktop = ScriptedPlugin::install(BookingAlert::kChannel);
        desktop->answers[QStringLiteral("isAvailable")] = true;
        // The service keeps its state outside the container, so a new container alone would leave
        // it as the previous case had it.
        PushService::reset();
        container = std::make_unique<ProviderContainer>();
        ProviderContainer::setCurrent(container.get());
        // Forgets the requests recorded so far, so that a case counts only its own registrations.
        server.reset();
        pushes.clear();
    }

    void cleanup() {
        // Declining closes the alert without opening the reservation. The wait that follows
        // matters because the next case checks showing() on the same instance.
        if (BookingAlert::instance()->session())
            BookingAlert::instance()->session()->respond(false);
        QTRY_VERIFY(!BookingAlert::instance()->showing());
    }

    void routesFromMessageData_data() {
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<QString>("route");
        // The back end's type names differ from the app's route names: dispute leads to litige,
        // and marketplace_vovad to reservation.
        QTest::newRow("dispute") << QVariantMap{{"type", "dispute"}, {"id", "d7"}} << "litige:d7";
        // Without an id there is no route at all, not a route with nothing after the colon.
        QTest::newRow("dispute without id") << QVariantMap{{"type", "dispute"}} << "";
        // When both ids are present, reservationId wins; the plain id is the fallback, as the next
        // row shows.
        QTest::newRow("booking, both ids")
            << QVariantMap{{"type", "marketplace_vovad"}, {"id", "r1"}, {"reservationId", "r2"}}
            << "reservation:r2";
        QTest::newRow("booking, id only")
            << QVariantMap{{"type", "marketplace_vovad"}, {"id", "r1"}} << "reservation:r1";
        // A route given in the message is used as it stands, before type and id are looked at. An
        // empty one counts as absent.
        QTest::newRow("route wins") << QVariantMap{{"type", "dispute"}, {"id", "d7"}, {"route", "devis:q1"}}
                                    << "devis:q1";
        QTest::newRow("empty route ignored")
            << QVariantMap{{"type", "dispute"}, {"id", "d7"}, {"route", ""}} << "litige:d7";
        QTest::newRow("other type") << QVariantMap{{"type", "promo"}, {"id", "x"}} << "";
    }
    void routesFromMessageData() {
        QFETCH(QVariantMap, data);
        QTEST(PushService::routeFromData(data), "route");
    }

    void kindsFromMessageType_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("kind");
        QTest::newRow("dispute") << "dispute"
                                 << "litige";
        QTest::newRow("booking") << "marketplace_vovad"
                                 << "reservation";
        // The app's own kind names are accepted beside the back end's. Anything else, empty text
        // included, falls back to systeme.
        QTest::newRow("own name") << "devis"
                                  << "devis";
        QTest::newRow("unknown") << "promo"
                                 << "systeme";
        QTest::newRow("none") << ""
                              << "systeme";
    }
    void kindsFromMessageType() {
        QFETCH(QString, type);
        QTEST(notifTypeName(PushService::typeFromData(type)), "kind");
    }

    void streamFollowsTheApiBase_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("stream");
        // Only the scheme changes, http to ws and https to wss. Host, port and base path are kept,
        // and the stream path is added at the end.
        QTest::newRow("local") << "http://127.0.0.1:8123/api/v1"
                               << "ws://127.0.0.1:8123/api/v1/notifications/stream";
        QTest::newRow("production") << "https://api.zelka-ridad.ci/api/v1"
                                    << "wss://api.zelka-ridad.ci/api/v1/notifications/stream";
    }
    void streamFollowsTheApiBase() {
        QFETCH(QString, base);
        QTEST(PushService::streamUrlFor(base), "stream");
    }

    void startUpRegistersTheDeviceThenListens() {
        startPush();
        const QList<QJsonObject> sent = server.requests(QStringLiteral("/notifications/device-token"));
        QCOMPARE(sent.size(), 1);
        const QJsonObject body = sent.first().value("body").toObject();
        // The whole body is compared, so an extra field would fail too. The platform value ties
        // this case to a run on Linux.
        QCOMPARE(body, (QJsonObject{{"token", "tok-1"}, {"app", "vovad"}, {"platform", "linux"}}));
        // The server's record holds a yes or no here, so this shows that the request carried an
        // authorization, not which one.
        QVERIFY(sent.first().value("authorization").toBool());
        QCOMPARE(client->callsOf("configure").first().value("streamUrl").toString(),
                 PushService::streamUrlFor(server.apiBase()));

        // Signing in again registers again.
        await(PushService::registerTokenNow());
        // The token is still the same, yet it is sent again: registration is not skipped because
        // an equal token went out before.
        QCOMPARE(server.requests(QStringLiteral("/notifications/device-token")).size(), 2);
    }

    // Signed out, there is no account to link the device to: nothing is
    // registered and no stream opens until the next sign-in.
    void signedOutNothingIsRegisteredNorListened() {
        startPush();
        await(TokenStorage::clear());
        // Drops the registration made by the start, so that the empty list below speaks for the
        // signed-out call alone.
        server.reset();
        const int opened = client->callsOf("configure").size();
        await(PushService::registerTokenNow()); // never throws
        QVERIFY(server.requests(QStringLiteral("/notifications/device-token")).isEmpty());
        QCOMPARE(client->callsOf("configure").size(), opened);
    }

    // The stream is the account's: it closes, and the device forgets its
    // token, when the session ends, however it ends.
    void theStreamClosesWithTheSession_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("sign-out") << "sign-out";
        QTest::newRow("refused renewal") << "refused renewal";
        // The value is matched by neither named branch of the test, so it takes the last one,
        // which forgets the tokens without a full sign-out.
        QTest::newRow("start without staying signed in") << "tokens forgotten";
    }

    void theStreamClosesWithTheSession() {
        QFETCH(QString, how);
        startPush();
        // Makes sure the start itself deletes no token, so that the single call counted later
        // comes from the end of the session.
        QVERIFY(client->callsOf("deleteToken").isEmpty());
        if (how == u"sign-out") {
            await(TokenStorage::clear());
        } else if (how == u"refused renewal") {
            // The expired access token makes the request below fail, the client then tries to
            // renew it, and the scripted 401 refuses that. The session thus ends inside an
            // ordinary API call, with no sign-out requested.
            server.expireAccessTokens();
            server.script("POST", "/auth/refresh", 401, QJsonObject{{"message", "Session invalide"}});
            ApiClient api;
            QVERIFY_THROWS_EXCEPTION(ApiException, await(api.get(QStringLiteral("/auth/me"))));
        } else {
            await(TokenStorage::forgetTokens());
        }
        // Polled because the service reacts to the end of the session after the awaited call has
        // returned.
        QTRY_COMPARE(client->callsOf("deleteToken").size(), 1);
        // Nothing opens it again on its own.
        const int opened = client->callsOf("configure").size();
        // An absence cannot be polled for, so the test leaves a fixed time in which an unwanted
        // reconnection would show.
        QTest::qWait(300);
        QCOMPARE(client->callsOf("configure").size(), opened);

        // The next sign-in registers the device and listens again. (A new
        // account: the expired tokens of the first are no use to later cases.)
        account = server.registerAccount(
            QStringLiteral("push-suite%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch()));
        await(Session::begin(account.access, account.refresh, account.id));
        await(PushService::registerTokenNow());
        // Exactly one more than before: signing in and registering must not open the stream twice.
        QCOMPARE(client->callsOf("configure").size(), opened + 1);
    }

    // A message the closing stream still delivers after the sign-out is for
    // nobody here: it is not kept outside every account.
    void aMessageAfterTheSignOutIsDropped() {
        startPush();
        // Waits until the account's history has been loaded and stored, so that the sign-out meets
        // a service in normal use.
        QTRY_COMPARE(notifications().size(), 1); // the welcome item
        await(TokenStorage::clear());
        // The plugin can emit whatever the session state is, which is how a late message is
        // imitated.
        client->emitEvent(QStringLiteral("message"), message({{"type", "marketplace_vovad"}, {"id", "r9"}},
                                                             {{"title", "Nouvelle réservation"}}));
        QTest::qWait(200);
        QVERIFY(!BookingAlert::instance()->showing());
        // Reads the device storage directly. Going through notifications() would spoil the check,
        // since a first read without an account stores a welcome item of its own.
        const DeviceRecordList kept(QStringLiteral("app_notifications"), QStringLiteral("illisible"));
        QVERIFY(await(kept.load(QString())).isEmpty());
    }

    // Signed out, the start registers nothing and opens no stream: there is
    // no account to link the device to. Signing in does both.
    void startUpWithoutSessionWaitsForTheSignIn() {
        await(TokenStorage::clear());
        // startPush() cannot be used here, because it expects the stream to have been configured.
        await(PushService::init(container.get()));
        QVERIFY(server.requests(QStringLiteral("/notifications/device-token")).isEmpty());
        QVERIFY(client->callsOf("configure").isEmpty());

        // Saving the tokens is enough to count as signed in. The call after it then registers the
        // device and opens the stream, though init() ran without a session.
        await(TokenStorage::save(account.access, account.refresh));
        await(PushService::registerTokenNow());
        QCOMPARE(server.requests(QStringLiteral("/notifications/device-token")).size(), 1);
        QCOMPARE(client->callsOf("configure").size(), 1);
    }

    void withoutPushClientNothingIsRegistered() {
        // A null plugin on the channel takes away the client that init() installed. Both calls
        // below must still complete, and without a device token there is nothing to send.
        PluginRegistry::instance().registerPlugin(PushService::kChannel, nullptr);
        client = nullptr;
        await(PushService::init(container.get()));
        await(PushService::registerTokenNow());
        QVERIFY(server.requests(QStringLiteral("/notifications/device-token")).isEmpty());
    }

    void bookingMessageInFrontIsListedAndRings() {
        startPush();
        client->emitEvent(QStringLiteral("message"),
                          message({{"type", "marketplace_vovad"},
                                   {"reservationId", "r2"},
                                   {"ring", "1"},
                                   {"reference", "ZR-2041"}},
                                  {{"title", "Nouvelle réservation"}, {"body", "Salle Ivoire, samedi"}}));
        QTRY_COMPARE(notifications().size(), 2); // with the welcome item
        const AppNotification item = notifications().first();
        QCOMPARE(item.type, NotifType::reservation);
        QCOMPARE(item.titre, QStringLiteral("Nouvelle réservation"));
        QCOMPARE(item.message, QStringLiteral("Salle Ivoire, samedi"));
        // The route holds the id alone; the reference from the message is not part of it.
        QCOMPARE(item.route, std::optional<QString>(QStringLiteral("reservation:r2")));

        QTRY_VERIFY(BookingAlert::instance()->showing());
        QCOMPARE(BookingAlert::instance()->session()->title(), QStringLiteral("Nouvelle réservation"));
        // Accepting opens the reservation on top of the alert screen, so two screens are recorded,
        // in that order.
        BookingAlert::instance()->session()->respond(true);
        QTRY_COMPARE(screensPushed(), (QStringList{"BookingAlertScreen", "ReservationDetailScreen"}));
        // The reference comes from the message here, whereas opening a reservation from its route
        // gives the fixed text "Demande Zelka".
        QCOMPARE(pushes.last().second, (QVariantMap{{"reservationId", "r2"}, {"reference", "ZR-2041"}}));
    }

    void messageTextsFallBack_data() {
        QTest::addColumn<QVariantMap>("notification");
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<QString>("titre");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("alertTitle");
        // The list and the alert read different keys of the same data: the entry takes "titre" and
        // "message", the alert takes "title".
        QTest::newRow("data texts") << QVariantMap{}
                                    << QVariantMap{{"titre", "Devis signé"},
                                                   {"message", "Par Awa"},
                                                   {"ring", "1"},
                                                   {"title", "Alerte"}}
                                    << "Devis signé"
                                    << "Par Awa"
                                    << "Alerte";
        // With no texts at all, the entry and the alert each have a default title and the message
        // stays empty. The message has no type either, so ring set to "1" is enough to raise the
        // alert.
        QTest::newRow("nothing") << QVariantMap{} << QVariantMap{{"ring", "1"}} << "Notification"
                                 << ""
                                 << "Nouvelle demande de réservation";
    }
    void messageTextsFallBack() {
        QFETCH(QVariantMap, notification);
        QFETCH(QVariantMap, data);
        startPush();
        client->emitEvent(QStringLiteral("message"), message(data, notification));
        QTRY_COMPARE(notifications().size(), 2);
        QTEST(notifications().first().titre, "titre");
        QTEST(notifications().first().message, "text");
        // The alert can open after the entry is listed, so its session is awaited before the title
        // is read from it.
        QTRY_VERIFY(BookingAlert::instance()->session());
        QTEST(BookingAlert::instance()->session()->title(), "alertTitle");
    }

    void quietMessageDoesNotRing() {
        startPush();
        // The ring value is compared as text: "true" does not ring, where "1" does in the cases
        // above.
        client->emitEvent(QStringLiteral("message"), message({{"type", "devis"}, {"ring", "true"}}));
        QTRY_COMPARE(notifications().size(), 2);
        QCOMPARE(notifications().first().type, NotifType::devis);
        QTest::qWait(20);
        QVERIFY(!BookingAlert::instance()->showing());
    }

    void disputeMessageReloadsTheCounters() {
        startPush();
        ProviderWatch *watch = container->watch(disputeCounters, {}, this);
        // The first load must be over before the counter is read, or it would be taken for the
        // reload.
        QTRY_VERIFY(watch->entry()->hasValue());
        const int loads = g_disputeCountLoads;
        client->emitEvent(QStringLiteral("message"), message({{"type", "dispute"}, {"id", "d7"}}));
        // The counter is global and keeps its value from case to case, so the check is for one
        // load more and not for a fixed number.
        QTRY_COMPARE(g_disputeCountLoads, loads + 1);
        QTRY_COMPARE(notifications().size(), 2);
        QCOMPARE(notifications().first().type, NotifType::litige);
        QCOMPARE(notifications().first().route, std::optional<QString>(QStringLiteral("litige:d7")));
        // The watch's parent is the test object, which outlives the container that the next init()
        // replaces, so it is removed by hand.
        delete watch;
    }

    void clickedMessagesOpenTheirScreen_data() {
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QVariantMap>("properties");
        QTest::newRow("dispute") << QVariantMap{{"type", "dispute"}, {"id", "d7"}} << "DisputeDetailScreen"
                                 << QVariantMap{{"disputeId", "d7"}};
        QTest::newRow("booking") << QVariantMap{{"type", "marketplace_vovad"}, {"id", "r1"}}
                                 << "ReservationDetailScreen"
                                 << QVariantMap{{"reservationId", "r1"}, {"reference", "Demande Zelka"}};
        // A click opens disputes and reservations. This route and the quote below are valid
        // elsewhere in the app but open nothing from a clicked message.
        QTest::newRow("booking links") << QVariantMap{{"route", "lien"}} << "" << QVariantMap{};
        QTest::newRow("quote") << QVariantMap{{"route", "devis:q1"}} << "" << QVariantMap{};
        QTest::newRow("no route") << QVariantMap{{"type", "promo"}} << "" << QVariantMap{};
    }
    void clickedMessagesOpenTheirScreen() {
        QFETCH(QVariantMap, data);
        QFETCH(QString, screen);
        startPush();
        client->emitEvent(QStringLiteral("messageOpenedApp"), message(data));
        if (screen.isEmpty()) {
            // Gives a wrongly requested screen a moment to appear before the list is checked to be
            // empty.
            QTest::qWait(20);
            QVERIFY(pushes.isEmpty());
            return;
        }
        QTRY_COMPARE(screensPushed(), QStringList{screen});
        QTEST(pushes.first().second, "properties");
        // A click opens; it adds nothing to the list.
        QCOMPARE(notifications().size(), 1);
    }

    void messageThatLaunchedTheAppOpensAfterStartUp() {
        // Must be in place before init(), which asks the client for this message during the start.
        client->answers[QStringLiteral("getInitialMessage")] = message({{"type", "dispute"}, {"id", "d9"}});
        // Not awaited, so that the test can look at the time between the question to the client
        // and the opening of the screen.
        PushService::init(container.get());
        QTRY_VERIFY(!client->callsOf("getInitialMessage").isEmpty());
        // The first screens get time to settle before it opens.
        QVERIFY(pushes.isEmpty());
        // The opening is delayed, so this polls for up to five seconds instead of checking once.
        QTRY_COMPARE_WITH_TIMEOUT(screensPushed(), QStringList{"DisputeDetailScreen"}, 5000);
    }
};

QTEST_MAIN(PushServiceTest)
#include "tst_push_service.moc"
