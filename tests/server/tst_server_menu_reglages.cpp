// The digital menu's settings and figures: promo codes with what they
// refuse, a space's pick-up and loyalty settings written whole, the reviews
// and the sales figures of a period, and other organisations kept out.
#include "bookingsupport.h"
#include "core/amounts.h"
#include "menu/menucommanderules.h"
#include "menu/menureglagesrules.h"

#include <QTest>

using namespace zelka::server;
using namespace zelka::server::test;

// Checks the menu's settings and figures over HTTP, as a client of the API sees them, with one
// test that calls the calculation rules directly. init() runs before each test and before each row
// of a data table, and the tests count on it for a fresh start: a row expects exactly one promo
// code in the list after one creation. Most tests follow the same path: write, read back with a
// separate request, send refused bodies, then read again to see that nothing moved. Orders come in
// through place(), and the requests act for whichever organisation the client's bearer token
// names.
class TestServerMenuReglages : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void promoCodes_data();
    void promoCodes();
    void promoSwitchedAndDeleted();
    void pickUpSettingsWrittenWhole();
    void loyaltySettings();
    void reviews();
    void figuresOfAPeriod();
    void figuresOfOrdersPastTheChecks();
    void otherOrganisationsAreKeptOut();

  private:
    // Creates an order in the test's space through the test route, which lets a test set fields
    // such as the rating and its date directly. The given order is copied first, so the caller's
    // object is untouched, and an espaceId already in it would be replaced. The status is not
    // looked at: a refused order shows up later, in the counts.
    QJsonObject place(const QJsonObject &order) {
        QJsonObject body = order;
        body.insert("espaceId", w.space);
        return w.api->post("/_test/menu/commandes", body).object();
    }
    BookingWorld w;
};

// start() answers with the text of a problem, empty when all went well. Failing here makes Qt Test
// skip the test or row about to run, so a server that did not start is reported once, with its
// reason, and not as a string of wrong statuses.
void TestServerMenuReglages::init() {
    const QString problem = w.start("reglages");
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// One row per body sent. Accepted rows list only the fields worth checking in the answer; refused
// rows pass an empty object, since there is nothing to compare.
void TestServerMenuReglages::promoCodes_data() {
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonObject>("stored"); // the fields the answer must carry
    const QJsonObject none;
    // The code is trimmed and put in capitals, and the fields left out come back filled in: no
    // minimum, no limit of uses (null), no use yet, switched on.
    QTest::newRow("percentage, lower case")
        << QJsonObject{{"code", " bienvenue "}, {"type", "POURCENT"}, {"valeur", 10}} << 201
        << QJsonObject{{"code", "BIENVENUE"},          {"valeur", 10},    {"minCommande", 0},
                       {"usageMax", QJsonValue::Null}, {"usageCount", 0}, {"actif", true}};
    // Amounts are rounded, not cut: 999.6 becomes 1000. A usageMax of 0 stays 0 and must not turn
    // into null, which is what a code without that field gets.
    QTest::newRow("amount rounded to the franc")
        << QJsonObject{{"code", "MOINS1000"},
                       {"type", "MONTANT"},
                       {"valeur", 999.6},
                       {"minCommande", 5000},
                       {"usageMax", 0}}
        << 201 << QJsonObject{{"valeur", 1000}, {"minCommande", 5000}, {"usageMax", 0}};
    // The answer names the type even though the request did not, so a reader of the code need not
    // know the default.
    QTest::newRow("no type is a percentage")
        << QJsonObject{{"code", "DIX"}, {"valeur", 10}} << 201 << QJsonObject{{"type", "POURCENT"}};
    QTest::newRow("blank inside") << QJsonObject{{"code", "BON JOUR"}, {"valeur", 10}} << 400 << none;
    QTest::newRow("no code") << QJsonObject{{"valeur", 10}} << 400 << none;
    // With no type given, this value and the 101 below are read as percentages, and so fall
    // outside the range on either side.
    QTest::newRow("percentage of 0") << QJsonObject{{"code", "ZERO"}, {"valeur", 0}} << 400 << none;
    QTest::newRow("percentage over 100") << QJsonObject{{"code", "TROP"}, {"valeur", 101}} << 400 << none;
    QTest::newRow("amount of 0") << QJsonObject{{"code", "RIEN"}, {"type", "MONTANT"}, {"valeur", 0}} << 400
                                 << none;
    // A number written as text is refused, not converted, even when its digits would make a valid
    // amount.
    QTest::newRow("amount as text") << QJsonObject{{"code", "TEXTE"}, {"type", "MONTANT"}, {"valeur", "5000"}}
                                    << 400 << none;
    QTest::newRow("another type") << QJsonObject{{"code", "AUTRE"}, {"type", "CADEAU"}, {"valeur", 5}} << 400
                                  << none;
    QTest::newRow("negative minimum")
        << QJsonObject{{"code", "MIN"}, {"valeur", 5}, {"minCommande", -1}} << 400 << none;
    // Unlike an amount, a number of uses is not rounded: 2.5 is refused where 999.6 francs became
    // 1000.
    QTest::newRow("fractional uses") << QJsonObject{{"code", "USES"}, {"valeur", 5}, {"usageMax", 2.5}} << 400
                                     << none;
}

// Runs once per row: creates the code, checks the answer and the list, then, for accepted rows
// only, tries to create the same code again.
void TestServerMenuReglages::promoCodes() {
    QFETCH(QJsonObject, body);
    QFETCH(int, status);
    QFETCH(QJsonObject, stored);
    const ApiReply reply = w.api->post("/vovad/menu/promos", body);
    QCOMPARE(reply.status, status);
    // Only the fields named by the row are compared, so the generated ones, such as the id, do not
    // matter here. The key serves as the failure message, to tell which field differs.
    for (auto it = stored.begin(); it != stored.end(); ++it)
        QVERIFY2(reply.object().value(it.key()) == it.value(), qPrintable(it.key()));
    const QJsonArray list = w.api->get("/vovad/menu/promos").array();
    // A refused body must leave no trace, so the list is read for the 400 rows too.
    QCOMPARE(list.size(), status == 201 ? 1 : 0);
    if (status != 201)
        return;
    // The list must show the code exactly as the creation answered it, field for field, which also
    // covers the fields the row does not name.
    QCOMPARE(list.first().toObject(), reply.object());
    // A code the organisation has, in any case, is refused: a retried
    // creation must not make two codes customers cannot tell apart.
    QJsonObject again = body;
    // Lower case makes the text differ from the stored capitals: "MOINS1000" goes out as
    // "moins1000". The blanks of " bienvenue " are kept, so that row also shows that the
    // comparison is made on the cleaned code.
    again.insert("code", body.value("code").toString().toLower());
    QCOMPARE(w.api->post("/vovad/menu/promos", again).status, 409);
    QCOMPARE(w.api->get("/vovad/menu/promos").array().size(), 1);
}

// Follows one code through its life: created, switched off, deleted, then gone.
void TestServerMenuReglages::promoSwitchedAndDeleted() {
    const QString id = w.api->post("/vovad/menu/promos", QJsonObject{{"code", "ETE"}, {"valeur", 15}})
                           .object()
                           .value("id")
                           .toString();
    // Without an id the paths below would name no code, and their statuses would mislead.
    QVERIFY(!id.isEmpty());
    // The switch takes a JSON boolean only; a word is refused and not read as true or false.
    QCOMPARE(w.api->sendJson("PATCH", "/vovad/menu/promos/" + id, QJsonObject{{"actif", "non"}}).status, 400);
    const ApiReply off = w.api->sendJson("PATCH", "/vovad/menu/promos/" + id, QJsonObject{{"actif", false}});
    QCOMPARE(off.status, 200);
    QCOMPARE(off.object().value("actif"), QJsonValue(false));
    // The list is read again because the answer to the PATCH could echo the change without its
    // having been stored.
    QCOMPARE(w.api->get("/vovad/menu/promos").array().first().toObject().value("actif"), QJsonValue(false));
    QCOMPARE(w.api->send("DELETE", "/vovad/menu/promos/" + id).status, 200);
    // The second deletion finds nothing and says so, so a caller can tell a deletion that was done
    // from one with no effect.
    QCOMPARE(w.api->send("DELETE", "/vovad/menu/promos/" + id).status, 404);
    QVERIFY(w.api->get("/vovad/menu/promos").array().isEmpty());
}

// Covers the settings from their defaults to a full write, then sends bodies with one bad value
// each and checks that none is stored even in part.
void TestServerMenuReglages::pickUpSettingsWrittenWhole() {
    const QString path = "/vovad/menu/retrait-config";
    // Nothing has been written yet for this space: the route still answers with usable settings,
    // delivery being the one mode that is off.
    const QJsonObject defaults = w.api->get(path + "?espaceId=" + w.space).object();
    QCOMPARE(defaults.value("surPlaceActive"), QJsonValue(true));
    QCOMPARE(defaults.value("emporterActive"), QJsonValue(true));
    QCOMPARE(defaults.value("livraisonActive"), QJsonValue(false));
    QCOMPARE(defaults.value("zones").toArray().size(), 0);

    // A valid body whose values show what is cleaned and what is kept: a fee to round (1000.4), a
    // zone name with blanks around it, a zone delivered for 0 and a contact without a name. The
    // refused bodies below are copies of it with one value changed.
    const QJsonObject config{{"espaceId", w.space},
                             {"surPlaceActive", false},
                             {"emporterActive", true},
                             {"livraisonActive", true},
                             {"fraisLivraison", 1000.4},
                             {"zones", QJsonArray{QJsonObject{{"nom", " Cocody "}, {"frais", 1500}},
                                                  QJsonObject{{"nom", "Yopougon"}, {"frais", 0}}}},
                             {"whatsapps", QJsonArray{QJsonObject{{"nom", ""}, {"tel", "07 07 07 07 07"}}}}};
    const ApiReply saved = w.api->sendJson("PUT", path, config);
    QCOMPARE(saved.status, 200);
    const QJsonObject read = w.api->get(path + "?espaceId=" + w.space).object();
    // The write must answer with what a later read gives. From here on, read is the reference the
    // refused writes are held against.
    QCOMPARE(read, saved.object());
    QCOMPARE(read.value("fraisLivraison").toInteger(), 1000);
    QCOMPARE(read.value("zones").toArray().first().toObject(),
             (QJsonObject{{"nom", "Cocody"}, {"frais", 1500}}));
    // The phone number keeps its inner blanks, as it was typed.
    QCOMPARE(read.value("whatsapps").toArray().first().toObject().value("tel").toString(),
             QStringLiteral("07 07 07 07 07"));

    // Each refusal leaves the stored settings as they were.
    const QList<std::pair<const char *, QJsonValue>> refused{
        {"surPlaceActive", false}, // with the two others off below
        {"zones", QJsonArray{QJsonObject{{"nom", "  "}, {"frais", 500}}}},
        {"zones", QJsonArray{QJsonObject{{"nom", "Plateau"}, {"frais", "500"}}}},
        {"whatsapps", QJsonArray{QJsonObject{{"nom", "Cuisine"}, {"tel", ""}}}},
        {"fraisLivraison", -5},
        {"livraisonActive", "oui"},
    };
    // Each pass starts again from the valid body and insert() replaces one value, so a 400 can
    // only come from that key. The zones and whatsapps entries replace the whole array.
    for (const auto &[key, value] : refused) {
        QJsonObject body = config;
        body.insert(QLatin1String(key), value);
        // The valid body already has surPlaceActive off, so this entry alone would change nothing
        // and be accepted. Turning off the two other modes leaves the space with no way to hand
        // over an order, which is what must be refused.
        if (QLatin1String(key) == QLatin1String("surPlaceActive")) {
            body.insert("emporterActive", false);
            body.insert("livraisonActive", false);
        }
        const ApiReply reply = w.api->sendJson("PUT", path, body);
        QVERIFY2(reply.status == 400, key);
        // The stored object is compared whole after each refusal, so a write that saved the good
        // fields before meeting the bad one would fail here.
        QCOMPARE(w.api->get(path + "?espaceId=" + w.space).object(), read);
    }
    // The same refusal as the first entry above, sent again for its wording: the loop looks at the
    // status only, and this text tells the user what to do.
    QJsonObject noModes = config;
    noModes.insert("surPlaceActive", false);
    noModes.insert("emporterActive", false);
    noModes.insert("livraisonActive", false);
    QVERIFY(w.api->sendJson("PUT", path, noModes).body.contains("Activez au moins un mode de retrait."));
    QCOMPARE(w.api->get(path).status, 400); // no space named
}

// Same course as the pick-up settings: defaults, a full write, then refused values, with the
// stored settings compared at the end.
void TestServerMenuReglages::loyaltySettings() {
    const QString path = "/vovad/menu/fidelite-config";
    // The whole object is compared, so a field added, dropped or given another default fails the
    // test. Loyalty and referral both start switched off, with their figures already filled in.
    QCOMPARE(w.api->get(path + "?espaceId=" + w.space).object(), (QJsonObject{{"espaceId", w.space},
                                                                              {"active", false},
                                                                              {"seuil", 10},
                                                                              {"recompensePct", 100},
                                                                              {"parrainageActive", false},
                                                                              {"parrainageBonusPct", 10}}));
    const QJsonObject config{{"espaceId", w.space}, {"active", true},           {"seuil", 5},
                             {"recompensePct", 30}, {"parrainageActive", true}, {"parrainageBonusPct", 15}};
    // Every value here differs from its default, apart from the space, so a field the write forgot
    // would come back with its old value and show.
    QCOMPARE(w.api->sendJson("PUT", path, config).object(), config);
    QCOMPARE(w.api->get(path + "?espaceId=" + w.space).object(), config);
    // Values just outside what is accepted: the threshold must be a whole number above 0, the
    // reward cannot be 0 or over 100, and the referral bonus cannot be negative.
    for (const auto &[key, value] : QList<std::pair<const char *, QJsonValue>>{{"seuil", 0},
                                                                               {"seuil", 2.5},
                                                                               {"recompensePct", 0},
                                                                               {"recompensePct", 101},
                                                                               {"parrainageBonusPct", -1}}) {
        QJsonObject body = config;
        body.insert(QLatin1String(key), value);
        QVERIFY2(w.api->sendJson("PUT", path, body).status == 400, key);
    }
    // One read after the five refusals is enough: had any of them been stored, the settings would
    // no longer equal config.
    QCOMPARE(w.api->get(path + "?espaceId=" + w.space).object(), config);
}

// Reviews are read from the orders themselves: an order counts as one when it carries a valid
// rating.
void TestServerMenuReglages::reviews() {
    const QJsonObject empty = w.api->get("/vovad/menu/avis?espaceId=" + w.space).object();
    // With no review the average is 0, a plain number, although there is nothing to divide by.
    QCOMPARE(empty, (QJsonObject{{"moyenne", 0}, {"nombre", 0}, {"avis", QJsonArray()}}));
    // The three rated orders are placed out of date order (1 March, 2 March, 1 February), so
    // neither the order of creation nor its reverse gives the list expected below.
    place({{"clientNom", "Awa"},
           {"avisNote", 5},
           {"avisTexte", "Très bon garba"},
           {"avisAt", "2026-03-01T20:00:00.000Z"}});
    place({{"clientNom", "Koffi"}, {"avisNote", 4}, {"avisAt", "2026-03-02T20:00:00.000Z"}});
    place({{"clientNom", "Yao"}, {"avisNote", 4}, {"avisAt", "2026-02-01T20:00:00.000Z"}});
    // This order has no rating and the next one has 9, off the scale. Both must stay out of the
    // count, the average and the list; with the 9 counted, the average would be 5.5.
    place({{"clientNom", "Sans note"}});
    place({{"clientNom", "Note folle"}, {"avisNote", 9}});
    const QJsonObject answer = w.api->get("/vovad/menu/avis?espaceId=" + w.space).object();
    QCOMPARE(answer.value("nombre").toInt(), 3);
    // (5 + 4 + 4) / 3 = 4.333..., rounded to two decimals by the server; the unrounded value would
    // not match.
    QCOMPARE(answer.value("moyenne").toDouble(), 4.33);
    const QJsonArray avis = answer.value("avis").toArray();
    QCOMPARE(avis.size(), 3);
    QCOMPARE(avis.at(0).toObject().value("clientNom").toString(), QStringLiteral("Koffi")); // newest first
    QCOMPARE(avis.at(1).toObject().value("avisTexte").toString(), QStringLiteral("Très bon garba"));
    // A review without text leaves the field out of the answer, where an empty or null text would
    // still count as present.
    QVERIFY(!avis.at(0).toObject().contains("avisTexte"));
}

// Places three orders that count and one cancelled, then checks the totals and each breakdown
// against sums worked out by hand.
void TestServerMenuReglages::figuresOfAPeriod() {
    const QString path = "/vovad/menu/analytics?espaceId=" + w.space;
    const QJsonObject empty = w.api->get(path + "&days=7").object();
    QCOMPARE(empty.value("nbCommandes").toInt(), 0);
    QCOMPARE(empty.value("caTotal").toDouble(), 0.0);
    QCOMPARE(empty.value("panierMoyen").toDouble(), 0.0);
    // The hours are listed in full, even with no sale, whereas the modes list only those that had
    // orders.
    QCOMPARE(empty.value("heures").toArray().size(), 24);
    QVERIFY(empty.value("parMode").toArray().isEmpty());

    // The lines are kept as arrays so that orders can share them: two Garba make 3000, one Bissap
    // 500.
    const QJsonArray garba{QJsonObject{{"nomProduit", "Garba"}, {"quantite", 2}, {"prixUnitaire", 1500}}};
    const QJsonArray bissap{QJsonObject{{"nomProduit", "Bissap"}, {"quantite", 1}, {"prixUnitaire", 500}}};
    place({{"lignes", garba}});
    // Adding a value to a QJsonArray gives a new array with that value at the end, so garba itself
    // keeps its single line. The order comes to 3000 + 500 = 3500.
    place({{"lignes", garba + bissap.first()}, {"modeRetrait", "A_EMPORTER"}});
    // The delivery fee is part of the takings: 500 + 1000 = 1500.
    place({{"lignes", bissap}, {"modeRetrait", "LIVRAISON"}, {"fraisLivraison", 1000}});
    // Cancelled right after it is placed, this order must vanish from all the figures. Were it
    // counted, there would be 4 orders and 11000 francs.
    const QString cancelled = place({{"lignes", garba}}).value("id").toString();
    w.api->sendJson("PATCH", "/vovad/menu/commandes/" + cancelled + "/statut",
                    QJsonObject{{"statut", "ANNULEE"}});

    const QJsonObject full = w.api->get(path).object();
    QCOMPARE(full.value("nbCommandes").toInt(), 3);
    QCOMPARE(full.value("caTotal").toDouble(), 3000 + 3500 + 1500.0);
    // 8000 / 3 = 2666.67, rounded to the franc.
    QCOMPARE(full.value("panierMoyen").toDouble(), 2667.0);
    // The modes come in decreasing order of takings: 3500, then 3000 for the order that named no
    // mode, then 1500 for the delivery.
    const QJsonArray modes = full.value("parMode").toArray();
    QCOMPARE(modes.size(), 3);
    QCOMPARE(modes.at(0).toObject(), (QJsonObject{{"mode", "A_EMPORTER"}, {"nb", 1}, {"ca", 3500}}));
    QCOMPARE(modes.at(2).toObject().value("mode").toString(), QStringLiteral("LIVRAISON"));
    // The hour of the orders depends on when the test runs, so only the sum over the day is
    // checked, not a given hour.
    int counted = 0;
    for (const QJsonValue &hour : full.value("heures").toArray())
        counted += hour.toObject().value("nb").toInt();
    QCOMPARE(counted, 3);
    // Quantities add up across orders by product name: Garba 2 + 2 = 4 for 6000, Bissap 1 + 1 = 2
    // for 1000. The delivery fee belongs to no product and is absent here.
    const QJsonArray best = full.value("bestSellers").toArray();
    QCOMPARE(best.at(0).toObject(), (QJsonObject{{"nom", "Garba"}, {"qte", 4}, {"ca", 6000}}));
    QCOMPARE(best.at(1).toObject(), (QJsonObject{{"nom", "Bissap"}, {"qte", 2}, {"ca", 1000}}));

    for (const char *days : {"0", "367", "sept"})
        QVERIFY2(w.api->get(path + "&days=" + QLatin1String(days)).status == 400, days);
    // An unknown space is an error, not a period with no sales.
    QCOMPARE(w.api->get("/vovad/menu/analytics?espaceId=inconnu").status, 404);
}

// Orders written past placer()'s checks (an older version, a hand in the
// database): a figure that is no amount counts as nothing, a quantity that
// is no quantity as one, and nothing overflows.
void TestServerMenuReglages::figuresOfOrdersPastTheChecks() {
    const QString today = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    // Each order is paid, dated now and set at table 1, so that it falls within the day's figures
    // and all of them add up on a single table.
    const auto order = [&today](const QJsonValue &total, const QJsonArray &lignes = {}) {
        return QJsonObject{{"total", total},
                           {"payee", true},
                           {"createdAt", today},
                           {"lignes", lignes},
                           {"table", QJsonObject{{"numero", 1}}}};
    };
    const double huge = 9e18; // each below 2^63, their sum past it
    const QJsonArray orders{
        order(2500),
        order(1e19),
        order(1e300),
        order(-5),
        order(huge),
        order(huge),
        order(100, {QJsonObject{{"nomProduit", "Garba"}, {"quantite", 3e9}, {"prixUnitaire", 1500}},
                    QJsonObject{{"nomProduit", "Garba"}, {"quantite", 2}, {"prixUnitaire", 1e19}},
                    QJsonObject{{"nomProduit", "Garba"}, {"quantite", 2.5}, {"prixUnitaire", 9e18}}}),
    };
    // Called directly, without a request, since such orders could not be placed through the
    // checks.
    const QJsonObject figures = menuReglages::analytics(orders, QTimeZone::utc());
    QCOMPARE(figures.value("nbCommandes").toInt(), 7);
    // Only 2500 and 100 count as amounts. The other five orders add nothing to the takings, yet
    // they remain orders, hence the count of 7.
    QCOMPARE(figures.value("caTotal").toDouble(), 2600.0);
    const QJsonObject garba = figures.value("bestSellers").toArray().at(0).toObject();
    // Quantities: 3e9 and 2.5 each count as one and 2 stays, so 1 + 2 + 1 = 4. Takings: 1 × 1500
    // for the first line, and nothing for the two whose price is no amount.
    QCOMPARE(garba, (QJsonObject{{"nom", "Garba"}, {"qte", 4}, {"ca", 1500}}));

    // The day's figures are worked out by another function from the same orders and must agree
    // with the period's, both in total and for the table.
    const QJsonObject day =
        menuCommandeRules::figuresDuJour(orders, QDateTime::currentDateTimeUtc().date(), QTimeZone::utc());
    QCOMPARE(day.value("nbCommandes").toInt(), 7);
    QCOMPARE(day.value("totalEncaisse").toDouble(), 2600.0);
    QCOMPARE(day.value("tables").toArray().at(0).toObject().value("totalEncaisse").toDouble(), 2600.0);

    // A sum stops at the exact integers of a JSON number rather than wrap.
    QCOMPARE(amounts::sum(amounts::kMaxSum - 1, amounts::kMaxFcfa), amounts::kMaxSum);
    // Away from the limit it is an ordinary addition. The cast gives both sides of QCOMPARE the
    // same type, which it requires.
    QCOMPARE(amounts::sum(2, 3), qint64(5));
}

// The owner creates a code and a review, then the same client changes its token and tries to reach
// them as another organisation.
void TestServerMenuReglages::otherOrganisationsAreKeptOut() {
    const QString id = w.api->post("/vovad/menu/promos", QJsonObject{{"code", "NOTRE"}, {"valeur", 10}})
                           .object()
                           .value("id")
                           .toString();
    place({{"avisNote", 5}});
    // From here to the change back below, every request is made for the other organisation.
    w.api->bearer = w.otherOrgToken;
    QVERIFY(w.api->get("/vovad/menu/promos").array().isEmpty());
    // The answer is the one a deleted code gets, so it does not tell the other organisation that
    // this id exists.
    QCOMPARE(w.api->sendJson("PATCH", "/vovad/menu/promos/" + id, QJsonObject{{"actif", false}}).status, 404);
    QCOMPARE(w.api->send("DELETE", "/vovad/menu/promos/" + id).status, 404);
    // The same code is free in another organisation.
    QCOMPARE(w.api->post("/vovad/menu/promos", QJsonObject{{"code", "NOTRE"}, {"valeur", 10}}).status, 201);
    // The space does exist, but for this organisation each of the four readings answers as it
    // would for an unknown one.
    for (const char *read : {"retrait-config", "fidelite-config", "avis", "analytics"})
        QVERIFY2(w.api->get("/vovad/menu/" + QLatin1String(read) + "?espaceId=" + w.space).status == 404,
                 read);
    QCOMPARE(w.api->sendJson("PUT", "/vovad/menu/fidelite-config", QJsonObject{{"espaceId", w.space}}).status,
             404);
    w.api->bearer = w.ownerToken;
    // Back as the owner: the code was not deleted by the other organisation's request, and that
    // organisation's own "NOTRE" does not appear beside it.
    QCOMPARE(w.api->get("/vovad/menu/promos").array().size(), 1);
}

// Provides main() and runs the private slots. The .moc include that follows is needed because a
// class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestServerMenuReglages)
#include "tst_server_menu_reglages.moc"
