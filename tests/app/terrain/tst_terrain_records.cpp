/*
 * Checks field mode's records from three sides: JSON read and written by the record types, records
 * built from what a user typed, and the lists FieldStore keeps in preferences for one account.
 * Storage is replaced by fakes and the clock by a fixed noon before each test, so ids and dates
 * can be compared exactly. Store tests write through FieldStore or seed rows directly, then look
 * at both the loaded records and the raw rows, since a skipped row must still be stored. The badge
 * flow is driven separately, its timers queued in ManualClock and run when the test moves the time
 * on.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "await.h"
#include "core/api/token_storage.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/terrain/data/badge_scan_flow.h"
#include "features/terrain/data/field_store.h"
#include "features/terrain/data/terrain_model.h"

namespace {
const QString kAccount = QStringLiteral("acct-terrain");

// Gives the key a row really has in storage for this account, which lets a test seed or count rows
// without passing through FieldStore.
QString physical(const QString &key) {
    return Preferences::storageKeyFor(kAccount, key);
}

// Text that does not parse gives an empty object rather than an error, so a typing mistake in a
// test's JSON shows only later, as a record without its keys.
QJsonObject object(const char *text) {
    return QJsonDocument::fromJson(text).object();
}

QString compact(const QJsonObject &json) {
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

// A local time, as no time spec is given. Ids are compared through toMSecsSinceEpoch, so they hold
// in whatever zone the tests run.
const QDateTime kNoon(QDate(2026, 12, 14), QTime(12, 0));

// The badge flow's timers, played by hand: `advance` runs the steps that
// fall due, in order.
struct ManualClock {
    // A queued step; `due` is an absolute time on this clock in milliseconds, not a delay.
    struct Step {
        qint64 due;
        std::function<void()> run;
    };
    qint64 now = 0;
    QList<Step> pending;

    // Turns a delay into a due time: 300 ms asked for at 1000 is queued for 1300. The returned
    // function captures `this`, so the clock must stay in place and outlive whatever holds the
    // scheduler.
    BadgeScanFlow::Scheduler scheduler() {
        return [this](int ms, std::function<void()> step) { pending.append({now + ms, std::move(step)}); };
    }
    // Runs the earliest due step again and again until none is left at or before `until`. The
    // search starts over after each run because a step may queue others: one run at 300 that asks
    // for 3000 ms more lands at 3300 and still runs in the same call if `until` reaches that far.
    void advanceTo(qint64 until) {
        for (;;) {
            qsizetype next = -1;
            // The strict comparison keeps the first queued of two steps due at the same time, as
            // with real timers started in that order.
            for (qsizetype i = 0; i < pending.size(); ++i)
                if (pending.at(i).due <= until && (next < 0 || pending.at(i).due < pending.at(next).due))
                    next = i;
            if (next < 0)
                break;
            // Taken out of the list before it runs, since the step may append to `pending` and
            // move its elements.
            const Step step = pending.takeAt(next);
            // The time is set to the step's own due time, not to `until`, so that delays it asks
            // for count from when it would really have fired.
            now = step.due;
            step.run();
        }
        now = until;
    }
};

QVariantList codes(std::initializer_list<QVariant> list) {
    return QVariantList(list);
}
} // namespace

// Field mode's records: their stored form, and the account's lists on the
// device with several writers, damaged rows and sign-out.
class TerrainRecordsTest : public QObject {
    Q_OBJECT
    FakePreferences *prefs = nullptr;

  private slots:
    // Qt Test calls this before each test function and each data row. The fakes go in first, so
    // that setting the account already meets them and not the device's real storage.
    void init() {
        prefs = FakePreferences::install();
        FakeSecureStorage::install();
        Preferences::instance().setAccount(kAccount);
        FieldStore::setClock([] { return kNoon; });
    }

    // The clock is static and would outlast the test, so an empty function takes the fixed one
    // away.
    void cleanup() { FieldStore::setClock({}); }

    void storedIncidentsReadBack_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("cost");
        QTest::addColumn<QDateTime>("createdAt");
        const QDateTime local(QDate(2025, 3, 14), QTime(9, 5, 7, 250));
        QTest::newRow("full") << QByteArray(R"({"id":"1vol","type":"vol","description":"Sono volée",
            "equipement":"Sono","coutEstime":15000.5,"createdAt":"2025-03-14T09:05:07.250"})")
                              << "vol" << QVariant(15000.5) << local;
        QTest::newRow("no type is autre") << QByteArray(
            R"({"id":"1","description":"x","createdAt":"2025-03-14T09:05:07.250"})")
                                          << "autre" << QVariant() << local;
        QTest::newRow("unknown type is autre") << QByteArray(
            R"({"id":"1","type":"incendie","description":"x","createdAt":"2025-03-14T09:05:07.250"})")
                                               << "autre" << QVariant() << local;
        // JSON does not tell 15000 from 15000.0, and the cost is expected as a double either way.
        QTest::newRow("whole cost is a real") << QByteArray(
            R"({"id":"1","type":"casse","description":"x","coutEstime":15000,"createdAt":"2025-03-14T09:05:07.250"})")
                                              << "casse" << QVariant(15000.0) << local;
        // QDateTime holds milliseconds, so .250431 is expected back as .250.
        QTest::newRow("microseconds") << QByteArray(
            R"({"id":"1","type":"retard","description":"x","createdAt":"2025-03-14T09:05:07.250431"})")
                                      << "retard" << QVariant() << local;
        // The trailing Z makes this another instant than the same figures in local time, unless
        // the machine itself runs on UTC; the expected value therefore names UTC.
        QTest::newRow("utc") << QByteArray(
            R"({"id":"1","type":"litige","description":"x","createdAt":"2025-03-14T09:05:07.250Z"})")
                             << "litige" << QVariant()
                             << QDateTime(QDate(2025, 3, 14), QTime(9, 5, 7, 250), Qt::UTC);
    }
    void storedIncidentsReadBack() {
        QFETCH(QByteArray, json);
        QFETCH(QString, type);
        QFETCH(QVariant, cost);
        QFETCH(QDateTime, createdAt);
        const IncidentItem item = IncidentItem::fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(infoOf(item.type).name, type);
        // An invalid QVariant in the row stands for a record without a cost, which must differ
        // from a cost of zero.
        QCOMPARE(item.coutEstime.has_value(), cost.isValid());
        if (cost.isValid())
            QCOMPARE(*item.coutEstime, cost.toDouble());
        QCOMPARE(item.createdAt, createdAt);
        // Written again, it reads back the same.
        const IncidentItem again = IncidentItem::fromJson(item.toJson());
        // Compares the first written form with the second, not with the row's own JSON, which may
        // lack a type or carry digits that the first reading drops.
        QCOMPARE(again.toJson(), item.toJson());
    }

    // The test itself fixes the rest of the input: type vol, a description with blanks around it
    // and the instant 1000. Hence the incident id "1000vol", made of instant and type name, and
    // the bare "1000" for the sortie.
    void newRecordsFromTheSheets_data() {
        QTest::addColumn<QString>("equipement");
        QTest::addColumn<QString>("cout");
        QTest::addColumn<QString>("quantite");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QJsonObject>("incident");
        QTest::addColumn<QJsonObject>("sortie");
        const QString at = QStringLiteral("2026-12-14T12:00:00.000");
        QTest::newRow("all set") << " Sono "
                                 << "15000"
                                 << "3"
                                 << " Retour demain "
                                 << QJsonObject{{"id", "1000vol"},        {"type", "vol"},
                                                {"description", "Volée"}, {"equipement", "Sono"},
                                                {"coutEstime", 15000.0},  {"createdAt", at}}
                                 << QJsonObject{{"id", "1000"},
                                                {"equipement", "Sono"},
                                                {"quantite", 3},
                                                {"notes", "Retour demain"},
                                                {"createdAt", at}};
        // The two records treat an empty equipment differently: the incident has no key for it,
        // while the sortie always writes one, here as "". Empty notes are left out of the sortie.
        QTest::newRow("empty fields leave keys out, quantity 1")
            << ""
            << ""
            << ""
            << ""
            << QJsonObject{{"id", "1000vol"}, {"type", "vol"}, {"description", "Volée"}, {"createdAt", at}}
            << QJsonObject{{"id", "1000"}, {"equipement", ""}, {"quantite", 1}, {"createdAt", at}};
        // A field holding only blanks was filled in: it is kept, trimmed to "".
        QTest::newRow("blanks only give empty texts")
            << "   "
            << ""
            << "2"
            << " \t "
            << QJsonObject{{"id", "1000vol"},
                           {"type", "vol"},
                           {"description", "Volée"},
                           {"equipement", ""},
                           {"createdAt", at}}
            << QJsonObject{
                   {"id", "1000"}, {"equipement", ""}, {"quantite", 2}, {"notes", ""}, {"createdAt", at}};
        // The no-break space between the figures is dropped, so the cost reads as 12500. A typed
        // "0" stays 0 and must not fall back to the 1 that an empty quantity gives.
        QTest::newRow("zero is a quantity, figures grouped by spaces")
            << "" << QStringLiteral("12\u00a0500") << "0"
            << ""
            << QJsonObject{{"id", "1000vol"},
                           {"type", "vol"},
                           {"description", "Volée"},
                           {"coutEstime", 12500.0},
                           {"createdAt", at}}
            << QJsonObject{{"id", "1000"}, {"equipement", ""}, {"quantite", 0}, {"createdAt", at}};
        QTest::newRow("a thousand out")
            << "Chaises"
            << ""
            << "1 000"
            << ""
            << QJsonObject{{"id", "1000vol"},
                           {"type", "vol"},
                           {"description", "Volée"},
                           {"equipement", "Chaises"},
                           {"createdAt", at}}
            << QJsonObject{{"id", "1000"}, {"equipement", "Chaises"}, {"quantite", 1000}, {"createdAt", at}};
    }

    // A figure that does not read is refused, never stored as another:
    // "beaucoup" once gave no cost and "2.5" a quantity of 1.
    void unreadableFiguresAreRefused_data() {
        // Each row spoils one figure only. The other is "" for the cost or "1" for the quantity,
        // both of which are accepted.
        QTest::addColumn<QString>("cout");
        QTest::addColumn<QString>("quantite");
        QTest::newRow("a word for a cost") << "beaucoup"
                                           << "1";
        QTest::newRow("a cost with centimes") << "12 500,50"
                                              << "1";
        // A double ends near 1.8e308, so 400 nines cannot be held as a finite number and must be
        // refused rather than stored as infinity.
        QTest::newRow("a cost of 400 digits") << QString(400, u'9') << "1";
        QTest::newRow("half a chair") << ""
                                      << "2.5";
        QTest::newRow("a negative quantity") << ""
                                             << "-3";
        // One past the limit in the row's name; the grouping spaces are accepted, as "1 000" is
        // elsewhere, so it is the size that gets it refused.
        QTest::newRow("a quantity past a million") << ""
                                                   << "1 000 001";
    }
    void unreadableFiguresAreRefused() {
        QFETCH(QString, cout);
        QFETCH(QString, quantite);
        const IncidentFields incident{TypeIncident::casse, QStringLiteral("Cassé"), {}, {}, cout};
        const SortieFields sortie{QStringLiteral("Chaise"), quantite, {}};
        // The two conditions skip the record whose figure is valid, since building that one throws
        // nothing and would fail the check.
        if (!cout.isEmpty())
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, buildIncident(incident, 1000, kNoon));
        if (quantite != u"1")
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, buildSortie(sortie, 1000, kNoon));
    }
    void newRecordsFromTheSheets() {
        QFETCH(QString, equipement);
        QFETCH(QString, cout);
        QFETCH(QString, quantite);
        QFETCH(QString, notes);
        QFETCH(QJsonObject, incident);
        QFETCH(QJsonObject, sortie);
        const IncidentItem item =
            buildIncident({TypeIncident::vol, QStringLiteral("  Volée "), {}, equipement, cout}, 1000, kNoon);
        QCOMPARE(item.toJson(), incident);
        QCOMPARE(buildSortie({equipement, quantite, notes}, 1000, kNoon).toJson(), sortie);
        // Stored and read back, the equipment stays as built, "" included;
        // the card shows its line whenever the record has one.
        const IncidentItem stored = IncidentItem::fromJson(item.toJson());
        QCOMPARE(stored.equipement, item.equipement);
        const QVariantMap card = TerrainModel::cardOf(stored);
        // The flag follows the presence of the key, not the text: the row of blanks has "" and
        // must still give true, the row of empty fields must give false.
        QCOMPARE(card.value("hasEquipement").toBool(), incident.contains("equipement"));
        QCOMPARE(card.value("equipement").toString(), incident.value("equipement").toString());
    }

    // Two records saved at the same moment, in the same millisecond, both
    // land, each with its own id.
    void twoWritersAtOnceBothLand() {
        // Storage operations are held back so that all three additions are under way before one
        // can finish; without this they could simply run one after the other.
        prefs->hold(true);
        auto first = FieldStore::addIncident(kAccount, {TypeIncident::vol, QStringLiteral("Sono"), {}, {}, {}});
        auto second = FieldStore::addIncident(kAccount, {TypeIncident::vol, QStringLiteral("Micro"), {}, {}, {}});
        auto sortie = FieldStore::addSortie(kAccount, {QStringLiteral("Chaises"), QStringLiteral("20"), {}});
        // Waits until each of the three writers has an operation held, which proves that they
        // overlap.
        QTRY_COMPARE(prefs->heldCount(), 3);
        // Holding ends before the release, so that operations which come later, such as the loads
        // below, are not held as well.
        prefs->hold(false);
        prefs->releaseHeld();
        const IncidentItem a = await(std::move(first));
        const IncidentItem b = await(std::move(second));
        const SortieMateriel s = await(std::move(sortie));

        // The clock gives the same noon to all three, yet the ids count on by one millisecond:
        // noon, noon + 1, noon + 2. Incidents and sorties draw from the same sequence, as the
        // sortie's id shows.
        QCOMPARE(a.id, QStringLiteral("%1vol").arg(kNoon.toMSecsSinceEpoch()));
        QCOMPARE(b.id, QStringLiteral("%1vol").arg(kNoon.toMSecsSinceEpoch() + 1));
        QCOMPARE(s.id, QString::number(kNoon.toMSecsSinceEpoch() + 2));
        const FieldStore::Incidents stored = await(FieldStore::loadIncidents(kAccount));
        QCOMPARE(stored.records.size(), 2);
        QCOMPARE(stored.records.at(0).description, QStringLiteral("Sono"));
        QCOMPARE(stored.records.at(1).description, QStringLiteral("Micro"));
        QCOMPARE(await(FieldStore::loadSorties(kAccount)).records.size(), 1);
        // In the account's own space, one row each.
        QCOMPARE(prefs->records(physical(QStringLiteral("incidents_all"))).size(), 2);
        QCOMPARE(prefs->records(physical(QStringLiteral("sorties_materiel"))).size(), 1);
    }

    // A damaged row is skipped and left where it is; the others all show.
    void anUnreadableRecordHidesNoOther() {
        const QString incidents = physical(QStringLiteral("incidents_all"));
        prefs->seedRecord(incidents, QStringLiteral("1casse"),
                          compact(object(R"({"id":"1casse","type":"casse","description":"Verre","createdAt":"2026-12-14T08:00:00.000"})")));
        // Two kinds of damage: this row is not JSON at all, while the next one parses but has a
        // date that cannot be read.
        prefs->seedRecord(incidents, QStringLiteral("2"), QStringLiteral("{pas du json"));
        prefs->seedRecord(incidents, QStringLiteral("3"),
                          compact(object(R"({"id":"3","description":"x","createdAt":"hier"})")));
        prefs->seedRecord(incidents, QStringLiteral("4vol"),
                          compact(object(R"({"id":"4vol","type":"vol","description":"Câble","createdAt":"2026-12-14T09:00:00.000"})")));
        const QString sorties = physical(QStringLiteral("sorties_materiel"));
        // Valid JSON, but a quantity must be a whole number; 2.5 makes the row unreadable instead
        // of being rounded.
        prefs->seedRecord(sorties, QStringLiteral("5"),
                          QStringLiteral(R"({"id":"5","equipement":"Tente","quantite":2.5,"createdAt":"2026-12-14T08:00:00.000"})"));
        prefs->seedRecord(sorties, QStringLiteral("6"),
                          compact(object(R"({"id":"6","equipement":"Chaise","quantite":2,"createdAt":"2026-12-14T08:00:00.000"})")));
        // Figures beyond what the sheets take, and an instant that would be
        // written back in local time past year 9999.
        prefs->seedRecord(
            sorties, QStringLiteral("7"),
            QStringLiteral(
                R"({"id":"7","equipement":"Tente","quantite":1e19,"createdAt":"2026-12-14T08:00:00.000"})"));
        // 1e300 fits a double and parses without trouble, so only a limit on the cost itself can
        // turn this row down.
        prefs->seedRecord(
            incidents, QStringLiteral("8"),
            QStringLiteral(
                R"({"id":"8","description":"x","coutEstime":1e300,"createdAt":"2026-12-14T08:00:00.000"})"));
        // With its offset of -14:00 this instant is 13:00 UTC on 1 January 10000, and it stays in
        // year 10000 even twelve hours behind UTC.
        prefs->seedRecord(
            incidents, QStringLiteral("9"),
            QStringLiteral(R"({"id":"9","description":"x","createdAt":"9999-12-31T23:00:00-14:00"})"));

        const FieldStore::Incidents loaded = await(FieldStore::loadIncidents(kAccount));
        // The four are rows 2, 3, 8 and 9, which leaves 1casse and 4vol in the order they were
        // seeded.
        QCOMPARE(loaded.unreadable, 4);
        QCOMPARE(loaded.records.size(), 2);
        QCOMPARE(loaded.records.at(0).id, QStringLiteral("1casse"));
        QCOMPARE(loaded.records.at(1).id, QStringLiteral("4vol"));
        const FieldStore::Sorties sortiesLoaded = await(FieldStore::loadSorties(kAccount));
        // Rows 5 and 7, for a fraction and for a quantity of 1e19, far more than an int can hold.
        QCOMPARE(sortiesLoaded.unreadable, 2);
        QCOMPARE(sortiesLoaded.records.size(), 1);
        QCOMPARE(sortiesLoaded.records.at(0).quantite, 2);

        // Adding and deleting still work beside it, and it stays stored.
        await(FieldStore::addIncident(kAccount, {TypeIncident::autre, QStringLiteral("Nouveau"), {}, {}, {}}));
        await(FieldStore::deleteIncident(kAccount, QStringLiteral("1casse")));
        // Six rows were seeded, one was added and one deleted. A count below six would mean that a
        // damaged row was lost when the list was written.
        QCOMPARE(prefs->records(incidents).size(), 6);
        QStringList ids;
        for (const IncidentItem &item : await(FieldStore::loadIncidents(kAccount)).records)
            ids.append(item.id);
        QCOMPARE(ids, (QStringList{QStringLiteral("4vol"), QStringLiteral("%1autre").arg(kNoon.toMSecsSinceEpoch())}));
    }

    void deletingRemovesEveryRecordOfThatIdOnly() {
        const QString incidents = physical(QStringLiteral("incidents_all"));
        // The id 1a is seeded twice, with 2b between, and the rows to be kept must come back in
        // their first order.
        for (const char *id : {"1a", "2b", "1a", "3c"})
            prefs->seedRecord(incidents, QString::fromLatin1(id),
                              compact(QJsonObject{{"id", id}, {"description", id}, {"createdAt", "2026-12-13T10:00:00.000"}}));
        await(FieldStore::deleteIncident(kAccount, QStringLiteral("1a")));
        QStringList ids;
        for (const IncidentItem &item : await(FieldStore::loadIncidents(kAccount)).records)
            ids.append(item.id);
        QCOMPARE(ids, (QStringList{QStringLiteral("2b"), QStringLiteral("3c")}));
    }

    // The field notes exist only on this device: sign-out keeps them in the
    // account's space, with the records waiting to be sent and the device's
    // own settings.
    void signOutKeepsTheFieldLists() {
        await(FieldStore::addIncident(kAccount, {TypeIncident::vol, QStringLiteral("Sono"), {}, {}, {}}));
        await(FieldStore::addSortie(kAccount, {QStringLiteral("Chaises"), {}, {}}));
        // Seeded straight into storage under the account's key, as nothing in this test writes to
        // that queue.
        prefs->seedRecord(physical(QStringLiteral("offline_write_queue")), QStringLiteral("w1"), QStringLiteral("{}"));
        // Uses the bare key, without physical(), because this setting belongs to the device and
        // not to an account.
        prefs->seed(QStringLiteral("app_theme_dark"), true);
        await(TokenStorage::clear());

        QCOMPARE(prefs->records(physical(QStringLiteral("incidents_all"))).size(), 1);
        QCOMPARE(prefs->records(physical(QStringLiteral("sorties_materiel"))).size(), 1);
        // The stored instant has to stay along with the records, whose ids are themselves made
        // from instants.
        QVERIFY(prefs->stored(physical(FieldStore::kLastInstantKey)).isValid());
        QCOMPARE(prefs->records(physical(QStringLiteral("offline_write_queue"))).size(), 1);
        QCOMPARE(prefs->stored(QStringLiteral("app_theme_dark")), QVariant(true));
    }

    // The badge scanner: a code shows 300 ms after it was read and stays
    // 3 s; what comes meanwhile is ignored or replaces it, as below.
    void badgeCodesShowAfterAWaitAndClear() {
        ManualClock clock;
        BadgeScanFlow flow;
        flow.setScheduler(clock.scheduler());

        // Only the first code of a detection counts: it has no text here, so the readable "X"
        // after it is not used instead. An empty list starts nothing either.
        flow.onDetect(codes({QVariant(), QStringLiteral("X")})); // first code without text
        flow.onDetect(codes({}));
        QVERIFY(!flow.busy());

        flow.onDetect(codes({QStringLiteral("A"), QStringLiteral("Z")}));
        QVERIFY(flow.busy());
        clock.advanceTo(100);
        // At 100 the wait for A still runs. B neither replaces it nor restarts the delay, so A
        // shows at 300 as planned.
        flow.onDetect(codes({QStringLiteral("B")})); // during the wait: ignored
        clock.advanceTo(300);
        QCOMPARE(flow.message(), QStringLiteral("Code scanné : A"));
        QVERIFY(!flow.busy());

        // A badge left in front of the camera is detected over and over; while its code is held,
        // it must not start another wait.
        flow.onDetect(codes({QStringLiteral("A")})); // the same badge still held
        QVERIFY(!flow.busy());
        clock.advanceTo(1000);
        flow.onDetect(codes({QStringLiteral("C")})); // another one, 1 s after the first
        QVERIFY(flow.busy());
        // The old message goes as soon as C is accepted, so nothing shows between 1000 and 1300.
        QCOMPARE(flow.message(), QString());
        clock.advanceTo(1300);
        QCOMPARE(flow.message(), QStringLiteral("Code scanné : C"));
        // The first code's timer clears whatever shows.
        clock.advanceTo(3300);
        // A showed at 300, so its clearing falls at 300 + 3000 = 3300. C, shown at 1300, is thus
        // gone after 2 s instead of 3.
        QCOMPARE(flow.message(), QString());

        flow.onDetect(codes({QStringLiteral("A")})); // forgotten: shows again
        // A was read at 3300, and the usual 300 ms bring it to 3600.
        clock.advanceTo(3600);
        QCOMPARE(flow.message(), QStringLiteral("Code scanné : A"));
    }

    void closingDuringTheWaitLeavesNothingBehind() {
        // Declared before the flow and still alive after it, so the step queued for 300 remains in
        // the clock when the flow is destroyed.
        ManualClock clock;
        auto flow = std::make_unique<BadgeScanFlow>();
        flow->setScheduler(clock.scheduler());
        flow->onDetect(codes({QStringLiteral("A")}));
        // Destroys the flow while its step is still queued. The step runs in the next call and has
        // to notice that its flow is gone instead of touching it.
        flow.reset();
        clock.advanceTo(10000); // steps of a closed page change nothing
        // An empty list shows that the late steps did run, and that none of them left another step
        // due after 10000.
        QVERIFY(clock.pending.isEmpty());
    }
};

// Supplies main(), which runs the private slots as tests. The class is declared in a .cpp, so its
// generated moc code has to be included after it.
QTEST_MAIN(TerrainRecordsTest)
#include "tst_terrain_records.moc"
