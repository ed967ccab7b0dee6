#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickView>
#include <QTest>

#include "../documents/read_pdf.h"
#include "core/navigation/navigator.h"
#include "features/commande_table/data/menu_tables_model.h"
#include "screen_test.h"
#include "test_server.h"

// "Tables & QR" driven as the owner would: an empty space, tables generated
// once (a refused count sends nothing), a table's status and orders, its
// deletion after the question, its QR sheet and poster; and the hub's QR
// poster of the whole menu.
class MenuTablesScreenTest : public ScreenTest {
    Q_OBJECT

    QString newSpace(const QString &name) {
        return server.call("POST", QStringLiteral("/vovad/espaces"), {{"nom", name}}, token)
            .body.toObject()
            .value("id")
            .toString();
    }
    QJsonArray tablesOf(const QString &space) {
        return server.call("GET", QStringLiteral("/vovad/menu/tables?espaceId=") + space, {}, token)
            .body.toArray();
    }
    void openScreen(const QString &screen, const QString &space, const QString &name) {
        for (const char *open : {"menuTablesScreen", "menuHubScreen"})
            if (ui->isShown(QLatin1String(open))) {
                Navigator::instance()->pop();
                QTRY_VERIFY(!ui->isShown(QLatin1String(open)));
            }
        const QVariantMap properties{{"espaceId", space}, {"espaceNom", name}};
        Navigator::instance()->push(screen, properties);
    }
    // "Générer" pressed and its dialog answered with its "10"; back once
    // the dialog has gone: while it fades out, its shade takes the taps.
    void generer() {
        ui->click(QStringLiteral("genererTables"));
        QTRY_VERIFY(shown(QStringLiteral("nombreTables")));
        tapWhenStill(QStringLiteral("genererValider"));
        QObject *dialog = ui->item(QStringLiteral("menuTablesScreen"))
                              ->findChild<QObject *>(QStringLiteral("genererDialog"));
        QTRY_VERIFY(!dialog->property("visible").toBool());
    }
    void tapWhenStill(const QString &name) {
        QVERIFY2(ui->waitUntilStill(name), qPrintable(name));
        ui->tap(name);
    }
    // The PDF the share sheet was handed (its file name shown), read back.
    QByteArray sharedPdf(const QString &fileName) {
        QQuickItem *label = ui->anyItem(QStringLiteral("shareFileName"));
        if (!label || label->property("text").toString() != fileName)
            return {};
        for (QObject *o = label; o; o = o->parent())
            if (o->objectName() == u"shareSheet") {
                QFile file(o->property("filePath").toString());
                return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            }
        return {};
    }

  public:
    MenuTablesScreenTest() : ScreenTest(QStringLiteral("tables")) {}

  private slots:
    void initTestCase() {
        QVERIFY2(prepareSignedIn(), qPrintable(failure));
        QVERIFY2(openApp(QStringLiteral("mainScreen")), qPrintable(failure));
    }

    // Every function starts on the main screen, no page above it and no
    // sheet or dialog open, however the one before ended.
    void init() { QVERIFY2(backTo(QStringLiteral("mainScreen")), qPrintable(failure)); }

    void generatedOnce() {
        const QString space = newSpace(QStringLiteral("Maquis Tables"));
        openScreen(QStringLiteral("MenuTablesScreen"), space, QStringLiteral("Maquis Tables"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("tablesVide")));
        QTRY_VERIFY(ui->showsText(QStringLiteral(
            "Aucune table.\nAppuyez sur « Générer » pour créer vos tables\net imprimer leurs QR codes.")));
        QVERIFY(!ui->isShown(QStringLiteral("imprimerQr")));
        grabThemes(QStringLiteral("empty"));

        // "0" and an empty field create nothing.
        for (const QString &typed : {QStringLiteral("0"), QString()}) {
            ui->click(QStringLiteral("genererTables"));
            QTRY_VERIFY(shown(QStringLiteral("nombreTables")));
            QTRY_COMPARE(textOf(QStringLiteral("nombreTables")), QStringLiteral("10"));
            setField(QStringLiteral("nombreTables"), typed);
            tapWhenStill(QStringLiteral("genererValider"));
            QTRY_VERIFY(!shown(QStringLiteral("nombreTables")));
        }
        QTest::qWait(200);
        QCOMPARE(server.requestBodies("POST", "/vovad/menu/tables").size(), 0);

        // Five tables, asked with an Idempotency-Key.
        ui->click(QStringLiteral("genererTables"));
        QTRY_VERIFY(shown(QStringLiteral("nombreTables")));
        setField(QStringLiteral("nombreTables"), QStringLiteral("5"));
        tapWhenStill(QStringLiteral("genererValider"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("tableCard_4")));
        const QList<QJsonObject> posts = server.requests("/vovad/menu/tables");
        int created = 0;
        for (const QJsonObject &r : posts)
            if (r.value("method").toString() == u"POST") {
                ++created;
                QVERIFY(!r.value("idempotencyKey").toString().isEmpty());
            }
        QCOMPARE(created, 1);
        QCOMPARE(server.lastBody("POST", "/vovad/menu/tables"),
                 (QJsonObject{{"espaceId", space}, {"count", 5}}));
        QCOMPARE(tablesOf(space).size(), 5);
        QTRY_VERIFY(ui->isShown(QStringLiteral("imprimerQr")));
        QCOMPARE(textOf(QStringLiteral("tableStatut_0")), QStringLiteral("Libre"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Table 5")));
        grabThemes(QStringLiteral("five"));

        // While a generation runs, "Générer" takes no second ask.
        server.script("POST", "/vovad/menu/tables", 201, QJsonArray(), 1, 800);
        ui->click(QStringLiteral("genererTables"));
        QTRY_VERIFY(shown(QStringLiteral("nombreTables")));
        tapWhenStill(QStringLiteral("genererValider"));
        QTRY_VERIFY(!shown(QStringLiteral("nombreTables")));
        ui->click(QStringLiteral("genererTables"));
        QTest::qWait(300);
        QVERIFY(!shown(QStringLiteral("nombreTables")));
        QTest::qWait(800);
        int posted = 0;
        for (const QJsonObject &r : server.requests("/vovad/menu/tables"))
            posted += r.value("method").toString() == u"POST" ? 1 : 0;
        QCOMPARE(posted, 2);
    }

    // A generation whose answer was lost: the screen says so and reads the
    // list again, which shows the tables the back end made, before it
    // offers "Générer" again; the next press is then a new creation. A
    // deletion whose answer was lost and a refused generation say what
    // happened, and the list shows what the back end holds.
    void lostAnswersLeaveTheListTrue() {
        const QString space = newSpace(QStringLiteral("Maquis Perdu"));
        openScreen(QStringLiteral("MenuTablesScreen"), space, QStringLiteral("Maquis Perdu"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("tablesVide")));
        const auto keys = [this] {
            QStringList out;
            for (const QJsonObject &r : server.requests("/vovad/menu/tables"))
                if (r.value("method").toString() == u"POST")
                    out.append(r.value("idempotencyKey").toString());
            return out;
        };

        // The network layer sends it again up to twice on its own: all lost.
        server.loseAnswer("POST", "/vovad/menu/tables", 3);
        generer();
        QTRY_VERIFY_WITH_TIMEOUT(ui->anyText(QStringLiteral("Résultat inconnu : les tables ont peut-être "
                                                            "été créées. Vérification…")),
                                 20000);
        const QStringList lost = keys();
        QVERIFY(!lost.isEmpty());
        server.reset();
        QTRY_COMPARE(ui->item(QStringLiteral("tablesGrille"))->property("count").toInt(), 10);
        QTRY_VERIFY(!ui->isShown(QStringLiteral("tablesVide")));
        QTRY_VERIFY(!ui->item(QStringLiteral("genererTables"))->property("busy").toBool());
        QCOMPARE(tablesOf(space).size(), 10);
        grabThemes(QStringLiteral("lost-generation"));

        // Ten more: a new creation, under a new key.
        generer();
        QTRY_COMPARE(ui->item(QStringLiteral("tablesGrille"))->property("count").toInt(), 20);
        QCOMPARE(tablesOf(space).size(), 20);
        QCOMPARE(keys().size(), 1);
        QVERIFY(!lost.contains(keys().constFirst()));

        // The first table's deletion is done, its answer lost.
        const QString first = tablesOf(space).at(0).toObject().value("id").toString();
        server.loseAnswer("DELETE", QStringLiteral("/vovad/menu/tables/") + first, 3);
        ui->click(QStringLiteral("tableSupprimer_0"));
        tapWhenStill(QStringLiteral("confirmButton"));
        QObject *question = ui->item(QStringLiteral("menuTablesScreen"))
                                ->findChild<QObject *>(QStringLiteral("supprimerTableDialog"));
        QTRY_VERIFY(!question->property("visible").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(ui->anyText(QStringLiteral("Résultat inconnu : la table a peut-être été "
                                                            "supprimée. Vérification…")),
                                 20000);
        server.reset();
        QTRY_COMPARE(ui->item(QStringLiteral("tablesGrille"))->property("count").toInt(), 19);
        QTRY_VERIFY(ui->item(QStringLiteral("tableSupprimer_0")) && ui->item(QStringLiteral("tableSupprimer_0"))->isEnabled());
        QTRY_COMPARE(textOf(QStringLiteral("tableStatut_0")), QStringLiteral("Libre"));
        QCOMPARE(tablesOf(space).size(), 19);

        // Refused: said, and the next press is a new request.
        server.script("POST", "/vovad/menu/tables", 400,
                      QJsonObject{{"error", QJsonObject{{"code", "VALIDATION_ERROR"},
                                                        {"message", "Pas plus de 200 tables par espace"}}}});
        generer();
        QTRY_VERIFY(
            ui->anyText(QStringLiteral("Échec de la génération : Pas plus de 200 tables par espace")));
        QTRY_VERIFY(!ui->item(QStringLiteral("genererTables"))->property("busy").toBool());
        generer();
        QTRY_COMPARE(tablesOf(space).size(), 29);
        QCOMPARE(keys().size(), 2);
        QVERIFY(keys().at(0) != keys().at(1));
    }

    // One table's sheet: its link, and its poster handed to the share sheet.
    void aTablesSheetAndPoster() {
        const QString space = newSpace(QStringLiteral("Chez Awa"));
        server.call("POST", QStringLiteral("/vovad/menu/tables"), {{"espaceId", space}, {"count", 4}}, token);
        openScreen(QStringLiteral("MenuTablesScreen"), space, QStringLiteral("Chez Awa"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("tableCard_3")));
        ui->click(QStringLiteral("tablePartager_3"));
        QTRY_VERIFY(shown(QStringLiteral("tableQrTitre")));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Menu — Table 4")));
        const QString url = tablesOf(space).at(3).toObject().value("menuUrl").toString();
        QTRY_COMPARE(textOf(QStringLiteral("tableQrLien")), url);
        grabThemes(QStringLiteral("table-sheet"));
        tapWhenStill(QStringLiteral("tableQrTelecharger"));
        QTRY_VERIFY_WITH_TIMEOUT(!sharedPdf(QStringLiteral("menu_table_4.pdf")).isEmpty(), 15000);
        ReadPdf pdf(sharedPdf(QStringLiteral("menu_table_4.pdf")));
        QVERIFY(pdf.ok());
        QVERIFY(pdf.flat().contains(QStringLiteral("Table4")));
        QVERIFY(pdf.flat().contains(QStringLiteral("Votrecommandearrivedirectementencuisine.")));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("shareFileName")));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("tableQrTitre")));
        // Back from the screen after the sheets.
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!ui->isShown(QStringLiteral("menuTablesScreen")));
    }

    // The hub's sheet makes the whole menu's poster, offered as menu_<space>.pdf.
    void theHubsMenuPoster() {
        const QString space = newSpace(QStringLiteral("Le Jardin d'Été"));
        openScreen(QStringLiteral("MenuHubScreen"), space, QStringLiteral("Le Jardin d'Été"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("menuLinkButton")));
        QTRY_VERIFY(ui->found(QStringLiteral("menuLinkButton"))->isEnabled());
        ui->click(QStringLiteral("menuLinkButton"));
        QTRY_VERIFY(shown(QStringLiteral("menuCarteTelecharger")));
        grabThemes(QStringLiteral("hub-link-sheet"));
        tapWhenStill(QStringLiteral("menuCarteTelecharger"));
        QTRY_VERIFY_WITH_TIMEOUT(!sharedPdf(QStringLiteral("menu_Le Jardin d'Été.pdf")).isEmpty(), 15000);
        ReadPdf pdf(sharedPdf(QStringLiteral("menu_Le Jardin d'Été.pdf")));
        QVERIFY(pdf.ok());
        QVERIFY(pdf.flat().contains(QStringLiteral("LeJardind'Été")));
        QVERIFY(pdf.flat().contains(
            withoutSpaces(QStringLiteral("Choisissez votre table ou « À emporter » en commandant."))));
        QVERIFY(!pdf.flat().contains(QStringLiteral("Table")));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("shareFileName")));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("menuCarteLien")));
        // The hub's "Tables & QR codes" tile opens this space's tables.
        ui->click(QStringLiteral("menuHubTile_1"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("menuTablesScreen")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("tablesVide")));
    }

    // A free table goes after the question; one whose orders are not
    // settled is refused with its count (the back end refuses it too), and
    // goes once "Encaisser tout" has closed them.
    void aTableWithUnsettledOrdersStays() {
        const QString space = newSpace(QStringLiteral("Terrasse"));
        const QJsonArray made = server
                                    .call("POST", QStringLiteral("/vovad/menu/tables"),
                                          {{"espaceId", space}, {"count", 3}}, token)
                                    .body.toArray();
        const QString token2 = made.at(1).toObject().value("menuUrl").toString().section(u'/', -1);
        for (int i = 0; i < 2; ++i)
            server.call(
                "POST", QStringLiteral("/_test/menu/commandes"),
                {{"espaceId", space},
                 {"tableToken", token2},
                 {"lignes", QJsonArray{QJsonObject{{"nomProduit", "Garba"}, {"prixUnitaire", 1500}}}}},
                token);
        openScreen(QStringLiteral("MenuTablesScreen"), space, QStringLiteral("Terrasse"));
        QTRY_COMPARE(textOf(QStringLiteral("tableStatut_1")), QStringLiteral("Occupée · 2 cmd"));
        QCOMPARE(textOf(QStringLiteral("tableStatut_0")), QStringLiteral("Libre"));

        ui->click(QStringLiteral("tableSupprimer_0"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Le QR de cette table ne fonctionnera plus.")));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Supprimer la table 1 ?")));
        tapWhenStill(QStringLiteral("cancelButton")); // a "no"
        QTRY_VERIFY(!ui->anyText(QStringLiteral("Supprimer la table 1 ?")));

        ui->click(QStringLiteral("tableSupprimer_1"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Impossible de supprimer la table 2")));
        QVERIFY(ui->anyText(
            QStringLiteral("Elle a 2 commandes non réglées : encaissez-les ou clôturez la table d'abord.")));
        grabThemes(QStringLiteral("delete-refused"));
        tapWhenStill(QStringLiteral("refusCompris"));
        QTRY_VERIFY(!ui->anyText(QStringLiteral("Impossible de supprimer la table 2")));
        QCOMPARE(tablesOf(space).size(), 3);

        // Settled through the table: it can go.
        const QString id2 = made.at(1).toObject().value("id").toString();
        QCOMPARE(server.call("PATCH", QStringLiteral("/vovad/menu/tables/%1/cloturer").arg(id2), {}, token).status,
                 200);
        QVERIFY(QMetaObject::invokeMethod(
            ui->item(QStringLiteral("menuTablesScreen"))->findChild<MenuTablesModel *>(), "actualiser"));
        QTRY_COMPARE(textOf(QStringLiteral("tableStatut_1")), QStringLiteral("Libre"));
        ui->click(QStringLiteral("tableSupprimer_1"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Supprimer la table 2 ?")));
        tapWhenStill(QStringLiteral("confirmButton"));
        QTRY_COMPARE(tablesOf(space).size(), 2);
        QTRY_VERIFY(!ui->isShown(QStringLiteral("tableCard_2")));
    }
};

QTEST_MAIN(MenuTablesScreenTest)
#include "tst_menu_tables_screen.moc"
