// The day report ("Bilan") of one month on a device holding 100 000 sales
// over a year in two registers, read through the point of sale's loaders
// (only the month's sales are read, and only their figures decoded; the
// month before is summed by the store from its indexes), timed until the report is there, as a ratio to one durable
// single-row SQLite commit and to one pass that decodes the month's sale
// texts, measured in the same run; with the longest UI-thread block.
//   build/bin/bench_bilan
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include "await.h"
#include "bench_short.h"
#include "core/platform/plugin_registry.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences.h"
#include "durable_floor.h"
#include "features/bilan/data/bilan_data.h"
#include "features/pos/data/pos_storage.h"
#include "longest_block.h"
#include "plugins/shared_preferences_plugin.h"

namespace {
const int kSales = BenchShort::size(100000, 3000);
const int kRounds = BenchShort::size(11, 1);
const QStringList kCaisses{QStringLiteral("default"), QStringLiteral("bar")};

Vente sale(int n, const QDateTime &at) {
    static const QStringList serveurs{QStringLiteral("Awa"), QStringLiteral("Koffi"),
                                      QStringLiteral("Mariam"), QString()};
    Vente v;
    v.id = QStringLiteral("v%1").arg(n);
    v.caisseId = kCaisses.at(n % 2);
    v.serveurNom = serveurs.at(n % serveurs.size());
    v.lignes = {LigneVente{QStringLiteral("Bière Castel"), CategorieProduit::boisson, 1000, 2, {}},
                LigneVente{QStringLiteral("Poulet braisé"), CategorieProduit::nourriture, 4500, 1, {}}};
    v.total = v.totalBrut = 6500;
    v.modePaiement = ModePaiement(n % 5);
    if (n % 7 == 0)
        v.paiementsMixtes = {PaiementLigne{ModePaiement::especes, 3000},
                             PaiementLigne{ModePaiement::wave, 3500}};
    v.annule = n % 50 == 0;
    v.synced = true;
    v.createdAt = at;
    return v;
}

// kSales sales evenly over the 365 days before `end`; written straight into
// the rows (set-up only). Returns the texts of those in [from, to).
QStringList fill(const QString &path, const QDateTime &end, const QDateTime &from, const QDateTime &to) {
    QStringList month;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery query(db);
        query.exec(QStringLiteral("BEGIN IMMEDIATE"));
        query.prepare(
            QStringLiteral("INSERT INTO records (list, seq, id, value, at) VALUES (?, ?, ?, ?, ?)"));
        const qint64 step = 365LL * 24 * 3600 * 1000 / kSales;
        for (int i = 0; i < kSales; ++i) {
            const Vente v = sale(i, end.addMSecs(-qint64(kSales - i) * step));
            const QString text = QString::fromUtf8(QJsonDocument(v.toJson()).toJson(QJsonDocument::Compact));
            query.addBindValue(
                Preferences::instance().storageKey(QStringLiteral("pos_ventes_") + v.caisseId));
            query.addBindValue(i + 1);
            query.addBindValue(v.id);
            query.addBindValue(text);
            query.addBindValue(posMomentText(v.createdAt));
            if (!query.exec())
                std::printf("filling failed: %s\n", qPrintable(query.lastError().text()));
            if (v.createdAt >= from && v.createdAt < to)
                month.append(text);
        }
        query.exec(QStringLiteral("COMMIT"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    return month;
}
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("preferences.sqlite"));
    PluginRegistry::instance().registerPlugin(QStringLiteral("shared_preferences"),
                                              new SharedPreferencesPlugin(path));
    Preferences::instance().setAccount(QStringLiteral("bench"));
    // The registers first, through the point of sale (the store makes its tables).
    QList<Caisse> caisses;
    for (const QString &id : kCaisses)
        caisses.append(
            Caisse::fromJson(QJsonObject{{"id", id}, {"nom", id}, {"createdAt", "2026-01-01T08:00:00.000"}}));
    await(saveCaisses(caisses));

    const QDateTime now = QDateTime::currentDateTime();
    const QDate firstOfMonth(now.date().year(), now.date().month(), 1);
    // The last whole month: what "Ce mois" shows at its end.
    const BilanPeriod period{QDateTime(firstOfMonth.addMonths(-1), QTime(0, 0)),
                             QDateTime(firstOfMonth, QTime(0, 0))};
    const QStringList month = fill(path, now, period.start, period.end);

    const double floorMs =
        durableCommitMs(data.filePath(QStringLiteral("floor.sqlite")), BenchShort::size(180, 5),
                        [](int i) { return QStringLiteral("{\"id\":\"%1\",\"total\":6500}").arg(i); });
    QList<double> decodes;
    QElapsedTimer timer;
    for (int r = 0; r < kRounds; ++r) {
        timer.start();
        int read = 0;
        for (const QString &text : month)
            read += QJsonDocument::fromJson(text.toUtf8()).isObject();
        decodes.append(timer.nsecsElapsed() / 1e6);
        Q_UNUSED(read);
    }
    const double decodeMs = median(decodes);
    QList<double> fromJsons;
    for (int r = 0; r < kRounds; ++r) {
        timer.start();
        int read = 0;
        for (const QString &text : month)
            read += Vente::fromJson(QJsonDocument::fromJson(text.toUtf8()).object()).lignes.size();
        fromJsons.append(timer.nsecsElapsed() / 1e6);
        Q_UNUSED(read);
    }

    ProviderContainer container;
    ProviderContainer::setCurrent(&container);
    QList<double> reports;
    QList<double> blocks;
    BilanData bilan;
    for (int r = 0; r < kRounds; ++r) {
        container.invalidate(bilanProvider, period.toArg());
        UiBlockWatch watch;
        watch.start();
        timer.start();
        bilan = await(container.read(bilanProvider, period.toArg()), 60000).value<BilanData>();
        reports.append(timer.nsecsElapsed() / 1e6);
        blocks.append(watch.longestMs());
    }
    const double reportMs = median(reports);
    if (month.isEmpty() || bilan.nbVentes == 0) {
        std::printf("the report counted none of the month's %lld sales\n", qlonglong(month.size()));
        return 1;
    }
    // Where the time goes: the month's sales read and their figures
    // decoded, register by register, through the point of sale's loader
    // alone; and the whole sales, moments included, for comparison.
    QList<double> reads;
    for (int r = 0; r < kRounds; ++r) {
        timer.start();
        for (const QString &id : kCaisses)
            await(loadChiffresCaisseEntre(id, period.start, period.end), 60000);
        reads.append(timer.nsecsElapsed() / 1e6);
    }
    QList<double> wholeReads;
    for (int r = 0; r < kRounds; ++r) {
        timer.start();
        for (const QString &id : kCaisses)
            await(loadVentesCaisseEntre(id, period.start, period.end), 60000);
        wholeReads.append(timer.nsecsElapsed() / 1e6);
    }
    QList<double> sums;
    for (int r = 0; r < kRounds; ++r) {
        timer.start();
        for (const QString &id : kCaisses)
            await(totaliserVentesValides(id, period.previous().start, period.previous().end), 60000);
        sums.append(timer.nsecsElapsed() / 1e6);
    }
    std::printf("one durable single-row SQLite commit (median of 180): %.3f ms\n", floorMs);
    std::printf("decoding the month's %lld sale texts once (median of %d): %.2f ms\n",
                qlonglong(month.size()), kRounds, decodeMs);
    std::printf(
        "the report of one month (%d sales counted, %lld stored in it) among %d stored, median of %d: "
        "%.2f ms (%.1fx the commit, %.2fx the decoding; goal <= 50 ms); worst %.2f ms\n",
        bilan.nbVentes, qlonglong(month.size()), kSales, kRounds, reportMs, reportMs / floorMs,
        reportMs / decodeMs, *std::max_element(reports.begin(), reports.end()));
    std::printf("the month's sale texts decoded into sales in one pass: %.2f ms\n", median(fromJsons));
    std::printf("of which: the month's sales read and their figures decoded %.2f ms, the month before summed "
                "by the store %.2f ms\n",
                median(reads), median(sums));
    std::printf("the month's whole sales (their moments turned into local time) read and decoded instead: "
                "%.2f ms\n",
                median(wholeReads));
    std::printf("longest UI-thread block during a report: median %.2f ms, worst %.2f ms\n", median(blocks),
                *std::max_element(blocks.begin(), blocks.end()));
    return 0;
}
