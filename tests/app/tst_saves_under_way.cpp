// The forms that edit a stored record, each saving a change while another
// save of the same record is still under way: the menu's and the
// register's product forms against a local back end whose answers come
// late, the quote's and the prospect's on a store that answers late. A
// form opened during the first save shows the values being saved, and
// what it sends of its own change leaves the first one in place.
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include "await.h"
#include "core/api/api_client.h"
#include "core/edition/enregistrements_en_cours.h"
#include "core/providers/provider_container.h"
#include "core/session/session.h"
#include "core/shell.h"
#include "core/storage/preferences.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/commande_table/data/menu_catalogue.h"
#include "features/commande_table/data/menu_produit_form.h"
#include "features/crm/data/prospect_store.h"
#include "features/crm/data/prospects_model.h"
#include "features/devis/data/devis_models.h"
#include "features/devis/data/devis_store.h"
#include "features/pos/data/pos_catalogue.h"
#include "features/pos/data/pos_catalogue_screen.h"
#include "test_server.h"

namespace {
// Long enough for the second form to open and save before the first
// answer on a loaded machine, short enough to keep the run brief.
constexpr int kLate = 2500;
} // namespace

class SavesUnderWayTest : public QObject {
    Q_OBJECT
    TestServer server;
    FakePreferences *prefs = nullptr;
    std::unique_ptr<ProviderContainer> container;
    TestServer::Account owner;

    QString account() const { return Preferences::instance().account(); }
    QJsonObject inList(const QString &path, const QString &id) {
        for (const QJsonValue &v : server.call("GET", path, {}, owner.access).body.toArray())
            if (v.toObject().value("id").toString() == id)
                return v.toObject();
        return {};
    }

    // How the first save goes: answered late, answered but its list read
    // late, or refused once the second form has opened on it.
    enum class First { Late, ListLate, Fails };

    // The menu: the price changed by the first opening, the description by
    // the second.
    void menuProduct(First first) {
        const bool listSlow = first == First::ListLate;
        const QString espace =
            server.call("POST", "/vovad/espaces", QJsonObject{{"nom", "Maquis Chez Tantie"}}, owner.access)
                .body.toObject()
                .value("id")
                .toString();
        const QString id =
            server
                .call("POST", "/vovad/menu/produits",
                      QJsonObject{{"espaceId", espace}, {"nom", "Kedjenou"}, {"prix", 2000}}, owner.access)
                .body.toObject()
                .value("id")
                .toString();
        MenuCatalogueModel catalogue;
        catalogue.setEspaceId(espace);
        QTRY_COMPARE(catalogue.produits().size(), 1);
        const QString path = "/vovad/menu/produits/" + id;
        if (listSlow)
            server.answerLate("GET", "/vovad/menu/produits", kLate);
        else if (first == First::Fails)
            server.holdWith("PATCH", path, 422, QJsonObject{{"message", "Refusé"}});
        else
            server.answerLate("PATCH", path, kLate);
        QSignalSpy termines(&catalogue, &MenuCatalogueModel::enregistrementTermine);

        MenuProduitForm premier;
        premier.charger(catalogue.produit(id));
        premier.setPrixTexte(QStringLiteral("2 500"));
        QVERIFY(catalogue.enregistrer(1, premier.changements(), false, id));
        if (listSlow)
            QTRY_VERIFY(!catalogue.enregistrementEnCours());

        MenuProduitForm second;
        second.charger(catalogue.produit(id));
        QCOMPARE(second.prixTexte(), QStringLiteral("2 500"));
        second.setDescription(QStringLiteral("Poulet mijoté à l'étouffée"));
        QVERIFY(catalogue.enregistrer(2, second.changements(), false, id, second.ouvert()));
        if (first == First::Fails) {
            int released = 0;
            QTRY_VERIFY((released += server.release("PATCH", path)) == 1);
        }
        QTRY_VERIFY(!catalogue.enregistrementEnCours());

        const QJsonObject stored = inList("/vovad/menu/produits?espaceId=" + espace, id);
        QCOMPARE(stored.value("prix").toDouble(), 2500.0);
        QCOMPARE(stored.value("description").toString(), QStringLiteral("Poulet mijoté à l'étouffée"));
        if (first != First::Fails) {
            QCOMPARE(server.lastBody("PATCH", path).keys(), QStringList{"description"});
            return;
        }
        // The first told its failure; the second, which showed its price
        // as saved, sent it with its own change and closed as a success.
        QCOMPARE(termines.size(), 2);
        QVERIFY(!termines.at(0).at(1).toBool());
        QVERIFY(termines.at(1).at(1).toBool());
        QCOMPARE(server.lastBody("PATCH", path).keys(), (QStringList{"description", "prix"}));
    }

    // The register: the price changed by the first opening, the name by the
    // second.
    void registerProduct(First first) {
        const bool listSlow = first == First::ListLate;
        const QString caisse = QStringLiteral("bar");
        const QString id =
            server
                .call("POST", "/vovad/pos/produits",
                      QJsonObject{
                          {"caisseId", caisse}, {"nom", "Castel"}, {"categorie", "boisson"}, {"prix", 2000}},
                      owner.access)
                .body.toObject()
                .value("id")
                .toString();
        PosCatalogueModel catalogue;
        catalogue.setCaisseId(caisse);
        QTRY_COMPARE(catalogue.rowCount(), 1);
        QSignalSpy termines(&catalogue, &PosCatalogueModel::enregistrementTermine);
        const QString path = "/vovad/pos/produits/" + id;
        if (listSlow)
            server.answerLate("GET", "/vovad/pos/produits", kLate);
        else if (first == First::Fails)
            server.holdWith("PATCH", path, 422, QJsonObject{{"message", "Refusé"}});
        else
            server.hold("PATCH", path);

        ProduitFormModel premier;
        premier.charger(catalogue.produit(id));
        premier.setProperty("prixTexte", QStringLiteral("2500"));
        SaisieUnique premiereOuverture;
        catalogue.enregistrer(&premiereOuverture, premier.construire(), false, premier.ouvert());
        if (listSlow)
            QTRY_COMPARE(termines.size(), 1);

        ProduitFormModel second;
        second.charger(catalogue.produit(id));
        QCOMPARE(second.property("prixTexte").toString(), QStringLiteral("2500"));
        second.setProperty("nom", QStringLiteral("Castel 65 cl"));
        SaisieUnique secondeOuverture;
        catalogue.enregistrer(&secondeOuverture, second.construire(), false, second.ouvert());
        if (!listSlow) {
            // Two requests side by side may reach the back end in either
            // order: the second waits for the first's answer.
            QTRY_COMPARE(server.requestBodies("PATCH", path).size(), 1);
            QTest::qWait(300);
            QCOMPARE(server.requestBodies("PATCH", path).size(), 1);
            int released = 0;
            QTRY_VERIFY((released += server.release("PATCH", path)) == 1);
        }
        QTRY_COMPARE(termines.size(), 2);
        const QJsonObject stored = inList("/vovad/pos/produits?caisseId=" + caisse, id);
        QCOMPARE(stored.value("prix").toDouble(), 2500.0);
        QCOMPARE(stored.value("nom").toString(), QStringLiteral("Castel 65 cl"));
        if (first != First::Fails) {
            QVERIFY(termines.at(0).first().toBool() && termines.at(1).first().toBool());
            QCOMPARE(server.lastBody("PATCH", path).keys(), QStringList{"nom"});
            return;
        }
        // The first told its failure; the second, which showed its price
        // as saved, sent it with its own change.
        QVERIFY(!termines.at(0).first().toBool() && termines.at(1).first().toBool());
        QCOMPARE(server.lastBody("PATCH", path).keys(), (QStringList{"nom", "prix"}));
    }

    // A quote: the client's number changed by the first opening, the
    // event's name by the second, while the store holds every answer back.
    // When the first fails, the second, which showed its number as saved,
    // writes it with its own change.
    void quote(bool firstFails) {
        Devis d = Devis::nouveau();
        // Not the id of the new quote a form starts from, made in the same
        // millisecond: the form would take it for itself and read nothing.
        d.id = QStringLiteral("devis-mariage-kone");
        d.clientNom = QStringLiteral("Awa Koné");
        d.clientTel = QStringLiteral("0707070707");
        d.nomEvenement = QStringLiteral("Mariage Koné");
        d.lignes = {{QStringLiteral("Location salle"), 1, 150000}};
        await(DevisStore::enregistrerFormulaire(account(), d));

        DevisFormModel premier;
        premier.setDevisId(d.id);
        QTRY_VERIFY(premier.ready());
        prefs->hold(true);
        QVariantMap fields = premier.initial();
        fields.insert("clientTel", QStringLiteral("0505050505"));
        premier.save(fields, premier.initialLines());

        // The reads go on; the first save's write is held while the second
        // form opens.
        DevisFormModel second;
        second.setDevisId(d.id);
        QDeadlineTimer limit(deadline(5000));
        while (!second.ready() && !limit.hasExpired()) {
            prefs->releaseHeldBut(QStringLiteral("patchRecords"));
            QTest::qWait(5);
        }
        QVERIFY(second.ready());
        QCOMPARE(second.initial().value("clientTel").toString(), QStringLiteral("0505050505"));
        QSignalSpy firstSaved(&premier, &DevisFormModel::saved);
        QSignalSpy saved(&second, &DevisFormModel::saved);
        fields = second.initial();
        fields.insert("nomEvenement", QStringLiteral("Mariage Koné & Traoré"));
        second.save(fields, second.initialLines());

        if (firstFails) {
            // The first save's reads go on up to its write, which fails; the
            // second waits its turn.
            QDeadlineTimer upToTheWrite(deadline(5000));
            while (!upToTheWrite.hasExpired()) {
                prefs->releaseHeldBut(QStringLiteral("patchRecords"));
                if (prefs->heldCount() == 1)
                    break;
                QTest::qWait(5);
            }
            QCOMPARE(prefs->heldCount(), 1);
            prefs->failWith(QStringLiteral("disk_full"));
            prefs->releaseHeld();
            prefs->failWith(QString());
        }
        prefs->hold(false);
        prefs->releaseHeld();
        QTRY_COMPARE(saved.size(), 1);
        QTRY_VERIFY(!premier.busy());
        QCOMPARE(firstSaved.size(), firstFails ? 0 : 1);
        const std::optional<Devis> stored = await(DevisStore::devis(account(), d.id));
        QVERIFY(stored);
        QCOMPARE(stored->clientTel, QStringLiteral("0505050505"));
        QCOMPARE(stored->nomEvenement, QStringLiteral("Mariage Koné & Traoré"));
    }

    // A prospect: the telephone changed by the first opening, the notes by
    // the second; the first failed or not.
    void prospect(bool firstFails) {
        Prospect p = Prospect::nouveau();
        p.nom = QStringLiteral("Yao Kouassi");
        p.telephone = QStringLiteral("0101010101");
        await(ProspectStore::enregistrer(account(), p));
        ProspectsModel crm;
        container->invalidate(prospectsProvider);
        QTRY_COMPARE(crm.count(), 1);
        QSignalSpy saved(&crm, &ProspectsModel::saved);
        QSignalSpy failed(&crm, &ProspectsModel::saveFailed);

        prefs->hold(true);
        const QVariantMap premier = crm.formulaire(p.id);
        QVariantMap fields = premier;
        fields.insert("telephone", QStringLiteral("0202020202"));
        crm.enregistrer(p.id, fields, premier);

        const QVariantMap second = crm.formulaire(p.id);
        QCOMPARE(second.value("telephone").toString(), QStringLiteral("0202020202"));
        fields = second;
        fields.insert("notes", QStringLiteral("Rappeler après la Tabaski"));
        crm.enregistrer(p.id, fields, second);

        if (firstFails) {
            QTRY_COMPARE(prefs->heldCount(), 1);
            prefs->failWith(QStringLiteral("disk_full"));
            prefs->releaseHeld();
            prefs->failWith(QString());
        }
        prefs->hold(false);
        prefs->releaseHeld();
        QTRY_COMPARE(saved.size() + failed.size(), 2);
        QCOMPARE(failed.size(), firstFails ? 1 : 0);
        const QList<Prospect> stored = await(ProspectStore::load(account()));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().telephone, QStringLiteral("0202020202"));
        QCOMPARE(stored.first().notes, QStringLiteral("Rappeler après la Tabaski"));
    }

  private slots:
    void initTestCase() { QVERIFY2(server.start(), "the local back end did not start"); }

    void init() {
        ApiConfig::setBaseUrl(server.apiBase());
        server.reset();
        prefs = FakePreferences::install();
        prefs->answerLater(true);
        FakeSecureStorage::install();
        FakeConnectivity::install({QStringLiteral("wifi")});
        Preferences::instance().setAccount(QString());
        ProviderContainer::setCurrent(nullptr);
        container = std::make_unique<ProviderContainer>();
        ProviderContainer::setCurrent(container.get());
        installShellServices(container.get());
        owner = server.registerAccount(
            QStringLiteral("saisies%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch()));
        await(Session::begin(owner.access, owner.refresh, owner.id));
    }

    void cleanup() {
        prefs->hold(false);
        prefs->releaseHeld();
        ProviderContainer::setCurrent(nullptr);
        container.reset();
        // Each save followed is forgotten once its list is read again, or
        // with the list itself.
        QTRY_COMPARE(EnregistrementsEnCours::nombre(), 0);
    }

    void aSecondOpeningKeepsTheFirstSave_data() {
        QTest::addColumn<QString>("form");
        QTest::newRow("menu product, first answer late") << "menu";
        QTest::newRow("menu product, answered, list read late") << "menu-list";
        QTest::newRow("menu product, the first refused") << "menu-fails";
        QTest::newRow("register product, first answer late") << "caisse";
        QTest::newRow("register product, answered, list read late") << "caisse-list";
        QTest::newRow("register product, the first refused") << "caisse-fails";
        QTest::newRow("quote") << "devis";
        QTest::newRow("quote, the first refused") << "devis-fails";
        QTest::newRow("prospect") << "prospect";
        QTest::newRow("prospect, the first refused") << "prospect-fails";
    }

    void aSecondOpeningKeepsTheFirstSave() {
        QFETCH(QString, form);
        const First first = form.endsWith(u"-list")    ? First::ListLate
                            : form.endsWith(u"-fails") ? First::Fails
                                                       : First::Late;
        if (form.startsWith(u"menu"))
            menuProduct(first);
        else if (form.startsWith(u"caisse"))
            registerProduct(first);
        else if (form.startsWith(u"devis"))
            quote(first == First::Fails);
        else
            prospect(first == First::Fails);
    }
};

QTEST_MAIN(SavesUnderWayTest)
#include "tst_saves_under_way.moc"
