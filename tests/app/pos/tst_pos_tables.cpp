// The restaurant table plan: its order rules, the order in which its
// changes reach the device's store, and the A4 sheet of table QR codes read
// back the way a phone would.
#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QPdfDocument>
#include <QSignalSpy>
#include <QTest>

#include "../documents/read_pdf.h"
#include "await.h"
#include "core/api/api_config.h"
#include "core/providers/provider_container.h"
#include "core/services/documents/document_error.h"
#include "core/services/scanner/code_reader.h"
#include "core/storage/preferences.h"
#include "core/theme/formats.h"
#include "fake_preferences.h"
#include "features/pos/data/pos_catalogue.h"
#include "features/pos/data/pos_restaurant.h"
#include "features/pos/data/pos_storage.h"
#include "test_server.h"

using Action = std::function<TableResto(const TableResto &)>;
Q_DECLARE_METATYPE(TableResto)
Q_DECLARE_METATYPE(QList<Action>)

namespace {
CmdLigne ligne(const QString &nom, double prix, int quantite, StatutCmdLigne statut) {
    return CmdLigne{nom, prix, quantite, statut};
}

TableResto table(int numero, StatutTable statut, QList<CmdLigne> commande = {}) {
    return TableResto{numero, statut, {}, commande};
}

// The lines as one comparable text: "2×Bière@1000:enAttente|…".
QString lignesText(const TableResto &t) {
    QStringList parts;
    for (const CmdLigne &l : t.commande)
        parts.append(QStringLiteral("%1×%2@%3:%4")
                         .arg(l.quantite)
                         .arg(l.nomProduit)
                         .arg(l.prixUnitaire)
                         .arg(statutCmdNames().at(int(l.statut))));
    return parts.join(QLatin1Char('|'));
}

Produit produit(const QString &nom, std::optional<int> stock) {
    Produit p;
    p.id = nom;
    p.nom = nom;
    p.prix = 500;
    p.stock = stock;
    return p;
}

// The codes a phone reads when held over the sheet, one part at a time: a
// window the size of about one card moved over the page, each view read
// with the app's own code reader.
QStringList codesSeenOn(const QImage &page, double dpi) {
    const int window = int(180 * dpi / 72);
    const int step = int(60 * dpi / 72);
    QStringList codes;
    for (int y = 0; y + step < page.height(); y += step)
        for (int x = 0; x + step < page.width(); x += step)
            for (const QVariant &code : CodeReader::read(page.copy(x, y, window, window)))
                codes.append(code.toString());
    codes.removeDuplicates();
    return codes;
}

// How many pixels of `image` are near `color`.
int pixelsOf(const QImage &image, QColor color) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (qAbs(qRed(line[x]) - color.red()) < 12 && qAbs(qGreen(line[x]) - color.green()) < 12 &&
                qAbs(qBlue(line[x]) - color.blue()) < 12)
                ++count;
    }
    return count;
}
} // namespace

class PosTablesTest : public QObject {
    Q_OBJECT
    FakePreferences *prefs = nullptr;
    std::unique_ptr<ProviderContainer> container;

    QStringList rows() {
        return prefs->records(Preferences::instance().storageKey(QStringLiteral("pos_tables")));
    }

    // Lets the store run to its end, held answers included, then answers
    // at once again.
    void drain() {
        QTRY_VERIFY_WITH_TIMEOUT((prefs->releaseHeld(), !TablesStore::instance().occupe()), 10000);
        prefs->hold(false);
        prefs->releaseHeld();
    }

    TableResto stored(int numero) {
        for (const TableResto &t : await(loadTables()))
            if (t.numero == numero)
                return t;
        return {};
    }

    void loaded(PosRestaurantModel &plan) {
        plan.charger();
        QTRY_VERIFY(plan.loaded() || !plan.erreur().isEmpty());
    }

  private slots:
    // As the app runs, with one container; its back end never answers, so
    // the products are the ones stored on the device.
    void initTestCase() {
        ApiConfig::setBaseUrl(deadApiBase());
        container = std::make_unique<ProviderContainer>();
        ProviderContainer::setCurrent(container.get());
    }
    void cleanupTestCase() { ProviderContainer::setCurrent(nullptr); }
    void init() { prefs = FakePreferences::install(); }

    void sheetActions_data() {
        QTest::addColumn<TableResto>("before");
        QTest::addColumn<QList<Action>>("actions");
        QTest::addColumn<StatutTable>("statut");
        QTest::addColumn<QString>("lignes");
        QTest::addColumn<double>("total");

        const Action biere = [](const TableResto &t) { return PlanTables::ajouterLigne(t, "Bière", 1000); };
        const Action biereRenchérie = [](const TableResto &t) {
            return PlanTables::ajouterLigne(t, "Bière", 1500);
        };
        const Action poulet = [](const TableResto &t) { return PlanTables::ajouterLigne(t, "Poulet", 4500); };
        const Action cuisine = [](const TableResto &t) { return PlanTables::envoyerCuisine(t); };

        QTest::newRow("same product twice on a free table: one line of 2")
            << table(1, StatutTable::libre) << QList<Action>{biere, biere} << StatutTable::occupee
            << "2×Bière@1000:enAttente" << 2000.0;
        QTest::newRow("added again: quantity up, first price and state kept")
            << table(2, StatutTable::occupee, {ligne("Bière", 1000, 2, StatutCmdLigne::servi)})
            << QList<Action>{biereRenchérie} << StatutTable::occupee << "3×Bière@1000:servi" << 3000.0;
        QTest::newRow("a product on a table waiting for the bill reopens it")
            << table(3, StatutTable::attentAddition, {ligne("Bière", 1000, 1, StatutCmdLigne::servi)})
            << QList<Action>{poulet} << StatutTable::occupee << "1×Bière@1000:servi|1×Poulet@4500:enAttente"
            << 5500.0;
        QTest::newRow("set free by its button, the order stays")
            << table(4, StatutTable::occupee, {ligne("Poulet", 4500, 2, StatutCmdLigne::pret)})
            << QList<Action>{[](const TableResto &t) {
                   return PlanTables::changerStatut(t, StatutTable::libre);
               }}
            << StatutTable::libre << "2×Poulet@4500:pret" << 9000.0;
        QTest::newRow("to the kitchen: only waiting lines move, twice the same")
            << table(5, StatutTable::occupee,
                     {ligne("A", 100, 1, StatutCmdLigne::enAttente), ligne("B", 200, 1, StatutCmdLigne::pret),
                      ligne("C", 300, 1, StatutCmdLigne::servi),
                      ligne("D", 400, 1, StatutCmdLigne::enAttente)})
            << QList<Action>{cuisine, cuisine} << StatutTable::occupee
            << "1×A@100:enPreparation|1×B@200:pret|1×C@300:servi|1×D@400:enPreparation" << 1000.0;
        QTest::newRow("a line's state may go back; the table's stays")
            << table(6, StatutTable::attentAddition,
                     {ligne("A", 100, 1, StatutCmdLigne::servi), ligne("B", 200, 1, StatutCmdLigne::servi)})
            << QList<Action>{[](const TableResto &t) {
                   return PlanTables::changerStatutLigne(t, 1, StatutCmdLigne::enAttente);
               }}
            << StatutTable::attentAddition << "1×A@100:servi|1×B@200:enAttente" << 300.0;
        TableResto servie =
            table(7, StatutTable::attentAddition, {ligne("A", 100, 3, StatutCmdLigne::servi)});
        servie.serveurId = QStringLiteral("s1");
        QTest::newRow("released: free, empty, nobody's")
            << servie << QList<Action>{[](const TableResto &t) { return PlanTables::liberer(t); }}
            << StatutTable::libre << "" << 0.0;
    }

    void sheetActions() {
        QFETCH(TableResto, before);
        QFETCH(QList<Action>, actions);
        TableResto after = before;
        for (const Action &action : actions)
            after = action(after);
        QCOMPARE(after.numero, before.numero);
        QTEST(after.statut, "statut");
        QTEST(lignesText(after), "lignes");
        QTEST(after.totalCommande(), "total");
        if (after.commande.isEmpty())
            QVERIFY(after.serveurId.isEmpty());
    }

    void countsNumbersAndOffer() {
        const QList<TableResto> tables{
            table(1, StatutTable::libre),
            table(2, StatutTable::occupee, {ligne("A", 1, 5, StatutCmdLigne::servi)}),
            table(7, StatutTable::libre, {ligne("A", 1, 1, StatutCmdLigne::servi)}),
            table(4, StatutTable::attentAddition)};
        const PlanTables::Comptes comptes = PlanTables::compter(tables);
        QCOMPARE(comptes.libres, 2); // tables, never lines; a free table with lines counts as free
        QCOMPARE(comptes.occupees, 1);
        QCOMPARE(comptes.additions, 1);
        QCOMPARE(PlanTables::prochainNumero(tables), 8); // gaps are not filled
        QCOMPARE(PlanTables::prochainNumero({}), 1);

        const QList<Produit> offerts =
            PlanTables::produitsOfferts({produit("sans stock", std::nullopt), produit("épuisé", 0),
                                         produit("négatif", -2), produit("dernier", 1)});
        QCOMPARE(offerts.size(), 2);
        QCOMPARE(offerts.at(0).nom, QStringLiteral("sans stock"));
        QCOMPARE(offerts.at(1).nom, QStringLiteral("dernier"));
        QCOMPARE(PlanTables::codeQr(12), QStringLiteral("ZELKA_TABLE_12"));
    }

    // The plan as first read: twelve free tables, nothing stored until a
    // change, and then the twelve stored with it.
    void defaultPlanIsStoredWithTheFirstChange() {
        PosRestaurantModel plan;
        loaded(plan);
        QCOMPARE(plan.tables().size(), 12);
        QCOMPARE(plan.libres(), 12);
        QCOMPARE(plan.occupees(), 0);
        QCOMPARE(plan.additions(), 0);
        QVERIFY(rows().isEmpty());

        plan.ajouterTable();
        drain();
        QCOMPARE(rows().size(), 13);
        QTRY_COMPARE(plan.tables().size(), 13);
        QCOMPARE(plan.tables().last().toMap().value("numero").toInt(), 13);
    }

    // Two taps before the plan is read again still give two new tables.
    void quickAddsGiveDistinctNumbers() {
        await(saveTables(
            {table(1, StatutTable::libre), table(2, StatutTable::libre), table(7, StatutTable::libre)}));
        PosRestaurantModel plan;
        loaded(plan);
        prefs->hold(true);
        plan.ajouterTable();
        plan.ajouterTable();
        drain();
        QList<int> numeros;
        for (const TableResto &t : await(loadTables()))
            numeros.append(t.numero);
        QCOMPARE(numeros, (QList<int>{1, 2, 7, 8, 9}));
    }

    // The sheet stores every action at once, in the order of the actions,
    // and only its own table: a change made meanwhile to another is kept.
    void sheetStoresItsTableInOrder() {
        await(saveTables({table(1, StatutTable::libre), table(2, StatutTable::libre)}));
        await(saveProduitsCaisse({produit("Bière", std::nullopt), produit("Épuisé", 0)}));
        PosRestaurantModel plan;
        loaded(plan);
        PosTableSheetModel sheet;
        sheet.ouvrir(&plan, 0);
        QTRY_COMPARE(sheet.produits().size(), 1); // the device's copy: no back end here

        await(enregistrerTable(table(2, StatutTable::attentAddition))); // from another screen

        prefs->hold(true);
        sheet.ajouterProduit(0);
        sheet.ajouterProduit(0);
        sheet.envoyerCuisine();
        sheet.choisirStatutLigne(0, int(StatutCmdLigne::servi));
        sheet.choisirStatut(int(StatutTable::attentAddition));
        QCOMPARE(lignesText(sheet.table()), QStringLiteral("2×Bière@500:servi")); // shown before it is stored
        drain();

        QCOMPARE(lignesText(stored(1)), QStringLiteral("2×Bière@500:servi"));
        QCOMPARE(stored(1).statut, StatutTable::attentAddition);
        QCOMPARE(stored(2).statut, StatutTable::attentAddition);
        QTRY_COMPARE(plan.additions(), 2);
        QCOMPARE(plan.tables().first().toMap().value("articles").toString(), QStringLiteral("2 articles"));
        QCOMPARE(plan.tables().first().toMap().value("total").toString(),
                 Formats::money(1000).replace(QStringLiteral("FCFA"), QStringLiteral("F")));

        sheet.liberer();
        drain();
        QCOMPARE(stored(1).commande.size(), 0);
        QCOMPARE(stored(1).statut, StatutTable::libre);
        QTRY_COMPARE(plan.tables().first().toMap().value("articles").toString(), QString());
    }

    // The sheet shows its table as stored, never an older copy: the plan
    // read before a change, or reopened while the sheet's own change still
    // waits to be written. What the sheet changes meanwhile stays.
    void sheetOpensFromTheStoredRow() {
        await(saveTables({table(1, StatutTable::libre), table(2, StatutTable::libre)}));
        await(saveProduitsCaisse({produit("Bière", std::nullopt)}));
        PosRestaurantModel plan;
        loaded(plan);

        // Stored from elsewhere after the plan was read: the plan's copy is old.
        await(enregistrerTable(table(1, StatutTable::occupee)));
        PosTableSheetModel sheet;
        sheet.ouvrir(&plan, 0);
        QTRY_COMPARE(sheet.table().statut, StatutTable::occupee);

        // Changed, closed and opened again before the write landed.
        QTRY_COMPARE(sheet.produits().size(), 1);
        prefs->hold(true);
        sheet.ajouterProduit(0);
        PosTableSheetModel again;
        again.ouvrir(&plan, 0);
        QCOMPARE(lignesText(again.table()), QStringLiteral("1×Bière@500:enAttente"));
        // A change made as soon as it opened is newer than the row it reads.
        again.choisirStatut(int(StatutTable::attentAddition));
        drain();
        QTest::qWait(50);
        QCOMPARE(again.table().statut, StatutTable::attentAddition);
        QCOMPARE(lignesText(again.table()), QStringLiteral("1×Bière@500:enAttente"));
        QCOMPARE(stored(1).statut, StatutTable::attentAddition);
        QCOMPARE(lignesText(stored(1)), QStringLiteral("1×Bière@500:enAttente"));
    }

    // An unreadable plan shows its error and is never replaced.
    void unreadablePlanIsLeftAlone() {
        const QString key = Preferences::instance().storageKey(QStringLiteral("pos_tables"));
        prefs->seedRecord(key, QStringLiteral("1"), QStringLiteral("{\"numero\":1,\"statut\":\"libre\"}"));
        prefs->seedRecord(key, QStringLiteral("2"), QStringLiteral("pas du JSON"));
        PosRestaurantModel plan;
        loaded(plan);
        QCOMPARE(plan.erreur(), QStringLiteral("Erreur : Plan des tables illisible"));
        plan.ajouterTable();
        QTest::qWait(50);
        QVERIFY(!TablesStore::instance().occupe());
        QCOMPARE(rows().size(), 2);
    }

    // Every table's code is found on the sheet, pages repeat the header,
    // and the border tells the state.
    void qrSheetScansBack() {
        QList<TableResto> tables;
        for (int n = 1; n <= 30; ++n)
            tables.append(
                table(n == 30 ? 104 : n, n % 5 == 0 ? StatutTable::attentAddition : StatutTable::libre));
        ReadPdf pdf(PlanTables::feuilleQrPdf(tables));
        QCOMPARE(pdf.document.status(), QPdfDocument::Status::Ready);
        QCOMPARE(pdf.document.metaData(QPdfDocument::MetaDataField::Title).toString(),
                 QStringLiteral("QR Codes Tables"));
        QCOMPARE(pdf.document.pageCount(), 2); // five rows of four on a page
        QCOMPARE(pdf.document.pagePointSize(0).toSize(), QSize(595, 842));

        QStringList found;
        for (int page = 0; page < pdf.document.pageCount(); ++page) {
            QVERIFY(pdf.document.getAllText(page).text().contains(
                QStringLiteral("QR Codes \u2014 Tables Restaurant")));
            const QImage image = pdf.renderOnWhite(page, 150);
            if (page == 0 && QDir().mkpath(QStringLiteral(ZELKA_TEST_OUTPUT)))
                QVERIFY(image.save(QStringLiteral(ZELKA_TEST_OUTPUT "/pos-tables-qr-sheet.png")));
            found.append(codesSeenOn(image, 150));
        }
        QStringList expected;
        for (const TableResto &t : tables)
            expected.append(PlanTables::codeQr(t.numero));
        found.removeDuplicates();
        found.sort();
        expected.sort();
        QCOMPARE(found, expected);

        const QColor red(0xEF, 0x44, 0x44);
        QVERIFY(pixelsOf(pdf.renderOnWhite(0, 72), red) > 0);
        ReadPdf allFree(
            PlanTables::feuilleQrPdf({table(1, StatutTable::libre), table(2, StatutTable::occupee)}));
        QCOMPARE(pixelsOf(allFree.renderOnWhite(0, 72), red), 0);
        QVERIFY(pixelsOf(allFree.renderOnWhite(0, 72), QColor(0x4A, 0xDE, 0x80)) > 0);
    }

    void emptyQrSheetHoldsTheHeaderOnly() {
        ReadPdf pdf(PlanTables::feuilleQrPdf({}));
        QCOMPARE(pdf.document.pageCount(), 1);
        QVERIFY(pdf.document.getAllText(0).text().contains(QStringLiteral("Zelka Ridad")));
        QVERIFY(CodeReader::read(pdf.renderOnWhite(0, 150)).isEmpty());
    }
};

QTEST_MAIN(PosTablesTest)
#include "tst_pos_tables.moc"
