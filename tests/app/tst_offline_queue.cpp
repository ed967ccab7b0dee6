#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <optional>

#include "await.h"
#include "core/api/api_client.h"
#include "core/api/token_storage.h"
#include "core/offline/connectivity.h"
#include "core/offline/offline_queue.h"
#include "core/providers/provider_container.h"
#include "core/session/session.h"
#include "core/shell.h"
#include "core/storage/preferences.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "test_server.h"

namespace {
const QString kQueue = QStringLiteral("offline_write_queue");
const QString kReservations = QStringLiteral("/vovad/reservations");

QJsonObject reservation(const QString &name) {
    return {{QStringLiteral("client"), name}};
}

QCoro::Task<void> enqueueLater(OfflineQueue *queue, PendingWrite write) {
    co_await queue->enqueue(write);
}
} // namespace

class OfflineQueueTest : public QObject {
    Q_OBJECT
    TestServer server;
    FakePreferences *prefs = nullptr;
    FakeSecureStorage *secrets = nullptr;
    FakeConnectivity *network = nullptr;
    std::unique_ptr<ProviderContainer> container;
    OfflineQueue *queue = nullptr;
    TestServer::Account account;

    void signIn(const TestServer::Account &a) { await(Session::begin(a.access, a.refresh, a.id)); }

    int reservationsOnServer() {
        return server.call("GET", kReservations, {}, account.access).body.toArray().size();
    }

    // A fresh queue over what the store holds now, as after a restart.
    void reopenQueue() {
        container.reset();
        container = std::make_unique<ProviderContainer>();
        installShellServices(container.get());
        queue = container->notifier<OfflineQueue>();
    }

    QString queueKey() const { return Preferences::instance().storageKey(kQueue); }

    void storeWrite(const QJsonObject &write) {
        prefs->seedRecord(queueKey(), write.value("id").toString(),
                          QString::fromUtf8(QJsonDocument(write).toJson(QJsonDocument::Compact)));
    }

  private slots:
    void initTestCase() { QVERIFY2(server.start(), "the local back end did not start"); }

    void init() {
        ApiConfig::setBaseUrl(server.apiBase());
        server.reset();
        prefs = FakePreferences::install();
        secrets = FakeSecureStorage::install();
        network = FakeConnectivity::install({QStringLiteral("wifi")});
        Preferences::instance().setAccount(QString());
        container = std::make_unique<ProviderContainer>();
        installShellServices(container.get());
        queue = container->notifier<OfflineQueue>();
        account = server.registerAccount(
            QStringLiteral("queue%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch()));
        signIn(account);
    }

    void cleanup() { container.reset(); }

    void offlineWritesAreQueuedAtOnce() {
        network->setTypes({QStringLiteral("none")});
        const SendResult r =
            await(queue->sendOrQueue(kReservations, reservation("Koffi"), "reservation", "Koffi"));
        QVERIFY(r.queued);
        QVERIFY(r.data.isUndefined());
        QCOMPARE(queue->count(), 1);
        QCOMPARE(server.requests(kReservations).size(), 0);
        QCOMPARE(queue->pendingOfKind(QStringLiteral("reservation")).size(), 1);
    }

    void unreachableBackEndQueuesTheWrite() {
        ApiConfig::setBaseUrl(deadApiBase());
        const SendResult r =
            await(queue->sendOrQueue(kReservations, reservation("Ama"), "reservation", "Ama"));
        QVERIFY(r.queued);
        QCOMPARE(queue->count(), 1);
    }

    void refusedWritesAreNotQueued() {
        server.script("POST", kReservations, 422, QJsonObject{{"message", "Date invalide"}});
        try {
            await(queue->sendOrQueue(kReservations, reservation("Yao"), "reservation", "Yao"));
            QFAIL("a refused write must reach the screen");
        } catch (const ApiException &e) {
            QCOMPARE(e.statusCode, 422);
            QCOMPARE(e.message, QStringLiteral("Date invalide"));
        }
        QCOMPARE(queue->count(), 0);
    }

    void replayDropsRefusedWritesAndStopsAtServerErrors_data() {
        QTest::addColumn<int>("secondStatus");
        QTest::addColumn<int>("firstStatus");
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("left");
        QTest::newRow("409 dropped") << 409 << 0 << 2 << 0;
        QTest::newRow("first 503 stops everything") << 0 << 503 << 0 << 3;
        QTest::newRow("second 500 stops the rest") << 500 << 0 << 1 << 2;
        QTest::newRow("second 401 stops the rest") << 401 << 0 << 1 << 2;
    }

    void replayDropsRefusedWritesAndStopsAtServerErrors() {
        QFETCH(int, secondStatus);
        QFETCH(int, firstStatus);
        QFETCH(int, sent);
        QFETCH(int, left);
        network->setTypes({QStringLiteral("none")});
        for (const char *name : {"un", "deux", "trois"})
            await(queue->sendOrQueue(kReservations, reservation(name), "reservation", name));
        network->setTypes({QStringLiteral("ethernet")});
        if (firstStatus)
            server.script("POST", kReservations, firstStatus, QJsonObject{{"message", "panne"}});
        if (secondStatus) {
            // Let the first through, then answer the second.
            server.script("POST", kReservations, 201, QJsonObject{{"id", "1"}});
            server.script("POST", kReservations, secondStatus, QJsonObject{{"message", "refus"}});
        }
        if (secondStatus == 401) // a refused renewal keeps the session out
            await(TokenStorage::save(account.access, QString()));
        QCOMPARE(await(queue->synchroniser()), sent);
        if (secondStatus == 401) {
            // The session ended; the unsent writes wait for the same account.
            QCOMPARE(queue->count(), 0);
            signIn(account);
        }
        QTRY_COMPARE(queue->count(), left);
    }

    void replayOfflineSendsNothing() {
        network->setTypes({QStringLiteral("none")});
        await(queue->sendOrQueue(kReservations, reservation("x"), "reservation", "x"));
        QCOMPARE(await(queue->synchroniser()), 0);
        QCOMPARE(queue->count(), 1);
    }

    void storedWritesReadWithDefaults() {
        storeWrite(QJsonObject{{"id", "1"},
                               {"method", "POST"},
                               {"path", kReservations},
                               {"createdAt", "2026-12-14T10:00:00.000"}});
        reopenQueue();
        const QList<PendingWrite> writes = await(queue->current());
        QCOMPARE(writes.size(), 1);
        QCOMPARE(writes.first().label, QString());
        QCOMPARE(writes.first().kind, QStringLiteral("autre"));
        QVERIFY(!writes.first().body.has_value());
        server.script("POST", kReservations, 201, QJsonObject{{"id", "1"}});
        QCOMPARE(await(queue->synchroniser()), 1);
        const auto log = server.requests(kReservations);
        QCOMPARE(log.size(), 1);
        QVERIFY(log.first().value("body").toString().isEmpty());
    }

    void writesLoadInStoredOrder() {
        for (const char *id : {"30", "10", "20"})
            storeWrite(QJsonObject{{"id", id},
                                   {"method", "POST"},
                                   {"path", kReservations},
                                   {"label", id},
                                   {"createdAt", "2026-12-14T10:00:00.000"}});
        reopenQueue();
        QStringList labels;
        for (const PendingWrite &w : await(queue->current()))
            labels << w.label;
        QCOMPARE(labels, (QStringList{"30", "10", "20"}));
    }

    void unreadableQueueIsKeptAndReported_data() {
        QTest::addColumn<QString>("oldText");
        QTest::addColumn<QString>("record");
        QTest::newRow("a list the move to rows could not read") << "{pas du json" << "";
        QTest::newRow("a record that is not JSON") << "" << "{pas du json";
        QTest::newRow("a record without its path")
            << "" << R"({"id":"1","method":"POST","createdAt":"2026-12-14T10:00:00.000"})";
    }

    void unreadableQueueIsKeptAndReported() {
        QFETCH(QString, oldText);
        QFETCH(QString, record);
        if (!oldText.isEmpty())
            prefs->seed(queueKey(), oldText);
        if (!record.isEmpty())
            prefs->seedRecord(queueKey(), QStringLiteral("1"), record);
        reopenQueue();
        QVERIFY_THROWS_EXCEPTION(FormatError, await(queue->current()));
        QVERIFY(queue->failed());
        QCOMPARE(queue->count(), 0);
        network->setTypes({QStringLiteral("none")});
        QVERIFY_THROWS_EXCEPTION(FormatError,
                                 await(queue->sendOrQueue(kReservations, {}, "reservation", "")));
        if (!oldText.isEmpty())
            QCOMPARE(prefs->stored(queueKey()), QVariant(oldText));
        QCOMPARE(prefs->records(queueKey()), record.isEmpty() ? QStringList() : QStringList{record});
    }

    // ---- replay of each method -------------------------------------------

    void replaySendsEachMethodItsWay_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("sendsBody");
        QTest::addColumn<bool>("reachesTheServer");
        QTest::newRow("PATCH with its body") << "PATCH" << true << true;
        QTest::newRow("DELETE without body") << "DELETE" << false << true;
        QTest::newRow("unknown method: nothing sent, counted as sent") << "PUT" << false << false;
    }

    void replaySendsEachMethodItsWay() {
        QFETCH(QString, method);
        QFETCH(bool, sendsBody);
        QFETCH(bool, reachesTheServer);
        const QString path = QStringLiteral("/vovad/reservations/r1");
        storeWrite(QJsonObject{{"id", "1"},
                               {"method", method},
                               {"path", path},
                               {"body", QJsonObject{{"statut", "ANNULEE"}}},
                               {"idempotencyKey", "cle-1"},
                               {"createdAt", "2026-12-14T10:00:00.000"}});
        reopenQueue();
        server.script(method, path, 200, QJsonObject{{"id", "r1"}});
        QCOMPARE(await(queue->synchroniser()), 1);
        QCOMPARE(queue->count(), 0);
        QCOMPARE(prefs->records(queueKey()), QStringList());
        const auto log = server.requests(path);
        QCOMPARE(log.size(), reachesTheServer ? 1 : 0);
        if (!reachesTheServer)
            return;
        QCOMPARE(log.first().value("method").toString(), method);
        QCOMPARE(log.first().value("idempotencyKey").toString(), QStringLiteral("cle-1"));
        QCOMPARE(log.first().value("body").toObject().value("statut").toString() == QLatin1String("ANNULEE"),
                 sendsBody);
    }

    void transportFailurePartwayKeepsTheRestInOrder() {
        // A back end of its own, so it can go away in the middle of the replay.
        std::optional<TestServer> dying(std::in_place);
        QVERIFY(dying->start());
        ApiConfig::setBaseUrl(dying->apiBase());
        const TestServer::Account local = dying->registerAccount(QStringLiteral("coupure@zelka.test"));
        signIn(local);
        network->setTypes({QStringLiteral("none")});
        for (const char *name : {"un", "deux", "trois"})
            await(queue->sendOrQueue(kReservations, reservation(name), "reservation", name));
        network->setTypes({QStringLiteral("wifi")});
        dying->script("POST", kReservations, 201, QJsonObject{{"id", "1"}});
        dying->script("POST", kReservations, 201, QJsonObject{{"id", "2"}}, 1, 10000);
        bool done = false;
        int sent = -1;
        QCoro::connect(queue->synchroniser(), this, [&](int n) {
            sent = n;
            done = true;
        });
        // The first write left the store as soon as it was answered.
        QTRY_COMPARE(prefs->records(queueKey()).size(), 2);
        QTRY_COMPARE(dying->requests(kReservations).size(), 2);
        dying.reset(); // the connection drops while the second waits
        QTRY_VERIFY(done);
        QCOMPARE(sent, 1);
        QStringList labels;
        for (const PendingWrite &w : queue->writes())
            labels << w.label;
        QCOMPARE(labels, (QStringList{"deux", "trois"}));
        QCOMPARE(prefs->records(queueKey()).size(), 2);
        ApiConfig::setBaseUrl(server.apiBase());
    }

    void connectivityTypes_data() {
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<bool>("offline");
        QTest::newRow("nothing reported") << QStringList{} << true;
        QTest::newRow("none") << QStringList{"none"} << true;
        QTest::newRow("vpn only") << QStringList{"vpn"} << false;
        QTest::newRow("none and wifi") << QStringList{"none", "wifi"} << false;
        QTest::newRow("mobile") << QStringList{"mobile"} << false;
    }

    void connectivityTypes() {
        QFETCH(QStringList, types);
        QFETCH(bool, offline);
        QCOMPARE(Connectivity::offlineFor(types), offline);
        network->setTypes(types);
        QCOMPARE(container->notifier<Connectivity>()->offline(), offline);
    }

    // ---- one replay at a time --------------------------------------------

    void overlappingReplaysSendEachWriteOnce() {
        network->setTypes({QStringLiteral("none")});
        for (const char *name : {"a", "b"})
            await(queue->sendOrQueue(kReservations, reservation(name), "reservation", name));
        network->setTypes({QStringLiteral("wifi")});
        // The first answer is slow, so the other triggers arrive mid-replay.
        server.script("POST", kReservations, 201, QJsonObject{{"id", "lent"}}, 1, 400);
        QList<int> results;
        for (int i = 0; i < 3; ++i)
            QCoro::connect(queue->synchroniser(), this, [&results](int n) { results.append(n); });
        QTRY_COMPARE(results.size(), 3);
        QCOMPARE(results, (QList<int>{2, 2, 2}));
        QCOMPARE(server.requests(kReservations).size(), 2);
        QCOMPARE(queue->count(), 0);
    }

    void aWriteQueuedDuringAReplayIsKept() {
        network->setTypes({QStringLiteral("none")});
        await(queue->sendOrQueue(kReservations, reservation("avant"), "reservation", "avant"));
        network->setTypes({QStringLiteral("wifi")});
        server.script("POST", kReservations, 201, QJsonObject{{"id", "lent"}}, 1, 400);
        bool done = false;
        QCoro::connect(queue->synchroniser(), this, [&done](int) { done = true; });
        enqueueLater(
            queue, PendingWrite::create(kReservations, reservation("pendant"), "reservation", "pendant", {}));
        QTRY_VERIFY(done);
        QCOMPARE(queue->count(), 1);
        QCOMPARE(queue->writes().first().label, QStringLiteral("pendant"));
        const QStringList stored = prefs->records(queueKey());
        QCOMPARE(stored.size(), 1);
        QVERIFY(stored.first().contains(QStringLiteral("pendant")));
    }

    // ---- a lost answer does not create the write twice --------------------

    void aWriteWhoseAnswerWasLostIsCreatedOnce() {
        // Offline: the write waits with its own key.
        network->setTypes({QStringLiteral("none")});
        await(queue->sendOrQueue(kReservations, reservation("Aya"), "reservation", "Aya"));
        const QString key = queue->writes().first().idempotencyKey;
        QVERIFY(!key.isEmpty());
        // An earlier send of it reached the back end, but its answer was lost.
        const auto first = server.call("POST", kReservations, reservation("Aya"), account.access, key);
        QCOMPARE(first.status, 201);
        network->setTypes({QStringLiteral("wifi")});
        QCOMPARE(await(queue->synchroniser()), 1);
        QCOMPARE(reservationsOnServer(), 1);
        QList<QJsonObject> posts;
        for (const QJsonObject &r : server.requests(kReservations))
            if (r.value("method").toString() == QLatin1String("POST"))
                posts.append(r);
        QCOMPARE(posts.size(), 2);
        QCOMPARE(posts.last().value("idempotencyKey").toString(), key);
    }

    void firstSendsCarryAKeyToo() {
        const SendResult r =
            await(queue->sendOrQueue(kReservations, reservation("Ali"), "reservation", "Ali"));
        QVERIFY(!r.queued);
        QVERIFY(r.data.toObject().contains(QStringLiteral("id")));
        QVERIFY(!server.requests(kReservations).first().value("idempotencyKey").toString().isEmpty());
    }

    // ---- the queue belongs to its account --------------------------------

    void queueSurvivesSignOutAndStaysWithItsAccount() {
        network->setTypes({QStringLiteral("none")});
        await(queue->sendOrQueue(kReservations, reservation("de A"), "reservation", "de A"));
        QCOMPARE(queue->count(), 1);
        prefs->seed(Preferences::instance().storageKey(QStringLiteral("apicache_/auth/me")),
                    QStringLiteral("{}"));

        await(TokenStorage::clear());
        QTRY_COMPARE(queue->count(), 0); // nobody signed in: nothing shown

        const TestServer::Account other = server.registerAccount(
            QStringLiteral("autre%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch()));
        signIn(other);
        network->setTypes({QStringLiteral("wifi")});
        QTRY_VERIFY(!queue->loading());
        QCOMPARE(queue->count(), 0);
        QCOMPARE(await(queue->synchroniser()), 0);
        QCOMPARE(server.requests(kReservations).size(), 0);

        await(TokenStorage::clear());
        signIn(account);
        QTRY_COMPARE(queue->count(), 1);
        QCOMPARE(queue->writes().first().label, QStringLiteral("de A"));
        QVERIFY(!prefs->stored().contains(
            Preferences::instance().storageKey(QStringLiteral("apicache_/auth/me"))));
        QCOMPARE(await(queue->synchroniser()), 1);
        QCOMPARE(reservationsOnServer(), 1);
    }
};

QTEST_GUILESS_MAIN(OfflineQueueTest)
#include "tst_offline_queue.moc"
