#include <QJsonArray>
#include <QJsonObject>
#include <QQuickView>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "core/navigation/navigator.h"
#include "core/providers/provider_container.h"
#include "core/theme/formats.h"
#include "fake_plugins.h"
#include "features/commande_table/data/menu_catalogue.h"
#include "screen_test.h"
#include "test_server.h"

// Runs `then` each time `sender` emits `signal` (a QML type's, by name).
class OnSignal : public QObject {
    Q_OBJECT
  public:
    OnSignal(QObject *sender, const char *signal, std::function<void()> then) : m_then(std::move(then)) {
        connect(sender, signal, this, SLOT(fire()));
    }
  private slots:
    void fire() { m_then(); }

  private:
    std::function<void()> m_then;
};

// The menu catalogue and its product form, and the presentation video,
// driven as the manager would against the local back end: a product made
// with a French price and its options, edited, refused and deleted; a
// deletion that fails says why; a double click and a second product saved
// while the first is on its way; the video saved trimmed and read back.
class MenuCatalogueScreenTest : public ScreenTest {
    Q_OBJECT
    QString espace;

    void open(const QString &screen, const QString &objectName) {
        while (!ui->isShown(QStringLiteral("mainScreen"))) {
            Navigator::instance()->pop();
            QTest::qWait(50);
        }
        const QVariantMap properties{{"espaceId", espace}, {"espaceNom", "Maquis Chez Tantie"}};
        Navigator::instance()->push(screen, properties);
        QTRY_VERIFY(ui->isShown(objectName));
    }
    QJsonArray produits() {
        return server.call("GET", "/vovad/menu/produits?espaceId=" + espace, {}, token).body.toArray();
    }
    bool popupOpen(const QString &name) {
        QObject *popup = view->rootObject()->findChild<QObject *>(name);
        return popup && popup->property("visible").toBool();
    }

    // A tap on an item of the form, scrolled into the sheet's view first.
    void tapInForm(const QString &name) {
        QQuickItem *target = ui->anyItem(name);
        QVERIFY2(target, qPrintable(name));
        for (QQuickItem *p = target->parentItem(); p; p = p->parentItem()) {
            if (!p->inherits("QQuickFlickable"))
                continue;
            const qreal top =
                target->mapToItem(p->property("contentItem").value<QQuickItem *>(), QPointF(0, 0)).y();
            const qreal maxY = std::max<qreal>(0, p->property("contentHeight").toReal() - p->height());
            p->setProperty("contentY", std::clamp<qreal>(top - p->height() / 3, 0, maxY));
            break;
        }
        // The sheet grows with each row added: tapped once it has settled
        // where the scroll put it, however long a busy machine takes.
        QVERIFY(ui->waitUntilStill(name));
        ui->tap(name);
    }

    int named(const QString &nom) {
        int n = 0;
        for (const QJsonValue &p : produits())
            n += p.toObject().value("nom").toString() == nom;
        return n;
    }
    QObject *sheet() { return view->rootObject()->findChild<QObject *>(QStringLiteral("menuProduitForm")); }

    // "Ajouter", then a name and a price typed, until the save can go.
    void newProductTyped(const QString &nom, const QString &prix) {
        ui->click(QStringLiteral("ajouterMenuProduit"));
        QTRY_VERIFY(popupOpen(QStringLiteral("menuProduitForm")));
        QVERIFY(ui->waitUntilStill(QStringLiteral("menuProduitNom"))); // the sheet rises
        setField(QStringLiteral("menuProduitNom"), nom);
        setField(QStringLiteral("menuProduitPrix"), prix);
        QTRY_VERIFY(ui->anyFound(QStringLiteral("sheetPrimaryButton"))->isEnabled());
    }

  public:
    MenuCatalogueScreenTest() : ScreenTest(QStringLiteral("menucat")) {}

  private:
    // The product's menu, once its button is back (it hides while a change
    // runs) and the menu has opened: a tap then lands on its item.
    void openMenuOfSecondProduct() {
        QTRY_VERIFY(ui->isShown(QStringLiteral("produitMenu_1")));
        QVERIFY(ui->waitUntilStill(QStringLiteral("produitMenu_1")));
        ui->click(QStringLiteral("produitMenu_1"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("supprimerMenuProduit")));
        QTest::qWait(400);
    }

  private slots:
    void initTestCase() {
        QVERIFY2(startSignedIn(), qPrintable(failure));
        espace = addSpace({{"nom", "Maquis Chez Tantie"}});
        QVERIFY2(!espace.isEmpty(), qPrintable(failure));
    }

    // Every function starts on the main screen, no page above it and no
    // sheet or menu open, however the one before ended.
    void init() { QVERIFY2(backTo(QStringLiteral("mainScreen")), qPrintable(failure)); }

    void aProductMadeEditedAndDeleted() {
        // From the hub's "Gérer le menu", with the space it is for.
        open(QStringLiteral("MenuHubScreen"), QStringLiteral("menuHubScreen"));
        ui->click(QStringLiteral("menuHubTile_0"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("menuCatalogueScreen")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("catalogueVide")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Menu — Maquis Chez Tantie")));
        ui->grabWidthsAndThemes(QStringLiteral("menucat"), QStringLiteral("empty"));

        ui->click(QStringLiteral("ajouterMenuProduit"));
        QTRY_VERIFY(popupOpen(QStringLiteral("menuProduitForm")));
        QVERIFY(ui->waitUntilStill(QStringLiteral("menuProduitNom"))); // the sheet rises
        QVERIFY(ui->anyText(QStringLiteral("Nouveau produit")));
        QQuickItem *save = ui->anyItem(QStringLiteral("sheetPrimaryButton"));
        QVERIFY2(save, "no item sheetPrimaryButton");
        QVERIFY(!save->isEnabled());
        ui->grabWidthsAndThemes(QStringLiteral("menucat"), QStringLiteral("form-new"));
        typeInto(QStringLiteral("menuProduitNom"), QStringLiteral("Poulet braisé"));
        typeInto(QStringLiteral("menuProduitPrix"), QStringLiteral("4.500"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Nombre entier sans point ni virgule (ex. 12 500)")));
        QVERIFY(!save->isEnabled());
        setField(QStringLiteral("menuProduitPrix"), QStringLiteral("4 500"));
        tapInForm(QStringLiteral("menuCategorie_grillade"));
        tapInForm(QStringLiteral("menuGroupeAjouter"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("menuGroupeNom_0")));
        typeInto(QStringLiteral("menuGroupeNom_0"), QStringLiteral("Accompagnement"));
        typeInto(QStringLiteral("menuChoixNom_0_0"), QStringLiteral("Attiéké"));
        tapInForm(QStringLiteral("menuChoixAjouter_0"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("menuChoixNom_0_1")));
        typeInto(QStringLiteral("menuChoixNom_0_1"), QStringLiteral("Alloco"));
        typeInto(QStringLiteral("menuChoixPrix_0_1"), QStringLiteral("500"));
        // The name typed before the row was added is still there.
        QCOMPARE(ui->anyFound(QStringLiteral("menuChoixNom_0_0"))->property("text").toString(),
                 QStringLiteral("Attiéké"));
        QTRY_VERIFY(save->isEnabled());
        ui->grabWidthsAndThemes(QStringLiteral("menucat"), QStringLiteral("form"));

        // Its answer lost on the way (the network layer sends it again):
        // every sending carries the same key, so the product is made once;
        // and however often it is pressed while it runs, it goes once.
        server.reset();
        server.loseAnswer("POST", "/vovad/menu/produits");
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        QTRY_VERIFY(!popupOpen(QStringLiteral("menuProduitForm")));
        QCOMPARE(produits().size(), 1);
        QList<QJsonObject> posts;
        for (const QJsonObject &request : server.requests(QStringLiteral("/vovad/menu/produits")))
            if (request.value("method").toString() == u"POST")
                posts << request;
        QVERIFY(!posts.isEmpty());
        for (const QJsonObject &post : posts) {
            QVERIFY(!post.value("idempotencyKey").toString().isEmpty());
            QCOMPARE(post.value("idempotencyKey"), posts.first().value("idempotencyKey"));
        }
        const QJsonObject sent = server.lastBody("POST", "/vovad/menu/produits");
        QCOMPARE(sent.value("prix").toDouble(), 4500.0);
        QCOMPARE(sent.value("espaceId").toString(), espace);
        QCOMPARE(sent.value("ordre").toInt(), 0);
        QVERIFY(sent.contains("stock") && sent.value("stock").isNull());
        QVERIFY(!sent.contains("description"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("menuProduit_0")));
        const QJsonObject stored = produits().first().toObject();
        QCOMPARE(stored.value("categorie").toString(), QStringLiteral("grillade"));
        const QJsonObject options = stored.value("options").toArray().first().toObject();
        QCOMPARE(options.value("nom").toString(), QStringLiteral("Accompagnement"));
        QCOMPARE(options.value("choix").toArray().size(), 2);
        QCOMPARE(options.value("choix").toArray().at(1).toObject().value("prix").toInt(), 500);
        for (const QString &text :
             {QStringLiteral("Poulet braisé"), QStringLiteral("🍢 Grillade"), Formats::money(4500)})
            QTRY_VERIFY2(ui->showsText(text), qPrintable(text));

        // A product made elsewhere, unavailable and of a category the app
        // does not know, shows as it is.
        server.call("POST", "/vovad/menu/produits",
                    {{"espaceId", espace}, {"nom", "Bissap"}, {"prix", 500}, {"disponible", false}}, token);
        ui->click(QStringLiteral("produitMenu_0"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("modifierMenuProduit")));
        ui->tap(QStringLiteral("modifierMenuProduit"));
        QTRY_VERIFY(popupOpen(QStringLiteral("menuProduitForm")));
        QVERIFY(ui->waitUntilStill(QStringLiteral("menuProduitNom"))); // the sheet rises
        QTRY_VERIFY(ui->anyText(QStringLiteral("Modifier le produit")));
        QTRY_COMPARE(ui->anyFound(QStringLiteral("menuProduitPrix"))->property("text").toString(),
                     QStringLiteral("4 500"));
        tapInForm(QStringLiteral("menuProduitType_LOCATION"));
        QTRY_VERIFY(ui->anyFound(QStringLiteral("menuProduitCaution"))->isVisible());
        typeInto(QStringLiteral("menuProduitCaution"), QStringLiteral("2 000"));
        ui->grabWidthsAndThemes(QStringLiteral("menucat"), QStringLiteral("form-location"));
        // The back end's refusal is told and the form keeps what was typed.
        server.script("PATCH", "/vovad/menu/produits/" + stored.value("id").toString(), 400,
                      QJsonObject{{"message", "Prix refusé"}});
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        QTRY_VERIFY(
            ui->anyText(QStringLiteral("Échec de l'enregistrement : ApiException(400): Prix refusé")));
        QVERIFY(popupOpen(QStringLiteral("menuProduitForm")));
        QCOMPARE(ui->anyFound(QStringLiteral("menuProduitCaution"))->property("text").toString(),
                 QStringLiteral("2 000"));
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        QTRY_VERIFY(!popupOpen(QStringLiteral("menuProduitForm")));
        QTRY_COMPARE(produits().first().toObject().value("caution").toInt(), 2000);
        QCOMPARE(produits().first().toObject().value("typeArticle").toString(), QStringLiteral("LOCATION"));
        // Only what this opening changed goes.
        const QJsonObject patch =
            server.lastBody("PATCH", "/vovad/menu/produits/" + stored.value("id").toString());
        QCOMPARE(patch.keys(), (QStringList{"caution", "typeArticle"}));

        QTRY_VERIFY(ui->isShown(QStringLiteral("menuProduit_1")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("indisponible_1")));
        QVERIFY(!ui->isShown(QStringLiteral("indisponible_0")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("📦 Autre"))); // no category: "autre"
        ui->grabWidthsAndThemes(QStringLiteral("menucat"), QStringLiteral("list"));

        // A deletion that fails says why and keeps the product.
        const QString bissap = produits().at(1).toObject().value("id").toString();
        server.script("DELETE", "/vovad/menu/produits/" + bissap, 409,
                      QJsonObject{{"message", "Produit dans une commande ouverte"}});
        openMenuOfSecondProduct();
        ui->tap(QStringLiteral("supprimerMenuProduit"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Supprimer ce produit ?")));
        ui->tap(QStringLiteral("confirmButton"));
        QTRY_VERIFY(ui->anyText(QStringLiteral(
            "Échec de la suppression : ApiException(409): Produit dans une commande ouverte")));
        QCOMPARE(produits().size(), 2);
        QVERIFY(ui->isShown(QStringLiteral("menuProduit_1")));

        // Cancelled: nothing goes. Confirmed: it leaves the list.
        openMenuOfSecondProduct();
        ui->tap(QStringLiteral("supprimerMenuProduit"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("cancelButton")));
        QTest::qWait(300); // the question has opened
        ui->tap(QStringLiteral("cancelButton"));
        QTest::qWait(300);
        QCOMPARE(produits().size(), 2);
        openMenuOfSecondProduct();
        ui->tap(QStringLiteral("supprimerMenuProduit"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("confirmButton")));
        ui->tap(QStringLiteral("confirmButton"));
        QTRY_COMPARE(produits().size(), 1);
        QTRY_VERIFY(!ui->isShown(QStringLiteral("menuProduit_1")));
    }

    // A quick double click: the second click lands while the sheet slides
    // away after the first one's answer. It sends nothing more.
    void aDoubleClickMakesOneProduct() {
        open(QStringLiteral("MenuCatalogueScreen"), QStringLiteral("menuCatalogueScreen"));
        newProductTyped(QStringLiteral("Alloco"), QStringLiteral("1 000"));
        QQuickItem *save = ui->anyFound(QStringLiteral("sheetPrimaryButton"));
        const QPoint centre = save->mapToScene(QPointF(save->width() / 2, save->height() / 2)).toPoint();
        bool secondClicked = false;
        bool enabledThen = false;
        OnSignal second(sheet(), SIGNAL(aboutToHide()), [&] {
            QTimer::singleShot(0, this, [&] {
                enabledThen = save->isEnabled();
                QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, centre);
                secondClicked = true;
            });
        });
        server.reset();
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        QTRY_VERIFY(secondClicked);
        QVERIFY(!enabledThen);
        auto *catalogue = ui->found(QStringLiteral("menuCatalogueScreen"))->findChild<MenuCatalogueModel *>();
        QVERIFY(catalogue);
        QTRY_VERIFY(!catalogue->enregistrementEnCours());
        QTRY_VERIFY(!popupOpen(QStringLiteral("menuProduitForm")));
        QCOMPARE(named(QStringLiteral("Alloco")), 1);
        QCOMPARE(server.requestBodies("POST", "/vovad/menu/produits").size(), 1);
    }

    // Escape while a product saves closes nothing: the answer reaches the
    // sheet that asked. A refusal keeps what was
    // typed for another try; the next product then goes as its own, after
    // the first, refused or made.
    void aSecondProductSavedAfterTheFirstAnswered_data() {
        QTest::addColumn<bool>("firstRefused");
        QTest::newRow("second refused") << false;
        QTest::newRow("first refused") << true;
    }

    void aSecondProductSavedAfterTheFirstAnswered() {
        QFETCH(bool, firstRefused);
        const QString premier = firstRefused ? QStringLiteral("Garba") : QStringLiteral("Placali");
        const QString second =
            firstRefused ? QStringLiteral("Attiéké poisson") : QStringLiteral("Foutou banane");
        open(QStringLiteral("MenuCatalogueScreen"), QStringLiteral("menuCatalogueScreen"));
        newProductTyped(premier, QStringLiteral("1 500"));
        server.reset();
        const QJsonObject refus{{"message", "Nom refusé"}};
        const QString echec = QStringLiteral("Échec de l'enregistrement : ApiException(400): Nom refusé");
        if (firstRefused)
            server.script("POST", "/vovad/menu/produits", 400, refus, 1, 1500);
        else
            server.failAfter("POST", "/vovad/menu/produits", 1, 400, 1, refus);

        // Faster than the back end answers: nothing between these steps
        // lets an answer in.
        QVERIFY(QMetaObject::invokeMethod(sheet(), "enregistrer"));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QVERIFY(sheet()->property("opened").toBool());

        if (firstRefused) {
            QTRY_VERIFY(ui->anyText(echec));
            QVERIFY(popupOpen(QStringLiteral("menuProduitForm")));
            QCOMPARE(ui->anyFound(QStringLiteral("menuProduitNom"))->property("text").toString(), premier);
            QTRY_VERIFY(ui->anyFound(QStringLiteral("sheetPrimaryButton"))->isEnabled());
            // Answered, the sheet leaves by Escape again.
            QTest::keyClick(view.get(), Qt::Key_Escape);
        }
        QTRY_VERIFY(!popupOpen(QStringLiteral("menuProduitForm")));
        QCOMPARE(named(premier), firstRefused ? 0 : 1);

        QVERIFY(QMetaObject::invokeMethod(sheet(), "openFor", Q_ARG(QVariant, QVariantMap()),
                                          Q_ARG(QVariant, QString())));
        QTRY_VERIFY(popupOpen(QStringLiteral("menuProduitForm")));
        setField(QStringLiteral("menuProduitNom"), second);
        setField(QStringLiteral("menuProduitPrix"), QStringLiteral("2 000"));
        QVERIFY(QMetaObject::invokeMethod(sheet(), "enregistrer"));
        QVERIFY(sheet()->property("enCours").toBool());
        if (!firstRefused) {
            // Its refusal keeps what was typed, and the save goes again.
            QTRY_VERIFY(ui->anyText(echec));
            QVERIFY(popupOpen(QStringLiteral("menuProduitForm")));
            QCOMPARE(named(second), 0);
            QCOMPARE(ui->anyFound(QStringLiteral("menuProduitNom"))->property("text").toString(), second);
            QTRY_VERIFY(ui->anyFound(QStringLiteral("sheetPrimaryButton"))->isEnabled());
            ui->tap(QStringLiteral("sheetPrimaryButton"));
        }
        QTRY_VERIFY(!popupOpen(QStringLiteral("menuProduitForm")));
        QTRY_COMPARE(named(second), 1);
        QCOMPARE(named(premier), firstRefused ? 0 : 1);
        QVERIFY(ui->isShown(QStringLiteral("menuCatalogueScreen")));
    }

    // A price saved over a slow link: the sheet stays while it runs (Escape
    // is refused), closes on its answer, and opened again on the product
    // shows the saved price; a description changed then goes alone, after
    // it. The price stays.
    void aChangeSavedWhileTheLastOneRunsKeepsIt() {
        const QString id =
            server
                .call("POST", "/vovad/menu/produits",
                      QJsonObject{{"espaceId", espace}, {"nom", "Kedjenou"}, {"prix", 2000}}, token)
                .body.toObject()
                .value("id")
                .toString();
        // The catalogue left open before is gone first: what is found next
        // is this opening's own.
        while (!ui->isShown(QStringLiteral("mainScreen"))) {
            Navigator::instance()->pop();
            QTest::qWait(50);
        }
        QTRY_VERIFY(!ui->item(QStringLiteral("menuCatalogueScreen")));
        open(QStringLiteral("MenuCatalogueScreen"), QStringLiteral("menuCatalogueScreen"));
        QQuickItem *screen = ui->found(QStringLiteral("menuCatalogueScreen"));
        auto *catalogue = screen->findChild<MenuCatalogueModel *>();
        QObject *form = screen->findChild<QObject *>(QStringLiteral("menuProduitForm"));
        QVERIFY(catalogue && form);
        catalogue->actualiser(); // made behind the list's back
        QTRY_VERIFY(!catalogue->produit(id).isEmpty());
        const auto openOnIt = [&] {
            QVERIFY(QMetaObject::invokeMethod(form, "openFor", Q_ARG(QVariant, catalogue->produit(id)),
                                              Q_ARG(QVariant, id)));
            QTRY_VERIFY(form->property("opened").toBool());
            QVERIFY(ui->waitUntilStill(QStringLiteral("menuProduitNom")));
        };
        const QString path = "/vovad/menu/produits/" + id;
        server.reset();
        server.answerLate("PATCH", path, 4000);

        openOnIt();
        QCOMPARE(ui->anyFound(QStringLiteral("menuProduitPrix"))->property("text").toString(),
                 QStringLiteral("2 000"));
        setField(QStringLiteral("menuProduitPrix"), QStringLiteral("2 500"));
        QTRY_VERIFY(ui->anyFound(QStringLiteral("sheetPrimaryButton"))->isEnabled());
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        QTRY_VERIFY(catalogue->enregistrementEnCours());
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QVERIFY2(catalogue->enregistrementEnCours(), "the save ended before Escape was pressed");
        QVERIFY(form->property("opened").toBool());
        QTRY_VERIFY(!form->property("visible").toBool());
        QVERIFY(!catalogue->enregistrementEnCours());

        openOnIt();
        QCOMPARE(ui->anyFound(QStringLiteral("menuProduitPrix"))->property("text").toString(),
                 QStringLiteral("2 500"));
        setField(QStringLiteral("menuProduitDescription"), QStringLiteral("Poulet mijoté"));
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        QTRY_VERIFY(!form->property("visible").toBool());
        QTRY_VERIFY(!catalogue->enregistrementEnCours());
        const QList<QJsonObject> patches = server.requestBodies("PATCH", path);
        QCOMPARE(patches.size(), 2);
        QCOMPARE(patches.at(0).keys(), QStringList{"prix"});
        QCOMPARE(patches.at(1).keys(), QStringList{"description"});
        for (const QJsonValue &p : produits())
            if (p.toObject().value("id").toString() == id) {
                QCOMPARE(p.toObject().value("prix").toInt(), 2500);
                QCOMPARE(p.toObject().value("description").toString(), QStringLiteral("Poulet mijoté"));
            }
    }

    void theVideoSavedTrimmedAndReadBack() {
        open(QStringLiteral("MenuVitrineScreen"), QStringLiteral("menuVitrineScreen"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("vitrineLien")));
        QCOMPARE(ui->found(QStringLiteral("vitrineLien"))->property("text").toString(), QString());
        ui->grabWidthsAndThemes(QStringLiteral("menucat"), QStringLiteral("video"));
        typeInto(QStringLiteral("vitrineLien"), QStringLiteral("  https://www.youtube.com/watch?v=abc  "));
        ui->click(QStringLiteral("vitrineEnregistrer"));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("menuVitrineScreen")));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Vidéo enregistrée")));
        QCOMPARE(server.lastBody("PUT", "/vovad/menu/vitrine-config").value("videoUrl").toString(),
                 QStringLiteral("https://www.youtube.com/watch?v=abc"));

        open(QStringLiteral("MenuVitrineScreen"), QStringLiteral("menuVitrineScreen"));
        QTRY_COMPARE(ui->found(QStringLiteral("vitrineLien"))->property("text").toString(),
                     QStringLiteral("https://www.youtube.com/watch?v=abc"));
        // A link the back end refuses: told, and the screen stays with it.
        setField(QStringLiteral("vitrineLien"), QStringLiteral("pas un lien"));
        ui->click(QStringLiteral("vitrineEnregistrer"));
        QTRY_VERIFY(
            ui->anyText(QStringLiteral("Erreur : ApiException(400): « videoUrl » doit être une adresse "
                                       "http(s) d'au plus 2000 caractères, ou vide")));
        QVERIFY(ui->isShown(QStringLiteral("menuVitrineScreen")));
        QCOMPARE(ui->found(QStringLiteral("vitrineLien"))->property("text").toString(),
                 QStringLiteral("pas un lien"));
        QTRY_VERIFY(ui->found(QStringLiteral("vitrineEnregistrer"))->isEnabled());
        // Emptied: the video is removed.
        setField(QStringLiteral("vitrineLien"), QStringLiteral("   "));
        ui->click(QStringLiteral("vitrineEnregistrer"));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("menuVitrineScreen")));
        QCOMPARE(server.call("GET", "/vovad/menu/vitrine-config?espaceId=" + espace, {}, token)
                     .body.toObject()
                     .value("videoUrl")
                     .toString(),
                 QString());
    }

    void aFailedLoadOffersToTryAgain() {
        retryAtOnce();
        const QString autre = addSpace({{"nom", "Terrasse"}});
        server.script("GET", "/vovad/menu/produits", 500, QJsonObject{{"message", "Panne"}},
                      ProviderContainer::kMaxRetries + 1);
        const QVariantMap properties{{"espaceId", autre}, {"espaceNom", "Terrasse"}};
        while (!ui->isShown(QStringLiteral("mainScreen"))) {
            Navigator::instance()->pop();
            QTest::qWait(50);
        }
        Navigator::instance()->push(QStringLiteral("MenuCatalogueScreen"), properties);
        QTRY_VERIFY(ui->isShown(QStringLiteral("catalogueErreur")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Erreur de chargement.")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("ApiException(500): Panne")));
        ui->click(QStringLiteral("catalogueReessayer"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("catalogueVide")));
    }

    // The hub's tiles, as a screen reader finds them: each a button named
    // for what it opens, which its press opens as a tap does.
    void aReaderPressesTheHubsTiles_data() {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("screen");
        QTest::newRow("Gérer le menu") << "Gérer le menu"
                                       << "menuCatalogueScreen";
        QTest::newRow("Écran cuisine") << "Écran cuisine"
                                       << "kdsScreen";
        QTest::newRow("Commandes reçues") << "Commandes reçues"
                                          << "menuCommandesScreen";
    }

    void aReaderPressesTheHubsTiles() {
        QFETCH(QString, tile);
        QFETCH(QString, screen);
        open(QStringLiteral("MenuHubScreen"), QStringLiteral("menuHubScreen"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("menuHubTile_10")));
        ui->grab(QStringLiteral("menucat-hub"));
        const QStringList faults = readerFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        QVERIFY2(readerPress(tile), qPrintable(QStringLiteral("a reader cannot press ") + tile));
        QTRY_VERIFY(ui->isShown(screen));
    }
};

QTEST_MAIN(MenuCatalogueScreenTest)
#include "tst_menu_catalogue_screen.moc"
