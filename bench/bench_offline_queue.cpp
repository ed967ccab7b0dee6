// Time to queue one write with 100, 1 000 and 20 000 writes already queued,
// each as a ratio to one durable single-row SQLite commit measured in the
// same run on the same disk; then the time to read each queue back (off the
// UI thread) and to replay 1 000 queued writes against the local back end:
// the queue alone, and the queue as the running program replays it, with
// the main screen and the lists built on the queue alive and watched, until
// those lists are read again. The second is given as a ratio to the first.
//   build/bin/bench_offline_queue [rounds]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "await.h"
#include "bench_short.h"
#include "core/api/api_client.h"
#include "core/features/module_flags.h"
#include "core/offline/offline_queue.h"
#include "core/permissions/roles.h"
#include "core/platform/plugin_registry.h"
#include "core/providers/provider_container.h"
#include "core/session/session.h"
#include "core/shell.h"
#include "core/storage/preferences.h"
#include "durable_floor.h"
#include "fake_plugins.h"
#include "features/dashboard/data/dashboard_providers.h"
#include "features/main/data/main_screen_model.h"
#include "features/reservations/data/reservations_providers.h"
#include "plugins/shared_preferences_plugin.h"
#include "test_server.h"

namespace {
const int kSamples = BenchShort::size(60, 2);
const int kReplayed = BenchShort::size(1000, 20);
const QString kReservations = QStringLiteral("/vovad/reservations");

double durableCommitMs(const QString &path) {
    return ::durableCommitMs(path, kSamples * 3, [](int i) {
        return QStringLiteral("{\"client\":\"Client %1\",\"montant\":25000}").arg(i);
    });
}

QJsonObject body(int i) {
    return {{QStringLiteral("client"), QStringLiteral("Client %1").arg(i)},
            {QStringLiteral("montant"), 25000}};
}

// Replaces the account's queue by `size` writes in one transaction, beside
// the store's own connection (set-up only, not measured).
bool fillQueue(const QString &path, const QString &list, int size) {
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery query(db);
        ok = ok && query.exec(QStringLiteral("BEGIN IMMEDIATE"));
        query.prepare(QStringLiteral("DELETE FROM records WHERE list = ?"));
        query.addBindValue(list);
        ok = ok && query.exec();
        query.prepare(QStringLiteral("INSERT INTO records (list, seq, id, value) VALUES (?, ?, ?, ?)"));
        for (int i = 0; ok && i < size; ++i) {
            const PendingWrite w = PendingWrite::create(kReservations, body(i), QStringLiteral("reservation"),
                                                        QStringLiteral("Réservation %1").arg(i), {});
            query.addBindValue(list);
            query.addBindValue(i + 1);
            query.addBindValue(w.id);
            query.addBindValue(QString::fromUtf8(QJsonDocument(w.toJson()).toJson(QJsonDocument::Compact)));
            ok = query.exec();
        }
        ok = ok && query.exec(QStringLiteral("COMMIT"));
        if (!ok)
            std::printf("filling the queue failed: %s\n", qPrintable(query.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    return ok;
}

struct Figures {
    double enqueueMs = 0;
    double loadMs = 0;
    bool readWhole = true;
};

// A fresh queue (as after a restart) over `size` stored writes: the time to
// read it back, then the median time to queue one more.
Figures measureAt(const QString &path, int size) {
    Figures f;
    fillQueue(path, Preferences::instance().storageKey(QStringLiteral("offline_write_queue")), size);
    ProviderContainer container;
    ProviderContainer::setCurrent(&container);
    installShellServices(&container);
    OfflineQueue *queue = container.notifier<OfflineQueue>();
    QElapsedTimer timer;
    timer.start();
    const int loaded = int(await(queue->current(), 120000).size());
    f.loadMs = timer.nsecsElapsed() / 1e6;
    if (loaded != size) {
        std::printf("expected %d queued writes, read %d\n", size, loaded);
        f.readWhole = false;
    }
    QList<double> samples;
    for (int i = 0; i < kSamples; ++i) {
        timer.restart();
        await(queue->sendOrQueue(kReservations, body(i), QStringLiteral("reservation"),
                                 QStringLiteral("Réservation %1").arg(i)));
        samples.append(timer.nsecsElapsed() / 1e6);
    }
    f.enqueueMs = median(samples);
    ProviderContainer::setCurrent(nullptr);
    return f;
}

struct Replayed {
    double ms = 0;
    int sent = 0;
    int left = 0;
    int listReads = 0;      // GET /vovad/reservations
    int dashboardReads = 0; // GET /vovad/reservations/dashboard, one per dashboard load
};

bool anyLoading(const QList<ProviderWatch *> &watches) {
    return std::any_of(watches.begin(), watches.end(),
                       [](ProviderWatch *w) { return w->entry()->loading(); });
}

// Runs the loop until no watched list is loading, nor about to.
void waitUntilRead(const QList<ProviderWatch *> &watches) {
    do {
        while (anyLoading(watches))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents(); // an invalidation still in the loop
    } while (anyLoading(watches));
}

// A fresh account with kReplayed writes queued, read back as after a
// restart; then the time from the replay's start until it is done and, when
// `withScreens`, until what the main screen and the dashboard keep is read
// again: the wait a user feels.
Replayed replay(TestServer &server, const QString &path, bool withScreens) {
    static int accounts = 0;
    const TestServer::Account account =
        server.registerAccount(QStringLiteral("replay%1@zelka.test").arg(++accounts));
    await(Session::begin(account.access, account.refresh, account.id));
    fillQueue(path, Preferences::instance().storageKey(QStringLiteral("offline_write_queue")), kReplayed);
    ProviderContainer container;
    ProviderContainer::setCurrent(&container);
    installShellServices(&container);
    OfflineQueue *queue = container.notifier<OfflineQueue>();
    await(queue->current(), 120000);
    std::unique_ptr<MainScreenModel> mainScreen;
    QList<ProviderWatch *> watches;
    if (withScreens) {
        // As the running program keeps them: the main screen, the list of
        // every status (the reservations screen), the one of "OPTION" and
        // the dashboard's figures (the dashboard page).
        mainScreen = std::make_unique<MainScreenModel>();
        watches = {container.watch(reservationsProvider, QVariant()),
                   container.watch(reservationsProvider, QStringLiteral("OPTION")),
                   container.watch(dashboardProvider)};
        // What the main screen reads for itself is in before the start too.
        QList<ProviderWatch *> mainScreenReads{container.watch(currentRoleProvider),
                                               container.watch(featuresProvider)};
        waitUntilRead(watches + mainScreenReads);
        qDeleteAll(mainScreenReads);
    }
    server.reset();
    Replayed r;
    QElapsedTimer timer;
    timer.start();
    r.sent = await(queue->synchroniser(), 600000);
    waitUntilRead(watches);
    r.ms = timer.nsecsElapsed() / 1e6;
    r.left = queue->count();
    for (const QJsonObject &request : server.requests(kReservations))
        r.listReads += request.value(QStringLiteral("method")).toString() == u"GET";
    r.dashboardReads = int(server.requests(QStringLiteral("/vovad/reservations/dashboard")).size());
    qDeleteAll(watches);
    mainScreen.reset();
    ProviderContainer::setCurrent(nullptr);
    return r;
}
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir data;
    TestServer server;
    if (!server.start()) {
        std::printf("the local back end did not start\n");
        return 1;
    }
    ApiConfig::setBaseUrl(server.apiBase());
    const QString path = data.filePath(QStringLiteral("preferences.sqlite"));
    PluginRegistry::instance().registerPlugin(QStringLiteral("shared_preferences"),
                                              new SharedPreferencesPlugin(path));
    FakeSecureStorage::install();
    FakeConnectivity *network = FakeConnectivity::install({QStringLiteral("none")});
    const TestServer::Account account = server.registerAccount(QStringLiteral("bench@zelka.test"));
    await(Session::begin(account.access, account.refresh, account.id));

    const double floorMs = durableCommitMs(data.filePath(QStringLiteral("floor.sqlite")));
    std::printf("one durable single-row SQLite commit (median of %d): %.3f ms\n", kSamples * 3, floorMs);
    bool readWhole = true;
    for (const int size : BenchShort::on() ? QList<int>{100} : QList<int>{100, 1000, 20000}) {
        const Figures f = measureAt(path, size);
        readWhole = readWhole && f.readWhole;
        std::printf("queue one write with %5d queued: %.3f ms = %.2fx the commit (read back off the UI "
                    "thread in %.0f ms)\n",
                    size, f.enqueueMs, f.enqueueMs / floorMs, f.loadMs);
    }

    network->setTypes({QStringLiteral("ethernet")});
    // Rounds of the two replays side by side, each on an account of its own
    // so that every replay starts from an empty list on the back end.
    const int rounds =
        argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : BenchShort::size(3, 1);
    QList<double> bare;
    QList<double> watched;
    Replayed last;
    bool allSent = true;
    for (int round = 0; round < rounds; ++round) {
        for (const bool withScreens : {false, true}) {
            const Replayed r = replay(server, path, withScreens);
            allSent = allSent && r.sent == kReplayed && r.left == 0;
            (withScreens ? watched : bare).append(r.ms);
            if (withScreens)
                last = r;
        }
    }
    const double bareMs = median(bare);
    const double watchedMs = median(watched);
    std::printf("replay %d queued writes, queue alone (median of %d): %.0f ms\n", kReplayed, rounds, bareMs);
    std::printf(
        "replay %d queued writes with the main screen, the reservations (all, OPTION) and the dashboard "
        "watched, until they are read again (median of %d): %.0f ms = %.2fx the queue alone (goal <= "
        "1.5x)\n",
        kReplayed, rounds, watchedMs, watchedMs / bareMs);
    std::printf("  reads during that replay: %d GET /vovad/reservations, %d dashboard\n", last.listReads,
                last.dashboardReads);
    return allSent && readWhole ? 0 : 1;
}
