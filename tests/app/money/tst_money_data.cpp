// The money data layer: its readers never fail on what the back end leaves
// out or sends of another type, and its calls send exactly the bodies the
// back end reads, against the local back end.
#include <QJsonArray>
#include <QTest>

#include "await.h"
#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/money/money_api.h"
#include "core/money/money_readers.h"
#include "core/providers/provider_container.h"
#include "core/session/session.h"
#include "core/shell.h"
#include "core/theme/formats.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/payout/data/org_branding_provider.h"
#include "features/payout/data/payout_screens.h"
#include "main/startup.h"
#include "test_server.h"

// Puts odd values, unusual answers and scripted failures through the money readers, the API calls,
// the providers and the view helpers. One server lasts for the whole run, while init() makes a new
// container and signs in a new account before each test function and each data row. A call's test
// awaits it, then compares the last body the server received for that method and path. A
// provider's test scripts an answer, invalidates the provider if it was read before, and reads it
// again. The view helpers are plain functions, compared on maps built in the test.
class MoneyDataTest : public QObject {
    Q_OBJECT
    TestServer server;
    // Owned here and replaced by each init(): the new container is built first, then the
    // assignment destroys the one before. cleanup() clears only the current pointer, so the object
    // itself outlives its test until that assignment.
    std::unique_ptr<ProviderContainer> container;

  private slots:
    // Runs once, before the first init(). When the server does not start, the failed check here
    // makes Qt Test skip the test functions, so none of them runs against a dead address.
    void initTestCase() {
        QVERIFY2(server.start(), "the local back end did not start");
        MarketplaceConfig::setBaseUrl(server.origin());
    }
    void init() {
        ApiConfig::setBaseUrl(server.apiBase());
        container = installTestShell();
        // The server keeps its accounts from one test to the next, so the clock's milliseconds
        // give each registration an address of its own. The session begins after the container is
        // installed, and the reset comes last, so that no request of the sign-in is left in the
        // log the tests read.
        const auto account = server.registerAccount(
            QStringLiteral("argent%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch()));
        await(Session::begin(account.access, account.refresh, account.id));
        server.reset();
    }
    void cleanup() { ProviderContainer::setCurrent(nullptr); }

    // Each row gives one value and what three readers must make of it: its amount, its text and
    // whether it is true. The readers do not convert between kinds: a number has a text, but a
    // text has no amount.
    void readersNeverFail_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isTrue");
        // An invalid variant stands for a key that is absent, since the test then inserts nothing.
        // The next row differs: its key is there and holds null. Both must read as zero, empty and
        // false.
        QTest::newRow("missing") << QVariant() << 0.0 << QString() << false;
        QTest::newRow("null") << QVariant::fromValue(nullptr) << 0.0 << QString() << false;
        QTest::newRow("integer") << QVariant(25000) << 25000.0 << QStringLiteral("25000") << false;
        QTest::newRow("decimal") << QVariant(1500.5) << 1500.5 << QStringLiteral("1500.5") << false;
        // Digits inside a text are not parsed: "25000" keeps its text, but its amount is 0. In the
        // same way the text "true" and the number 1, further down, are not true; only a real
        // boolean is.
        QTest::newRow("number as text")
            << QVariant(QStringLiteral("25000")) << 0.0 << QStringLiteral("25000") << false;
        QTest::newRow("true") << QVariant(true) << 0.0 << QStringLiteral("true") << true;
        QTest::newRow("false") << QVariant(false) << 0.0 << QStringLiteral("false") << false;
        QTest::newRow("text true") << QVariant(QStringLiteral("true")) << 0.0 << QStringLiteral("true")
                                   << false;
        QTest::newRow("one") << QVariant(1) << 1.0 << QStringLiteral("1") << false;
        // Beyond the integers: written as the number it is, never converted.
        QTest::newRow("3e9") << QVariant(3e9) << 3e9 << QStringLiteral("3000000000") << false;
        // 3e9 is past a 32-bit integer and 1e19 past a signed 64-bit one, whose limit is about
        // 9.22e18. A reader that went through an integer would change these amounts, or overflow,
        // before writing them.
        QTest::newRow("1e19") << QVariant(1e19) << 1e19 << QStringLiteral("1e+19") << false;
        QTest::newRow("1e300") << QVariant(1e300) << 1e300 << QStringLiteral("1e+300") << false;
        QTest::newRow("a fraction") << QVariant(2.5) << 2.5 << QStringLiteral("2.5") << false;
        QTest::newRow("object") << QVariant(QVariantMap{{"a", 1}}) << 0.0 << QString() << false;
        QTest::newRow("list") << QVariant(QVariantList{1, 2}) << 0.0 << QString() << false;
    }
    void readersNeverFail() {
        QFETCH(QVariant, value);
        QFETCH(double, amount);
        QFETCH(QString, text);
        QFETCH(bool, isTrue);
        QVariantMap record;
        // Without this test the "missing" row would insert an invalid variant under the key, and
        // the case of an absent key would not be covered.
        if (value.isValid())
            record.insert("k", value);
        // The same record as the back end's JSON would decode it.
        const QVariantMap decoded =
            QJsonDocument::fromJson(QJsonDocument(QJsonObject::fromVariantMap(record)).toJson())
                .object()
                .toVariantMap();
        // The two maps can hold different types for one number: the int 25000 put in by hand need
        // not come back from JSON as an int. Checking both shows that the readers do not depend on
        // the variant's exact numeric type.
        for (const QVariantMap &r : {record, decoded}) {
            QCOMPARE(MoneyRead::amount(r, "k"), amount);
            QCOMPARE(MoneyRead::text(r, "k"), text);
            QCOMPARE(MoneyRead::isTrue(r, "k"), isTrue);
            // No row holds a list of objects, so the count is 0 throughout: {"a":1} is an object
            // but not a list, and {1, 2} is a list with no object in it.
            QCOMPARE(MoneyRead::objects(r, "k").size(), 0);
        }
    }

    void listsKeepOnlyTheirObjectsAndDatesReadAsWritten() {
        const QVariantMap record =
            QJsonDocument::fromJson(R"({"entries":[{"net":1},3,null,"x",{"net":-2}],"o":{"a":1}})")
                .object()
                .toVariantMap();
        // Of the five entries 3, null and "x" are dropped without an error, which leaves the
        // objects with net 1 and net -2. A list is not itself an object, whatever it contains,
        // hence the refusal for "entries" below.
        QCOMPARE(MoneyRead::objects(record, "entries").size(), 2);
        QVERIFY(MoneyRead::hasObject(record, "o"));
        QVERIFY(!MoneyRead::hasObject(record, "entries"));
        // The hour the back end wrote, whatever the device's zone.
        QCOMPARE(MoneyRead::dateTimeAsWritten("2026-03-14T23:30:00.000Z"),
                 QStringLiteral("14/03/2026 · 23:30"));
        // 08:05 at +02:00 is 06:05 in UTC. The expected text is still 08:05, so the offset is
        // ignored rather than applied.
        QCOMPARE(MoneyRead::dateTimeAsWritten("2026-03-14T08:05:00+02:00"),
                 QStringLiteral("14/03/2026 · 08:05"));
        QCOMPARE(MoneyRead::dateAsWritten("2026-03-14T08:05:00"), QStringLiteral("14/03/2026"));
        // An absent date, a word and a number all give an empty text, so a caller can show the
        // result without checking it first.
        for (const QVariant &bad : {QVariant(), QVariant(QStringLiteral("hier")), QVariant(12)})
            QCOMPARE(MoneyRead::dateTimeAsWritten(bad), QString());
    }

    void theCallsSendWhatTheBackEndReads() {
        PayoutApi *payout = container->notifier<PayoutApi>();
        WalletApi *wallet = container->notifier<WalletApi>();
        // A cash account with a blank name: number and name go as null.
        await(payout->save("CASH", std::nullopt, std::nullopt));
        // The absent values must be sent as explicit nulls: a body without the two keys would not
        // be equal to this one. The outer parentheses keep the commas between the braces from
        // being read as further arguments of the macro.
        QCOMPARE(server.lastBody("PUT", "/organization/payout"), (QJsonObject{{"payoutMethod", "CASH"},
                                                                              {"payoutNumber", QJsonValue()},
                                                                              {"payoutName", QJsonValue()}}));
        // Only the amount is passed; the call adds the client's name by itself. The withdrawal
        // after it sends an empty object, so no amount goes with it.
        await(wallet->simulerCredit(50000));
        QCOMPARE(server.lastBody("POST", "/vovad/wallet/simulate-credit"),
                 (QJsonObject{{"montant", 50000}, {"clientNom", "Client test"}}));
        await(wallet->demanderRetrait());
        QCOMPARE(server.lastBody("POST", "/vovad/wallet/payout"), QJsonObject());

        // One way of marking a payout as paid, with the exact body it must give. An empty ref and
        // a false simulation leave their keys out, so the first case sends {} and not {"ref": "",
        // "simulation": false}.
        struct Mark {
            QString ref;
            bool simulation;
            QJsonObject body;
        };
        const Mark marks[] = {
            {"", false, {}},
            {"TX-42", false, {{"ref", "TX-42"}}},
            // One made from test credits says it is paid as a simulation.
            {"", true, {{"simulation", true}}},
        };
        for (const Mark &mark : marks) {
            server.script("PATCH", "/vovad/wallet/admin/payouts/p1/paid", 200, QJsonObject{{"ok", true}});
            await(wallet->adminMarkPaid("p1", mark.ref, mark.simulation));
            QCOMPARE(server.lastBody("PATCH", "/vovad/wallet/admin/payouts/p1/paid"), mark.body);
        }
        server.script("PATCH", "/vovad/wallet/admin/payouts/p1/failed", 200, QJsonObject());
        await(wallet->adminMarkFailed("p1", "Numéro invalide"));
        QCOMPARE(server.lastBody("PATCH", "/vovad/wallet/admin/payouts/p1/failed"),
                 (QJsonObject{{"reason", "Numéro invalide"}}));
    }

    void answersOfAnotherShapeFail() {
        // A success that is not an object is a failure for the actions.
        server.script("POST", "/vovad/wallet/payout", 200, QJsonArray{1});
        // Awaiting the call rethrows its error here. The answer is a 200, so the failure comes
        // from the shape alone: a list where an object is expected.
        QVERIFY_THROWS_EXCEPTION(FormatError, await(container->notifier<WalletApi>()->demanderRetrait()));
        // One answer for one provider, and whether reading it must fail. The definition is held by
        // its address, so the case refers to the very provider the container is asked for.
        struct Case {
            const ProviderDef *provider;
            QString path;
            QJsonValue answer;
            bool fails;
        };
        // The outer shape decides: the wallet needs an object, the deposits and the payouts a
        // list. A deposit list with one item that is no object fails as a whole, where
        // MoneyRead::objects() would only drop that item. Missing fields are no failure: [{}] and
        // an overview with a single figure both pass.
        const QList<Case> cases{
            {&walletProvider, "/vovad/wallet", QJsonArray(), true},
            {&walletProvider, "/vovad/wallet", QJsonObject{{"soldeDisponible", 10}}, false},
            {&ownerDepositsProvider, "/vovad/booking-links/deposits", QJsonObject(), true},
            {&ownerDepositsProvider, "/vovad/booking-links/deposits", QJsonArray{QJsonObject(), 3}, true},
            {&ownerDepositsProvider, "/vovad/booking-links/deposits", QJsonArray{QJsonObject()}, false},
            {&adminWalletOverviewProvider, "/vovad/wallet/admin/overview", QJsonObject{{"totalReverse", 1}},
             false},
            {&adminWalletPayoutsProvider, "/vovad/wallet/admin/payouts", QJsonObject(), true},
        };
        for (const Case &c : cases) {
            server.script("GET", c.path, 200, c.answer);
            // Several cases read the same provider. Unless it is invalidated after the new answer
            // is scripted, a read could return the result of the case before.
            container->invalidate(*c.provider);
            bool failed = false;
            try {
                await(container->read(*c.provider));
            } catch (...) {
                failed = true;
            }
            QVERIFY2(failed == c.fails, qPrintable(c.path));
        }
    }

    void aFailingMeIsNoAdministrator() {
        // A failed request must give false, not an error to the reader. The text "true" gives
        // false as well, and the last step, with a real boolean, shows that the provider can
        // answer yes, so the two refusals mean something.
        server.script("GET", "/auth/me", 500, QJsonObject{{"message", "panne"}});
        QCOMPARE(await(container->read(isPlatformAdminProvider)).toBool(), false);
        server.script("GET", "/auth/me", 200, QJsonObject{{"isPlatformAdmin", "true"}});
        container->invalidate(isPlatformAdminProvider);
        QCOMPARE(await(container->read(isPlatformAdminProvider)).toBool(), false);
        server.script("GET", "/auth/me", 200, QJsonObject{{"isPlatformAdmin", true}});
        container->invalidate(isPlatformAdminProvider);
        QCOMPARE(await(container->read(isPlatformAdminProvider)).toBool(), true);
    }

    void theWalletAsShown() {
        // A wallet with nothing but the permission to withdraw: the missing balance counts as 0
        // and the missing pending amount gives an empty text, not a zero. Without a receiving
        // account the question says "votre compte" where it would name the account.
        const QVariantMap bare = PayoutUi::wallet(QVariantMap{{"peutRetirer", true}});
        QCOMPARE(bare.value("retraitLabel").toString(), QStringLiteral("Retirer ") + Formats::money(0));
        QCOMPARE(bare.value("enAttente").toString(), QString());
        QVERIFY(bare.value("confirmText")
                    .toString()
                    .startsWith(QStringLiteral("Retirer %1 vers votre compte  ?").arg(Formats::money(0))));
        QCOMPARE(bare.value("compteText").toString(), QStringLiteral("Renseignez votre compte de réception"));
        const QVariantMap wallet = PayoutUi::wallet(
            QJsonDocument::fromJson(R"({"soldeDisponible":9500,"soldeEnAttente":0,"peutRetirer":1,
                "compteReception":{"method":"WAVE","number":"0700000000"},
                "entries":[{"net":0,"statut":"EN_ATTENTE","createdAt":"x","libelle":"Zéro"},{"net":-500}]})")
                .object()
                .toVariantMap());
        QCOMPARE(wallet.value("retraitLabel").toString(),
                 QStringLiteral("Retrait indisponible")); // 1 is not true
        QCOMPARE(wallet.value("compteText").toString(), QStringLiteral("Reçu sur WAVE 0700000000"));
        const QVariantList entries = wallet.value("entries").toList();
        // Zero takes the plus sign like a credit, while -500 keeps the sign Formats::money()
        // writes. The date "x" cannot be read and gives an empty text, but the entry stays in the
        // list.
        QCOMPARE(entries.at(0).toMap().value("montant").toString(), QStringLiteral("+") + Formats::money(0));
        QCOMPARE(entries.at(0).toMap().value("date").toString(), QString());
        QCOMPARE(entries.at(0).toMap().value("enAttente").toBool(), true);
        QCOMPARE(entries.at(1).toMap().value("montant").toString(), Formats::money(-500));
    }

    void depositsFallIntoEveryGroupTheyPass() {
        const QVariantMap shown = PayoutUi::deposits(QJsonDocument::fromJson(R"([
            {"amount":1000,"status":"RELEASED","paidOut":false,"clientNom":"Awa","reference":"R1"},
            {"amount":2000,"status":"HELD","paidOut":true,"createdAt":"2026-03-14T10:00:00Z"},
            {"status":"RELEASED","paidOut":true},
            {"amount":4000,"status":"REFUNDED"}])")
                                                         .array()
                                                         .toVariantList());
        // Only the first deposit is both released and not paid out, so 1000 is to be received. The
        // two already paid out make 2000 + 0, the missing amount counting as zero. The refunded
        // 4000 enters neither sum.
        QCOMPARE(shown.value("aRecevoir").toString(), Formats::money(1000));
        QCOMPARE(shown.value("recu").toString(), QStringLiteral("Déjà reçu : ") + Formats::money(2000));
        QStringList keys;
        // Each group becomes "key:rows", so one comparison checks the order, the keys and the
        // sizes. The held deposit that is also paid out counts in en_attente and again in recus;
        // the refunded one is in no group.
        for (const QVariant &group : shown.value("groups").toList())
            keys.append(group.toMap().value("key").toString() + ":" +
                        QString::number(group.toMap().value("rows").toList().size()));
        QCOMPARE(keys, (QStringList{"a_recevoir:1", "en_attente:1", "recus:2"}));
        const QVariantMap held =
            shown.value("groups").toList().at(1).toMap().value("rows").toList().first().toMap();
        // Neither a client nor a reference came with this deposit. The client becomes a dash,
        // while the reference stays empty and its separator remains in front of the date.
        QCOMPARE(held.value("client").toString(), QStringLiteral("—"));
        QCOMPARE(held.value("sub").toString(), QStringLiteral(" · 14/03/2026"));
    }

    // A method is required, then a number of at least eight characters once trimmed, except for
    // cash, which needs none. " 0700000 " is nine characters long but seven after trimming, so it
    // is refused. A method the app does not know follows the same rule as WAVE.
    void theReceivingAccountRule_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("no method") << ""
                                   << "0700000000" << false;
        QTest::newRow("seven digits") << "WAVE"
                                      << "0700000" << false;
        QTest::newRow("eight digits") << "WAVE"
                                      << "07000000" << true;
        QTest::newRow("blanks around") << "WAVE"
                                       << " 0700000 " << false;
        QTest::newRow("cash without number") << "CASH"
                                             << "" << true;
        QTest::newRow("unknown method kept") << "PAYPAL"
                                             << "07000000" << true;
    }
    void theReceivingAccountRule() {
        QFETCH(QString, method);
        QFETCH(QString, number);
        QFETCH(bool, enabled);
        QCOMPARE(PayoutUi::canSave(method, number, false), enabled);
        // The third argument overrides the rule: when it is true, even the rows that would pass
        // are refused.
        QCOMPARE(PayoutUi::canSave(method, number, true), false);
    }
};

QTEST_MAIN(MoneyDataTest)
#include "tst_money_data.moc"
