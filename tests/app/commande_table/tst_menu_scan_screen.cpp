#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QQuickView>
#include <QTest>

#include "core/navigation/navigator.h"
#include "core/theme/formats.h"
#include "fake_plugins.h"
#include "features/commande_table/data/menu_scan.h"
#include "screen_test.h"
#include "test_server.h"

// The waiter's table scanner and table view against the local back end:
// the token a code names (and the ones refused before any request), a
// table's orders with what is left to pay, settling the table, and a
// failed settling that says why.
class MenuScanScreenTest : public ScreenTest {
    Q_OBJECT
    QString espace;
    QJsonObject table; // {id, numero, menuUrl}

    QString tableToken() const { return table.value("menuUrl").toString().section(u'/', -1); }
    QJsonObject place(const QJsonObject &extra) {
        QJsonObject body = extra;
        body.insert("tableToken", tableToken());
        return server.call("POST", QStringLiteral("/_test/menu/commandes"), body, token).body.toObject();
    }
    void openScanner() {
        while (!ui->isShown(QStringLiteral("mainScreen"))) {
            Navigator::instance()->pop();
            QTest::qWait(50);
        }
        // The screens left are gone before the new scanner's fields are sought.
        QTRY_VERIFY(!ui->item(QStringLiteral("scanSubmitButton")));
        Navigator::instance()->push(QStringLiteral("MenuScanScreen"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("menuScanScreen")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("scanManualPanel"))); // no camera offscreen
    }
    void scan(const QString &text) {
        setField(QStringLiteral("scanCodeField"), text);
        ui->click(QStringLiteral("scanSubmitButton"));
    }

  public:
    MenuScanScreenTest() : ScreenTest(QStringLiteral("menuscan")) {}

  private slots:
    void initTestCase() {
        QVERIFY2(prepareSignedIn(), qPrintable(failure));
        espace = addSpace({{"nom", "Maquis"}});
        QVERIFY2(!espace.isEmpty(), qPrintable(failure));
        const QJsonArray tables = server
                                      .call("POST", QStringLiteral("/vovad/menu/tables"),
                                            {{"espaceId", espace}, {"count", 3}}, token)
                                      .body.toArray();
        table = tables.at(1).toObject();
        QVERIFY(!tableToken().isEmpty());
        QVERIFY2(openApp(QStringLiteral("mainScreen")), qPrintable(failure));
    }

    // Every function starts on the main screen, no page above it and no
    // dialog open, however the one before ended.
    void init() { QVERIFY2(backTo(QStringLiteral("mainScreen")), qPrintable(failure)); }

    void theTokenACodeNames() {
        struct Case {
            const char *text;
            const char *jeton; // nullptr: none
            bool refused;      // none, with the French reason
        };
        const Case cases[] = {
            {"https://zelka.ci/menu/abc123", "abc123", false},
            {"https://zelka.ci/menu/abc123/", "abc123", false},
            {"https://zelka.ci/menu/abc123?x=1#top", "abc123", false},
            {"https://zelka.ci/menu/abc123#top?x=1", "abc123", false},
            {"  abc123 \n", "abc123", false},
            {"https://zelka.ci/menu/", nullptr, false},
            {"https://zelka.ci/menu/?x=1", nullptr, false},
            {"https://zelka.ci/menu//", nullptr, false},
            {"ZELKA_TABLE_4", nullptr, false},
            {"https://zelka.ci/carte/abc123", nullptr, false},
            {"   ", nullptr, false},
            // What would not stay one segment of the back end's path.
            {"https://zelka.ci/menu/abc123//", nullptr, true},
            {"https://zelka.ci/menu/a/b", nullptr, true},
            {"https://zelka.ci/menu/..", nullptr, true},
            {"https://zelka.ci/menu/../", nullptr, true},
            {"https://zelka.ci/menu/.", nullptr, true},
            {"https://zelka.ci/menu/..?x=1", nullptr, true},
            {"..", nullptr, true},
            {".", nullptr, true},
            {"a\\b", nullptr, true},
        };
        for (const Case &c : cases) {
            const JetonTable lu = MenuScanFlow::extraireJeton(QString::fromUtf8(c.text));
            QCOMPARE(lu.jeton.has_value(), c.jeton != nullptr);
            if (c.jeton)
                QCOMPARE(*lu.jeton, QString::fromUtf8(c.jeton));
            QVERIFY2(lu.refus.isEmpty() != c.refused, c.text);
        }
    }

    // A code held before the camera is reported again and again: its
    // message shows once, and the code is read again only once it is gone;
    // a later message keeps its own time.
    void aCodeHeldBeforeTheCamera() {
        MenuScanFlow flow;
        QList<std::function<void()>> pending;
        flow.setScheduler([&](int ms, std::function<void()> step) {
            QCOMPARE(ms, MenuScanFlow::kNonReconnuMs);
            pending << std::move(step);
        });
        const QVariantList carte{QStringLiteral("https://zelka.ci/carte/1")};
        for (int i = 0; i < 5; ++i)
            flow.onDetect(carte);
        QCOMPARE(flow.message(), QStringLiteral("QR non reconnu. Utilisez un QR de table Zelka Ridad."));
        QCOMPARE(pending.size(), 1);
        flow.onDetect(QVariantList{QVariant()}); // a code without text
        flow.onDetect({});
        QCOMPARE(pending.size(), 1);
        // Another code meanwhile: its own message and time.
        flow.onDetect(QVariantList{QStringLiteral("https://zelka.ci/menu/..")});
        QVERIFY(flow.message().startsWith(QStringLiteral("QR de table invalide")));
        QCOMPARE(pending.size(), 2);
        pending.takeFirst()(); // the first message's time: the second stays
        QVERIFY(flow.message().startsWith(QStringLiteral("QR de table invalide")));
        pending.takeFirst()();
        QCOMPARE(flow.message(), QString());
        flow.onDetect(carte);
        QCOMPARE(pending.size(), 1);
        QVERIFY(!flow.busy());
    }

    // What the table view shows of an answer: the back end's count of what
    // is left, the bar only while an order is unpaid, no settling without
    // a table.
    void whatTheViewShowsOfAnAnswer() {
        struct Case {
            const char *name;
            QVariantMap answer;
            const char *titre;
            bool bar;
            bool settles;
        };
        const QVariantMap paid{{"id", "c1"}, {"payee", true}, {"total", 1000}};
        const QVariantMap unpaid{{"id", "c2"}, {"total", 2500}};
        const QVariantMap t7{{"id", "t7"}, {"numero", 7}};
        const Case cases[] = {
            {"an unpaid order",
             {{"table", t7}, {"commandes", QVariantList{paid, unpaid}}, {"totalARegler", 900}},
             "Table 7",
             true,
             true},
            {"every order paid, whatever the count says",
             {{"table", t7}, {"commandes", QVariantList{paid}}, {"totalARegler", 500}},
             "Table 7",
             false,
             true},
            {"no orders", {{"table", t7}}, "Table 7", false, true},
            {"no table",
             {{"commandes", QVariantList{unpaid}}, {"totalARegler", 2500}},
             "Table —",
             true,
             false},
        };
        for (const Case &c : cases) {
            TableCommandesModel model;
            model.setDonnees(c.answer);
            QCOMPARE(model.titre(), QString::fromUtf8(c.titre));
            QVERIFY2(model.resteVisible() == c.bar, c.name);
            QVERIFY2(model.peutCloturer() == c.settles, c.name);
            QCOMPARE(model.cartes()->count(), c.answer.value("commandes").toList().size());
        }
        TableCommandesModel model;
        model.setDonnees({{"commandes", QVariantList{unpaid}}, {"totalARegler", 900}});
        QCOMPARE(model.reste(), Formats::money(900)); // never a sum made here
        model.cloturer();                             // without a table: nothing is sent
        QVERIFY(!model.busy());
    }

    // A refused token shows why and no request leaves; the same code is
    // read again only once its message is gone.
    void aRefusedTokenNeverReachesAPath() {
        openScanner();
        ui->grabWidthsAndThemes(QStringLiteral("menuscan"), QStringLiteral("scanner"));
        server.reset();
        scan(QStringLiteral("https://zelka.ci/menu/../"));
        QTRY_COMPARE(
            textOf(QStringLiteral("menuScanMessageText")),
            QStringLiteral("QR de table invalide : son code ne désigne aucune table. Utilisez un QR de "
                           "table Zelka Ridad."));
        ui->grabWidthsAndThemes(QStringLiteral("menuscan"), QStringLiteral("refused"));
        scan(QStringLiteral("https://zelka.ci/menu/a/b"));
        scan(QStringLiteral("ZELKA_TABLE_4"));
        QTRY_COMPARE(textOf(QStringLiteral("menuScanMessageText")),
                     QStringLiteral("QR non reconnu. Utilisez un QR de table Zelka Ridad."));
        QTest::qWait(300);
        QCOMPARE(server.requests(QStringLiteral("/scan/")).size(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(textOf(QStringLiteral("menuScanMessageText")),
                                  QStringLiteral("Placez le QR de la table dans le cadre"), 4000);

        // A token the back end does not know: told, and the scanner reads again.
        scan(QStringLiteral("https://zelka.ci/menu/inconnu"));
        QTRY_VERIFY(textOf(QStringLiteral("menuScanMessageText"))
                        .startsWith(QStringLiteral("Table introuvable : ApiException(404)")));
        QCOMPARE(server.requests(QStringLiteral("/scan/inconnu")).size(), 1);

        // Typed while another table is asked for, a code stays in its field
        // with the reason it waits, and is read once the answer shows.
        server.hold("GET", QStringLiteral("/vovad/menu/scan/lente"));
        scan(QStringLiteral("https://zelka.ci/menu/lente"));
        QTRY_VERIFY(shown(QStringLiteral("menuScanBusy")));
        scan(QStringLiteral("https://zelka.ci/menu/inconnu"));
        QTRY_VERIFY(shown(QStringLiteral("scanTypedWait")));
        QCOMPARE(textOf(QStringLiteral("scanTypedWait")),
                 QStringLiteral("Recherche de la table en cours : validez ce code une fois la réponse affichée."));
        QCOMPARE(textOf(QStringLiteral("scanCodeField")), QStringLiteral("https://zelka.ci/menu/inconnu"));
        ui->grabWidthsAndThemes(QStringLiteral("menuscan"), QStringLiteral("typed-waits"));
        QCOMPARE(server.release("GET", QStringLiteral("/vovad/menu/scan/lente")), 1);
        QTRY_VERIFY(!shown(QStringLiteral("scanTypedWait")));
        ui->click(QStringLiteral("scanSubmitButton"));
        QTRY_COMPARE(server.requests(QStringLiteral("/scan/inconnu")).size(), 2);
        QTRY_VERIFY(!shown(QStringLiteral("menuScanBusy")));
        QCOMPARE(textOf(QStringLiteral("scanCodeField")), QString());
        QVERIFY(textOf(QStringLiteral("menuScanMessageText")).startsWith(QStringLiteral("Table introuvable")));
    }

    void aTableSettledWithWhatIsLeftToPay() {
        const QJsonArray lignes{
            QJsonObject{{"nomProduit", "Garba"}, {"quantite", 2}, {"prixUnitaire", 1500}}};
        const QJsonArray biere{QJsonObject{{"nomProduit", "Bière"}, {"prixUnitaire", 1000}}};
        const QJsonObject garba = place({{"lignes", lignes}, {"clientNom", "Awa"}});
        place({{"lignes", biere}});
        const QString paid = place({{"lignes", biere}}).value("id").toString();
        server.call("PATCH", "/vovad/menu/commandes/" + paid + "/payer", {}, token);

        openScanner();
        scan(table.value("menuUrl").toString() + QStringLiteral("?src=qr"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("tableCommandesScreen")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Table 2")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("tableCommande_2")));
        // The back end's count: the paid order is not left to pay.
        QTRY_COMPARE(textOf(QStringLiteral("tableResteMontant")), Formats::money(4000));
        ui->grabWidthsAndThemes(QStringLiteral("menuscan"), QStringLiteral("table"));

        // A refused settling says why and keeps the table as it is.
        const QString tablePath = "/vovad/menu/tables/" + table.value("id").toString() + "/cloturer";
        server.script("PATCH", tablePath, 409, QJsonObject{{"message", "Caisse fermée"}});
        ui->click(QStringLiteral("encaisserTout"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Clôturer la table ?")));
        ui->tap(QStringLiteral("confirmButton"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Échec : ApiException(409): Caisse fermée")));
        QVERIFY(ui->isShown(QStringLiteral("tableReste")));
        QCOMPARE(textOf(QStringLiteral("tableResteMontant")), Formats::money(4000));
        // The message goes before the bar is pressed again.
        QTRY_VERIFY_WITH_TIMEOUT(!ui->anyText(QStringLiteral("Échec : ApiException(409): Caisse fermée")),
                                 8000);

        // "Encaisser" on a card whose answer never comes, the order paid on
        // the back end: the table is read again before the card offers
        // anything, and the other cards stay the ones they were.
        server.loseAnswer("PATCH", "/vovad/menu/commandes/" + garba.value("id").toString() + "/payer", 5);
        const QPointer<QQuickItem> other = ui->item(QStringLiteral("tableCommande_1"));
        ui->click(QStringLiteral("tableCommande_0_encaisser"));
        QTRY_VERIFY_WITH_TIMEOUT(ui->anyText(QStringLiteral("Vérifié : ") + garba.value("reference").toString() +
                                             QStringLiteral(" est « Payé ».")),
                                 20000);
        QTRY_COMPARE(textOf(QStringLiteral("tableResteMontant")), Formats::money(1000));
        QVERIFY(other);

        // Cancelled: nothing sent. Confirmed: paid, freed, the bar gone.
        server.reset();
        ui->click(QStringLiteral("encaisserTout"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("cancelButton")));
        ui->tap(QStringLiteral("cancelButton"));
        QTest::qWait(300);
        QCOMPARE(server.requests(QStringLiteral("/cloturer")).size(), 0);
        ui->click(QStringLiteral("encaisserTout"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("confirmButton")));
        ui->tap(QStringLiteral("confirmButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("tableVide")));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("tableReste")));
        QCOMPARE(server.requests(QStringLiteral("/cloturer")).size(), 1);
        const QJsonObject after =
            server.call("GET", "/vovad/menu/scan/" + tableToken(), {}, token).body.toObject();
        QCOMPARE(after.value("totalARegler").toDouble(), 0.0);
        QCOMPARE(after.value("commandes").toArray().size(), 0);
        const QJsonArray all =
            server.call("GET", "/vovad/menu/commandes?espaceId=" + espace, {}, token).body.toArray();
        for (const QJsonValue &order : all)
            QVERIFY(order.toObject().value("payee").toBool());
        ui->grabWidthsAndThemes(QStringLiteral("menuscan"), QStringLiteral("settled"));

        // Back on the scanner, which reads again.
        Navigator::instance()->pop();
        QTRY_VERIFY(ui->isShown(QStringLiteral("menuScanScreen")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("scanManualPanel")));
        scan(table.value("menuUrl").toString());
        QTRY_VERIFY(ui->isShown(QStringLiteral("tableCommandesScreen")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Aucune commande sur cette table.")));
    }

    // The table view's back keys work whatever took the keyboard.
    void altLeftLeavesTheTableAfterAClick_data() {
        QTest::addColumn<QString>("clicked");
        QTest::newRow("the status menu, closed") << "tableCommande_0_statuts";
        QTest::newRow("Encaisser") << "tableCommande_0_encaisser";
    }
    void altLeftLeavesTheTableAfterAClick() {
        QFETCH(QString, clicked);
        place({{"lignes", QJsonArray{QJsonObject{{"nomProduit", "Bissap"}, {"prixUnitaire", 500}}}}});
        openScanner();
        scan(table.value("menuUrl").toString());
        QTRY_VERIFY(ui->isShown(clicked));
        QVERIFY(ui->waitUntilStill(clicked));
        ui->click(clicked);
        if (clicked == u"tableCommande_0_statuts") {
            QTRY_VERIFY(ui->anyText(QStringLiteral("Annulée")));
            QTest::keyClick(view.get(), Qt::Key_Escape);
            QTRY_VERIFY(!ui->anyText(QStringLiteral("Annulée")));
            QVERIFY(ui->isShown(QStringLiteral("tableCommandesScreen")));
        }
        QTest::keyClick(view.get(), Qt::Key_Left, Qt::AltModifier);
        QTRY_VERIFY(!ui->isShown(QStringLiteral("tableCommandesScreen")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("menuScanScreen")));
    }

    // The dashboard's "Commandes (table)" opens the scanner.
    void theDashboardOpensTheScanner() {
        while (!ui->isShown(QStringLiteral("mainScreen"))) {
            Navigator::instance()->pop();
            QTest::qWait(50);
        }
        QTRY_VERIFY(ui->isShown(QStringLiteral("qrButton")));
        ui->click(QStringLiteral("qrButton"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("qrOrdersEntry")));
        ui->tap(QStringLiteral("qrOrdersEntry"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("menuScanScreen")));
    }
};

QTEST_MAIN(MenuScanScreenTest)
#include "tst_menu_scan_screen.moc"
