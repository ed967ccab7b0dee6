#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "await.h"
#include "core/api/api_client.h"
#include "core/api/token_storage.h"
#include "core/offline/offline_queue.h"
#include "core/providers/provider_container.h"
#include "core/shell.h"
#include "core/storage/device_record_list.h"
#include "core/storage/preferences.h"
#include "core/time/app_clock.h"
#include "core/time/day_watcher.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/auth/data/auth_flows.h"
#include "features/bilan/data/bilan_data.h"
#include "features/commande_table/data/menu_api.h"
#include "features/dashboard/data/bilan_du_soir.h"
#include "features/dashboard/data/dashboard_data.h"
#include "features/dashboard/data/dashboard_providers.h"
#include "features/dashboard/data/dashboard_texts.h"
#include "features/pos/data/pos_sales_events.h"
#include "features/pos/data/pos_storage.h"
#include "features/pos/data/pos_sync_service.h"
#include "features/reservations/data/reservations_providers.h"
#include "test_server.h"

namespace {
const QString kPassword = QStringLiteral("motdepasse1");
// The moment the tests take as now. Sale times are worked out from it, so "today" is 14 July 2026
// whatever the day of the run.
const QDateTime kNoon(QDate(2026, 7, 14), QTime(12, 0));

// Text that does not parse, or holds a list, gives an empty object without any error, so a typing
// mistake in a literal acts like an answer with no fields.
QJsonObject obj(const char *json) {
    return QJsonDocument::fromJson(json).object();
}
QJsonArray arr(const char *json) {
    return QJsonDocument::fromJson(json).array();
}

// One sale as the device keeps it, in compact JSON. The date is written with milliseconds because
// store() parses it back in that same format to place the row in time.
QString sale(const char *id, const QDateTime &at, bool annule = false, double total = 1000,
             bool synced = false) {
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"id", id},
                                                       {"createdAt", at.toString(Qt::ISODateWithMs)},
                                                       {"total", total},
                                                       {"lignes", QJsonArray()},
                                                       {"annule", annule},
                                                       {"synced", synced}})
                                 .toJson(QJsonDocument::Compact));
}

// Gives a braced list its type, so that store() takes the overload for records. A braced list with
// a single string could otherwise be read as one plain QString.
QStringList list(const QStringList &items) {
    return items;
}
} // namespace

// Where the dashboard's figures come from, against the local back end and
// the device's stored records.
class DashboardDataTest : public QObject {
    Q_OBJECT
    TestServer server;
    // Set by install() in initTestCase(). Tests use it to look under Preferences: to see raw
    // records, plant broken ones, hold answers back or make the store fail.
    FakePreferences *prefs = nullptr;
    std::unique_ptr<ProviderContainer> container;
    // Kept for the whole run because some tests sign out and must sign the same account in again.
    QString email;

    // Plays an application start: what was only in memory goes, what was stored stays. The current
    // container is unset first because the assignment destroys the old one, and nothing should
    // reach it through the global pointer meanwhile.
    void newContainer() {
        ProviderContainer::setCurrent(nullptr);
        container = std::make_unique<ProviderContainer>();
        // Failed loads are tried again at once, so a failure shows quickly.
        container->setRetryScheduler(
            [](std::chrono::milliseconds, QObject *context, std::function<void()> retry) {
                // The retry goes through the event loop rather than being called on the spot, and
                // Qt drops it if the context object is destroyed before then.
                QTimer::singleShot(0, context, std::move(retry));
            });
        ProviderContainer::setCurrent(container.get());
        installShellServices(container.get());
    }

    // Writes the text as a plain preference, not as a record row. Tests use it for single values
    // and to put something unreadable where a list is expected.
    void store(const QString &key, const QString &text) {
        await(Preferences::instance().setString(key, text));
    }

    // Replaces a device list's records by these, one row each; a sale is
    // placed in time by its checkout time, as the app stores it.
    void store(const QString &key, const QStringList &records) {
        const DeviceRecordList rows(key, QStringLiteral("illisible"));
        const QString account = Preferences::instance().account();
        // Both forms under the key are cleared: the plain text the other overload may have
        // written, then the rows one by one.
        await(Preferences::instance().remove(key));
        for (const QJsonObject &old : await(rows.load(account)))
            await(rows.remove(account, old.value("id").toString()));
        for (const QString &text : records) {
            const QJsonObject record = QJsonDocument::fromJson(text.toUtf8()).object();
            const QDateTime at =
                QDateTime::fromString(record.value("createdAt").toString(), Qt::ISODateWithMs);
            // The last argument places the row in time. A record with no readable createdAt gets
            // an empty place but is still written.
            await(rows.putAt(account, record.value("id").toString(), record,
                             at.isValid() ? posMomentText(at) : QString()));
        }
    }

    // Gives "-" when nothing is stored, so a missing value can be told from an empty text.
    QString stored(const QString &key) { return await(Preferences::instance().getString(key)).value_or("-"); }
    QStringList storedRecords(const QString &key) {
        return prefs->records(Preferences::instance().storageKey(key));
    }

  private slots:
    // The addresses and the fakes must be in place before the container is made and the account
    // signs in, since both use them. The clock is stopped last, after that first sign-in.
    void initTestCase() {
        QVERIFY2(server.start(), "the local back end did not start");
        ApiConfig::setBaseUrl(server.apiBase());
        MarketplaceConfig::setBaseUrl(server.origin());
        prefs = FakePreferences::install();
        FakeSecureStorage::install();
        FakeConnectivity::install();
        // The milliseconds make the address differ from one run to the next, so registering does
        // not meet an account left by an earlier run.
        email = QStringLiteral("tableau%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch());
        server.registerAccount(email, kPassword);
        newContainer();
        await(AuthFlows::signIn(container.get(), email, kPassword));
        AppClock::set([] { return kNoon; });
    }

    // Qt Test calls this before each test and before each data row. Only the server is reset;
    // device records stay, so a test that depends on a list stores it first.
    void init() { server.reset(); }

    // The current pointer is cleared here because the container itself is destroyed later, with
    // the test object.
    void cleanupTestCase() {
        AppClock::set({});
        ProviderContainer::setCurrent(nullptr);
    }

    // Each row holds the four answers a load reads, the seven resulting figures joined in one
    // text, and the account JSON that must end up on the device.
    void shapes_data() {
        QTest::addColumn<QJsonValue>("dashboard");
        QTest::addColumn<QJsonValue>("finance");
        QTest::addColumn<QJsonValue>("espaces");
        QTest::addColumn<QJsonValue>("me");
        QTest::addColumn<QString>("expected"); // "total/today/upcoming/revenus/soldes/espaces/firstName"
        QTest::addColumn<QString>("storedUser");

        const QJsonValue espaces = arr(R"([{"id":"e1","nom":"Salle"}])");
        const QJsonValue me = obj(R"({"user":{"firstName":"Awa","id":"u1"}})");
        // Two entries for today give 2 and one upcoming entry gives 1. "entrees" becomes the
        // month's takings and "enAttente" the pending balance; "sorties" and "net" do not show in
        // the result.
        QTest::newRow("every field") << QJsonValue(obj(R"({"totalReservations":7,
               "reservationsAujourdhui":[{},{}],"prochaines":[{"statut":"confirmee"}]})"))
                                     << QJsonValue(obj(
                                            R"({"entrees":150000,"enAttente":25000,"sorties":1,"net":2})"))
                                     << espaces << me << "7/2/1/150000/25000/1/Awa"
                                     << R"({"firstName":"Awa","id":"u1"})";
        QTest::newRow("fields missing count as zero")
            << QJsonValue(QJsonObject()) << QJsonValue(QJsonObject()) << espaces << me << "0/0/0/0/0/1/Awa"
            << R"({"firstName":"Awa","id":"u1"})";
        QTest::newRow("null fields count as zero")
            << QJsonValue(obj(R"({"totalReservations":null,"prochaines":null})"))
            << QJsonValue(obj(R"({"entrees":null})")) << espaces << me << "0/0/0/0/0/1/Awa"
            << R"({"firstName":"Awa","id":"u1"})";
        // Six entries, of which only the first and the last are maps, so 2 are kept and the load
        // still succeeds.
        QTest::newRow("upcoming items that are not maps are dropped")
            << QJsonValue(obj(R"({"prochaines":[{"a":1},3,"x",null,[1],{"b":2}]})"))
            << QJsonValue(QJsonObject()) << espaces << me << "0/0/2/0/0/1/Awa"
            << R"({"firstName":"Awa","id":"u1"})";
        // The sixth figure is 0 because the list of spaces is empty, although 4 reservations in
        // total and 1 today are still reported.
        QTest::newRow("no space means the welcome view, whatever the reservations")
            << QJsonValue(obj(R"({"totalReservations":4,"reservationsAujourdhui":[{}]})"))
            << QJsonValue(QJsonObject()) << QJsonValue(QJsonArray()) << me << "4/1/0/0/0/0/Awa"
            << R"({"firstName":"Awa","id":"u1"})";
        // The id stands beside the missing "user", not inside it, so it must not be stored as if
        // it were the user.
        QTest::newRow("an account answer without user stores an empty object")
            << QJsonValue(QJsonObject()) << QJsonValue(QJsonObject()) << espaces
            << QJsonValue(obj(R"({"id":"u1"})")) << "0/0/0/0/0/1/"
            << "{}";
        QTest::newRow("a user without first name")
            << QJsonValue(QJsonObject()) << QJsonValue(QJsonObject()) << espaces
            << QJsonValue(obj(R"({"user":{"id":"u9"}})")) << "0/0/0/0/0/1/"
            << R"({"id":"u9"})";
    }

    void shapes() {
        QFETCH(QJsonValue, dashboard);
        QFETCH(QJsonValue, finance);
        QFETCH(QJsonValue, espaces);
        QFETCH(QJsonValue, me);
        QFETCH(QString, expected);
        QFETCH(QString, storedUser);
        server.script("GET", "/vovad/reservations/dashboard", 200, dashboard);
        server.script("GET", "/vovad/finance/summary", 200, finance);
        server.script("GET", "/vovad/espaces", 200, espaces);
        server.script("GET", "/auth/me", 200, me);
        // A marker the load has to replace. Several rows expect the same user, so without it a
        // value left by the previous row could pass for a fresh write.
        store(QStringLiteral("current_user"), QStringLiteral("stale"));

        // Nothing watches the provider here, and the test needs this read to load again: a result
        // kept from the previous row would hide the new answers.
        const auto data = await(container->read(dashboardProvider)).value<DashboardData>();
        const QString got = QStringLiteral("%1/%2/%3/%4/%5/%6/%7")
                                .arg(data.totalReservations)
                                .arg(data.nbAujourdhui)
                                .arg(data.prochaines.size())
                                .arg(data.revenusMois)
                                .arg(data.soldesEnAttente)
                                .arg(data.aDesEspaces ? 1 : 0)
                                .arg(data.firstName);
        QCOMPARE(got, expected);
        // Compared as parsed JSON, so spacing and the order of keys do not matter.
        QCOMPARE(QJsonDocument::fromJson(stored(QStringLiteral("current_user")).toUtf8()),
                 QJsonDocument::fromJson(storedUser.toUtf8()));
    }

    // One answer of the four is replaced in each row; the others are left to the server. Null is
    // absent here on purpose: for these fields it counts as zero, as the shapes above show.
    void answersOfAnotherShapeFailTheLoad_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("answer");
        QTest::newRow("dashboard is a list") << "/vovad/reservations/dashboard" << QJsonValue(QJsonArray());
        QTest::newRow("total is text")
            << "/vovad/reservations/dashboard" << QJsonValue(obj(R"({"totalReservations":"12"})"));
        // A count is whole: never cut nor converted out of range.
        QTest::newRow("total has a fraction")
            << "/vovad/reservations/dashboard" << QJsonValue(obj(R"({"totalReservations":12.9})"));
        // A signed 64-bit integer ends near 9.22e18, so 1e19 fits no integer type that could hold
        // the count.
        QTest::newRow("total beyond the integers")
            << "/vovad/reservations/dashboard" << QJsonValue(obj(R"({"totalReservations":1e19})"));
        QTest::newRow("total below zero")
            << "/vovad/reservations/dashboard" << QJsonValue(obj(R"({"totalReservations":-3})"));
        QTest::newRow("upcoming is a map")
            << "/vovad/reservations/dashboard" << QJsonValue(obj(R"({"prochaines":{}})"));
        QTest::newRow("takings are text")
            << "/vovad/finance/summary" << QJsonValue(obj(R"({"entrees":"5"})"));
        QTest::newRow("spaces are a map") << "/vovad/espaces" << QJsonValue(QJsonObject());
        QTest::newRow("user is text") << "/auth/me" << QJsonValue(obj(R"({"user":"Awa"})"));
        QTest::newRow("first name is a number")
            << "/auth/me" << QJsonValue(obj(R"({"user":{"firstName":3}})"));
    }

    // With no earlier answer to show instead.
    void answersOfAnotherShapeFailTheLoad() {
        QFETCH(QString, path);
        QFETCH(QJsonValue, answer);
        // The last good answer is kept under "apicache_" followed by the path. Only the copy for
        // the path under test is removed.
        await(Preferences::instance().remove(QStringLiteral("apicache_") + path));
        server.script("GET", path, 200, answer);
        store(QStringLiteral("current_user"), QStringLiteral("before"));
        // An answer of the wrong shape raises ProgrammingError, while a refusal by the back end
        // raises ApiException, as the test with status 503 checks.
        QVERIFY_THROWS_EXCEPTION(ProgrammingError, await(container->read(dashboardProvider)));
        // Nothing is stored from a load that failed.
        QCOMPARE(stored(QStringLiteral("current_user")), QStringLiteral("before"));
    }

    // An answer that says nothing, or is of another kind, gives way to the
    // last good one: the figures stay on screen instead of an error.
    void emptyOrWrongKindAnswersShowTheStoredFigures_data() {
        QTest::addColumn<QString>("path");
        // Raw bytes rather than a JSON value, because an empty body cannot be written as one.
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty dashboard") << "/vovad/reservations/dashboard" << QByteArray();
        QTest::newRow("null takings") << "/vovad/finance/summary" << QByteArray("null");
        QTest::newRow("spaces are a map") << "/vovad/espaces" << QByteArray("{}");
        QTest::newRow("account is a list") << "/auth/me" << QByteArray("[]");
    }

    void emptyOrWrongKindAnswersShowTheStoredFigures() {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        // This first load brings the figures to compare with, and makes sure a good answer is
        // stored for the path.
        const DashboardData before = await(container->read(dashboardProvider)).value<DashboardData>();
        const QString kept = stored(QStringLiteral("apicache_") + path);
        // Without a stored copy there would be nothing to fall back on, and the rest of the test
        // would prove nothing about it.
        QVERIFY(kept != QStringLiteral("-"));
        server.script("GET", path, 200, {}, 1, 0, QStringLiteral("application/json"), body);
        const DashboardData after = await(container->read(dashboardProvider)).value<DashboardData>();
        QCOMPARE(after.totalReservations, before.totalReservations);
        QCOMPARE(after.revenusMois, before.revenusMois);
        QCOMPARE(after.aDesEspaces, before.aDesEspaces);
        QCOMPARE(after.firstName, before.firstName);
        // The poor answer must not replace the good copy, or the next load would have no figures
        // left to show.
        QCOMPARE(stored(QStringLiteral("apicache_") + path), kept);
    }

    void oneFailedReadFailsTheLoadAfterAllFourEnded() {
        // Without a stored copy to fall back on, the back end's refusal is the result.
        await(Preferences::instance().remove(QStringLiteral("apicache_/vovad/finance/summary")));
        server.script("GET", "/vovad/finance/summary", 503, obj(R"({"message":"Maintenance"})"), 11);
        try {
            await(container->read(dashboardProvider));
            QFAIL("the load should fail with the back end's answer");
        } catch (const ApiException &e) {
            QCOMPARE(e.statusCode, 503);
        }
        // Both requests reached the server although the finance read failed, so that failure did
        // not keep the other reads from being sent.
        QVERIFY(!server.requests("/auth/me").isEmpty());
        QVERIFY(!server.requests("/vovad/espaces").isEmpty());
    }

    void todaysSalesCountOnlyTodayInKnownRegisters() {
        const QDateTime today = kNoon;
        store("pos_caisses",
              list({R"({"id":"default","nom":"Caisse principale","createdAt":"2026-07-01T08:00:00.000"})",
                    R"({"id":"bar","nom":"Bar","createdAt":"2026-07-01T08:00:00.000"})"}));
        store("pos_ventes_default",
              list({sale("v1", today.addSecs(-3600)), sale("v2", today, /*annule*/ true),
                    sale("v3", QDateTime(today.date().addDays(-1), QTime(23, 59)))}));
        store("pos_ventes_bar", list({sale("v4", QDateTime(today.date(), QTime(0, 0))), sale("v5", today)}));
        // A register deleted from the list keeps its sales, which no longer count.
        store("pos_ventes_ancienne", list({sale("v6", today)}));
        // v1 at 11:00, v4 at midnight exactly and v5 at noon make 3. v2 is cancelled, v3 was sold
        // at 23:59 the day before, and v6 belongs to a register that is not in the list.
        QCOMPARE(await(container->read(posVentesCountProvider)).toInt(), 3);

        // One unreadable register fails the whole count; leaving that register out would show a
        // figure that is too low.
        store("pos_ventes_bar", QStringLiteral("{pas une liste"));
        container->invalidate(posVentesCountProvider);
        QVERIFY_THROWS_EXCEPTION(FormatError, await(container->read(posVentesCountProvider)));
        // Takes the broken text away again, since later tests read this register too.
        await(Preferences::instance().remove("pos_ventes_bar"));
    }

    void registersAndOlderSalesAreTakenOver() {
        // Sales kept under any register wait for finance, listed or not:
        // only the default register's are left to count here.
        for (const char *other : {"pos_ventes_bar", "pos_ventes_ancienne"})
            store(QString::fromLatin1(other), QStringList());
        // With no register stored, loadCaisses() has to create the default one by itself.
        store("pos_caisses", QStringList());
        store("pos_ventes_default", QStringList());
        const QList<Caisse> caisses = await(loadCaisses());
        QCOMPARE(caisses.size(), 1);
        QCOMPARE(caisses.first().id, QStringLiteral("default"));
        QCOMPARE(caisses.first().nom, QStringLiteral("Caisse principale"));
        QCOMPARE(await(loadCaisses()).size(), 1); // stored, not created twice
        QCOMPARE(storedRecords("pos_caisses").size(), 1);

        // Sales under the key without a register name are the older ones. Loading the default
        // register moves all three there, including the cancelled one and the one already synced.
        store("pos_ventes",
              list({sale("old1", kNoon), sale("old2", kNoon, true), sale("old3", kNoon, false, 5, true)}));
        const QList<Vente> adopted = await(loadVentesCaisse("default"));
        QCOMPARE(adopted.size(), 3);
        QCOMPARE(adopted.first().id, QStringLiteral("old1")); // in stored order
        QCOMPARE(storedRecords("pos_ventes_default").size(), 3);
        QVERIFY(storedRecords("pos_ventes").isEmpty()); // taken over once, not copied again
        // An unknown register gives an empty list, not an error.
        QCOMPARE(await(loadVentesCaisse("inconnue")).size(), 0);
        // Not cancelled and not yet pushed to finance: only the first (the
        // device's older sales were already taken as pushed).
        await(Preferences::instance().setBool("pos_sync_historique_migre", true));
        QCOMPARE(await(container->read(ventesNonSyncProvider)).toInt(), 1);
        // The records stay on the device when the session ends, and the
        // waiting sale still waits: the count follows the account.
        await(TokenStorage::clear());
        // The device's lists are looked up by account, so the account is emptied along with the
        // tokens to play a full sign-out.
        Preferences::instance().setAccount(QString());
        QCOMPARE(await(container->read(ventesNonSyncProvider)).toInt(), 0);
        await(AuthFlows::signIn(container.get(), email, kPassword));
        QVERIFY(storedRecords("pos_ventes_default").join(',').contains("old1"));
        QVERIFY(storedRecords("pos_caisses").join(',').contains("Caisse principale"));
        QCOMPARE(await(container->read(ventesNonSyncProvider)).toInt(), 1);
    }

    // A sale that cannot be read fails the load with the list's own message,
    // and nothing is rewritten.
    void unreadableSaleFailsTheLoad() {
        store("pos_ventes_bar", list({sale("v1", kNoon)}));
        // Planted directly in the fake store, because putAt() takes a JSON object and could not
        // write text that is not one.
        prefs->seedRecord(Preferences::instance().storageKey("pos_ventes_bar"), "v2", "{pas un objet");
        try {
            await(loadVentesCaisse("bar"));
            QFAIL("an unreadable sale should fail the load");
        } catch (const FormatError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Liste des ventes illisible"));
        }
        QCOMPARE(storedRecords("pos_ventes_bar").size(), 2);
        const DeviceRecordList rows("pos_ventes_bar", "illisible");
        // The broken row is removed by its id first, since store() loads the list before it clears
        // it.
        await(rows.remove(Preferences::instance().account(), "v2"));
        store("pos_ventes_bar", QStringList());
    }

    void eveningReportKeepsThePeriodsSales() {
        store("pos_caisses",
              list({R"({"id":"default","nom":"Caisse principale","createdAt":"2026-07-01T08:00:00.000"})",
                    R"({"id":"bar","nom":"Bar","createdAt":"2026-07-01T08:00:00.000"})"}));
        const QDateTime midnight(kNoon.date(), QTime(0, 0));
        store("pos_ventes_default",
              list({sale("a", midnight, false, 2500), sale("b", kNoon.addSecs(-60), true, 9000),
                    sale("c", midnight.addSecs(-1), false, 7000)}));
        store("pos_ventes_bar",
              list({sale("d", kNoon.addSecs(-1), false, 1500), sale("e", kNoon, false, 800)}));
        const BilanPeriod period{midnight, kNoon};
        // The period travels as the provider's argument. Of the five sales, a (2500, at midnight)
        // and d (1500, one second before noon) count, which makes 4000; b is cancelled, c falls
        // one second too early and e falls exactly on the excluded end.
        const auto bilan = await(container->read(bilanProvider, period.toArg())).value<BilanData>();
        QCOMPARE(bilan.nbVentes, 2); // from midnight included to the end excluded
        QCOMPARE(bilan.total, 4000.0);
    }

    void todaysFiguresFollowTheDayAndTheSales() {
        store("pos_caisses",
              list({R"({"id":"default","nom":"Caisse principale","createdAt":"2026-07-01T08:00:00.000"})"}));
        store("pos_ventes_default", list({sale("s1", kNoon.addSecs(-60))}));
        // The watch keeps the entry in use, so its value follows later changes without another
        // read. It ends with the test.
        std::unique_ptr<ProviderWatch> count(container->watch(posVentesCountProvider));
        QTRY_COMPARE(count->entry()->value().toInt(), 1);
        BilanDuSoirModel evening;
        QTRY_VERIFY(evening.shown());

        // A sale written while the dashboard is open counts at once; the
        // card stays on screen with its last figures while they are read
        // again (leaving and coming back moved the whole dashboard).
        QList<bool> shownMeanwhile;
        connect(&evening, &BilanDuSoirModel::changed, this, [&] { shownMeanwhile.append(evening.shown()); });
        store("pos_ventes_default", list({sale("s1", kNoon.addSecs(-60)), sale("s2", kNoon)}));
        // s2 was sold at noon exactly, and a period ending at noon would leave it out because the
        // end is excluded. Moving the clock on puts it inside.
        AppClock::set([] { return kNoon.addSecs(5); });
        prefs->hold(true); // the store answers later, as a disk does
        // store() writes the rows directly, so the change has to be announced by hand. Holding
        // starts before this, to catch the reads it sets off while they are still waiting.
        emit PosSalesEvents::instance().changed();
        QTRY_VERIFY(prefs->heldCount() > 0);
        // Holding stops before the waiting calls are let go, so that reads they lead to are not
        // held in turn.
        prefs->hold(false);
        prefs->releaseHeld();
        QTRY_COMPARE(count->entry()->value().toInt(), 2);
        QTRY_COMPARE(evening.line(), DashboardTexts::ventesDuJour(2));
        // If the model had signalled nothing, the next check would pass on an empty list.
        QVERIFY(!shownMeanwhile.isEmpty());
        QVERIFY2(!shownMeanwhile.contains(false), "the evening card left while its figures were read again");
        // The handler writes to a local list that is destroyed before the model, so it must be cut
        // off. It also keeps the card's expected departure after midnight out of the record.
        disconnect(&evening, nullptr, this, nullptr);

        // Past midnight, today's figures start again from zero.
        const QDateTime tomorrow(kNoon.date().addDays(1), QTime(0, 0, 1));
        AppClock::set([tomorrow] { return tomorrow; });
        // Only the test's clock moved, so the watcher is told by hand to look at the day again.
        container->notifier<DayWatcher>()->pass();
        QTRY_COMPARE(count->entry()->value().toInt(), 0);
        QCOMPARE(evening.period().start, QDateTime(tomorrow.date(), QTime(0, 0)));
        QTRY_VERIFY(!evening.shown());
        // Later tests count on noon of the first day.
        AppClock::set([] { return kNoon; });
    }

    // Sales written together read today's count again once, not once each.
    void aBurstOfSalesRefreshesOnce() {
        store("pos_caisses",
              list({R"({"id":"default","nom":"Caisse principale","createdAt":"2026-07-01T08:00:00.000"})"}));
        store("pos_ventes_default", QStringList());
        std::unique_ptr<ProviderWatch> count(container->watch(posVentesCountProvider));
        // The first load must be over before counting starts, or its end would be counted as a
        // refresh.
        QTRY_VERIFY(count->entry()->hasValue() && !count->entry()->loading());
        QCOMPARE(count->entry()->value().toInt(), 0);
        // Its own loads: the count of sales waiting for the push reads the
        // same list after the burst too.
        int loads = 0;
        QObject scope; // the entry outlives this test: the count goes with it
        QObject::connect(count->entry(), &ProviderEntry::settled, &scope, [&loads] { ++loads; });
        std::vector<QCoro::Task<void>> writes;
        // All five writes are started before any is awaited, so they overlap as in a real burst.
        // The sales lie up to 4 seconds past the stopped clock and still count, because today's
        // count goes by the day.
        for (int i = 0; i < 5; ++i) {
            const QString id = QStringLiteral("rafale%1").arg(i);
            writes.push_back(ajouterVente(
                "default", Vente::fromJson(obj(qPrintable(sale(qPrintable(id), kNoon.addSecs(i)))))));
        }
        for (QCoro::Task<void> &write : writes)
            await(std::move(write));
        QTRY_COMPARE(count->entry()->value().toInt(), 5);
        QTest::qWait(50); // time for any further refresh to start
        QCOMPARE(loads, 1);
    }

    void gettingStartedChoiceOutlivesRestartsAndSignOut() {
        auto visible = [this] { return await(container->read(premiersPasVisibleProvider)).toBool(); };
        QVERIFY(visible());
        ProviderWatch *watch = container->watch(premiersPasVisibleProvider);
        await(container->notifier<PremiersPasNotifier>()->masquer());
        QTRY_VERIFY(!watch->entry()->value().toBool());

        newContainer(); // a restart
        // The new notifier has to read the choice from the store, which takes a turn of the event
        // loop, hence the repeated check.
        QTRY_VERIFY(!container->notifier<PremiersPasNotifier>()->visible());
        await(TokenStorage::clear());
        newContainer();
        QTRY_VERIFY(!container->notifier<PremiersPasNotifier>()->visible());

        await(container->notifier<PremiersPasNotifier>()->reafficher());
        QVERIFY(visible());
        newContainer();
        // Visible could also be the state before the stored choice has been read. The wait gives
        // that read time to end, so the check is about the stored value.
        QTest::qWait(20);
        QVERIFY(container->notifier<PremiersPasNotifier>()->visible());

        // A store that fails changes nothing.
        prefs->failWith(QStringLiteral("disk_full"));
        // The failure must reach the caller and the steps must stay visible: hidden now but not
        // stored, they would come back at the next start.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 await(container->notifier<PremiersPasNotifier>()->masquer()));
        prefs->failWith(QString());
        QVERIFY(container->notifier<PremiersPasNotifier>()->visible());
        Preferences::instance().setAccount(QString());
        // The tokens were cleared above, and the tests that follow need a signed-in account.
        await(AuthFlows::signIn(container.get(), email, kPassword));
    }

    void reservationsToConfirmStartWithTheQueuedOnes() {
        // The text entry "bruit" is not a reservation and is dropped, so this answer counts for 2.
        server.script("GET", "/vovad/reservations", 200,
                      arr(R"([{"id":"r1","statut":"OPTION"},"bruit",{"id":"r2","statut":"OPTION"}])"), 3);
        auto *queue = container->notifier<OfflineQueue>();
        const QJsonObject body{{"clientNom", "Koffi"}, {"statut", "OPTION"}};
        await(queue->enqueue(
            PendingWrite::create("/vovad/reservations", body, "reservation", "Réservation", "k1")));
        // A queued write of another kind, which must not appear among the reservations.
        await(queue->enqueue(
            PendingWrite::create("/vovad/finance", QJsonObject{}, "finance", "Dépense", "k2")));

        const QVariantList option =
            await(container->read(reservationsProvider, QStringLiteral("OPTION"))).toList();
        // One queued reservation and two from the server. The queued expense and the stray text
        // are left out.
        QCOMPARE(option.size(), 3);
        // The queued body holds a flat "clientNom"; the list shows it as client.nom, the same form
        // as a reservation from the back end.
        QCOMPARE(option.first().toMap().value("client").toMap().value("nom").toString(),
                 QStringLiteral("Koffi"));
        QCOMPARE(option.at(1).toMap().value("id").toString(), QStringLiteral("r1"));
        QCOMPARE(server.requests("/vovad/reservations")
                     .last()
                     .value("query")
                     .toObject()
                     .value("statut")
                     .toString(),
                 QStringLiteral("OPTION"));

        // Other statuses show only what the back end has.
        QCOMPARE(await(container->read(reservationsProvider, QStringLiteral("CONFIRMEE"))).toList().size(),
                 2);
        // Without a status the queued reservation is shown again, which makes 3.
        QCOMPARE(await(container->read(reservationsProvider)).toList().size(), 3);
        // Empties the stored queue, so the two writes do not wait on into other tests.
        await(Preferences::instance().remove("offline_write_queue"));
    }

    void pendingMenuOrdersAreReadUncachedForEverySpace() {
        server.script("GET", "/vovad/menu/commandes", 200,
                      arr(R"([{"table":{"numero":4},"clientNom":"Awa","espaceId":"e1"},{"espaceId":"e2"}])"));
        const QVariantList orders = await(container->read(menuCommandesEnAttenteProvider)).toList();
        QCOMPARE(orders.size(), 2);
        QCOMPARE(orders.at(1).toMap().value("espaceId").toString(), QStringLiteral("e2"));
        const QJsonObject query = server.requests("/vovad/menu/commandes").last().value("query").toObject();
        // The whole query is compared, so an added filter such as a space id would fail here.
        QCOMPARE(query, (QJsonObject{{"statut", "EN_ATTENTE"}}));
        // Not cached: a failure is a failure, never yesterday's queue.
        server.script("GET", "/vovad/menu/commandes", 500, obj(R"({"message":"Panne"})"));
        MenuApi menu(container->notifier<ApiClient>());
        // A good answer for the same request came just before, so a cached copy would have hidden
        // this failure.
        QVERIFY_THROWS_EXCEPTION(ApiException, await(menu.commandes(QStringLiteral("EN_ATTENTE"))));
    }
};

// The test class is declared in a .cpp file, so the code moc generates for it has to be included
// after the class.
QTEST_MAIN(DashboardDataTest)
#include "tst_dashboard_data.moc"
