/*
 * Plays staff taps and keys on the orders desk, then checks both what the screen shows and what
 * the local back end stored or was sent. Each test places its orders over HTTP, opens the desk on
 * a space, and finds cards by index, counted from 0 in the order the orders were placed. The space
 * in `espace` is shared: cardsCashingAndCancelling fills it, and everyControlHasAName and
 * daySummary read what it left, so they must run after it, as Qt Test does by following
 * declaration order. The other tests make a space of their own, so their card numbers depend on
 * nothing earlier.
 */
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickView>
#include <QTest>

#include "core/navigation/navigator.h"
#include "core/theme/formats.h"
#include "fake_plugins.h"
#include "screen_test.h"
#include "test_server.h"

// The orders desk driven like the staff would, on orders placed on the local
// back end as the public menu places them: what the cards show, cashing an
// order once, cancelling one, the day's summary, and a desk left empty.
class MenuCommandesScreenTest : public ScreenTest {
    Q_OBJECT
    QString espace;

    // Shows the desk of `space`. A desk already on screen has to be gone before the push, or the
    // wait for "menuCommandesScreen" would be met by the old one and the test would read another
    // space's cards.
    void open(const QString &space) {
        if (ui->isShown(QStringLiteral("menuCommandesScreen"))) {
            Navigator::instance()->pop();
            QTRY_VERIFY(!ui->isShown(QStringLiteral("menuCommandesScreen")));
        }
        const QVariantMap properties{{"espaceId", space}};
        Navigator::instance()->push(QStringLiteral("MenuCommandesScreen"), properties);
        QTRY_VERIFY(ui->isShown(QStringLiteral("menuCommandesScreen")));
        // The pointer off the back button, whose tooltip would cover the list.
        QTest::mouseMove(view.get(), QPoint(view->width() / 2, 28));
    }
    // Places an order through the back end's test route and returns it as stored. The space is
    // inserted last, so it wins over an "espaceId" in `extra`. If the answer is not an object the
    // result is empty, and its "id" reads as an empty string.
    QJsonObject place(const QJsonObject &extra, const QString &space) {
        QJsonObject body = extra;
        body.insert("espaceId", space);
        return server.call("POST", QStringLiteral("/_test/menu/commandes"), body, token).body.toObject();
    }
    // The back end's own list, cancelled orders included, unlike the desk, which leaves them out.
    // An index here can therefore differ from a card's number.
    QJsonArray orders(const QString &space) {
        return server.call("GET", QStringLiteral("/vovad/menu/commandes?espaceId=") + space, {}, token)
            .body.toArray();
    }
    // Reads the list afresh on each call, so it can be polled by QTRY_COMPARE. An id not in the
    // list gives an empty object, whose "statut" is an empty string and matches no expected
    // status.
    QJsonObject stored(const QString &space, const QString &id) {
        for (const QJsonValue &order : orders(space))
            if (order.toObject().value("id").toString() == id)
                return order.toObject();
        return {};
    }
    // Gives the new space's id, or an empty string when the answer carries none.
    QString newSpace(const QString &nom) {
        return server.call("POST", QStringLiteral("/vovad/espaces"), {{"nom", nom}}, token)
            .body.toObject()
            .value("id")
            .toString();
    }
    // The item's centre in scene coordinates, which are the view's own and so what
    // QTest::mouseClick expects. The item must already be shown.
    QPoint centreOf(const QString &name) const {
        QQuickItem *item = ui->found(name);
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

  public:
    MenuCommandesScreenTest() : ScreenTest(QStringLiteral("desk")) {}

  private slots:
    // The order matters: signing in comes first because creating the space needs `token`, and the
    // app opens last, so it starts with the space already there.
    void initTestCase() {
        QVERIFY2(prepareSignedIn(), qPrintable(failure));
        espace = server.call("POST", QStringLiteral("/vovad/espaces"), {{"nom", "Maquis"}}, token)
                     .body.toObject()
                     .value("id")
                     .toString();
        QVERIFY(!espace.isEmpty());
        QVERIFY2(openApp(QStringLiteral("mainScreen")), qPrintable(failure));
    }

    // Every function starts on the main screen, no page above it and no
    // sheet or menu open, however the one before ended.
    void init() { QVERIFY2(backTo(QStringLiteral("mainScreen")), qPrintable(failure)); }

    // Four orders give three cards: 0 for table 7, 1 for the delivery, 2 for the takeaway already
    // paid. The steps below build on each other: card 0 is cashed and then refused a cancellation,
    // and card 1 is cancelled last because that renumbers the cards.
    void cardsCashingAndCancelling() {
        // 3 at 1500 make 4500, the amount expected on the cards; the delivery adds its fee of 1000
        // and shows 5500.
        const QJsonArray garba{QJsonObject{{"nomProduit", "Garba"},
                                           {"quantite", 3},
                                           {"prixUnitaire", 1500},
                                           {"optionsTexte", "Piment : fort"},
                                           {"note", "Sans oignon"}}};
        // The note holds markup on purpose: the card must show the tags as typed, not render them
        // in italics.
        const QString first = place({{"table", QJsonObject{{"numero", 7}}},
                                     {"lignes", garba},
                                     {"clientNom", "Awa"},
                                     {"note", "<i>vite</i>"}},
                                    espace)
                                  .value("id")
                                  .toString();
        place({{"modeRetrait", "LIVRAISON"},
               {"lignes", garba},
               {"fraisLivraison", 1000},
               {"zoneLivraison", "Cocody"},
               {"adresseLivraison", "Rue des jardins"},
               {"clientTel", "0700000000"}},
              espace);
        const QString paid =
            place({{"modeRetrait", "A_EMPORTER"}, {"lignes", garba}}, espace).value("id").toString();
        // Paid directly on the back end, before the desk opens, so the card is loaded as paid
        // without a press.
        server.call("PATCH", "/vovad/menu/commandes/" + paid + "/payer", {}, token);
        const QString cancelled = place({{"lignes", garba}}, espace).value("id").toString();
        server.call("PATCH", "/vovad/menu/commandes/" + cancelled + "/statut", {{"statut", "ANNULEE"}},
                    token);

        open(espace);
        QTRY_VERIFY(ui->isShown(QStringLiteral("commandeCard_2")));
        QVERIFY(!ui->isShown(QStringLiteral("commandeCard_3"))); // the cancelled order is left out
        // Each text is awaited by itself, and a failure names the one that is absent.
        // Formats::money builds the amounts, so the expected text follows the app's own format.
        for (const QString &text :
             {QStringLiteral("Table 7"), QStringLiteral("Livraison"), QStringLiteral("À emporter"),
              QStringLiteral("En attente"), Formats::money(4500), Formats::money(5500),
              QStringLiteral("dont ") + Formats::money(1000) + QStringLiteral(" livraison"),
              QStringLiteral("Zone : Cocody"), QStringLiteral("💵 Paiement à la livraison"),
              QStringLiteral("Payé"), QStringLiteral("👤 Awa   📝 <i>vite</i>"),
              QStringLiteral("Piment : fort"), QStringLiteral("📝 Sans oignon")})
            QTRY_VERIFY2(ui->showsText(text), qPrintable(text));
        ui->grabWidthsAndThemes(QStringLiteral("desk"), QStringLiteral("orders"));

        // "Encaisser" sends once, however often it is pressed while it runs.
        server.reset();
        // A scripted success takes the place of the real payment and is held back, so that the
        // second click lands while the first request is still running.
        server.script("PATCH", "/vovad/menu/commandes/" + first + "/payer", 200, QJsonObject(), 1, 400);
        ui->click(QStringLiteral("commandeCard_0_encaisser"));
        ui->click(QStringLiteral("commandeCard_0_encaisser"));
        // Waits past the scripted delay of 400, leaving a second request time to show up before
        // the count.
        QTest::qWait(600);
        // The takeaway order was also paid through a "/payer" path, but before the reset, so the
        // count covers only the two clicks on card 0.
        QCOMPARE(server.requests("/payer").size(), 1);
        // The card says it was cashed, then offers its actions again: the
        // back end, scripted here, did not keep the payment.
        QTRY_VERIFY(ui->isShown(QStringLiteral("commandeCard_0_issue")));
        QCOMPARE(textOf(QStringLiteral("commandeCard_0_issue")), QStringLiteral("Payé"));
        // QTRY_VERIFY gives up after five seconds by default; the card keeps its outcome on show
        // before its actions return, so this wait may take up to twenty.
        QTRY_VERIFY_WITH_TIMEOUT(ui->isShown(QStringLiteral("commandeCard_0_statuts")), 20000);

        // A refusal is told and the list stays.
        server.script("PATCH", "/vovad/menu/commandes/" + first + "/statut", 409,
                      QJsonObject{{"message", "Commande déjà payée"}});
        ui->click(QStringLiteral("commandeCard_0_statuts"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("commandeCard_0_statut_ANNULEE")));
        ui->tap(QStringLiteral("commandeCard_0_statut_ANNULEE"));
        // The text joins the scripted status, 409, with the "message" of the scripted body.
        QTRY_VERIFY(ui->anyText(QStringLiteral("Échec : ApiException(409): Commande déjà payée")));
        QVERIFY(ui->isShown(QStringLiteral("commandeCard_2")));

        // Cancelled for real: it leaves the desk after the reload.
        ui->click(QStringLiteral("commandeCard_1_statuts"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("commandeCard_1_statut_ANNULEE")));
        ui->tap(QStringLiteral("commandeCard_1_statut_ANNULEE"));
        // The back end keeps a cancelled order in its place, so index 1 is still the delivery
        // after the change.
        QTRY_COMPARE(orders(espace).at(1).toObject().value("statut").toString(), QStringLiteral("ANNULEE"));
        // The takeaway order moves up from card 2 to card 1 once the delivery leaves, so
        // "commandeCard_1" may well be shown again. One of the two names being absent is enough to
        // tell that the list got shorter.
        QTRY_VERIFY(!ui->isShown(QStringLiteral("commandeCard_1")) ||
                    !ui->isShown(QStringLiteral("commandeCard_2")));
    }

    // Every card's controls, and the desk's, give a screen reader a name.
    void everyControlHasAName() {
        // Needs the orders left in `espace` by cardsCashingAndCancelling: run alone, this function
        // has no card 0 to wait for.
        open(espace);
        QTRY_VERIFY(ui->isShown(QStringLiteral("commandeCard_0")));
        const QStringList faults = readerFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // A rental moves one step per press, shown as soon as the back end answers.
    void rentalSteps() {
        const QString space = server.call("POST", QStringLiteral("/vovad/espaces"), {{"nom", "Salle"}}, token)
                                  .body.toObject()
                                  .value("id")
                                  .toString();
        // Noon UTC keeps the event on 1 May from UTC-12 to UTC+11, so "01/05/2026" holds whether
        // or not the desk converts it to local time.
        const QString id =
            place({{"estLocation", true},
                   {"cautionTotal", 20000},
                   {"dateEvenement", "2026-05-01T12:00:00Z"},
                   {"lignes", QJsonArray{QJsonObject{{"nomProduit", "Chaises"}, {"prixUnitaire", 500}}}}},
                  space)
                .value("id")
                .toString();
        open(space);
        QTRY_VERIFY(ui->isShown(QStringLiteral("commandeCard_0_location")));
        for (const QString &text :
             {QStringLiteral("Location · 01/05/2026"), QStringLiteral("Caution ") + Formats::money(20000),
              QStringLiteral("Statut : Réservé"), QStringLiteral("→ Livré")})
            QTRY_VERIFY2(ui->showsText(text), qPrintable(text));
        ui->grabWidthsAndThemes(QStringLiteral("desk"), QStringLiteral("rental"));
        // The button names the step that comes next, not the current one. The first press makes
        // the rental "Livré" and the button turns to "→ Récupéré"; the second makes it "Récupéré"
        // and the button turns to "→ Caution rendue". Waiting for the new label keeps each press
        // on an updated card.
        for (const char *next : {"→ Récupéré", "→ Caution rendue"}) {
            ui->click(QStringLiteral("commandeCard_0_etapeSuivante"));
            QTRY_VERIFY2(ui->showsText(QString::fromUtf8(next)), next);
        }
        // The third press reaches the last step, after which there is no next one and the button
        // goes.
        ui->click(QStringLiteral("commandeCard_0_etapeSuivante"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Statut : Caution rendue")));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("commandeCard_0_etapeSuivante")));
        QCOMPARE(orders(space).first().toObject().value("statutLocation").toString(),
                 QStringLiteral("CAUTION_RENDUE"));
        // Three presses, three requests: no step was sent twice or skipped. The rental's id in the
        // path keeps other requests out of the count.
        QCOMPARE(server.requests("/" + id + "/location").size(), 3);
    }

    // "Encaisser" whose answer never comes, the order paid on the back end:
    // the card says the outcome is unknown, offers nothing until the list
    // read again shows the order, then shows it paid.
    void aLostPaymentIsChecked() {
        const QString space =
            server.call("POST", QStringLiteral("/vovad/espaces"), {{"nom", "Comptoir"}}, token)
                .body.toObject()
                .value("id")
                .toString();
        // Kept whole: the id makes the path to cash it, and the reference is expected in the
        // message at the end.
        const QJsonObject order = place(
            {{"lignes", QJsonArray{QJsonObject{{"nomProduit", "Alloco"}, {"prixUnitaire", 1000}}}}}, space);
        const QString path = "/vovad/menu/commandes/" + order.value("id").toString() + "/payer";
        open(space);
        QTRY_VERIFY(ui->isShown(QStringLiteral("commandeCard_0_encaisser")));
        server.reset();
        // The back end carries out the payment but its answer is dropped, several times over, so
        // that the copies the network layer sends again can go unanswered too.
        server.loseAnswer("PATCH", path, 5);
        ui->click(QStringLiteral("commandeCard_0_encaisser"));
        // The resends and the reading of the list come before the paid card, hence the longer
        // wait.
        QTRY_VERIFY_WITH_TIMEOUT(ui->isShown(QStringLiteral("commandePayee")), 20000);
        QTRY_VERIFY(ui->anyText(QStringLiteral("Vérifié : ") + order.value("reference").toString() +
                                QStringLiteral(" est « Payé ».")));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("commandeCard_0_encaisser")));
        ui->grabWidthsAndThemes(QStringLiteral("desk"), QStringLiteral("verifie"));
    }

    // Taps go on where the first card's "Encaisser" was, after it or after
    // the card's order was cancelled from its menu: they reach no other
    // order, and the change goes once (a copy the network stack sends again
    // carries its key). The card stays where it is, saying what was done,
    // and the list moves after.
    void aSecondTapReachesNoOtherOrder_data() {
        QTest::addColumn<QString>("statut"); // "" for "Encaisser"
        // With an answer lost, copies of the same request are allowed; without, exactly one
        // request may go.
        QTest::addColumn<bool>("lost");
        QTest::addColumn<QString>("done");
        QTest::newRow("Encaisser") << "" << false << "Payé";
        QTest::newRow("Encaisser, answer lost") << "" << true << "Payé";
        QTest::newRow("cancelled") << "ANNULEE" << false << "Annulée";
        QTest::newRow("cancelled, answer lost") << "ANNULEE" << true << "Annulée";
    }
    void aSecondTapReachesNoOtherOrder() {
        QFETCH(QString, statut);
        QFETCH(bool, lost);
        QFETCH(QString, done);
        const QString space = newSpace(QStringLiteral("Maquis du carrefour"));
        const QJsonArray lignes{QJsonObject{{"nomProduit", "Alloco"}, {"prixUnitaire", 1000}}};
        const QString first = place({{"lignes", lignes}}, space).value("id").toString();
        // Same contents as the first order, so the two cards are alike: if the first one left at
        // once, the second's "Encaisser" would slide under the finger.
        const QString second = place({{"lignes", lignes}}, space).value("id").toString();
        open(space);
        QTRY_VERIFY(ui->isShown(QStringLiteral("commandeCard_1_encaisser")));
        QVERIFY(ui->waitUntilStill(QStringLiteral("commandeCard_0_encaisser")));
        // Taken once, before anything is pressed: the taps must keep to this spot even when the
        // cards change or move.
        const QPoint spot = centreOf(QStringLiteral("commandeCard_0_encaisser"));
        const QString path = "/vovad/menu/commandes/" + first + (statut.isEmpty() ? "/payer" : "/statut");
        server.reset();
        if (lost)
            server.loseAnswer("PATCH", path, 5);
        if (!statut.isEmpty()) {
            ui->click(QStringLiteral("commandeCard_0_statuts"));
            QTRY_VERIFY(ui->anyItem(QStringLiteral("commandeCard_0_statut_") + statut));
            // The cancellation is sent here, so every tap in the loop below is one too many. For
            // "Encaisser" nothing has been sent yet, and the loop's first tap is the cashing
            // itself.
            ui->tap(QStringLiteral("commandeCard_0_statut_") + statut);
        }
        QElapsedTimer tapping;
        tapping.start();
        // At 60 ms apart, 1500 ms allow at most 25 taps, which cover the time the request runs and
        // the moment after its answer.
        while (tapping.elapsed() < 1500) {
            QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, spot);
            QTest::qWait(60); // the finger's pace
        }

        QTRY_COMPARE(stored(space, first).value("statut").toString(),
                     statut.isEmpty() ? QStringLiteral("PAYEE") : statut);
        // Only PATCH requests change an order here; the desk's reads of the list are left aside.
        QList<QJsonObject> writes;
        for (const QJsonObject &request : server.requests())
            if (request.value("method").toString() == u"PATCH")
                writes << request;
        QVERIFY(!writes.isEmpty());
        const QString key = writes.first().value("idempotencyKey").toString();
        QVERIFY(!key.isEmpty());
        // Two ways to go wrong are told apart: a tap that reached the second order would show
        // another path, and a second change to the first order would carry a new key. A resent
        // copy has both the same.
        for (const QJsonObject &write : writes) {
            QVERIFY2(write.value("path").toString().endsWith(path),
                     qPrintable(write.value("path").toString()));
            QCOMPARE(write.value("idempotencyKey").toString(), key);
        }
        if (!lost)
            QCOMPARE(writes.size(), 1);
        QCOMPARE(stored(space, first).value("statut").toString(),
                 statut.isEmpty() ? QStringLiteral("PAYEE") : statut);
        // The second order must be as it was placed, waiting and unpaid.
        QCOMPARE(stored(space, second).value("statut").toString(), QStringLiteral("EN_ATTENTE"));
        QCOMPARE(stored(space, second).value("payee").toBool(), false);
        // Under the finger, the card acted on, saying what was done.
        QTRY_VERIFY(ui->isShown(QStringLiteral("commandeCard_0_issue")));
        QCOMPARE(textOf(QStringLiteral("commandeCard_0_issue")), done);
        QVERIFY(!ui->isShown(QStringLiteral("commandeCard_0_encaisser")));
        ui->grab(QStringLiteral("desk-tenue-") +
                 (statut.isEmpty() ? QStringLiteral("payee") : statut.toLower()));

        // Then the list shows the orders as they are.
        if (statut.isEmpty()) {
            // A paid order stays on the desk, so the second order is still card 1 and can still be
            // cashed.
            QTRY_VERIFY_WITH_TIMEOUT(ui->isShown(QStringLiteral("commandePayee")), 20000);
            QTRY_VERIFY(ui->isShown(QStringLiteral("commandeCard_1_encaisser")));
        } else {
            // A cancelled order leaves the desk, so card 1 disappears and the second order becomes
            // card 0.
            QTRY_VERIFY_WITH_TIMEOUT(!ui->isShown(QStringLiteral("commandeCard_1")), 20000);
            QTRY_VERIFY(ui->isShown(QStringLiteral("commandeCard_0_encaisser")));
        }
        // Counted again now that the list has been reloaded: nothing more was sent for this order
        // in the meantime.
        QCOMPARE(server.requests(path).size(), writes.size());
    }

    // The desk's back keys work whatever took the keyboard.
    void altLeftLeavesAfterAClick_data() {
        QTest::addColumn<QString>("clicked");
        QTest::newRow("the status menu, closed") << "commandeCard_0_statuts";
        QTest::newRow("the summary, closed") << "recapButton";
        QTest::newRow("Encaisser") << "commandeCard_0_encaisser";
    }
    void altLeftLeavesAfterAClick() {
        QFETCH(QString, clicked);
        const QString space = newSpace(QStringLiteral("Buvette"));
        place({{"lignes", QJsonArray{QJsonObject{{"nomProduit", "Bissap"}, {"prixUnitaire", 500}}}}}, space);
        open(space);
        QTRY_VERIFY(ui->isShown(clicked));
        QVERIFY(ui->waitUntilStill(clicked));
        ui->click(clicked);
        // What it opened is closed first: Escape closes it, not the desk.
        const QString opened = clicked == u"recapButton"              ? QStringLiteral("Par table")
                               : clicked == u"commandeCard_0_statuts" ? QStringLiteral("Annulée")
                                                                      : QString();
        // `opened` is a text that shows only while the menu or the summary is open. It is empty
        // for "Encaisser", which opens nothing, and Alt+Left then follows the click directly.
        if (!opened.isEmpty()) {
            QTRY_VERIFY(ui->anyText(opened));
            QTest::keyClick(view.get(), Qt::Key_Escape);
            // Waits until the popup has gone, so that Alt+Left is pressed on the desk and not on a
            // popup still closing.
            QTRY_VERIFY(!ui->anyText(opened));
            QVERIFY(ui->isShown(QStringLiteral("menuCommandesScreen")));
        }
        QTest::keyClick(view.get(), Qt::Key_Left, Qt::AltModifier);
        QTRY_VERIFY(!ui->isShown(QStringLiteral("menuCommandesScreen")));
    }

    // "Table 7" is the order cardsCashingAndCancelling placed in `espace`; this function places
    // none itself.
    void daySummary() {
        open(espace);
        ui->click(QStringLiteral("recapButton"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Récap du jour")));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Par table")));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Table 7")));
        ui->grab(QStringLiteral("desk-recap-1280"));
        QTest::keyClick(view.get(), Qt::Key_Escape);
    }

    void anEmptyDesk() {
        const QString other =
            server.call("POST", QStringLiteral("/vovad/espaces"), {{"nom", "Terrasse"}}, token)
                .body.toObject()
                .value("id")
                .toString();
        // An order with nothing but its space, cancelled next: the back end's list then holds one
        // order while the desk has none to show, which must still give the empty message.
        const QString only = place({}, other).value("id").toString();
        server.call("PATCH", "/vovad/menu/commandes/" + only + "/statut", {{"statut", "ANNULEE"}}, token);
        open(other);
        QTRY_VERIFY(ui->isShown(QStringLiteral("commandesVide")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Aucune commande pour le moment.")));
    }
};

// The class uses Q_OBJECT inside a .cpp, so the .moc include has to follow; without it the test
// would not link.
QTEST_MAIN(MenuCommandesScreenTest)
#include "tst_menu_commandes_screen.moc"
