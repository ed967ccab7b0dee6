// Table orders on the service side: an order placed as the public menu
// places it (priced, totalled, a delivery's public tokens), the status,
// payment, delivery and rental changes with what each refuses, a space's
// orders, the day's table figures and the menu link, and other
// organisations kept out; the tables and their scan; a menu product edited
// and removed.
#include "bookingsupport.h"
#include "menu/menucommanderules.h"

#include <QTest>

using namespace zelka::server;
using namespace zelka::server::test;

// Orders are created through the "/_test/menu/commandes" route by place() and then changed through
// the service routes by patch(). init() runs before each function and each data row, so the counts
// and the first() lookups below see only what that test created.
class TestServerMenuCommandes : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void placedAsTheMenuPlacesIt();
    void placingRefusesWhatTheMenuNeverSends_data();
    void placingRefusesWhatTheMenuNeverSends();
    void statusAndPayment();
    void deliverySteps();
    void deliveryStepTransitions_data();
    void deliveryStepTransitions();
    void rentalStepsOneAtATime();
    void spaceOrdersFiguresAndLink();
    void otherOrganisationsAreKeptOut();
    void tablesScanAndClosing();
    void onlyTheCallThatCollectsAnOrderSaysSo();
    void menuProductEditedAndRemoved();

  private:
    QJsonObject place(const QJsonObject &order);
    // The last part of the path picks the change: "statut", "payer", "livraison" or "location".
    // The request carries whatever bearer the shared client holds at that time, which lets a test
    // act as another organisation by swapping it.
    ApiReply patch(const QString &id, const QString &what, const QJsonObject &body = {}) {
        return w.api->sendJson("PATCH", "/vovad/menu/commandes/" + id + "/" + what, body);
    }
    BookingWorld w;
};

void TestServerMenuCommandes::init() {
    const QString problem = w.start("menu");
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// Fills in the usual space unless the order names one, which is how spaceOrdersFiguresAndLink()
// places an order elsewhere. It returns the reply's object even after a refusal, so a failed
// placing shows up later as a missing id or field.
QJsonObject TestServerMenuCommandes::place(const QJsonObject &order) {
    QJsonObject body = order;
    if (!body.contains("espaceId"))
        body.insert("espaceId", w.space);
    const ApiReply reply = w.api->post("/_test/menu/commandes", body);
    // A warning is used because QCOMPARE leaves the function with a plain return, which does not
    // fit one that returns an object.
    if (reply.status != 201)
        qWarning() << reply.status << reply.body;
    return reply.object();
}

void TestServerMenuCommandes::placedAsTheMenuPlacesIt() {
    const QJsonObject delivery =
        place({{"modeRetrait", "LIVRAISON"},
               {"fraisLivraison", 1000},
               {"lignes",
                QJsonArray{QJsonObject{{"nomProduit", "Garba"}, {"quantite", 2}, {"prixUnitaire", 1500.4}},
                           QJsonObject{{"nomProduit", "Bissap"}, {"prixUnitaire", 500}}}}});
    // The unit price is rounded before it is multiplied: 1500.4 becomes 1500, twice is 3000.
    // Rounding afterwards would give 3001. The Bissap line has no quantity and counts once, 500,
    // and the fee adds 1000, for 4500.
    QCOMPARE(delivery.value("total").toDouble(), 2 * 1500 + 500 + 1000.0);
    QCOMPARE(delivery.value("statut").toString(), QStringLiteral("EN_ATTENTE"));
    QCOMPARE(delivery.value("statutLivraison").toString(), QStringLiteral("EN_ATTENTE"));
    // The default of true makes a missing "payee" fail; the field has to be there and false.
    QCOMPARE(delivery.value("payee").toBool(true), false);
    QVERIFY(delivery.value("reference").toString().startsWith("CMD-"));
    QVERIFY(!delivery.value("livreurToken").toString().isEmpty());
    // The two tokens must differ, so that holding one does not give the other.
    QVERIFY(delivery.value("suiviToken").toString() != delivery.value("livreurToken").toString());

    // Neither a pickup mode nor lines are given: the order is accepted, totals 0 and gets no
    // courier token.
    const QJsonObject onSite = place({{"table", QJsonObject{{"numero", 4}}}});
    QVERIFY(!onSite.contains("livreurToken"));
    QCOMPARE(onSite.value("total").toDouble(), 0.0);
    QVERIFY(onSite.value("reference").toString() != delivery.value("reference").toString());
}

void TestServerMenuCommandes::placingRefusesWhatTheMenuNeverSends_data() {
    QTest::addColumn<QJsonObject>("order");
    // Builds a one-line order. An undefined quantity leaves the member out, which is valid and
    // counts as one, so the price is then the only thing at fault in the line.
    const auto line = [](const QJsonValue &prix, const QJsonValue &quantite) {
        QJsonObject l{{"nomProduit", "Garba"}, {"prixUnitaire", prix}};
        if (!quantite.isUndefined())
            l.insert("quantite", quantite);
        return QJsonObject{{"lignes", QJsonArray{l}}};
    };
    QTest::newRow("negative price") << line(-5, QJsonValue::Undefined);
    // A text is refused even when it reads as a number; nothing converts it.
    QTest::newRow("price as text") << line("1500", QJsonValue::Undefined);
    QTest::newRow("no price") << QJsonObject{{"lignes", QJsonArray{QJsonObject{{"nomProduit", "Garba"}}}}};
    QTest::newRow("fractional quantity") << line(1500, 1.5);
    // With the row above, this sets the rule for a quantity that is given: a whole number, at
    // least 1.
    QTest::newRow("zero quantity") << line(1500, 0);
    QTest::newRow("unknown mode") << QJsonObject{{"modeRetrait", "DRONE"}};
    // 1e300 is still a finite double, so a check for infinity alone would let it through; the fee
    // needs an upper limit.
    QTest::newRow("infinite fee") << QJsonObject{{"fraisLivraison", 1e300}};
}

void TestServerMenuCommandes::placingRefusesWhatTheMenuNeverSends() {
    QFETCH(QJsonObject, order);
    QCOMPARE(w.api->post("/_test/menu/commandes", order).status, 400);
}

void TestServerMenuCommandes::statusAndPayment() {
    // An empty order is enough here, since status and payment depend on neither lines nor table.
    const QString id = place({}).value("id").toString();
    QCOMPARE(patch(id, "statut", {{"statut", "EN_PREPARATION"}}).object().value("statut").toString(),
             QStringLiteral("EN_PREPARATION"));
    // "PAYEE" comes only with the payment; unknown statuses are refused.
    for (const char *refused : {"PAYEE", "PRETE", ""})
        QCOMPARE(patch(id, "statut", {{"statut", refused}}).status, 400);
    // With no "statut" in the body the answer is 400, as for an unknown value.
    QCOMPARE(patch(id, "statut").status, 400);

    // Paying sets both "payee" and the status, here straight from EN_PREPARATION, so the two
    // fields cannot disagree after the call.
    const ApiReply paid = patch(id, "payer");
    QCOMPARE(paid.status, 200);
    QCOMPARE(paid.object().value("payee").toBool(), true);
    QCOMPARE(paid.object().value("statut").toString(), QStringLiteral("PAYEE"));
    QCOMPARE(paid.object().value("payeeParCetAppel"), QJsonValue(true));
    const ApiReply again = patch(id, "payer"); // a retried payment changes nothing, and says so
    QCOMPARE(again.status, 200);
    // Compared as a JSON value because toBool() would read a missing field as false; the reply has
    // to state it.
    QCOMPARE(again.object().value("payeeParCetAppel"), QJsonValue(false));
    // The field describes one call, not the order, so it must not appear when orders are listed.
    QVERIFY(!w.api->get("/vovad/menu/commandes").array().first().toObject().contains("payeeParCetAppel"));
    // A paid order cannot be sent back to the kitchen nor cancelled.
    QCOMPARE(patch(id, "statut", {{"statut", "ANNULEE"}}).status, 409);

    // The opposite order of events: once cancelled, an order can no longer be paid, and the
    // conflict is a 409 like the one above.
    const QString cancelled = place({}).value("id").toString();
    QCOMPARE(patch(cancelled, "statut", {{"statut", "ANNULEE"}}).status, 200);
    QCOMPARE(patch(cancelled, "payer").status, 409);
    QCOMPARE(patch("inconnue", "payer").status, 404);
}

void TestServerMenuCommandes::deliverySteps() {
    const QString id = place({{"modeRetrait", "LIVRAISON"}}).value("id").toString();
    // A detail may come along with the step that makes it known; here the preparation time is
    // given on entering EN_PREPARATION.
    QCOMPARE(patch(id, "livraison", {{"statut", "EN_PREPARATION"}, {"tempsPreparationMin", 20}})
                 .object()
                 .value("tempsPreparationMin")
                 .toInt(),
             20);
    // The courier is named when the order leaves. The reply is the updated order, so each detail
    // can be checked on it directly.
    const ApiReply onItsWay = patch(id, "livraison",
                                    {{"statut", "EN_ROUTE"},
                                     {"livreurNom", "Yao"},
                                     {"livreurTel", "+225 07 00 00 00 00"},
                                     {"livreurPhoto", "https://img.example/yao.jpg"}});
    QCOMPARE(onItsWay.status, 200);
    QCOMPARE(onItsWay.object().value("livreurPhoto").toString(),
             QStringLiteral("https://img.example/yao.jpg"));
    QCOMPARE(onItsWay.object().value("statutLivraison").toString(), QStringLiteral("EN_ROUTE"));
    QCOMPARE(onItsWay.object().value("livreurNom").toString(), QStringLiteral("Yao"));
    // What was given before stays when a later step leaves it out.
    const QJsonObject delivered = patch(id, "livraison", {{"statut", "LIVREE"}}).object();
    QCOMPARE(delivered.value("statutLivraison").toString(), QStringLiteral("LIVREE"));
    QCOMPARE(delivered.value("tempsPreparationMin").toInt(), 20);
    // Read again from the list, to show that the step was stored and not merely echoed in the
    // reply.
    const QJsonArray listed = w.api->get("/vovad/menu/commandes?espaceId=" + w.space).array();
    QCOMPARE(listed.first().toObject().value("statutLivraison").toString(), QStringLiteral("LIVREE"));

    QCOMPARE(patch(id, "livraison", {{"statut", "PERDUE"}}).status, 400);
    // The order is already LIVREE, so going to EN_ROUTE would by itself be a 409. The 400 shows
    // that the fields are checked before the order of the steps.
    QCOMPARE(patch(id, "livraison", {{"statut", "EN_ROUTE"}, {"tempsPreparationMin", -1}}).status, 400);
    // A name of 500 letters is over the limit, and again the field's 400 comes ahead of the 409
    // for the step.
    QCOMPARE(patch(id, "livraison", {{"statut", "EN_ROUTE"}, {"livreurNom", QString(500, u'a')}}).status,
             400);
    // The photo the customer's page shows is a web address with a host.
    for (const char *photo : {"http://", "https:", "http:evil", "javascript:alert(1)"})
        QCOMPARE(patch(id, "livraison", {{"statut", "LIVREE"}, {"livreurPhoto", photo}}).status, 400);
    // An order without LIVRAISON as its mode has no delivery to move, so a known step is a
    // conflict, not a malformed request.
    const QString onSite = place({}).value("id").toString();
    QCOMPARE(patch(onSite, "livraison", {{"statut", "EN_ROUTE"}}).status, 409);
}

// From each step, every step asked: only the next one moves the delivery
// (or "EN_ROUTE" straight from "EN_ATTENTE"); asking the step it stands at
// again is a retried request; never back.
void TestServerMenuCommandes::deliveryStepTransitions_data() {
    QTest::addColumn<QStringList>("path"); // the steps that bring the order to its start
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("after");
    // This path goes through every step, while the one below takes the shortcut to EN_ROUTE, so
    // LIVREE is reached both ways.
    const QStringList route{"EN_PREPARATION", "EN_ROUTE"};
    const QStringList done{"EN_ROUTE", "LIVREE"};
    QTest::newRow("received, to preparation") << QStringList() << "EN_PREPARATION" << 200 << "EN_PREPARATION";
    QTest::newRow("received, straight out") << QStringList() << "EN_ROUTE" << 200 << "EN_ROUTE";
    // LIVREE can only follow EN_ROUTE. For a refused row, the last column repeats the step the
    // order stood at.
    QTest::newRow("received, delivered at once") << QStringList() << "LIVREE" << 409 << "EN_ATTENTE";
    QTest::newRow("received, again") << QStringList() << "EN_ATTENTE" << 200 << "EN_ATTENTE";
    QTest::newRow("preparing, out") << QStringList{"EN_PREPARATION"} << "EN_ROUTE" << 200 << "EN_ROUTE";
    QTest::newRow("preparing, back") << QStringList{"EN_PREPARATION"} << "EN_ATTENTE" << 409
                                     << "EN_PREPARATION";
    QTest::newRow("preparing, delivered")
        << QStringList{"EN_PREPARATION"} << "LIVREE" << 409 << "EN_PREPARATION";
    QTest::newRow("on its way, delivered") << route << "LIVREE" << 200 << "LIVREE";
    QTest::newRow("on its way, again") << route << "EN_ROUTE" << 200 << "EN_ROUTE";
    QTest::newRow("on its way, back") << route << "EN_PREPARATION" << 409 << "EN_ROUTE";
    // Even at the last step a repeat gets 200, so a client that lost the first answer can simply
    // send the request again.
    QTest::newRow("delivered, again") << done << "LIVREE" << 200 << "LIVREE";
    QTest::newRow("delivered, back on the road") << done << "EN_ROUTE" << 409 << "LIVREE";
    QTest::newRow("delivered, back to the start") << done << "EN_ATTENTE" << 409 << "LIVREE";
}

// Places a delivery, walks it along "path" to its starting step, asks for one more step, then
// judges the result by the stored order.
void TestServerMenuCommandes::deliveryStepTransitions() {
    QFETCH(QStringList, path);
    QFETCH(QString, asked);
    QFETCH(int, status);
    QFETCH(QString, after);
    const QString id = place({{"modeRetrait", "LIVRAISON"}}).value("id").toString();
    for (const QString &step : path)
        QCOMPARE(patch(id, "livraison", {{"statut", step}}).status, 200);
    // A courier's name goes with every request, so that a refusal which still wrote part of the
    // body would be noticed.
    const ApiReply reply = patch(id, "livraison", {{"statut", asked}, {"livreurNom", "Yao"}});
    QCOMPARE(reply.status, status);
    // Read from the list and not from the reply, so accepted and refused steps are checked in the
    // same way.
    const QJsonObject stored =
        w.api->get("/vovad/menu/commandes?espaceId=" + w.space).array().first().toObject();
    QCOMPARE(stored.value("statutLivraison").toString(), after);
    // A refused step leaves the courier's details as they were.
    QCOMPARE(stored.contains("livreurNom"), status == 200);
}

void TestServerMenuCommandes::rentalStepsOneAtATime() {
    // "estLocation" is what gives the order a rental state, which starts at RESERVE.
    const QJsonObject rental = place({{"estLocation", true}, {"cautionTotal", 20000}});
    QCOMPARE(rental.value("statutLocation").toString(), QStringLiteral("RESERVE"));
    const QString id = rental.value("id").toString();
    QCOMPARE(patch(id, "location", {{"statut", "RECUPERE"}}).status, 409); // skips "LIVRE"
    // LIVRE appears twice on purpose: asking for the current step again succeeds and leaves it
    // there. The rest goes forward one step at a time.
    for (const char *step : {"LIVRE", "LIVRE", "RECUPERE", "CAUTION_RENDUE"}) {
        const ApiReply reply = patch(id, "location", {{"statut", step}});
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.object().value("statutLocation").toString(), QLatin1String(step));
    }
    QCOMPARE(patch(id, "location", {{"statut", "RESERVE"}}).status, 409); // never back
    // An order that is not a rental has no such steps, so even the first one is a conflict.
    const QString meal = place({}).value("id").toString();
    QCOMPARE(patch(meal, "location", {{"statut", "LIVRE"}}).status, 409);
}

void TestServerMenuCommandes::spaceOrdersFiguresAndLink() {
    // A second space of the same organisation, to show that its orders stay out of the first one's
    // list and figures.
    const QString second =
        w.api->post("/vovad/espaces", managementSpaceBody()).object().value("id").toString();
    // No quantity is given, so each order's total is simply this price.
    const auto line = [](double prix) {
        return QJsonArray{QJsonObject{{"nomProduit", "Plat"}, {"prixUnitaire", prix}}};
    };
    const QString paid =
        place({{"table", QJsonObject{{"numero", 4}}}, {"clientNom", "Awa"}, {"lignes", line(3000)}})
            .value("id")
            .toString();
    place({{"table", QJsonObject{{"numero", 4}}}, {"clientNom", "awa"}, {"lignes", line(2000)}});
    place({{"table", QJsonObject{{"numero", 9}}}, {"clientNom", "Yao"}, {"lignes", line(1000)}});
    const QString cancelled =
        place({{"table", QJsonObject{{"numero", 9}}}, {"lignes", line(9000)}}).value("id").toString();
    // These 700 must appear in the organisation's full list but not in the figures of the first
    // space.
    place({{"espaceId", second}, {"lignes", line(700)}});
    QCOMPARE(patch(paid, "payer").status, 200);
    QCOMPARE(patch(cancelled, "statut", {{"statut", "ANNULEE"}}).status, 200);

    // The list keeps the cancelled order, so there are 4 here, while the figures below count 3.
    QCOMPARE(w.api->get("/vovad/menu/commandes?espaceId=" + w.space).array().size(), 4);
    QCOMPARE(w.api->get("/vovad/menu/commandes?espaceId=" + second).array().size(), 1);
    // An empty space id matches no order; it is not the same as leaving the parameter out, which
    // lists all 5 of the organisation's orders.
    QCOMPARE(w.api->get("/vovad/menu/commandes?espaceId=").array().size(), 0);
    QCOMPARE(w.api->get("/vovad/menu/commandes").array().size(), 5);

    const QJsonObject figures = w.api->get("/vovad/menu/stats/tables?espaceId=" + w.space).object();
    // Of the four orders in this space, the cancelled one is not counted.
    QCOMPARE(figures.value("nbCommandes").toInt(), 3);
    QCOMPARE(figures.value("totalEncaisse").toDouble(), 3000.0);
    // The same amount as the takings only by chance: 2000 and 1000 are still to pay, while the
    // 3000 taken is Awa's paid order. The cancelled 9000 is in neither.
    QCOMPARE(figures.value("resteARegler").toDouble(), 3000.0);
    const QJsonArray tables = figures.value("tables").toArray();
    // Table 4 is expected before table 9, and the lookups by position below depend on it.
    QCOMPARE(tables.size(), 2);
    const QJsonObject four = tables[0].toObject();
    // The number was sent as 4 and comes back as the text "4".
    QCOMPARE(four.value("numero").toString(), QStringLiteral("4"));
    QCOMPARE(four.value("nbCommandes").toInt(), 2);
    QCOMPARE(four.value("nbClients").toInt(), 1); // "Awa" and "awa" are one customer
    QCOMPARE(four.value("totalEncaisse").toDouble(), 3000.0);
    // Table 9 had two orders, but the cancelled one is left out here as well.
    QCOMPARE(tables[1].toObject().value("nbCommandes").toInt(), 1);

    const QString url = w.api->get("/vovad/menu/lien?espaceId=" + w.space).object().value("url").toString();
    // Only the end of the address is checked, as what precedes it is not this test's concern.
    QVERIFY2(url.endsWith("/menu/espace/" + w.space), qPrintable(url));
    QCOMPARE(w.api->get("/vovad/menu/lien?espaceId=" + w.otherOrgSpace).status, 404);
    // The figures are for one space and need its id, unlike the order list, which works without
    // it.
    QCOMPARE(w.api->get("/vovad/menu/stats/tables").status, 400);
}

void TestServerMenuCommandes::otherOrganisationsAreKeptOut() {
    const QString id = place({{"modeRetrait", "LIVRAISON"}}).value("id").toString();
    // patch() uses this same client, so from here on its calls are made as the other organisation
    // until the owner's token is put back.
    w.api->bearer = w.otherOrgToken;
    for (const char *what : {"statut", "payer", "livraison", "location"})
        QCOMPARE(patch(id, what, {{"statut", "EN_ROUTE"}}).status, 404);
    QCOMPARE(w.api->get("/vovad/menu/stats/tables?espaceId=" + w.space).status, 404);
    // The owner must be restored before reading, as the order is invisible to the other
    // organisation. The read proves that none of the four refused changes went through.
    w.api->bearer = w.ownerToken;
    const QJsonObject unchanged = w.api->get("/vovad/menu/commandes").array().first().toObject();
    QCOMPARE(unchanged.value("payee").toBool(), false);
    QCOMPARE(unchanged.value("statutLivraison").toString(), QStringLiteral("EN_ATTENTE"));
}

void TestServerMenuCommandes::tablesScanAndClosing() {
    const ApiReply made = w.api->post("/vovad/menu/tables", QJsonObject{{"espaceId", w.space}, {"count", 3}});
    QCOMPARE(made.status, 201);
    QCOMPARE(made.array().size(), 3);
    // The reply lists all tables of the space, not just the two added: its last entry is number 5
    // and its second is number 2.
    const QJsonArray more =
        w.api->post("/vovad/menu/tables", QJsonObject{{"espaceId", w.space}, {"count", 2}}).array();
    QCOMPARE(more.last().toObject().value("numero").toInt(), 5); // numbered after the last
    const QJsonObject deux = more.at(1).toObject();
    // The token is what follows the last slash of the menu address; orders and scans use it to
    // name the table.
    const QString token = deux.value("menuUrl").toString().section(u'/', -1);
    QVERIFY(deux.value("menuUrl").toString().contains("/menu/"));
    QCOMPARE(deux.value("statut").toString(), QStringLiteral("LIBRE"));

    const auto line = QJsonArray{QJsonObject{{"nomProduit", "Plat"}, {"prixUnitaire", 2500}}};
    // Three orders of 2500 on one table: this one stays open, the next is cancelled and the last
    // is paid.
    place({{"tableToken", token}, {"lignes", line}});
    const QString cancelled = place({{"tableToken", token}, {"lignes", line}}).value("id").toString();
    QCOMPARE(patch(cancelled, "statut", {{"statut", "ANNULEE"}}).status, 200);
    const QString paid = place({{"tableToken", token}, {"lignes", line}}).value("id").toString();
    QCOMPARE(patch(paid, "payer").status, 200);
    // An unknown table token is answered as something not found, 404, not as a malformed order.
    QCOMPARE(w.api->post("/_test/menu/commandes", QJsonObject{{"tableToken", "inconnu"}}).status, 404);

    const QJsonObject scan = w.api->get("/vovad/menu/scan/" + token).object();
    QCOMPARE(scan.value("table").toObject().value("numero").toInt(), 2);
    // All three orders are shown, the cancelled and the paid ones too, but only the open one
    // counts in the amount to pay.
    QCOMPARE(scan.value("commandes").toArray().size(), 3);
    QCOMPARE(scan.value("totalARegler").toDouble(), 2500.0);
    const QJsonObject listed = w.api->get("/vovad/menu/tables?espaceId=" + w.space).array().at(1).toObject();
    QCOMPARE(listed.value("statut").toString(), QStringLiteral("OCCUPEE"));
    // One active order is enough to make the table OCCUPEE.
    QCOMPARE(listed.value("commandesActives").toInt(), 1);

    const ApiReply closed = w.api->sendJson(
        "PATCH", "/vovad/menu/tables/" + deux.value("id").toString() + "/cloturer", QJsonObject{});
    QCOMPARE(closed.status, 200);
    // Closing collects only what was still open: one order, 2500. The order already paid is not
    // counted a second time.
    QCOMPARE(closed.object().value("commandesPayees").toInt(), 1);
    QCOMPARE(closed.object().value("totalEncaisse").toDouble(), 2500.0);
    // After closing, the scan shows none of the earlier orders, so the next customers start with
    // an empty table.
    QCOMPARE(w.api->get("/vovad/menu/scan/" + token).object().value("commandes").toArray().size(), 0);
    QCOMPARE(w.api->get("/vovad/menu/tables?espaceId=" + w.space)
                 .array()
                 .at(1)
                 .toObject()
                 .value("statut")
                 .toString(),
             QStringLiteral("LIBRE"));

    // The values just outside the accepted range: one call may add from 1 to 50 tables.
    for (int count : {0, 51})
        QCOMPARE(
            w.api->post("/vovad/menu/tables", QJsonObject{{"espaceId", w.space}, {"count", count}}).status,
            400);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(w.api->post("/vovad/menu/tables", QJsonObject{{"espaceId", w.space}, {"count", 50}}).status,
                 201);
    // The request is refused as a whole: the space is not filled up to its limit with part of the
    // 46.
    QCOMPARE(w.api->post("/vovad/menu/tables", QJsonObject{{"espaceId", w.space}, {"count", 46}}).status,
             400); // 5 + 150 + 46 > 200

    // For another organisation the table does not exist, whether it scans, deletes or adds, and
    // the answer is 404 each time.
    w.api->bearer = w.otherOrgToken;
    QCOMPARE(w.api->get("/vovad/menu/scan/" + token).status, 404);
    QCOMPARE(w.api->send("DELETE", "/vovad/menu/tables/" + deux.value("id").toString()).status, 404);
    QCOMPARE(w.api->post("/vovad/menu/tables", QJsonObject{{"espaceId", w.space}, {"count", 1}}).status, 404);
    w.api->bearer = w.ownerToken;
    QCOMPARE(w.api->send("DELETE", "/vovad/menu/tables/" + deux.value("id").toString()).status, 200);
    // 5 and 150 tables make 155, less the one just deleted: 154. Neither the refused 46 nor the
    // other organisation's table was added.
    QCOMPARE(w.api->get("/vovad/menu/tables?espaceId=" + w.space).array().size(), 154);
}

// A till paying an order and another closing its table: whichever comes
// second collected nothing, and its answer says so, so the two answers
// together count the money once.
void TestServerMenuCommandes::onlyTheCallThatCollectsAnOrderSaysSo() {
    // One table for each order of events, so the second pass does not start from a table the first
    // has used.
    const QJsonArray tables =
        w.api->post("/vovad/menu/tables", QJsonObject{{"espaceId", w.space}, {"count", 2}}).array();
    QCOMPARE(tables.size(), 2);
    const auto line = QJsonArray{QJsonObject{{"nomProduit", "Plat"}, {"prixUnitaire", 2500}}};
    for (const bool closedFirst : {true, false}) {
        // Table 0 is closed before its order is paid; table 1 has its order paid before it is
        // closed.
        const QJsonObject table = tables.at(closedFirst ? 0 : 1).toObject();
        const QString token = table.value("menuUrl").toString().section(u'/', -1);
        const QString id = place({{"tableToken", token}, {"lignes", line}}).value("id").toString();
        const QString close = "/vovad/menu/tables/" + table.value("id").toString() + "/cloturer";
        ApiReply closed;
        ApiReply paid;
        if (closedFirst) {
            closed = w.api->sendJson("PATCH", close, QJsonObject{});
            paid = patch(id, "payer");
        } else {
            paid = patch(id, "payer");
            closed = w.api->sendJson("PATCH", close, QJsonObject{});
        }
        QCOMPARE(closed.status, 200);
        QCOMPARE(paid.status, 200);
        // Paying an order that the closing has already collected still succeeds and shows it as
        // paid; only "payeeParCetAppel" tells the two cases apart.
        QCOMPARE(paid.object().value("payee"), QJsonValue(true));
        const int byClosing = closed.object().value("commandesPayees").toInt();
        const bool byPaying = paid.object().value("payeeParCetAppel").toBool();
        // One order, one collection. Closing first gives 1 + 0, paying first gives 0 + 1; a sum of
        // 2 would count the 2500 twice.
        QCOMPARE(byClosing + int(byPaying), 1);
        QCOMPARE(byPaying, !closedFirst);
        // The closing reports only money it collected itself, so it says 0 when the till was
        // first.
        QCOMPARE(closed.object().value("totalEncaisse").toDouble(), closedFirst ? 2500.0 : 0.0);
    }
}

void TestServerMenuCommandes::menuProductEditedAndRemoved() {
    const QString id =
        w.api
            ->post("/vovad/menu/produits",
                   QJsonObject{
                       {"espaceId", w.space}, {"nom", "Garba"}, {"prix", 1500}, {"description", "Thon frit"}})
            .object()
            .value("id")
            .toString();
    QVERIFY(!id.isEmpty());
    // Four kinds of change in one request: a new price, a null that removes the description, a
    // name to be trimmed, and an "id" that must be ignored.
    const ApiReply edited = w.api->sendJson(
        "PATCH", "/vovad/menu/produits/" + id,
        QJsonObject{
            {"prix", 2000}, {"description", QJsonValue::Null}, {"nom", "  Garba royal "}, {"id", "autre"}});
    QCOMPARE(edited.status, 200);
    QCOMPARE(edited.object().value("id").toString(), id);
    QCOMPARE(edited.object().value("nom").toString(), QStringLiteral("Garba royal"));
    // A null leaves no member behind, not even an empty one.
    QVERIFY(!edited.object().contains("description"));
    const QJsonObject listed =
        w.api->get("/vovad/menu/produits?espaceId=" + w.space).array().first().toObject();
    QCOMPARE(listed.value("prix").toDouble(), 2000.0);
    // Checked as a new product: nothing is stored when a field is refused.
    QCOMPARE(w.api->sendJson("PATCH", "/vovad/menu/produits/" + id, QJsonObject{{"prix", -1}}).status, 400);
    // Null removes an optional field such as the description, but the name is required, so here it
    // is refused.
    QCOMPARE(
        w.api->sendJson("PATCH", "/vovad/menu/produits/" + id, QJsonObject{{"nom", QJsonValue::Null}}).status,
        400);
    w.api->bearer = w.otherOrgToken;
    QCOMPARE(w.api->sendJson("PATCH", "/vovad/menu/produits/" + id, QJsonObject{{"prix", 1}}).status, 404);
    QCOMPARE(w.api->send("DELETE", "/vovad/menu/produits/" + id).status, 404);
    w.api->bearer = w.ownerToken;
    // Still 2000: neither the refused price of -1 nor the other organisation's price of 1 was
    // stored.
    QCOMPARE(w.api->get("/vovad/menu/produits?espaceId=" + w.space)
                 .array()
                 .first()
                 .toObject()
                 .value("prix")
                 .toDouble(),
             2000.0);
    // The owner's deletion succeeds where the other organisation got 404, and the product then
    // leaves the space's list.
    QCOMPARE(w.api->send("DELETE", "/vovad/menu/produits/" + id).status, 200);
    QCOMPARE(w.api->get("/vovad/menu/produits?espaceId=" + w.space).array().size(), 0);
}

QTEST_GUILESS_MAIN(TestServerMenuCommandes)
#include "tst_server_menu_commandes.moc"
