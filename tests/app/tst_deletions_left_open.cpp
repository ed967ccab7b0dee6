// Every deletion that could leave work open behind it, on this device (a
// register, a waiter) or on the local back end (a space, a table of the
// menu, a reservation, a ticketing event): refused with its reason in
// French, whoever asks, and the record and its work still whole after.
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include "await.h"
#include "core/api/api_client.h"
#include "core/event_tickets/event_tickets.h"
#include "core/providers/provider_container.h"
#include "core/shell.h"
#include "core/storage/preferences.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/auth/data/auth_flows.h"
#include "features/pos/data/pos_home.h"
#include "features/pos/data/pos_sessions.h"
#include "features/pos/data/pos_storage.h"
#include "test_server.h"

namespace {
// The one password for the account made in initTestCase: used to register it, then for both
// sign-ins.
const QString kPassword = QStringLiteral("motdepasse1");
// A fixed moment, so registers and sales built from it do not depend on when the tests run.
const QDateTime kNoon(QDate(2026, 7, 14), QTime(12, 0));
// The product put in the open orders of the device cases; one unit of it is enough to leave one
// order open.
const Produit kJus{QStringLiteral("p-jus"), QStringLiteral("Jus"), CategorieProduit::boisson, 500, {}, {}};

// One deletion: what leaves its work open, the deletion asked, and whether
// the record and its work are still there.
struct Cas {
    // Runs before the other three and leaves the work open. It may also fill the id members of the
    // test (espace, reservation, table, evenement); the other functions capture `this` and read
    // those ids when they run, not when the case is declared.
    std::function<void()> preparer;
    // What the user is told: the question's refusal on the device, or the
    // back end's answer to whoever sends the deletion.
    std::function<QString()> demander;
    // The deletion sent all the same (a dialog answered before the work
    // was opened): refused too, with the same reason.
    std::function<QString()> forcer;
    // Asked last, after the refusals, so it sees anything a deletion would have removed while
    // still answering with a refusal.
    std::function<bool()> intact;
};
} // namespace

// The cases are built once in initTestCase and kept by name; a data-driven test then runs them,
// its rows carrying the same names and the refusals expected. Device cases go through
// PosHomeModel, first as a question and then as a confirmed deletion; back end cases send the
// DELETE themselves. The rows share one account, one local back end and one PosSessions registry,
// and nothing is cleaned between them, so a new case needs a register id or back end records of
// its own.
class DeletionsLeftOpenTest : public QObject {
    Q_OBJECT
    TestServer server;
    // Declared after `server`, so it is destroyed before it. ProviderContainer holds only the raw
    // pointer given to setCurrent, which cleanupTestCase resets before this object goes.
    std::unique_ptr<ProviderContainer> container;
    // Null until initTestCase installs the fake. Kept to look at the raw records under a stored
    // key, which the "cave" case needs.
    FakePreferences *prefs = nullptr;
    // The token of a sign-in made directly on the back end, used by the helpers below that call it
    // without going through the app.
    QString token;
    // The signed-in account as Preferences names it, read after the app's own sign-in; empty
    // before that.
    QString account;
    // Keyed by the same text as the "nom" column of the data function. A name that differs by one
    // character makes its row fail before anything is run.
    QHash<QString, Cas> cas;

    PosSessions *registre() { return PosSessions::instance(); }

    // The question a home asks before a deletion: its refusal, or "" when it
    // would ask to confirm.
    QString refusDemande(const std::function<void(PosHomeModel &)> &demande) {
        // A new model for each question, with both spies connected before the question is asked,
        // so that an answer given at once, before `demande` returns, is recorded too.
        PosHomeModel home;
        QSignalSpy refusee(&home, &PosHomeModel::refusee);
        QSignalSpy confirmer(&home, &PosHomeModel::aConfirmer);
        demande(home);
        // Waiting for either signal lets a deletion wrongly allowed end the wait at once, with ""
        // as the result, instead of running to the deadline. The text returned on a timeout
        // matches no expected refusal, so the comparison fails and shows it.
        if (!QTest::qWaitFor([&] { return refusee.size() + confirmer.size() > 0; }, deadline(5000)))
            return QStringLiteral("(pas de réponse)");
        // The reason is the second argument of refusee. If both signals came, the refusal is the
        // one reported.
        return refusee.isEmpty() ? QString() : refusee.first().at(1).toString();
    }
    // The deletion confirmed: the failure it says, or "" once done.
    QString echecSuppression(const std::function<void(PosHomeModel &)> &suppression) {
        // A second model, separate from the one that asked the question: the deletion is confirmed
        // without any refusal having been seen by this model, as the forced path needs.
        PosHomeModel home;
        QSignalSpy echec(&home, &PosHomeModel::echec);
        suppression(home);
        // The end of the deletion is read from busy(), not from a signal, because a success has no
        // failure to wait for. A failure must therefore be emitted by the time busy() is false
        // again, or it would be read as "".
        if (!QTest::qWaitFor([&] { return !home.busy(); }, deadline(5000)))
            return QStringLiteral("(toujours en cours)");
        // The message is the first argument of echec, unlike refusee above, where it is the
        // second.
        return echec.isEmpty() ? QString() : echec.first().at(0).toString();
    }
    // A back end's refusal: "<status> <message>".
    QString refusServeur(const QString &path) {
        // Sent straight to the back end, so the refusal seen is its own and not one the app made
        // beforehand. A 409 whose error.message is "Cet espace…" gives "409 Cet espace…"; a body
        // without that message gives the status and a trailing space.
        const TestServer::Answer answer = server.call("DELETE", path, {}, token);
        return QStringLiteral("%1 %2").arg(answer.status).arg(
            answer.body.toObject().value("error").toObject().value("message").toString());
    }
    // Posts a record and returns its id. Anything but 201 is only logged, since QVERIFY cannot be
    // used in a function that returns a value; the case then goes on with whatever id the body
    // holds, possibly an empty one.
    QString creer(const QString &path, const QJsonObject &body) {
        const TestServer::Answer made = server.call("POST", path, body, token);
        if (made.status != 201)
            qWarning() << path << made.status << made.body;
        return made.body.toObject().value("id").toString();
    }
    // Counts the entries of a list route. A failed read gives -1 and not 0, so it cannot pass for
    // an empty list nor match a count expected by a case.
    int nombre(const QString &path) {
        const TestServer::Answer read = server.call("GET", path, {}, token);
        return read.status == 200 ? int(read.body.toArray().size()) : -1;
    }
    // Gives equal values for the same id, so a case can store a register and later open it from a
    // second call: caisse("bar") is named "Caisse bar" both times.
    Caisse caisse(const QString &id) { return Caisse{id, QStringLiteral("Caisse ") + id, kNoon}; }
    bool listee(const QString &caisseId) { return await(caisseListee(account, caisseId)); }
    // Looks only at the session the shared registry holds in memory; a register without one counts
    // 0. That is why the "cave" case, whose order is in the store alone, uses commandesDuCompte
    // instead.
    int commandesDe(const QString &caisseId) {
        const PosSession *session = registre()->session(caisseId);
        return session ? int(session->enCours().size()) : 0;
    }
    // The register's open orders as the account holds them, memory or store.
    int commandesDuCompte(const QString &caisseId) {
        // Added up over the sessions found, since several sessions of the list may belong to the
        // same register.
        int commandes = 0;
        for (const PosSession &session : await(registre()->sessionsDuCompte()))
            if (session.caisse.id == caisseId)
                commandes += int(session.enCours().size());
        return commandes;
    }

    // Declares the device cases. Nothing is stored or opened here: the functions run later, one
    // row at a time. Each case has its own register id ("bar", "terrasse", "cave", "vip",
    // "default"), so an order left by one row cannot be the reason for a refusal in another.
    void casDeLaCaisse() {
        // Left in the bubble: sold once it is gone, nothing would count it.
        cas.insert(QStringLiteral("register with an open order"),
                   Cas{[this] {
                           // Stored as well as opened, because the last check looks for the
                           // register in the account's list.
                           await(enregistrerCaisse(caisse("bar")));
                           // One product in the selection makes one open order, the "1 commande
                           // ouverte" of the expected refusal. No waiter is attached.
                           registre()->ouvrir(caisse("bar"), std::nullopt)->selection().ajouter(kJus);
                           // The selling screen is closed so that the order is the only reason
                           // left to refuse; with it open, the refusal could be the one about the
                           // screen, which the next case covers.
                           registre()->fermer("bar");
                       },
                       [this] {
                           return refusDemande([](PosHomeModel &h) { h.demanderSuppressionCaisse("bar", "Bar"); });
                       },
                       [this] { return echecSuppression([](PosHomeModel &h) { h.supprimerCaisse("bar"); }); },
                       [this] { return listee("bar") && commandesDe("bar") == 1; }});
        // The reverse of the case before: nothing is added to the selection and the register is
        // not closed, so the open screen alone must be the reason. It stays open for the rows that
        // follow.
        cas.insert(QStringLiteral("register open for selling"),
                   Cas{[this] {
                           await(enregistrerCaisse(caisse("terrasse")));
                           registre()->ouvrir(caisse("terrasse"), std::nullopt);
                       },
                       [this] {
                           return refusDemande(
                               [](PosHomeModel &h) { h.demanderSuppressionCaisse("terrasse", "Terrasse"); });
                       },
                       [this] { return echecSuppression([](PosHomeModel &h) { h.supprimerCaisse("terrasse"); }); },
                       [this] { return listee("terrasse") && registre()->ouvertes().contains("terrasse"); }});
        // Stored for the account but not in memory (another window's, or
        // not read back yet): the store is read too.
        cas.insert(QStringLiteral("register with an order kept on the device only"),
                   Cas{[this] {
                           await(enregistrerCaisse(caisse("cave")));
                           // A second registry, destroyed when this function ends, takes the order
                           // in place of the shared one, which therefore has no session for
                           // "cave".
                           PosSessions autre(nullptr);
                           autre.ouvrir(caisse("cave"), std::nullopt)->selection().ajouter(kJus);
                           autre.fermer("cave");
                           const QString stored = Preferences::instance().storageKey(PosSessions::kSessionsKey);
                           // The order reaches the store after fermer returns, so it is waited for
                           // while `autre` still exists. The raw records are searched for the
                           // register's id under the key of the current account. A failure here
                           // returns from this function only: the row is marked as failed, but its
                           // other steps still run.
                           QTRY_VERIFY(prefs->records(stored).join(QString()).contains(QStringLiteral("cave")));
                           // Proves the premise of the case: the shared registry does not hold the
                           // register, so a refusal that counts one order has to come from reading
                           // the store.
                           QVERIFY(!registre()->tient("cave"));
                       },
                       [this] {
                           return refusDemande([](PosHomeModel &h) { h.demanderSuppressionCaisse("cave", "Cave"); });
                       },
                       [this] { return echecSuppression([](PosHomeModel &h) { h.supprimerCaisse("cave"); }); },
                       [this] { return listee("cave") && commandesDuCompte("cave") == 1; }});
        // The sale is put directly in the register's history, without an open session or order, so
        // the only thing holding the register back is that finance has not received it.
        cas.insert(QStringLiteral("register with a sale not sent to finance"),
                   Cas{[this] {
                           await(enregistrerCaisse(caisse("vip")));
                           Vente vente;
                           vente.id = QStringLiteral("v-vip");
                           vente.caisseId = QStringLiteral("vip");
                           // Two at 500 make the 1000 given as both totals on the next line.
                           vente.lignes = {LigneVente{QStringLiteral("Jus"), CategorieProduit::boisson, 500, 2, {}, {}}};
                           vente.total = vente.totalBrut = 1000;
                           vente.createdAt = kNoon;
                           // One sale, hence "1 vente" in the refusal and the count of 1 in the
                           // last check. It stays pending because initTestCase makes the finance
                           // route answer 503.
                           await(ajouterVente("vip", vente));
                       },
                       [this] {
                           return refusDemande([](PosHomeModel &h) { h.demanderSuppressionCaisse("vip", "VIP"); });
                       },
                       [this] { return echecSuppression([](PosHomeModel &h) { h.supprimerCaisse("vip"); }); },
                       [this] { return listee("vip") && await(compterVentesEnAttente("vip")) == 1; }});
        cas.insert(QStringLiteral("waiter with an open order"),
                   Cas{[this] {
                           const Serveur awa = Serveur::nouveau("awa", "Awa", "1234", false);
                           await(enregistrerServeur(awa));
                           // Not stored here as the other registers are, since initTestCase
                           // already had the default one stored. Its name matters: the waiter's
                           // refusal quotes it between « ».
                           const Caisse principale{"default", "Caisse principale", kNoon};
                           // The order is opened in the waiter's name, which is what ties it to
                           // her: the deletion asked is hers, not the register's.
                           registre()->ouvrir(principale, awa)->selection().ajouter(kJus);
                           registre()->fermer("default");
                       },
                       [this] { return refusDemande([](PosHomeModel &h) { h.demanderSuppressionServeur("awa"); }); },
                       [this] { return echecSuppression([](PosHomeModel &h) { h.supprimerServeur("awa"); }); },
                       [this] {
                           // She is the only waiter these cases store, so a count of one is enough
                           // to show she is still there.
                           const QList<Serveur> serveurs = await(loadServeurs());
                           return serveurs.size() == 1 && commandesDe("default") == 1;
                       }});
    }

    // The back end's records each case made.
    QString espace;
    // These ids are shared by the rows and overwritten by them. A preparer must set each one that
    // its own case reads, or the value of an earlier row would be used.
    QString reservation;
    QString table;
    QString evenement;

    // Declares the back end cases. `demander` already sends the DELETE here, with no question
    // before it, so `forcer` is left empty and the test skips that step.
    void casDuServeur() {
        cas.insert(QStringLiteral("space with a reservation to come"),
                   Cas{[this] {
                           espace = creer("/vovad/espaces", {{"nom", "Salle Akwaba"}});
                           // Tied to the space by espaceId, the one link that makes it count
                           // against the deletion.
                           reservation = creer("/vovad/reservations", {{"espaceId", espace}, {"statut", "CONFIRME"}});
                       },
                       [this] { return refusServeur("/vovad/espaces/" + espace); }, {},
                       [this] {
                           // Reads both sides: the space must still answer 200, and the
                           // reservation must still name it. A deletion that removed the space, or
                           // only detached the reservation from it, would fail here.
                           return server.call("GET", "/vovad/espaces/" + espace, {}, token).status == 200 &&
                                  server.call("GET", "/vovad/reservations/" + reservation, {}, token)
                                          .body.toObject()
                                          .value("espaceId")
                                          .toString() == espace;
                       }});
        cas.insert(QStringLiteral("space with a menu"),
                   Cas{[this] {
                           espace = creer("/vovad/espaces", {{"nom", "Maquis"}});
                           // One product here and two tables on the next call give the "1 produit
                           // au menu et 2 tables de commande" of the expected refusal; change a
                           // count and that text changes too.
                           creer("/vovad/menu/produits", {{"espaceId", espace}, {"nom", "Garba"}, {"prix", 1500}});
                           // Called directly and not through creer, because this route answers
                           // with an array of tables, as the next case shows, and has no single id
                           // to return.
                           server.call("POST", "/vovad/menu/tables", {{"espaceId", espace}, {"count", 2}}, token);
                       },
                       [this] { return refusServeur("/vovad/espaces/" + espace); }, {},
                       [this] {
                           // The space's contents are counted rather than the space itself: a
                           // refusal that had already emptied part of the menu would show as a
                           // lower count.
                           return nombre("/vovad/menu/produits?espaceId=" + espace) == 1 &&
                                  nombre("/vovad/menu/tables?espaceId=" + espace) == 2;
                       }});
        cas.insert(QStringLiteral("menu table with an order to settle"),
                   Cas{[this] {
                           espace = creer("/vovad/espaces", {{"nom", "Terrasse"}});
                           // With a count of 1 the array holds a single table, whose id and
                           // menuUrl are both needed: the id to delete it, the menuUrl to order
                           // from it.
                           const QJsonObject made = server
                                                        .call("POST", "/vovad/menu/tables",
                                                              {{"espaceId", espace}, {"count", 1}}, token)
                                                        .body.toArray()
                                                        .first()
                                                        .toObject();
                           table = made.value("id").toString();
                           // The order names its table by token, not by id. The token is the last
                           // segment of menuUrl: for one ending in "/abc", section with index -1
                           // gives "abc".
                           server.call("POST", "/_test/menu/commandes",
                                       {{"espaceId", espace},
                                        {"tableToken", made.value("menuUrl").toString().section(u'/', -1)},
                                        {"lignes", QJsonArray{QJsonObject{{"nomProduit", "Garba"},
                                                                          {"prixUnitaire", 1500}}}}},
                                       token);
                       },
                       [this] { return refusServeur("/vovad/menu/tables/" + table); }, {},
                       [this] {
                           // The table must still be listed and still count one active order, so
                           // an order closed by the attempted deletion fails the check even when
                           // the table remains.
                           return nombre("/vovad/menu/tables?espaceId=" + espace) == 1 &&
                                  server.call("GET", "/vovad/menu/tables?espaceId=" + espace, {}, token)
                                          .body.toArray()
                                          .first()
                                          .toObject()
                                          .value("commandesActives")
                                          .toInt() == 1;
                       }});
        // No client deletes a reservation or a ticketing event: the back
        // end has no such deletion, and their badges and tickets stay.
        cas.insert(QStringLiteral("reservation with guest badges"),
                   Cas{[this] {
                           // Refused by the lack of such a route and not by a rule about badges,
                           // so only the first three characters of the answer are kept: "405",
                           // whatever message follows.
                           reservation = creer("/vovad/reservations", {{"montantTotal", 100000}});
                           server.call("POST", "/vovad/qr/badge",
                                       {{"reservationId", reservation}, {"nomInvite", "Awa Koné"}}, token);
                       },
                       [this] { return refusServeur("/vovad/reservations/" + reservation).left(3); }, {},
                       [this] { return nombre("/vovad/qr/badges/" + reservation) == 1; }});
        cas.insert(QStringLiteral("reservation with tickets sold"),
                   Cas{[this] {
                           reservation = creer("/vovad/reservations", {{"montantTotal", 100000}});
                           // The type is created first because the sale needs its id. Both go
                           // through the app's own EventTickets, under the signed-in account,
                           // where the other back end cases post directly.
                           const TypeTicket vip =
                               await(EventTickets::ajouterType(account, reservation, "VIP", 5000, 10, kNoon));
                           // A single sale, so the last check expects exactly one ticket sold.
                           await(EventTickets::vendre(account, reservation, vip.id, kNoon));
                       },
                       [this] { return refusServeur("/vovad/reservations/" + reservation).left(3); }, {},
                       [this] {
                           return server.call("GET", "/vovad/reservations/" + reservation, {}, token).status == 200 &&
                                  await(EventTickets::loadTicketsVendus(account, reservation)).size() == 1;
                       }});
        cas.insert(QStringLiteral("ticketing event with tickets sold"),
                   Cas{[this] {
                           // Created with one ticket type, needed before a ticket can be added to
                           // the event below.
                           evenement = creer("/billetterie/events",
                                             {{"titre", "Nuit du Zouglou"},
                                              {"types", QJsonArray{QJsonObject{{"nom", "VIP"}, {"prix", 5000}}}}});
                           server.call("POST", "/_test/billetterie/events/" + evenement + "/tickets",
                                       {{"type", 0}, {"acheteurNom", "Awa"}}, token);
                       },
                       [this] { return refusServeur("/billetterie/events/" + evenement).left(3); }, {},
                       [this] {
                           // Covers the event and its ticket in one read: if the event were gone,
                           // the body would have no "tickets" array and the size would be 0.
                           return server.call("GET", "/billetterie/events/" + evenement, {}, token)
                                      .body.toObject()
                                      .value("tickets")
                                      .toArray()
                                      .size() == 1;
                       }});
    }

  private slots:
    // The order matters: the back end must be running before its addresses are read, the fakes
    // installed before the sign-in stores anything, and the container made current before the
    // shell services and the sign-in use it. If a check fails here, Qt Test runs none of the rows.
    void initTestCase() {
        QVERIFY2(server.start(), "the local back end did not start");
        ApiConfig::setBaseUrl(server.apiBase());
        MarketplaceConfig::setBaseUrl(server.origin());
        prefs = FakePreferences::install();
        FakeSecureStorage::install();
        FakeConnectivity::install();
        // The time in milliseconds makes a new address for each run, so registering does not meet
        // an account made earlier.
        const QString email = QStringLiteral("suppr%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch());
        server.registerAccount(email, kPassword);
        // The account signs in twice: here directly, for the token of the test's own calls, and
        // below through AuthFlows, to give the app its session.
        token = server.signIn(email, kPassword);
        container = std::make_unique<ProviderContainer>();
        ProviderContainer::setCurrent(container.get());
        installShellServices(container.get());
        await(AuthFlows::signIn(container.get(), email, kPassword));
        // Read only now, because the account is known to Preferences once the app's sign-in is
        // done.
        account = Preferences::instance().account();
        await(Preferences::instance().setBool("pos_sync_historique_migre", true));
        await(loadCaisses()); // the default register, stored
        // Nothing reaches finance here: a sale not sent stays so.
        server.script("POST", "/vovad/finance/transactions", 503, QJsonObject{{"message", "indisponible"}}, 1000);
        casDeLaCaisse();
        casDuServeur();
    }

    void cleanupTestCase() { ProviderContainer::setCurrent(nullptr); }

    // The first column repeats the row's name because it is the key looked up in `cas`. The second
    // is the whole text expected, counts included, so these rows depend on the exact quantities
    // the preparers create.
    void refusedWithItsReasonAndLeftWhole_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("refus");
        QTest::newRow("register with an open order")
            << "register with an open order"
            << "Elle a 1 commande ouverte : encaissez-la ou abandonnez-la d'abord.";
        QTest::newRow("register open for selling")
            << "register open for selling" << "Son écran de vente est ouvert : fermez-le d'abord.";
        QTest::newRow("register with an order kept on the device only")
            << "register with an order kept on the device only"
            << "Elle a 1 commande ouverte : encaissez-la ou abandonnez-la d'abord.";
        QTest::newRow("register with a sale not sent to finance")
            << "register with a sale not sent to finance"
            << "1 vente n'est pas encore envoyée à la finance : elle part dès que le serveur répond ; "
               "supprimez la caisse ensuite.";
        QTest::newRow("waiter with an open order")
            << "waiter with an open order"
            << "Il a 1 commande ouverte sur « Caisse principale » : encaissez-la ou abandonnez-la d'abord.";
        QTest::newRow("space with a reservation to come")
            << "space with a reservation to come"
            << "409 Cet espace a 1 réservation à venir ou en cours : il ne peut pas être supprimé.";
        QTest::newRow("space with a menu")
            << "space with a menu"
            << "409 Cet espace a 1 produit au menu et 2 tables de commande : il ne peut pas être supprimé.";
        QTest::newRow("menu table with an order to settle")
            << "menu table with an order to settle"
            << "409 Cette table a 1 commande non réglée : encaissez-la ou clôturez la table avant de la "
               "supprimer.";
        QTest::newRow("reservation with guest badges") << "reservation with guest badges" << "405";
        QTest::newRow("reservation with tickets sold") << "reservation with tickets sold" << "405";
        QTest::newRow("ticketing event with tickets sold") << "ticketing event with tickets sold" << "405";
    }

    // Runs one case in order: open the work, ask, force where the case allows it, then check that
    // all is still there. The check comes last so that it covers both attempts.
    void refusedWithItsReasonAndLeftWhole() {
        QFETCH(QString, nom);
        QFETCH(QString, refus);
        // Needed before the lookup: operator[] would add an empty case for an unknown name, and
        // calling its empty functions would throw.
        QVERIFY2(cas.contains(nom), qPrintable(nom));
        // A reference into the hash, valid because no case adds to `cas` while it runs.
        const Cas &un = cas[nom];
        un.preparer();
        QCOMPARE(un.demander(), refus);
        // Empty for the back end cases, and an empty std::function tests as false.
        if (un.forcer)
            QCOMPARE(un.forcer(), refus);
        QVERIFY(un.intact());
    }
};

QTEST_MAIN(DeletionsLeftOpenTest)
#include "tst_deletions_left_open.moc"
