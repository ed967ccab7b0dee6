// Checkout against the in-memory preferences and the local back end: an
// order becomes one stored sale, its stock is lowered where the back end
// keeps it, its customer is remembered, and nothing that runs at the same
// time undoes another's change.
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "await.h"
#include "core/api/api_client.h"
#include "core/offline/offline_queue.h"
#include "core/platform/plugin_registry.h"
#include "core/providers/provider_container.h"
#include "core/session/view_only.h"
#include "core/services/documents/url_opener.h"
#include "core/services/documents/whatsapp.h"
#include "core/shell.h"
#include "core/storage/device_record_list.h"
#include "core/storage/preferences.h"
#include "core/theme/formats.h"
#include "fake_launcher.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/auth/data/auth_flows.h"
#include "features/pos/data/pos_checkout.h"
#include "features/pos/data/pos_sessions.h"
#include "features/pos/data/pos_storage.h"
#include "features/pos/data/pos_sync_service.h"
#include "features/pos/data/pos_vente.h"
#include "test_server.h"

namespace {
const QString kPassword = QStringLiteral("motdepasse1");
const QString kCaisse = QStringLiteral("default");
using Stocks = QHash<QString, int>;

QVariantMap caisse() {
    return {{"id", kCaisse}, {"nom", "Caisse principale"}, {"createdAt", "2026-07-14T08:00:00.000"}};
}

// An order line in the saved form: {"produit", "quantite"}.
QJsonObject ligne(const QJsonObject &produit, int quantite) {
    return {{"produit", produit}, {"quantite", quantite}};
}

QVariantMap commande(const QJsonArray &lignes, const QJsonObject &extra = {}) {
    QJsonObject order{{"label", "Table 5"}, {"lignes", lignes}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        order.insert(it.key(), it.value());
    return order.toVariantMap();
}

QVariantList partsOf(const QList<qint64> &montants, double total) {
    PaiementMixteModel sheet;
    sheet.setTotal(total);
    for (int mode = 0; mode < montants.size(); ++mode)
        sheet.saisir(mode, montants[mode] ? QString::number(montants[mode]) : QString());
    return sheet.parts();
}
} // namespace

class PosCheckoutTest : public QObject {
    Q_OBJECT
    TestServer server;
    FakePreferences *prefs = nullptr;
    FakeConnectivity *network = nullptr;
    std::unique_ptr<ProviderContainer> container;
    QString token;
    QHash<QString, QJsonObject> produits; // by short name, as the back end made them

    QJsonObject creer(const QString &nom, const QString &categorie, double prix, std::optional<int> stock) {
        QJsonObject body{{"caisseId", kCaisse}, {"nom", nom}, {"categorie", categorie}, {"prix", prix}};
        if (stock)
            body.insert("stock", *stock);
        return server.call("POST", "/vovad/pos/produits", body, token).body.toObject();
    }

    int stockOf(const QString &name) {
        const QString id = produits.value(name).value("id").toString();
        for (const QJsonValue &p : server.call("GET", "/vovad/pos/produits?caisseId=" + kCaisse, {}, token).body.toArray())
            if (p.toObject().value("id").toString() == id)
                return p.toObject().value("stock").toInt(-1);
        return -2;
    }

    QList<Vente> ventes() { return await(loadVentesCaisse(kCaisse)); }
    OfflineQueue *queue() { return container->notifier<OfflineQueue>(); }
    Produit produit(const QString &name) { return Produit::fromJson(produits.value(name)); }
    QString stockPath(const QString &name) {
        return "/vovad/pos/produits/" + produits.value(name).value("id").toString() + "/decrement-stock";
    }

    // The register's open orders as the device holds them (its one record).
    QList<PosTicket> storedOrders() {
        const QStringList rows =
            prefs->records(Preferences::instance().storageKey(PosSessions::kSessionsKey));
        for (const QString &row : rows) {
            const PosSession session = PosSession::fromJson(QJsonDocument::fromJson(row.toUtf8()).object());
            if (session.caisse.id == kCaisse)
                return session.tickets;
        }
        return {};
    }
    int storedLines() {
        int lines = 0;
        for (const PosTicket &ticket : storedOrders())
            lines += int(ticket.lignes.size());
        return lines;
    }

    // A register's session in `registry` with one order of `quantite` of `name`, saved.
    PosTicket &openOrder(PosSessions &registry, const QString &name, int quantite) {
        PosSession *session =
            registry.ouvrir(Caisse::fromJson(QJsonObject::fromVariantMap(caisse())), std::nullopt);
        for (int i = 0; i < quantite; ++i)
            session->selection().ajouter(produit(name));
        registry.changed();
        registry.flush();
        return session->selection();
    }

  private slots:
    void initTestCase() {
        QVERIFY2(server.start(), "the local back end did not start");
        ApiConfig::setBaseUrl(server.apiBase());
        MarketplaceConfig::setBaseUrl(server.origin());
        prefs = FakePreferences::install();
        FakeSecureStorage::install();
        network = FakeConnectivity::install();
        const QString email = QStringLiteral("encaisse%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch());
        server.registerAccount(email, kPassword);
        token = server.signIn(email, kPassword);
        container = std::make_unique<ProviderContainer>();
        ProviderContainer::setCurrent(container.get());
        installShellServices(container.get());
        await(AuthFlows::signIn(container.get(), email, kPassword));
        await(Preferences::instance().setBool("pos_sync_historique_migre", true));
        await(saveCaisses({defaultCaisse(QDateTime::currentDateTime())}));
    }

    void init() {
        prefs->failWith({});
        network->setTypes({QStringLiteral("wifi")});
        await(saveVentesCaisse(kCaisse, {}));
        await(saveClients({}));
        produits = {{"biere", creer("Bière Castel", "boisson", 1000, 24)},
                    {"soda", creer("Soda", "boisson", 300, 10)},
                    {"eau", creer("Eau minérale", "boisson", 500, std::nullopt)},
                    {"vip", creer("Ticket VIP", "ticket", 5000, 100)},
                    {"brochette", creer("Brochette", "nourriture", 200, std::nullopt)}};
        // The back end takes whole francs only; a price stored before that,
        // or read from an older back end, may still carry half a franc.
        produits["brochette"].insert("prix", 200.5);
    }

    void cleanupTestCase() { ProviderContainer::setCurrent(nullptr); }

    void ordersBecomeOneStoredSale_data();
    void ordersBecomeOneStoredSale();
    void aSecondConfirmationOfTheSameOrderMakesNoSecondSale();
    void aFailedStoreKeepsTheOrderAndSaysSo();
    void aSaleItsListCouldNotReadIsNotStored();
    void aSaleOnARegisterNotListedIsRefused_data();
    void aSaleOnARegisterNotListedIsRefused();
    void aViewAsAnotherUserSellsNothing();
    void stockDecreasesWaitInTheQueueWhileTheBackEndIsAway();
    void aCancelledSaleGivesItsStockBackOnce_data();
    void aCancelledSaleGivesItsStockBackOnce();
    void writersRunningTogetherKeepEachOthersChanges();
    void mixedPaymentMeetsTheTotalAsShown_data();
    void mixedPaymentMeetsTheTotalAsShown();
    void ticketCodesAreSecureAndExpandPerUnit();
    void whatsAppReceiptTextAndLink();
    void receiptIsMarkedSentOnlyWhenWhatsAppTookIt_data();
    void receiptIsMarkedSentOnlyWhenWhatsAppTookIt();
    void saleIdsFollowTheClockAcrossRestarts();
    void aSaleAndItsOrderAreOneCommit();
    void anOrderAlreadySoldIsNotChargedAgainAfterARestart();
    void closingTheSellingScreenMidCheckoutStillEmptiesTheOrder();
    void stockGoesDownWithOrWithoutTheRelativeRoute_data();
    void stockGoesDownWithOrWithoutTheRelativeRoute();
    void catalogueUpdatesSideBySideBothCount();
};

void PosCheckoutTest::ordersBecomeOneStoredSale_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("quantities");
    QTest::addColumn<QJsonObject>("extra");     // discount, customer
    QTest::addColumn<int>("mode");              // the tile chosen
    QTest::addColumn<QList<qint64>>("mixte");   // per mode; empty: none
    QTest::addColumn<double>("totalBrut");
    QTest::addColumn<double>("total");
    QTest::addColumn<int>("modeVente");
    QTest::addColumn<int>("parts");
    QTest::addColumn<int>("ticketUnits");
    QTest::addColumn<QString>("client");        // remembered as "nom|tel"; empty: none
    QTest::addColumn<Stocks>("stocks");

    QTest::newRow("one mode") << QStringList{"biere", "eau"} << QList<int>{2, 1} << QJsonObject() << 2
                              << QList<qint64>() << 2500.0 << 2500.0 << 2 << 0 << 0 << QString()
                              << QHash<QString, int>{{"biere", 22}};
    QTest::newRow("mixed in two parts") << QStringList{"soda", "biere"} << QList<int>{2, 1} << QJsonObject() << 0
                                        << QList<qint64>{0, 0, 1000, 600} << 1600.0 << 1600.0 << 2 << 2 << 0
                                        << QString() << QHash<QString, int>{{"soda", 8}, {"biere", 23}};
    QTest::newRow("mixed in three parts") << QStringList{"biere"} << QList<int>{3} << QJsonObject() << 4
                                          << QList<qint64>{1000, 1500, 0, 0, 500} << 3000.0 << 3000.0 << 0 << 3 << 0
                                          << QString() << QHash<QString, int>{{"biere", 21}};
    // Two drinks at 300 and a 200 ticket... here a 5000 ticket: 10 % off.
    QTest::newRow("discount") << QStringList{"soda", "vip"} << QList<int>{2, 1}
                              << QJsonObject{{"remise", QJsonObject{{"estPourcentage", true}, {"valeur", 10}, {"motif", "fidelite"}}}}
                              << 0 << QList<qint64>() << 5600.0 << 5040.0 << 0 << 0 << 1 << QString()
                              << QHash<QString, int>{{"soda", 8}, {"vip", 99}};
    // A fixed 2 500.5: the sheet names 2 501 off, and 7 499 is charged.
    QTest::newRow("fixed discount with a half")
        << QStringList{"biere"} << QList<int>{10}
        << QJsonObject{{"remise",
                        QJsonObject{{"estPourcentage", false}, {"valeur", 2500.5}, {"motif", "promotion"}}}}
        << 0 << QList<qint64>() << 10000.0 << 7499.0 << 0 << 0 << 0 << QString()
        << QHash<QString, int>{{"biere", 14}};
    QTest::newRow("ticket lines expand per unit") << QStringList{"vip", "biere"} << QList<int>{3, 1} << QJsonObject() << 1
                                                  << QList<qint64>() << 16000.0 << 16000.0 << 1 << 0 << 3 << QString()
                                                  << QHash<QString, int>{{"vip", 97}, {"biere", 23}};
    QTest::newRow("customer remembered") << QStringList{"eau"} << QList<int>{1}
                                         << QJsonObject{{"clientNom", " Awa Koné "}, {"clientTel", "+225 07 01 02 03"}}
                                         << 0 << QList<qint64>() << 500.0 << 500.0 << 0 << 0 << 0
                                         << QString("Awa Koné|+225 07 01 02 03") << QHash<QString, int>();
    QTest::newRow("customer by name only") << QStringList{"eau"} << QList<int>{1} << QJsonObject{{"clientNom", "Yao"}}
                                           << 0 << QList<qint64>() << 500.0 << 500.0 << 0 << 0 << 0 << QString("Yao|")
                                           << QHash<QString, int>();
    // A total of 200.5 shows as 201 and is paid by 201 in whole FCFA.
    QTest::newRow("mixed total ending in .5") << QStringList{"brochette"} << QList<int>{1} << QJsonObject() << 0
                                              << QList<qint64>{101, 100} << 200.5 << 200.5 << 0 << 2 << 0 << QString()
                                              << Stocks();
}

void PosCheckoutTest::ordersBecomeOneStoredSale() {
    QFETCH(QStringList, names);
    QFETCH(QList<int>, quantities);
    QFETCH(QJsonObject, extra);
    QFETCH(int, mode);
    QFETCH(QList<qint64>, mixte);
    QFETCH(double, totalBrut);
    QFETCH(double, total);
    QFETCH(int, modeVente);
    QFETCH(int, parts);
    QFETCH(int, ticketUnits);
    QFETCH(QString, client);
    QFETCH(Stocks, stocks);

    QJsonArray lignes;
    for (int i = 0; i < names.size(); ++i)
        lignes.append(ligne(produits.value(names[i]), quantities[i]));
    PosCheckout checkout;
    QVERIFY(checkout.ouvrir(caisse(), {{"id", "s1"}, {"nom", "Awa"}}, commande(lignes, extra), "cle-1"));
    QCOMPARE(checkout.totalBrut(), totalBrut);
    QCOMPARE(checkout.total(), total);
    // What the sheet shows adds up: the discount it names is what comes off.
    if (checkout.aRemise())
        QVERIFY2(checkout.remiseTexte().endsWith(QStringLiteral("Économie : ") +
                                                 Formats::money(totalBrut - total)),
                 qPrintable(checkout.remiseTexte()));
    checkout.setMode(mode);
    if (!mixte.isEmpty()) {
        const QVariantList split = partsOf(mixte, checkout.total());
        QCOMPARE(split.size(), parts); // the sheet accepted the amounts
        checkout.setMixte(split);
    }
    QSignalSpy paid(&checkout, &PosCheckout::encaisse);
    await(checkout.confirmation());

    QCOMPARE(paid.size(), 1);
    QCOMPARE(paid.first().at(1).toString(), QStringLiteral("cle-1"));
    const QList<Vente> stored = ventes();
    QCOMPARE(stored.size(), 1);
    const Vente &vente = stored.first();
    QCOMPARE(vente.id, paid.first().at(0).toMap().value("id").toString());
    QVERIFY(QRegularExpression("^\\d{13}$").match(vente.id).hasMatch());
    QCOMPARE(vente.caisseId, kCaisse);
    QCOMPARE(vente.serveurNom, QStringLiteral("Awa"));
    QCOMPARE(vente.totalBrut, totalBrut);
    QCOMPARE(vente.total, total);
    QCOMPARE(int(vente.modePaiement), modeVente);
    QCOMPARE(vente.paiementsMixtes.size(), parts);
    double paidParts = 0;
    for (int i = 0; i < vente.paiementsMixtes.size(); ++i) {
        paidParts += vente.paiementsMixtes[i].montant;
        if (i > 0) // in the modes' order, whatever the order they were typed in
            QVERIFY(int(vente.paiementsMixtes[i - 1].mode) < int(vente.paiementsMixtes[i].mode));
    }
    if (parts)
        QCOMPARE(paidParts, double(std::llround(total)));
    // Stored unsent; its push to finance starts with the steps after the
    // sale, so by now it may have gone.
    const Vente storedFirst = Vente::fromJson(QJsonObject::fromVariantMap(paid.first().at(0).toMap()));
    QVERIFY(!storedFirst.recuWaSent && !storedFirst.synced && !storedFirst.annule);
    QVERIFY(!vente.recuWaSent && !vente.annule);
    QCOMPARE(vente.lignes.size(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(vente.lignes[i].nomProduit, produits.value(names[i]).value("nom").toString());
        QCOMPARE(vente.lignes[i].quantite, quantities[i]);
        // One code per ticket line, whatever its quantity; none elsewhere.
        const bool ticket = vente.lignes[i].categorie == CategorieProduit::ticket;
        QCOMPARE(QRegularExpression("^TKT_\\d{13}_[0-8]{4}$").match(vente.lignes[i].qrCode).hasMatch(), ticket);
    }
    QCOMPARE(PosTickets::unites(vente).size(), ticketUnits);

    const QList<PosClient> clients = await(loadClients());
    QCOMPARE(clients.size(), client.isEmpty() ? 0 : 1);
    if (!client.isEmpty())
        QCOMPARE(clients.first().nom + '|' + clients.first().tel, client);
    for (auto it = stocks.begin(); it != stocks.end(); ++it)
        QCOMPARE(stockOf(it.key()), it.value());
    QCOMPARE(stockOf("eau"), -1); // not counted: nothing sent
}

// A double tap, the sheet opened again for the same order, and a second
// sheet confirming while the first still stores: one sale.
void PosCheckoutTest::aSecondConfirmationOfTheSameOrderMakesNoSecondSale() {
    const QVariantMap order = commande({ligne(produits.value("biere"), 2)});
    PosCheckout first;
    PosCheckout second;
    QVERIFY(first.ouvrir(caisse(), {}, order, "table-5"));
    QVERIFY(second.ouvrir(caisse(), {}, order, "table-5"));
    QSignalSpy paidFirst(&first, &PosCheckout::encaisse);
    QSignalSpy paidSecond(&second, &PosCheckout::encaisse);

    prefs->hold(true); // the store is slow: both taps land while it writes
    first.confirmer();
    first.confirmer();
    second.confirmer();
    QVERIFY(first.traitement());
    QVERIFY(PosEncaissement::estVerrouillee("table-5"));
    QCOMPARE(second.erreur(), QStringLiteral("Cette commande est déjà en cours d'encaissement."));
    QVERIFY(!second.traitement());
    prefs->hold(false);
    prefs->releaseHeld();
    QTRY_COMPARE(paidFirst.size(), 1);
    QTRY_VERIFY(!PosEncaissement::estVerrouillee("table-5"));
    first.confirmer(); // the sheet after its sale: nothing left to sell
    QTest::qWait(50);
    QCOMPARE(paidFirst.size(), 1);
    QCOMPARE(paidSecond.size(), 0);
    QCOMPARE(ventes().size(), 1);
    QTRY_COMPARE(stockOf("biere"), 22); // lowered once
}

void PosCheckoutTest::aFailedStoreKeepsTheOrderAndSaysSo() {
    PosCheckout checkout;
    QVERIFY(checkout.ouvrir(caisse(), {}, commande({ligne(produits.value("biere"), 1)}), "table-6"));
    QSignalSpy paid(&checkout, &PosCheckout::encaisse);
    QSignalSpy failed(&checkout, &PosCheckout::echec);
    prefs->failWith(QStringLiteral("disk-full"));
    await(checkout.confirmation());
    prefs->failWith({});
    QCOMPARE(paid.size(), 0);
    QCOMPARE(failed.size(), 1);
    QVERIFY2(checkout.erreur().startsWith("Erreur : la vente n'a pas pu être enregistrée sur l'appareil"),
             qPrintable(checkout.erreur()));
    QVERIFY(checkout.erreur().endsWith("La commande est conservée."));
    QVERIFY(checkout.pret() && !checkout.traitement());
    QVERIFY(!PosEncaissement::estVerrouillee("table-6"));
    QCOMPARE(ventes().size(), 0);
    QCOMPARE(stockOf("biere"), 24); // nothing sold, nothing lowered
    // The same sheet tries again once the disk answers.
    await(checkout.confirmation());
    QCOMPARE(paid.size(), 1);
    QCOMPARE(ventes().size(), 1);
}

// 1 001 units at 100 millions: a total past what any sale may hold. Stored,
// it would make the register's whole list unreadable; it is refused, the
// order kept, and the sales already stored still read.
void PosCheckoutTest::aSaleItsListCouldNotReadIsNotStored() {
    QJsonObject cher = produits.value("biere");
    cher.insert("prix", 100'000'000.0);
    PosCheckout checkout;
    QVERIFY(checkout.ouvrir(caisse(), {}, commande({ligne(cher, 1001)}), "table-9"));
    QSignalSpy paid(&checkout, &PosCheckout::encaisse);
    const int before = int(ventes().size());
    await(checkout.confirmation());
    QCOMPARE(paid.size(), 0);
    QVERIFY2(checkout.erreur().contains(QStringLiteral("« total »")), qPrintable(checkout.erreur()));
    QVERIFY(checkout.erreur().endsWith("La commande est conservée."));
    QCOMPARE(ventes().size(), before);
}

// A sale is made only on one of the account's registers: on one never
// listed (another account's) or deleted once the sheet was open, nothing is
// stored, charged or queued, the order keeps its lines and the sheet says
// why. Stored, the sale would be counted nowhere and never reach finance.
void PosCheckoutTest::aSaleOnARegisterNotListedIsRefused_data() {
    QTest::addColumn<QString>("caisseId");
    QTest::addColumn<bool>("deletedOnceOpen");
    QTest::newRow("never one of the account's") << "autre-compte" << false;
    QTest::newRow("deleted once the sheet was open") << "terrasse" << true;
}

void PosCheckoutTest::aSaleOnARegisterNotListedIsRefused() {
    QFETCH(QString, caisseId);
    QFETCH(bool, deletedOnceOpen);
    const Caisse register_{caisseId, QStringLiteral("Terrasse"), QDateTime(QDate(2026, 7, 14), QTime(8, 0))};
    if (deletedOnceOpen)
        await(enregistrerCaisse(register_));
    PosSessions registry(nullptr);
    PosTicket &order = registry.ouvrir(register_, std::nullopt)->selection();
    order.ajouter(produit("biere"));
    const quint64 uid = order.uid();
    PosCheckout checkout;
    checkout.setSessions(&registry);
    QVERIFY(checkout.ouvrir(register_.toJson().toVariantMap(), {}, order.toJson().toVariantMap(),
                            QString::number(uid)));
    if (deletedOnceOpen)
        await(supprimerCaisse(caisseId));
    QSignalSpy paid(&checkout, &PosCheckout::encaisse);
    QSignalSpy failed(&checkout, &PosCheckout::echec);
    const qsizetype queued = queue()->pendingOfKind("stock").size();

    await(checkout.confirmation());
    QCOMPARE(paid.size(), 0);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(checkout.erreur(), PosEncaissement::kCaisseIntrouvable);
    QVERIFY(checkout.pret() && !checkout.traitement());
    QVERIFY(await(loadVentesCaisse(caisseId)).isEmpty());
    QCOMPARE(registry.session(caisseId)->tickets.first().nbArticles(), 1);
    QCOMPARE(queue()->pendingOfKind("stock").size(), queued);
    QCOMPARE(stockOf("biere"), 24);
    QVERIFY(!await(caisseListee(Preferences::instance().account(), caisseId)));
}

// An administrator viewing the app as the register's owner, the back end out
// of reach: neither the sale nor its stock change is kept on the device,
// where the owner's next session would send them in the owner's name. The
// order stays, a cancellation is refused too, and once the view is over the
// same sheet sells.
void PosCheckoutTest::aViewAsAnotherUserSellsNothing() {
    PosCheckout first;
    QVERIFY(first.ouvrir(caisse(), {}, commande({ligne(produits.value("biere"), 1)}), "table-7"));
    QSignalSpy sold(&first, &PosCheckout::encaisse);
    await(first.confirmation());
    QCOMPARE(sold.size(), 1);
    const Vente vente = ventes().first();
    QTRY_COMPARE(stockOf("biere"), 23);
    const auto queued = [this] {
        return prefs->records(Preferences::instance().storageKey("offline_write_queue")).size();
    };
    const qsizetype before = queued();

    network->setTypes({QStringLiteral("none")});
    await(ViewOnly::begin());
    PosCheckout checkout;
    QVERIFY(checkout.ouvrir(caisse(), {}, commande({ligne(produits.value("biere"), 2)}), "table-8"));
    QSignalSpy paid(&checkout, &PosCheckout::encaisse);
    QSignalSpy failed(&checkout, &PosCheckout::echec);
    await(checkout.confirmation());
    const bool refusedCancel = [&] {
        try {
            await(PosEncaissement::annuler(kCaisse, vente.id, vente.createdAt.date(), MotifAnnulation::erreurCaisse,
                                           QDateTime::currentDateTime()));
        } catch (const ViewOnlyRefusal &) {
            return true;
        }
        return false;
    }();
    await(ViewOnly::end());
    network->setTypes({QStringLiteral("wifi")});
    QCOMPARE(paid.size(), 0);
    QCOMPARE(failed.size(), 1);
    QVERIFY2(checkout.erreur().startsWith(ViewOnly::message()), qPrintable(checkout.erreur()));
    QVERIFY(checkout.pret() && !checkout.traitement());
    QVERIFY(!PosEncaissement::estVerrouillee("table-8"));
    QVERIFY(refusedCancel);
    QCOMPARE(ventes().size(), 1);
    QVERIFY(!ventes().first().annule);
    QCOMPARE(queued(), before);
    await(queue()->synchroniser());
    QCOMPARE(stockOf("biere"), 23);

    await(checkout.confirmation());
    QCOMPARE(paid.size(), 1);
    QCOMPARE(ventes().size(), 2);
    QTRY_COMPARE(stockOf("biere"), 21);
}

// Offline, then a back end failing for now: the decreases wait in the
// queue under their own key and count once when replayed, on top of a
// decrease another till made meanwhile.
void PosCheckoutTest::stockDecreasesWaitInTheQueueWhileTheBackEndIsAway() {
    const int before = int(queue()->pendingOfKind("stock").size());
    network->setTypes({QStringLiteral("none")});
    PosCheckout offline;
    QVERIFY(offline.ouvrir(caisse(), {}, commande({ligne(produits.value("biere"), 2)}), "t-1"));
    await(offline.confirmation());
    network->setTypes({QStringLiteral("wifi")});
    server.script("POST", "/vovad/pos/produits/" + produits.value("soda").value("id").toString() + "/decrement-stock",
                  503, QJsonObject{{"message", "indisponible"}});
    PosCheckout failing;
    QVERIFY(failing.ouvrir(caisse(), {}, commande({ligne(produits.value("soda"), 3)}), "t-2"));
    await(failing.confirmation());
    QCOMPARE(ventes().size(), 2);
    await(queue()->current());
    QCOMPARE(queue()->pendingOfKind("stock").size(), before + 2);
    QCOMPARE(stockOf("biere"), 24);

    // Another till sells 4 beers meanwhile.
    const QString biere = produits.value("biere").value("id").toString();
    QCOMPARE(server.call("POST", "/vovad/pos/produits/" + biere + "/decrement-stock", {{"quantite", 4}}, token).status, 200);
    await(queue()->synchroniser());
    QCOMPARE(queue()->pendingOfKind("stock").size(), before);
    QCOMPARE(stockOf("biere"), 18);
    QCOMPARE(stockOf("soda"), 7);
}

// Cancelling a sale gives back the stock its counted lines took off, once:
// at once online; offline, queued in the commit that marks the sale
// cancelled, and sent when the back end can be reached. An uncounted
// product gives nothing back. A back end without the relative increase
// (404) gets the catalogue's own update, the stock read again and raised.
void PosCheckoutTest::aCancelledSaleGivesItsStockBackOnce_data() {
    QTest::addColumn<bool>("offline");
    QTest::addColumn<bool>("route");
    QTest::newRow("online") << false << true;
    QTest::newRow("offline") << true << true;
    QTest::newRow("online, catalogue's update only") << false << false;
    QTest::newRow("offline, catalogue's update only") << true << false;
}

void PosCheckoutTest::aCancelledSaleGivesItsStockBackOnce() {
    QFETCH(bool, offline);
    QFETCH(bool, route);
    server.reset();
    const QString retour = "/vovad/pos/produits/" + produits.value("biere").value("id").toString() + "/restore-stock";
    PosCheckout checkout;
    QVERIFY(checkout.ouvrir(caisse(), {},
                            commande({ligne(produits.value("biere"), 3), ligne(produits.value("eau"), 2)}),
                            "t-annule"));
    QSignalSpy paid(&checkout, &PosCheckout::encaisse);
    await(checkout.confirmation());
    QCOMPARE(paid.size(), 1);
    QTRY_COMPARE(stockOf("biere"), 21);
    const Vente vente = ventes().first();
    QCOMPARE(vente.lignes.at(0).stockProduitId, produits.value("biere").value("id").toString());
    QVERIFY(vente.lignes.at(1).stockProduitId.isEmpty()); // its stock is not counted

    if (offline)
        network->setTypes({QStringLiteral("none")});
    if (!route)
        server.script("POST", retour, 404, QJsonObject{{"message", "Route inconnue"}});
    // A second cancellation (a second tap, a second sheet) gives nothing back again.
    QVERIFY(await(PosEncaissement::annuler(kCaisse, vente.id, vente.createdAt.date(),
                                           MotifAnnulation::erreurCaisse, QDateTime::currentDateTime())));
    QVERIFY(!await(PosEncaissement::annuler(kCaisse, vente.id, vente.createdAt.date(),
                                            MotifAnnulation::doublon, QDateTime::currentDateTime())));
    QVERIFY(ventes().first().annule);
    QVERIFY(ventes().first().motifAnnulation == MotifAnnulation::erreurCaisse);
    if (offline) {
        QCOMPARE(stockOf("biere"), 21);
        QCOMPARE(queue()->pendingOfKind("stock-retour").size(), 1);
        // Stored durably, beside the cancelled sale.
        const QStringList rows = prefs->records(Preferences::instance().storageKey("offline_write_queue"));
        QVERIFY(std::any_of(rows.begin(), rows.end(),
                            [](const QString &r) { return r.contains("restore-stock"); }));
        network->setTypes({QStringLiteral("wifi")});
        await(queue()->synchroniser());
    }
    QTRY_COMPARE(stockOf("biere"), 24);
    QCOMPARE(queue()->pendingOfKind("stock-retour").size(), 0);
    QCOMPARE(stockOf("biere"), 24);
    QList<QJsonObject> patches;
    for (const QJsonObject &request : server.requests("/vovad/pos/produits/" + produit("biere").id))
        if (request.value("method").toString() == "PATCH")
            patches.append(request);
    QCOMPARE(patches.size(), route ? 0 : 1);
    if (!route)
        QCOMPARE(patches.last().value("body").toObject(), (QJsonObject{{"stock", 24}}));
    server.reset();
}

// The push of sales, a new sale and the receipt mark all rewrite the
// register's sales while each waits on the disk: each keeps its change.
void PosCheckoutTest::writersRunningTogetherKeepEachOthersChanges() {
    Vente earlier;
    earlier.id = QStringLiteral("1765000000001");
    earlier.caisseId = kCaisse;
    earlier.lignes = {LigneVente{"Jus", CategorieProduit::boisson, 500, 2, {}}};
    earlier.total = earlier.totalBrut = 1000;
    earlier.createdAt = QDateTime::currentDateTime().addSecs(-60);
    await(ajouterVente(kCaisse, earlier));

    PosCheckout checkout;
    QVERIFY(checkout.ouvrir(caisse(), {}, commande({ligne(produits.value("eau"), 1)}), "t-3"));
    QSignalSpy paid(&checkout, &PosCheckout::encaisse);
    prefs->hold(true);
    bool pushed = false;
    [](PosSyncService *sync, bool *done) -> QCoro::Task<void> {
        co_await sync->synchroniser();
        *done = true;
    }(container->notifier<PosSyncService>(), &pushed);
    checkout.confirmer();
    bool marked = false;
    [](QString id, bool *done) -> QCoro::Task<void> {
        co_await marquerRecuEnvoye(kCaisse, id);
        *done = true;
    }(earlier.id, &marked);
    // Answer the held calls one by one until everyone is done.
    for (int round = 0; round < 200 && !(pushed && marked && paid.size() == 1); ++round) {
        prefs->releaseHeld();
        QTest::qWait(20);
    }
    prefs->hold(false);
    prefs->releaseHeld();
    QTRY_VERIFY(pushed && marked && paid.size() == 1);

    const QList<Vente> stored = ventes();
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored.at(0).id, earlier.id);
    QVERIFY(stored.at(0).synced);     // the push's mark
    QVERIFY(stored.at(0).recuWaSent); // the receipt's mark
    QCOMPARE(stored.at(1).id, paid.first().at(0).toMap().value("id").toString()); // the new sale
}

void PosCheckoutTest::mixedPaymentMeetsTheTotalAsShown_data() {
    QTest::addColumn<double>("total");
    QTest::addColumn<QList<qint64>>("montants");
    QTest::addColumn<bool>("valide");
    QTest::addColumn<double>("reste");
    QTest::newRow("800 = 500 + 300") << 800.0 << QList<qint64>{500, 0, 300} << true << 0.0;
    QTest::newRow("100 missing") << 800.0 << QList<qint64>{500, 0, 200} << false << 100.0;
    QTest::newRow("100 too much") << 800.0 << QList<qint64>{500, 0, 400} << false << -100.0;
    QTest::newRow("720.4 met by 720") << 720.4 << QList<qint64>{720} << true << 0.0;
    QTest::newRow("720.5 met by 721") << 720.5 << QList<qint64>{0, 721} << true << 0.0;
    QTest::newRow("720.5 not by 720") << 720.5 << QList<qint64>{720} << false << 1.0;
    QTest::newRow("nothing to pay") << 0.0 << QList<qint64>{} << true << 0.0;
}

void PosCheckoutTest::mixedPaymentMeetsTheTotalAsShown() {
    QFETCH(double, total);
    QFETCH(QList<qint64>, montants);
    QFETCH(bool, valide);
    QFETCH(double, reste);
    PaiementMixteModel sheet;
    sheet.setTotal(total);
    for (int mode = 0; mode < montants.size(); ++mode)
        sheet.saisir(mode, QString::number(montants[mode]));
    // A part that does not read holds the sheet back until it is cleared.
    sheet.saisir(4, QStringLiteral("12a"));
    QVERIFY(!sheet.erreurs().at(4).isEmpty());
    QVERIFY(!sheet.valide());
    QVERIFY(sheet.parts().isEmpty());
    sheet.saisir(4, QString());
    QVERIFY(sheet.erreurs().at(4).isEmpty());
    QCOMPARE(sheet.valide(), valide);
    QCOMPARE(sheet.reste(), reste);
    QCOMPARE(sheet.parts().isEmpty(), !valide || total == 0);
}

void PosCheckoutTest::ticketCodesAreSecureAndExpandPerUnit() {
    const QRegularExpression shape("^TKT_(\\d{13})_([0-8]{4})$");
    QSet<QString> seen;
    for (int i = 0; i < 2000; ++i) {
        const QString code = PosTickets::nouveauCode(1765000000000);
        const auto match = shape.match(code);
        QVERIFY2(match.hasMatch(), qPrintable(code));
        seen.insert(match.captured(2));
    }
    QVERIFY(seen.size() > 1500); // 6561 possible: drawn, not counted up
    Vente vente;
    vente.id = QStringLiteral("1765000000123");
    vente.lignes = {LigneVente{"VIP", CategorieProduit::ticket, 5000, 2, "TKT_1_0123"},
                    LigneVente{"Bière", CategorieProduit::boisson, 1000, 5, {}},
                    LigneVente{"Standard", CategorieProduit::ticket, 2000, 1, {}}};
    const QList<PosTickets::Unite> unites = PosTickets::unites(vente);
    QCOMPARE(unites.size(), 3);
    QCOMPARE(unites[0].code, QStringLiteral("TKT_1_0123_0"));
    QCOMPARE(unites[1].code, QStringLiteral("TKT_1_0123_1"));
    QCOMPARE(unites[2].code, QStringLiteral("TKT_1765000000123_0")); // a line without code
    QCOMPARE(PosTickets::texteWhatsApp(unites),
             QStringLiteral("*Vos tickets Zelka Ridad*\n\n🎫 *Ticket 1* — VIP\nCode : TKT_1_0123_0\n\n"
                            "🎫 *Ticket 2* — VIP\nCode : TKT_1_0123_1\n\n🎫 *Ticket 3* — Standard\n"
                            "Code : TKT_1765000000123_0\n\n_Présentez ce code à l'entrée_"));
}

void PosCheckoutTest::whatsAppReceiptTextAndLink() {
    Vente vente;
    vente.id = QStringLiteral("1765000000123");
    vente.lignes = {LigneVente{"Bière & Co", CategorieProduit::boisson, 1000, 2, {}},
                    LigneVente{"Eau", CategorieProduit::boisson, 500, 1, {}}};
    vente.totalBrut = 2500;
    vente.total = 2250;
    vente.remise = Remise{true, 10, MotifRemise::fidelite, {}};
    vente.modePaiement = ModePaiement::orangeMoney;
    const QString text = texteRecuWhatsApp(vente);
    QCOMPARE(text, QStringLiteral("*🧾 Reçu Zelka Ridad*\n\n2× Bière & Co — %1\n1× Eau — %2\n"
                                  "Remise (Fidélité) : -%3\n\n*Total : %4*\nPaiement : Orange Money\n\n_Zelka Vovad_")
                       .arg(Formats::money(2000), Formats::money(500), Formats::money(250), Formats::money(2250)));
    QVERIFY(Formats::money(2000).endsWith(QStringLiteral("\u00A0FCFA")));
    vente.remise.reset();
    QVERIFY(!texteRecuWhatsApp(vente).contains("Remise ("));

    // Blanks, dots and dashes leave the number; the text is one URI component.
    const QString url = whatsAppUrl(QStringLiteral(" +225 07.01-02 03 "), QStringLiteral("*Total : 1 000 FCFA*\n& ok?"));
    QCOMPARE(url, QStringLiteral("https://wa.me/22507010203?text=*Total%20%3A%201%20000%20FCFA*%0A%26%20ok%3F"));
    QCOMPARE(whatsAppUrl(QString(), QStringLiteral("é")), QStringLiteral("https://wa.me/?text=%C3%A9"));
}

void PosCheckoutTest::receiptIsMarkedSentOnlyWhenWhatsAppTookIt_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("marked");
    QTest::newRow("opened") << int(FakeLauncher::Answer::Opened) << true;
    QTest::newRow("nothing to open it") << int(FakeLauncher::Answer::NothingOpened) << false;
    QTest::newRow("refused") << int(FakeLauncher::Answer::Fails) << false;
}

void PosCheckoutTest::receiptIsMarkedSentOnlyWhenWhatsAppTookIt() {
    QFETCH(int, answer);
    QFETCH(bool, marked);
    FakeLauncher *launcher = FakeLauncher::install(FakeLauncher::Answer(answer));
    PosCheckout checkout;
    QVERIFY(checkout.ouvrir(caisse(), {}, commande({ligne(produits.value("eau"), 1)}), "t-wa"));
    QSignalSpy paid(&checkout, &PosCheckout::encaisse);
    await(checkout.confirmation());
    RecuWhatsApp recu;
    QSignalSpy shared(&recu, &RecuWhatsApp::partager);
    QSignalSpy failed(&recu, &RecuWhatsApp::echec);
    const Vente vente = Vente::fromJson(QJsonObject::fromVariantMap(paid.first().at(0).toMap()));
    await(recu.envoyerVente(vente, QStringLiteral("07 01 02 03 04")));
    // Nothing to open the link: the user is told, the PDF still goes.
    QCOMPARE(failed.size(), marked ? 0 : 1);
    if (!marked)
        QCOMPARE(failed.first().at(0).toString(), QStringLiteral("WhatsApp non disponible"));
    QCOMPARE(launcher->opened.size(), 1);
    QVERIFY(launcher->opened.first().contains("https://wa.me/2250701020304?text="));
    QCOMPARE(ventes().first().recuWaSent, marked);
    // The PDF is shared either way, under the sale's name.
    QCOMPARE(shared.size(), 1);
    QVERIFY(shared.first().at(0).toString().endsWith("/recu_" + vente.id + ".pdf"));
    // The tickets' WhatsApp button says so the same way.
    QSignalSpy snacks(Shell::instance(), &Shell::snackRequested);
    PosTicketsModel tickets;
    tickets.setVente(paid.first().at(0).toMap());
    tickets.partagerWhatsApp();
    QTRY_COMPARE(launcher->opened.size(), 2);
    QTRY_COMPARE(snacks.size(), marked ? 0 : 1);
    if (!marked)
        QCOMPARE(snacks.first().at(0).toString(), QStringLiteral("WhatsApp non disponible"));
}

// A sale's id is never one a later run could give again, even after a kill
// or a clock set back: the device keeps the highest id given, written in the
// sale's own commit, for the account and for the device. And since that is
// what was given, not a block reserved ahead, each restart's ids follow the
// clock.
void PosCheckoutTest::saleIdsFollowTheClockAcrossRestarts() {
    const auto sell = [this](const QString &cle) {
        PosCheckout checkout;
        checkout.ouvrir(caisse(), {}, commande({ligne(produits.value("eau"), 1)}), cle);
        QSignalSpy paid(&checkout, &PosCheckout::encaisse);
        await(checkout.confirmation());
        return paid.size() == 1 ? paid.first().first().toMap().value("id").toString().toLongLong() : -1;
    };
    const auto mark = [] {
        return await(Preferences::instance().getString("pos_ids_vente_reserves"))
            .value_or(QString())
            .toLongLong();
    };
    qint64 previous = 0;
    for (int run = 0; run < 3; ++run) {
        oublierIdsVente(); // a restart
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const qint64 id = sell(QStringLiteral("ids-%1").arg(run));
        QVERIFY(id > previous);
        QVERIFY2(id >= before && id <= QDateTime::currentMSecsSinceEpoch() + 2000,
                 qPrintable(QStringLiteral("run %1: sale %2, clock %3").arg(run).arg(id).arg(before)));
        QCOMPARE(mark(), id);
        previous = id;
    }
    // The clock was set back an hour since the last sale: still past it.
    const qint64 ahead = QDateTime::currentMSecsSinceEpoch() + 3600000;
    await(Preferences::instance().setString("pos_ids_vente_reserves", QString::number(ahead)));
    oublierIdsVente();
    QCOMPARE(sell(QStringLiteral("ids-back")), ahead + 1);
    QCOMPARE(mark(), ahead + 1);

    // Another account of the venue sold on this till, ahead of the clock,
    // just before this one signed in: its ids are not given again.
    const QString account = Preferences::instance().account();
    Preferences::instance().setAccount(QStringLiteral("collegue"));
    oublierIdsVente();
    const qint64 colleague = sell(QStringLiteral("ids-collegue"));
    QCOMPARE(colleague, ahead + 2);
    Preferences::instance().setAccount(account);
    oublierIdsVente();
    QCOMPARE(sell(QStringLiteral("ids-after")), colleague + 1);

    await(Preferences::instance().remove("pos_ids_vente_reserves"));
    await(Preferences::instance().remove("pos_ids_vente_appareil"));
    oublierIdsVente();
}

// The sale, its order emptied, its stock change queued and the id's mark
// are one commit: a store that fails it leaves the sales, the order and the
// queue as they were, and once the store answers the same order is stored
// once, emptied on the device and on screen, its stock lowered.
void PosCheckoutTest::aSaleAndItsOrderAreOneCommit() {
    PosSessions registry(nullptr);
    PosTicket &order = openOrder(registry, "biere", 2);
    const quint64 uid = order.uid();
    const QStringList storedBefore =
        prefs->records(Preferences::instance().storageKey(PosSessions::kSessionsKey));
    const int queuedBefore = int(await(queue()->current()).size());
    PosCheckout checkout;
    checkout.setSessions(&registry);
    QVERIFY(checkout.ouvrir(caisse(), {}, order.toJson().toVariantMap(), QString::number(uid)));
    QSignalSpy paid(&checkout, &PosCheckout::encaisse);

    prefs->failWith(QStringLiteral("disk-full"));
    await(checkout.confirmation());
    prefs->failWith({});
    QCOMPARE(paid.size(), 0);
    QVERIFY(checkout.erreur().endsWith("La commande est conservée."));
    QCOMPARE(ventes().size(), 0);
    QCOMPARE(prefs->records(Preferences::instance().storageKey(PosSessions::kSessionsKey)), storedBefore);
    QCOMPARE(storedLines(), 1);
    QCOMPARE(registry.session(kCaisse)->ticketParUid(uid)->nbArticles(), 2);
    QCOMPARE(await(queue()->current()).size(), queuedBefore);
    QCOMPARE(stockOf("biere"), 24);

    await(checkout.confirmation());
    QCOMPARE(paid.size(), 1);
    QCOMPARE(ventes().size(), 1);
    QCOMPARE(ventes().first().lignes.first().quantite, 2);
    QCOMPARE(storedLines(), 0); // the register had nothing else: its record went
    QCOMPARE(registry.session(kCaisse)->ticketParUid(uid)->nbArticles(), 0);
    QCOMPARE(stockOf("biere"), 22);
    QCOMPARE(await(queue()->current()).size(), queuedBefore); // sent, then out of the queue
}

// An order that comes back after a restart with the lines of a sale already
// stored (here a save of the registry that landed after the sale's commit,
// carrying the sale's id) is not sold again: nothing is stored, charged or
// queued, the sheet says so, and the order is emptied.
void PosCheckoutTest::anOrderAlreadySoldIsNotChargedAgainAfterARestart() {
    QString soldId;
    {
        PosSessions registry(nullptr);
        PosTicket &order = openOrder(registry, "soda", 3);
        const QJsonObject before = registry.session(kCaisse)->toJson();
        PosCheckout checkout;
        checkout.setSessions(&registry);
        QVERIFY(checkout.ouvrir(caisse(), {}, order.toJson().toVariantMap(), QString::number(order.uid())));
        QSignalSpy paid(&checkout, &PosCheckout::encaisse);
        await(checkout.confirmation());
        QCOMPARE(paid.size(), 1);
        soldId = paid.first().first().toMap().value("id").toString();
        // The late save: the order with its lines and the id of its sale.
        QJsonObject late = before;
        QJsonArray tickets = late.value("tickets").toArray();
        QJsonObject ticket = tickets.at(0).toObject();
        ticket.insert("venteId", soldId);
        tickets.replace(0, ticket);
        late.insert("tickets", tickets);
        const DeviceRecordList orders(PosSessions::kSessionsKey, QStringLiteral("illisible"));
        await(orders.put(Preferences::instance().account(), kCaisse, late));
    } // the app is killed here
    QCOMPARE(storedLines(), 1);
    QCOMPARE(stockOf("soda"), 7);
    const int queuedBefore = int(await(queue()->current()).size());

    PosSessions restarted(nullptr);
    await(restarted.load());
    PosSession *session = restarted.session(kCaisse);
    QVERIFY(session);
    const PosTicket &back = session->tickets.at(0);
    QCOMPARE(back.nbArticles(), 3);
    QCOMPARE(back.venteId, std::optional<QString>(soldId));
    PosCheckout again;
    again.setSessions(&restarted);
    QVERIFY(again.ouvrir(caisse(), {}, back.toJson().toVariantMap(), QString::number(back.uid())));
    QSignalSpy paidAgain(&again, &PosCheckout::encaisse);
    QSignalSpy refused(&again, &PosCheckout::echec);
    await(again.confirmation());
    QCOMPARE(paidAgain.size(), 0);
    QCOMPARE(refused.size(), 1);
    QVERIFY2(again.erreur().startsWith("Cette commande a déjà été encaissée"), qPrintable(again.erreur()));
    QVERIFY(!again.pret());
    QCOMPARE(ventes().size(), 1);
    QCOMPARE(ventes().first().id, soldId);
    QCOMPARE(storedLines(), 0);
    QCOMPARE(restarted.session(kCaisse) ? restarted.session(kCaisse)->tickets.at(0).nbArticles() : 0, 0);
    QCOMPARE(await(queue()->current()).size(), queuedBefore);
    QCOMPARE(stockOf("soda"), 7);
}

// The selling screen and its checkout sheet are closed while the sale is
// being stored: the checkout still ends, its order emptied in the registry
// and on the device, its stock lowered.
void PosCheckoutTest::closingTheSellingScreenMidCheckoutStillEmptiesTheOrder() {
    auto screen = std::make_unique<PosVenteModel>();
    screen->setCaisse(caisse());
    screen->ouvrir();
    screen->setProduits({produit("biere")});
    screen->addProduit(produit("biere").id);
    screen->addProduit(produit("biere").id);
    const double uid = screen->selectedUid();
    auto checkout = std::make_unique<PosCheckout>();
    QVERIFY(checkout->ouvrir(caisse(), {}, screen->commande(uid), QString::number(quint64(uid))));
    prefs->hold(true);
    checkout->confirmer();
    checkout.reset(); // the sheet, then its screen, go
    screen.reset();
    QVERIFY(prefs->heldCount() > 0);
    prefs->hold(false);
    prefs->releaseHeld();
    QTRY_COMPARE(ventes().size(), 1);
    QTRY_VERIFY(!PosSessions::instance()->session(kCaisse));
    QTRY_COMPARE(storedLines(), 0);
    QTRY_COMPARE(stockOf("biere"), 22);
}

// The stock change of a sale goes into the queue with the sale, and is
// sent at once online or when the device is back online. A back end that
// answers 404 to the relative decrease (one that knows only the catalogue's
// routes) gets the catalogue's own update: the product's stock read again
// just before, lowered by the quantity, so another till's sale made
// meanwhile is kept.
void PosCheckoutTest::stockGoesDownWithOrWithoutTheRelativeRoute_data() {
    QTest::addColumn<bool>("offline");
    QTest::addColumn<bool>("route");
    // The catalogue's update is made but its answer lost: the replay sends
    // the same update under the same key, and the stock goes down once.
    QTest::addColumn<bool>("answerLost");
    QTest::newRow("online, relative decrease") << false << true << false;
    QTest::newRow("online, catalogue's update only") << false << false << false;
    QTest::newRow("back online, relative decrease") << true << true << false;
    QTest::newRow("back online, catalogue's update only") << true << false << false;
    QTest::newRow("catalogue's update only, its answer lost") << false << false << true;
}

void PosCheckoutTest::stockGoesDownWithOrWithoutTheRelativeRoute() {
    QFETCH(bool, offline);
    QFETCH(bool, route);
    QFETCH(bool, answerLost);
    server.reset();
    const int queuedBefore = int(queue()->pendingOfKind("stock").size());
    if (!route && !offline)
        server.script("POST", stockPath("biere"), 404, QJsonObject{{"message", "Route inconnue"}});
    if (answerLost)
        server.loseAnswer("PATCH", "/vovad/pos/produits/" + produit("biere").id, 3);
    network->setTypes({offline ? QStringLiteral("none") : QStringLiteral("wifi")});
    PosCheckout checkout;
    QVERIFY(checkout.ouvrir(caisse(), {},
                            commande({ligne(produits.value("biere"), 3), ligne(produits.value("eau"), 1)}),
                            "stock-1"));
    QSignalSpy done(&checkout, &PosCheckout::apresVenteTermine);
    await(checkout.confirmation());
    QCOMPARE(done.size(), 1);
    QCOMPARE(ventes().size(), 1);
    if (offline) {
        // Queued with the sale, one write for the one counted product.
        const QList<PendingWrite> queued = queue()->pendingOfKind("stock");
        QCOMPARE(queued.size(), queuedBefore + 1);
        QCOMPARE(queued.last().idempotencyKey, "stock-" + ventes().first().id + "-" + produit("biere").id);
        QCOMPARE(stockOf("biere"), 24);
        // Another till sells 4 meanwhile.
        QCOMPARE(
            server.call("PATCH", "/vovad/pos/produits/" + produit("biere").id, {{"stock", 20}}, token).status,
            200);
        if (!route)
            server.script("POST", stockPath("biere"), 404, QJsonObject{{"message", "Route inconnue"}});
        network->setTypes({QStringLiteral("wifi")});
        await(queue()->synchroniser());
    }
    if (answerLost) {
        QCOMPARE(queue()->pendingOfKind("stock").size(), queuedBefore + 1);
        QCOMPARE(stockOf("biere"), 21);
        // Another till sells 1 meanwhile, through the relative route.
        QCOMPARE(server.call("POST", stockPath("biere"), {{"quantite", 1}}, token).status, 200);
        server.reset();
        server.script("POST", stockPath("biere"), 404, QJsonObject{{"message", "Route inconnue"}});
        await(queue()->synchroniser());
        QCOMPARE(queue()->refusedCount(), 0);
    }
    QCOMPARE(stockOf("biere"), offline ? 17 : answerLost ? 20 : 21);
    QCOMPARE(queue()->pendingOfKind("stock").size(), queuedBefore);
    QList<QJsonObject> patches;
    for (const QJsonObject &request : server.requests("/vovad/pos/produits/" + produit("biere").id))
        if (request.value("method").toString() == "PATCH")
            patches.append(request);
    QCOMPARE(patches.size(), (offline ? 1 : 0) + (route ? 0 : 1));
    if (!route)
        QCOMPARE(patches.last().value("body").toObject(), (QJsonObject{{"stock", offline ? 17 : 21}}));
}

// Two sales of one product at once, on a back end that knows only the
// catalogue's update: the first's read of the stock is slow. The second
// reads the stock once the first has written it; side by side, it would
// read the same stock and write over the first's decrease.
void PosCheckoutTest::catalogueUpdatesSideBySideBothCount() {
    server.reset();
    network->setTypes({QStringLiteral("wifi")});
    const int before = stockOf("biere");
    server.script("POST", stockPath("biere"), 404, QJsonObject{{"message", "Route inconnue"}}, 2);
    server.hold("GET", "/vovad/pos/produits");
    PosCheckout first;
    PosCheckout second;
    QVERIFY(first.ouvrir(caisse(), {}, commande({ligne(produits.value("biere"), 2)}), "cote-1"));
    QVERIFY(second.ouvrir(caisse(), {}, commande({ligne(produits.value("biere"), 1)}), "cote-2"));
    QSignalSpy firstDone(&first, &PosCheckout::apresVenteTermine);
    QSignalSpy secondDone(&second, &PosCheckout::apresVenteTermine);
    first.confirmation();
    second.confirmation();
    const auto tried = [&] {
        int posts = 0;
        for (const QJsonObject &request : server.requests(stockPath("biere")))
            posts += request.value("method").toString() == u"POST";
        return posts;
    };
    QTRY_COMPARE_WITH_TIMEOUT(tried(), 2, 10000);
    // Whichever read is held, the other update has had the time to go.
    QTest::qWait(300);
    int released = 0;
    QTRY_VERIFY_WITH_TIMEOUT((released += server.release("GET", "/vovad/pos/produits")) == 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(firstDone.size() + secondDone.size(), 2, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(stockOf("biere"), before - 3, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(int(queue()->pendingOfKind("stock").size()), 0, 10000);
}

QTEST_MAIN(PosCheckoutTest)
#include "tst_pos_checkout.moc"
