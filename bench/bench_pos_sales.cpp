// The cost of the point of sale's sale writers with 0, 1 000, 10 000 and
// 100 000 sales stored in the register, each as a ratio to one durable
// single-row SQLite commit measured in the same run on the same disk; then
// the time to read a register's day (today's 300 among 100 000 sales), and
// the reads the screens and the push make after every sale: today's count
// and the count of sales waiting for finance, by the store, and the 5
// waiting sales themselves, among 100 000.
//   build/bin/bench_pos_sales
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "await.h"
#include "bench_short.h"
#include "core/platform/plugin_registry.h"
#include "core/storage/preferences.h"
#include "durable_floor.h"
#include "features/pos/data/pos_storage.h"
#include "plugins/shared_preferences_plugin.h"

namespace {
// Seeds a register's sales straight into the preferences database, then times the store's own
// functions on them. For each stored size, main records new sales and runs the receipt, cancel and
// push steps on those same sales, printing each median beside its ratio to the durable commit. It
// then seeds the register afresh and times the reads. Seeding and store must share the database
// path and the list key, and two of the reads are checked against the seeded counts, with exit
// code 1 on a mismatch.
const int kSamples = BenchShort::size(60, 2);
const int kStored = BenchShort::size(100000, 1000);
const int kReads = BenchShort::size(11, 1);
constexpr int kPerDay = 300;
constexpr int kWaiting = 5;
const QString kCaisse = QStringLiteral("default");

double durableCommitMs(const QString &path) {
    // The leading :: reaches the three-argument function from the header; inside this namespace
    // the plain name would find only this wrapper.
    return ::durableCommitMs(path, kSamples * 3,
                             [](int i) { return QStringLiteral("{\"id\":\"%1\",\"total\":2500}").arg(i); });
}

// A sale as the selling screen records it: two lines, a waiter, cash.
Vente sale(qint64 n, const QDateTime &at) {
    Vente v;
    // The counter keeps ids apart when two sales fall in the same millisecond.
    v.id = QString::number(at.toMSecsSinceEpoch()) + QLatin1Char('-') + QString::number(n);
    v.caisseId = kCaisse;
    v.serveurNom = QStringLiteral("Awa");
    v.lignes = {LigneVente{QStringLiteral("Bière Castel"), CategorieProduit::boisson, 1000, 2, {}},
                LigneVente{QStringLiteral("Poulet braisé"), CategorieProduit::nourriture, 4500, 1, {}}};
    // Two at 1000 plus one at 4500. main divides the linked takings by this same 6500 to get back
    // a number of sales, so the two must change together.
    v.total = v.totalBrut = 6500;
    v.createdAt = at;
    return v;
}

// `size` sales spread one per 5 minutes back from yesterday evening, the last
// kPerDay of them today, all but the last kWaiting sent to finance; written
// straight into the rows (set-up only).
bool fill(const QString &path, const QString &list, int size) {
    bool ok = true;
    {
        // The inner block destroys the query and the connection object before removeDatabase,
        // which Qt requires to be called with neither still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery query(db);
        // One transaction around the whole seeding avoids a durable commit per row. If a step
        // fails, COMMIT is skipped and closing the connection drops the partial rows.
        ok = ok && query.exec(QStringLiteral("BEGIN IMMEDIATE"));
        // Clears what the previous size and its timed samples left. With size 0 this is all that
        // happens, giving an empty register. The records table must already exist, as nothing here
        // creates it.
        query.prepare(QStringLiteral("DELETE FROM records WHERE list = ?"));
        query.addBindValue(list);
        ok = ok && query.exec();
        query.prepare(QStringLiteral("INSERT INTO records (list, seq, id, value, at) VALUES (?, ?, ?, ?, ?)"));
        const QDateTime todayStart(QDate::currentDate(), QTime(8, 0));
        const QDateTime yesterdayEvening(QDate::currentDate().addDays(-1), QTime(23, 55));
        const int older = std::max(0, size - kPerDay);
        for (int i = 0; ok && i < size; ++i) {
            // For size 1000, older is 700: sale 699 falls yesterday at 23:55 and sale 0 is 3495
            // minutes earlier, while sales 700 to 999 run today from 08:00 to 12:59, one a minute.
            const QDateTime at = i < older ? yesterdayEvening.addSecs(-qint64(older - 1 - i) * 300)
                                           : todayStart.addSecs(qint64(i - older) * 60);
            Vente v = sale(i, at);
            v.synced = i < size - kWaiting;
            // One sale in fifty linked to an event's reservation, as a
            // caterer's bar sells during the events it serves.
            if (i % 50 == 0)
                v.reservationId = QStringLiteral("r-bench");
            query.addBindValue(list);
            query.addBindValue(i + 1);
            query.addBindValue(v.id);
            query.addBindValue(QString::fromUtf8(QJsonDocument(v.toJson()).toJson(QJsonDocument::Compact)));
            query.addBindValue(posMomentText(v.createdAt));
            ok = query.exec();
        }
        ok = ok && query.exec(QStringLiteral("COMMIT"));
        if (!ok)
            std::printf("filling the sales failed: %s\n", qPrintable(query.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    return ok;
}

// Each step gets its sample index and must wait for its own work to end, since the clock stops as
// soon as it returns.
template <typename Step> double medianOf(Step step) {
    QList<double> samples;
    QElapsedTimer timer;
    for (int i = 0; i < kSamples; ++i) {
        timer.start();
        step(i);
        samples.append(timer.nsecsElapsed() / 1e6);
    }
    return median(samples);
}
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("preferences.sqlite"));
    // The plugin opens the same path that fill writes to, which is how the store's functions come
    // to see the seeded rows.
    PluginRegistry::instance().registerPlugin(QStringLiteral("shared_preferences"), new SharedPreferencesPlugin(path));
    Preferences::instance().setAccount(QStringLiteral("bench"));
    const QString list = Preferences::instance().storageKey(QStringLiteral("pos_ventes_") + kCaisse);

    const double floorMs = durableCommitMs(data.filePath(QStringLiteral("floor.sqlite")));
    std::printf("one durable single-row SQLite commit (median of %d): %.3f ms\n", kSamples * 3, floorMs);
    std::printf("%8s %12s %12s %12s %12s\n", "stored", "record", "receipt", "cancel", "pushed");
    for (const int size : BenchShort::on() ? QList<int>{0, 1000} : QList<int>{0, 1000, 10000, 100000}) {
        fill(path, list, size);
        QList<QString> ids;
        // Must run before the three other steps, which pick their sale by index from the ids
        // gathered here. Those steps therefore work on a register that already holds size +
        // kSamples sales.
        const double record = medianOf([&](int i) {
            const Vente v = sale(size + i, QDateTime::currentDateTime());
            ids.append(v.id);
            await(ajouterVente(kCaisse, v));
        });
        const double receipt = medianOf([&](int i) { await(marquerRecuEnvoye(kCaisse, ids.at(i))); });
        const double cancel = medianOf(
            [&](int i) { await(annulerVente(kCaisse, ids.at(i), MotifAnnulation::erreurCaisse, QDateTime::currentDateTime())); });
        Vente::Changes pushed;
        pushed.synced = true;
        const double push = medianOf([&](int i) { await(modifierVente(kCaisse, ids.at(i), pushed)); });
        std::printf("%8d %7.3f ms %4.1fx %5.3f ms %4.1fx %5.3f ms %4.1fx %5.3f ms %4.1fx\n", size, record,
                    record / floorMs, receipt, receipt / floorMs, cancel, cancel / floorMs, push, push / floorMs);
    }

    // Seeded again because the timed samples are dated now: left in place, they would add to
    // today's 300 and fail the check on the day's count.
    fill(path, list, kStored);
    QList<double> loads;
    int read = 0;
    QElapsedTimer timer;
    for (int i = 0; i < kReads; ++i) {
        timer.start();
        read = int(await(loadVentesCaisseDuJour(kCaisse, QDate::currentDate()), 60000).size());
        loads.append(timer.nsecsElapsed() / 1e6);
    }
    std::printf("a register's day (%d of 100 000 sales), median of 11: %.2f ms\n", read, median(loads));
    if (read != kPerDay) {
        std::printf("the day's %d sales were not read\n", kPerDay);
        return 1;
    }
    // Only the last run's result is kept, for the printed counts and the check on the waiting
    // sales; the times of all runs go into the median.
    const auto medianOf11 = [&timer](const std::function<int()> &read, int *result) {
        QList<double> times;
        for (int i = 0; i < kReads; ++i) {
            timer.start();
            *result = read();
            times.append(timer.nsecsElapsed() / 1e6);
        }
        return median(times);
    };
    int today = 0;
    const double todayMs =
        medianOf11([] { return await(compterVentesValidesDuJour(kCaisse, QDate::currentDate())); }, &today);
    int waiting = 0;
    const double waitingMs = medianOf11([] { return await(compterVentesEnAttente(kCaisse)); }, &waiting);
    int waitingRead = 0;
    const double waitingReadMs = medianOf11(
        [] { return int(await(loadVentesEnAttente(Preferences::instance().account(), kCaisse)).size()); },
        &waitingRead);
    std::printf(
        "among 100 000 sales, median of 11: today's count (%d) %.2f ms, the count waiting for finance "
        "(%d) %.2f ms, the waiting sales read (%d) %.2f ms\n",
        today, todayMs, waiting, waitingMs, waitingRead, waitingReadMs);
    // fill leaves exactly the last kWaiting sales unsynced, so another number means the timed read
    // did not cover the intended rows.
    if (waitingRead != kWaiting) {
        std::printf("the %d sales waiting for finance were not read\n", kWaiting);
        return 1;
    }
    QList<double> linked;
    double takings = 0;
    for (int i = 0; i < kReads; ++i) {
        timer.start();
        takings = await(totaliserVentesReservation(QStringLiteral("r-bench")), 60000);
        linked.append(timer.nsecsElapsed() / 1e6);
    }
    // With one sale in fifty linked, 100 000 stored sales give 2 000 linked ones and takings of 13
    // 000 000, which the division turns back into 2 000.
    std::printf("an event's profitability: the takings of the %d sales linked to its reservation among 100 000, "
                "summed by the store, median of 11: %.2f ms\n",
                int(takings / 6500), median(linked));
    timer.start();
    read = int(await(loadVentesCaisse(kCaisse), 120000).size());
    std::printf("the whole register (%d sales), once: %.0f ms (off the UI thread)\n", read, timer.nsecsElapsed() / 1e6);
    return 0;
}
