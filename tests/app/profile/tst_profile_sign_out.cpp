// What the sign-out says about the work still on the device, and its
// "Envoyer d'abord" against the local back end.
#include <QJsonObject>
#include <QTest>
#include <QUuid>

#include "await.h"
#include "core/api/api_config.h"
#include "core/offline/offline_queue.h"
#include "core/providers/provider_container.h"
#include "core/session/session.h"
#include "core/shell.h"
#include "core/storage/preferences.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/auth/data/auth_flows.h"
#include "features/pos/data/pos_sessions.h"
#include "features/pos/data/pos_storage.h"
#include "features/profile/data/profile_hub.h"
#include "features/profile/data/sign_out_check.h"
#include "test_server.h"

namespace {
// The same constants serve to script answers and to count requests, so both always speak of the
// same path.
const QString kReservations = QStringLiteral("/vovad/reservations");
const QString kTransactions = QStringLiteral("/vovad/finance/transactions");
// The expected texts are written out here rather than taken from the application, so a change of
// wording there makes these cases fail.
const QString kQuestion = QStringLiteral("Voulez-vous vous déconnecter ?");
const QString kPending = QStringLiteral("Des éléments ne sont pas encore envoyés :");
// The heading used when open orders are all that is left; as soon as a write or a sale waits too,
// the other heading stands above them all.
const QString kOrdersOnly = QStringLiteral("Des commandes ne sont pas terminées :");
const QString kOffline = QStringLiteral("Hors ligne : ils seront envoyés à votre prochaine connexion.");
const QString kRefused =
    QStringLiteral("L'envoi n'a pas abouti : ils restent sur cet appareil pour votre compte.");
const QString kUnreachable = QStringLiteral(
    "Le serveur est injoignable : ils restent sur cet appareil pour votre compte. Vérifiez votre connexion.");
const QString kOneOrder = QStringLiteral("• 1 commande ouverte (gardée sur cet appareil pour votre compte)");

// Puts a line break between the lines and none at the end, which is the exact form
// signOutMessage() is compared with.
QString lines(const QStringList &all) {
    return all.join(QLatin1Char('\n'));
}

// Two units at 1000 with no reduction, so both totals are 2000. The register is "default" unless
// the caller replaces it.
Vente vente(const QString &id) {
    Vente v;
    v.id = id;
    v.caisseId = QStringLiteral("default");
    v.lignes = {LigneVente{QStringLiteral("Bière"), CategorieProduit::boisson, 1000, 2, {}}};
    v.total = 2000;
    v.totalBrut = 2000;
    v.createdAt = QDateTime::currentDateTime();
    return v;
}
} // namespace

// Lets the enum travel in a QVariant, which the data columns and QFETCH rely on.
Q_DECLARE_METATYPE(SignOutSend)

class ProfileSignOutTest : public QObject {
    Q_OBJECT
    TestServer server;
    // Owned here, while ProviderContainer::current() is given only the raw pointer; cleanup() must
    // therefore clear that pointer before the container goes.
    std::unique_ptr<ProviderContainer> container;
    FakeConnectivity *network = nullptr;
    // Kept after init() because one case signs out and needs it to sign in again to the same
    // account.
    QString email;

    // Looked up on each call, since every case has a container of its own and a kept pointer would
    // outlive it.
    OfflineQueue *queue() { return container->notifier<OfflineQueue>(); }

    // Work of each kind left on the device: two queued writes, one sale
    // waiting for finance, one open order.
    void leaveWork() {
        // Each write gets a fresh UUID, so the two stay separate entries and reach the server as
        // two requests.
        for (const char *name : {"Koffi", "Ama"}) {
            const PendingWrite write =
                PendingWrite::create(kReservations, QJsonObject{{"nomEvenement", QString::fromLatin1(name)}},
                                     QStringLiteral("reservation"), QString::fromLatin1(name),
                                     QUuid::createUuid().toString(QUuid::WithoutBraces));
            await(queue()->enqueue(write));
        }
        await(ajouterVente(QStringLiteral("default"), vente(QStringLiteral("v1"))));
        const Caisse bar{QStringLiteral("bar"), QStringLiteral("Bar"), QDateTime::currentDateTime()};
        const Produit jus{QStringLiteral("p"), QStringLiteral("Jus"), CategorieProduit::boisson, 500, {}, {}};
        PosSessions::instance()->ouvrir(bar, std::nullopt)->selection().ajouter(jus);
        // The session is closed with a drink still selected, which leaves one open order behind.
        PosSessions::instance()->fermer(bar.id);
    }

  private slots:
    void initTestCase() {
        // The server must run first, as its addresses are read just below.
        QVERIFY2(server.start(), "the local back end did not start");
        ApiConfig::setBaseUrl(server.apiBase());
        MarketplaceConfig::setBaseUrl(server.origin());
    }

    // A fresh owner on a fresh device for each case, online.
    void init() {
        // The fakes go in before the container is built, so whatever it reads comes from an empty
        // device and not from the previous case.
        FakePreferences::install();
        FakeSecureStorage::install();
        network = FakeConnectivity::install();
        container = std::make_unique<ProviderContainer>();
        ProviderContainer::setCurrent(container.get());
        installShellServices(container.get());
        // The server keeps its accounts from one case to the next, so the time in milliseconds
        // gives each case an address of its own.
        email = QStringLiteral("depart%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch());
        const TestServer::Account owner = server.registerAccount(email);
        await(Session::begin(owner.access, owner.refresh, owner.id));
        // Sales stored from now on are the ones that wait for finance.
        await(Preferences::instance().setBool(QStringLiteral("pos_sync_historique_migre"), true));
        // Last, so that the registration above is not among the requests a case counts.
        server.reset();
    }

    void cleanup() {
        // The sessions are closed while the container is still current; then the pointer is
        // cleared, and only after that is the container destroyed.
        await(PosSessions::instance()->fermerTout());
        ProviderContainer::setCurrent(nullptr);
        container.reset();
    }

    void messages_data() {
        // The first three columns are the counts, then come the network state and the result of
        // the last try. No server is needed, as the message is computed from these values alone.
        QTest::addColumn<int>("ecritures");
        QTest::addColumn<int>("ventes");
        QTest::addColumn<int>("commandes");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<SignOutSend>("send");
        QTest::addColumn<QString>("message");
        const SignOutSend none = SignOutSend::NotTried;

        QTest::newRow("nothing left") << 0 << 0 << 0 << false << none << kQuestion;
        QTest::newRow("one write") << 1 << 0 << 0 << false << none
                                   << lines({kPending, "• 1 opération en attente d'envoi", kQuestion});
        QTest::newRow("one sale") << 0 << 1 << 0 << false << none
                                  << lines({kPending, "• 1 vente non envoyée à la finance", kQuestion});
        QTest::newRow("one order") << 0 << 0 << 1 << false << none
                                   << lines({kOrdersOnly, kOneOrder, kQuestion});
        QTest::newRow("one of each") << 1 << 1 << 1 << false << none
                                     << lines({kPending, "• 1 opération en attente d'envoi",
                                               "• 1 vente non envoyée à la finance", kOneOrder, kQuestion});
        // Each noun has its plural here, and so do the words that agree with it: "gardée" becomes
        // "gardées" for the 12 orders.
        QTest::newRow("several of each")
            << 3 << 2 << 12 << false << none
            << lines({kPending, "• 3 opérations en attente d'envoi", "• 2 ventes non envoyées à la finance",
                      "• 12 commandes ouvertes (gardées sur cet appareil pour votre compte)", kQuestion});
        QTest::newRow("offline") << 3 << 2 << 0 << true << none
                                 << lines({kPending, "• 3 opérations en attente d'envoi",
                                           "• 2 ventes non envoyées à la finance", kOffline, kQuestion});
        // Open orders are never sent: being offline changes nothing for them.
        QTest::newRow("offline, orders only")
            << 0 << 0 << 1 << true << none << lines({kOrdersOnly, kOneOrder, kQuestion});
        QTest::newRow("all sent") << 0 << 0 << 0 << false << SignOutSend::Sent
                                  << lines({"Tout a été envoyé.", kQuestion});
        QTest::newRow("sent, an order left")
            << 0 << 0 << 1 << false << SignOutSend::Sent
            << lines({"Tout a été envoyé.", kOrdersOnly, kOneOrder, kQuestion});
        QTest::newRow("refused") << 0 << 1 << 0 << false << SignOutSend::Failed
                                 << lines({kPending, "• 1 vente non envoyée à la finance", kRefused,
                                           kQuestion});
        QTest::newRow("unreachable") << 1 << 1 << 0 << false << SignOutSend::Unreachable
                                     << lines({kPending, "• 1 opération en attente d'envoi",
                                               "• 1 vente non envoyée à la finance", kUnreachable,
                                               kQuestion});
        // Being offline wins over an earlier refusal: the message ends with the offline line and
        // the refusal is not repeated.
        QTest::newRow("refused, then offline")
            << 1 << 0 << 0 << true << SignOutSend::Failed
            << lines({kPending, "• 1 opération en attente d'envoi", kOffline, kQuestion});
    }
    void messages() {
        QFETCH(int, ecritures);
        QFETCH(int, ventes);
        QFETCH(int, commandes);
        QFETCH(bool, offline);
        QFETCH(SignOutSend, send);
        QFETCH(QString, message);
        // The fields are given in order, writes, sales, orders; the refused ones are left out and
        // so count as none.
        QCOMPARE(signOutMessage(SignOutWork{ecritures, ventes, commandes}, offline, send), message);
    }

    // Writes the back end refused are told with why, three at most by name;
    // they leave nothing to send, and a send that took the rest says so.
    void refusedWritesAreToldWithWhy_data() {
        // The list holds the refusals told by name, the number beside it the total, so the two can
        // differ.
        QTest::addColumn<QStringList>("refus");
        QTest::addColumn<int>("refusees");
        QTest::addColumn<SignOutSend>("send");
        QTest::addColumn<QString>("message");
        const QString one = QStringLiteral(
            "• 1 envoi refusé par le serveur, gardé pour votre compte : à corriger ou supprimer");
        QTest::newRow("one refused")
            << QStringList{"Réservation Yao — « clientNom » : 200 caractères au plus"} << 1
            << SignOutSend::NotTried
            << lines({kPending, one, "– Réservation Yao — « clientNom » : 200 caractères au plus", kQuestion});
        // Four refused with three named leaves 4 - 3 = 1, told as "et 1 autre(s)".
        QTest::newRow("four refused, three named")
            << QStringList{"A — a", "B — b", "C — c"} << 4 << SignOutSend::NotTried
            << lines({kPending,
                      "• 4 envois refusés par le serveur, gardés pour votre compte : à corriger ou supprimer",
                      "– A — a", "– B — b", "– C — c", "– et 1 autre(s)", kQuestion});
        // With a refusal left the opening line no longer says that everything was sent, only that
        // everything that could go was.
        QTest::newRow("the rest sent, one refused")
            << QStringList{"A — a"} << 1 << SignOutSend::Sent
            << lines({"Tout ce qui pouvait partir a été envoyé.", kPending, one, "– A — a", kQuestion});
    }
    void refusedWritesAreToldWithWhy() {
        QFETCH(QStringList, refus);
        QFETCH(int, refusees);
        QFETCH(SignOutSend, send);
        QFETCH(QString, message);
        const SignOutWork work{0, 0, 0, refusees, refus};
        // Refused writes are not work to send, so they alone offer no sending, yet the device is
        // not empty either and the message must mention them.
        QVERIFY(!work.aEnvoyer());
        QVERIFY(!work.vide());
        QCOMPARE(signOutMessage(work, false, send), message);
    }

    // Each kind is counted where it is kept; offline, nothing can be sent.
    void countsWhatIsLeft() {
        SignOutCheck check;
        // Counted once on an empty device first, to show that the numbers below come from
        // leaveWork() alone.
        await(check.count());
        QCOMPARE(check.message(), kQuestion);
        QVERIFY(!check.canSend());

        leaveWork();
        // The check is not told of new work by itself: a new count is needed after the device
        // changes.
        await(check.count());
        QCOMPARE(check.work().ecritures, 2);
        QCOMPARE(check.work().ventes, 1);
        QCOMPARE(check.work().commandes, 1);
        QVERIFY(check.canSend());

        network->setTypes({QStringLiteral("none")});
        // No new count is made here: losing the network alone must withdraw the offer and change
        // the message.
        QTRY_VERIFY(!check.canSend());
        QVERIFY(check.message().contains(kOffline));
    }

    // "Envoyer d'abord": the writes and the sale reach the back end, and the
    // dialog then shows what is left, the open order.
    void sendFirstSendsThenShowsWhatIsLeft() {
        leaveWork();
        SignOutCheck check;
        await(check.count());
        // send() counts again when it is done, which is why the numbers below are read without
        // another count().
        await(check.send());
        QCOMPARE(server.requests(kReservations).size(), 2);
        QCOMPARE(server.requests(kTransactions).size(), 1);
        QCOMPARE(check.work().ecritures, 0);
        QCOMPARE(check.work().ventes, 0);
        QCOMPARE(check.message(), lines({"Tout a été envoyé.", kOrdersOnly, kOneOrder, kQuestion}));
        // The open order is still there but is never sent, so nothing is left to offer.
        QVERIFY(!check.canSend());
        QVERIFY(!check.sending());
    }

    // A back end that refuses keeps everything where it was, and says so;
    // the user may try again, or sign out and find it all at the next sign-in.
    void aRefusingBackEndKeepsThem() {
        leaveWork();
        // Scripted for several answers, so a repeated request within the same try is refused too.
        server.script("POST", kReservations, 503, QJsonObject{{"message", "Maintenance"}}, 5);
        server.script("POST", kTransactions, 503, QJsonObject{{"message", "Maintenance"}}, 5);
        SignOutCheck check;
        await(check.count());
        await(check.send());
        QCOMPARE(check.work().ecritures, 2);
        QCOMPARE(check.work().ventes, 1);
        // The reason for the failure comes after all the counts, the open order included, and just
        // before the question.
        QCOMPARE(check.message(),
                 lines({kPending, "• 2 opérations en attente d'envoi", "• 1 vente non envoyée à la finance",
                        kOneOrder, kRefused, kQuestion}));
        QVERIFY(check.canSend());
        // The queue is asked as well as the check: the writes are really kept and not merely still
        // displayed.
        QCOMPARE(queue()->count(), 2);

        await(signOut(container.get(), [] { return true; }));
        await(check.count());
        QVERIFY(check.work().vide()); // signed out: nothing of the account shows
        // Signing in to the same account brings the work back, which shows it was hidden by
        // account and not erased.
        await(AuthFlows::signIn(container.get(), email, QStringLiteral("motdepasse1")));
        await(check.count());
        QCOMPARE(check.work().ecritures, 2);
        QCOMPARE(check.work().ventes, 1);
        QCOMPARE(check.work().commandes, 1);
    }

    // Online as far as the device knows, but nothing answers at the back
    // end's address: the user is told it cannot be reached, and everything
    // stays for the next try.
    void anUnreachableBackEndIsNamed() {
        leaveWork();
        // The connectivity fake still reports a network; only the address is dead, so the result
        // has to come from the failed requests.
        ApiConfig::setBaseUrl(deadApiBase());
        SignOutCheck check;
        await(check.count());
        await(check.send());
        // Restored before the checks, since a failed one returns at once and would leave the dead
        // address to the next cases.
        ApiConfig::setBaseUrl(server.apiBase());
        QCOMPARE(check.work().ecritures, 2);
        QCOMPARE(check.work().ventes, 1);
        QVERIFY2(check.message().contains(kUnreachable), qPrintable(check.message()));
        // The two explanations exclude each other: a server that gave no answer has refused
        // nothing.
        QVERIFY(!check.message().contains(kRefused));
        QVERIFY(check.canSend());
    }

    // A sale kept under a register no longer listed (deleted since) is
    // still the account's to send: counted, and sent first when asked.
    void aSaleOfARegisterNoLongerListedIsCountedAndSent() {
        Vente orpheline = vente(QStringLiteral("v-orpheline"));
        // The sale is stored under the same unknown register it names, so both places agree.
        orpheline.caisseId = QStringLiteral("supprimee");
        await(ajouterVente(orpheline.caisseId, orpheline));
        // Makes sure of the starting point: were this register listed, the case would prove no
        // more than the ordinary one.
        QVERIFY(!await(caisseListee(Preferences::instance().account(), orpheline.caisseId)));
        SignOutCheck check;
        await(check.count());
        QCOMPARE(check.work().ventes, 1);
        await(check.send());
        // Exactly one request: the sale is found without its register and is not sent twice.
        QCOMPARE(server.requests(kTransactions).size(), 1);
        QCOMPARE(check.work().ventes, 0);
    }
};

// Each test source has its own main(), so this one runs apart from the screen test.
QTEST_MAIN(ProfileSignOutTest)
#include "tst_profile_sign_out.moc"
