// The point of sale's device lists and its push to the finance ledger,
// against the in-memory preferences and the local back end.
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "await.h"
#include "core/api/api_client.h"
#include "core/api/token_storage.h"
#include "core/offline/connectivity.h"
#include "core/providers/provider_container.h"
#include "core/shell.h"
#include "core/storage/device_record_list.h"
#include "core/storage/preferences.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/auth/data/auth_flows.h"
#include "features/pos/data/pos_backoffice.h"
#include "features/pos/data/pos_catalogue.h"
#include "features/pos/data/pos_storage.h"
#include "features/pos/data/pos_sync_service.h"
#include "features/profile/data/profile_hub.h"
#include "test_server.h"

namespace {
const QString kPassword = QStringLiteral("motdepasse1");
const QString kImport = QStringLiteral("/vovad/pos/produits/bulk-import");

// The instant of an ISO date that carries its offset; -1 when it has none,
// so a local time the ledger would place by its own zone fails the test.
qint64 instantOf(const QJsonValue &date) {
    const QDateTime parsed = QDateTime::fromString(date.toString(), Qt::ISODateWithMs);
    if (!parsed.isValid() || parsed.timeSpec() == Qt::LocalTime)
        return -1;
    return parsed.toMSecsSinceEpoch();
}
const QDateTime kNoon(QDate(2026, 7, 14), QTime(12, 0));

Vente vente(const QString &id, const QDateTime &at, double total = 1000) {
    Vente v;
    v.id = id;
    v.caisseId = QStringLiteral("default");
    v.lignes = {LigneVente{QStringLiteral("Jus"), CategorieProduit::boisson, total / 2, 2, {}}};
    v.total = total;
    v.totalBrut = total;
    v.createdAt = at;
    return v;
}

QJsonObject jsonOf(const QString &text) {
    return QJsonDocument::fromJson(text.toUtf8()).object();
}
} // namespace

class PosStorageTest : public QObject {
    Q_OBJECT
    TestServer server;
    FakePreferences *prefs = nullptr;
    std::unique_ptr<ProviderContainer> container;
    QString email;
    QString otherEmail;
    FakeConnectivity *network = nullptr;

    QString physical(const QString &key) { return Preferences::instance().storageKey(key); }
    QStringList rows(const QString &key) { return prefs->records(physical(key)); }
    QJsonObject row(const QString &key, int index) { return jsonOf(rows(key).value(index)); }
    PosSyncService *sync() { return container->notifier<PosSyncService>(); }
    QJsonArray ledger() { return ledgerOf(token); }
    QJsonArray ledgerOf(const QString &bearer) {
        return server.call("GET", "/vovad/finance/transactions", {}, bearer).body.toArray();
    }
    static QList<double> amountsIn(const QJsonArray &transactions) {
        QList<double> amounts;
        for (const QJsonValue &t : transactions)
            amounts.append(t.toObject().value("montant").toDouble());
        return amounts;
    }
    QString token;

    // The transactions the app posted since the last reset.
    QList<QJsonObject> posts() {
        QList<QJsonObject> out;
        for (const QJsonObject &request : server.requests("/vovad/finance/transactions"))
            if (request.value("method").toString() == QLatin1String("POST"))
                out.append(request);
        return out;
    }

    // A push run started now and left running; `done` and `posted` tell its end.
    void runPush(bool *done, int *posted) {
        [](PosSyncService *service, bool *done, int *posted) -> QCoro::Task<void> {
            *posted = co_await service->synchroniser();
            *done = true;
        }(sync(), done, posted);
    }

    // `count` products of a register, numbered from `from`.
    static QList<Produit> numbered(const QString &caisse, int from, int count) {
        QList<Produit> produits;
        for (int i = from; i < from + count; ++i)
            produits.append(Produit{QStringLiteral("%1-%2").arg(caisse).arg(i),
                                    QStringLiteral("Produit %1").arg(i),
                                    CategorieProduit::boisson,
                                    500,
                                    std::nullopt,
                                    {}});
        return produits;
    }
    void seedOnBackEnd(const QString &caisse, const QList<Produit> &produits) {
        for (qsizetype at = 0; at < produits.size(); at += 500) {
            QJsonArray batch;
            for (const Produit &p : produits.mid(at, 500))
                batch.append(p.toJson());
            QCOMPARE(
                server.call("POST", kImport, QJsonObject{{"caisseId", caisse}, {"produits", batch}}, token)
                    .status,
                200);
        }
    }
    QJsonArray heldBy(const QString &caisse) {
        return server.call("GET", "/vovad/pos/produits?caisseId=" + caisse, {}, token).body.toArray();
    }
    // The register as an older version left it: its list in the cache and,
    // once the back end had taken it over, the mark that the cache also
    // held products made on this device.
    void leftByAnOlderVersion(const QString &caisse, const QList<Produit> &cache, bool migrated) {
        QJsonArray items;
        for (const Produit &p : cache)
            items.append(p.toJson());
        await(Preferences::instance().setString(
            "pos_produits_" + caisse,
            QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact))));
        await(Preferences::instance().setBool("pos_migrated_" + caisse, migrated));
        if (migrated)
            await(Preferences::instance().setBool("pos_produits_locaux_" + caisse, true));
    }

    // The waiting sales of the default register start from nothing.
    void freshRegister() {
        // Every register's sales go, listed or not: the push walks them all.
        for (const QString &caisse : await(caissesAvecVentes(Preferences::instance().account())))
            await(saveVentesCaisse(caisse, {}));
        await(DeviceRecordList(QStringLiteral("pos_ventes"), QString()).clear(Preferences::instance().account()));
        await(saveVentesCaisse("default", {}));
        await(saveCaisses({defaultCaisse(kNoon)}));
        await(Preferences::instance().setBool("pos_sync_historique_migre", true));
    }

  private slots:
    void initTestCase() {
        QVERIFY2(server.start(), "the local back end did not start");
        ApiConfig::setBaseUrl(server.apiBase());
        MarketplaceConfig::setBaseUrl(server.origin());
        prefs = FakePreferences::install();
        FakeSecureStorage::install();
        network = FakeConnectivity::install();
        email = QStringLiteral("caisse%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch());
        server.registerAccount(email, kPassword);
        token = server.signIn(email, kPassword);
        otherEmail = QStringLiteral("autre%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch());
        server.registerAccount(otherEmail, kPassword);
        container = std::make_unique<ProviderContainer>();
        ProviderContainer::setCurrent(container.get());
        installShellServices(container.get());
        await(AuthFlows::signIn(container.get(), email, kPassword));
    }

    void init() {
        server.reset();
        freshRegister();
    }

    void cleanupTestCase() { ProviderContainer::setCurrent(nullptr); }

    // Each writer is one call that touches one record, and none undoes
    // what another wrote.
    void writersChangeOnlyTheirOwnRecord() {
        await(ajouterVente("default", vente("1", kNoon)));
        await(ajouterVente("default", vente("2", kNoon.addSecs(60))));
        const int before = int(prefs->calls().size());
        QVERIFY(await(marquerRecuEnvoye("default", "1")));
        QVERIFY(await(annulerVente("default", "1", MotifAnnulation::doublon, kNoon.addSecs(120))));
        Vente::Changes pushed;
        pushed.synced = true;
        QVERIFY(await(modifierVente("default", "1", pushed)));
        // Three writes, three calls, and not one read of the list.
        QCOMPARE(prefs->calls().mid(before),
                 QStringList(3, QStringLiteral("patchRecords:") + physical("pos_ventes_default")));
        const Vente stored = Vente::fromJson(row("pos_ventes_default", 0));
        QVERIFY(stored.recuWaSent && stored.annule && stored.synced);
        QCOMPARE(stored.motifAnnulation, std::optional(MotifAnnulation::doublon));
        QCOMPARE(rows("pos_ventes_default").size(), 2); // in place, order kept
        QCOMPARE(row("pos_ventes_default", 1).value("id").toString(), QStringLiteral("2"));
        QVERIFY(!await(annulerVente("default", "absente", MotifAnnulation::autre, kNoon)));
        QCOMPARE(rows("pos_ventes_default").size(), 2); // nothing made up
    }

    void aDayIsReadWithoutTheRest() {
        await(ajouterVente("default", vente("hier", QDateTime(kNoon.date().addDays(-1), QTime(23, 59)))));
        await(ajouterVente("default", vente("matin", QDateTime(kNoon.date(), QTime(0, 0)))));
        await(ajouterVente("default", vente("soir", QDateTime(kNoon.date(), QTime(23, 59, 59)))));
        await(ajouterVente("default", vente("demain", QDateTime(kNoon.date().addDays(1), QTime(0, 0)))));
        const QList<Vente> jour = await(loadVentesCaisseDuJour("default", kNoon.date()));
        QCOMPARE(jour.size(), 2);
        QCOMPARE(jour.at(0).id, QStringLiteral("matin"));
        QCOMPARE(jour.at(1).id, QStringLiteral("soir"));
        QCOMPARE(await(loadVentesCaisse("default")).size(), 4);
    }

    void clearPinsAreHashedOnceInTheirOwnRows() {
        await(saveServeurs({}));
        prefs->seedRecord(physical("pos_serveurs"), "1", R"({"id":"1","nom":"Awa","pin":"1234"})");
        await(enregistrerServeur(Serveur::nouveau("2", "Koné", "9999")));
        const QList<Serveur> first = await(loadServeurs());
        QCOMPARE(first.size(), 2);
        QVERIFY(first.at(0).verifierPin("1234"));
        QVERIFY(!rows("pos_serveurs").join(',').contains("\"pin\""));
        // As a value: the salt and the hash are hex, where "1234" may appear.
        QVERIFY(!rows("pos_serveurs").join(',').contains("\"1234\""));
        const int before = int(prefs->calls().size());
        const QList<Serveur> second = await(loadServeurs());
        QCOMPARE(prefs->calls().mid(before), QStringList({"get:" + physical("pos_serveurs"), "records:" + physical("pos_serveurs")}));
        QCOMPARE(second.at(0).pinSalt, first.at(0).pinSalt); // converted once
        QVERIFY(second.at(0).verifierPin("1234"));
    }

    void customersAreRememberedMostRecentFirst() {
        await(saveClients({}));
        await(upsertClient("  Kiosque ", ""));
        QCOMPARE(await(loadClients()).first().nom, QStringLiteral("Kiosque"));
        await(upsertClient("KIOSQUE", ""));
        await(upsertClient("Kiosque", "0707"));
        const QList<PosClient> clients = await(loadClients());
        QCOMPARE(clients.size(), 2);
        QCOMPARE(clients.at(0).tel, QStringLiteral("0707"));
        QCOMPARE(clients.at(1).nom, QStringLiteral("KIOSQUE"));
        // A known customer moves to the front in one commit: a kill between
        // its removal and its return would lose it.
        const int beforeMove = int(prefs->calls().size());
        await(upsertClient("KIOSQUE", ""));
        QCOMPARE(prefs->calls().mid(beforeMove), QStringList{"batch"});
        QCOMPARE(await(loadClients()).first().nom, QStringLiteral("KIOSQUE"));
        QCOMPARE(await(loadClients()).size(), 2);
        const int before = int(prefs->calls().size());
        await(upsertClient("", "   "));
        QCOMPARE(prefs->calls().size(), before); // nothing written
    }

    void tablePlanIsStoredWhole() {
        await(saveTables({}));
        QCOMPARE(await(loadTables()).size(), 12);
        QVERIFY(rows("pos_tables").isEmpty());
        await(enregistrerTable(TableResto{3, StatutTable::occupee, {}, {}}));
        const QList<TableResto> tables = await(loadTables());
        QCOMPARE(tables.size(), 12);
        QCOMPARE(tables.at(2).statut, StatutTable::occupee);
    }

    // A device that never stored a register gets the default one, once; a
    // list emptied on purpose stays empty, until a register is added.
    void onlyANeverStoredRegisterListGetsTheDefault() {
        const DeviceRecordList caisses(QStringLiteral("pos_caisses"), QStringLiteral("illisible"));
        await(caisses.clear(Preferences::instance().account()));
        await(Preferences::instance().remove("pos_caisses_initialisees"));
        // Two first readers at once (the home screen and the push, say).
        QCoro::Task<QList<Caisse>> one = loadCaisses();
        QCoro::Task<QList<Caisse>> two = loadCaisses();
        const QList<Caisse> first = await(std::move(one));
        QCOMPARE(first.size(), 1);
        QCOMPARE(first.at(0).id, QStringLiteral("default"));
        QCOMPARE(first.at(0).nom, QStringLiteral("Caisse principale"));
        const QList<Caisse> second = await(std::move(two));
        QCOMPARE(second.size(), 1);
        QCOMPARE(second.at(0).createdAt, first.at(0).createdAt);
        QCOMPARE(await(loadCaisses()).at(0).createdAt, first.at(0).createdAt);

        await(saveCaisses({}));
        QCOMPARE(await(loadCaisses()).size(), 0);
        QCOMPARE(await(loadCaisses()).size(), 0); // still none created
        QCOMPARE(await(caisses.load(Preferences::instance().account())).size(), 0);
        await(enregistrerCaisse(Caisse{"bar", "Bar", kNoon}));
        await(supprimerCaisse("bar"));
        QCOMPARE(await(loadCaisses()).size(), 0);
        await(enregistrerCaisse(Caisse{"bar", "Bar", kNoon}));
        const QList<Caisse> added = await(loadCaisses());
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.at(0).id, QStringLiteral("bar"));
    }

    void registerWithWaitingSalesIsNotDeleted() {
        await(enregistrerCaisse(Caisse{"bar", "Bar", kNoon}));
        await(ajouterVente("bar", vente("b1", kNoon)));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(supprimerCaisse("bar")));
        QCOMPARE(await(loadCaisses()).size(), 2);
        QCOMPARE(await(sync()->synchroniser()), 1);
        await(supprimerCaisse("bar"));
        QCOMPARE(await(loadCaisses()).size(), 1);
    }

    // Sales stored under a register that is no longer listed (deleted, or
    // never one of the account's) are counted as waiting and pushed like any
    // other, so none is kept from the ledger for want of a register; those
    // from before the push existed, which no setting aside ever walked
    // there, are set aside as it would have.
    void salesOfRegistersNoLongerListedArePushed_data() {
        QTest::addColumn<QString>("caisse");
        QTest::newRow("deleted") << "supprimee";
        QTest::newRow("the default one, deleted, under the older key") << "default";
    }
    void salesOfRegistersNoLongerListedArePushed() {
        QFETCH(QString, caisse);
        await(saveCaisses({Caisse{"bar", "Bar", kNoon}}));
        const QString list = caisse == u"default" ? QStringLiteral("pos_ventes") : "pos_ventes_" + caisse;
        const auto seed = [&](const Vente &v, bool markless) {
            QJsonObject record = v.toJson();
            if (markless)
                record.remove("synced");
            prefs->seedRecord(physical(list), v.id, QString::fromUtf8(QJsonDocument(record).toJson()));
        };
        // Each row its own sale ids: the ledger keeps one transaction per reference.
        const QString id = caisse + QLatin1Char('-');
        Vente waiting = vente(id + "orpheline", kNoon, 4000);
        waiting.caisseId = caisse;
        seed(waiting, false);
        Vente pushedThenCancelled = vente(id + "annulee", kNoon.addSecs(1), 1500);
        pushedThenCancelled.caisseId = caisse;
        pushedThenCancelled.synced = true;
        pushedThenCancelled.annule = true;
        seed(pushedThenCancelled, false);
        Vente older = vente(id + "ancienne", kNoon.addSecs(2), 9000);
        older.caisseId = caisse;
        seed(older, true);
        await(ajouterVente("bar", vente(id + "listee", kNoon.addSecs(3), 700)));

        QCOMPARE(await(sync()->nombreNonSynchronisees()), 3); // the sale before the push is not one
        QCOMPARE(await(sync()->synchroniser()), 3);
        QCOMPARE(await(sync()->nombreNonSynchronisees()), 0);
        QStringList sent;
        for (const QJsonObject &post : posts())
            sent.append(post.value("body").toObject().value("reference").toString());
        sent.sort();
        QCOMPARE(sent, (QStringList{id + "annulee-annulation", id + "listee", id + "orpheline"}));
        QCOMPARE(await(loadCaisses()).size(), 1); // pushed, not listed again
        QCOMPARE(await(sync()->synchroniser()), 0);
    }

    // The second of three sales is refused: the first and the third reach
    // the ledger, the second keeps the back end's reason and is not posted
    // again by the next run.
    void aRefusedSaleIsKeptAndTheRestOfItsRegisterGoes() {
        await(ajouterVente("default", vente("r1", kNoon, 1000)));
        Vente refused = vente("r2", kNoon.addSecs(1));
        refused.reservationId = QStringLiteral("inconnue"); // the back end refuses it
        await(ajouterVente("default", refused));
        await(ajouterVente("default", vente("r3", kNoon.addSecs(2), 3000)));
        QCOMPARE(await(sync()->synchroniser()), 2);
        QCOMPARE(posts().size(), 3);
        QVERIFY(Vente::fromJson(row("pos_ventes_default", 0)).synced);
        QVERIFY(Vente::fromJson(row("pos_ventes_default", 2)).synced);
        const Vente kept = Vente::fromJson(row("pos_ventes_default", 1));
        QVERIFY(!kept.synced);
        QVERIFY(kept.syncRefus.has_value());
        QCOMPARE(kept.syncRefus->statut, 404);
        QVERIFY(!kept.syncRefus->motif.isEmpty());
        // Not sent: it still counts among the sales the ledger lacks.
        QCOMPARE(await(sync()->nombreNonSynchronisees()), 1);
        server.reset();
        QCOMPARE(await(sync()->synchroniser()), 0);
        QCOMPARE(posts().size(), 0);
    }

    // The back end took the sale but its answer was lost: the sale goes
    // again with the same reference and key, and the ledger holds one.
    void aLostAnswerMakesOneTransaction() {
        const Vente v = vente("perdue", kNoon, 2500);
        await(ajouterVente("default", v));
        server.call("POST", "/vovad/finance/transactions", v.toFinanceTransaction(), token);
        const qsizetype before = ledger().size();
        QCOMPARE(await(sync()->synchroniser()), 1);
        QCOMPARE(ledger().size(), before);
        const QJsonObject posted = posts().last();
        QCOMPARE(posted.value("idempotencyKey").toString(), QStringLiteral("pos-finance-perdue"));
        QCOMPARE(await(sync()->nombreNonSynchronisees()), 0);
    }

    // While a post waits, a sale is recorded and the posted one cancelled:
    // both changes stay, and wait for the next run.
    void changesMadeDuringARunAreKept() {
        await(ajouterVente("default", vente("c1", kNoon)));
        server.script("POST", "/vovad/finance/transactions", 201, QJsonObject{{"id", "t1"}}, 1, 600);
        bool done = false;
        int posted = -1;
        [](PosSyncService *service, bool *done, int *posted) -> QCoro::Task<void> {
            *posted = co_await service->synchroniser();
            *done = true;
        }(sync(), &done, &posted);
        QTRY_COMPARE(posts().size(), 1); // the post is out
        await(ajouterVente("default", vente("c2", kNoon.addSecs(60))));
        await(annulerVente("default", "c1", MotifAnnulation::erreurCaisse, kNoon.addSecs(90)));
        QVERIFY(!done);
        // A second call meanwhile joins the run instead of posting again.
        QCOMPARE(await(sync()->synchroniser()), 1);
        QVERIFY(done);
        QCOMPARE(posted, 1);
        QCOMPARE(posts().size(), 1);
        const QList<Vente> stored = await(loadVentesCaisse("default"));
        QCOMPARE(stored.size(), 2);
        QVERIFY(stored.at(0).synced && stored.at(0).annule && !stored.at(0).syncReversed);
        QCOMPARE(await(sync()->nombreNonSynchronisees()), 2); // the reversal and the new sale
        server.reset();
        const int pushed = await(sync()->synchroniser());
        QCOMPARE(pushed, 2);
        const QJsonObject reversal = posts().first().value("body").toObject();
        QCOMPARE(reversal.value("reference").toString(), QStringLiteral("c1-annulation"));
        QCOMPARE(reversal.value("type").toString(), QStringLiteral("SORTIE"));
        QCOMPARE(reversal.value("notes").toString(),
                 QStringLiteral("Contre-passation de la vente c1 \u00B7 Motif : Erreur de caisse"));
        QVERIFY(Vente::fromJson(row("pos_ventes_default", 0)).syncReversed);
    }

    // A push belongs to the account it started under. Another account signs
    // in while its first post waits: the sale that went out is marked in
    // its own account's space, nothing more of that account is sent, and
    // the other account's push, asked for meanwhile, follows with that
    // account's own sales and token (each ledger holds its own account's
    // sales only), its sale of the same id untouched.
    void aPushFollowsItsAccount() {
        const QString first = Preferences::instance().account();
        await(ajouterVente("default", vente("p1", kNoon, 1000)));
        await(ajouterVente("default", vente("p2", kNoon.addSecs(1), 2000)));
        server.script("POST", "/vovad/finance/transactions", 201, QJsonObject{{"id", "t1"}}, 1, 800);
        bool firstDone = false;
        int firstPosted = -1;
        runPush(&firstDone, &firstPosted);
        QTRY_COMPARE(posts().size(), 1); // p1 is out, its answer held back

        await(TokenStorage::clear());
        await(AuthFlows::signIn(container.get(), otherEmail, kPassword));
        const QString second = Preferences::instance().account();
        QVERIFY(second != first);
        freshRegister();
        await(ajouterVente("default", vente("p1", kNoon, 7777)));
        bool secondDone = false;
        int secondPosted = -1;
        runPush(&secondDone, &secondPosted);
        QTRY_VERIFY(firstDone && secondDone);
        QCOMPARE(firstPosted, 1);
        QCOMPARE(secondPosted, 1);

        const QList<QJsonObject> sent = posts();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).value("body").toObject().value("montant").toDouble(), 1000.0);
        QCOMPARE(sent.at(1).value("body").toObject().value("montant").toDouble(), 7777.0);
        const QString secondToken = server.signIn(otherEmail, kPassword);
        QCOMPARE(amountsIn(ledgerOf(secondToken)), QList<double>{7777});
        const QStringList firstSales =
            prefs->records(Preferences::storageKeyFor(first, "pos_ventes_default"));
        QVERIFY(Vente::fromJson(jsonOf(firstSales.at(0))).synced);
        QVERIFY(!Vente::fromJson(jsonOf(firstSales.at(1))).synced); // waits for its own account
        QCOMPARE(await(sync()->nombreNonSynchronisees()), 0);

        // Back under the first account, its second sale goes, with its token.
        await(TokenStorage::clear());
        await(AuthFlows::signIn(container.get(), email, kPassword));
        QCOMPARE(Preferences::instance().account(), first);
        server.reset();
        QCOMPARE(await(sync()->synchroniser()), 1);
        QCOMPARE(posts().size(), 1);
        QCOMPARE(posts().first().value("body").toObject().value("reference").toString(),
                 QStringLiteral("p2"));
        QVERIFY(amountsIn(ledger()).contains(2000));
        QVERIFY(!amountsIn(ledger()).contains(7777));
        QCOMPARE(amountsIn(ledgerOf(secondToken)), QList<double>{7777});
    }

    // A push started under one account stops when another signs in: none
    // of the first account's sales goes with the second's token to the
    // second's ledger. The one whose answer came after the sign-in is
    // marked in its own account's space; the rest wait for their own
    // account's next run.
    void aPushStopsWhenTheAccountChanges() {
        await(ajouterVente("default", vente("a1", kNoon, 1000)));
        await(ajouterVente("default", vente("a2", kNoon.addSecs(1), 2000)));
        server.script("POST", "/vovad/finance/transactions", 201, QJsonObject{{"id", "t1"}}, 1, 1500);
        bool done = false;
        int posted = -1;
        runPush(&done, &posted);
        QTRY_COMPARE(posts().size(), 1); // a1 is out
        const QString other = QStringLiteral("autre%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch());
        server.registerAccount(other, kPassword);
        await(AuthFlows::signIn(container.get(), other, kPassword));
        QTRY_VERIFY(done);
        QCOMPARE(posted, 1);
        QCOMPARE(posts().size(), 1);
        QCOMPARE(server.call("GET", "/vovad/finance/transactions", {}, server.signIn(other, kPassword))
                     .body.toArray()
                     .size(),
                 0);
        await(AuthFlows::signIn(container.get(), email, kPassword));
        QCOMPARE(await(sync()->nombreNonSynchronisees()), 1);
        server.reset();
        QCOMPARE(await(sync()->synchroniser()), 1);
        QStringList references;
        for (const QJsonObject &post : posts())
            references.append(post.value("body").toObject().value("reference").toString());
        QCOMPARE(references, QStringList{"a2"});
    }

    void aSaleCancelledBeforeItsPushIsNeverSent() {
        await(ajouterVente("default", vente("1", kNoon)));
        await(annulerVente("default", "1", MotifAnnulation::doublon, kNoon));
        QCOMPARE(await(sync()->nombreNonSynchronisees()), 0);
        QCOMPARE(await(sync()->synchroniser()), 0);
        QVERIFY(posts().isEmpty());
    }

    // The badge of sales waiting for the push follows what the sales
    // writers store, with no push and nobody asking: a sale and a
    // cancellation after the push each show; a burst of sales reads the
    // count again once.
    void theWaitingCountFollowsTheStoredSales() {
        std::unique_ptr<ProviderWatch> badge(container->watch(ventesNonSyncProvider));
        const auto settledAt = [&badge](int n) {
            return !badge->entry()->loading() && badge->entry()->hasValue() &&
                   badge->entry()->value().toInt() == n;
        };
        QTRY_VERIFY(settledAt(0));
        await(ajouterVente("default", vente("c1", kNoon)));
        QTRY_VERIFY(settledAt(1));
        QCOMPARE(await(container->notifier<VentesNonSyncNotifier>()->synchroniser()), 1);
        QTRY_VERIFY(settledAt(0));
        await(annulerVente("default", "c1", MotifAnnulation::doublon, kNoon.addSecs(60)));
        QTRY_VERIFY(settledAt(1)); // its reversal waits

        int loads = 0;
        QObject scope; // the entry outlives this test: the count goes with it
        QObject::connect(badge->entry(), &ProviderEntry::settled, &scope, [&loads] { ++loads; });
        std::vector<QCoro::Task<void>> writes;
        for (int i = 0; i < 5; ++i)
            writes.push_back(
                ajouterVente("default", vente(QStringLiteral("rafale%1").arg(i), kNoon.addSecs(i))));
        for (QCoro::Task<void> &write : writes)
            await(std::move(write));
        QTRY_VERIFY(settledAt(6));
        QTest::qWait(50); // time for any further load to start
        QCOMPARE(loads, 1);
    }

    // A push the back end left unanswered (a 503 here, as from a proxy in
    // front of a stopped back end) is tried again once the back end is back,
    // with no screen asking: when any request of the app is answered, when
    // its delay has passed, when the device comes back online. Offline, none
    // is tried until then.
    void salesLeftUnansweredGoWhenTheBackEndIsBack_data() {
        QTest::addColumn<QString>("back");
        QTest::newRow("a request answered") << "request";
        QTest::newRow("its own delay") << "delay";
        QTest::newRow("online again") << "online";
    }
    void salesLeftUnansweredGoWhenTheBackEndIsBack() {
        QFETCH(QString, back);
        using namespace std::chrono_literals;
        VentesNonSyncNotifier *ventes = container->notifier<VentesNonSyncNotifier>();
        VentesNonSyncNotifier::setRetryDelays(back == u"delay" ? 300ms : 1h, 1h);
        const auto restore = qScopeGuard([] {
            VentesNonSyncNotifier::setRetryDelays(VentesNonSyncNotifier::kFirstRetryDelay,
                                                  VentesNonSyncNotifier::kLongestRetryDelay);
        });
        const auto took = [this](const char *reference) {
            for (const QJsonObject &post : posts())
                if (post.value("body").toObject().value("reference").toString() == QLatin1String(reference))
                    return true;
            return false;
        };
        await(ajouterVente("default", vente("revenue", kNoon, 1500)));
        if (back == u"online") {
            network->setTypes({QStringLiteral("none")});
            QTRY_VERIFY(container->notifier<Connectivity>()->offline());
            ventes->relancer(); // what a sign-in does
            QTest::qWait(300);
            QVERIFY(posts().isEmpty());
            network->setTypes({QStringLiteral("wifi")});
        } else {
            server.script("POST", "/vovad/finance/transactions", 503,
                          QJsonObject{{"message", "Maintenance"}});
            QCOMPARE(await(ventes->synchroniser()), 0);
            QCOMPARE(posts().size(), 1);
            QVERIFY(ventes->prochainEssaiDans() > 0ms);
            if (back == u"request")
                await(container->notifier<ApiClient>()->get(QStringLiteral("/auth/me")));
        }
        QTRY_VERIFY_WITH_TIMEOUT(took("revenue"), 10000);
        QTRY_COMPARE(await(sync()->nombreNonSynchronisees()), 0);
        QVERIFY(amountsIn(ledger()).contains(1500));
        QCOMPARE(ventes->prochainEssaiDans(), 0ms);
    }

    // The ledger took a sale but its answer was lost, and the sale was
    // cancelled before a run marked it pushed: it goes again (the ledger
    // keeps it once) and its reversal follows, so the ledger never keeps a
    // cancelled sale as money in. A crash while posting leaves the same mark.
    void aSaleCancelledAfterALostAnswerIsTakenBack() {
        await(ajouterVente("default", vente("incertaine", kNoon, 2500)));
        server.loseAnswer("POST", "/vovad/finance/transactions", 3);
        QCOMPARE(await(sync()->synchroniser()), 0);
        server.reset();
        QVERIFY(Vente::fromJson(row("pos_ventes_default", 0)).syncAttempted);
        await(annulerVente("default", "incertaine", MotifAnnulation::erreurCaisse, kNoon.addSecs(60)));
        QCOMPARE(await(sync()->nombreNonSynchronisees()), 1);
        QCOMPARE(await(sync()->synchroniser()), 2);
        QCOMPARE(await(sync()->nombreNonSynchronisees()), 0);
        QHash<QString, QStringList> byReference;
        for (const QJsonValue &entry : ledger())
            byReference[entry["reference"].toString()].append(entry["type"].toString() + " " +
                                                              QString::number(entry["montant"].toDouble()));
        QCOMPARE(byReference.value("incertaine"), QStringList{"ENTREE 2500"});
        QCOMPARE(byReference.value("incertaine-annulation"), QStringList{"SORTIE 2500"});
    }

    // The sales stored before the push are taken as pushed once per device.
    // The device's mark, set too where there were none, keeps that from
    // ever running over sales that wait, though the account's own flag
    // (where older versions kept it) is gone.
    void olderSalesAreTakenAsPushedOncePerDevice_data() {
        QTest::addColumn<bool>("deviceMark");   // the device already set its history aside
        QTest::addColumn<QString>("olderList"); // where sales from before the push lie, without its mark
        QTest::addColumn<int>("waiting");
        QTest::newRow("set aside before") << true << QString() << 1;
        QTest::newRow("nothing from before the push") << false << QString() << 1;
        QTest::newRow("a store older than the push") << false << "pos_ventes_default" << 0;
        QTest::newRow("older, under the single-register key") << false << "pos_ventes" << 0;
    }
    void olderSalesAreTakenAsPushedOncePerDevice() {
        QFETCH(bool, deviceMark);
        QFETCH(QString, olderList);
        QFETCH(int, waiting);
        // Where older versions kept the flag, in the account's space: absent.
        const QString accountFlag = physical("x").chopped(1) + "pos_sync_historique_migre";
        QVERIFY(!prefs->stored().contains(accountFlag));
        if (!deviceMark)
            await(Preferences::instance().remove("pos_sync_historique_migre"));
        // A sale that waits (the default register's older sales are read
        // only while its own list is empty).
        if (olderList != QLatin1String("pos_ventes"))
            await(ajouterVente("default", vente("attente", kNoon)));
        if (!olderList.isEmpty()) {
            QJsonObject ancienne = vente("ancienne", kNoon).toJson();
            ancienne.remove("synced");
            Vente cancelled = vente("annulee", kNoon);
            cancelled.annule = true;
            QJsonObject annulee = cancelled.toJson();
            annulee.remove("synced");
            prefs->seedRecord(physical(olderList), "ancienne",
                              QString::fromUtf8(QJsonDocument(ancienne).toJson()));
            prefs->seedRecord(physical(olderList), "annulee",
                              QString::fromUtf8(QJsonDocument(annulee).toJson()));
        }

        QCOMPARE(await(sync()->nombreNonSynchronisees()), waiting);
        // The device's mark, whoever signs in next.
        QCOMPARE(prefs->stored("pos_sync_historique_migre"), QVariant(true));
        QVERIFY(!prefs->stored().contains(accountFlag));
        await(ajouterVente("default", vente("nouvelle", kNoon.addSecs(60))));
        QCOMPARE(await(sync()->synchroniser()), waiting + 1);
        QCOMPARE(await(sync()->nombreNonSynchronisees()), 0);
        if (!olderList.isEmpty()) {
            QCOMPARE(posts().size(), 1);
            QCOMPARE(posts().first().value("body").toObject().value("reference").toString(),
                     QStringLiteral("nouvelle"));
            const QList<Vente> stored = await(loadVentesCaisse("default"));
            const auto annulee = std::find_if(stored.begin(), stored.end(), [](const Vente &v) {
                return v.id == QLatin1String("annulee");
            });
            QVERIFY(annulee != stored.end() && annulee->synced && annulee->syncReversed);
        }
    }

    // The demo products go to the back end once; products saved on the
    // device survive the next load until the back end has taken them.
    void catalogueIsTakenOverByTheBackEnd() {
        const QString import = QStringLiteral("/vovad/pos/produits/bulk-import");
        server.script("POST", "/vovad/pos/produits/bulk-import", 503, QJsonObject{{"message", "indisponible"}});
        QList<Produit> produits = await(loadProduitsCaisse("default"));
        QCOMPARE(produits.size(), 4); // the demo list, from the device
        QVERIFY(!await(Preferences::instance().getBool("pos_migrated_default")).value_or(false));

        produits = await(loadProduitsCaisse("default"));
        QCOMPARE(produits.size(), 4);
        QVERIFY(produits.first().id != QStringLiteral("p1")); // the back end's own ids now
        QVERIFY(await(Preferences::instance().getBool("pos_migrated_default")).value_or(false));
        QCOMPARE(server.requests(import).size(), 2); // refused once, then taken
        server.reset();
        QCOMPARE(await(loadProduitsCaisse("default")).size(), 4);
        QVERIFY(server.requests(import).isEmpty());

        // Saved on the device: sent before the next read, not overwritten by it.
        produits.append(Produit{"local", QStringLiteral("Option déco"), CategorieProduit::service, 15000, {}, {}});
        await(saveProduitsCaisse(produits));
        server.script("POST", "/vovad/pos/produits/bulk-import", 503, QJsonObject{{"message", "indisponible"}});
        QCOMPARE(await(loadProduitsCaisse("default")).size(), 5); // kept while refused
        QCOMPARE(await(loadProduitsCaisse("default")).size(), 5); // then taken: the back end lists it
        QVERIFY(await(loadProduitsCaisse("default")).last().id != QStringLiteral("local"));

        // A register made on this device has nothing to send.
        server.reset();
        QCOMPARE(await(loadProduitsCaisse("terrasse")).size(), 0);
        QVERIFY(server.requests(import).isEmpty());
        // An answer holding an unreadable product is set aside whole.
        server.script("GET", "/vovad/pos/produits", 200, QJsonArray{QJsonObject{{"nom", "sans id"}, {"prix", 1}}});
        QCOMPARE(await(loadProduitsCaisse("default")).size(), 5);
    }

    void productChangesGoToTheBackEnd() {
        Produit eau{"", QStringLiteral("Eau"), CategorieProduit::boisson, 500, 10, QStringLiteral("https://img/eau.png")};
        const Produit created = await(createProduitBackend("bar", eau));
        QVERIFY(!created.id.isEmpty());
        const Produit changed = await(updateProduitBackend(created.id, QJsonObject{{"stock", 7}, {"imageUrl", ""}}));
        QCOMPARE(changed.stock, std::optional(7));
        QVERIFY(!changed.hasImage());
        const QJsonObject patch = server.requests("/vovad/pos/produits/" + created.id).last().value("body").toObject();
        QVERIFY(patch.value("imageUrl").isNull());
        await(deleteProduitBackend(created.id));
        QVERIFY_THROWS_EXCEPTION(ApiException, await(deleteProduitBackend(created.id)));
    }

    // A register of more products than one import takes: only what the
    // back end lacks is sent, in batches it takes, and the device goes on
    // reading the back end's list (another device's change shows).
    void largeRegistersSendWhatChangedInBatches_data() {
        QTest::addColumn<int>("onBackEnd");
        QTest::addColumn<int>("ownOnly"); // products only this device has
        QTest::addColumn<int>("imports");
        QTest::newRow("never taken over, 600 of its own") << 0 << 600 << 2;
        QTest::newRow("600 listed, one saved here") << 600 << 1 << 1;
    }

    void largeRegistersSendWhatChangedInBatches() {
        QFETCH(int, onBackEnd);
        QFETCH(int, ownOnly);
        QFETCH(int, imports);
        const QString caisse = QStringLiteral("grande%1").arg(QTest::currentDataTag()[0] == 'n' ? 1 : 2);
        QList<Produit> cache = numbered(caisse, 0, onBackEnd);
        if (onBackEnd > 0) {
            seedOnBackEnd(caisse, cache);
            cache = await(loadProduitsCaisse(caisse)); // listed, with the back end's ids
            QCOMPARE(cache.size(), onBackEnd);
        }
        cache += numbered(caisse, onBackEnd, ownOnly);
        leftByAnOlderVersion(caisse, cache, onBackEnd > 0);
        server.reset();

        QCOMPARE(await(loadProduitsCaisse(caisse)).size(), onBackEnd + ownOnly);
        const QList<QJsonObject> sent = server.requestBodies("POST", kImport);
        QCOMPARE(sent.size(), imports);
        int products = 0;
        for (const QJsonObject &body : sent) {
            QVERIFY(body.value("produits").toArray().size() <= 500);
            products += int(body.value("produits").toArray().size());
        }
        QCOMPARE(products, ownOnly);
        QCOMPARE(heldBy(caisse).size(), onBackEnd + ownOnly);

        // Changed on another device: read here at the next load, and
        // nothing is sent again.
        const QJsonObject first = heldBy(caisse).first().toObject();
        QCOMPARE(server
                     .call("PATCH", "/vovad/pos/produits/" + first.value("id").toString(),
                           QJsonObject{{"prix", 777}}, token)
                     .status,
                 200);
        server.reset();
        const QList<Produit> read = await(loadProduitsCaisse(caisse));
        QCOMPARE(read.size(), onBackEnd + ownOnly);
        QCOMPARE(read.first().prix, 777.0);
        QVERIFY(server.requests(kImport).isEmpty());
    }

    // A refusal is said once, the back end's list is read all the same, and
    // the products refused stay on the device until the back end takes them.
    void aRefusedImportIsToldAndTheBackEndStillRead_data() {
        QTest::addColumn<bool>("roleRefused"); // else one product is refused for its price
        QTest::addColumn<int>("refused");
        QTest::newRow("one product it does not take") << false << 1;
        QTest::newRow("every import refused") << true << 3;
    }

    void aRefusedImportIsToldAndTheBackEndStillRead() {
        QFETCH(bool, roleRefused);
        QFETCH(int, refused);
        const QString caisse = roleRefused ? QStringLiteral("refus2") : QStringLiteral("refus1");
        seedOnBackEnd(caisse, numbered(caisse, 0, 600));
        QList<Produit> cache = await(loadProduitsCaisse(caisse));
        QList<Produit> own = numbered(caisse, 600, 3);
        if (!roleRefused)
            own[1].prix = 1500.5; // a price an older version took, not whole francs
        leftByAnOlderVersion(caisse, cache + own, true);
        server.reset();
        if (roleRefused)
            server.script("POST", kImport, 403, QJsonObject{{"message", "Accès refusé"}}, 20);
        const QString elsewhere = cache.first().id;
        QCOMPARE(server.call("PATCH", "/vovad/pos/produits/" + elsewhere, QJsonObject{{"prix", 777}}, token)
                     .status,
                 200);
        QSignalSpy told(Shell::instance(), &Shell::snackRequested);

        const QList<Produit> read = await(loadProduitsCaisse(caisse));
        QCOMPARE(read.size(), 603); // the back end's, and what it has not taken
        QCOMPARE(read.first().prix, 777.0);
        QCOMPARE(heldBy(caisse).size(), 603 - refused);
        QCOMPARE(told.size(), 1);
        QVERIFY2(
            told.first().first().toString().startsWith(
                QStringLiteral("%1 produit(s) de cet appareil refusé(s) par le serveur : ApiException(%2)")
                    .arg(refused)
                    .arg(roleRefused ? 403 : 400)),
            qPrintable(told.first().first().toString()));
        QVERIFY(told.first().at(2).toBool()); // as an error
        // Read again: still refused, not said again, still read.
        QCOMPARE(server.call("PATCH", "/vovad/pos/produits/" + elsewhere, QJsonObject{{"prix", 888}}, token)
                     .status,
                 200);
        QCOMPARE(await(loadProduitsCaisse(caisse)).first().prix, 888.0);
        QCOMPARE(told.size(), 1);

        if (roleRefused) {
            // Taken once the back end accepts them.
            server.reset();
            QCOMPARE(await(loadProduitsCaisse(caisse)).size(), 603);
            QCOMPARE(heldBy(caisse).size(), 603);
            server.reset();
            await(loadProduitsCaisse(caisse));
            QVERIFY(server.requests(kImport).isEmpty());
        }
    }

    // What the ledger receives for a sale, and for its cancellation once
    // pushed, key by key: nothing missing, nothing more.
    void saleAndReversalCarryTheirWholeBodies() {
        await(saveServeurs({})); // no waiter: the cancellation needs no PIN
        const QString reservationId =
            server
                .call("POST", "/vovad/reservations",
                      QJsonObject{{"nomEvenement", QStringLiteral("Mariage Koné")}}, token)
                .body.toObject()
                .value("id")
                .toString();
        QVERIFY(!reservationId.isEmpty());
        Vente v = vente("1784000000000", kNoon, 5400);
        v.serveurNom = QStringLiteral("Awa");
        v.reservationId = reservationId;
        v.lignes = {LigneVente{"Jus", CategorieProduit::boisson, 500, 2, {}},
                    LigneVente{"Ticket VIP", CategorieProduit::ticket, 5000, 1, "TKT_1784000000000_0812"}};
        v.totalBrut = 6000;
        v.remise = Remise{true, 10, MotifRemise::promotion, {}};
        v.modePaiement = ModePaiement::wave;
        await(ajouterVente("default", v));
        QCOMPARE(await(sync()->synchroniser()), 1);
        QCOMPARE(posts().size(), 1);
        QJsonObject sale = posts().first().value("body").toObject();
        QCOMPARE(instantOf(sale.take("datePaiement")), kNoon.toMSecsSinceEpoch());
        const QJsonObject expectedSale{
            {"libelle", QStringLiteral("Vente POS · Awa")},
            {"type", "ENTREE"},
            {"categorie", "vente_pos"},
            {"montant", 5400},
            {"modePaiement", "mobile_money"},
            {"reference", "1784000000000"},
            {"notes", QStringLiteral("3 article(s) — 2× Jus, 1× Ticket VIP · Remise -10% · Wave")},
            {"reservationId", reservationId},
        };
        QCOMPARE(sale, expectedSale);

        // Cancelled from its sheet: the reversal is dated when the sale was
        // cancelled, not when the push ran.
        AnnulationModel sheet;
        sheet.setProperty("caisseId", QStringLiteral("default"));
        sheet.setProperty("venteId", v.id);
        sheet.charger();
        QTRY_VERIFY(sheet.deverrouille());
        sheet.setMotif(int(MotifAnnulation::doublon));
        QSignalSpy done(&sheet, &AnnulationModel::termine);
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        sheet.confirmer();
        QTRY_COMPARE(done.size(), 1);
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        QTest::qWait(50);
        server.reset();
        QCOMPARE(await(sync()->synchroniser()), 1);
        QCOMPARE(posts().size(), 1);
        QJsonObject reversal = posts().first().value("body").toObject();
        const qint64 dated = instantOf(reversal.take("datePaiement"));
        QVERIFY2(dated >= before && dated <= after, qPrintable(QString::number(dated - before)));
        const QJsonObject expectedReversal{
            {"libelle", "Annulation vente POS"},
            {"type", "SORTIE"},
            {"categorie", "vente_pos"},
            {"montant", 5400},
            {"modePaiement", "mobile_money"},
            {"reference", "1784000000000-annulation"},
            {"notes", QStringLiteral("Contre-passation de la vente 1784000000000 · Motif : Doublon")},
            {"reservationId", reservationId},
        };
        QCOMPARE(reversal, expectedReversal);
        server.reset();
        QCOMPARE(await(sync()->synchroniser()), 0); // nothing more for it
        QVERIFY(posts().isEmpty());
    }

    void financeTransactionForms_data() {
        QTest::addColumn<QString>("serveur");
        QTest::addColumn<QList<PaiementLigne>>("parts");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("remise");
        QTest::addColumn<QString>("libelle");
        QTest::addColumn<QString>("financeMode");
        QTest::addColumn<QString>("notes");
        const QList<PaiementLigne> none;
        QTest::newRow("no waiter, cash") << "" << none << int(ModePaiement::especes) << false << "Vente POS" << "especes"
                                         << QStringLiteral("3 article(s) \u2014 2\u00D7 Jus, 1\u00D7 Eau \u00B7 Esp\u00E8ces");
        QTest::newRow("waiter, wave, discount")
            << "Awa" << none << int(ModePaiement::wave) << true << QStringLiteral("Vente POS \u00B7 Awa") << "mobile_money"
            << QStringLiteral("3 article(s) \u2014 2\u00D7 Jus, 1\u00D7 Eau \u00B7 Remise -10% \u00B7 Wave");
        QTest::newRow("card") << "" << none << int(ModePaiement::carte) << false << "Vente POS" << "carte"
                              << QStringLiteral("3 article(s) \u2014 2\u00D7 Jus, 1\u00D7 Eau \u00B7 Carte bancaire");
        QTest::newRow("mixed payment shows every part")
            << "" << QList<PaiementLigne>{{ModePaiement::orangeMoney, 1500}, {ModePaiement::especes, 1000}}
            << int(ModePaiement::orangeMoney) << false << "Vente POS" << "mobile_money"
            << QStringLiteral("3 article(s) \u2014 2\u00D7 Jus, 1\u00D7 Eau \u00B7 Paiement mixte : Orange Money 1500 F + Esp\u00E8ces 1000 F");
    }
    void financeTransactionForms() {
        QFETCH(QString, serveur);
        QFETCH(QList<PaiementLigne>, parts);
        QFETCH(int, mode);
        QFETCH(bool, remise);
        QFETCH(QString, libelle);
        QFETCH(QString, financeMode);
        QFETCH(QString, notes);
        Vente v = vente("42", kNoon, 2500);
        v.lignes = {LigneVente{"Jus", CategorieProduit::boisson, 500, 2, {}}, LigneVente{"Eau", CategorieProduit::boisson, 1500, 1, {}}};
        v.serveurNom = serveur;
        v.paiementsMixtes = parts;
        v.modePaiement = ModePaiement(mode);
        if (remise)
            v.remise = Remise{true, 10, MotifRemise::promotion, {}};
        const QJsonObject t = v.toFinanceTransaction();
        QCOMPARE(t.value("libelle").toString(), libelle);
        QCOMPARE(t.value("modePaiement").toString(), financeMode);
        QCOMPARE(t.value("notes").toString(), notes);
        QCOMPARE(t.value("reference").toString(), QStringLiteral("42"));
        QCOMPARE(t.value("montant").toDouble(), 2500.0);
        // The instant carries its offset, so the ledger reads the same moment.
        const QDateTime date = QDateTime::fromString(t.value("datePaiement").toString(), Qt::ISODateWithMs);
        QVERIFY(date.timeSpec() != Qt::LocalTime);
        QCOMPARE(date.toMSecsSinceEpoch(), kNoon.toMSecsSinceEpoch());
    }

    // A product saved on the device while the back end cannot be reached
    // waits there, through a sign-out and the same account signing in
    // again, and reaches the back end once. (Last: it signs out.)
    void offlineProductsOutliveASignOutAndAreSentOnce() {
        const QString nom = QStringLiteral("Option déco hors ligne");
        QList<Produit> produits = await(loadProduitsCaisse("default"));
        ApiConfig::setBaseUrl(deadApiBase());
        produits.append(Produit{"local", nom, CategorieProduit::service, 15000, {}, {}});
        await(saveProduitsCaisse(produits));
        QCOMPARE(await(loadProduitsCaisse("default")).last().nom, nom); // the device's list meanwhile
        await(signOut(container.get(), [] { return false; }));
        ApiConfig::setBaseUrl(server.apiBase());
        server.reset();
        await(AuthFlows::signIn(container.get(), email, kPassword));

        const auto named = [&nom](const QList<Produit> &list) {
            return int(
                std::count_if(list.begin(), list.end(), [&nom](const Produit &p) { return p.nom == nom; }));
        };
        const QList<Produit> first = await(loadProduitsCaisse("default"));
        QCOMPARE(named(first), 1);
        QCOMPARE(named(await(loadProduitsCaisse("default"))), 1);
        // One import, which carried it, and one product on the back end.
        QCOMPARE(server.requests(kImport).size(), 1);
        const QJsonArray sent =
            server.requests(kImport).first().value("body").toObject().value("produits").toArray();
        QVERIFY(
            std::any_of(sent.begin(), sent.end(), [&nom](const QJsonValue &p) { return p["nom"] == nom; }));
        const QJsonArray held =
            server.call("GET", "/vovad/pos/produits?caisseId=default", {}, token).body.toArray();
        QCOMPARE(int(std::count_if(held.begin(), held.end(),
                                   [&nom](const QJsonValue &p) { return p["nom"] == nom; })),
                 1);

        // Two saves on the device before the next load: the first one's
        // product still goes, and alone with the second.
        QList<Produit> liste = await(loadProduitsCaisse("default"));
        const int avant = int(liste.size());
        ApiConfig::setBaseUrl(deadApiBase());
        liste.append(Produit{"local-a", QStringLiteral("Tente"), CategorieProduit::service, 30000, {}, {}});
        await(saveProduitsCaisse(liste));
        liste.append(Produit{"local-b", QStringLiteral("Chaises"), CategorieProduit::service, 500, {}, {}});
        await(saveProduitsCaisse(liste));
        ApiConfig::setBaseUrl(server.apiBase());
        server.reset();
        QCOMPARE(await(loadProduitsCaisse("default")).size(), avant + 2);
        QCOMPARE(server.requestBodies("POST", kImport).size(), 1);
        QCOMPARE(server.requestBodies("POST", kImport).first().value("produits").toArray().size(), 2);
    }
};

QTEST_MAIN(PosStorageTest)
#include "tst_pos_storage.moc"
