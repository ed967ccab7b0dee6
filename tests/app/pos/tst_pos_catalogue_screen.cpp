// The product catalogue screen of a register, driven the way a user works
// it: the empty list, the product form with its photo, the row menu's
// restock and deletion, the import of a space's menu, and a list of 2 000
// products scrolled from top to bottom.
#include <QElapsedTimer>
#include <QJsonArray>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

#include "await.h"
#include "core/api/api_client.h"
#include "core/navigation/navigator.h"
#include "core/providers/provider_container.h"
#include "core/services/image_upload/image_service_config.h"
#include "fake_file_selector.h"
#include "fake_plugins.h"
#include "features/pos/data/pos_catalogue.h"
#include "features/pos/data/pos_catalogue_screen.h"
#include "screen_test.h"
#include "test_server.h"

namespace {
const QString kCaisse = QStringLiteral("grand");
} // namespace

class PosCatalogueScreenTest : public ScreenTest {
    Q_OBJECT
  public:
    PosCatalogueScreenTest() : ScreenTest(QStringLiteral("pos")) {}

  private:
    FakeFileSelector *files = nullptr;
    QTemporaryDir pictures;

    // Typed key by key into a field of a sheet or dialog.
    void typeIn(const QString &name, const QString &text) {
        setField(name, {});
        typeInto(name, text);
    }

    PosCatalogueModel *catalogue() {
        QQuickItem *screen = ui->item(QStringLiteral("posCatalogueScreen"));
        return screen ? screen->findChild<PosCatalogueModel *>() : nullptr;
    }

    QString idAt(int row) {
        return catalogue()->data(catalogue()->index(row), PosCatalogueModel::ProduitIdRole).toString();
    }

    // Waits until the sheet or dialog has finished moving.
    void settle() { QTest::qWait(350); }

    QString espace(const QString &nom) {
        return server.call("POST", "/vovad/espaces", QJsonObject{{"nom", nom}}, token).body.toObject().value("id").toString();
    }

  private slots:
    void initTestCase() {
        QVERIFY(pictures.isValid());
        QVERIFY2(startServer(), qPrintable(failure));
        ImageServiceConfig::setServiceUrl(server.origin());
        files = FakeFileSelector::install();
        QVERIFY2(registerOwner(), qPrintable(failure));
        QVERIFY2(openApp() && signInThroughLogin(), qPrintable(failure));
        Navigator::instance()->push(QStringLiteral("PosCatalogueScreen"),
                                    {{"caisse", QVariantMap{{"id", kCaisse}, {"nom", "Bar du jardin"}}}});
        QTRY_VERIFY(ui->isShown(QStringLiteral("posCatalogueScreen")));
    }

    // Every function starts on the catalogue, no sheet or menu open,
    // however the one before ended.
    void init() { QVERIFY2(backTo(QStringLiteral("posCatalogueScreen")), qPrintable(failure)); }

    // The empty list says how to begin; the form refuses a price it cannot
    // read, uploads the photo at once, and the product shows once created.
    void addAProductThroughTheForm() {
        QTRY_VERIFY(ui->isShown(QStringLiteral("catalogueVide")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Catalogue — Bar du jardin")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Aucun produit.\nAppuyez sur + pour commencer.")));
        grabThemes("catalogue-vide");

        ui->click(QStringLiteral("ajouterProduit"));
        QTRY_VERIFY(shown("nomProduit"));
        settle();
        QTRY_VERIFY(ui->anyText(QStringLiteral("Nouveau produit")));
        QQuickItem *save = ui->anyItem(QStringLiteral("enregistrerProduit"));
        QVERIFY2(save, "no item enregistrerProduit");
        QVERIFY(!save->isEnabled());
        typeIn("nomProduit", QStringLiteral("Bière Castel"));
        ui->tap(QStringLiteral("categorie_1"));
        typeIn("prixProduit", QStringLiteral("12.500"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Nombre entier sans point ni virgule (ex. 12 500)")));
        QVERIFY(!save->isEnabled());
        typeIn("prixProduit", QStringLiteral("1 000"));
        QTRY_VERIFY(save->isEnabled());
        typeIn("stockProduit", QStringLiteral("9"));

        files->chosen = writeImages(pictures, {QStringLiteral("castel.jpg")}, Qt::darkYellow);
        ui->tap(QStringLiteral("photoProduit"));
        QTRY_VERIFY(shown("retirerPhoto"));
        grabThemes("produit-form");

        ui->tap(QStringLiteral("enregistrerProduit"));
        QTRY_VERIFY(!shown("nomProduit"));
        QTRY_COMPARE(catalogue()->rowCount(), 1);
        const QJsonObject sent = server.lastBody("POST", "/vovad/pos/produits");
        QCOMPARE(sent.value("prix").toDouble(), 1000.0);
        QCOMPARE(sent.value("categorie").toString(), QStringLiteral("boisson"));
        QVERIFY(sent.value("imageUrl").toString().startsWith(server.origin()));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Stock: 9")));
        settle();
    }

    // The row's menu: the restock reads its quantity or says why it cannot,
    // and the deletion takes effect at once.
    void restockAndDeleteFromTheRow() {
        const QString id = idAt(0);
        ui->click("actions_" + id);
        QTRY_VERIFY(shown("reapproProduit"));
        settle();
        ui->tap(QStringLiteral("reapproProduit"));
        QTRY_VERIFY(shown("quantiteField"));
        settle();
        QTRY_VERIFY(ui->anyText(QStringLiteral("Stock actuel : 9")));
        typeIn("quantiteField", QStringLiteral("12,5"));
        ui->tap(QStringLiteral("reapproAjouter"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Nombre entier sans point ni virgule (ex. 12 500)")));
        QVERIFY(shown("quantiteField"));
        grabThemes("reappro");
        typeIn("quantiteField", QStringLiteral("24"));
        ui->tap(QStringLiteral("reapproAjouter"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Stock: 33")));
        settle();

        ui->click("actions_" + id);
        QTRY_VERIFY(shown("supprimerProduit"));
        settle();
        grabThemes("produit-menu");
        ui->tap(QStringLiteral("supprimerProduit"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("catalogueVide")));
        settle();
    }

    // A save that fails leaves the form open with what was typed: a name the
    // back end refuses shows its own reason, a back end out of reach says
    // "(connexion ?)"; the same form then saves once the back end answers.
    void aFailedSaveKeepsTheFormAndSaysWhy() {
        ui->click(QStringLiteral("ajouterProduit"));
        QTRY_VERIFY(shown("nomProduit"));
        settle();
        // The field takes no name the back end would refuse for its length:
        // the refusal is the back end's answer, as it words its own.
        server.script("POST", "/vovad/pos/produits", 400,
                      QJsonObject{{"error", QJsonObject{{"code", "VALIDATION_ERROR"}, {"message", "Nom refusé"}}}});
        typeIn("nomProduit", QStringLiteral("Bissap"));
        typeIn("prixProduit", QStringLiteral("500"));
        ui->tap(QStringLiteral("enregistrerProduit"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Nom refusé")));
        QVERIFY(!ui->anyText(QStringLiteral("Enregistrement impossible (connexion ?)")));
        QVERIFY(shown("nomProduit"));
        QCOMPARE(ui->anyFound(QStringLiteral("nomProduit"))->property("text").toString(), QStringLiteral("Bissap"));

        ApiConfig::setBaseUrl(deadApiBase());
        ui->tap(QStringLiteral("enregistrerProduit"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Enregistrement impossible (connexion ?)")));
        ApiConfig::setBaseUrl(server.apiBase());
        QVERIFY(shown("nomProduit"));
        QCOMPARE(ui->anyFound(QStringLiteral("nomProduit"))->property("text").toString(),
                 QStringLiteral("Bissap"));
        QCOMPARE(ui->anyFound(QStringLiteral("prixProduit"))->property("text").toString(),
                 QStringLiteral("500"));
        grabThemes("produit-form-echec");

        QTRY_VERIFY(ui->anyFound(QStringLiteral("enregistrerProduit"))->isEnabled());
        ui->tap(QStringLiteral("enregistrerProduit"));
        QTRY_VERIFY(!shown("nomProduit"));
        QTRY_COMPARE(catalogue()->rowCount(), 1);
        // The list is left empty for what follows.
        QCOMPARE(server.call("DELETE", "/vovad/pos/produits/" + idAt(0), {}, token).status, 200);
        ProviderContainer::current()->invalidate(produitsCaisseProvider, kCaisse);
        QTRY_COMPARE(catalogue()->rowCount(), 0);
        settle();
    }

    // Two spaces: the user picks the menu; the count comes back in a snack bar.
    void importFromTheChosenSpacesMenu() {
        const QString salle = espace(QStringLiteral("Salle des fêtes"));
        espace(QStringLiteral("Terrasse"));
        for (const auto &[nom, categorie] : {std::pair{"Poulet braisé", "grillade"}, std::pair{"Bissap", "boisson"}})
            QCOMPARE(server.call("POST", "/vovad/menu/produits",
                                 QJsonObject{{"espaceId", salle}, {"nom", nom}, {"categorie", categorie}, {"prix", 2500}}, token)
                         .status,
                     201);
        ui->click(QStringLiteral("importerButton"));
        QTRY_VERIFY(shown("espace_0"));
        settle();
        QTRY_VERIFY(ui->anyText(QStringLiteral("Importer depuis quel menu ?")));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Terrasse")));
        grabThemes("import-espaces");
        ui->tap(QStringLiteral("espace_0"));
        QTRY_COMPARE(catalogue()->rowCount(), 2);
        QTRY_VERIFY(ui->anyText(QStringLiteral("2 produit(s) importé(s) depuis le menu.")));
        settle();
    }

    // 2 000 products: the list is one model with roles, its rows made only
    // as they scroll into view. Prints the frame times seen while scrolling.
    void twoThousandProductsScroll() {
        for (int batch = 0; batch < 4; ++batch) {
            QJsonArray produits;
            for (int n = 0; n < 500; ++n) {
                const int i = batch * 500 + n;
                QJsonObject p{{"nom", QStringLiteral("Produit %1").arg(i, 4, 10, QLatin1Char('0'))},
                              {"categorie", QStringList{"ticket", "boisson", "nourriture", "service", "autre"}.at(i % 5)},
                              {"prix", 500 + (i % 40) * 250}};
                if (i % 4 != 3)
                    p.insert("stock", i % 15);
                produits.append(p);
            }
            QCOMPARE(server.call("POST", "/vovad/pos/produits/bulk-import", QJsonObject{{"caisseId", kCaisse}, {"produits", produits}}, token)
                         .status,
                     200);
        }
        ProviderContainer::current()->invalidate(produitsCaisseProvider, kCaisse);
        QTRY_COMPARE_WITH_TIMEOUT(catalogue()->rowCount(), 2002, 20000);
        grabThemes("catalogue-2000");
        {
            // A screen reader tells each row's actions from the others'.
            const QStringList faults = readerFaults();
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        }

        QQuickItem *list = ui->item(QStringLiteral("catalogueProduits"));
        QVERIFY(list);
        QList<qint64> frames;
        QElapsedTimer clock;
        qint64 start = 0;
        // From the frame's start (before the list makes its new rows) to its end.
        connect(view.get(), &QQuickWindow::afterAnimating, this, [&] { start = clock.nsecsElapsed(); }, Qt::DirectConnection);
        connect(view.get(), &QQuickWindow::afterRendering, this, [&] { frames.append(clock.nsecsElapsed() - start); },
                Qt::DirectConnection);
        clock.start();
        const qreal end = list->property("contentHeight").toReal();
        for (qreal y = 0; y < end; y += 600) { // a brisk flick: about ten rows a frame
            list->setProperty("contentY", y);
            QTest::qWait(16);
        }
        disconnect(view.get(), nullptr, this, nullptr);
        QVERIFY(!frames.isEmpty());
        std::sort(frames.begin(), frames.end());
        const auto ms = [](qint64 ns) { return QString::number(ns / 1e6, 'f', 2); };
        qInfo().noquote() << "frames while scrolling 2 000 rows:" << frames.size() << "median" << ms(frames.at(frames.size() / 2))
                          << "ms, max" << ms(frames.last()) << "ms, over 16 ms:"
                          << std::count_if(frames.begin(), frames.end(), [](qint64 ns) { return ns > 16'000'000; });
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        QTRY_VERIFY(ui->showsText(QStringLiteral("Produit 1999")));
        grabThemes("catalogue-2000-fin");
    }

    void leavingGoesBack() {
        ui->click(QStringLiteral("backButton"));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("posCatalogueScreen")));
    }
};

QTEST_MAIN(PosCatalogueScreenTest)
#include "tst_pos_catalogue_screen.moc"
