// The home screen's reads over HTTP: the reservations dashboard, the month's
// finance summary, the spaces and the pending menu orders, each limited to
// the caller's organisation; and read from large stored data without holding
// any other request.
#include "accounts/auth.h"
#include "core/database.h"
#include "core/jsonrecords.h"
#include "dashboard/dashboard.h"
#include "dashboard/monthledger.h"
#include "http/slicedread.h"
#include "testsupport.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <ctime>
#include <QTest>

using namespace zelka::server;
using namespace zelka::server::test;

namespace {

QString inDays(int days) {
    return QDateTime::currentDateTimeUtc().addDays(days).toString(Qt::ISODate);
}

// POST /api/v1/_seed {table, count, padding}: that many records of the caller's
// organisation at once, numbered in "n", each carrying `padding` characters of
// notes, as years of bookings and sales would leave them.
void seedRoute(Router &router) {
    router.add(QStringLiteral("POST"), QStringLiteral("/_seed"), [](RequestContext &ctx) {
        const QJsonObject body = ctx.body();
        const JsonRecordTable table(body.value("table").toString());
        const QString today = QDateTime::currentDateTime().toString(Qt::ISODate);
        for (int n = 0; n < body.value("count").toInt(); ++n) {
            table.create(ctx.services.db, ctx.member().organizationId, ctx.member().accountId,
                         QJsonObject{{"n", n},
                                     {"notes", QString(body.value("padding").toInt(), u'x')},
                                     {"dateDebut", today},
                                     {"datePaiement", today},
                                     {"type", "ENTREE"},
                                     {"montant", 1000},
                                     {"montantTotal", 1000}});
        }
        return jsonResponse(201, QJsonObject{});
    });
}

} // namespace

class TestServerDashboard : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void dashboardOfAnEmptyOrganisation();
    void dashboardFromReservations();
    void financeSummaryOfTheMonth();
    void financeSummaryOfAGivenMonth_data();
    void financeSummaryOfAGivenMonth();
    void financeSummaryAtTheMonthsEdges();
    void theEndsOfTheCalendarFindTheirMonths_data();
    void theEndsOfTheCalendarFindTheirMonths();
    void anUpgradeKeepsEveryMonthsFigures();
    void anUpgradePlacesTheCalendarsEndsAsANewRow_data();
    void anUpgradePlacesTheCalendarsEndsAsANewRow();
    void aMonthReadsItsOwnRowsAndFewFieldsOfThem_data();
    void aMonthReadsItsOwnRowsAndFewFieldsOfThem();
    void espaces();
    void espaceCreationRules_data();
    void espaceCreationRules();
    void pendingMenuOrders();
    void organisationsDoNotSeeEachOther();
    void largeReadsHoldNoOtherRequest_data();
    void largeReadsHoldNoOtherRequest();
    void listsStayWholeAcrossSlices();
    void cleanupTestCase() { m_large.reset(); }

  private:
    bool seed(const QString &table, int count, int padding);
    std::unique_ptr<ServerFixture> m_server;
    // The large organisation's server, seeded once for every row.
    std::unique_ptr<ServerThread> m_large;
    QString m_largeBearer;
    std::unique_ptr<ApiClient> m_api;
    Session m_owner;
};

void TestServerDashboard::init() {
    m_server = std::make_unique<ServerFixture>(ServerFixture::defaultConfig(), seedRoute);
    QVERIFY2(m_server->started(), qPrintable(m_server->errorString()));
    m_api = m_server->newClient();
    m_owner = registerAccount(*m_api, "maquis@x.ci");
    QVERIFY(m_owner.ok());
    m_api->bearer = m_owner.accessToken;
}

void TestServerDashboard::dashboardOfAnEmptyOrganisation() {
    const ApiReply reply = m_api->get("/vovad/reservations/dashboard");
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.object(), (QJsonObject{{"totalReservations", 0},
                                          {"reservationsAujourdhui", QJsonArray{}},
                                          {"prochaines", QJsonArray{}}}));
    const ApiReply summary = m_api->get("/vovad/finance/summary");
    QCOMPARE(summary.status, 200);
    QCOMPARE(summary.object(), (QJsonObject{{"entrees", 0}, {"sorties", 0}, {"net", 0}, {"enAttente", 0}}));
    QCOMPARE(m_api->get("/vovad/espaces").array(), QJsonArray{});

    m_api->bearer.clear();
    QCOMPARE(m_api->get("/vovad/reservations/dashboard").status, 401);
    QCOMPARE(m_api->get("/vovad/finance/summary").status, 401);
}

// "/vovad/reservations/dashboard" must not be taken for a reservation id.
void TestServerDashboard::dashboardFromReservations() {
    const ApiReply espace = m_api->post("/vovad/espaces", QJsonObject{{"nom", "Salle des fêtes"}});
    QCOMPARE(espace.status, 201);
    for (int days : {6, 2, -1, 4, 1, 3, 5}) {
        QCOMPARE(m_api
                     ->post("/vovad/reservations", QJsonObject{{"client", QJsonObject{{"nom", "Client"}}},
                                                               {"espaceId", espace.object().value("id")},
                                                               {"dateDebut", inDays(days)},
                                                               {"montantTotal", 1000 * qAbs(days)}})
                     .status,
                 201);
    }
    QCOMPARE(m_api->post("/vovad/reservations", QJsonObject{{"dateDebut", inDays(1)}, {"statut", "ANNULE"}})
                 .status,
             201);

    const ApiReply reply = m_api->get("/vovad/reservations/dashboard");
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.object().value("totalReservations").toInt(), 8);
    const QJsonArray upcoming = reply.object().value("prochaines").toArray();
    QList<int> totals;
    for (const QJsonValue &r : upcoming)
        totals.append(r.toObject().value("montantTotal").toInt());
    QCOMPARE(totals, (QList<int>{1000, 2000, 3000, 4000, 5000}));
    const QJsonObject first = upcoming.first().toObject();
    QCOMPARE(first.value("client").toObject().value("nom").toString(), QStringLiteral("Client"));
    QCOMPARE(first.value("espace").toObject().value("nom").toString(), QStringLiteral("Salle des fêtes"));
    QCOMPARE(first.value("statut").toString(), QStringLiteral("OPTION"));
}

void TestServerDashboard::financeSummaryOfTheMonth() {
    const QString now = QDateTime::currentDateTime().toString(Qt::ISODate);
    const QString lastYear = QDateTime::currentDateTime().addYears(-1).toString(Qt::ISODate);
    // A reservation with nothing left to pay, for a payment of its own.
    const QString settled = m_api->post("/vovad/reservations", QJsonObject{{"nomEvenement", "Baptême"}})
                                .object()
                                .value("id")
                                .toString();
    QVERIFY(!settled.isEmpty());
    const QList<QJsonObject> transactions{
        {{"type", "ENTREE"}, {"montant", 150000}, {"datePaiement", now}},
        {{"type", "ENTREE"}, {"montant", 50000.5}, {"datePaiement", now}, {"reservationId", settled}},
        {{"type", "SORTIE"}, {"montant", 30000}, {"datePaiement", now}},
        {{"type", "ENTREE"}, {"montant", 999999}, {"datePaiement", lastYear}},
    };
    QString expense;
    for (const QJsonObject &t : transactions) {
        const ApiReply created = m_api->post("/vovad/finance/transactions", t);
        QCOMPARE(created.status, 201);
        if (t.value("type").toString() == u"SORTIE")
            expense = created.object().value("id").toString();
    }
    const ApiReply reservation =
        m_api->post("/vovad/reservations", QJsonObject{{"montantTotal", 200000}, {"acompteVerse", 50000}});
    QCOMPARE(reservation.status, 201);
    const QJsonObject payment{{"type", "ENTREE"},
                              {"montant", 80000},
                              {"datePaiement", lastYear},
                              {"reservationId", reservation.object().value("id")}};
    QCOMPARE(m_api->post("/vovad/finance/transactions", payment).status, 201);

    const QJsonObject summary = m_api->get("/vovad/finance/summary").object();
    // 50000.5 was taken as 50001: amounts are whole francs.
    QCOMPARE(summary.value("entrees").toDouble(), 200001.0);
    QCOMPARE(summary.value("sorties").toDouble(), 30000.0);
    QCOMPARE(summary.value("net").toDouble(), 170001.0);
    // 200 000 less its 50 000 deposit: the payment linked to it leaves the
    // balance as the reservation's detail shows it.
    QCOMPARE(summary.value("enAttente").toDouble(), 150000.0);

    // A transaction deleted leaves the month's figures.
    QCOMPARE(m_api->send("DELETE", "/vovad/finance/transactions/" + expense).status, 200);
    QCOMPARE(m_api->get("/vovad/finance/summary").object().value("sorties").toDouble(), 0.0);
}

void TestServerDashboard::financeSummaryOfAGivenMonth_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");
    QTest::addColumn<double>("entrees");
    QTest::newRow("that month") << "?mois=2&annee=2024" << 200 << 700.0;
    QTest::newRow("another month") << "?mois=3&annee=2024" << 200 << 0.0;
    QTest::newRow("month 13") << "?mois=13&annee=2024" << 400 << 0.0;
    QTest::newRow("not a number") << "?mois=fevrier&annee=2024" << 400 << 0.0;
}

void TestServerDashboard::financeSummaryOfAGivenMonth() {
    QFETCH(QString, query);
    QFETCH(int, status);
    QFETCH(double, entrees);
    QCOMPARE(
        m_api
            ->post("/vovad/finance/transactions",
                   QJsonObject{{"type", "ENTREE"}, {"montant", 700}, {"datePaiement", "2024-02-29T12:00:00"}})
            .status,
        201);
    const ApiReply reply = m_api->get("/vovad/finance/summary" + query);
    QCOMPARE(reply.status, status);
    if (status == 200)
        QCOMPARE(reply.object().value("entrees").toDouble(), entrees);
    else
        QCOMPARE(reply.errorCode(), QStringLiteral("VALIDATION_ERROR"));
}

// The month's transactions are picked out by their written dates before
// they are read: each one still counts exactly when its day, where the
// server is, falls in the month. The sum expected is worked out here from
// that rule, so it holds in any time zone the tests run in.
void TestServerDashboard::financeSummaryAtTheMonthsEdges() {
    const QList<QJsonObject> transactions{
        {{"montant", 1}, {"datePaiement", "2024-02-29T23:30:00-12:00"}},
        {{"montant", 2}, {"datePaiement", "2024-03-01T00:30:00+14:00"}},
        {{"montant", 4}, {"datePaiement", "2024-01-31T23:00:00-03:00"}},
        {{"montant", 8}, {"datePaiement", "2024-02-01T01:00:00+13:00"}},
        {{"montant", 16}, {"datePaiement", "2024-02-10 12:00:00"}}, // a blank for the "T"
        {{"montant", 32},
         {"datePaiement", QJsonValue::Null},
         {"date", "2024-02-11"}},                                                  // not set: the next key
        {{"montant", 64}, {"datePaiement", "2024-05-01"}, {"date", "2024-02-12"}}, // the first date rules
        {{"montant", 128}, {"datePaiement", "2024-02-15"}, {"statut", "ANNULEE"}},
        {{"montant", 256}, {"date", "2024-02-28"}},
        {{"montant", 512}}, // its "createdAt" is today
    };
    double expected = 0;
    for (QJsonObject transaction : transactions) {
        transaction.insert("type", "ENTREE");
        const ApiReply created = m_api->post("/vovad/finance/transactions", transaction);
        QCOMPARE(created.status, 201);
        const auto day = dashboard::transactionDate(created.object());
        if (day && day->year() == 2024 && day->month() == 2 && transaction.value("statut").isUndefined())
            expected += transaction.value("montant").toDouble();
    }
    const ApiReply reply = m_api->get(QStringLiteral("/vovad/finance/summary?mois=2&annee=2024"));
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.object().value("entrees").toDouble(), expected);
    // Whatever the zone, these count: a day plainly inside the month.
    QVERIFY(expected >= 16 + 32 + 256);
}

// A month is found by the days written in the ledger's rows, and a date of
// four digits writes the years 1 to 9999: the last month of the last year
// and the first of the first have their rows, those written on the ends'
// last and first seconds included, and other years are refused, by the
// summary and the month's list alike.
void TestServerDashboard::theEndsOfTheCalendarFindTheirMonths_data() {
    QTest::addColumn<QString>("datePaiement");
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");
    QTest::addColumn<double>("entrees");
    QTest::newRow("December of the last year") << "9999-12-15T12:00:00"
                                               << "?mois=12&annee=9999" << 200 << 700.0;
    QTest::newRow("its last day") << "9999-12-31"
                                  << "?mois=12&annee=9999" << 200 << 700.0;
    QTest::newRow("November is not December") << "9999-11-15T12:00:00"
                                              << "?mois=12&annee=9999" << 200 << 0.0;
    QTest::newRow("an ordinary year's last day") << "2025-12-31T12:00:00"
                                                 << "?mois=12&annee=2025" << 200 << 700.0;
    QTest::newRow("not the next January") << "2025-12-31T12:00:00"
                                          << "?mois=1&annee=2026" << 200 << 0.0;
    QTest::newRow("the first month there is") << "0001-01-01T12:00:00"
                                              << "?mois=1&annee=1" << 200 << 700.0;
    // Whatever the server's zone, these would be in the year 10000, or before
    // the year 1, in its local time: they stay on the day written.
    QTest::newRow("the last second, west of UTC") << "9999-12-31T23:59:59-05:00"
                                                  << "?mois=12&annee=9999" << 200 << 700.0;
    QTest::newRow("the last second, furthest west") << "9999-12-31T23:59:59-12:00"
                                                    << "?mois=12&annee=9999" << 200 << 700.0;
    QTest::newRow("the first second, east of UTC") << "0001-01-01T00:00:00+01:00"
                                                   << "?mois=1&annee=1" << 200 << 700.0;
    QTest::newRow("the first second, furthest east") << "0001-01-01T00:00:00+14:00"
                                                     << "?mois=1&annee=1" << 200 << 700.0;
    QTest::newRow("year 10000") << "9999-12-15T12:00:00"
                                << "?mois=1&annee=10000" << 400 << 0.0;
    QTest::newRow("year 0") << "0001-01-01T12:00:00"
                            << "?mois=12&annee=0" << 400 << 0.0;
    QTest::newRow("a year before it") << "0001-01-01T12:00:00"
                                      << "?mois=12&annee=-1" << 400 << 0.0;
}

void TestServerDashboard::theEndsOfTheCalendarFindTheirMonths() {
    QFETCH(QString, datePaiement);
    QFETCH(QString, query);
    QFETCH(int, status);
    QFETCH(double, entrees);
    const QJsonObject transaction{{"type", "ENTREE"}, {"montant", 700}, {"datePaiement", datePaiement}};
    QCOMPARE(m_api->post("/vovad/finance/transactions", transaction).status, 201);
    const ApiReply summary = m_api->get("/vovad/finance/summary" + query);
    const ApiReply list = m_api->get("/vovad/finance/transactions" + query);
    QCOMPARE(summary.status, status);
    QCOMPARE(list.status, status);
    if (status != 200) {
        QCOMPARE(summary.errorCode(), QStringLiteral("VALIDATION_ERROR"));
        QCOMPARE(list.errorCode(), QStringLiteral("VALIDATION_ERROR"));
        return;
    }
    QCOMPARE(summary.object().value("entrees").toDouble(), entrees);
    QCOMPARE(list.array().size(), entrees > 0 ? 1 : 0);
}

// A ledger kept by the server of schema 23, whose summary read a date key
// trimmed and leniently and took the next key when one was no date, then
// upgraded: every month adds up as it did before, its list showing the same
// rows. Rows are as that server stored them; "createdAt" is now, so a row
// dated by no other key counted in the current month.
void TestServerDashboard::anUpgradeKeepsEveryMonthsFigures() {
    struct Row {
        QJsonObject fields;
        double montant;
        const char *month; // the summary of schema 23 put it in: "2026-01", "now" (its "createdAt") or none
    };
    const QList<Row> rows{
        {{{"datePaiement", "2026-01-05T10:00:00"}}, 100000, "2026-01"},
        {{{"datePaiement", " 2026-01-12"}}, 20000, "2026-01"},
        {{{"datePaiement", "2026/01/14"}, {"date", "2026-01-14"}}, 30000, "2026-01"},
        {{{"datePaiement", " 2026-01-31"}, {"type", "SORTIE"}}, 4000, "2026-01"},
        {{{"datePaiement", "2026-02-30"}, {"date", "2026-03-01"}}, 500, "2026-03"},
        {{{"datePaiement", ""}}, 60, "now"},
        {{{"date", "2026-1-20"}}, 7, "now"},
        {{{"datePaiement", "15/01/2026"}}, 8, "now"},
        // Read as January 14th, yet no key it was found by lay near January.
        {{{"datePaiement", "2026/01/14"}}, 9, nullptr},
        {{{"datePaiement", " 2026-01-15"}, {"statut", "ANNULEE"}}, 10, "2026-01"}, // listed, not counted
    };
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("backend.sqlite"));
    ServerConfig config = ServerFixture::defaultConfig();
    QString token;
    {
        Database old;
        QVERIFY2(old.open(path, 23), qPrintable(old.errorString()));
        AuthService auth(old, config);
        const Account owner = auth.createOwnerAccount(QStringLiteral("ancien@x.ci"), {}, QStringLiteral("-"),
                                                      QStringLiteral("Awa"), {}, QStringLiteral("Maquis"));
        token = auth.issueTokens(owner.id).accessToken;
        const JsonRecordTable ledger(QStringLiteral("finance_transactions"));
        for (const Row &row : rows) {
            QJsonObject record = row.fields;
            record.insert("montant", row.montant);
            ledger.create(old, owner.organizationId, owner.id, record);
        }
    }
    config.dbPath = path;
    ServerFixture server(config);
    QVERIFY2(server.started(), qPrintable(server.errorString()));
    ApiClient api = server.client();
    api.bearer = token;

    const QString now = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
    for (const QString &month :
         {QStringLiteral("2026-01"), QStringLiteral("2026-02"), QStringLiteral("2026-03"), now}) {
        double entrees = 0;
        double sorties = 0;
        int listed = 0;
        for (const Row &row : rows) {
            const QString counted =
                row.month && QLatin1String(row.month) == u"now" ? now : QString::fromLatin1(row.month);
            if (counted != month)
                continue;
            ++listed;
            if (row.fields.value("statut") != QJsonValue("ANNULEE"))
                (row.fields.value("type") == QJsonValue("SORTIE") ? sorties : entrees) += row.montant;
        }
        const QString query =
            QStringLiteral("?mois=%1&annee=%2").arg(month.mid(5).toInt()).arg(month.left(4));
        const ApiReply summary = api.get("/vovad/finance/summary" + query);
        QCOMPARE(summary.status, 200);
        QCOMPARE(summary.object().value("entrees").toDouble(), entrees);
        QCOMPARE(summary.object().value("sorties").toDouble(), sorties);
        const ApiReply list = api.get("/vovad/finance/transactions" + query);
        QCOMPARE(list.status, 200);
        QCOMPARE(list.array().size(), listed);
    }
}

// Sets the process's time zone (TZ) for a scope: Qt reads it at each
// conversion to local time.
class ZoneScope {
  public:
    explicit ZoneScope(const QByteArray &zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneScope() {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

  private:
    bool m_had;
    QByteArray m_old;
};

// A ledger kept by an older server (schema 23, or 24 with its figures table)
// holding a transaction at either end of the calendar, upgraded: it falls in
// the month a transaction written after the upgrade with the same date falls
// in, in every server zone; and the summary of schema 24, read from the
// database before the upgrade, is what the upgraded server shows. (The
// summary of schema 23 read no row of December 9999 or January of the year 1
// by its day: a row dated there was in no month at all.)
void TestServerDashboard::anUpgradePlacesTheCalendarsEndsAsANewRow_data() {
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("datePaiement");
    QTest::addColumn<QString>("month"); // "yyyy-MM"
    struct Case {
        const char *date;
        const char *utc;
        const char *west; // UTC-12
        const char *east; // UTC+14
    };
    const Case cases[] = {
        {"9999-12-31T23:59:59Z", "9999-12", "9999-12", "9999-12"},
        {"9999-12-31T23:59:59-05:00", "9999-12", "9999-12", "9999-12"},
        {"9999-12-31T23:59:59", "9999-12", "9999-12", "9999-12"},
        {"9999-12-31", "9999-12", "9999-12", "9999-12"},
        {"9999-11-30T23:00:00-05:00", "9999-12", "9999-11", "9999-12"},
        {"9999-12-01T00:30:00+01:00", "9999-11", "9999-11", "9999-12"},
        {"0001-01-01T00:00:00Z", "0001-01", "0001-01", "0001-01"},
        {"0001-01-01T00:00:00+14:00", "0001-01", "0001-01", "0001-01"},
        {"0001-01-01", "0001-01", "0001-01", "0001-01"},
        {"0001-01-31T23:00:00-05:00", "0001-02", "0001-01", "0001-02"},
    };
    for (const Case &c : cases) {
        QTest::addRow("%s, UTC", c.date) << QByteArray("UTC") << c.date << c.utc;
        QTest::addRow("%s, UTC-12", c.date) << QByteArray("Etc/GMT+12") << c.date << c.west;
        QTest::addRow("%s, UTC+14", c.date) << QByteArray("Etc/GMT-14") << c.date << c.east;
    }
}

void TestServerDashboard::anUpgradePlacesTheCalendarsEndsAsANewRow() {
    QFETCH(QByteArray, zone);
    QFETCH(QString, datePaiement);
    QFETCH(QString, month);
    const ZoneScope inZone(zone);
    const QStringList months{QStringLiteral("0001-01"), QStringLiteral("0001-02"), QStringLiteral("9999-11"),
                             QStringLiteral("9999-12")};
    for (const int schema : {23, 24}) {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        ServerConfig config = ServerFixture::defaultConfig();
        config.dbPath = folder.filePath(QStringLiteral("backend.sqlite"));
        QString token;
        QString organizationId;
        QHash<QString, double> before;
        {
            Database old;
            QVERIFY2(old.open(config.dbPath, schema), qPrintable(old.errorString()));
            AuthService auth(old, config);
            const Account owner = auth.createOwnerAccount(QStringLiteral("ancien@x.ci"), {}, QStringLiteral("-"),
                                                          QStringLiteral("Awa"), {}, QStringLiteral("Maquis"));
            token = auth.issueTokens(owner.id).accessToken;
            JsonRecordTable(QStringLiteral("finance_transactions"))
                .create(old, owner.organizationId, owner.id,
                        QJsonObject{{"type", "ENTREE"}, {"montant", 4}, {"datePaiement", datePaiement}});
            if (schema == 24) {
                for (const QString &m : months) {
                    const QDate first = QDate::fromString(m + QStringLiteral("-01"), Qt::ISODate);
                    QObject context;
                    const QFuture<QList<Rows>> read =
                        readSliced(old, &context, dashboard::financeSummaryQueries(owner.organizationId, first));
                    QTRY_VERIFY_WITH_TIMEOUT(read.isFinished(), deadline(10000));
                    before.insert(
                        m, dashboard::financeSummaryOfRows(read.result(), first).value("entrees").toDouble());
                }
            }
        }
        ServerFixture server(config);
        QVERIFY2(server.started(), qPrintable(server.errorString()));
        ApiClient api = server.client();
        api.bearer = token;
        QCOMPARE(api.post("/vovad/finance/transactions",
                          QJsonObject{{"type", "ENTREE"}, {"montant", 1000}, {"datePaiement", datePaiement}})
                     .status,
                 201);
        for (const QString &m : months) {
            const QString query = QStringLiteral("?mois=%1&annee=%2").arg(m.mid(5).toInt()).arg(m.left(4).toInt());
            const ApiReply summary = api.get("/vovad/finance/summary" + query);
            const ApiReply list = api.get("/vovad/finance/transactions" + query);
            QCOMPARE(summary.status, 200);
            QCOMPARE(list.status, 200);
            const double entrees = summary.object().value("entrees").toDouble();
            QVERIFY2(entrees == (m == month ? 1004.0 : 0.0),
                     qPrintable(QStringLiteral("schema %1, %2: %3").arg(schema).arg(m).arg(entrees)));
            QCOMPARE(list.array().size(), m == month ? 2 : 0);
            if (schema == 24)
                QCOMPARE(before.value(m), entrees - (m == month ? 1000.0 : 0.0));
        }
    }
}

// Which of the ledger's rows the month's summary reads, and what of them,
// straight from a database holding rows as older servers stored them (a date
// key set to anything) beside a row of the month: only the rows whose written
// day lies near the month, found by index, and only the fields the figures
// use, whatever the notes; of those, the ones whose day is the month's count.
void TestServerDashboard::aMonthReadsItsOwnRowsAndFewFieldsOfThem_data() {
    const QDate first(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    QTest::addColumn<QJsonObject>("dates");
    QTest::addColumn<int>("notes"); // characters of notes each row carries
    QTest::addColumn<bool>("read");
    QTest::addColumn<bool>("counted");
    const QString inMonth = first.addDays(9).toString(Qt::ISODate) + QStringLiteral("T12:00:00");
    QTest::newRow("the month's, long notes")
        << QJsonObject{{"datePaiement", inMonth}} << 9000 << true << true;
    QTest::newRow("by the next key") << QJsonObject{{"datePaiement", QJsonValue::Null}, {"date", inMonth}}
                                     << 0 << true << true;
    QTest::newRow("another month's") << QJsonObject{{"datePaiement",
                                                     first.addMonths(-3).addDays(9).toString(Qt::ISODate)}}
                                     << 9000 << false << false;
    // Created now, in the month, yet dated by a key set to no date: in no month.
    QTest::newRow("a word") << QJsonObject{{"datePaiement", "x"}} << 3000 << false << false;
    QTest::newRow("a word, the next key in the month")
        << QJsonObject{{"datePaiement", "x"}, {"date", inMonth}} << 0 << false << false;
    QTest::newRow("a blank ahead") << QJsonObject{{"datePaiement", " " + inMonth}} << 0 << false << false;
    // Sorts among the month's days, so it is read, and is no date.
    QTest::newRow("slashes") << QJsonObject{{"date", QString(inMonth).replace(u'-', u'/')}} << 0 << true
                             << false;
}

void TestServerDashboard::aMonthReadsItsOwnRowsAndFewFieldsOfThem() {
    QFETCH(QJsonObject, dates);
    QFETCH(int, notes);
    QFETCH(bool, read);
    QFETCH(bool, counted);
    const QDate first(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    Database db;
    QVERIFY2(db.open({}), qPrintable(db.errorString()));
    db.exec(QStringLiteral("INSERT INTO organizations (id, name, created_at) VALUES ('org', 'Maquis', 0)"));
    const JsonRecordTable ledger(QStringLiteral("finance_transactions"));
    constexpr int kRows = 600; // more than a slice
    for (int i = 0; i < kRows; ++i) {
        QJsonObject row = dates;
        row.insert("montant", 10);
        row.insert("notes", QString(notes, u'n'));
        ledger.create(db, QStringLiteral("org"), {}, row);
    }
    ledger.create(
        db, QStringLiteral("org"), {},
        QJsonObject{{"montant", 1}, {"type", "SORTIE"}, {"datePaiement", first.toString(Qt::ISODate)}});

    QObject context;
    const QFuture<QList<Rows>> slices =
        readSliced(db, &context, dashboard::financeSummaryQueries(QStringLiteral("org"), first));
    QTRY_VERIFY_WITH_TIMEOUT(slices.isFinished(), deadline(20000));
    const QList<Rows> rows = slices.result();
    QCOMPARE(rows.value(0).size(), read ? kRows + 1 : 1);
    for (const QVariantList &row : rows.value(0)) {
        qsizetype size = 0;
        for (const QVariant &value : row)
            size += value.toString().size();
        QVERIFY2(size < 200, qPrintable(row.value(0).toString().left(300)));
    }
    const QJsonObject summary = dashboard::financeSummaryOfRows(rows, first);
    QCOMPARE(summary.value("entrees").toDouble(), counted ? 10.0 * kRows : 0.0);
    QCOMPARE(summary.value("sorties").toDouble(), 1.0);
}

void TestServerDashboard::espaces() {
    const ApiReply app =
        m_api->post("/vovad/espaces", QJsonObject{{"nom", "  Maquis du coin  "}, {"capacite", 80}});
    QCOMPARE(app.status, 201);
    QVERIFY(!app.object().value("id").toString().isEmpty());
    QCOMPARE(app.object().value("nom").toString(), QStringLiteral("Maquis du coin"));
    QCOMPARE(app.object().value("canal").toString(), QStringLiteral("app"));
    QCOMPARE(app.object().value("capacite").toInt(), 80);
    const ApiReply listed = m_api->post("/vovad/espaces", QJsonObject{{"nom", "Villa"}, {"canal", "zelka"}});
    QCOMPARE(listed.status, 201);

    const QJsonArray all = m_api->get("/vovad/espaces").array();
    QCOMPARE(all.size(), 2);
    QCOMPARE(all[0].toObject(), app.object());
    QCOMPARE(all[1].toObject().value("canal").toString(), QStringLiteral("zelka"));
}

void TestServerDashboard::espaceCreationRules_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<int>("status");
    QTest::newRow("gérant") << "gerant" << QJsonObject{{"nom", "Salle"}} << 201;
    QTest::newRow("manager") << "manager" << QJsonObject{{"nom", "Salle"}} << 201;
    QTest::newRow("cashier") << "caissier" << QJsonObject{{"nom", "Salle"}} << 403;
    QTest::newRow("waiter") << "serveur" << QJsonObject{{"nom", "Salle"}} << 403;
    QTest::newRow("no name") << "" << QJsonObject{{"canal", "app"}} << 400;
    QTest::newRow("blank name") << "" << QJsonObject{{"nom", "   "}} << 400;
    QTest::newRow("unknown channel") << "" << QJsonObject{{"nom", "Salle"}, {"canal", "facebook"}} << 400;
}

void TestServerDashboard::espaceCreationRules() {
    QFETCH(QString, role);
    QFETCH(QJsonObject, body);
    QFETCH(int, status);
    if (!role.isEmpty()) {
        const Session member = inviteAndJoin(*m_api, m_owner.accessToken, role);
        QVERIFY(member.ok());
        m_api->bearer = member.accessToken;
    }
    QCOMPARE(m_api->post("/vovad/espaces", body).status, status);
    // Every member reads the spaces.
    QCOMPARE(m_api->get("/vovad/espaces").array().size(), status == 201 ? 1 : 0);
}

void TestServerDashboard::pendingMenuOrders() {
    const QList<QJsonObject> orders{
        {{"table", QJsonObject{{"numero", 4}}}, {"clientNom", "Awa"}, {"espaceId", "e1"}},
        {{"clientNom", "À emporter"}, {"espaceId", "e1"}, {"statut", "SERVIE"}},
        {{"clientNom", "Yao"}, {"espaceId", "e2"}},
    };
    for (const QJsonObject &order : orders)
        QCOMPARE(m_api->post("/_test/menu/commandes", order).status, 201);

    const ApiReply pending = m_api->get("/vovad/menu/commandes?statut=EN_ATTENTE");
    QCOMPARE(pending.status, 200);
    const QJsonArray list = pending.array();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0].toObject().value("table").toObject().value("numero").toInt(), 4);
    QCOMPARE(list[0].toObject().value("statut").toString(), QStringLiteral("EN_ATTENTE"));
    QCOMPARE(list[1].toObject().value("espaceId").toString(), QStringLiteral("e2"));
    QCOMPARE(m_api->get("/vovad/menu/commandes").array().size(), 3);
}

void TestServerDashboard::organisationsDoNotSeeEachOther() {
    QCOMPARE(m_api->post("/vovad/espaces", QJsonObject{{"nom", "Salle"}}).status, 201);
    QCOMPARE(m_api->post("/vovad/reservations", QJsonObject{{"dateDebut", inDays(1)}, {"montantTotal", 500}})
                 .status,
             201);
    QCOMPARE(m_api->post("/_test/menu/commandes", QJsonObject{{"clientNom", "Awa"}}).status, 201);

    const Session other = registerAccount(*m_api, "restaurant@x.ci");
    QVERIFY(other.ok());
    m_api->bearer = other.accessToken;
    QCOMPARE(m_api->get("/vovad/espaces").array(), QJsonArray{});
    QCOMPARE(m_api->get("/vovad/menu/commandes?statut=EN_ATTENTE").array(), QJsonArray{});
    QCOMPARE(m_api->get("/vovad/reservations/dashboard").object().value("totalReservations").toInt(), 0);
    QCOMPARE(m_api->get("/vovad/finance/summary").object().value("enAttente").toDouble(), 0.0);
}

bool TestServerDashboard::seed(const QString &table, int count, int padding) {
    return m_api->post("/_seed", QJsonObject{{"table", table}, {"count", count}, {"padding", padding}})
               .status == 201;
}

void TestServerDashboard::largeReadsHoldNoOtherRequest_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("dashboard") << "/vovad/reservations/dashboard";
    QTest::newRow("finance summary") << "/vovad/finance/summary";
    QTest::newRow("reservations") << "/vovad/reservations";
    QTest::newRow("ledger") << "/vovad/finance/transactions";
    QTest::newRow("spaces and their bookings") << "/vovad/espaces";
    QTest::newRow("occupation control") << "/vovad/booking-links/occupations";
}

// Twenty thousand bookings and as many transactions: the answer is built
// from them while another client is answered.
void TestServerDashboard::largeReadsHoldNoOtherRequest() {
    QFETCH(QString, path);
    if (!m_large) {
        auto server = std::make_unique<ServerThread>(ServerFixture::defaultConfig(), seedRoute);
        QVERIFY(server->started());
        auto owner = server->newClient();
        owner->bearer = registerAccount(*owner, "maquis@x.ci").accessToken;
        for (const char *table : {"reservations", "finance_transactions"})
            QCOMPARE(
                owner->post("/_seed", QJsonObject{{"table", table}, {"count", 20'000}, {"padding", 1000}})
                    .status,
                201);
        m_largeBearer = owner->bearer;
        m_large = std::move(server);
    }
    PendingRequest slow(m_large->baseUrl(), "GET", path, {}, {}, m_largeBearer);
    QTest::qWait(50); // the request has arrived and its answer is being built

    auto other = m_large->newClient();
    QCOMPARE(other->get("/app-version?app=event").status, 200);
    QVERIFY2(!slow.answerStarted(), "building the answer held another client's request");
    QCOMPARE(slow.waitForStatus(), 200);
}

// Read a slice at a time, a list is still every record once, in the order
// they were made, many of them in the same millisecond.
void TestServerDashboard::listsStayWholeAcrossSlices() {
    QVERIFY(seed(QStringLiteral("reservations"), 1234, 3000));
    const QJsonArray all = m_api->get("/vovad/reservations").array();
    QCOMPARE(all.size(), 1234);
    for (int n = 0; n < all.size(); ++n)
        QCOMPARE(all[n].toObject().value("n").toInt(), n);
    QCOMPARE(m_api->get("/vovad/reservations?statut=OPTION").array().size(), 0);
    QCOMPARE(m_api->get("/vovad/reservations/dashboard").object().value("totalReservations").toInt(), 1234);
}

QTEST_GUILESS_MAIN(TestServerDashboard)
#include "tst_server_dashboard.moc"
