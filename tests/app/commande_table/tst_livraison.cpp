/*
 * Checks delivery handling on two levels: pure functions that build links, share texts and request
 * bodies are run over tables of data, and LivraisonControls objects send real requests to a
 * TestServer. The sending tests need initTestCase, which starts the server, points ApiConfig at
 * it, installs the container and saves an account's tokens. They share one path: place() creates
 * an order, controlsFor() copies its fields into controls, a step is called, and a QSignalSpy
 * shows when the outcome has arrived. The recorded request, the controls' step and the stored
 * order are then compared. The server is reset before each test function and data row, so request
 * counts start from zero.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include "await.h"
#include "core/api/api_config.h"
#include "core/api/token_storage.h"
#include "core/providers/provider_container.h"
#include "fake_plugins.h"
#include "features/commande_table/data/livraison_controls.h"
#include "features/commande_table/data/menu_api.h"
#include "test_server.h"

// A delivery order's controls: which steps each step offers, the public
// links built from the back end's tokens, and each step sent once against
// the local back end, with what the courier sheet and the preparation time
// put in the request.
class LivraisonTest : public QObject {
    Q_OBJECT
    TestServer server;
    std::unique_ptr<ProviderContainer> container;
    // Direct server calls pass this access token; the code under test is never given it and has
    // the copy saved through TokenStorage.
    QString token;
    QString espace;

    // Each call makes a new order, so a test does not inherit a step made by an earlier one. The
    // answer carries the id and the courier token that the tests compare with later.
    QJsonObject place() {
        const QJsonObject body{
            {"espaceId", espace},
            {"modeRetrait", "LIVRAISON"},
            {"lignes", QJsonArray{QJsonObject{{"nomProduit", "Garba"}, {"prixUnitaire", 1500}}}}};
        return server.call("POST", QStringLiteral("/_test/menu/commandes"), body, token).body.toObject();
    }
    // Reads the order back from the server, to check what was really stored and not what the
    // controls believe. An id that is not in the list gives an empty object, whose fields read as
    // empty strings, so the comparison fails without a crash.
    QJsonObject stored(const QString &id) {
        for (const QJsonValue &c :
             server.call("GET", QStringLiteral("/vovad/menu/commandes"), {}, token).body.toArray())
            if (c.toObject().value("id").toString() == id)
                return c.toObject();
        return {};
    }
    // Controls over a fresh delivery order, as its card sets them.
    std::unique_ptr<LivraisonControls> controlsFor(const QJsonObject &order) {
        auto controls = std::make_unique<LivraisonControls>();
        // The id ties the controls to a step already under way for that order: aStepSendsOnce
        // builds a second object this way and finds it busy at once.
        controls->setCommandeId(order.value("id").toString());
        controls->setStatut(order.value("statutLivraison").toString());
        // A record without this field gives an empty string, which is how the tokenless case below
        // is made.
        controls->setLivreurToken(order.value("livreurToken").toString());
        controls->setSuiviToken(order.value("suiviToken").toString());
        return controls;
    }
    // Keeps the order of boutons(), so the comparisons cover the buttons' order as well as their
    // presence.
    QStringList labels(const LivraisonControls &controls) {
        QStringList out;
        for (const QVariant &b : controls.boutons())
            out << b.toMap().value("label").toString();
        return out;
    }

  private slots:
    // Runs once, before the tests. A failed check here makes Qt Test skip them all, so a server
    // that does not start is reported once and not by each test.
    void initTestCase() {
        QVERIFY2(server.start(), "the local back end did not start");
        ApiConfig::setBaseUrl(server.apiBase());
        container = installTestShell();
        const auto account = server.registerAccount(QStringLiteral("livraison@zelka.test"));
        token = account.access;
        await(TokenStorage::save(account.access, account.refresh));
        espace = server.call("POST", QStringLiteral("/vovad/espaces"), {{"nom", "Maquis"}}, token)
                     .body.toObject()
                     .value("id")
                     .toString();
        // An empty id means the space was not created, and place() would then send orders that
        // belong to none.
        QVERIFY(!espace.isEmpty());
    }
    // The account and the space made in initTestCase are still used after this, so a reset must
    // leave them in place.
    void init() { server.reset(); }
    void cleanupTestCase() {
        // The current pointer is cleared before the container is destroyed, so it never refers to
        // a dead object.
        ProviderContainer::setCurrent(nullptr);
        container.reset();
    }

    // The index is the step's position, 0 to 3, with -1 for a code that is not known. A missing
    // code counts as the first step, not as unknown. From step 0 both later steps are offered, so
    // "Préparation" may be skipped.
    void stepsAndButtons_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("legende");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("missing") << QString() << 0 << "Livraison : Reçue"
                                 << QStringList{"Préparation", "En route"};
        QTest::newRow("received") << "EN_ATTENTE" << 0 << "Livraison : Reçue"
                                  << QStringList{"Préparation", "En route"};
        QTest::newRow("preparing") << "EN_PREPARATION" << 1 << "Livraison : Préparation"
                                   << QStringList{"En route"};
        QTest::newRow("on its way") << "EN_ROUTE" << 2 << "Livraison : En route"
                                    << QStringList{"Marquer livrée"};
        QTest::newRow("delivered") << "LIVREE" << 3 << "Livraison : Livrée" << QStringList();
        // An unknown code is shown as it came and offers no button, so an order in a state the
        // desk does not know cannot be moved on from here.
        QTest::newRow("unknown code") << "PERDUE" << -1 << "Livraison : PERDUE" << QStringList();
    }

    void stepsAndButtons() {
        QFETCH(QString, code);
        QFETCH(int, index);
        QFETCH(QString, legende);
        QFETCH(QStringList, buttons);
        LivraisonControls controls;
        // Each row has an id of its own, such as "c-received", because step state is shared
        // between controls of the same order.
        controls.setCommandeId(QStringLiteral("c-") + QString::fromLatin1(QTest::currentDataTag()));
        controls.setStatut(code);
        QCOMPARE(controls.index(), index);
        QCOMPARE(controls.legende(), legende);
        QCOMPARE(labels(controls), buttons);
    }

    void publicLinks_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("origin");
        // "/api" occurs twice in this base, at index 7 where the host begins and at index 20 where
        // the path begins. Only the second may be cut, or the origin would lose its host.
        QTest::newRow("api base") << "https://api.zelka.ci/api/v1"
                                  << "https://api.zelka.ci";
        QTest::newRow("api under a path") << "https://zelka.ci/svc/api/v1"
                                          << "https://zelka.ci/svc";
        QTest::newRow("no api in it") << "https://zelka.ci/v1"
                                      << "https://zelka.ci/v1";
        // Cutting here would leave an empty origin, so the base is kept whole.
        QTest::newRow("api at the very start") << "/api/v1"
                                               << "/api/v1";
    }

    void publicLinks() {
        QFETCH(QString, base);
        QFETCH(QString, origin);
        QCOMPARE(Livraison::originePublique(base), origin);
        QCOMPARE(Livraison::lienPublic(origin, "suivi", "Ab-9_x"), origin + "/suivi/Ab-9_x");
        QCOMPARE(Livraison::textePartage("livreur", Livraison::lienPublic(origin, "livreur", "t1")),
                 "Lien de livraison (à ouvrir par le livreur, garder ouvert pendant la course) : " + origin +
                     "/livreur/t1");
        // The second argument is appended as given: "L" is no link and still comes out unchanged.
        QCOMPARE(Livraison::textePartage("suivi", "L"),
                 QStringLiteral("Suivez votre commande en direct : L"));
    }

    // A token comes from the back end: it stays one segment of the page's
    // path whatever it holds, and a blank one makes no link.
    void tokensStayOneSegment_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("segment");
        QTest::newRow("slash") << "../../admin/x"
                               << "%2E%2E%2F%2E%2E%2Fadmin%2Fx";
        // Percent encoding normally leaves dots alone, so they need escaping of their own: a bare
        // ".." segment means the parent folder.
        QTest::newRow("dot dot") << ".."
                                 << "%2E%2E";
        QTest::newRow("query") << "t?x=1#y"
                               << "t%3Fx%3D1%23y";
        // The empty segment marks the row that expects no link; the test branches on it.
        QTest::newRow("blank") << "   " << QString();
    }

    void tokensStayOneSegment() {
        QFETCH(QString, token);
        QFETCH(QString, segment);
        const QString link = Livraison::lienPublic("https://zelka.ci", "livreur", token);
        if (segment.isEmpty()) {
            QVERIFY(link.isEmpty());
            return;
        }
        QCOMPARE(link, "https://zelka.ci/livreur/" + segment);
        const QUrl url(link);
        QCOMPARE(url.host(), QStringLiteral("zelka.ci"));
        // Two slashes: one before "livreur", one before the token. The encoded path is needed for
        // the count, since decoding turns %2F back into a slash and the "slash" row would then
        // give 5.
        QCOMPARE(url.path(QUrl::FullyEncoded).count(u'/'), 2);
        QVERIFY(!url.hasQuery() && !url.hasFragment());
    }

    void courierRecordTrimmed() {
        // Outer spaces go ("  Yao  " becomes "Yao"), inner ones stay in the plate, and the blank
        // phone and motorbike are left out. The dropping must happen in detailsLivreur, because
        // livraisonBody sends a field that is set but empty.
        const LivraisonDetails details = Livraison::detailsLivreur({{"nom", "  Yao  "},
                                                                    {"tel", "   "},
                                                                    {"plaque", "AB 1234 CI"},
                                                                    {"moto", ""},
                                                                    {"photo", "https://x/p.jpg"}});
        QCOMPARE(MenuApi::livraisonBody("EN_ROUTE", details),
                 (QJsonObject{{"statut", "EN_ROUTE"},
                              {"livreurNom", "Yao"},
                              {"livreurPhoto", "https://x/p.jpg"},
                              {"livreurPlaque", "AB 1234 CI"}}));
        QCOMPARE(MenuApi::livraisonBody("EN_ROUTE", Livraison::detailsLivreur({})),
                 (QJsonObject{{"statut", "EN_ROUTE"}}));
    }

    // What "Préparation" sends for what was typed; a refused figure sends
    // nothing and says why.
    void preparationTime_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QJsonValue>("minutes"); // undefined: left out
        QTest::newRow("25") << "25" << true << QJsonValue(25);
        QTest::newRow("spaces around") << " 40 " << true << QJsonValue(40);
        // Nothing typed is not a refusal: the step goes without a time.
        QTest::newRow("empty") << "" << true << QJsonValue(QJsonValue::Undefined);
        // A day has 1440 minutes, so 99999 is refused.
        QTest::newRow("more than a day") << "99999" << false << QJsonValue(QJsonValue::Undefined);
    }

    void preparationTime() {
        QFETCH(QString, typed);
        QFETCH(bool, sent);
        QFETCH(QJsonValue, minutes);
        const QJsonObject order = place();
        auto controls = controlsFor(order);
        QSignalSpy refresh(controls.get(), &LivraisonControls::actualiser);
        // The refusal comes back from the call itself; an empty text means the step was accepted
        // for sending.
        const QString refusal = controls->preparer(typed);
        QCOMPARE(refusal.isEmpty(), sent);
        if (!sent) {
            // A request would leave asynchronously, so a count taken at once could be zero even
            // with one on its way.
            QTest::qWait(200);
            QCOMPARE(server.requests("/livraison").size(), 0);
            return;
        }
        QTRY_COMPARE(refresh.size(), 1);
        const QJsonObject body = server.lastBody("PATCH", "/livraison");
        QCOMPARE(body.value("statut").toString(), QStringLiteral("EN_PREPARATION"));
        // For the "empty" row both sides are Undefined. A null sent in its place would not compare
        // equal, so the key must be absent.
        QCOMPARE(body.value("tempsPreparationMin"), minutes);
        QCOMPARE(controls->etape(), QStringLiteral("EN_PREPARATION"));
        QCOMPARE(stored(order.value("id").toString()).value("statutLivraison").toString(),
                 QStringLiteral("EN_PREPARATION"));
    }

    // "En route" after "Passer (sans infos)": only the step goes, and the
    // courier's link is handed to the share sheet with the order's token.
    void onItsWaySharesTheCourierLink() {
        const QJsonObject order = place();
        auto controls = controlsFor(order);
        QSignalSpy shared(controls.get(), &LivraisonControls::partage);
        controls->enRoute({});
        QTRY_COMPARE(shared.size(), 1);
        // The whole body is compared, so an empty courier field slipping in would fail.
        QCOMPARE(server.lastBody("PATCH", "/livraison"), (QJsonObject{{"statut", "EN_ROUTE"}}));
        // The token is appended here without escaping, so the comparison relies on the server's
        // tokens holding only characters that lienPublic leaves as they are.
        QCOMPARE(shared.first().first().toString(),
                 "Lien de livraison (à ouvrir par le livreur, garder ouvert pendant la course) : " +
                     server.origin() + "/livreur/" + order.value("livreurToken").toString());
        // setStatut has not been called again: the buttons already follow the answered step.
        QCOMPARE(labels(*controls), QStringList{"Marquer livrée"});

        // Without a courier token nothing is shared, but the step is made.
        const QJsonObject other = place();
        QJsonObject tokenless = other;
        tokenless.remove("livreurToken");
        auto bare = controlsFor(tokenless);
        QSignalSpy bareShared(bare.get(), &LivraisonControls::partage);
        QSignalSpy bareRefresh(bare.get(), &LivraisonControls::actualiser);
        bare->enRoute({{"nom", "Yao"}});
        // No partage is expected, so the end of the step is awaited on actualiser.
        QTRY_COMPARE(bareRefresh.size(), 1);
        QCOMPARE(bareShared.size(), 0);
        QCOMPARE(stored(other.value("id").toString()).value("livreurNom").toString(), QStringLiteral("Yao"));
    }

    // A step sends once while it runs, even from a card drawn again
    // meanwhile; the answered step shows until the list has it.
    void aStepSendsOnce() {
        const QJsonObject order = place();
        const QString id = order.value("id").toString();
        server.script("PATCH", "/vovad/menu/commandes/" + id + "/livraison", 200, QJsonValue(), 1, 500);
        auto controls = controlsFor(order);
        controls->livree(); // not offered from "Reçue": nothing
        QVERIFY(!controls->busy());
        controls->enRoute({});
        QVERIFY(controls->busy());
        // This repeat and the different step tried on the redrawn card must both be dropped; the
        // request count of 1 below covers the two.
        controls->enRoute({});
        auto redrawn = controlsFor(order);
        // The second object sent nothing itself, so the running step is known by order id and not
        // held in one controls object.
        QVERIFY(redrawn->busy());
        redrawn->preparerSansTemps();
        QSignalSpy refresh(redrawn.get(), &LivraisonControls::actualiser);
        controls.reset(); // the first card is gone: the redrawn one hears the outcome
        QTRY_COMPARE(refresh.size(), 1);
        QCOMPARE(server.requests("/livraison").size(), 1);
        QVERIFY(!redrawn->busy());
        // The back end answered with an empty body: the step was made all the same.
        QCOMPARE(redrawn->etape(), QStringLiteral("EN_ROUTE"));
        // The list read again says where the order stands.
        redrawn->setStatut(QStringLiteral("EN_PREPARATION"));
        // A status set from the list replaces the answered step even when it is an earlier one.
        QCOMPARE(redrawn->etape(), QStringLiteral("EN_PREPARATION"));
    }

    // Two steps answered before the list is read again: each shows in turn.
    void twoStepsBeforeTheListReloads() {
        // setStatut is never called again in this test, so the controls still hold the order's
        // first status when the second step is answered. The second answer must replace the first
        // one kept.
        const QJsonObject order = place();
        const QString path = "/vovad/menu/commandes/" + order.value("id").toString() + "/livraison";
        auto controls = controlsFor(order);
        QSignalSpy refresh(controls.get(), &LivraisonControls::actualiser);
        server.script("PATCH", path, 200, QJsonObject{{"statutLivraison", "EN_PREPARATION"}});
        controls->preparerSansTemps();
        QTRY_COMPARE(refresh.size(), 1);
        QCOMPARE(controls->etape(), QStringLiteral("EN_PREPARATION"));
        server.script("PATCH", path, 200, QJsonObject{{"statutLivraison", "EN_ROUTE"}});
        controls->enRoute({});
        // The spy is not cleared between the steps, so its count goes on to 2.
        QTRY_COMPARE(refresh.size(), 2);
        QCOMPARE(controls->etape(), QStringLiteral("EN_ROUTE"));
        QCOMPARE(labels(*controls), QStringList{"Marquer livrée"});
    }

    void aRefusedStepIsTold() {
        const QJsonObject order = place();
        const QString id = order.value("id").toString();
        server.script("PATCH", "/vovad/menu/commandes/" + id + "/livraison", 409,
                      QJsonObject{{"message", "Commande annulée"}});
        auto controls = controlsFor(order);
        QSignalSpy failed(controls.get(), &LivraisonControls::echec);
        QSignalSpy refresh(controls.get(), &LivraisonControls::actualiser);
        controls->preparerSansTemps();
        QTRY_COMPARE(failed.size(), 1);
        // The text joins a fixed prefix, the exception with its HTTP status, and the message taken
        // from the answer's body.
        QCOMPARE(failed.first().first().toString(),
                 QStringLiteral("Échec : ApiException(409): Commande annulée"));
        QCOMPARE(refresh.size(), 0);
        // After a refusal the order is released and falls back to its own status, so both buttons
        // are offered again and the step can be retried.
        QVERIFY(!controls->busy());
        QCOMPARE(controls->etape(), QStringLiteral("EN_ATTENTE"));
        QCOMPARE(labels(*controls), (QStringList{"Préparation", "En route"}));
    }

    void sharingNeedsItsToken() {
        LivraisonControls controls;
        controls.setCommandeId(QStringLiteral("c-share"));
        QSignalSpy shared(&controls, &LivraisonControls::partage);
        controls.partager(QStringLiteral("suivi"));
        controls.partager(QStringLiteral("livreur"));
        // Checked without waiting, as is the count of 1 below: partager must emit during the call.
        QCOMPARE(shared.size(), 0);
        controls.setSuiviToken(QStringLiteral("s/1"));
        controls.partager(QStringLiteral("suivi"));
        QCOMPARE(shared.size(), 1);
        // The slash in "s/1" comes out as %2F, so sharing escapes tokens in the same way as
        // lienPublic.
        QVERIFY(shared.first().first().toString().endsWith(QStringLiteral("/suivi/s%2F1")));
    }
};

// Supplies main(). The .moc file has to be included because the Q_OBJECT class is declared in a
// .cpp file.
QTEST_MAIN(LivraisonTest)
#include "tst_livraison.moc"
