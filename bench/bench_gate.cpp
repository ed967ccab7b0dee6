// One access-gate decision with 5 000 staff and providers stored for the
// event (2 500 of each), from the code read to the verdict, the check-in
// committed: a staff arrival, a staff departure, a provider arrival, and a
// code of nobody on the lists (read through, nothing written). Each as a
// median and as a ratio to one durable single-row SQLite commit measured in
// the same run on the same disk; with the longest UI-thread block meanwhile.
// Goal: 20 ms, so the gate never falls behind a queue of people.
//   build/bin/bench_gate
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

#include "await.h"
#include "bench_short.h"
#include "core/event_day/event_day_store.h"
#include "core/platform/plugin_registry.h"
#include "core/storage/preferences.h"
#include "durable_floor.h"
#include "features/qr_gate/data/qr_gate.h"
#include "features/reservations/data/event_day_tabs.h"
#include "longest_block.h"
#include "plugins/shared_preferences_plugin.h"

namespace {
constexpr int kPerList = 2500;
const int kSamples = BenchShort::size(60, 2);
const QString kReservation = QStringLiteral("66f1c2d3e4f5a6b7c8d9e0f1");

QString idOf(int i) {
    return QStringLiteral("1766000000%1").arg(i, 7, 10, QChar(u'0'));
}

// Both lists written straight into the rows (set-up only).
bool fill(const QString &path) {
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery query(db);
        ok = ok && query.exec(QStringLiteral("BEGIN IMMEDIATE"));
        query.prepare(
            QStringLiteral("INSERT INTO records (list, seq, id, value, at) VALUES (?, ?, ?, ?, ?)"));
        int seq = 0;
        for (int kind = 0; kind < 2; ++kind) {
            const QString list = Preferences::storageKeyFor(
                QStringLiteral("bench"), EventDayStore::listKey(kind == 0 ? EventDayStore::Kind::Personnel
                                                                          : EventDayStore::Kind::Prestataires,
                                                                kReservation));
            for (int i = 0; ok && i < kPerList; ++i) {
                const QJsonObject record =
                    kind == 0
                        ? EventDayTabModel::newMembre(kReservation, QStringLiteral("Koné"),
                                                      QStringLiteral("Awa"), QStringLiteral("0707070707"),
                                                      QStringLiteral("securite"), QStringLiteral("18:00"),
                                                      QStringLiteral("02:00"), idOf(i))
                              .toJson()
                        : EventDayTabModel::newPrestataire(kReservation, QStringLiteral("Son Plus"),
                                                           QStringLiteral("dj"), QStringLiteral("0707070707"),
                                                           QString(), QStringLiteral("150000"),
                                                           QStringLiteral("17:00"), QStringLiteral("acompte"),
                                                           QStringLiteral("Sono et lumières"), idOf(i))
                              .toJson();
                query.addBindValue(list);
                query.addBindValue(++seq);
                query.addBindValue(idOf(i));
                query.addBindValue(QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
                // Placed by its id, as the store adds a person.
                query.addBindValue(idOf(i));
                ok = query.exec();
            }
        }
        ok = ok && query.exec(QStringLiteral("COMMIT"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    return ok;
}

struct Figure {
    double medianMs = 0;
    double blockMs = 0;
};

// `code(i)` for each sample, from the call to the verdict.
Figure measure(const std::function<QString(int)> &code, const QString &expected) {
    QList<double> times;
    double block = 0;
    for (int i = 0; i < kSamples; ++i) {
        UiBlockWatch watch;
        watch.start();
        QElapsedTimer timer;
        timer.start();
        const QrGate::Verdict verdict =
            await(QrGate::decide(code(i), QStringLiteral("Agent"), QDateTime::currentDateTime()));
        times.append(timer.nsecsElapsed() / 1e6);
        block = std::max(block, watch.longestMs());
        if (!verdict.details.value_or(QString()).startsWith(expected)) {
            std::printf("unexpected verdict: %s / %s\n", qPrintable(verdict.nom),
                        qPrintable(verdict.details.value_or(QString())));
            std::exit(1);
        }
    }
    return {median(times), block};
}
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.sqlite"));
    PluginRegistry::instance().registerPlugin(QStringLiteral("shared_preferences"),
                                              new SharedPreferencesPlugin(path));
    Preferences::instance().setAccount(QStringLiteral("bench"));
    // The store creates its tables on first use.
    await(Preferences::instance().setValue(QStringLiteral("bench_start"), true));
    if (!fill(path)) {
        std::printf("set-up failed\n");
        return 1;
    }
    const double floor =
        durableCommitMs(dir.filePath(QStringLiteral("floor.sqlite")), kSamples * 3, [](int i) {
            return QStringLiteral("{\"id\":\"%1\",\"arriveeReelle\":\"2026-12-19T18:05:07.250\"}").arg(i);
        });
    std::printf("durable single-row commit (floor): %.3f ms\n", floor);
    std::printf("one gate decision, %d staff and %d providers stored (goal <= 20 ms):\n", kPerList, kPerList);

    const auto staff = [](int i) { return QStringLiteral("PERS_") + kReservation + u'_' + idOf(1000 + i); };
    const auto provider = [](int i) {
        return QStringLiteral("PREST_") + kReservation + u'_' + idOf(2400 + i);
    };
    const struct {
        const char *what;
        std::function<QString(int)> code;
        QString expected;
    } cases[] = {
        {"staff arrival", staff, QStringLiteral("Arrivée à")},
        {"staff departure", staff, QStringLiteral("Départ à")},
        {"provider arrival", provider, QStringLiteral("Arrivée enregistrée")},
        {"nobody with that code",
         [](int i) { return QStringLiteral("PERS_") + kReservation + u'_' + QString::number(i); },
         QStringLiteral("QR non reconnu")},
    };
    for (const auto &c : cases) {
        const Figure f = measure(c.code, c.expected);
        std::printf("  %-22s %6.2f ms  (%.1fx the floor)  longest UI-thread block %.1f ms\n", c.what,
                    f.medianMs, f.medianMs / floor, f.blockMs);
    }
    return 0;
}
