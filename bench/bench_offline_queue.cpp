// Time to queue one write, and to replay 1 000 queued writes against the
// local back end, with the real on-disk preferences store.
//   build/bin/bench_offline_queue
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstdio>

#include "await.h"
#include "core/api/api_client.h"
#include "core/offline/offline_queue.h"
#include "core/platform/plugin_registry.h"
#include "core/providers/provider_container.h"
#include "core/session/session.h"
#include "core/shell.h"
#include "fake_plugins.h"
#include "plugins/shared_preferences_plugin.h"
#include "test_server.h"

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir data;
    TestServer server;
    if (!server.start()) {
        std::printf("the local back end did not start\n");
        return 1;
    }
    ApiConfig::setBaseUrl(server.apiBase());
    PluginRegistry::instance().registerPlugin(
        QStringLiteral("shared_preferences"),
        new SharedPreferencesPlugin(data.filePath(QStringLiteral("preferences.sqlite"))));
    FakeSecureStorage::install();
    FakeConnectivity *network = FakeConnectivity::install({QStringLiteral("none")});

    ProviderContainer container;
    ProviderContainer::setCurrent(&container);
    installShellServices(&container);
    const TestServer::Account account = server.registerAccount(QStringLiteral("bench@zelka.test"));
    await(Session::begin(account.access, account.refresh, account.id));
    OfflineQueue *queue = container.notifier<OfflineQueue>();

    constexpr int kWrites = 1000;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kWrites; ++i) {
        const QJsonObject body{{QStringLiteral("client"), QStringLiteral("Client %1").arg(i)},
                               {QStringLiteral("montant"), 25000}};
        await(queue->sendOrQueue(QStringLiteral("/vovad/reservations"), body, QStringLiteral("reservation"),
                                 QStringLiteral("Réservation %1").arg(i)));
    }
    const double enqueueMs = timer.nsecsElapsed() / 1e6;

    network->setTypes({QStringLiteral("ethernet")});
    timer.restart();
    const int sent = await(queue->synchroniser(), 600000);
    const double replayMs = timer.nsecsElapsed() / 1e6;

    std::printf("queue one write (average over %d, queue growing to %d): %.2f ms\n", kWrites, kWrites,
                enqueueMs / kWrites);
    std::printf("replay %d queued writes: %.0f ms (%d sent, %d left)\n", kWrites, replayMs, sent,
                queue->count());
    return sent == kWrites ? 0 : 1;
}
