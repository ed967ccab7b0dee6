// The sales' figures read through the state the preferences store keeps
// beside each sale, on the host's real store: the waiting sales, the counts
// and today's figures must be what a full read of every sale gives, for a
// store written now and for one written before the state existed.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "await.h"
#include "core/platform/plugin_registry.h"
#include "core/providers/provider_container.h"
#include "core/storage/device_record_list.h"
#include "core/storage/preferences.h"
#include "core/time/app_clock.h"
#include "features/bilan/data/bilan_data.h"
#include "features/dashboard/data/dashboard_providers.h"
#include "features/pos/data/pos_storage.h"
#include "features/pos/data/pos_sync_service.h"
#include "plugins/shared_preferences_plugin.h"

namespace {
// Checks that figures read through the store's per-sale state agree with figures worked out in
// memory from all the stored sales. One fixed list of sales is either added through the app's own
// calls or written as raw rows into a hand-built SQLite file of schema 5 or 6, which the plugin
// then opens. The comparison runs on the sales as stored, then again after cancellations and push
// marks. A second test puts sales in the list that names no register and checks that the first
// read moves them. Every time derives from this noon, which the app's clock also returns.
const QDateTime kNoon(QDate(2026, 7, 14), QTime(12, 0));

// One row of the table below, holding only what decides a sale's state, day and register; venteOf
// derives the rest from the id and the register.
struct Sale {
    const char *id;
    const char *caisse;
    QDateTime at;
    bool synced;
    bool annule;
    // In the schema 6 rule this counts only for a sale both sent and cancelled: "toReverse",
    // without it, is 'a_contrepasser', while "reversed", with it, is 'annulee'.
    bool reversed;
    bool attempted = false; // the push marked it before posting
};

// Every state a sale goes through, today and on other days, in two registers.
const QList<Sale> kSales = {
    {"new", "default", kNoon.addSecs(-3600), false, false, false},
    {"sent", "default", kNoon.addSecs(-3000), true, false, false},
    {"cancelled", "default", kNoon.addSecs(-2400), false, true, false},
    {"toReverse", "default", kNoon.addSecs(-1800), true, true, false},
    {"reversed", "default", kNoon.addSecs(-1200), true, true, true},
    {"midnight", "default", QDateTime(kNoon.date(), QTime(0, 0)), false, false, false},
    {"yesterdayNew", "default", QDateTime(kNoon.date().addDays(-1), QTime(23, 59, 59)), false, false, false},
    {"yesterdaySent", "default", kNoon.addDays(-1), true, false, false},
    {"lastWeekReverse", "default", kNoon.addDays(-7), true, true, false},
    {"tomorrow", "default", QDateTime(kNoon.date().addDays(1), QTime(0, 0)), false, false, false},
    {"barSent", "bar", kNoon.addSecs(-60), true, false, false},
    {"barNew", "bar", kNoon.addDays(-2), false, false, false},
    {"attempted", "default", kNoon.addSecs(-900), false, false, false, true},
    {"attemptedCancelled", "default", kNoon.addSecs(-600), false, true, false, true},
    {"attemptedSentCancelled", "bar", kNoon.addSecs(-300), true, true, false, true},
    {"barAttemptedCancelled", "bar", kNoon.addDays(-3), false, true, false, true},
};

// Depends on nothing but the row, so the sale written into an old file and the one added through
// the app are the same, and can be rebuilt at will.
Vente venteOf(const Sale &sale) {
    Vente v;
    v.id = QString::fromLatin1(sale.id);
    v.caisseId = QString::fromLatin1(sale.caisse);
    v.lignes = {LigneVente{QStringLiteral("Jus"), CategorieProduit::boisson, 500, 2, {}}};
    // The total follows the id's length and differs from the line's 500 x 2 = 1000: "new" gives
    // 1300 and "sent" 1400. Renaming a sale therefore changes its amount, and below also its mode
    // and perhaps its waiter.
    v.total = v.totalBrut = 1000 + 100 * double(v.id.size());
    // Servers, modes and mixed payments vary, for the report's lines.
    v.serveurNom = v.caisseId == QLatin1String("bar") ? QStringLiteral("Awa")
                                                      : (v.id.size() % 2 ? QStringLiteral(" Koffi ") : QString());
    // The ids' lengths reach every value from 0 to 4: "lastWeekReverse" (15) gives 0, "barNew" (6)
    // gives 1, "barSent" (7) gives 2, "new" gives 3 and "sent" gives 4.
    v.modePaiement = ModePaiement(v.id.size() % 5);
    // Matches "sent" and the ids holding "Sent". The second part is what remains of the total, so
    // the total must be set before: "sent" is split into 600 and 800.
    if (v.id.contains(QLatin1String("ent")))
        v.paiementsMixtes = {PaiementLigne{ModePaiement::especes, 600}, PaiementLigne{ModePaiement::wave, v.total - 600}};
    v.createdAt = sale.at;
    v.synced = sale.synced;
    v.annule = sale.annule;
    v.syncReversed = sale.reversed;
    v.syncAttempted = sale.attempted;
    // Only a cancelled sale gets a cancellation time, half a minute after the sale itself.
    if (sale.annule)
        v.annuleLe = sale.at.addSecs(30);
    return v;
}

QString compactOf(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The state column of schema 6, whose rule did not know the push's attempts.
const char *const kStateOfVersion6 =
    "ALTER TABLE records ADD COLUMN state TEXT GENERATED ALWAYS AS (CASE"
    " WHEN NOT (list GLOB 'pos_ventes*' OR list GLOB 'acct/*/pos_ventes*') THEN NULL"
    " WHEN NOT json_valid(value) THEN 'illisible'"
    " WHEN json_type(value) <> 'object' THEN 'illisible'"
    " WHEN coalesce(json_type(value, '$.annule'), 'false') NOT IN ('true', 'false') THEN 'illisible'"
    " WHEN coalesce(json_type(value, '$.synced'), 'false') NOT IN ('true', 'false') THEN 'illisible'"
    " WHEN coalesce(json_type(value, '$.syncReversed'), 'false') NOT IN ('true', 'false')"
    "  THEN 'illisible'"
    " WHEN json_type(value, '$.annule') = 'true' THEN"
    "  CASE WHEN json_type(value, '$.synced') = 'true'"
    "   AND json_type(value, '$.syncReversed') IS NOT 'true' THEN 'a_contrepasser'"
    "  ELSE 'annulee' END"
    " WHEN json_type(value, '$.synced') = 'true' THEN 'envoyee'"
    " ELSE 'attente' END) VIRTUAL";

// The store as an earlier version wrote it: schema 5, before the sales'
// state, or 6, whose state did not know the push's attempts; holding the
// sales as it stored them: one row each, placed in time.
bool writeStoreOfVersion(int version, const QString &path, const QString &account) {
    // Carries the first failure through: each later statement is skipped once it is false, and the
    // caller stops on the returned value.
    bool ok = true;
    {
        // A named connection leaves Qt's default one alone. It lives in its own block with the
        // query, because both must be gone before removeDatabase below, or Qt warns that the
        // connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery query(db);
        for (const char *statement :
             {"CREATE TABLE prefs (key TEXT PRIMARY KEY, type TEXT NOT NULL, value TEXT NOT NULL)",
              "CREATE TABLE records (list TEXT NOT NULL, seq INTEGER NOT NULL, id TEXT NOT NULL, "
              "value TEXT NOT NULL, PRIMARY KEY (list, seq)) WITHOUT ROWID",
              "CREATE INDEX records_by_id ON records (list, id)", "ALTER TABLE records ADD COLUMN at TEXT",
              "CREATE INDEX records_by_at ON records (list, at)"})
            ok = ok && query.exec(QString::fromLatin1(statement));
        // The column comes first, since the index names it. With version 5 the file holds no state
        // at all.
        if (version == 6)
            ok = ok && query.exec(QString::fromLatin1(kStateOfVersion6)) &&
                 query.exec(QStringLiteral("CREATE INDEX records_by_state ON records (list, state, at)"));
        ok = ok && query.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
        QHash<QString, int> seq;
        for (const Sale &sale : kSales) {
            const Vente v = venteOf(sale);
            // The account is part of the list's name, so it must be the one the test later sets in
            // the preferences, or the sales would not be found.
            const QString list = QStringLiteral("acct/%1/pos_ventes_%2").arg(account, v.caisseId);
            // The state is not among the columns: SQLite computes a generated column itself, here
            // from the JSON in value, and refuses an insert that sets it.
            query.prepare(QStringLiteral("INSERT INTO records (list, seq, id, value, at) VALUES (?, ?, ?, ?, ?)"));
            query.addBindValue(list);
            // Numbers start at 1 in each list, as a missing hash entry begins at 0; the key (list,
            // seq) lets both registers have their own 1.
            query.addBindValue(++seq[list]);
            query.addBindValue(v.id);
            query.addBindValue(compactOf(v.toJson()));
            query.addBindValue(posMomentText(v.createdAt));
            ok = ok && query.exec();
        }
        // Read here because the query, and its error with it, ends with the block.
        if (!ok)
            qWarning() << query.lastError().text();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old"));
    return ok;
}

// Keeps the order of the sales, so comparing two results checks their order as well as their
// content.
QStringList idsOf(const QList<Vente> &ventes) {
    QStringList ids;
    for (const Vente &v : ventes)
        ids.append(v.id);
    return ids;
}
} // namespace

class PosSalesStoreTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<ProviderContainer> container;

    // Each figure, as read through the store's state and as a full read of
    // every stored sale gives it.
    void compareWithAFullRead() {
        // The two registers kSales uses; a sale added there under a third one would escape the
        // full read.
        const QStringList caisses{QStringLiteral("default"), QStringLiteral("bar")};
        int waiting = 0;
        int today = 0;
        for (const QString &caisse : caisses) {
            const QList<Vente> all = await(loadVentesCaisse(caisse));
            QList<Vente> expectedWaiting;
            // The reference applies the push service's own test to each loaded sale, without going
            // through the store's state.
            std::copy_if(all.begin(), all.end(), std::back_inserter(expectedWaiting), &PosSyncService::enAttente);
            QCOMPARE(idsOf(await(loadVentesEnAttente(Preferences::instance().account(), caisse))),
                     idsOf(expectedWaiting));
            QCOMPARE(await(compterVentesEnAttente(caisse)), int(expectedWaiting.size()));
            QCOMPARE(await(compterVentesValidesDuJour(caisse, kNoon.date())), countSalesOn(all, kNoon.date()));
            QVERIFY(await(caisseAVentes(caisse)));
            waiting += int(expectedWaiting.size());
            today += countSalesOn(all, kNoon.date());
        }
        // Dropped before the read, so that the second comparison doesn't get the value kept from
        // the first. The provider covers all registers, hence the sums.
        container->invalidate(ventesNonSyncProvider);
        QCOMPARE(await(container->read(ventesNonSyncProvider)).toInt(), waiting);
        container->invalidate(posVentesCountProvider);
        QCOMPARE(await(container->read(posVentesCountProvider)).toInt(), today);

        // Ends at noon, so "tomorrow" lies after it, while "midnight" falls exactly on its start.
        const BilanPeriod period{QDateTime(kNoon.date(), QTime(0, 0)), kNoon};
        QList<Vente> every;
        for (const QString &caisse : caisses)
            every.append(await(loadVentesCaisse(caisse)));
        const BilanData expected = buildBilan(every, period);
        // The period's argument selects the instance, so the same one must be invalidated and
        // read.
        container->invalidate(bilanProvider, period.toArg());
        const BilanData bilan = await(container->read(bilanProvider, period.toArg())).value<BilanData>();
        QCOMPARE(bilan.nbVentes, expected.nbVentes);
        QCOMPARE(bilan.total, expected.total);
        QCOMPARE(bilan.totalPrecedent, expected.totalPrecedent);
        QCOMPARE(bilan.parServeur, expected.parServeur);
        QCOMPARE(bilan.topProduits, expected.topProduits);
        QCOMPARE(bilan.parMode, expected.parMode);
        // A register without sales must answer no, which the checks in the loop cannot show.
        QVERIFY(!await(caisseAVentes(QStringLiteral("vide"))));
    }

  private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        // Makes the app's today the day of kSales, whatever the real date.
        AppClock::set([] { return kNoon; });
    }

    void cleanupTestCase() {
        // Withdrawn before it is destroyed, so that no current container is left pointing at freed
        // memory. This also covers a row that stopped early on a failure.
        ProviderContainer::setCurrent(nullptr);
        container.reset();
        AppClock::set({});
    }

    void figuresEqualAFullRead_data() {
        QTest::addColumn<int>("storedBy"); // the schema that stored the sales; 0 for this one
        QTest::newRow("sales stored by this version") << 0;
        QTest::newRow("sales stored before the state existed") << 5;
        QTest::newRow("sales stored before the state knew the attempts") << 6;
    }

    void figuresEqualAFullRead() {
        QFETCH(int, storedBy);
        const bool upgraded = storedBy != 0;
        // Each row has its own account and file, so no sale of one row is counted in another.
        const QString account = QStringLiteral("compte%1").arg(storedBy);
        const QString path = dir.filePath(account + QStringLiteral(".sqlite"));
        // Must come before the plugin is given the path: the CREATE TABLE statements fail on a
        // file that already has these tables.
        if (upgraded)
            QVERIFY(writeStoreOfVersion(storedBy, path, account));
        PluginRegistry::instance().registerPlugin(QStringLiteral("shared_preferences"),
                                                  new SharedPreferencesPlugin(path));
        Preferences::instance().setAccount(account);
        container = std::make_unique<ProviderContainer>();
        ProviderContainer::setCurrent(container.get());
        await(Preferences::instance().setBool(QStringLiteral("pos_sync_historique_migre"), true));
        await(saveCaisses({Caisse{"default", "Caisse principale", kNoon}, Caisse{"bar", "Bar", kNoon}}));
        // An upgraded file already holds the sales; adding them again would no longer test the old
        // rows.
        if (!upgraded)
            for (const Sale &sale : kSales)
                await(ajouterVente(QString::fromLatin1(sale.caisse), venteOf(sale)));
        compareWithAFullRead();
        // A failed QCOMPARE leaves only the helper it stands in, so the test has to stop itself
        // here.
        if (QTest::currentTestFailed())
            return;

        // The state follows each sale's own changes: a cancellation of a sent
        // sale and of a new one, a push mark, a reversal mark, the push's
        // attempt on a sale then cancelled.
        QVERIFY(await(annulerVente("default", "sent", MotifAnnulation::doublon, kNoon)));
        QVERIFY(await(annulerVente("default", "new", MotifAnnulation::autre, kNoon)));
        const QStringList tried{QStringLiteral("midnight")};
        // The mark comes before the cancellation, to reach the case of a sale cancelled after a
        // push was tried.
        await(marquerTentees(account, "default", tried));
        QVERIFY(await(annulerVente("default", "midnight", MotifAnnulation::autre, kNoon)));
        // The last argument chooses the mark: false for the sale's push, true for its reversal.
        QVERIFY(await(marquerPoussee(account, "bar", "barNew", false)));
        QVERIFY(await(marquerPoussee(account, "default", "toReverse", true)));
        compareWithAFullRead();

        ProviderContainer::setCurrent(nullptr);
        container.reset();
    }

    // Sales of the single-register days are taken over by the default
    // register at its first read, which then counts them: the waiting ones
    // and today's, whichever figure is read first, and once only.
    void olderSalesCountOnceTakenOver_data() {
        QTest::addColumn<QString>("firstRead");
        QTest::newRow("the waiting count") << "waiting";
        QTest::newRow("the waiting sales") << "waitingSales";
        QTest::newRow("today's count") << "today";
        QTest::newRow("today's sales") << "todaysSales";
        QTest::newRow("today's takings") << "takings";
        QTest::newRow("a week's sales") << "week";
    }

    void olderSalesCountOnceTakenOver() {
        QFETCH(QString, firstRead);
        // A separate account and file for each case, since a store is taken over only once and
        // each read must be the first.
        const QString account = QStringLiteral("ancien-") + firstRead;
        PluginRegistry::instance().registerPlugin(
            QStringLiteral("shared_preferences"),
            new SharedPreferencesPlugin(dir.filePath(account + QStringLiteral(".sqlite"))));
        Preferences::instance().setAccount(account);
        const DeviceRecordList older(QStringLiteral("pos_ventes"), QStringLiteral("illisible"));
        // Picked by position, so a sale inserted near the top of kSales would change the figures
        // expected below.
        for (const Sale &sale : {kSales.at(0), kSales.at(1), kSales.at(5)}) // new, sent, midnight
            await(older.put(account, QString::fromLatin1(sale.id), venteOf(sale).toJson()));

        // All three sales are of today and not cancelled, so today's reads give 3. "sent" is
        // already pushed, which leaves 2 waiting, listed as they were stored: "new" (11:00) before
        // "midnight" (00:00).
        if (firstRead == QLatin1String("waiting"))
            QCOMPARE(await(compterVentesEnAttente("default")), 2);
        else if (firstRead == QLatin1String("waitingSales"))
            QCOMPARE(idsOf(await(loadVentesEnAttente(account, "default"))), QStringList({"new", "midnight"}));
        else if (firstRead == QLatin1String("today"))
            QCOMPARE(await(compterVentesValidesDuJour("default", kNoon.date())), 3);
        else if (firstRead == QLatin1String("todaysSales"))
            QCOMPARE(await(loadVentesCaisseDuJour("default", kNoon.date())).size(), 3);
        else if (firstRead == QLatin1String("takings"))
            QCOMPARE(
                await(totaliserVentesValides("default", QDateTime(kNoon.date(), QTime(0, 0)), kNoon)).nombre,
                3);
        else
            QCOMPARE(await(loadVentesCaisseEntre("default", kNoon.addDays(-7), kNoon)).size(), 3);
        // The older list must end empty: the sales are moved, not copied. The reads after it would
        // exceed 2 and 3 if a later read took them over again.
        QVERIFY(await(older.load(account)).isEmpty());
        QCOMPARE(await(compterVentesEnAttente("default")), 2);
        QCOMPARE(await(compterVentesValidesDuJour("default", kNoon.date())), 3);
        QCOMPARE(await(loadVentesCaisse("default")).size(), 3);
    }
};

QTEST_MAIN(PosSalesStoreTest)
#include "tst_pos_sales_store.moc"
