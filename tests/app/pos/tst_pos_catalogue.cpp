// A register's catalogue as its back-office screen changes it: the typed
// amounts, the product form, and each change made on the local back end
// then read back (a restock during a sale, the import of a space's menu,
// the failures).
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include "await.h"
#include "core/api/api_client.h"
#include "core/providers/provider_container.h"
#include "core/shell.h"
#include "core/storage/preferences.h"
#include "core/theme/formats.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/auth/data/auth_flows.h"
#include "features/pos/data/pos_catalogue.h"
#include "features/pos/data/pos_catalogue_screen.h"
#include "test_server.h"

namespace {
const QString kPassword = QStringLiteral("motdepasse1");
const QString kProduits = QStringLiteral("/vovad/pos/produits");

// The map is taken by value, so the caller's product stays as it was. That matters where the
// edited map and the original are both handed to enregistrer(), which compares them.
QVariantMap withPrix(QVariantMap produit, int prix) {
    produit.insert(QStringLiteral("prix"), prix);
    return produit;
}

// Goes through Produit::toJson() so that the map has the same keys as a stored product. The id
// "nouveau" is a placeholder: the creation request must leave it out, and the listed row must
// carry another one.
QVariantMap produitMap(const QString &nom, int prix, std::optional<int> stock = {}) {
    Produit p{QStringLiteral("nouveau"), nom, CategorieProduit::boisson, double(prix), stock, {}};
    return p.toJson().toVariantMap();
}
} // namespace

// All tests share one signed-in account, one provider container and one back end. They stay apart
// because openCatalogue() gives each model a new register id, so products added by one test do not
// appear in another's list. Calls made with the token go straight to the back end and play the
// part of another device, such as a till selling while the catalogue is open.
class PosCatalogueTest : public QObject {
    Q_OBJECT
    TestServer server;
    std::unique_ptr<ProviderContainer> container;
    QString token;
    int caisse = 0;

    // Each test works on a register of its own.
    std::unique_ptr<PosCatalogueModel> openCatalogue() {
        auto model = std::make_unique<PosCatalogueModel>();
        // The counter is raised before use, giving caisse1, caisse2 and so on, and it is never set
        // back.
        model->setCaisseId(QStringLiteral("caisse%1").arg(++caisse));
        // The QTRY macros leave the enclosing function with a bare return, which does not compile
        // in one that returns a value. The lambda gives them a void function to leave; a timeout
        // is recorded as a failure, and the helper still returns its model.
        [&] { QTRY_VERIFY(!model->loading()); }();
        return model;
    }

    QString caisseId(const PosCatalogueModel &model) { return model.caisseId(); }

    QString idAt(const PosCatalogueModel &model, int row) {
        return model.data(model.index(row), PosCatalogueModel::ProduitIdRole).toString();
    }
    QVariant at(const PosCatalogueModel &model, int row, int role) { return model.data(model.index(row), role); }

    // A product stored straight on the back end, then listed.
    QString seed(PosCatalogueModel &model, const QString &nom, std::optional<int> stock) {
        QJsonObject body{{"caisseId", model.caisseId()}, {"nom", nom}, {"categorie", "boisson"}, {"prix", 1000}};
        if (stock)
            body.insert("stock", *stock);
        const QString id = server.call("POST", kProduits, body, token).body.toObject().value("id").toString();
        // Counted before the provider is invalidated, so that the new row cannot already be
        // included. Otherwise the wait below would look for one row too many.
        const int before = model.rowCount();
        // The product was stored without the model's knowledge. Invalidating this register's
        // provider makes the list read the back end again.
        container->invalidate(produitsCaisseProvider, model.caisseId());
        [&] { QTRY_COMPARE(model.rowCount(), before + 1); }();
        return id;
    }

    // Counts the PATCH requests sent to this product's own path, adding 1 for each match and 0 for
    // other methods, so that a test can tell one write from none or from two.
    int patches(const QString &id) {
        int n = 0;
        for (const QJsonObject &request : server.requests(kProduits + QLatin1Char('/') + id))
            n += request.value("method").toString() == QLatin1String("PATCH");
        return n;
    }

    QString espace(const QString &nom) {
        return server.call("POST", "/vovad/espaces", QJsonObject{{"nom", nom}}, token).body.toObject().value("id").toString();
    }

    void menuItem(const QString &espaceId, const QString &nom, const QString &categorie, int prix) {
        const auto answer = server.call("POST", "/vovad/menu/produits",
                                        QJsonObject{{"espaceId", espaceId}, {"nom", nom}, {"categorie", categorie}, {"prix", prix}},
                                        token);
        QCOMPARE(answer.status, 201);
    }

  private slots:
    // The order matters: the addresses and the fake plugins are in place before the container, its
    // services and the sign-in that use them. The account is signed in twice, once directly for
    // the token used by server.call() and once through AuthFlows for the app, so both sides see
    // the same data.
    void initTestCase() {
        QVERIFY2(server.start(), "the local back end did not start");
        ApiConfig::setBaseUrl(server.apiBase());
        MarketplaceConfig::setBaseUrl(server.origin());
        FakePreferences::install();
        FakeSecureStorage::install();
        FakeConnectivity::install();
        // The time in milliseconds makes the address new on each run, so registering does not meet
        // an account left from an earlier one.
        const QString email = QStringLiteral("catalogue%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch());
        server.registerAccount(email, kPassword);
        token = server.signIn(email, kPassword);
        container = std::make_unique<ProviderContainer>();
        ProviderContainer::setCurrent(container.get());
        installShellServices(container.get());
        await(AuthFlows::signIn(container.get(), email, kPassword));
    }

    void init() { server.reset(); }
    // The current container is kept as a plain pointer, while this object owns the container.
    // Clearing it first avoids leaving a pointer to a destroyed container when the test object
    // goes.
    void cleanupTestCase() { ProviderContainer::setCurrent(nullptr); }

    // The form saves once the name and a readable price are there, in any
    // order, and builds the product the way the catalogue sends it.
    void formBuildsTheProduct() {
        ProduitFormModel form;
        // An empty map means a new product, which starts in the category "autre".
        form.charger({});
        QVERIFY(form.nouveau());
        QCOMPARE(form.property("categorie").toInt(), int(CategorieProduit::autre));
        form.setProperty("prixTexte", "2 500");
        QVERIFY(!form.peutEnregistrer());
        form.setProperty("nom", "  Jus de bissap ");
        QVERIFY(form.peutEnregistrer());
        // A decimal comma makes the price unreadable, which blocks saving and sets an error text.
        // The form does not round it to 2 or read it as 25.
        form.setProperty("prixTexte", "2,5");
        QVERIFY(!form.peutEnregistrer());
        QVERIFY(!form.prixErreur().isEmpty());
        // A form that cannot be saved builds an empty map, so no half-read product can be sent.
        QVERIFY(form.construire().isEmpty());
        form.setProperty("prixTexte", "2 500");
        // The stock may be left empty, but once typed it must be a whole number: "3.5" blocks
        // saving even though the name and price are good.
        form.setProperty("stockTexte", "3.5");
        QVERIFY(!form.peutEnregistrer());
        form.setProperty("stockTexte", "");
        // Read back through fromJson(), the values show what was understood: the name is trimmed,
        // "2 500" is 2500, and an empty stock field means not counted, which differs from 0.
        Produit built = Produit::fromJson(QJsonObject::fromVariantMap(form.construire()));
        QCOMPARE(built.nom, QStringLiteral("Jus de bissap"));
        QCOMPARE(built.prix, 2500.0);
        QVERIFY(!built.stock);
        bool digits = false;
        built.id.toLongLong(&digits);
        QVERIFY(digits); // a new product's id is the time, which the back end replaces

        // Editing: the price in whole francs, no stock stays none, a removed photo goes.
        Produit existing{"p9", QStringLiteral("Eau"), CategorieProduit::boisson, 1500.75, {}, QStringLiteral("https://img/eau.png")};
        // Loading an existing product fills the fields with text. The price 1500.75 is shown as
        // "1500", cut rather than rounded, and saving from there gives 1500.
        form.charger(existing.toJson().toVariantMap());
        QVERIFY(!form.nouveau());
        QCOMPARE(form.property("prixTexte").toString(), QStringLiteral("1500"));
        QCOMPARE(form.property("stockTexte").toString(), QString());
        form.setProperty("photoUrl", "");
        built = Produit::fromJson(QJsonObject::fromVariantMap(form.construire()));
        QCOMPARE(built.id, QStringLiteral("p9"));
        QCOMPARE(built.prix, 1500.0);
        QVERIFY(!built.stock && !built.hasImage());
    }

    // Add, edit, restock and delete, each sent and then read back.
    void catalogueChangesGoThroughTheBackEnd() {
        auto model = openCatalogue();
        QVERIFY(model->vide());
        // The second argument marks a new product, which is sent as a POST; with false the change
        // goes as a PATCH.
        model->enregistrer(produitMap(QStringLiteral("Bière Castel"), 1000, 9), true);
        QTRY_COMPARE(model->rowCount(), 1);
        const QString id = idAt(*model, 0);
        QVERIFY(id != QStringLiteral("nouveau"));
        // A stock of 9 already counts as low.
        QCOMPARE(at(*model, 0, PosCatalogueModel::StockEtatRole).toString(), QStringLiteral("bas"));
        QCOMPARE(at(*model, 0, PosCatalogueModel::StockTexteRole).toString(), QStringLiteral("Stock: 9"));
        const QJsonObject creation = server.lastBody("POST", kProduits);
        QVERIFY(!creation.contains("id"));

        // Edited with its stock field cleared: the stock goes as null, with
        // the price; what the form only showed is not sent.
        QVariantMap edited = model->produit(id);
        // The listed product is passed as the third argument, and the patch holds the fields that
        // differ from it. Here the price goes from 1000 to 1200, and the missing stock key becomes
        // an explicit null, since leaving it out of the patch would keep the 9.
        edited.insert("prix", 1200);
        edited.remove("stock");
        model->enregistrer(edited, false, model->produit(id));
        QTRY_COMPARE(at(*model, 0, PosCatalogueModel::StockEtatRole).toString(), QString());
        const QJsonObject patch = server.lastBody("PATCH", kProduits + '/' + id);
        // QJsonObject returns its keys sorted, so this compares the exact set of fields sent,
        // whatever order they were added in.
        QCOMPARE(patch.keys(), (QStringList{"prix", "stock"}));
        QVERIFY(patch.value("stock").isNull());
        QCOMPARE(at(*model, 0, PosCatalogueModel::PrixTexteRole).toString(), Formats::money(1200));

        // A price changed while the till sold: the stock left as listed is
        // not written back, so the sale stays.
        model->reapprovisionner(id, QStringLiteral("8"));
        QTRY_COMPARE(at(*model, 0, PosCatalogueModel::StockRole).toInt(), 8);
        // Plays the till selling two, from 8 to 6, without the model being told. Both maps below
        // still hold 8, so the stock is no difference and is not sent; the reload after the save
        // then brings in the 6.
        QCOMPARE(server.call("PATCH", kProduits + '/' + id, QJsonObject{{"stock", 6}}, token).status, 200);
        edited = model->produit(id);
        edited.insert("prix", 1300);
        model->enregistrer(edited, false, model->produit(id));
        QTRY_COMPARE(at(*model, 0, PosCatalogueModel::PrixTexteRole).toString(), Formats::money(1300));
        QCOMPARE(at(*model, 0, PosCatalogueModel::StockRole).toInt(), 6);
        QVERIFY(!server.lastBody("PATCH", kProduits + '/' + id).contains("stock"));
        // Puts the stock back to not counted, which the next step starts from.
        edited = model->produit(id);
        edited.remove("stock");
        model->enregistrer(edited, false, model->produit(id));
        QTRY_COMPARE(at(*model, 0, PosCatalogueModel::StockEtatRole).toString(), QString());

        // A stock not counted starts at what came in.
        model->reapprovisionner(id, QStringLiteral("5"));
        QTRY_COMPARE(at(*model, 0, PosCatalogueModel::StockTexteRole).toString(), QStringLiteral("Stock: 5"));

        model->supprimer(id);
        QTRY_COMPARE(model->rowCount(), 0);
        QVERIFY(model->vide());
    }

    // The list was read with 20 in stock; the till then sold 3. Ten more
    // coming in makes 27: the sale is not undone.
    void restockDuringASaleKeepsTheSale() {
        auto model = openCatalogue();
        const QString id = seed(*model, QStringLiteral("Coca"), 20);
        // The sale goes straight to the back end, so the model keeps showing 20 until something
        // makes it read again.
        const auto sale = server.call("PATCH", kProduits + '/' + id, QJsonObject{{"stock", 17}}, token);
        QCOMPARE(sale.status, 200);
        QCOMPARE(at(*model, 0, PosCatalogueModel::StockRole).toInt(), 20); // the list as read
        // The sale just made is itself a PATCH on this product, so the count before the restock is
        // the base to compare with.
        const int sent = patches(id);
        model->reapprovisionner(id, QStringLiteral("10"));
        // The quantity is added to the stock read at that moment, 17 + 10. Adding it to the listed
        // stock would give 30 and bring the three sold items back. One write has to be enough.
        QTRY_COMPARE(at(*model, 0, PosCatalogueModel::StockRole).toInt(), 27);
        QCOMPARE(patches(id), sent + 1);
    }

    // The quantity is read like any amount: nothing goes for an empty field
    // or 0, and a text that cannot be read is refused, not guessed.
    void restockQuantity_data() {
        QTest::addColumn<QString>("quantite");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<int>("stock"); // after, from 4
        QTest::newRow("empty") << "" << false << 4;
        QTest::newRow("zero") << "0" << false << 4;
        QTest::newRow("decimal comma") << "12,5" << true << 4;
        QTest::newRow("dot as thousands") << "1.000" << true << 4;
        QTest::newRow("grouped") << "1 000" << false << 1004;
    }

    void restockQuantity() {
        QFETCH(QString, quantite);
        QFETCH(bool, refuse);
        QFETCH(int, stock);
        auto model = openCatalogue();
        const QString id = seed(*model, QStringLiteral("Fanta"), 4);
        // An error text is given for unreadable input alone. An empty field and "0" have none,
        // although nothing is sent for them either.
        QCOMPARE(!model->erreurQuantite(quantite).isEmpty(), refuse);
        model->reapprovisionner(id, quantite);
        // The wait is of use only where a change is expected, as with "1 000", which takes 4 to
        // 1004. For the other rows it would pass at once and prove nothing, so the pause and the
        // count of writes decide.
        if (stock != 4)
            QTRY_COMPARE(at(*model, 0, PosCatalogueModel::StockRole).toInt(), stock);
        QTest::qWait(100);
        QCOMPARE(patches(id), stock != 4 ? 1 : 0);
    }

    // No space, then one (imported without asking), then two (a choice).
    void importFromASpacesMenu() {
        // This test needs an account without spaces to begin with, which holds because no other
        // test here calls espace().
        auto model = openCatalogue();
        QSignalSpy info(model.get(), &PosCatalogueModel::information);
        QSignalSpy choix(model.get(), &PosCatalogueModel::espacesAChoisir);
        model->importer();
        QTRY_COMPARE(info.size(), 1);
        // Taking the message out empties the spy, so each later step can again wait for a size of
        // 1.
        QCOMPARE(info.takeFirst().first().toString(), QStringLiteral("Aucun espace avec un menu à importer."));
        QVERIFY(server.requests(kProduits + "/import-menu").isEmpty());
        // The running flag must also fall when there was nothing to import, or the screen would
        // stay busy.
        QVERIFY(!model->importEnCours());

        const QString salle = espace(QStringLiteral("Salle des fêtes"));
        menuItem(salle, QStringLiteral("Poulet braisé"), QStringLiteral("grillade"), 4500);
        menuItem(salle, QStringLiteral("Bissap"), QStringLiteral("boisson"), 500);
        model->importer();
        QTRY_COMPARE(info.size(), 1);
        QCOMPARE(info.takeFirst().first().toString(), QStringLiteral("2 produit(s) importé(s) depuis le menu."));
        // The message and the refreshed list arrive separately, so the rows get a wait of their
        // own.
        QTRY_COMPARE(model->rowCount(), 2);
        // The menu's own category "grillade" does not exist as such in the catalogue: the product
        // is listed under "Nourriture".
        QCOMPARE(at(*model, 0, PosCatalogueModel::CategorieRole).toString(), QStringLiteral("Nourriture"));
        QCOMPARE(choix.size(), 0);

        const QString jardin = espace(QStringLiteral("Jardin"));
        menuItem(jardin, QStringLiteral("Glace"), QStringLiteral("dessert"), 1500);
        // With two spaces, importer() stops at the question. It emits the list of spaces, each a
        // map with an id and a name, and the import goes on when importerDepuis() is called with
        // the chosen id.
        model->importer();
        QTRY_COMPARE(choix.size(), 1);
        const QVariantList espaces = choix.takeFirst().first().toList();
        QCOMPARE(espaces.size(), 2);
        QCOMPARE(espaces.at(0).toMap().value("nom").toString(), QStringLiteral("Salle des fêtes"));
        QCOMPARE(espaces.at(1).toMap().value("id").toString(), jardin);
        model->importerDepuis(jardin);
        // Two rows from the first space and one from the second. Importing the first menu again as
        // well would give more.
        QTRY_COMPARE(model->rowCount(), 3);
        // Read without a wait, so the message has to be out by the time the third row is listed.
        QCOMPARE(info.takeLast().first().toString(), QStringLiteral("1 produit(s) importé(s) depuis le menu."));

        // Every space is offered, a nameless one as "Espace"; an answer that
        // is not a list of spaces stops the import.
        server.script("GET", "/vovad/espaces", 200, QJsonArray{QJsonObject{{"id", "e1"}}, QJsonObject{{"id", "e2"}, {"nom", "Cour"}}});
        model->importer();
        QTRY_COMPARE(choix.size(), 1);
        QCOMPARE(choix.takeFirst().first().toList().first().toMap().value("nom").toString(), QStringLiteral("Espace"));
        // Numbers in place of objects are reported as a failure to load the spaces, not as an
        // account that has none.
        server.script("GET", "/vovad/espaces", 200, QJsonArray{1, 2});
        model->importer();
        QTRY_COMPARE(info.size(), 1);
        QCOMPARE(info.takeFirst().first().toString(), QStringLiteral("Impossible de charger vos espaces."));

        // An answer without a count reads as 0.
        server.script("POST", kProduits + "/import-menu", 200, QJsonObject{});
        model->importerDepuis(salle);
        QTRY_COMPARE(info.size(), 1);
        QCOMPARE(info.takeFirst().first().toString(), QStringLiteral("0 produit(s) importé(s) depuis le menu."));
    }

    // Each refusal says the back end's own reason; the list stays as it was.
    void failuresKeepTheList_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path"); // "{id}": the listed product's
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("enErreur");
        QTest::newRow("add") << "add" << "POST" << kProduits << "indisponible" << true;
        QTest::newRow("edit") << "edit" << "PATCH" << kProduits + "/{id}" << "indisponible" << true;
        QTest::newRow("restock") << "restock" << "PATCH" << kProduits + "/{id}" << "indisponible" << true;
        QTest::newRow("delete") << "delete" << "DELETE" << kProduits + "/{id}" << "indisponible" << true;
        // The one row reported through information() with a fixed text; the others go through
        // echec() and include the back end's own message.
        QTest::newRow("spaces") << "import" << "GET" << "/vovad/espaces" << "Impossible de charger vos espaces." << false;
        QTest::newRow("import") << "importFrom" << "POST" << kProduits + "/import-menu"
                                << "Import impossible : ApiException(503): indisponible" << true;
    }

    void failuresKeepTheList() {
        QFETCH(QString, action);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, message);
        QFETCH(bool, enErreur);
        auto model = openCatalogue();
        const QString id = seed(*model, QStringLiteral("Eau"), 12);
        // Scripted after seed(), which posts to the same path as the "add" row and would otherwise
        // receive the 503 itself. The product's id is also known only now, so "{id}" is filled in
        // here.
        server.script(method, QString(path).replace("{id}", id), 503, QJsonObject{{"message", "indisponible"}}, 3);
        QSignalSpy echec(model.get(), &PosCatalogueModel::echec);
        QSignalSpy info(model.get(), &PosCatalogueModel::information);
        if (action == u"add")
            model->enregistrer(produitMap(QStringLiteral("Jus"), 700), true);
        else if (action == u"edit")
            model->enregistrer(withPrix(model->produit(id), 1500), false, model->produit(id));
        else if (action == u"restock")
            model->reapprovisionner(id, QStringLiteral("3"));
        else if (action == u"delete")
            model->supprimer(id);
        else if (action == u"import")
            model->importer();
        else
            model->importerDepuis(QStringLiteral("inconnu"));
        // The signal expected for this row. The other one is not checked.
        QSignalSpy &spy = enErreur ? echec : info;
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toString(), message);
        // A refused change must release both the row and the import flag, or the product could not
        // be tried again.
        QVERIFY(!at(*model, 0, PosCatalogueModel::OccupeRole).toBool());
        QVERIFY(!model->importEnCours());
        // Reads the list again, so that the row count and the stock of 12 come from the back end
        // and not from what the model still held. A restock that had gone through would show 15.
        container->invalidate(produitsCaisseProvider, model->caisseId());
        QTest::qWait(200);
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(at(*model, 0, PosCatalogueModel::StockRole).toInt(), 12);
    }

    // A catalogue that can be read neither from the back end nor from the
    // device shows the error; one that is empty says so.
    void emptyAndErrorStates() {
        auto empty = openCatalogue();
        QVERIFY(empty->vide());
        QVERIFY(empty->erreur().isEmpty());

        const QString broken = QStringLiteral("casse");
        // Text that is not valid JSON, stored under this register's own key, makes the device's
        // copy unreadable. This and the 503 have to be in place before setCaisseId(), which starts
        // the loading; that is why openCatalogue() is not used here.
        await(Preferences::instance().setString("pos_produits_" + broken, "{pas un tableau"));
        await(Preferences::instance().setBool("pos_migrated_" + broken, true));
        server.script("GET", kProduits, 503, QJsonObject{{"message", "indisponible"}}, 3);
        PosCatalogueModel model;
        model.setCaisseId(broken);
        QTRY_VERIFY(!model.loading());
        QVERIFY(model.erreur().startsWith(QStringLiteral("Erreur : ")));
        // An unreadable catalogue must not pass for an empty one, which would invite the user to
        // enter the products again.
        QVERIFY(!model.vide());
    }

    // A reload after one change moves only that row: the others keep their
    // place (and a long list its scroll position).
    void reloadsMoveOnlyWhatChanged() {
        // The lists are handed over directly, with no register and no back end, so each signal
        // comes from comparing the old list with the new one.
        PosCatalogueModel model;
        const auto produit = [](const QString &id, std::optional<int> stock = 5) {
            return Produit{id, id, CategorieProduit::autre, 100, stock, {}};
        };
        model.setProduits({produit("a"), produit("b"), produit("c"), produit("d")});
        // The spies are created after the first fill, whose own signals would otherwise be
        // counted.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // A deletion (with a sale meanwhile), then a creation.
        model.setProduits({produit("a"), produit("c", 0), produit("d")});
        model.setProduits({produit("a"), produit("c", 0), produit("d"), produit("e")});
        // A reset would make the view drop its rows and its scroll position, even if the resulting
        // list were right.
        QCOMPARE(reset.size(), 0);
        QCOMPARE(removed.size(), 1);
        // The signal's arguments are the parent, the first row and the last row, so 1 and 1 mean
        // that a single row went.
        QCOMPARE(removed.first().at(1).toInt(), 1); // "b"
        QCOMPARE(removed.first().at(2).toInt(), 1);
        QCOMPARE(inserted.size(), 1);
        // With "b" gone, "a", "c" and "d" hold rows 0 to 2, and the new product lands at 3.
        QCOMPARE(inserted.first().at(1).toInt(), 3); // "e"
        // "c" goes from 5 to 0 in the first update and is the same in the second, so it is
        // announced once.
        QCOMPARE(changed.size(), 1); // "c" sold out
        QCOMPARE(at(model, 1, PosCatalogueModel::StockEtatRole).toString(), QStringLiteral("rupture"));
        QStringList ids;
        for (int row = 0; row < model.rowCount(); ++row)
            ids.append(idAt(model, row));
        QCOMPARE(ids, (QStringList{"a", "c", "d", "e"}));
    }

    void stockStates_data() {
        QTest::addColumn<int>("stock"); // -1: not counted
        QTest::addColumn<QString>("etat");
        QTest::addColumn<QString>("texte");
        QTest::newRow("not counted") << -1 << "" << "";
        QTest::newRow("negative") << -2 << "rupture" << "Rupture";
        QTest::newRow("zero") << 0 << "rupture" << "Rupture";
        QTest::newRow("nine") << 9 << "bas" << "Stock: 9";
        QTest::newRow("ten") << 10 << "ok" << "Stock: 10";
    }

    // The rows sit on the limits between states: 0 and below is sold out, 9 is low and 10 is
    // enough. A stock that is not counted has neither state nor text, so it cannot be taken for an
    // empty one.
    void stockStates() {
        QFETCH(int, stock);
        QFETCH(QString, etat);
        QFETCH(QString, texte);
        PosCatalogueModel model;
        // -1 stands for "not counted" in the table, which is why the negative stock is tried with
        // -2.
        std::optional<int> s = stock == -1 ? std::nullopt : std::optional(stock);
        model.setProduits({Produit{"x", "X", CategorieProduit::ticket, 100, s, {}}});
        QCOMPARE(at(model, 0, PosCatalogueModel::StockEtatRole).toString(), etat);
        QCOMPARE(at(model, 0, PosCatalogueModel::StockTexteRole).toString(), texte);
        QCOMPARE(at(model, 0, PosCatalogueModel::EmojiRole).toString(), categorieEmojis().first());
    }
};

QTEST_MAIN(PosCatalogueTest)
#include "tst_pos_catalogue.moc"
