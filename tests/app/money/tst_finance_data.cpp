// The ledger's months against the local back end: a month and its
// neighbours across the turn of a year, the year's twelve summaries with a
// failing month, the stored copy standing in offline; and the month's list
// filtered and grouped by local day.
#include <QJsonArray>
#include <QTest>

#include "await.h"
#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_watcher.h"
#include "core/session/session.h"
#include "core/theme/formats.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/finance/data/finance_data.h"
#include "features/finance/data/finance_screen.h"
#include "main/startup.h"
#include "test_server.h"
#include <QSignalSpy>
#include <QTimer>

// One server, one account and one container serve all the tests, which Qt Test runs in the order
// they are declared. The transactions recorded in initTestCase are the figures the later tests
// expect. Answers scripted by a test would reach the next one if they were left in place, hence
// the calls to server.reset().
class FinanceDataTest : public QObject {
    Q_OBJECT
    TestServer server;
    std::unique_ptr<ProviderContainer> container;
    QString access;

    // Posts straight to the back end with the account's token, without going through the app's own
    // code. A failed check leaves only this helper, but the running test is still marked as
    // failed.
    void record(const char *type, double montant, const QString &date) {
        const auto answer = server.call(
            "POST", "/vovad/finance/transactions",
            QJsonObject{{"type", type}, {"montant", montant}, {"libelle", "x"}, {"datePaiement", date}},
            access);
        QCOMPARE(answer.status, 201);
    }
    // Drops any kept result before reading, so each call loads the month again and a test can
    // count on a request having been made.
    QVariantMap summary(int annee, int mois) {
        container->invalidate(financeSummaryProvider, Finance::monthArg(annee, mois));
        return await(container->read(financeSummaryProvider, Finance::monthArg(annee, mois))).toMap();
    }

  private slots:
    // The order matters: the server has to run before its addresses are known, and the account has
    // to exist before its token can open the session and record transactions.
    void initTestCase() {
        QVERIFY2(server.start(), "the local back end did not start");
        MarketplaceConfig::setBaseUrl(server.origin());
        ApiConfig::setBaseUrl(server.apiBase());
        container = installTestShell();
        // Failed loads are tried again at once.
        container->setRetryScheduler(
            [](std::chrono::milliseconds, QObject *context, std::function<void()> retry) {
                // The requested delay is ignored and the retry runs on the next turn of the event
                // loop. With context as the receiver, Qt drops the call if that object is
                // destroyed first.
                QTimer::singleShot(0, context, std::move(retry));
            });
        // The time in milliseconds makes the address differ from one run to the next, so the
        // registration does not meet an account made earlier.
        const auto account = server.registerAccount(
            QStringLiteral("livres%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch()));
        access = account.access;
        await(Session::begin(account.access, account.refresh, account.id));
        // December 2025 gets 40000 in and 15000 out, January 2026 gets 7000 and May 2026 gets
        // 3000. The first lies in the last hours of the year, to check that it stays in its month.
        record("ENTREE", 40000, "2025-12-31T20:00:00.000");
        record("SORTIE", 15000, "2025-12-05T10:00:00.000");
        record("ENTREE", 7000, "2026-01-01T09:00:00.000");
        record("ENTREE", 3000, "2026-05-10T09:00:00.000");
    }

    void monthsAcrossTheTurnOfAYear() {
        QCOMPARE(FinanceUi::previousMonth(2026, 1), (QVariantMap{{"annee", 2025}, {"mois", 12}}));
        QCOMPARE(FinanceUi::nextMonth(2025, 12), (QVariantMap{{"annee", 2026}, {"mois", 1}}));
        QCOMPARE(FinanceUi::previousMonth(2026, 7), (QVariantMap{{"annee", 2026}, {"mois", 6}}));
        // The current month is the last one.
        const QDate today = QDate::currentDate();
        // Going forward stops at the current month, which returns itself. This depends on the
        // clock, so the expected value is built from today's date.
        QCOMPARE(FinanceUi::nextMonth(today.year(), today.month()),
                 (QVariantMap{{"annee", today.year()}, {"mois", today.month()}}));
        QCOMPARE(FinanceUi::monthTitle(2026, 3), QStringLiteral("Mars 2026"));

        const QVariantMap december = summary(2025, 12);
        QCOMPARE(Finance::figure(december, "entrees"), 40000.0);
        QCOMPARE(Finance::figure(december, "sorties"), 15000.0);
        QCOMPARE(Finance::figure(summary(2026, 1), "entrees"), 7000.0);
        // The month goes out as "1", without a leading zero. Only the last request is looked at,
        // so this has to follow the January read directly.
        QCOMPARE(server.requests("/vovad/finance/summary").last().value("query").toObject(),
                 (QJsonObject{{"mois", "1"}, {"annee", "2026"}}));

        const QVariantList year = await(container->read(annualSummaryProvider, 2025)).toList();
        QCOMPARE(year.size(), 12);
        // The list starts at January, so index 11 is December: 40000 - 15000 = 25000. January 2025
        // has no transactions and still has its place, with zeros.
        QCOMPARE(Finance::figure(year.at(11).toMap(), "net"), 25000.0);
        QCOMPARE(Finance::figure(year.at(0).toMap(), "entrees"), 0.0);
    }

    void aFailingMonthIsEmptyUnlessAStoredCopyStandsIn() {
        // Besides checking the figure, this successful read leaves the copy of May that the
        // failing year below falls back on.
        QCOMPARE(Finance::figure(summary(2026, 5), "entrees"), 3000.0); // stored
        // Twelve failing answers, one for each month of the year.
        server.script("GET", "/vovad/finance/summary", 500, QJsonObject{{"message", "panne"}}, 12);
        container->invalidate(annualSummaryProvider, 2026);
        const QVariantList year = await(container->read(annualSummaryProvider, 2026)).toList();
        QCOMPARE(year.size(), 12);
        // Index 4 is May, the month read successfully just above, so its 3000 comes from the
        // stored copy.
        QCOMPARE(Finance::figure(year.at(4).toMap(), "entrees"), 3000.0);
        // February 2026 has not been read by any test so far, so it has no copy. It becomes zeros
        // and does not make the whole year fail.
        QCOMPARE(year.at(1).toMap(), (QVariantMap{{"entrees", 0}, {"sorties", 0}, {"net", 0}}));
        server.reset();
        // Without a stored copy the month itself fails.
        server.script("GET", "/vovad/finance/summary", 500, QJsonObject{{"message", "panne"}}, 20);
        // A month that no test has read. Failed loads are tried again at once, so a single failing
        // answer would not be enough; twenty are scripted.
        container->invalidate(financeSummaryProvider, Finance::monthArg(2019, 2));
        QVERIFY_THROWS_EXCEPTION(ApiException,
                                 await(container->read(financeSummaryProvider, Finance::monthArg(2019, 2))));
        server.reset();
    }

    void theListKeepsItsObjectsOnly() {
        server.script("GET", "/vovad/finance/transactions", 200,
                      QJsonArray{QJsonObject{{"id", "a"}}, 3, QJsonValue(), "x"});
        container->invalidate(financeTransactionsProvider, Finance::monthArg(2026, 4));
        // Of the four entries only the object stays; the number, the null and the text are dropped
        // without failing the load.
        QCOMPARE(
            await(container->read(financeTransactionsProvider, Finance::monthArg(2026, 4))).toList().size(),
            1);
        server.script("GET", "/vovad/finance/summary", 200, QJsonObject{{"entrees", 10}, {"sorties", 5}});
        // The answer has no "net", and 10 - 5 is not worked out in its place: the missing figure
        // reads as 0.
        QCOMPARE(Finance::figure(summary(2026, 4), "net"), 0.0); // never derived
    }

    void groupingByLocalDay() {
        // A UTC time is brought to local time; one without a zone is local already.
        const QDateTime lateUtc(QDate(2026, 3, 5), QTime(23, 30), Qt::UTC);
        // The expected day depends on the zone of the machine: 23:30 UTC on 5 March is already 6
        // March at UTC+1, but still the 5th in UTC.
        const QString localDay = Finance::dayText(lateUtc.toLocalTime());
        // Entry 3 has no payment date and falls back on its creation date. Entry 4 has both, and
        // the payment date wins; otherwise it would land in 2020.
        const QVariantList list = QJsonDocument::fromJson(QStringLiteral(R"([
            {"id":"1","type":"ENTREE","datePaiement":"%1"},
            {"id":"2","type":"SORTIE","datePaiement":"2026-03-06T08:00:00"},
            {"id":"3","createdAt":"%1"},
            {"id":"4","type":"SORTIE","datePaiement":"2026-03-06T07:00:00","createdAt":"2020-01-01T00:00:00Z"}])")
                                                              .arg(lateUtc.toString(Qt::ISODateWithMs))
                                                              .toUtf8())
                                      .array()
                                      .toVariantList();
        // Flattens the groups to texts such as "06 mars 2026=2,4", so that one comparison covers
        // the days, their order and the order inside each.
        const auto ids = [](const QList<Finance::DayGroup> &groups) {
            QStringList out;
            for (const Finance::DayGroup &g : groups) {
                QStringList items;
                for (const QVariantMap &t : g.items)
                    items.append(t.value("id").toString());
                out.append(g.day + "=" + items.join(','));
            }
            return out;
        };
        const QString sixth = QStringLiteral("06 mars 2026");
        // In a zone where entry 1 falls on the 6th, all four share one day. Elsewhere there are
        // two groups, the one of entry 1 first. Inside a day the order of the list is kept: 2
        // stays before 4 although its time is later.
        if (localDay == sixth)
            QCOMPARE(ids(Finance::grouped(list, "TOUTES")), (QStringList{sixth + "=1,2,3,4"}));
        else
            QCOMPARE(ids(Finance::grouped(list, "TOUTES")), (QStringList{localDay + "=1,3", sixth + "=2,4"}));
        QCOMPARE(ids(Finance::grouped(list, "SORTIE")), (QStringList{sixth + "=2,4"}));
        // Without "type": an entry in the list, in neither filter.
        QCOMPARE(Finance::grouped(list, "ENTREE").size(), 1);
        // Without a type an entry still counts as income when asked directly, even though the
        // filter for income passes it over.
        QVERIFY(Finance::isEntree(list.at(2).toMap()));
    }

    // The list's rows: one per transaction of the filter, each under its
    // day, the days where their first transaction comes; the tiles' texts
    // as the screen shows them. A refresh that keeps the list keeps the rows.
    void theListsRowsAndTheirDays() {
        const QString march = Finance::dayText(QDateTime(QDate(2026, 3, 6), QTime(8, 0)));
        const QString fifth = Finance::dayText(QDateTime(QDate(2026, 3, 5), QTime(8, 0)));
        // The days are mixed on purpose: 6 March, 5 March, 6 March again, then no date at all.
        // Grouping has to bring entry 3 up next to entry 1, so the rows become 1, 3, 2, 4.
        const QJsonArray answer{
            QJsonObject{{"id", "1"}, {"type", "ENTREE"}, {"montant", 25000}, {"libelle", "Acompte"},
                        {"categorie", "acompte"}, {"modePaiement", "wave"}, {"datePaiement", "2026-03-06T09:00:00"}},
            QJsonObject{{"id", "2"}, {"type", "SORTIE"}, {"montant", 4000}, {"libelle", ""},
                        {"datePaiement", "2026-03-05T09:00:00"}},
            QJsonObject{{"id", "3"}, {"type", "ENTREE"}, {"montant", 1000}, {"datePaiement", "2026-03-06T07:00:00"}},
            QJsonObject{{"id", "4"}, {"type", "SORTIE"}, {"montant", 500}}};
        // The answer is scripted twice: once for the first load and once for the refresh at the
        // end.
        server.script("GET", "/vovad/finance/transactions", 200, answer, 2);
        container->invalidate(financeTransactionsProvider, Finance::monthArg(2026, 3));
        ProviderWatcher watcher;
        watcher.setArg(Finance::monthArg(2026, 3));
        watcher.setProvider(QStringLiteral("financeTransactionsProvider"));
        FinanceTransactionsModel model;
        model.setSource(&watcher);
        QTRY_COMPARE(model.count(), 4);
        // Reads one role over all the rows, in the order the view would show them.
        const auto column = [&model](int role) {
            QStringList out;
            for (int row = 0; row < model.rowCount(); ++row)
                out.append(model.data(model.index(row), role).toString());
            return out;
        };
        // Every row carries its day, not only the first of a group, and an entry without a date
        // gets a text of its own.
        QCOMPARE(column(FinanceTransactionsModel::DayRole),
                 (QStringList{march, march, fifth, "Date inconnue"}));
        // An empty label, as in entry 2, and a missing one, as in 3 and 4, both show as a dash.
        QCOMPARE(column(FinanceTransactionsModel::LibelleRole), (QStringList{"Acompte", "—", "—", "—"}));
        QCOMPARE(model.data(model.index(0), FinanceTransactionsModel::SousRole).toString(),
                 QStringLiteral("Acompte · Wave"));
        // Row 2 is entry 2, the first expense after grouping; its sign comes from the type, as the
        // amount itself is positive.
        QCOMPARE(model.data(model.index(2), FinanceTransactionsModel::MontantRole).toString(),
                 QStringLiteral("- ") + Formats::money(4000));
        QCOMPARE(model.data(model.index(2), FinanceTransactionsModel::EntreeRole).toBool(), false);
        // Row 1 holds entry 3, so a row number is not a position in the answer.
        QCOMPARE(model.data(model.index(1), FinanceTransactionsModel::TransactionRole).toMap().value("id"),
                 QVariant("3"));

        // Set up just before the filter changes, so the resets from the first load are not
        // counted.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.setFiltre(QStringLiteral("SORTIE"));
        QCOMPARE(column(FinanceTransactionsModel::DayRole), (QStringList{fifth, "Date inconnue"}));
        QCOMPARE(resets.size(), 1);
        // Read again with the same answer: the rows stay as they are until it is in.
        watcher.refresh();
        // The refresh is already loading here, and the checks on the count show that the two
        // filtered rows stay during the load and after it.
        QVERIFY(watcher.loading());
        QCOMPARE(model.count(), 2);
        QTRY_VERIFY(!watcher.loading());
        QCOMPARE(model.count(), 2);
        QCOMPARE(column(FinanceTransactionsModel::DayRole), (QStringList{fifth, "Date inconnue"}));
        server.reset();
    }

    void labelsAndFigures() {
        QCOMPARE(Finance::categorieLabel("vente_pos"), QStringLiteral("Vente POS"));
        // An unknown category is shown as it came, while a missing one becomes a dash.
        QCOMPARE(Finance::categorieLabel("inconnue"), QStringLiteral("inconnue"));
        QCOMPARE(Finance::categorieLabel(QVariant()), QStringLiteral("—"));
        QCOMPARE(Finance::modeLabel("mtn"), QStringLiteral("MTN Money"));
        struct Case {
            double value;
            QString text;
        };
        // The unit is chosen before rounding: 999999 is below a million, so it is shown in
        // thousands and rounds up to 1000K, not 1.0M.
        for (const Case &c : {Case{999999, "1000K"}, Case{1000000, "1.0M"}, Case{1500000, "1.5M"},
                              Case{40000, "40K"}, Case{999, "999"}, Case{0, "0"}})
            QCOMPARE(Finance::compact(c.value), c.text);
        // Without months the top is still above zero, so the chart keeps a usable scale.
        QCOMPARE(Finance::chartTop(QVariantList()), 1.3);
        // The larger of the two figures sets the top, with 30% of room above it: 3000 x 1.3 =
        // 3900.
        QCOMPARE(Finance::chartTop(QVariantList{QVariantMap{{"entrees", 1000}, {"sorties", 3000}}}), 3900.0);
        // An entry without a type is shown as income, with a plus sign.
        QCOMPARE(FinanceUi::tile(QVariantMap{{"montant", 25000}}).value("montant").toString(),
                 QStringLiteral("+ ") + Formats::money(25000));
        QCOMPARE(FinanceUi::detail(QVariantMap{{"type", "SORTIE"}}).value("libelle").toString(),
                 QStringLiteral("—"));
    }

    void theRecordingBody() {
        const QDateTime third(QDate(2026, 3, 3), QTime(0, 0));
        // The label is trimmed and the space between thousands is removed from the amount, so "12
        // 500" is sent as the number 12500.
        const QJsonObject body = Finance::transactionBody(" Loyer ", "SORTIE", "depense", "12 500", "especes",
                                                          third, QStringLiteral("  "));
        // QJsonObject returns its keys sorted, so the expected list is alphabetical.
        QCOMPARE(body.keys(), (QStringList{"categorie", "datePaiement", "libelle", "modePaiement", "montant",
                                           "notes", "type"}));
        QCOMPARE(body.value("libelle").toString(), QStringLiteral("Loyer"));
        QCOMPARE(body.value("montant").toDouble(), 12500.0);
        // Local midnight is sent in UTC with a final Z, so its date can differ from the local one:
        // at UTC+1 it is 23:00 on 2 March.
        QCOMPARE(body.value("datePaiement").toString(), third.toUTC().toString(Qt::ISODateWithMs));
        QVERIFY(body.value("datePaiement").toString().endsWith('Z'));
        QCOMPARE(body.value("notes").toString(), QString()); // spaces only: an empty note
        // No note at all leaves the key out, unlike the blank note above, which is sent as an
        // empty text. An amount of "0" is accepted.
        QVERIFY(!Finance::transactionBody("a", "ENTREE", "acompte", "0", "wave", third, std::nullopt)
                     .contains("notes"));
        // Only digits with at most one point pass. A comma is refused and not read as a decimal
        // sign, so "12,5" cannot become 125.
        for (const char *bad : {".", "1.2.3", "12,5", "abc"})
            QVERIFY_THROWS_EXCEPTION(
                std::invalid_argument,
                Finance::transactionBody("a", "ENTREE", "acompte", bad, "wave", third, std::nullopt));
    }
};

QTEST_MAIN(FinanceDataTest)
#include "tst_finance_data.moc"
