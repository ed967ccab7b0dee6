// The restaurant table plan and its QR codes, driven the way a waiter uses
// them: the grid and its counts, a table's order sheet, and the codes.
#include <QQuickView>
#include <QTest>

#include "await.h"
#include "core/api/api_client.h"
#include "core/navigation/navigator.h"
#include "core/storage/preferences.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/pos/data/pos_restaurant.h"
#include "features/pos/data/pos_storage.h"
#include "screen_test.h"
#include "test_server.h"

namespace {} // namespace

class PosTablesScreensTest : public ScreenTest {
    Q_OBJECT
  public:
    PosTablesScreensTest() : ScreenTest(QStringLiteral("pos")) {}

  private:
    // Pages take no taps while the stack moves them.
    void settled() {
        QQuickItem *stack = ui->item(QStringLiteral("navigator"));
        QVERIFY(stack);
        QTRY_VERIFY(!stack->property("busy").toBool());
    }

    void back(const char *to) {
        settled();
        ui->click(QStringLiteral("backButton"));
        QTRY_VERIFY(ui->isShown(QString::fromLatin1(to)));
        settled();
    }

    PosRestaurantModel *plan() { return ui->found("posRestaurantScreen")->findChild<PosRestaurantModel *>(); }
    PosTableSheetModel *order() {
        return ui->found("posRestaurantScreen")->findChild<PosTableSheetModel *>();
    }

    QStringList rows() {
        return prefs->records(Preferences::instance().storageKey(QStringLiteral("pos_tables")));
    }

    void addProduct(const QString &nom, double prix, const QJsonValue &stock) {
        QJsonObject body{{"caisseId", "default"}, {"nom", nom}, {"categorie", "boisson"}, {"prix", prix}};
        if (!stock.isNull())
            body.insert("stock", stock);
        QCOMPARE(server.call("POST", "/vovad/pos/produits", body, token).status, 201);
    }

    void closeSheet() {
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("sheetTableTitle")));
        QTest::qWait(300); // the sheet's exit
    }

  private slots:
    void initTestCase() {
        QVERIFY2(startAndSignIn(), qPrintable(failure));
        await(Preferences::instance().setBool("pos_sync_historique_migre", true));
    }

    // Every function but the first (which opens it) starts on the table
    // plan, no sheet open, however the one before ended.
    void init() {
        const bool open = ui->item(QStringLiteral("posRestaurantScreen")) != nullptr;
        QVERIFY2(backTo(open ? QStringLiteral("posRestaurantScreen") : QStringLiteral("mainScreen")),
                 qPrintable(failure));
        if (!open && QTest::currentTestFunction() != QByteArrayLiteral("newPlanShowsTwelveFreeTables")) {
            Navigator::instance()->push(QStringLiteral("PosRestaurantScreen"), {{"title", "Restaurant"}});
            QTRY_VERIFY(ui->isShown(QStringLiteral("tableCard_0")));
            settled();
        }
    }

    // A device that never stored a plan shows twelve free tables; adding
    // one stores all thirteen.
    void newPlanShowsTwelveFreeTables() {
        // As the point-of-sale home opens it, with a placeholder's title.
        Navigator::instance()->push(QStringLiteral("PosRestaurantScreen"), {{"title", "Restaurant"}});
        QTRY_VERIFY(ui->isShown(QStringLiteral("tableCard_11")));
        settled();
        QTRY_VERIFY(ui->showsText(QStringLiteral("Restaurant — Tables")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("12 Libres")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("0 Occupées")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("0 Additions")));
        QVERIFY(rows().isEmpty());
        ui->click(QStringLiteral("addTableButton"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("13 Libres")));
        QCOMPARE(rows().size(), 13);
        QCOMPARE(plan()->tables().last().toMap().value("numero").toInt(), 13);
    }

    // A waiter takes an order, sends it to the kitchen, serves it and frees
    // the table; the grid follows each step.
    void orderSheetFollowsATable() {
        addProduct(QStringLiteral("Bière Castel"), 1000, 24);
        addProduct(QStringLiteral("Jus de bissap"), 500, QJsonValue());
        addProduct(QStringLiteral("Vin rouge"), 8000, 0);
        ui->click(QStringLiteral("tableCard_2"));
        QTRY_VERIFY(shown(QStringLiteral("produit_0")));
        QTest::qWait(300); // the sheet rises
        QTRY_VERIFY(ui->anyText(QStringLiteral("Table 3")));
        QTRY_VERIFY(ui->anyText(QStringLiteral("🥤 Bière Castel")));
        QTRY_VERIFY(ui->anyText(QStringLiteral("🥤 Jus de bissap")));
        QVERIFY(!ui->anyText(QStringLiteral("🥤 Vin rouge"))); // none left
        QVERIFY(!shown(QStringLiteral("libererTable")));

        const QVariantList produits = order()->produits();
        int biere = -1;
        for (int i = 0; i < produits.size(); ++i)
            if (produits.at(i).toMap().value("texte").toString().endsWith(QStringLiteral("Bière Castel")))
                biere = i;
        QVERIFY(biere >= 0);
        // The chip tapped stays under the finger while the order grows.
        const QString chip = QStringLiteral("produit_%1").arg(biere);
        QVERIFY(ui->waitUntilStill(chip));
        const QPointF chipAt = ui->anyFound(chip)->mapToScene(QPointF());
        ui->tap(chip);
        QTRY_VERIFY(ui->anyText(QStringLiteral("1× Bière Castel")));
        QVERIFY(ui->waitUntilStill(chip));
        QCOMPARE(ui->anyFound(chip)->mapToScene(QPointF()), chipAt);
        ui->tap(chip);
        QTRY_VERIFY(ui->anyText(QStringLiteral("2× Bière Castel")));
        QTRY_VERIFY(ui->anyText(QStringLiteral("En attente")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("1 Occupées")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("2 articles")));
        grabThemes("tables-sheet");

        // A line's state chip keeps its size and place as its state changes.
        const auto lineChip = [this] {
            QQuickItem *item = ui->anyFound(QStringLiteral("ligneStatut_0"));
            return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        };
        const QRectF waiting = lineChip();
        ui->tap(QStringLiteral("envoyerCuisine"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("✅ Commande Table 3 envoyée en cuisine !")));
        QTRY_VERIFY(ui->anyText(QStringLiteral("En préparation")));
        QCOMPARE(lineChip(), waiting);

        ui->tap(QStringLiteral("ligneStatut_0"));
        QTRY_VERIFY(shown(QStringLiteral("ligneMenu_3")));
        ui->tap(QStringLiteral("ligneMenu_3"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Servi")));
        ui->tap(QStringLiteral("stateButton_2"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("1 Additions")));
        QCOMPARE(await(loadTables()).at(2).commande.first().statut, StatutCmdLigne::servi);

        ui->tap(QStringLiteral("libererTable"));
        QTRY_VERIFY(!shown(QStringLiteral("sheetTableTitle")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("13 Libres")));
        QTRY_VERIFY(!ui->showsText(QStringLiteral("2 articles")));
        QVERIFY(await(loadTables()).at(2).commande.isEmpty());
        QTest::qWait(300);
    }

    // The plan as a screen reader finds it: each table named with its
    // number and state, and its press opening the table's order as a tap
    // does; the order's sheet, named as well.
    void aReaderTellsTheTablesApart() {
        QTRY_VERIFY(ui->isShown(QStringLiteral("tableCard_12")));
        QStringList faults = readerFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        QVERIFY(readerPress(QStringLiteral("Table 4, libre")));
        QTRY_VERIFY(shown(QStringLiteral("produit_0")));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Table 4")));
        QVERIFY(ui->waitUntilStill(QStringLiteral("produit_0")));
        faults = readerFaults(true);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // The codes screen shows the plan as it was when opened, and an empty
    // one says so and still prints its header.
    void qrScreenShowsEveryTable() {
        ui->click(QStringLiteral("qrTablesButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("posQrTablesScreen")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("QR Codes — Tables")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("qrCard_0")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("ZELKA_TABLE_1")));
        auto *codes = ui->found("posQrTablesScreen")->findChild<PosQrTablesModel *>();
        QVERIFY2(codes, "no table codes on posQrTablesScreen");
        QCOMPARE(codes->cartes().size(), 13);
        settled();
        // No print dialog can be shown here: the failure is told, the screen stays.
        ui->click(QStringLiteral("printQrButton"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Erreur PDF : L'impression n'est pas disponible ici")));
        ui->click(QStringLiteral("shareQrButton"));
        QTRY_VERIFY(shown(QStringLiteral("shareFileName")));
        QTRY_VERIFY(ui->anyText(QStringLiteral("QR_Codes_Tables.pdf")));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("shareFileName")));
        QTest::qWait(300); // the sheet's exit
        back("posRestaurantScreen");

        Navigator::instance()->push(QStringLiteral("PosQrTablesScreen"), {{"tables", QVariantList()}});
        QTRY_VERIFY(ui->showsText(QStringLiteral("Aucune table configurée")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("printQrButton")));
        grabThemes("tables-qr-vide");
        back("posRestaurantScreen");
    }

    // Thirty tables in every state, to look at.
    void thirtyTablesToLookAt() {
        QList<TableResto> tables;
        for (int n = 1; n <= 30; ++n) {
            TableResto t{n, StatutTable(n % 3), {}, {}};
            if (t.statut != StatutTable::libre)
                t.commande = {
                    CmdLigne{QStringLiteral("Bière Castel"), 1000, n % 4 + 1, StatutCmdLigne(n % 4)},
                    CmdLigne{QStringLiteral("Poulet braisé"), 4500, 1, StatutCmdLigne::enAttente}};
            tables.append(t);
        }
        await(saveTables(tables));
        plan()->charger();
        QTRY_VERIFY(ui->showsText(QStringLiteral("10 Additions")));
        grabThemes("tables-plan");
        // A fling to the end and back, as a finger would (frames can be
        // timed with QSG_RENDER_TIMING=1).
        QQuickItem *grid = ui->item("tablesGrid");
        QVERIFY2(grid, "no item tablesGrid");
        for (const double velocity : {-6000.0, 6000.0}) {
            QMetaObject::invokeMethod(grid, "flick", Q_ARG(qreal, 0), Q_ARG(qreal, velocity));
            QTRY_VERIFY(!grid->property("moving").toBool());
            if (velocity < 0)
                QTRY_VERIFY(ui->isShown(QStringLiteral("tableCard_29")));
        }
        ui->click(QStringLiteral("tableCard_1"));
        QTRY_VERIFY(shown(QStringLiteral("libererTable")));
        grabThemes("tables-sheet-commande");
        closeSheet();
        ui->click(QStringLiteral("qrTablesButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("qrCard_0")));
        grabThemes("tables-qr");
        back("posRestaurantScreen");
    }
};

QTEST_MAIN(PosTablesScreensTest)
#include "tst_pos_tables_screens.moc"
