// Time to queue one write with 100, 1 000 and 20 000 writes already queued,
// each as a ratio to one durable single-row SQLite commit measured in the
// same run on the same disk; then the time to read each queue back (off the
// UI thread) and to replay 1 000 queued writes against the local back end.
//   build/bin/bench_offline_queue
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
#include "durable_floor.h"
#include "core/api/api_client.h"
#include "core/offline/offline_queue.h"
#include "core/platform/plugin_registry.h"
#include "core/providers/provider_container.h"
#include "core/session/session.h"
#include "core/shell.h"
#include "core/storage/preferences.h"
#include "fake_plugins.h"
#include "plugins/shared_preferences_plugin.h"
#include "test_server.h"

namespace {
constexpr int kSamples = 60;
const QString kReservations = QStringLiteral("/vovad/reservations");

double durableCommitMs(const QString &path) {
    return ::durableCommitMs(path, kSamples * 3,
                             [](int i) { return QStringLiteral("{\"client\":\"Client %1\",\"montant\":25000}").arg(i); });
}

QJsonObject body(int i) {
    return {{QStringLiteral("client"), QStringLiteral("Client %1").arg(i)}, {QStringLiteral("montant"), 25000}};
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
    if (loaded != size)
        std::printf("expected %d queued writes, read %d\n", size, loaded);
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
    PluginRegistry::instance().registerPlugin(QStringLiteral("shared_preferences"), new SharedPreferencesPlugin(path));
    FakeSecureStorage::install();
    FakeConnectivity *network = FakeConnectivity::install({QStringLiteral("none")});
    const TestServer::Account account = server.registerAccount(QStringLiteral("bench@zelka.test"));
    await(Session::begin(account.access, account.refresh, account.id));

    const double floorMs = durableCommitMs(data.filePath(QStringLiteral("floor.sqlite")));
    std::printf("one durable single-row SQLite commit (median of %d): %.3f ms\n", kSamples * 3, floorMs);
    for (const int size : {100, 1000, 20000}) {
        const Figures f = measureAt(path, size);
        std::printf("queue one write with %5d queued: %.3f ms = %.2fx the commit (read back off the UI "
                    "thread in %.0f ms)\n",
                    size, f.enqueueMs, f.enqueueMs / floorMs, f.loadMs);
    }

    constexpr int kReplayed = 1000;
    fillQueue(path, Preferences::instance().storageKey(QStringLiteral("offline_write_queue")), kReplayed);
    ProviderContainer container;
    ProviderContainer::setCurrent(&container);
    installShellServices(&container);
    OfflineQueue *queue = container.notifier<OfflineQueue>();
    await(queue->current(), 120000);
    network->setTypes({QStringLiteral("ethernet")});
    QElapsedTimer timer;
    timer.start();
    const int sent = await(queue->synchroniser(), 600000);
    std::printf("replay %d queued writes: %.0f ms (%d sent, %d left)\n", kReplayed, timer.nsecsElapsed() / 1e6,
                sent, queue->count());
    return sent == kReplayed ? 0 : 1;
}
