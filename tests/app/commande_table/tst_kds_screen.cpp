#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickView>
#include <QTest>

#include "core/navigation/navigator.h"
#include "fake_plugins.h"
#include "features/commande_table/data/kds_model.h"
#include "screen_test.h"
#include "test_server.h"

// The kitchen display driven like a cook would, on orders placed on the
// local back end as the public menu places them: empty, a few, a busy night.
class KdsScreenTest : public ScreenTest {
    Q_OBJECT
    const QString espace = QStringLiteral("espace-cuisine");

    void open(const QString &space = {}) {
        if (ui->isShown(QStringLiteral("kdsScreen"))) {
            Navigator::instance()->pop();
            QTRY_VERIFY(!ui->isShown(QStringLiteral("kdsScreen")));
        }
        const QVariantMap properties{{"espaceId", space.isEmpty() ? espace : space},
                                     {"espaceNom", "Maquis Chez Awa"}};
        Navigator::instance()->push(QStringLiteral("KdsScreen"), properties);
        QTRY_VERIFY(ui->isShown(QStringLiteral("kdsScreen")));
        // The pointer off the back button: its tooltip would cover the chips.
        QTest::mouseMove(view.get(), QPoint(view->width() / 2, 28));
    }
    QString place(const QJsonObject &extra, const QString &space = {}) {
        QJsonObject body = extra;
        body.insert("espaceId", space.isEmpty() ? espace : space);
        const auto answer = server.call("POST", QStringLiteral("/_test/menu/commandes"), body, token);
        return answer.body.toObject().value("id").toString();
    }
    QString statutOnServer(const QString &id) {
        for (const QJsonValue &o :
             server.call("GET", QStringLiteral("/vovad/menu/commandes"), {}, token).body.toArray())
            if (o.toObject().value("id").toString() == id)
                return o.toObject().value("statut").toString();
        return {};
    }
    KdsModel *kds() const { return ui->item(QStringLiteral("kdsScreen"))->findChild<KdsModel *>(); }
    void shoot(const QString &name) { ui->grabWidthsAndThemes(QStringLiteral("kds"), name); }
    QPoint centreOf(const QString &name) const {
        QQuickItem *item = ui->found(name);
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    // A cook's finger on one spot for a second and a half: a double-tap,
    // then taps again because nothing seemed to happen.
    void tapOnAndOn(const QPoint &spot) {
        QElapsedTimer tapping;
        tapping.start();
        while (tapping.elapsed() < 1500) {
            QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, spot);
            QTest::qWait(60); // the finger's pace
        }
    }

  public:
    KdsScreenTest() : ScreenTest(QStringLiteral("kds")) {}

  private slots:
    void initTestCase() { QVERIFY2(startSignedIn(), qPrintable(failure)); }

    // Every function starts on the main screen, no page above it, however
    // the one before ended; each opens the display anew.
    void init() { QVERIFY2(backTo(QStringLiteral("mainScreen")), qPrintable(failure)); }

    void nothingToPrepare() {
        open();
        QTRY_VERIFY(ui->isShown(QStringLiteral("kdsVide")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Aucune commande à préparer")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("0 à préparer")));
        shoot(QStringLiteral("0"));
    }

    void aFewOrdersMovedAlong() {
        const QJsonArray lignes{QJsonObject{{"nomProduit", "Garba"},
                                            {"quantite", 2},
                                            {"prixUnitaire", 1500},
                                            {"optionsTexte", "Piment : fort"},
                                            {"note", "sans oignon"}},
                                QJsonObject{{"nomProduit", "Bissap"}, {"prixUnitaire", 500}}};
        const QString first = place({{"table", QJsonObject{{"numero", 7}}}, {"lignes", lignes}});
        place({{"modeRetrait", "A_EMPORTER"}, {"lignes", lignes}, {"note", "Client pressé"}});
        place({{"modeRetrait", "LIVRAISON"}, {"lignes", lignes}, {"fraisLivraison", 1000}});
        place({{"lignes", lignes}, {"statut", "EN_PREPARATION"}});
        place({{"lignes", lignes}, {"clientNom", "<b>Awa</b>"}});
        place({{"lignes", lignes}, {"statut", "SERVIE"}});
        open();
        QTRY_VERIFY(ui->showsText(QStringLiteral("5 à préparer")));
        shoot(QStringLiteral("5"));
        for (const char *text :
             {"Table 7", "À emporter", "Livraison", "Toutes (5)", "Sur place (3)", "Livraison (1)",
              "Piment : fort", "📝 sans oignon", "📝 Client pressé", "Prête"})
            QTRY_VERIFY2(ui->showsText(QString::fromUtf8(text)), text);

        // The oldest order comes first: "Commencer" moves it to the kitchen.
        ui->click(QStringLiteral("kdsCarte_0_action"));
        QTRY_COMPARE(server.call("GET", QStringLiteral("/vovad/menu/commandes?espaceId=") + espace, {}, token)
                         .body.toArray()
                         .first()
                         .toObject()
                         .value("statut")
                         .toString(),
                     QStringLiteral("EN_PREPARATION"));
        QCOMPARE(server.call("GET", QStringLiteral("/vovad/menu/commandes?espaceId=") + espace, {}, token)
                     .body.toArray()
                     .first()
                     .toObject()
                     .value("id")
                     .toString(),
                 first);
        // Read again at once, the card now offers "Prête".
        QTRY_COMPARE(ui->found(QStringLiteral("kdsCarte_0_action"))->property("text").toString(),
                     QStringLiteral("Prête"));

        ui->click(QStringLiteral("kdsFiltre_LIVRAISON"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("1 à préparer")));
        QVERIFY(ui->showsText(QStringLiteral("Toutes (5)")));
        // One chip on at a time, however they were tapped.
        ui->click(QStringLiteral("kdsFiltre_ALL"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("5 à préparer")));
        for (const char *filtre : {"ALL", "SUR_PLACE", "A_EMPORTER", "LIVRAISON"})
            QVERIFY2(ui->item(QStringLiteral("kdsFiltre_") + QLatin1String(filtre))
                             ->property("checked")
                             .toBool() == (qstrcmp(filtre, "ALL") == 0),
                     filtre);
    }

    // Every card's controls, and the screen's, give a screen reader a name.
    void everyControlHasAName() {
        open();
        QTRY_VERIFY(ui->isShown(QStringLiteral("kdsCarte_0_action")));
        const QStringList faults = readerFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // A read that fails keeps the cards the last one showed, the count with
    // them, and says why above them.
    void aFailedReadKeepsTheCards() {
        open();
        QTRY_VERIFY(ui->showsText(QStringLiteral("5 à préparer")));
        server.script("GET", "/vovad/menu/commandes", 500, QJsonObject{{"message", "Panne du serveur"}});
        kds()->actualiser();
        QTRY_VERIFY(ui->showsText(QStringLiteral("Erreur : ApiException(500): Panne du serveur")));
        QVERIFY(ui->isShown(QStringLiteral("kdsCarte_0")));
        QVERIFY(ui->showsText(QStringLiteral("5 à préparer")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("kdsBandeau")));
        shoot(QStringLiteral("erreur"));
        // The next read that works takes the failure away.
        kds()->actualiser();
        QTRY_VERIFY(!ui->isShown(QStringLiteral("kdsBandeau")));
        QVERIFY(ui->isShown(QStringLiteral("kdsCarte_0")));
    }

    // "Prête" whose answer never comes: the back end served the order. The
    // card stays under the finger and says what the order became, so a
    // second tap on the same spot serves nothing else.
    void aLostAnswerMovesNothing() {
        const QString space = QStringLiteral("espace-perte");
        const QString first = place({{"statut", "EN_PREPARATION"}}, space);
        const QString second = place({{"statut", "EN_PREPARATION"}}, space);
        for (const QString &id : {first, second})
            server.call("PATCH", "/vovad/menu/commandes/" + id + "/statut", {{"statut", "EN_PREPARATION"}},
                        token);
        open(space);
        QTRY_VERIFY(ui->showsText(QStringLiteral("2 à préparer")));
        // The cards are made anew as the list reads the orders: read by name each time.
        QTRY_COMPARE(textOf(QStringLiteral("kdsCarte_0_action")), QStringLiteral("Prête"));
        server.loseAnswer("PATCH", "/vovad/menu/commandes/" + first + "/statut", 5);
        QQuickItem *action = ui->item(QStringLiteral("kdsCarte_0_action"));
        const QPoint spot = action->mapToScene(QPointF(action->width() / 2, action->height() / 2)).toPoint();
        ui->click(QStringLiteral("kdsCarte_0_action"));
        QTRY_COMPARE_WITH_TIMEOUT(statutOnServer(first), QStringLiteral("SERVIE"), 20000);
        // Read again, the card says what became of its order, where it was.
        QTRY_VERIFY_WITH_TIMEOUT(ui->isShown(QStringLiteral("kdsCarte_0_issue")), 20000);
        QCOMPARE(ui->item(QStringLiteral("kdsCarte_0_issue"))->property("text").toString(),
                 QStringLiteral("Servie"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("1 à préparer")));
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, spot);
        shoot(QStringLiteral("partie"));
        QCOMPARE(statutOnServer(second), QStringLiteral("EN_PREPARATION"));
        // Then the list shows the back end's orders as they are.
        QTRY_VERIFY_WITH_TIMEOUT(!ui->isShown(QStringLiteral("kdsCarte_1")), 20000);
        QTRY_COMPARE(ui->item(QStringLiteral("kdsCarte_0_action"))->property("text").toString(),
                     QStringLiteral("Prête"));
    }

    // Taps go on where "Prête" or "Commencer" was: they reach no other
    // order, nor the "Prête" that follows "Commencer", and the change goes
    // once (a copy the network stack sends again carries its key). The card
    // stays where it is, saying what was done, and the grid moves after.
    void aSecondTapReachesNoOtherOrder_data() {
        QTest::addColumn<QString>("statut"); // both orders'
        QTest::addColumn<bool>("lost");
        QTest::addColumn<QString>("made");
        QTest::addColumn<QString>("done");
        QTest::newRow("Prête") << "EN_PREPARATION" << false << "SERVIE"
                               << "Servie";
        QTest::newRow("Prête, answer lost") << "EN_PREPARATION" << true << "SERVIE"
                                            << "Servie";
        QTest::newRow("Commencer") << "EN_ATTENTE" << false << "EN_PREPARATION"
                                   << "En préparation";
        QTest::newRow("Commencer, answer lost") << "EN_ATTENTE" << true << "EN_PREPARATION"
                                                << "En préparation";
    }
    void aSecondTapReachesNoOtherOrder() {
        QFETCH(QString, statut);
        QFETCH(bool, lost);
        QFETCH(QString, made);
        QFETCH(QString, done);
        static int spaces = 0;
        const QString space = QStringLiteral("espace-doigt-%1").arg(++spaces);
        const QJsonArray lignes{
            QJsonObject{{"nomProduit", "Garba"}, {"quantite", 2}, {"prixUnitaire", 1500}}};
        QStringList ids;
        for (int i = 0; i < 2; ++i) {
            ids << place({{"lignes", lignes}}, space);
            server.call("PATCH", "/vovad/menu/commandes/" + ids.last() + "/statut", {{"statut", statut}},
                        token);
        }
        open(space);
        QTRY_VERIFY(ui->showsText(QStringLiteral("2 à préparer")));
        QTRY_COMPARE(textOf(QStringLiteral("kdsCarte_0_action")),
                     statut == u"EN_ATTENTE" ? QStringLiteral("Commencer") : QStringLiteral("Prête"));
        QVERIFY(ui->waitUntilStill(QStringLiteral("kdsCarte_0_action")));
        const QString path = "/vovad/menu/commandes/" + ids.first() + "/statut";
        server.reset();
        if (lost)
            server.loseAnswer("PATCH", path, 5);
        tapOnAndOn(centreOf(QStringLiteral("kdsCarte_0_action")));

        QTRY_VERIFY(!server.requests("/statut").isEmpty());
        QTRY_COMPARE(statutOnServer(ids.first()), made);
        const QList<QJsonObject> sent = server.requests("/statut");
        QVERIFY(!sent.isEmpty());
        const QString key = sent.first().value("idempotencyKey").toString();
        QVERIFY(!key.isEmpty());
        for (const QJsonObject &request : sent) {
            QVERIFY2(request.value("path").toString().endsWith(path),
                     qPrintable(request.value("path").toString()));
            QCOMPARE(request.value("idempotencyKey").toString(), key);
        }
        if (!lost)
            QCOMPARE(sent.size(), 1);
        QCOMPARE(statutOnServer(ids.first()), made);
        QCOMPARE(statutOnServer(ids.last()), statut);
        // Where the finger is, the card acted on, saying what was done.
        QTRY_VERIFY(ui->isShown(QStringLiteral("kdsCarte_0_issue")));
        QCOMPARE(textOf(QStringLiteral("kdsCarte_0_issue")), done);
        QVERIFY(!ui->isShown(QStringLiteral("kdsCarte_0_action")));
        QCOMPARE(kds()->commandes()->get(0).value("commandeId").toString(), ids.first());
        ui->grab(QStringLiteral("kds-tenue-") + made.toLower());

        // Then the grid shows the orders as they are.
        if (made == u"SERVIE") {
            QTRY_VERIFY_WITH_TIMEOUT(!ui->isShown(QStringLiteral("kdsCarte_1")), 20000);
            QCOMPARE(kds()->commandes()->get(0).value("commandeId").toString(), ids.last());
            QTRY_VERIFY(ui->showsText(QStringLiteral("1 à préparer")));
            QTRY_COMPARE(textOf(QStringLiteral("kdsCarte_0_action")), QStringLiteral("Prête"));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(ui->isShown(QStringLiteral("kdsCarte_0_action")), 20000);
            QTRY_COMPARE(textOf(QStringLiteral("kdsCarte_0_action")), QStringLiteral("Prête"));
            QCOMPARE(kds()->commandes()->get(0).value("commandeId").toString(), ids.first());
        }
        QCOMPARE(server.requests("/statut").size(), sent.size());
        QCOMPARE(statutOnServer(ids.last()), statut);
    }

    // The screen's back keys work whatever took the keyboard: a chip, a
    // card's button, also once the grid's current card is no longer the
    // first (another filter and back).
    void altLeftLeavesAfterAClick_data() {
        QTest::addColumn<QStringList>("clicks");
        QTest::newRow("a chip") << QStringList{"kdsFiltre_A_EMPORTER"};
        QTest::newRow("Commencer") << QStringList{"kdsCarte_0_action"};
        QTest::newRow("another filter and back, then a card's ticket")
            << QStringList{"kdsFiltre_LIVRAISON", "kdsFiltre_ALL", "kdsCarte_0_imprimer"};
        QTest::newRow("another filter and back, then a card's action")
            << QStringList{"kdsFiltre_LIVRAISON", "kdsFiltre_ALL", "kdsCarte_0_action"};
    }
    void altLeftLeavesAfterAClick() {
        QFETCH(QStringList, clicks);
        const QString space = QStringLiteral("espace-retour");
        place({}, space);
        place({{"modeRetrait", "LIVRAISON"}}, space);
        KdsModel::setImprimante([](QByteArray, QString) -> QCoro::Task<bool> { co_return false; });
        open(space);
        for (const QString &clicked : clicks) {
            QTRY_VERIFY(ui->isShown(clicked));
            QVERIFY(ui->waitUntilStill(clicked));
            ui->click(clicked);
        }
        QTest::keyClick(view.get(), Qt::Key_Left, Qt::AltModifier);
        QTRY_VERIFY(!ui->isShown(QStringLiteral("kdsScreen")));
        KdsModel::setImprimante({});
    }

    // The hub of a space: its menu link, and the kitchen display one tap away.
    void theHubLeadsToTheKitchen() {
        const QString space =
            server.call("POST", QStringLiteral("/vovad/espaces"), {{"nom", "Maquis Chez Awa"}}, token)
                .body.toObject()
                .value("id")
                .toString();
        QVERIFY(!space.isEmpty());
        if (ui->isShown(QStringLiteral("kdsScreen")))
            Navigator::instance()->pop();
        const QVariantMap properties{{"espaceId", space}, {"espaceNom", "Maquis Chez Awa"}};
        Navigator::instance()->push(QStringLiteral("MenuHubScreen"), properties);
        QTRY_VERIFY(ui->isShown(QStringLiteral("menuHubScreen")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("menuLinkButton")));
        QTRY_VERIFY(ui->found(QStringLiteral("menuLinkButton"))->isEnabled());
        for (const char *text : {"Commande à table", "Menu digital scannable à table", "Lien de mon menu",
                                 "Écran cuisine", "Commandes à préparer en temps réel + bip"})
            QTRY_VERIFY2(ui->showsText(QString::fromUtf8(text)), text);
        ui->grabWidthsAndThemes(QStringLiteral("menu-hub"), QStringLiteral("hub"));
        ui->click(QStringLiteral("menuHubTile_3"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("kdsScreen")));
        Navigator::instance()->pop();
        QTRY_VERIFY(ui->isShown(QStringLiteral("menuHubScreen")));
        Navigator::instance()->pop();
    }

    void aBusyNight() {
        const QJsonArray lignes{
            QJsonObject{{"nomProduit", "Poulet braisé"}, {"prixUnitaire", 4000}},
            QJsonObject{{"nomProduit", "Attiéké"}, {"quantite", 2}, {"prixUnitaire", 500}}};
        for (int i = 0; i < 55; ++i)
            place({{"table", QJsonObject{{"numero", i % 20 + 1}}}, {"lignes", lignes}});
        open();
        QTRY_VERIFY(ui->showsText(QStringLiteral("60 à préparer")));
        shoot(QStringLiteral("60"));
    }
};

QTEST_MAIN(KdsScreenTest)
#include "tst_kds_screen.moc"
