// The writer that tst_offline_queue_crash kills at random moments: it queues
// the writes numbered 0 to count-1 (offline), then replays them against the
// back end, resuming where the last run left off. The real on-disk store is
// used; nothing is kept in memory between runs.
//   queue_crash_child <database> <api base> <access> <refresh> <account> <count>
#include <QCoreApplication>
#include <QJsonObject>
#include <cstdio>

#include "await.h"
#include "core/api/api_client.h"
#include "core/offline/offline_queue.h"
#include "core/storage/preferences.h"
#include "crash_child.h"

namespace {
const QString kPath = QStringLiteral("/vovad/reservations");
// Set once every write is queued: from then on a run only replays.
const QString kAllQueued = QStringLiteral("crash_test_all_queued");

// The next number to queue: one past the highest already queued.
int nextToQueue(const QList<PendingWrite> &queued) {
    int next = 0;
    for (const PendingWrite &w : queued)
        next = std::max(next, w.body.value_or(QJsonObject()).value(QStringLiteral("n")).toInt() + 1);
    return next;
}
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    CrashChild child;
    if (!child.start(app.arguments()))
        return 64;
    FakeConnectivity *network = child.network;
    OfflineQueue *queue = child.container.notifier<OfflineQueue>();
    const int count = child.count;

    if (!await(Preferences::instance().getBool(kAllQueued)).value_or(false)) {
        for (int n = nextToQueue(await(queue->current())); n < count; ++n) {
            const SendResult r = await(queue->sendOrQueue(kPath, QJsonObject{{QStringLiteral("n"), n}},
                                                          QStringLiteral("reservation"), QString::number(n)));
            if (!r.queued)
                return 2;
        }
        await(Preferences::instance().setBool(kAllQueued, true));
    }
    network->setTypes({QStringLiteral("wifi")});
    // current(), not count(): count() is 0 until the queue is read.
    while (!await(queue->current()).isEmpty()) {
        if (await(queue->synchroniser(), 300000) == 0 && !await(queue->current()).isEmpty())
            return 3; // the back end refused to go on: the test reports it
    }
    std::printf("fini\n");
    return 0;
}
