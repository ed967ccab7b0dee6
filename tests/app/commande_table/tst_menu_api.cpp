/*
 * Checks how order records are read and how menu requests are formed. The reader tests need no
 * network: record() turns JSON into the map that MenuCommande and MenuCommandesModel take, and
 * each row gives the expected values or expects a FormatError. The client tests call MenuApi
 * against a TestServer, often with an answer scripted beforehand, then examine the query, body or
 * idempotency key the server recorded. initTestCase prepares the server, address, container and
 * tokens once. Resetting the server clears the recorded requests but keeps the orders, which the
 * test of repeated changes depends on.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "await.h"
#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/token_storage.h"
#include "core/providers/provider_container.h"
#include "core/theme/formats.h"
#include "fake_plugins.h"
#include "features/commande_table/data/menu_api.h"
#include "features/commande_table/data/menu_commande.h"
#include "features/commande_table/data/menu_commandes_model.h"
#include "test_server.h"

namespace {
// Goes through QJsonObject so the readers meet the variant types that real JSON gives, with null
// as a key that is present but holds a null value. Text that does not parse gives an empty map, so
// a typing mistake in a row shows up as missing fields.
QVariantMap record(const char *json) {
    return QJsonDocument::fromJson(json).object().toVariantMap();
}
} // namespace

// The order record's readers, and what the menu client sends and accepts,
// against the local back end (scripted answers where the shape matters).
class MenuApiTest : public QObject {
    Q_OBJECT
    TestServer server;
    std::unique_ptr<ProviderContainer> container;
    QString token;

    // Takes the client from the container, so it can be used only once initTestCase has filled it.
    MenuApi *menu() { return MenuApi::of(container.get()); }
    // Gives an empty object when no request was recorded, because last() must not be called on an
    // empty list.
    QJsonObject lastRequest(const QString &path) {
        const QList<QJsonObject> seen = server.requests(path);
        return seen.isEmpty() ? QJsonObject() : seen.last();
    }

  private slots:
    void initTestCase() {
        QVERIFY2(server.start(), "the local back end did not start");
        ApiConfig::setBaseUrl(server.apiBase());
        container = installTestShell();
        const auto account = server.registerAccount(QStringLiteral("menuapi@zelka.test"));
        token = account.access;
        // The save is awaited, so the tokens are in storage before a test sends its first request.
        await(TokenStorage::save(account.access, account.refresh));
    }
    void init() { server.reset(); }
    void cleanupTestCase() {
        // Cleared before the reset below, so that the current pointer does not outlive the
        // container it refers to.
        ProviderContainer::setCurrent(nullptr);
        container.reset();
    }

    // The two progress columns are step positions from 0, with -1 for an unknown code.
    // "locationSuivante" is the code of the rental step that follows, empty when there is none.
    // The ticket text is the label in capitals.
    void readers_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("statut");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("ticket");
        QTest::addColumn<int>("livraison");
        QTest::addColumn<int>("location");
        QTest::addColumn<QString>("locationSuivante");
        QTest::addColumn<bool>("payee");

        // With only an id the order is waiting, on site and unpaid. Both progressions read 0
        // although it is neither a delivery nor a rental, so a 0 alone does not tell which kind of
        // order it is.
        QTest::newRow("all missing") << QByteArray(R"({"id":"c1"})") << "EN_ATTENTE"
                                     << "SUR_PLACE"
                                     << "Sur place"
                                     << "SUR PLACE" << 0 << 0 << "LIVRE" << false;
        // Here the keys exist with null values, so a reader that only tested for the key's
        // presence would give another result than the row above.
        QTest::newRow("nulls read as missing")
            << QByteArray(R"({"id":"c1","statut":null,"modeRetrait":null,"table":null,"payee":null,)"
                          R"("statutLivraison":null,"statutLocation":null})")
            << "EN_ATTENTE"
            << "SUR_PLACE"
            << "Sur place"
            << "SUR PLACE" << 0 << 0 << "LIVRE" << false;
        // The table number is a JSON number here and a text in the "unknown mode" row ("12"); both
        // forms must give a label.
        QTest::newRow("on site at table 7")
            << QByteArray(R"({"id":"c1","statut":"SERVIE","table":{"id":"t","numero":7},"payee":true})")
            << "SERVIE"
            << "SUR_PLACE"
            << "Table 7"
            << "TABLE 7" << 0 << 0 << "LIVRE" << true;
        // The mode wins over the table: number 3 appears in neither the label nor the ticket.
        QTest::newRow("take-away with a table shows take-away")
            << QByteArray(R"({"id":"c1","modeRetrait":"A_EMPORTER","table":{"numero":"3"}})") << "EN_ATTENTE"
            << "A_EMPORTER"
            << "À emporter"
            << "À EMPORTER" << 0 << 0 << "LIVRE" << false;
        QTest::newRow("delivery on its way")
            << QByteArray(R"({"id":"c1","modeRetrait":"LIVRAISON","statutLivraison":"EN_ROUTE"})")
            << "EN_ATTENTE"
            << "LIVRAISON"
            << "Livraison"
            << "LIVRAISON" << 2 << 0 << "LIVRE" << false;
        // "DRIVE" is read as SUR_PLACE, and the table is then shown as for any order on site.
        QTest::newRow("unknown mode counts as on site")
            << QByteArray(R"({"id":"c1","modeRetrait":"DRIVE","table":{"numero":"12"}})") << "EN_ATTENTE"
            << "SUR_PLACE"
            << "Table 12"
            << "TABLE 12" << 0 << 0 << "LIVRE" << false;
        // Position 2 is followed by CAUTION_RENDUE, which the next row places at 3. A missing
        // status is at 0 and followed by LIVRE.
        QTest::newRow("rental collected")
            << QByteArray(R"({"id":"c1","estLocation":true,"statutLocation":"RECUPERE"})") << "EN_ATTENTE"
            << "SUR_PLACE"
            << "Sur place"
            << "SUR PLACE" << 0 << 2 << "CAUTION_RENDUE" << false;
        // There is no estLocation here and the rental still reads 3: the progression comes from
        // statutLocation alone. The delivery code is read independently, whatever the mode.
        QTest::newRow("rental at its last step")
            << QByteArray(R"({"id":"c1","statutLocation":"CAUTION_RENDUE","statutLivraison":"LIVREE"})")
            << "EN_ATTENTE"
            << "SUR_PLACE"
            << "Sur place"
            << "SUR PLACE" << 3 << 3 << "" << false;
        // An unknown code gives -1 and no next step, unlike a missing code, which counts as step 0
        // and has one.
        QTest::newRow("unknown steps")
            << QByteArray(R"({"id":"c1","statutLocation":"PERDU","statutLivraison":"VOLE"})") << "EN_ATTENTE"
            << "SUR_PLACE"
            << "Sur place"
            << "SUR PLACE" << -1 << -1 << "" << false;
    }
    void readers() {
        QFETCH(QByteArray, json);
        QFETCH(QString, statut);
        QFETCH(QString, mode);
        QFETCH(QString, label);
        QFETCH(QString, ticket);
        QFETCH(int, livraison);
        QFETCH(int, location);
        QFETCH(QString, locationSuivante);
        QFETCH(bool, payee);
        const QVariantMap c = record(json.constData());
        QCOMPARE(MenuCommande::statut(c), statut);
        QCOMPARE(MenuCommande::modeFamille(c), mode);
        QCOMPARE(MenuCommande::modeLabel(c), label);
        QCOMPARE(MenuCommande::modeTicketLabel(c), ticket);
        QCOMPARE(MenuCommande::progressionLivraison(c), livraison);
        QCOMPARE(MenuCommande::progressionLocation(c), location);
        // The reader returns an optional; value_or folds "no next step" into the empty text used
        // in the table.
        QCOMPARE(MenuCommande::etapeLocationSuivante(c).value_or(QString()), locationSuivante);
        QCOMPARE(MenuCommande::payee(c), payee);
    }

    // A value of another type fails the reading instead of showing a wrong order.
    void readersRefuseOtherTypes_data() {
        QTest::addColumn<QByteArray>("json");
        // This is an index into the reads array of readersRefuseOtherTypes, from 0 for id to 6 for
        // the whole card. Reordering that array means renumbering these rows.
        QTest::addColumn<int>("reader");
        QTest::newRow("numeric id") << QByteArray(R"({"id":12})") << 0;
        QTest::newRow("numeric status") << QByteArray(R"({"id":"c","statut":3})") << 1;
        QTest::newRow("text payee") << QByteArray(R"({"id":"c","payee":"oui"})") << 2;
        QTest::newRow("text total") << QByteArray(R"({"id":"c","total":"1000"})") << 3;
        QTest::newRow("table as text") << QByteArray(R"({"id":"c","table":"7"})") << 4;
        QTest::newRow("lines as object") << QByteArray(R"({"id":"c","lignes":{}})") << 5;
        // The list itself has the right type, so the check must reach each element.
        QTest::newRow("a line that is no object") << QByteArray(R"({"id":"c","lignes":["2 bières"]})") << 5;
        // A quantity is read as it is, never wrapped (3e9 as -1 294 967 296),
        // cut (1e300 as 0) nor rounded (2.7 as 3): the card would show
        // another quantity and amount.
        QTest::newRow("a quantity past the bound")
            << QByteArray(R"({"id":"c","lignes":[{"quantite":3e9}]})") << 6;
        QTest::newRow("a quantity past the doubles")
            << QByteArray(R"({"id":"c","lignes":[{"quantite":1e300}]})") << 6;
        QTest::newRow("a quantity with a fraction")
            << QByteArray(R"({"id":"c","lignes":[{"quantite":2.7}]})") << 6;
        // A quantity of 0 is refused, whereas a missing one counts as one unit in
        // deskLineAmountAndSummary.
        QTest::newRow("no quantity") << QByteArray(R"({"id":"c","lignes":[{"quantite":0}]})") << 6;
        // The quantity is valid here, which leaves the price as the only cause of the failure.
        QTest::newRow("a price past the bound")
            << QByteArray(R"({"id":"c","lignes":[{"quantite":1,"prixUnitaire":1e19}]})") << 6;
        // The type is right and only the size is wrong: the total has a bound of its own, checked
        // by its reader.
        QTest::newRow("a total past the bound") << QByteArray(R"({"id":"c","total":1e300})") << 3;
    }
    void readersRefuseOtherTypes() {
        QFETCH(QByteArray, json);
        QFETCH(int, reader);
        const QVariantMap c = record(json.constData());
        // The results are dropped since only the exception matters, and only the reader picked by
        // the row is run.
        const std::function<void()> reads[] = {
            [&] { MenuCommande::id(c); },          [&] { MenuCommande::statut(c); },
            [&] { MenuCommande::payee(c); },       [&] { MenuCommande::total(c); },
            [&] { MenuCommande::modeLabel(c); },   [&] { MenuCommande::lignes(c); },
            [&] { MenuCommandesModel::carte(c); },
        };
        QVERIFY_THROWS_EXCEPTION(FormatError, reads[reader]());
    }

    // What an order card of the desk shows of a record.
    void deskCard_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("statut");
        QTest::addColumn<QString>("couleur");
        QTest::addColumn<bool>("blocLivraison");
        QTest::addColumn<bool>("frais");
        // A missing status gets the label and colour of a waiting order.
        QTest::newRow("no status") << QByteArray(R"({"id":"c"})") << "En attente"
                                   << "warning" << false << false;
        // An unknown status keeps its raw code as the label and takes the muted colour, so the
        // card still shows something for it.
        QTest::newRow("unknown status") << QByteArray(R"({"id":"c","statut":"PERDUE"})") << "PERDUE"
                                        << "textMuted" << false << false;
        QTest::newRow("paid") << QByteArray(R"({"id":"c","statut":"PAYEE","payee":true})") << "Payé"
                              << "success" << false << false;
        // The zone alone does not open the delivery block, and a fee of 0 leaves the fee text
        // empty.
        QTest::newRow("delivery without address nor phone")
            << QByteArray(
                   R"({"id":"c","modeRetrait":"LIVRAISON","fraisLivraison":0,"zoneLivraison":"Cocody"})")
            << "En attente"
            << "warning" << false << false;
        // A phone without an address is enough to open the block once the mode is LIVRAISON.
        QTest::newRow("delivery with a phone and a fee")
            << QByteArray(R"({"id":"c","modeRetrait":"LIVRAISON","fraisLivraison":1000,"clientTel":"07"})")
            << "En attente"
            << "warning" << true << true;
        // The same phone opens nothing for a take-away order: the mode is required too.
        QTest::newRow("a phone without delivery")
            << QByteArray(R"({"id":"c","modeRetrait":"A_EMPORTER","clientTel":"07","statut":"SERVIE"})")
            << "Servie"
            << "gold" << false << false;
    }
    void deskCard() {
        QFETCH(QByteArray, json);
        QFETCH(QString, statut);
        QFETCH(QString, couleur);
        QFETCH(bool, blocLivraison);
        QFETCH(bool, frais);
        const QVariantMap carte = MenuCommandesModel::carte(record(json.constData()));
        QCOMPARE(carte.value("statutLabel").toString(), statut);
        QCOMPARE(carte.value("statutCouleur").toString(), couleur);
        QCOMPARE(carte.value("blocLivraison").toBool(), blocLivraison);
        // The fee arrives as display text, so only its presence is checked and the rows do not
        // depend on the money format.
        QCOMPARE(!carte.value("frais").toString().isEmpty(), frais);
    }
    void deskLineAmountAndSummary() {
        // The first line gives 3 x 1500 = 4500. The second has no quantity and counts as one unit,
        // 1 x 200 = 200, and its null note reads as an empty text. Expected amounts go through
        // Formats::money, so they follow a change of format.
        const QVariantMap carte = MenuCommandesModel::carte(record(
            R"({"id":"c","lignes":[{"nomProduit":"Garba","quantite":3,"prixUnitaire":1500,"note":"Sans oignon"},)"
            R"({"prixUnitaire":200,"note":null}]})"));
        const QVariantList lignes = carte.value("lignes").toList();
        QCOMPARE(lignes.at(0).toMap().value("note").toString(), QStringLiteral("Sans oignon"));
        QCOMPARE(lignes.at(1).toMap().value("note").toString(), QString());
        QCOMPARE(lignes.at(0).toMap().value("montant").toString(), Formats::money(4500));
        QCOMPARE(lignes.at(1).toMap().value("montant").toString(),
                 Formats::money(200)); // one unit when missing
        // With no orders the summary still has its fields: the count as the text "0", a formatted
        // zero and an empty list of tables.
        const QVariantMap empty = MenuCommandesModel::recap({});
        QCOMPARE(empty.value("nbCommandes").toString(), QStringLiteral("0"));
        QCOMPARE(empty.value("resteARegler").toString(), Formats::money(0));
        QVERIFY(empty.value("tables").toList().isEmpty());
    }

    void ageInWholeMinutes_data() {
        QTest::addColumn<QVariant>("createdAt");
        QTest::addColumn<int>("age");
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // 299 seconds are one short of five minutes: the age is cut down to 4, not rounded to 5.
        QTest::newRow("4 min 59 s") << QVariant(now.addSecs(-299).toString(Qt::ISODateWithMs)) << 4;
        QTest::newRow("10 min") << QVariant(now.addSecs(-600).toString(Qt::ISODateWithMs)) << 10;
        // A creation time ahead of the local clock gives 0 and not a negative age.
        QTest::newRow("future") << QVariant(now.addSecs(600).toString(Qt::ISODateWithMs)) << 0;
        // A day is 1440 minutes, so this row shows the cap at 999.
        QTest::newRow("a day") << QVariant(now.addDays(-1).toString(Qt::ISODateWithMs)) << 999;
        // A date that cannot be read counts as age 0, as a missing one does; unlike the readers
        // above, this one does not throw.
        QTest::newRow("unreadable") << QVariant(QStringLiteral("hier")) << 0;
        QTest::newRow("missing") << QVariant() << 0;
    }
    void ageInWholeMinutes() {
        QFETCH(QVariant, createdAt);
        QFETCH(int, age);
        QCOMPARE(MenuCommande::ageMinutes(createdAt, QDateTime::currentDateTimeUtc()), age);
    }

    void queriesAndBodiesLeaveOutWhatIsNotGiven() {
        // The scripted answer is good for three calls, one for each commandes() below.
        server.script("GET", "/vovad/menu/commandes", 200, QJsonArray(), 3);
        await(menu()->commandes());
        QCOMPARE(lastRequest("/vovad/menu/commandes").value("query").toObject(), QJsonObject());
        // Passing an empty string is not the same as passing nothing: the filter is then sent with
        // an empty value, where the call before sent no query at all.
        await(menu()->commandes(QString()));
        QCOMPARE(lastRequest("/vovad/menu/commandes").value("query").toObject(),
                 (QJsonObject{{"espaceId", ""}}));
        await(menu()->commandes(QStringLiteral("e1"), QStringLiteral("EN_ATTENTE")));
        QCOMPARE(lastRequest("/vovad/menu/commandes").value("query").toObject(),
                 (QJsonObject{{"espaceId", "e1"}, {"statut", "EN_ATTENTE"}}));

        QCOMPARE(MenuApi::livraisonBody(QStringLiteral("EN_ROUTE"), LivraisonDetails()),
                 (QJsonObject{{"statut", "EN_ROUTE"}}));
        LivraisonDetails courier;
        courier.livreurNom = QStringLiteral("Yao");
        // The phone is set, though to a null string, so it is sent as "". Only fields never
        // assigned are left out, which is why callers must drop blanks themselves if they do not
        // want them sent.
        courier.livreurTel = QString();
        QCOMPARE(MenuApi::livraisonBody(QStringLiteral("EN_ROUTE"), courier),
                 (QJsonObject{{"statut", "EN_ROUTE"}, {"livreurNom", "Yao"}, {"livreurTel", ""}}));

        NouveauProduitMenu produit;
        produit.espaceId = QStringLiteral("e1");
        produit.nom = QStringLiteral("Garba");
        produit.prix = 1500;
        produit.categorie = QStringLiteral("plat");
        const QJsonObject body = MenuApi::produitBody(produit);
        // Three treatments of what was not given: description and options are left out, ordre
        // falls back to 0, and stock is sent as an explicit null.
        QVERIFY(!body.contains("description") && !body.contains("options"));
        QCOMPARE(body.value("ordre"), QJsonValue(0));
        QVERIFY(body.contains("stock") && body.value("stock").isNull());
    }

    // A change the back end made and answered without a body is done: the
    // caller must not be told to send it again.
    void anEmptyAnswerToAChangeIsASuccess() {
        const QByteArray empty("");
        server.script("PATCH", "/vovad/menu/commandes/c1/location", 200, QJsonValue(QJsonValue::Undefined), 1,
                      0, QString(), empty);
        // Success without a body comes back as an empty map, so a caller cannot count on finding
        // the order's fields in the result.
        QCOMPARE(await(menu()->setLocation(QStringLiteral("c1"), QStringLiteral("LIVRE"))), QVariantMap());
        // A 204 answer has no content by definition and must give the same empty map as a 200 with
        // a body of zero length.
        server.script("PATCH", "/vovad/menu/tables/t1/cloturer", 204);
        QCOMPARE(await(menu()->cloturerTable(QStringLiteral("t1"))), QVariantMap());
        // A list where an object belongs is still a fault of the back end.
        server.script("PATCH", "/vovad/menu/commandes/c1/livraison", 200, QJsonArray());
        QVERIFY_THROWS_EXCEPTION(
            FormatError, await(menu()->setLivraison(QStringLiteral("c1"), QStringLiteral("EN_ROUTE"))));
        // A read that answers an object where a list belongs fails.
        server.script("GET", "/vovad/menu/tables", 200, QJsonObject());
        QVERIFY_THROWS_EXCEPTION(FormatError, await(menu()->tables(QStringLiteral("e1"))));
    }

    void idsTravelAsOnePathSegment() {
        // Unescaped, "a/../payer" would resolve to the path of an order called "payer". The
        // slashes become %2F while the dots may stay, since they no longer form a segment of their
        // own.
        server.script("PATCH", "/vovad/menu/commandes/a%2F..%2Fpayer/statut", 200, QJsonObject());
        await(menu()->setCommandeStatut(QStringLiteral("a/../payer"), QStringLiteral("SERVIE")));
        const QList<QJsonObject> seen = server.requests("/statut");
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().value("body").toObject(), (QJsonObject{{"statut", "SERVIE"}}));
    }

    // A change whose answer is lost on the way may be sent again by Qt's network
    // stack on its own: every copy carries the change's one key, and the
    // back end answers a copy with the first answer instead of applying it
    // again. Two changes are two keys.
    void aChangeSentAgainIsMadeOnce_data() {
        // The route is both the last segment of the path and the choice of which change the test
        // makes.
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("made"); // the order's status once made
        QTest::newRow("status") << "statut"
                                << "SERVIE";
        QTest::newRow("payment") << "payer"
                                 << "PAYEE";
    }
    void aChangeSentAgainIsMadeOnce() {
        QFETCH(QString, route);
        QFETCH(QString, made);
        // A real order is needed here, not a scripted answer, because the test checks what the
        // server keeps after a repeated request.
        const QString id =
            server.call("POST", QStringLiteral("/_test/menu/commandes"), {{"espaceId", "e1"}}, token)
                .body.toObject()
                .value("id")
                .toString();
        const QString path = "/vovad/menu/commandes/" + id + "/" + route;
        // Each call starts a new change, so calling this again at the end must produce a new key.
        const auto change = [&] {
            return route == u"statut" ? menu()->setCommandeStatut(id, QStringLiteral("SERVIE"))
                                      : menu()->payerCommande(id);
        };
        server.loseAnswer("PATCH", path, 5);
        // The caller sees a failure although the order has been changed, which is the case where
        // sending again could apply it twice.
        QVERIFY_THROWS_EXCEPTION(NetworkError, await(change()));
        // However many copies went (the network stack decides), one key.
        const QList<QJsonObject> copies = server.requests(path);
        QVERIFY(!copies.isEmpty());
        const QString key = copies.first().value("idempotencyKey").toString();
        QVERIFY(!key.isEmpty());
        for (const QJsonObject &copy : copies)
            QCOMPARE(copy.value("idempotencyKey").toString(), key);
        server.reset(); // the answers are no longer lost

        // Taken back meanwhile, the order is not changed again by a copy
        // that comes late: it gets the first answer, and so would a copy the
        // network stack sent right away.
        const QString statusPath = "/vovad/menu/commandes/" + id + "/statut";
        // Putting the order back makes a wrongly applied copy visible: it would turn the stored
        // status into SERVIE again. This call has no key, so it counts as a change of its own. A
        // payment is not taken back and is checked through payeeParCetAppel below.
        if (route == u"statut")
            QCOMPARE(server.call("PATCH", statusPath, {{"statut", "EN_ATTENTE"}}, token).status, 200);
        // Replays the first copy by hand, with the body and key that were recorded before the
        // reset.
        const TestServer::Answer late =
            server.call("PATCH", path, copies.first().value("body").toObject(), token, key);
        QCOMPARE(late.status, 200);
        // In the status row the answer says SERVIE while the stored order, read just below, says
        // EN_ATTENTE: the answer is the first one given again, not the present state.
        QCOMPARE(late.body.toObject().value("statut").toString(), made);
        // Takes the last order of the list as the one created above; the id comparison confirms it
        // before its status is trusted.
        const QJsonObject stored = server.call("GET", QStringLiteral("/vovad/menu/commandes"), {}, token)
                                       .body.toArray()
                                       .last()
                                       .toObject();
        QCOMPARE(stored.value("id").toString(), id);
        QCOMPARE(stored.value("statut").toString(), route == u"statut" ? QStringLiteral("EN_ATTENTE") : made);
        if (route == u"payer") // the late copy says it collected the money, as the first did
            QCOMPARE(late.body.toObject().value("payeeParCetAppel").toBool(), true);

        // The next change is another key.
        server.reset();
        await(change());
        QCOMPARE(server.requests(path).size(), 1);
        // Same order and same change, but asked for anew: a reused key would bring back the old
        // answer and change nothing.
        QVERIFY(server.requests(path).first().value("idempotencyKey").toString() != key);
    }

    // A delivery's or a rental's step is a change of the order as well: each
    // goes with a key of its own, so a copy the network stack sends again is
    // not taken as a second step.
    void everyStepOfAnOrderCarriesAKeyOfItsOwn_data() {
        QTest::addColumn<QString>("route");
        QTest::newRow("delivery") << "livraison";
        QTest::newRow("rental") << "location";
    }
    void everyStepOfAnOrderCarriesAKeyOfItsOwn() {
        QFETCH(QString, route);
        const QString path = "/vovad/menu/commandes/c1/" + route;
        // Two answers are scripted, one for each pass of the loop.
        server.script("PATCH", path, 200, QJsonObject(), 2);
        // Both passes send the same step for the same order, so the key is all that tells a second
        // request from a copy of the first.
        for (int step = 0; step < 2; ++step) {
            if (route == u"livraison")
                await(menu()->setLivraison(QStringLiteral("c1"), QStringLiteral("EN_ROUTE")));
            else
                await(menu()->setLocation(QStringLiteral("c1"), QStringLiteral("LIVRE")));
        }
        const QList<QJsonObject> sent = server.requests(path);
        QCOMPARE(sent.size(), 2);
        const QString first = sent.at(0).value("idempotencyKey").toString();
        QVERIFY(!first.isEmpty());
        QVERIFY(sent.at(1).value("idempotencyKey").toString() != first);
    }

    void analyticsKeyGivesTheDays_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("days");
        // The key joins the space and the number of days with a bar: "e1|7" asks for seven days of
        // space e1.
        QTest::newRow("seven") << "e1|7"
                               << "7";
        // A day count that is not a number falls back to 30 and does not fail.
        QTest::newRow("unreadable") << "e1|semaine"
                                    << "30";
    }
    void analyticsKeyGivesTheDays() {
        QFETCH(QString, key);
        QFETCH(QString, days);
        server.script("GET", "/vovad/menu/analytics", 200, QJsonObject{{"caTotal", 0}});
        await(container->read(menuAnalyticsProvider, key));
        // The days are compared as text because they travel in the query string.
        QCOMPARE(lastRequest("/vovad/menu/analytics").value("query").toObject(),
                 (QJsonObject{{"espaceId", "e1"}, {"days", days}}));
    }
    void analyticsKeyWithoutBarFailsUnsent() {
        // A key without a bar is a mistake in the calling code, so it throws where an unreadable
        // day count gets a default. It must fail before a request leaves, hence the empty list
        // below.
        QVERIFY_THROWS_EXCEPTION(ProgrammingError, await(container->read(menuAnalyticsProvider, "e1")));
        QVERIFY(server.requests("/vovad/menu/analytics").isEmpty());
    }
};

QTEST_MAIN(MenuApiTest)
#include "tst_menu_api.moc"
