#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include "await.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/providers/provider_container.h"
#include "core/session/session.h"
#include "core/shell.h"
#include "core/storage/preferences.h"
#include "core/theme/formats.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/devis/data/devis_models.h"
#include "features/devis/data/option_pos.h"
#include "features/pos/data/pos_catalogue.h"
#include "test_server.h"

namespace {
const QString kProduits = QStringLiteral("/vovad/pos/produits");
} // namespace

// An add-on option copied into register "default" of the local back end:
// added again after its price or name changed, it is the same product with
// the option's values, whatever happened to that product meanwhile; a
// product of the same name it did not make is only changed when the user
// says so.
class OptionPosTest : public QObject {
    Q_OBJECT
    TestServer server;
    std::unique_ptr<ProviderContainer> container;
    TestServer::Account owner;

    QString account() const { return Preferences::instance().account(); }

    QList<QJsonObject> held() {
        QList<QJsonObject> out;
        for (const QJsonValue &p :
             server.call("GET", kProduits + "?caisseId=default", {}, owner.access).body.toArray())
            out.append(p.toObject());
        return out;
    }
    QList<QJsonObject> heldNamed(const QString &nom) {
        QList<QJsonObject> out;
        for (const QJsonObject &p : held())
            if (p.value("nom").toString() == nom)
                out.append(p);
        return out;
    }
    // The Idempotency-Key of each creation sent, oldest first.
    QStringList creationKeys() {
        QStringList keys;
        for (const QJsonObject &request : server.requests(kProduits))
            if (request.value("method").toString() == u"POST" &&
                request.value("path").toString().endsWith(kProduits))
                keys.append(request.value("idempotencyKey").toString());
        return keys;
    }

  private slots:
    void initTestCase() { QVERIFY2(server.start(), "the local back end did not start"); }

    void init() {
        ApiConfig::setBaseUrl(server.apiBase());
        server.reset();
        FakePreferences::install();
        FakeSecureStorage::install();
        FakeConnectivity::install({QStringLiteral("wifi")});
        Preferences::instance().setAccount(QString());
        ProviderContainer::setCurrent(nullptr);
        container = std::make_unique<ProviderContainer>();
        ProviderContainer::setCurrent(container.get());
        installShellServices(container.get());
        owner = server.registerAccount(
            QStringLiteral("options%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch()));
        await(Session::begin(owner.access, owner.refresh, owner.id));
    }

    void cleanup() {
        ProviderContainer::setCurrent(nullptr);
        container.reset();
    }

    // As the manager does it, from the option's menu: the snack says what
    // the back end now holds, and the till reads the option's new price.
    void reAddedAfterAPriceChange() {
        OptionsCatalogueModel model;
        QTRY_VERIFY(!model.loading());
        QSignalSpy snacks(Shell::instance(), &Shell::snackRequested);
        const QString nom = QStringLiteral("Photographe (journée)");
        QVERIFY(
            model.enregistrer(QString(), nom, QStringLiteral("photographe"), QStringLiteral("150 000"), {}));
        QTRY_COMPARE(model.cards().size(), 5);
        const QString id = model.cards().last().toMap().value("id").toString();
        model.ajouterAuPos(id);
        QTRY_COMPARE(snacks.size(), 1);
        QCOMPARE(snacks.takeFirst().first().toString(),
                 QStringLiteral("« %1 » ajouté au catalogue POS ✓").arg(nom));

        QVERIFY(model.enregistrer(id, nom, QStringLiteral("photographe"), QStringLiteral("175 000"), {}));
        QTRY_COMPARE(model.cards().last().toMap().value("prix").toString(), Formats::money(175000));
        model.ajouterAuPos(id);
        QTRY_COMPARE(snacks.size(), 1);
        QCOMPARE(snacks.takeFirst().first().toString(),
                 QStringLiteral("« %1 » mis à jour dans le catalogue POS ✓").arg(nom));

        const QList<Produit> caisse = await(loadProduitsCaisse(QStringLiteral("default")));
        QCOMPARE(heldNamed(nom).size(), 1);
        QCOMPARE(heldNamed(nom).first().value("prix").toDouble(), 175000.0);
        QCOMPARE(heldNamed(nom).first().value("categorie").toString(), QStringLiteral("service"));
        QCOMPARE(std::count_if(caisse.begin(), caisse.end(), [&](const Produit &p) { return p.nom == nom; }),
                 1);
    }

    // What became of the product between the two additions.
    void addedAgain_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("issue"); // of the second addition
        const int misAJour = int(OptionAuPos::Issue::MisAJour);
        QTest::newRow("price changed") << "prix" << misAJour;
        QTest::newRow("renamed") << "nom" << misAJour;
        QTest::newRow("deleted on the back end") << "supprime" << int(OptionAuPos::Issue::Ajoute);
        QTest::newRow("answer lost, then price changed") << "perdu" << misAJour;
    }

    void addedAgain() {
        QFETCH(QString, meanwhile);
        QFETCH(int, issue);
        QStringList firstKeys;
        OptionAdditionnelle option{QStringLiteral("1784000000000001"), QStringLiteral("DJ + sono (6h)"),
                                   CategorieOption::animation, 200000, 120000};
        // Lost however often the network layer sends it again.
        if (meanwhile == u"perdu")
            server.loseAnswer("POST", kProduits, 5);
        bool lost = false;
        try {
            QCOMPARE(await(OptionAuPos::ajouter(account(), option)).issue, OptionAuPos::Issue::Ajoute);
        } catch (const std::exception &) {
            lost = true;
        }
        QCOMPARE(lost, meanwhile == u"perdu");
        firstKeys = creationKeys();
        server.reset();
        if (meanwhile == u"supprime")
            QCOMPARE(server
                         .call("DELETE",
                               kProduits + '/' + heldNamed(option.nom).first().value("id").toString(), {},
                               owner.access)
                         .status,
                     200);
        if (meanwhile == u"nom")
            option.nom = QStringLiteral("DJ + sono (8h)");
        else
            option.prixClient = 230000;

        QCOMPARE(int(await(OptionAuPos::ajouter(account(), option)).issue), issue);
        // The register's four starting products, and the option's once.
        QCOMPARE(held().size(), 5);
        QCOMPARE(heldNamed(option.nom).size(), 1);
        QCOMPARE(heldNamed(option.nom).first().value("prix").toDouble(), option.prixClient);
        QCOMPARE(heldNamed(option.nom).first().value("categorie").toString(), QStringLiteral("service"));
        for (const QString &key : creationKeys())
            QVERIFY(!key.isEmpty());
        // The creation whose answer was lost went again under its key.
        if (meanwhile == u"perdu")
            QCOMPARE(creationKeys().value(0), firstKeys.value(0));
    }

    // The bar's own "Champagne" (a drink, counted) and an add-on option of
    // that name: the option's addition asks and changes nothing; the user
    // then replaces that product, adds another, or (from the screen)
    // cancels. Either way, adding the option again later changes the
    // product it has from then on, by its id, without asking.
    void aProductOfTheSameNameIsAskedAbout_data() {
        QTest::addColumn<QString>("choix");
        QTest::newRow("asked, nothing sent") << "";
        QTest::newRow("replaced") << "remplacer";
        QTest::newRow("another added") << "autre";
    }

    void aProductOfTheSameNameIsAskedAbout() {
        QFETCH(QString, choix);
        const QJsonObject bar{{"caisseId", "default"},
                              {"nom", "Champagne"},
                              {"categorie", "boisson"},
                              {"prix", 25000},
                              {"stock", 24}};
        const QString barId =
            server.call("POST", kProduits, bar, owner.access).body.toObject().value("id").toString();
        QVERIFY(!barId.isEmpty());
        OptionAdditionnelle option{QStringLiteral("1784000000000009"), QStringLiteral("champagne"),
                                   CategorieOption::traiteur, 150000, 90000};
        server.reset();

        const OptionAuPos::Resultat asked = await(OptionAuPos::ajouter(account(), option));
        QCOMPARE(asked.issue, OptionAuPos::Issue::Homonyme);
        QCOMPARE(asked.homonyme.id, barId);
        QCOMPARE(asked.homonyme.prix, 25000.0);
        QVERIFY(server.requestBodies("PATCH", kProduits + '/' + barId).isEmpty());
        QCOMPARE(creationKeys().size(), 0);

        OptionAuPos::Issue issue = OptionAuPos::Issue::Homonyme;
        if (choix == u"remplacer")
            issue =
                await(OptionAuPos::ajouter(account(), option, OptionAuPos::Choix::Remplacer, barId)).issue;
        else if (choix == u"autre")
            issue = await(OptionAuPos::ajouter(account(), option, OptionAuPos::Choix::AjouterUnAutre)).issue;
        QCOMPARE(issue, choix == u"remplacer" ? OptionAuPos::Issue::MisAJour
                        : choix == u"autre"   ? OptionAuPos::Issue::Ajoute
                                              : OptionAuPos::Issue::Homonyme);
        QCOMPARE(heldNamed("Champagne").size() + heldNamed("champagne").size(), choix == u"autre" ? 2 : 1);
        const auto barNow = [&] {
            for (const QJsonObject &p : held())
                if (p.value("id").toString() == barId)
                    return p;
            return QJsonObject();
        };
        if (choix != u"remplacer") {
            QCOMPARE(barNow().value("prix").toDouble(), 25000.0);
            QCOMPARE(barNow().value("categorie").toString(), QStringLiteral("boisson"));
            QCOMPARE(barNow().value("stock").toInt(), 24);
        } else {
            // The user's say: the bar's product became the option's.
            QCOMPARE(barNow().value("prix").toDouble(), 150000.0);
            QCOMPARE(barNow().value("categorie").toString(), QStringLiteral("service"));
        }
        if (choix.isEmpty())
            return;

        // Added again at a new price: the option's product alone changes.
        option.prixClient = 160000;
        server.reset();
        QCOMPARE(await(OptionAuPos::ajouter(account(), option)).issue, OptionAuPos::Issue::MisAJour);
        QCOMPARE(creationKeys().size(), 0);
        QCOMPARE(heldNamed("Champagne").size() + heldNamed("champagne").size(), choix == u"autre" ? 2 : 1);
        QCOMPARE(barNow().value("prix").toDouble(), choix == u"remplacer" ? 160000.0 : 25000.0);
        if (choix == u"autre")
            QCOMPARE(heldNamed("champagne").first().value("prix").toDouble(), 160000.0);
    }

    // A second tap while the first runs sends nothing more; a refusal says
    // the back end's reason and makes nothing.
    void oneAdditionAtATimeAndRefusals() {
        const OptionAdditionnelle option{QStringLiteral("o1"), QStringLiteral("Buffet 3 services"),
                                         CategorieOption::traiteur, 500000, 350000};
        QCoro::Task<OptionAuPos::Resultat> first = OptionAuPos::ajouter(account(), option);
        QCOMPARE(await(OptionAuPos::ajouter(account(), option)).issue, OptionAuPos::Issue::EnCours);
        QCOMPARE(await(std::move(first)).issue, OptionAuPos::Issue::Ajoute);
        QCOMPARE(creationKeys().size(), 1);

        OptionAdditionnelle autre{QStringLiteral("o2"), QStringLiteral("Décoration florale complète"),
                                  CategorieOption::decoration, 250000, 150000};
        server.script("POST", kProduits, 400, QJsonObject{{"message", "Prix refusé"}});
        QVERIFY_THROWS_EXCEPTION(ApiException, await(OptionAuPos::ajouter(account(), autre)));
        QCOMPARE(heldNamed(autre.nom).size(), 0);
        // Tried again once allowed: made once, under a new key.
        QCOMPARE(await(OptionAuPos::ajouter(account(), autre)).issue, OptionAuPos::Issue::Ajoute);
        QCOMPARE(heldNamed(autre.nom).size(), 1);
        const QStringList keys = creationKeys();
        QCOMPARE(keys.size(), 3);
        QVERIFY(keys.at(2) != keys.at(1));
    }
};

QTEST_MAIN(OptionPosTest)
#include "tst_option_pos.moc"
