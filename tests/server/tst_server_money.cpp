// The money routes: the receiving account, the wallet and its withdrawals
// (never above the balance, never twice the same money), the test credit
// that exists only with the test routes, the point of sale's report of a
// period, a transaction's deletion and the host's disputes.
#include "testsupport.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QTest>

using namespace zelka::server;
using namespace zelka::server::test;

namespace {
// Gives a small real picture as a data URL, for the attachment that must be accepted. The buffer
// writes straight into bytes and has to be open before save() is called; the text is then built
// from those bytes.
QString pngDataUrl() {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}
} // namespace

// Checks the money routes over HTTP against one server, started once and shared by all the tests
// but one, which needs a server configured otherwise. Nothing is reset between tests: each calls
// owner() for a newly registered account, so balances, reports and disputes start empty and never
// mix. Money enters a wallet through the test credit, leaves it through withdrawals, and is read
// back from the wallet, whose balance must already reflect withdrawals still pending. The sales
// report is fed separately, by posting transactions.
class TestServerMoney : public QObject {
    Q_OBJECT
    std::unique_ptr<ServerThread> server;
    // Numbers the addresses owner() registers. It keeps growing across tests and data rows, since
    // a shared server would already know an address used before.
    int accounts = 0;

    // Registers a new account and returns a client that already carries its token. Two calls give
    // two separate organisations, which is how the tests get an outsider. The caller owns the
    // client.
    std::unique_ptr<ApiClient> owner() {
        auto api = server->newClient();
        const Session session = registerAccount(*api, QStringLiteral("argent%1@x.ci").arg(++accounts));
        api->bearer = session.accessToken;
        return api;
    }

    // Asks the server each time, so the figure is what is left after everything accepted so far.
    double available(ApiClient &api) {
        return api.get("/vovad/wallet").object().value("soldeDisponible").toDouble();
    }

  private slots:
    // Runs once before all the tests. If the server does not start, Qt Test runs none of them.
    void initTestCase() {
        server = std::make_unique<ServerThread>();
        QVERIFY(server->started());
    }

    // Sends the cases one after the other to the same account, then reads what remains stored.
    void theReceivingAccountIsCheckedAndStored() {
        auto api = owner();
        // An account that has set nothing gets the three fields as null, not an empty object.
        QCOMPARE(api->get("/organization/payout").object(), (QJsonObject{{"payoutMethod", QJsonValue()},
                                                                         {"payoutNumber", QJsonValue()},
                                                                         {"payoutName", QJsonValue()}}));
        struct Case {
            QJsonObject body;
            int status;
        };
        // The refused cases come first: an unknown method, a number that is too short, spaced or
        // missing for WAVE, and a name holding a control character (NUL or tab). CASH needs no
        // number and takes a blank name. The accepted WAVE case has to stay last, as the read
        // below expects its values.
        const QList<Case> cases{
            {{{"payoutMethod", "PAYPAL"}, {"payoutNumber", "0700000000"}}, 400},
            {{{"payoutMethod", "WAVE"}, {"payoutNumber", "0700000"}}, 400}, // seven digits
            {{{"payoutMethod", "WAVE"}, {"payoutNumber", "07 00 00 00 00"}}, 400},
            {{{"payoutMethod", "WAVE"}, {"payoutNumber", QJsonValue()}}, 400},
            {{{"payoutMethod", "CASH"}, {"payoutName", QStringLiteral("Awa\u0000")}}, 400},
            {{{"payoutMethod", "CASH"}, {"payoutName", QStringLiteral("Awa\tKoné")}}, 400},
            {{{"payoutMethod", "CASH"}, {"payoutNumber", QJsonValue()}, {"payoutName", "  "}}, 200},
            {{{"payoutMethod", "WAVE"}, {"payoutNumber", "0700000000"}, {"payoutName", " Awa Koné "}}, 200},
        };
        for (const Case &c : cases)
            QCOMPARE(api->sendJson("PUT", "/organization/payout", c.body).status, c.status);
        // The last write replaced the CASH settings entirely, and the name lost the blanks around
        // it but kept its accents.
        QCOMPARE(api->get("/organization/payout").object(),
                 (QJsonObject{
                     {"payoutMethod", "WAVE"}, {"payoutNumber", "0700000000"}, {"payoutName", "Awa Koné"}}));
    }

    // Takes a balance of 9500 down to 0 in two withdrawals, with refused requests in between that
    // must leave it unchanged.
    void aWithdrawalNeverExceedsTheBalance() {
        auto api = owner();
        // No receiving account yet: nothing to withdraw to.
        QCOMPARE(api->post("/vovad/wallet/simulate-credit", QJsonObject{{"montant", 10000.0}}).status, 201);
        // The balance is already there at this point, so the refusal comes from the missing
        // account alone.
        QCOMPARE(api->post("/vovad/wallet/payout", QJsonObject()).errorCode(),
                 QStringLiteral("NO_PAYOUT_ACCOUNT"));
        QCOMPARE(api->sendJson("PUT", "/organization/payout",
                               QJsonObject{{"payoutMethod", "WAVE"}, {"payoutNumber", "0700000000"}})
                     .status,
                 200);
        QJsonObject wallet = api->get("/vovad/wallet").object();
        // 10000 less 5 % is 9500: the commission is taken when the credit comes in, not at the
        // withdrawal.
        QCOMPARE(wallet.value("soldeDisponible").toDouble(), 9500.0); // less the 5 % commission
        QCOMPARE(wallet.value("peutRetirer").toBool(), true);
        QCOMPARE(wallet.value("compteReception").toObject().value("number").toString(),
                 QStringLiteral("0700000000"));

        // One franc over the balance, the smallest excess there is.
        const ApiReply above = api->post("/vovad/wallet/payout", QJsonObject{{"montant", 9501}});
        QCOMPARE(above.status, 409);
        QCOMPARE(above.errorCode(), QStringLiteral("INSUFFICIENT_BALANCE"));
        // A negative amount is a bad request (400), where an amount over the balance is a conflict
        // with the state of the wallet (409). Accepted, it would add money to the wallet.
        QCOMPARE(api->post("/vovad/wallet/payout", QJsonObject{{"montant", -5}}).status, 400);
        // Neither refusal may have set money aside.
        QCOMPARE(available(*api), 9500.0);

        QCOMPARE(api->post("/vovad/wallet/payout", QJsonObject{{"montant", 4000}}).status, 201);
        // The whole rest, then nothing more: the pending withdrawal counts at once.
        const ApiReply rest = api->post("/vovad/wallet/payout", QJsonObject());
        QCOMPARE(rest.status, 201);
        // Without an amount, the withdrawal takes all that is left: 9500 - 4000 = 5500. The first
        // one has not been paid out yet but is already deducted.
        QCOMPARE(rest.object().value("montant").toDouble(), 5500.0);
        // The same request on an empty wallet is refused, and does not create a withdrawal of 0.
        QCOMPARE(api->post("/vovad/wallet/payout", QJsonObject()).status, 409);
        wallet = api->get("/vovad/wallet").object();
        QCOMPARE(wallet.value("soldeDisponible").toDouble(), 0.0);
        QCOMPARE(wallet.value("peutRetirer").toBool(), false);
        const QJsonArray entries = wallet.value("entries").toArray();
        // The credit and the two withdrawals; the refused requests leave no line.
        QCOMPARE(entries.size(), 3);
        // The newest entry comes first, and a withdrawal carries a negative net, so that the nets
        // add up to the balance: 9500 - 4000 - 5500 = 0.
        QCOMPARE(entries.first().toObject().value("net").toDouble(), -5500.0);
        QCOMPARE(entries.first().toObject().value("statut").toString(), QStringLiteral("EN_ATTENTE"));
    }

    // Six requests each ask for the whole balance at the same moment. If reading the balance and
    // recording the withdrawal could interleave between two requests, both would see the full
    // amount and more than one would pass.
    void twoWithdrawalsAtOnceNeverBothPass() {
        auto api = owner();
        api->sendJson("PUT", "/organization/payout", QJsonObject{{"payoutMethod", "CASH"}});
        // Leaves 19000 to withdraw once the commission is taken.
        QCOMPARE(api->post("/vovad/wallet/simulate-credit", QJsonObject{{"montant", 20000}}).status, 201);
        // Sent together on sockets of their own, from two addresses.
        std::vector<std::unique_ptr<PendingRequest>> asks;
        for (int i = 0; i < 6; ++i)
            asks.push_back(std::make_unique<PendingRequest>(
                server->baseUrl(), "POST", "/api/v1/vovad/wallet/payout", "{}", "application/json",
                api->bearer, QStringLiteral("127.0.0.%1").arg(2 + i % 2)));
        int passed = 0;
        int refused = 0;
        for (auto &ask : asks) {
            const int status = ask->waitForStatus();
            // A comparison counts as 1 or 0. Any other status adds to neither counter, and the
            // sums below would then fall short of six.
            passed += status == 201;
            refused += status == 409;
        }
        // The winner empties the wallet, so the five others find nothing left and get the same
        // refusal as a request above the balance.
        QCOMPARE(passed, 1);
        QCOMPARE(refused, 5);
        QCOMPARE(available(*api), 0.0);
    }

    // A credit is the commission and the owner's net, which add up to it
    // for odd amounts too; its line names the client as the client was
    // typed, "%1" and all.
    void aCreditSplitsWholeAndKeepsItsClientsName_data() {
        // The commission is 5 % rounded to the nearest franc: 0.05 gives 0, 0.95 gives 1, 50.05
        // gives 50 and 49999.95 gives 50000. The client names hold the marks that Qt's arg() or a
        // printf format would replace.
        QTest::addColumn<double>("montant");
        QTest::addColumn<QString>("client");
        QTest::addColumn<double>("commission");
        QTest::newRow("1 FCFA") << 1.0 << QStringLiteral("Awa %1") << 0.0;
        QTest::newRow("19 FCFA") << 19.0 << QStringLiteral("Promo %2") << 1.0;
        QTest::newRow("1 001 FCFA") << 1001.0 << QStringLiteral("Chez %L1") << 50.0;
        QTest::newRow("999 999 FCFA") << 999999.0 << QStringLiteral("100 %% garanti") << 50000.0;
    }
    // Each row has an account of its own, so its credit is the only entry in the wallet.
    void aCreditSplitsWholeAndKeepsItsClientsName() {
        QFETCH(double, montant);
        QFETCH(QString, client);
        QFETCH(double, commission);
        auto api = owner();
        const ApiReply credit = api->post("/vovad/wallet/simulate-credit",
                                          QJsonObject{{"montant", montant}, {"clientNom", client}});
        QCOMPARE(credit.status, 201);
        QCOMPARE(credit.object().value("commission").toDouble(), commission);
        // The net must be what remains after the rounded commission. For 19 francs that is 18 + 1;
        // rounding both shares separately could lose or create a franc.
        QCOMPARE(credit.object().value("net").toDouble() + commission, montant);
        const QJsonObject entry =
            api->get("/vovad/wallet").object().value("entries").toArray().at(0).toObject();
        // The expected label is joined with + and not with arg(), which would take a "%1" in the
        // name for a place to fill.
        QCOMPARE(entry.value("libelle").toString(),
                 QStringLiteral("Acompte ") + client + QStringLiteral(" (commission Zelka 5 %)"));
        QCOMPARE(entry.value("net").toDouble(), montant - commission);
    }

    // Starts a second server with the test routes off, since the shared one has to keep them on
    // for the other tests.
    void theTestCreditExistsOnlyWithTheTestRoutes() {
        ServerConfig config = ServerFixture::defaultConfig();
        config.testRoutes = false;
        ServerThread shipped(config);
        QVERIFY(shipped.started());
        auto api = shipped.newClient();
        api->bearer = registerAccount(*api, QStringLiteral("livre@x.ci")).accessToken;
        QCOMPARE(api->post("/vovad/wallet/simulate-credit", QJsonObject{{"montant", 1000}}).status, 404);
        // The wallet itself answers with the same token, so the 404 above means that the route is
        // absent, not that the account or the server is at fault.
        QCOMPARE(api->get("/vovad/wallet").status, 200);
    }

    // Records sales around the day of 14 March, cancels one, then checks the report of that day
    // and the total of the day before.
    void theReportCountsEachSaleOnceAndLeavesReversalsOut() {
        auto api = owner();
        // Posts one sale and returns the status, which is all the caller needs. The server's name
        // travels only inside the label, after "Vente POS · "; without a name the label stops
        // before the separator.
        const auto sale = [&](const QString &ref, double montant, const QString &mode, const QString &serveur,
                              const QString &date) {
            QJsonObject body{{"type", "ENTREE"},
                             {"categorie", "vente_pos"},
                             {"montant", montant},
                             {"modePaiement", mode},
                             {"reference", ref},
                             {"datePaiement", date},
                             {"libelle", serveur.isEmpty() ? QStringLiteral("Vente POS")
                                                           : QStringLiteral("Vente POS · ") + serveur}};
            return api->post("/vovad/finance/transactions", body).status;
        };
        QCOMPARE(sale("v1", 3000, "especes", "Koffi", "2026-03-14T10:00:00.000"), 201);
        // The reference identifies the sale: sent again it answers 200 and not 201, and the report
        // below counts its 3000 only once.
        QCOMPARE(sale("v1", 3000, "especes", "Koffi", "2026-03-14T10:00:00.000"), 200); // sent again: once
        QCOMPARE(sale("v2", 5000, "mobile_money", "", "2026-03-14T12:00:00.000"), 201);
        QCOMPARE(sale("v3", 7000, "carte", "Awa", "2026-03-14T13:00:00.000"), 201);
        QCOMPARE(sale("v4", 2000, "especes", "Awa", "2026-03-13T20:00:00.000"), 201); // the day before
        QCOMPARE(sale("v5", 9000, "especes", "Awa", "2026-03-15T00:00:00.000"), 201); // at "to": out
        // v3 is cancelled and taken back.
        QCOMPARE(
            api->post("/vovad/finance/transactions", QJsonObject{{"type", "SORTIE"},
                                                                 {"categorie", "vente_pos"},
                                                                 {"montant", 7000},
                                                                 {"reference", "v3-annulation"},
                                                                 {"datePaiement", "2026-03-14T14:00:00.000"}})
                .status,
            201);
        // The start is included and the end is not, so a sale at midnight belongs to one day only.
        const ApiReply report =
            api->get("/vovad/finance/bilan-pos?from=2026-03-14T00:00:00.000&to=2026-03-15T00:00:00.000");
        QCOMPARE(report.status, 200);
        const QJsonObject bilan = report.object();
        // 3000 + 5000. The cancelled 7000 is left out as a sale, not just subtracted: the number
        // of sales is 2, and its reversal is not counted as one either.
        QCOMPARE(bilan.value("total").toDouble(), 8000.0);
        QCOMPARE(bilan.value("nbVentes").toInt(), 2);
        // The period before has the same length and ends where this one starts, so it covers 13
        // March and finds v4.
        QCOMPARE(bilan.value("totalPrecedent").toDouble(), 2000.0);
        // Awa is absent because her only sale in the period was cancelled. The sale with no name
        // goes to "Comptoir", and the highest total comes first.
        QCOMPARE(bilan.value("parServeur").toArray(),
                 (QJsonArray{QJsonObject{{"nom", "Comptoir"}, {"total", 5000}, {"nb", 1}},
                             QJsonObject{{"nom", "Koffi"}, {"total", 3000}, {"nb", 1}}}));
        // The payment codes come back as labels to display. Card payments do not appear, as v3 was
        // the only one.
        QCOMPARE(bilan.value("parMode").toArray(),
                 (QJsonArray{QJsonObject{{"label", "Mobile Money"}, {"montant", 5000}},
                             QJsonObject{{"label", "Espèces"}, {"montant", 3000}}}));
        QCOMPARE(api->get("/vovad/finance/bilan-pos?from=demain&to=2026-03-15T00:00:00.000").status, 400);
    }

    // Uses two accounts, one that owns the transaction and one that must not reach it.
    void aTransactionIsDeletedOnceAndOnlyByItsOrganisation() {
        auto api = owner();
        auto other = owner();
        const QString id = api->post("/vovad/finance/transactions",
                                     QJsonObject{{"type", "SORTIE"}, {"montant", 1500.5}, {"libelle", "Gaz"}})
                               .object()
                               .value("id")
                               .toString();
        // The outsider tries first, while the transaction still exists; the 200 that follows shows
        // that this attempt removed nothing.
        QCOMPARE(other->send("DELETE", "/vovad/finance/transactions/" + id).status, 404);
        QCOMPARE(api->send("DELETE", "/vovad/finance/transactions/" + id).status, 200);
        QCOMPARE(api->send("DELETE", "/vovad/finance/transactions/" + id).status, 404);
        QVERIFY(api->get("/vovad/finance/transactions").array().isEmpty());
    }

    // Creates one open dispute and one resolved, answers the open one, and follows the counts as
    // they change.
    void disputesAreListedCountedAndAnswered() {
        auto api = owner();
        // A reply date one day in the past makes the dispute overdue whenever the test runs.
        const QString late = QDateTime::currentDateTimeUtc().addDays(-1).toString(Qt::ISODateWithMs);
        const QString open =
            api->post("/_test/host/disputes", QJsonObject{{"title", "Salle sale"},
                                                          {"description", "La salle était sale."},
                                                          {"respondBy", late}})
                .object()
                .value("id")
                .toString();
        // Must count neither as open nor as awaiting a reply, and is found again below under the
        // "closed" filter, although its status is "resolved".
        api->post("/_test/host/disputes", QJsonObject{{"title", "Retard"}, {"status", "resolved"}});
        QCOMPARE(api->get("/host/disputes/count").object(), (QJsonObject{{"open", 1}, {"awaitingReply", 1}}));
        const QJsonArray items = api->get("/host/disputes?status=open").object().value("items").toArray();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().toObject().value("overdue").toBool(), true);
        QCOMPARE(api->get("/host/disputes?status=closed").object().value("items").toArray().size(), 1);

        const QString path = "/host/disputes/" + open + "/messages";
        // Its text comes down to a single letter once the blanks are removed.
        QCOMPARE(api->post(path, QJsonObject{{"body", " x "}, {"files", QJsonArray()}}).status, 400);
        // The URL announces a PNG but its content is no image: the declared type is not enough for
        // a file to be accepted.
        QCOMPARE(
            api->post(path, QJsonObject{{"body", "ok"}, {"files", QJsonArray{"data:image/png;base64,AAAA"}}})
                .status,
            400);
        const ApiReply answered = api->post(
            path, QJsonObject{{"body", "Nous avons nettoyé."}, {"files", QJsonArray{pngDataUrl()}}});
        QCOMPARE(answered.status, 201);
        const QJsonArray thread = answered.object().value("messages").toArray();
        // The refused attempts added no message: the thread holds the one it had before and the
        // reply, in that order.
        QCOMPARE(thread.size(), 2);
        QCOMPARE(thread.at(1).toObject().value("mine").toBool(), true);
        // The file comes back as an address on this server and not as the data URL that was sent.
        // RemovePath keeps only the scheme, host and port of the base address for the comparison.
        const QString url =
            thread.at(1).toObject().value("files").toArray().first().toObject().value("url").toString();
        QVERIFY2(url.startsWith(server->baseUrl().toString(QUrl::RemovePath | QUrl::StripTrailingSlash) +
                                "/uploads/"),
                 qPrintable(url));
        // Replying ends the wait for an answer but does not close the dispute, which still counts
        // as open.
        QCOMPARE(api->get("/host/disputes/count").object(), (QJsonObject{{"open", 1}, {"awaitingReply", 0}}));
        // Another organisation sees nothing of it.
        auto other = owner();
        // To another organisation the dispute does not exist, whether it reads it or writes to it.
        QCOMPARE(other->get("/host/disputes/" + open).status, 404);
        QCOMPARE(other->post(path, QJsonObject{{"body", "Intrus"}}).status, 404);
    }
};

// Runs the tests without a graphical application, so no display is needed; QImage can draw and
// save without one.
QTEST_GUILESS_MAIN(TestServerMoney)
#include "tst_server_money.moc"
