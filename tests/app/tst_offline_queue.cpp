#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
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
#include "features/dashboard/data/dashboard_providers.h"
#include "features/main/data/main_screen_model.h"
#include "features/reservations/data/reservations_providers.h"
#include "test_server.h"

namespace {
const QString kQueue = QStringLiteral("offline_write_queue");
const QString kReservations = QStringLiteral("/vovad/reservations");

QJsonObject reservation(const QString &name) {
    return {{QStringLiteral("client"), name}};
}

// A reservation as the form queues it: its list row shows the client's name.
QJsonObject booking(const QString &name) {
    return {{QStringLiteral("clientNom"), name}};
}

QCoro::Task<void> enqueueLater(OfflineQueue *queue, PendingWrite write) {
    co_await queue->enqueue(write);
}

// What the running program keeps while a replay runs: the main screen, the
// reservations of every status (the reservations screen) and of "OPTION"
// (the dashboard's "to confirm"), and the dashboard's figures.
class WatchedScreens {
  public:
    explicit WatchedScreens(ProviderContainer *container) {
        ProviderContainer::setCurrent(container);
        m_main = std::make_unique<MainScreenModel>();
        m_all.reset(container->watch(reservationsProvider));
        m_option.reset(container->watch(reservationsProvider, QStringLiteral("OPTION")));
        m_dashboard.reset(container->watch(dashboardProvider));
        for (ProviderWatch *watch : {m_all.get(), m_option.get(), m_dashboard.get()})
            QObject::connect(watch->entry(), &ProviderEntry::changed, watch, [this, watch] {
                if (watch->entry()->loading()) // a load starts
                    ++m_loads[watch];
            });
    }
    ~WatchedScreens() { ProviderContainer::setCurrent(nullptr); }

    // How many loads each has started since the last call: every status,
    // "OPTION", the dashboard.
    QList<int> takeLoads() {
        const QList<int> loads{m_loads.value(m_all.get()), m_loads.value(m_option.get()),
                               m_loads.value(m_dashboard.get())};
        m_loads.clear();
        return loads;
    }

    bool read() const {
        return !m_all->entry()->loading() && !m_option->entry()->loading() &&
               !m_dashboard->entry()->loading();
    }
    // The labels of the queued rows at the head of the list of every status,
    // and how many rows come from the back end.
    QStringList queuedRows() const {
        QStringList labels;
        for (const QVariant &row : m_all->entry()->value().toList())
            if (row.toMap().value(QStringLiteral("_pending")).toBool())
                labels.append(row.toMap().value(QStringLiteral("client")).toMap().value("nom").toString());
        return labels;
    }
    int rowsFromTheBackEnd() const {
        return int(m_all->entry()->value().toList().size() - queuedRows().size());
    }

  private:
    std::unique_ptr<MainScreenModel> m_main;
    std::unique_ptr<ProviderWatch> m_all;
    std::unique_ptr<ProviderWatch> m_option;
    std::unique_ptr<ProviderWatch> m_dashboard;
    QHash<ProviderWatch *, int> m_loads;
};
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

    void cleanup() {
        container.reset();
        OfflineQueue::setRetryDelays(OfflineQueue::kFirstRetryDelay, OfflineQueue::kLongestRetryDelay);
        ApiConfig::setBaseUrl(server.apiBase());
    }

    void offlineWritesAreQueuedAtOnce() {
        network->setTypes({QStringLiteral("none")});
        const SendResult r =
            await(queue->sendOrQueue(kReservations, booking("Koffi"), "reservation", "Koffi"));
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

    // The back end's refusal or its own error reaches the screen and
    // nothing is kept; a back end out for now (502, 503, 504) or asking to
    // wait (429) keeps the write like one without an answer, and it goes at
    // the next replay, once.
    void aFirstAnswerDecidesWhetherTheWriteIsKept_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("kept");
        QTest::newRow("422 refused") << 422 << false;
        QTest::newRow("400 refused") << 400 << false;
        QTest::newRow("500 shown") << 500 << false;
        QTest::newRow("502 kept") << 502 << true;
        QTest::newRow("503 kept") << 503 << true;
        QTest::newRow("504 kept") << 504 << true;
        QTest::newRow("429 kept") << 429 << true;
    }

    void aFirstAnswerDecidesWhetherTheWriteIsKept() {
        QFETCH(int, status);
        QFETCH(bool, kept);
        server.script("POST", kReservations, status, QJsonObject{{"message", "Date invalide"}});
        const int before = int(server.call("GET", kReservations, {}, account.access).body.toArray().size());
        try {
            const SendResult r = await(queue->sendOrQueue(kReservations, reservation("Yao"), "reservation", "Yao"));
            QVERIFY2(kept, "a refused write must reach the screen");
            QVERIFY(r.queued);
            QVERIFY(r.serverBusy);
            QVERIFY(!r.queuedText(QStringLiteral("Réservation")).contains(QStringLiteral("hors-ligne")));
        } catch (const ApiException &e) {
            QVERIFY2(!kept, qPrintable(e.message));
            QCOMPARE(e.statusCode, status);
            QCOMPARE(e.message, QStringLiteral("Date invalide"));
        }
        QCOMPARE(queue->count(), kept ? 1 : 0);
        if (!kept)
            return;
        QCOMPARE(await(queue->synchroniser()), 1);
        QCOMPARE(queue->count(), 0);
        QCOMPARE(int(server.call("GET", kReservations, {}, account.access).body.toArray().size()), before + 1);
    }

    // `left`: still to send; `refused`: kept apart for the user.
    void replayKeepsRefusedWritesAndStopsAtServerErrors_data() {
        QTest::addColumn<int>("secondStatus");
        QTest::addColumn<int>("firstStatus");
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("refused");
        QTest::newRow("409 kept, the third goes") << 409 << 0 << 2 << 0 << 1;
        QTest::newRow("first 503 stops everything") << 0 << 503 << 0 << 3 << 0;
        QTest::newRow("second 500 stops the rest") << 500 << 0 << 1 << 2 << 0;
        QTest::newRow("second 401 stops the rest") << 401 << 0 << 1 << 2 << 0;
        QTest::newRow("second 429 stops the rest") << 429 << 0 << 1 << 2 << 0;
    }

    void replayKeepsRefusedWritesAndStopsAtServerErrors() {
        QFETCH(int, secondStatus);
        QFETCH(int, firstStatus);
        QFETCH(int, sent);
        QFETCH(int, left);
        QFETCH(int, refused);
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
        QCOMPARE(queue->refusedCount(), refused);
        QCOMPARE(prefs->records(queueKey()).size(), left + refused);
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
        QTest::newRow("a list the move to rows could not read") << "{pas du json"
                                                                << "";
        QTest::newRow("a record that is not JSON") << ""
                                                   << "{pas du json";
        QTest::newRow("a record without its path")
            << ""
            << R"({"id":"1","method":"POST","createdAt":"2026-12-14T10:00:00.000"})";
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

    // Writes a batch stored beside other changes show at once, whether the
    // queue read its list before the batch or after it (then it holds them
    // already); sent at once while a replay runs over them, each goes out
    // once and leaves the queue.
    void writesSentAtOnceDuringAReplayGoOnce_data() {
        QTest::addColumn<bool>("readAfterTheBatch");
        QTest::newRow("queue read before the batch") << false;
        QTest::newRow("queue read after the batch") << true;
    }

    void writesSentAtOnceDuringAReplayGoOnce() {
        QFETCH(bool, readAfterTheBatch);
        const PendingWrite first =
            PendingWrite::create(kReservations, reservation("a"), "reservation", "a", {});
        const PendingWrite second =
            PendingWrite::create(kReservations, reservation("b"), "reservation", "b", {});
        if (!readAfterTheBatch)
            await(queue->current());
        DeviceRecordList::Batch batch(account.id);
        OfflineQueue::addTo(batch, first);
        OfflineQueue::addTo(batch, second);
        QVERIFY(await(batch.commit()));
        if (readAfterTheBatch)
            reopenQueue();
        await(queue->current());
        queue->adopt(account.id, {first, second});
        QCOMPARE(queue->count(), 2);
        QCOMPARE(prefs->records(queueKey()).size(), 2);

        server.script("POST", kReservations, 201, QJsonObject{{"id", "lent"}}, 1, 400); // the first is slow
        bool replayed = false;
        bool sent = false;
        QCoro::connect(queue->synchroniser(), this, [&replayed](int) { replayed = true; });
        QCoro::connect(queue->sendNow(account.id, {first, second}), this, [&sent] { sent = true; });
        QTRY_VERIFY(replayed && sent);
        QCOMPARE(server.requests(kReservations).size(), 2);
        QCOMPARE(queue->count(), 0);
        QCOMPARE(prefs->records(queueKey()).size(), 0);
    }

    // A queue that read its list after the batch's commit holds its writes
    // already: adopting them shows each once, and sends each once.
    void writesAdoptedAfterALoadThatReadThemShowOnce() {
        const PendingWrite first =
            PendingWrite::create(kReservations, reservation("a"), "reservation", "a", {});
        const PendingWrite second =
            PendingWrite::create(kReservations, reservation("b"), "reservation", "b", {});
        DeviceRecordList::Batch batch(account.id);
        OfflineQueue::addTo(batch, first);
        OfflineQueue::addTo(batch, second);
        QVERIFY(await(batch.commit()));
        reopenQueue();
        QCOMPARE(await(queue->current()).size(), 2);
        queue->adopt(account.id, {first, second});
        QCOMPARE(queue->count(), 2);
        QCOMPARE(await(queue->synchroniser()), 2);
        QCOMPARE(server.requests(kReservations).size(), 2);
    }

    // Writes their owner sends right after storing them are shown waiting
    // only when that send leaves them behind: sent, the pending bar never
    // showed them; offline or out of reach, it does, and they stay queued.
    void writesSentAtOnceShowOnlyWhenLeftWaiting_data() {
        QTest::addColumn<QString>("backEnd");
        QTest::addColumn<int>("waiting");
        QTest::newRow("answered") << "up" << 0;
        QTest::newRow("refused for good") << "refuses" << 0;
        QTest::newRow("out of reach") << "dead" << 2;
        QTest::newRow("offline") << "offline" << 2;
    }

    void writesSentAtOnceShowOnlyWhenLeftWaiting() {
        QFETCH(QString, backEnd);
        QFETCH(int, waiting);
        const PendingWrite first =
            PendingWrite::create(kReservations, reservation("a"), "reservation", "a", {});
        const PendingWrite second =
            PendingWrite::create(kReservations, reservation("b"), "reservation", "b", {});
        await(queue->current());
        DeviceRecordList::Batch batch(account.id);
        OfflineQueue::addTo(batch, first);
        OfflineQueue::addTo(batch, second);
        QVERIFY(await(batch.commit()));
        if (backEnd == QLatin1String("dead"))
            ApiConfig::setBaseUrl(deadApiBase());
        else if (backEnd == QLatin1String("offline"))
            network->setTypes({QStringLiteral("none")});
        else if (backEnd == QLatin1String("refuses"))
            server.script("POST", kReservations, 409, QJsonObject{{"message", "déjà là"}}, 2);
        QList<int> shown;
        connect(queue, &OfflineQueue::changed, this, [&] { shown.append(queue->waitingCount()); });
        queue->adopt(account.id, {first, second}, /*sentAtOnce*/ true);
        QCOMPARE(queue->count(), 2); // stored, and counted where nothing may be lost
        QCOMPARE(queue->waitingCount(), 0);
        await(queue->sendNow(account.id, {first, second}));
        QCOMPARE(queue->waitingCount(), waiting);
        QCOMPARE(queue->count(), waiting);
        // Refused for good: kept for the user, apart from those that wait.
        const int refused = backEnd == QLatin1String("refuses") ? 2 : 0;
        QCOMPARE(queue->refusedCount(), refused);
        QCOMPARE(prefs->records(queueKey()).size(), waiting + refused);
        QCOMPARE(*std::max_element(shown.cbegin(), shown.cend()), waiting);
        QCOMPARE(server.requests(kReservations).size(),
                 backEnd == QLatin1String("up") || backEnd == QLatin1String("refuses") ? 2 : 0);
        if (waiting > 0) { // left for the replay, like any other write
            ApiConfig::setBaseUrl(server.apiBase());
            network->setTypes({QStringLiteral("wifi")});
            QCOMPARE(await(queue->synchroniser()), 2);
            QCOMPARE(queue->waitingCount(), 0);
        }
    }

    // ---- the lists read the queue again once per replay -------------------

    // Answers for the replay's first POSTs in order, then the back end's
    // own; how many writes go; whether the lists and the dashboard are read
    // again (once) when the replay ends.
    void replayRefreshesTheListsOnceWhenItEndsOrStops_data() {
        QTest::addColumn<int>("queued");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("sent");
        QTest::addColumn<bool>("refreshed");
        QTest::newRow("a single write sent") << 1 << QList<int>{} << 1 << true;
        QTest::newRow("every write sent") << 6 << QList<int>{} << 6 << true;
        QTest::newRow("stopped halfway by a server error")
            << 6 << QList<int>{201, 201, 201, 503} << 3 << true;
        QTest::newRow("stopped at the first write: nothing changed") << 3 << QList<int>{503} << 0 << false;
    }

    void replayRefreshesTheListsOnceWhenItEndsOrStops() {
        QFETCH(int, queued);
        QFETCH(QList<int>, answers);
        QFETCH(int, sent);
        QFETCH(bool, refreshed);
        QStringList names;
        for (int i = 0; i < queued; ++i) {
            names.append(QStringLiteral("Client %1").arg(i));
            await(queue->enqueue(PendingWrite::create(kReservations, booking(names.last()), "reservation",
                                                      names.last(), QStringLiteral("cle-%1").arg(i))));
        }
        WatchedScreens screens(container.get());
        QTRY_VERIFY(screens.read());
        QCOMPARE(screens.queuedRows(), names);
        server.reset(); // the log from here on
        for (const int status : answers)
            server.script("POST", kReservations, status, QJsonObject{{"id", "r"}});
        // The pending count still follows each write.
        QList<int> counts;
        connect(queue, &OfflineQueue::changed, this, [&] { counts.append(queue->count()); });

        QCOMPARE(await(queue->synchroniser()), sent);
        QTRY_VERIFY(screens.read());
        QList<int> expectedCounts;
        for (int left = queued - 1; left >= queued - sent; --left)
            expectedCounts.append(left);
        QCOMPARE(counts, expectedCounts);
        int listReads = 0;
        for (const QJsonObject &request : server.requests(kReservations))
            listReads += request.value("method").toString() == u"GET";
        QCOMPARE(listReads, refreshed ? 2 : 0); // one per list
        QCOMPARE(server.requests(QStringLiteral("/vovad/reservations/dashboard")).size(), refreshed ? 1 : 0);
        // Read after the last write left: what waits, and what the back end has.
        QCOMPARE(screens.queuedRows(), names.mid(sent));
        QCOMPARE(screens.rowsFromTheBackEnd(), reservationsOnServer());
        disconnect(queue, &OfflineQueue::changed, this, nullptr);
    }

    // A kind no list shows (a register's stock change) moves the count, but
    // the lists and the dashboard are not read again for it: after each sale
    // their six reads held every connection while the sale's push waited.
    void writesOfAnUnlistedKindLeaveTheListsAlone_data() {
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<bool>("refreshed");
        QTest::newRow("only unlisted") << QStringList{"stock-essai", "stock-essai"} << false;
        QTest::newRow("with a reservation") << QStringList{"stock-essai", "reservation"} << true;
    }

    void writesOfAnUnlistedKindLeaveTheListsAlone() {
        QFETCH(QStringList, kinds);
        QFETCH(bool, refreshed);
        OfflineQueue::setUnlisted(QStringLiteral("stock-essai"));
        WatchedScreens screens(container.get());
        QTRY_VERIFY(screens.read());
        screens.takeLoads();
        for (int i = 0; i < kinds.size(); ++i)
            await(queue->enqueue(PendingWrite::create(kReservations, booking(QString::number(i)), kinds.at(i),
                                                      QString::number(i), QStringLiteral("cle-u%1").arg(i))));
        QCOMPARE(queue->count(), kinds.size());
        QTest::qWait(50);
        QTRY_VERIFY(screens.read());
        QCOMPARE(screens.takeLoads(), (refreshed ? QList<int>{1, 1, 0} : QList<int>{0, 0, 0}));
        server.reset();
        QCOMPARE(await(queue->synchroniser()), kinds.size());
        QCOMPARE(queue->count(), 0);
        QTest::qWait(50);
        QTRY_VERIFY(screens.read());
        QCOMPARE(server.requests(QStringLiteral("/vovad/reservations/dashboard")).size(), refreshed ? 1 : 0);
        QCOMPARE(screens.takeLoads(), (refreshed ? QList<int>{1, 1, 1} : QList<int>{0, 0, 0}));
    }

    void aReplayCutShortRefreshesOnceAtThePause() {
        // A back end of its own, so it can go away in the middle of the replay.
        std::optional<TestServer> dying(std::in_place);
        QVERIFY(dying->start());
        ApiConfig::setBaseUrl(dying->apiBase());
        signIn(dying->registerAccount(QStringLiteral("pause@zelka.test")));
        const QStringList names{"un", "deux", "trois", "quatre"};
        for (const QString &name : names)
            await(queue->enqueue(
                PendingWrite::create(kReservations, booking(name), "reservation", name, name)));
        WatchedScreens screens(container.get());
        QTRY_VERIFY(screens.read()); // the lists' answers are now stored too
        screens.takeLoads();
        dying->script("POST", kReservations, 201, QJsonObject{{"id", "1"}}, 2);
        dying->script("POST", kReservations, 201, QJsonObject{{"id", "3"}}, 1, 10000);
        bool done = false;
        int sent = -1;
        QCoro::connect(queue->synchroniser(), this, [&](int n) {
            sent = n;
            done = true;
        });
        const auto posts = [&dying] {
            const QList<QJsonObject> log = dying->requests(kReservations);
            return std::count_if(log.begin(), log.end(), [](const QJsonObject &r) {
                return r.value("method").toString() == u"POST";
            });
        };
        QTRY_COMPARE(posts(), 3);
        QCOMPARE(screens.takeLoads(), (QList<int>{0, 0, 0})); // nothing read while it runs
        dying.reset();                                        // the connection drops while the third waits
        QTRY_VERIFY(done);
        QCOMPARE(sent, 2);
        QTRY_VERIFY(screens.read());
        // Read again once, from what was stored, with what still waits on top.
        QCOMPARE(screens.takeLoads(), (QList<int>{1, 1, 1}));
        QCOMPARE(screens.queuedRows(), names.mid(2));
        ApiConfig::setBaseUrl(server.apiBase());
    }

    // Someone just made the write: it shows at the head of the list at
    // once, whether or not a replay runs.
    void aQueuedWriteShowsAtOnce_data() {
        QTest::addColumn<bool>("duringAReplay");
        QTest::newRow("outside a replay") << false;
        QTest::newRow("while a replay runs") << true;
    }

    void aQueuedWriteShowsAtOnce() {
        QFETCH(bool, duringAReplay);
        WatchedScreens screens(container.get());
        if (duringAReplay) {
            await(queue->enqueue(PendingWrite::create(kReservations, reservation("avant"), "reservation",
                                                      "avant", QStringLiteral("cle-avant"))));
            QTRY_VERIFY(screens.read());
            // Answered slowly, so the replay still runs when the new write comes.
            server.script("POST", kReservations, 201, QJsonObject{{"id", "lent"}}, 1, 3000);
            QCoro::connect(queue->synchroniser(), this, [](int) {});
            QTRY_VERIFY(server.requests(kReservations).last().value("method").toString() == u"POST");
        }
        QTRY_VERIFY(screens.read());
        network->setTypes({QStringLiteral("none")});
        await(queue->sendOrQueue(kReservations, booking("Koffi"), "reservation", "Koffi"));
        QTRY_VERIFY(screens.queuedRows().contains(QStringLiteral("Koffi")));
        QCOMPARE(queue->replaying(), duringAReplay);
        QTRY_VERIFY(!queue->replaying());
        QTRY_VERIFY(screens.read());
        QCOMPARE(screens.queuedRows(), QStringList{"Koffi"});
    }

    // ---- nobody has to ask for a replay ----------------------------------

    // The network stays up but the back end cannot be reached: the write is
    // tried again after 200, 400, 800, 800 ms, and goes once it can be.
    void waitingWritesAreRetriedWithAGrowingDelay() {
        OfflineQueue::setRetryDelays(std::chrono::milliseconds(200), std::chrono::milliseconds(800));
        reopenQueue();
        ApiConfig::setBaseUrl(deadApiBase());
        QVERIFY(await(queue->sendOrQueue(kReservations, reservation("Awa"), "reservation", "Awa")).queued);
        // A coarse timer may say up to 5 % more than it was given.
        const auto about = [](qint64 ms, qint64 delay) {
            return ms > delay * 3 / 4 && ms <= delay * 21 / 20 + 5;
        };
        QVERIFY2(about(queue->nextRetryIn().count(), 200),
                 qPrintable(QString::number(queue->nextRetryIn().count())));

        QList<qint64> plannedAfterEachTry;
        connect(queue, &OfflineQueue::replayFinished, this,
                [&] { plannedAfterEachTry.append(queue->nextRetryIn().count()); });
        QTRY_COMPARE_WITH_TIMEOUT(plannedAfterEachTry.size(), 3, 5000);
        QVERIFY2(about(plannedAfterEachTry[0], 400), "second wait doubles");
        QVERIFY2(about(plannedAfterEachTry[1], 800), "third wait doubles");
        QVERIFY2(about(plannedAfterEachTry[2], 800), "then stays at the longest");
        QCOMPARE(queue->count(), 1);

        ApiConfig::setBaseUrl(server.apiBase());
        QTRY_COMPARE_WITH_TIMEOUT(queue->count(), 0, 3000);
        QCOMPARE(reservationsOnServer(), 1);
        QCOMPARE(queue->nextRetryIn().count(), 0); // nothing left to plan
    }

    // Any request that succeeds (here a screen's read) sends what waited,
    // without waiting for the planned try; a refusal by the back end itself
    // (503) is left to the timer, not sent again after every read.
    void aSuccessfulRequestSendsWaitingWritesAtOnce_data() {
        QTest::addColumn<bool>("firstTryAnswered503");
        QTest::addColumn<int>("leftAfterARead");
        QTest::newRow("back end was out of reach") << false << 0;
        QTest::newRow("back end refused with 503") << true << 1;
    }

    void aSuccessfulRequestSendsWaitingWritesAtOnce() {
        QFETCH(bool, firstTryAnswered503);
        QFETCH(int, leftAfterARead);
        OfflineQueue::setRetryDelays(std::chrono::hours(1), std::chrono::hours(1));
        reopenQueue();
        if (firstTryAnswered503) {
            network->setTypes({QStringLiteral("none")});
            await(queue->sendOrQueue(kReservations, reservation("Bintou"), "reservation", "Bintou"));
            network->setTypes({QStringLiteral("wifi")});
            server.script("POST", kReservations, 503, QJsonObject{{"message", "maintenance"}});
            QCOMPARE(await(queue->synchroniser()), 0);
        } else {
            ApiConfig::setBaseUrl(deadApiBase());
            await(queue->sendOrQueue(kReservations, reservation("Bintou"), "reservation", "Bintou"));
            ApiConfig::setBaseUrl(server.apiBase());
        }
        QCOMPARE(queue->count(), 1);
        ApiClient api;
        await(api.get(kReservations));
        if (leftAfterARead == 0) {
            QTRY_COMPARE_WITH_TIMEOUT(queue->count(), 0, 3000);
            QCOMPARE(reservationsOnServer(), 1);
        } else {
            QTest::qWait(300);
            QCOMPARE(queue->count(), leftAfterARead);
            QVERIFY(queue->nextRetryIn().count() > 0); // the timer still has it
        }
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

    // A replayed write whose answer comes once another account signed in:
    // taken out of its own account's list all the same, so that account's
    // next replay does not send it again (a day later its key is forgotten
    // by the back end, and it would be made twice).
    void anAnswerAfterAnotherSignInSettlesItsOwnList() {
        network->setTypes({QStringLiteral("none")});
        await(queue->sendOrQueue(kReservations, reservation("du soir"), "reservation", "du soir"));
        const QString ownList = queueKey();
        QCOMPARE(prefs->records(ownList).size(), 1);
        network->setTypes({QStringLiteral("wifi")});
        server.hold("POST", kReservations);
        queue->startReplay();
        QTRY_COMPARE(server.requests(kReservations).size(), 1);

        await(TokenStorage::clear());
        const TestServer::Account other = server.registerAccount(
            QStringLiteral("suivant%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch()));
        signIn(other);
        int released = 0;
        QTRY_VERIFY((released += server.release("POST", kReservations)) == 1);
        QTRY_VERIFY(!queue->replaying());
        QTRY_VERIFY(prefs->records(ownList).isEmpty());

        await(TokenStorage::clear());
        signIn(account);
        QTRY_VERIFY(!queue->loading());
        QCOMPARE(queue->count(), 0);
        QCOMPARE(reservationsOnServer(), 1);
    }
};

QTEST_GUILESS_MAIN(OfflineQueueTest)
#include "tst_offline_queue.moc"
