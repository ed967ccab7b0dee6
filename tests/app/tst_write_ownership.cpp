// Every write belongs to the account and the session that made it. Each path
// that writes to the back end, now or later, starts a write for Awa (a
// platform administrator) while the local back end holds its answer; the
// session then changes (Bakary signs in after her, she signs out alone, she
// starts viewing the app as Cécile) and the answer is released. Or the path
// starts while Awa views the app as Cécile, and the view then ends. The
// records each organisation holds and the writes queued in each account's
// space must show the write made once, for its own account, and nothing of
// it sent or kept for anyone else; the account's next session settles what
// it still holds, once. A view writes nothing in the viewed user's name,
// neither at once nor later.
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "await.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/api/token_storage.h"
#include "core/offline/offline_queue.h"
#include "core/providers/provider_container.h"
#include "core/services/image_upload/image_service_config.h"
#include "core/session/impersonation.h"
#include "core/session/session.h"
#include "core/session/session_stamp.h"
#include "core/session/view_only.h"
#include "core/shell.h"
#include "core/storage/preferences.h"
#include "core/ui/saisie_unique.h"
#include "fake_file_selector.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/commande_table/data/menu_catalogue.h"
#include "features/commande_table/data/menu_produit_form.h"
#include "features/documents/data/document_form.h"
#include "features/finance/data/finance_screen.h"
#include "features/pos/data/pos_catalogue_screen.h"
#include "features/pos/data/pos_checkout.h"
#include "features/pos/data/pos_sync_service.h"
#include "features/profile/data/profile_hub.h"
#include "test_server.h"

namespace {
const QString kQueue = QStringLiteral("offline_write_queue");
const QString kTransactions = QStringLiteral("/vovad/finance/transactions");
const QString kImageCloud = QStringLiteral("zelka-essai");

struct Person {
    QString email;
    QString access;
    QString refresh;
    QString id;
    QString reader; // a session of the test's own, to count what the back end holds
};

// The changes of session a write lives through.
// A view runs online (the back end would refuse its writes anyway) or with
// the back end out of reach, where only the device can refuse them.
enum class Change { AnotherSignsIn, SignOutAlone, ViewStarts, ViewEnds, ViewOfflineEnds };

QJsonObject transaction(const QString &libelle) {
    return {{"libelle", libelle}, {"type", "ENTREE"}, {"categorie", "autre"}, {"montant", 5000}};
}

Produit bissap(const QString &id, int stock) {
    return Produit{id, QStringLiteral("Bissap"), CategorieProduit::boisson, 500, stock, {}};
}

QCoro::Task<void> follow(QCoro::Task<void> task, std::shared_ptr<QString> failure, std::shared_ptr<bool> done) {
    try {
        co_await task;
    } catch (const std::exception &e) {
        *failure = QString::fromUtf8(e.what());
    }
    *done = true;
}

// The finance screen's sheet: its save is sent at once or queued.
QCoro::Task<void> recordTransaction(AddTransactionForm *form, QString libelle) {
    co_await form->saveNow(libelle, QStringLiteral("5000"), QVariant());
}

QCoro::Task<void> replay(OfflineQueue *queue) {
    co_await queue->synchroniser();
}

QCoro::Task<void> sellAndPush(PosEncaissement::Demande demande, PosSyncService *push) {
    co_await PosEncaissement::enregistrer(demande);
    co_await push->synchroniser();
}

QCoro::Task<void> sellAndLowerStock(PosEncaissement::Demande demande, OfflineQueue *queue) {
    const PosEncaissement::Resultat sold = co_await PosEncaissement::enregistrer(demande);
    co_await queue->sendNow(demande.account, sold.stocks);
}
} // namespace

class WriteOwnershipTest : public QObject {
    Q_OBJECT
    TestServer server;
    FakePreferences *prefs = nullptr;
    FakeSecureStorage *secrets = nullptr;
    FakeConnectivity *network = nullptr;
    FakeFileSelector *files = nullptr;
    QTemporaryDir pictures;
    std::unique_ptr<ProviderContainer> container;

    Person newPerson(const QString &firstName) {
        static int serial = 0;
        Person p;
        p.email = QStringLiteral("%1.%2.%3@zelka.test")
                      .arg(firstName.toLower())
                      .arg(QDateTime::currentMSecsSinceEpoch())
                      .arg(++serial);
        const TestServer::Account a = server.registerAccount(p.email);
        p.access = a.access;
        p.refresh = a.refresh;
        p.id = a.id;
        p.reader = server.signIn(p.email);
        return p;
    }

    OfflineQueue *queue() { return container->notifier<OfflineQueue>(); }
    void begin(const Person &p) { await(Session::begin(p.access, p.refresh, p.id)); }
    void signOutNow() { await(signOut(container.get(), [] { return false; })); }

    ImpersonationService::Grant grantFor(const Person &admin, const Person &target) {
        const QJsonObject answer =
            server.call("POST", "/admin/impersonate/" + target.id, {}, admin.reader).body.toObject();
        ImpersonationService::Grant grant;
        grant.access = answer.value("accessToken").toString();
        grant.refresh = answer.value("refreshToken").toString();
        grant.accountId = target.id;
        return grant;
    }

    int requestsTo(const QString &method, const QString &pathEnd) {
        int n = 0;
        for (const QJsonObject &r : server.requests(pathEnd))
            if (r.value("method").toString() == method)
                ++n;
        return n;
    }

    // The writes queued in `account`'s space ("" outside every account's).
    int queuedFor(const QString &account) {
        return int(prefs->records(Preferences::storageKeyFor(account, kQueue)).size());
    }

    int transactionsOf(const Person &p, const QString &libelle) {
        int n = 0;
        for (const QJsonValue &t : server.call("GET", kTransactions, {}, p.reader).body.toArray())
            if (t.toObject().value("libelle").toString().startsWith(libelle))
                ++n;
        return n;
    }

    QJsonObject firstOf(const QString &path, const Person &p) {
        const QJsonArray list = server.call("GET", path, {}, p.reader).body.toArray();
        return list.isEmpty() ? QJsonObject() : list.first().toObject();
    }

    QString created(const QString &path, const QJsonObject &body, const Person &p) {
        return server.call("POST", path, body, p.reader).body.toObject().value("id").toString();
    }

  private slots:
    void initTestCase() {
        QVERIFY2(server.start(), "the local back end did not start");
        QVERIFY(pictures.isValid());
        OfflineQueue::setRetryDelays(std::chrono::minutes(10), std::chrono::minutes(10));
        VentesNonSyncNotifier::setRetryDelays(std::chrono::minutes(10), std::chrono::minutes(10));
    }

    void init() {
        ApiConfig::setBaseUrl(server.apiBase());
        ImageServiceConfig::setServiceUrl(server.origin());
        ImageServiceConfig::setCloudName(kImageCloud);
        prefs = FakePreferences::install();
        secrets = FakeSecureStorage::install();
        network = FakeConnectivity::install({QStringLiteral("wifi")});
        files = FakeFileSelector::install();
        files->chosen = writeImages(pictures, {QStringLiteral("portrait.jpg")}, Qt::darkGreen);
        Preferences::instance().setAccount(QString());
        TokenStorage::instance().assumeSignedOut();
        container = std::make_unique<ProviderContainer>();
        ProviderContainer::setCurrent(container.get());
        installShellServices(container.get());
        server.reset();
    }

    void cleanup() {
        server.release(QString(), QString());
        server.reset();
        ProviderContainer::setCurrent(nullptr);
        container.reset();
    }

    void aWriteStaysWithItsAccountAndSession_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("change");
        const QStringList paths{QStringLiteral("transaction sent or queued"),
                                QStringLiteral("queued write replayed"),
                                QStringLiteral("sale pushed to finance"),
                                QStringLiteral("stock change of a sale"),
                                QStringLiteral("register product saved twice"),
                                QStringLiteral("menu product saved twice"),
                                QStringLiteral("profile photo"),
                                QStringLiteral("document registered")};
        const QList<QPair<Change, QString>> changes{
            {Change::AnotherSignsIn, QStringLiteral("another account signs in")},
            {Change::SignOutAlone, QStringLiteral("sign-out alone")},
            {Change::ViewStarts, QStringLiteral("a view as another user starts")},
            {Change::ViewEnds, QStringLiteral("started in a view that then ends")},
            {Change::ViewOfflineEnds, QStringLiteral("started offline in a view that then ends")}};
        for (const QString &path : paths)
            for (const auto &change : changes)
                QTest::newRow(qPrintable(path + QStringLiteral(", ") + change.second))
                    << path << int(change.first);
    }

    void aWriteStaysWithItsAccountAndSession() {
        QFETCH(QString, path);
        QFETCH(int, change);
        const Change kind = Change(change);
        const Person awa = newPerson(QStringLiteral("Awa"));
        const Person bakary = newPerson(QStringLiteral("Bakary"));
        const Person cecile = newPerson(QStringLiteral("Cecile"));
        QCOMPARE(server.call("POST", "/_test/admin/platform-admin", {{"email", awa.email}}).status, 200);
        const bool inView = kind == Change::ViewEnds || kind == Change::ViewOfflineEnds;
        // Whose write it is: Awa's own, or, in a view, one in Cécile's name.
        const Person &owner = inView ? cecile : awa;
        const QString mark = QStringLiteral("Écriture de ") + owner.email;

        // What the owner holds before the path starts: a product, a space's
        // menu, a write queued by the owner's own earlier session.
        const QString produit = created("/vovad/pos/produits",
                                        {{"caisseId", "default"}, {"nom", "Bissap"}, {"categorie", "boisson"},
                                         {"prix", 500}, {"stock", 10}},
                                        owner);
        // The bar's own register, whose catalogue holds that product alone.
        const QString produitBar = created("/vovad/pos/produits",
                                           {{"caisseId", "bar"}, {"nom", "Castel"}, {"categorie", "boisson"},
                                            {"prix", 2000}},
                                           owner);
        const QString espace = created("/vovad/espaces", {{"nom", "Maquis du Plateau"}}, owner);
        const QString plat = created("/vovad/menu/produits",
                                     {{"espaceId", espace}, {"nom", "Kedjenou"}, {"prix", 2000}}, owner);
        if (path == u"queued write replayed") {
            const PendingWrite w = PendingWrite::create(kTransactions, transaction(mark), QStringLiteral("finance"),
                                                        mark, QStringLiteral("cle-") + owner.id);
            prefs->seedRecord(Preferences::storageKeyFor(owner.id, kQueue), w.id,
                              QString::fromUtf8(QJsonDocument(w.toJson()).toJson(QJsonDocument::Compact)));
        }
        begin(awa);
        if (inView)
            await(container->notifier<ImpersonationNotifier>()->start(grantFor(awa, cecile), "Cécile"));
        QCOMPARE(Preferences::instance().account(), owner.id);
        // Out of reach once the screen has read what it shows: what the
        // device keeps then is what Cécile's next session would send.
        const bool outOfReach = kind == Change::ViewOfflineEnds;
        const auto cutOff = [&] {
            if (!outOfReach)
                return;
            network->setTypes({});
            ApiConfig::setBaseUrl(deadApiBase());
        };

        // The write's first answer is held, but in a view: nothing may go.
        QString heldMethod = QStringLiteral("POST");
        QString held;
        if (path == u"stock change of a sale")
            held = "/vovad/pos/produits/" + produit + "/decrement-stock";
        else if (path == u"register product saved twice")
            heldMethod = QStringLiteral("PATCH"), held = "/vovad/pos/produits/" + produitBar;
        else if (path == u"menu product saved twice")
            heldMethod = QStringLiteral("PATCH"), held = "/vovad/menu/produits/" + plat;
        else if (path == u"profile photo")
            held = "/v1_1/" + kImageCloud + "/image/upload";
        else if (path == u"document registered")
            held = QStringLiteral("/documents");
        else
            held = kTransactions;
        if (!inView)
            QCOMPARE(server
                         .call("POST", "/_test/script",
                               {{"method", heldMethod},
                                {"path", held.startsWith(u"/v1_1") ? held : "/api/v1" + held},
                                {"hold", true}})
                         .status,
                     201);

        // The path starts.
        auto failure = std::make_shared<QString>();
        auto done = std::make_shared<bool>(false);
        std::function<bool()> settled = [done] { return *done; };
        std::unique_ptr<PosCatalogueModel> registerCatalogue;
        std::unique_ptr<MenuCatalogueModel> menu;
        std::unique_ptr<ProfileHubModel> profile;
        std::unique_ptr<DocumentForm> document;
        std::unique_ptr<AddTransactionForm> finance;
        std::unique_ptr<QSignalSpy> saves;
        SaisieUnique first, second;
        PosEncaissement::Demande sale;
        sale.commande.lignes = {LignePanier{bissap(produit, 10), 1}};
        sale.commande.label = mark;
        sale.caisseId = QStringLiteral("default");
        sale.serveurNom = QStringLiteral("Awa");
        sale.account = owner.id;
        if (path != u"register product saved twice" && path != u"menu product saved twice")
            cutOff();
        if (path == u"transaction sent or queued") {
            finance = std::make_unique<AddTransactionForm>();
            follow(recordTransaction(finance.get(), mark), failure, done);
        } else if (path == u"queued write replayed") {
            follow(replay(queue()), failure, done);
        } else if (path == u"sale pushed to finance") {
            follow(sellAndPush(sale, container->notifier<PosSyncService>()), failure, done);
        } else if (path == u"stock change of a sale") {
            follow(sellAndLowerStock(sale, queue()), failure, done);
        } else if (path == u"register product saved twice") {
            registerCatalogue = std::make_unique<PosCatalogueModel>();
            registerCatalogue->setCaisseId(QStringLiteral("bar"));
            QTRY_COMPARE(registerCatalogue->rowCount(), 1);
            cutOff();
            saves = std::make_unique<QSignalSpy>(registerCatalogue.get(),
                                                 &PosCatalogueModel::enregistrementTermine);
            ProduitFormModel form;
            form.charger(registerCatalogue->produit(produitBar));
            form.setProperty("prixTexte", QStringLiteral("2500"));
            registerCatalogue->enregistrer(&first, form.construire(), false, form.ouvert());
            ProduitFormModel again;
            again.charger(registerCatalogue->produit(produitBar));
            again.setProperty("nom", mark);
            registerCatalogue->enregistrer(&second, again.construire(), false, again.ouvert());
            settled = [&saves] { return saves->size() == 2; };
        } else if (path == u"menu product saved twice") {
            menu = std::make_unique<MenuCatalogueModel>();
            menu->setEspaceId(espace);
            QTRY_COMPARE(menu->produits().size(), 1);
            cutOff();
            saves = std::make_unique<QSignalSpy>(menu.get(), &MenuCatalogueModel::enregistrementTermine);
            MenuProduitForm form;
            form.charger(menu->produit(plat));
            form.setPrixTexte(QStringLiteral("2 500"));
            QVERIFY(menu->enregistrer(1, form.changements(), false, plat));
            MenuProduitForm again;
            again.charger(menu->produit(plat));
            again.setDescription(mark);
            QVERIFY(menu->enregistrer(2, again.changements(), false, plat));
            settled = [&saves] { return saves->size() == 2; };
        } else if (path == u"profile photo") {
            profile = std::make_unique<ProfileHubModel>();
            follow(profile->uploadThen(false), failure, done);
        } else {
            document = std::make_unique<DocumentForm>();
            document->generer({{"nom", mark}, {"objet", "Caution de la sono"}, {"montant", "25000"}}, {}, {});
            settled = [&document] { return !document->generating(); };
        }

        if (inView) {
            // Refused on the device: nothing reaches the back end.
            QTRY_VERIFY_WITH_TIMEOUT(settled(), 5000);
            QCOMPARE(requestsTo(heldMethod, held), 0);
            if (outOfReach) {
                network->setTypes({QStringLiteral("wifi")});
                ApiConfig::setBaseUrl(server.apiBase());
            }
            await(container->notifier<ImpersonationNotifier>()->stop());
            QCOMPARE(Preferences::instance().account(), awa.id);
            QVERIFY(!ViewOnly::active());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(requestsTo(heldMethod, held), 1, 5000);
            if (kind == Change::ViewStarts) {
                await(container->notifier<ImpersonationNotifier>()->start(grantFor(awa, cecile), "Cécile"));
            } else {
                signOutNow();
                if (kind == Change::AnotherSignsIn)
                    begin(bakary);
            }
            // From now on nothing of Awa's session may go out, nor be
            // reported to whoever is signed in now.
            const int sentBefore = int(server.requests().size());
            QSignalSpy snacks(Shell::instance(), &Shell::snackRequested);
            QCOMPARE(server.release(heldMethod, held), 1);
            QTRY_VERIFY_WITH_TIMEOUT(settled(), 5000);
            QStringList said;
            for (const QList<QVariant> &snack : std::as_const(snacks))
                said.append(snack.first().toString());
            QVERIFY2(said.isEmpty(), qPrintable(said.join(u" | ")));
            QStringList sentSince;
            const QList<QJsonObject> log = server.requests();
            for (qsizetype i = sentBefore; i < log.size(); ++i) {
                const QString method = log.at(i).value("method").toString();
                const QString target = log.at(i).value("path").toString();
                if (method != u"GET" && !target.contains(u"/_test/") && !target.endsWith(u"/auth/logout") &&
                    !target.endsWith(u"/auth/app-login"))
                    sentSince.append(method + u' ' + target);
            }
            QVERIFY2(sentSince.isEmpty(), qPrintable(sentSince.join(u", ")));
        }

        // What each organisation holds, and each account's space: the write
        // made once for its own account, or not at all in a view.
        const auto heldBy = [&](const Person &p) -> int {
            if (path == u"register product saved twice") {
                const QJsonObject product = firstOf("/vovad/pos/produits?caisseId=bar", p);
                return int(product.value("prix").toDouble() == 2500) + int(product.value("nom").toString() == mark);
            }
            if (path == u"menu product saved twice") {
                const QJsonObject product = firstOf("/vovad/menu/produits?espaceId=" + espace, p);
                return int(product.value("prix").toDouble() == 2500) +
                       int(product.value("description").toString() == mark);
            }
            if (path == u"stock change of a sale") {
                const QJsonObject product = firstOf("/vovad/pos/produits?caisseId=default", p);
                return product.isEmpty() ? 0 : 10 - product.value("stock").toInt(10);
            }
            if (path == u"profile photo")
                return int(!server.call("GET", "/auth/me", {}, p.reader).body.toObject().value("avatarUrl").toString().isEmpty());
            if (path == u"document registered")
                return &p == &owner ? requestsTo("POST", "/documents") : 0;
            if (path == u"sale pushed to finance")
                return transactionsOf(p, QStringLiteral("Vente POS"));
            return transactionsOf(p, mark);
        };
        // The photo's upload ends after its session: its account is never
        // changed with it. Every other write was made before the change; a
        // view makes none.
        const int madeNow = inView || path == u"profile photo" ? 0 : 1;
        QCOMPARE(heldBy(owner), madeNow);
        for (const Person *other : {&awa, &bakary, &cecile})
            if (other != &owner)
                QCOMPARE(heldBy(*other), 0);
        QCOMPARE(queuedFor(bakary.id), 0);
        QCOMPARE(queuedFor(QString()), 0);
        QCOMPARE(queuedFor(inView ? awa.id : cecile.id), 0);

        // The owner's next session settles what it still holds, once: its
        // queue and its sales go with its own token.
        if (Preferences::instance().account() != owner.id || inView) {
            const bool viewing = ViewOnly::active();
            if (!Preferences::instance().account().isEmpty())
                signOutNow();
            // Signed out during a view: the administrator's own session, set
            // aside, ends on the back end with the view's.
            if (viewing)
                QCOMPARE(server.call("POST", "/auth/refresh", {{"refreshToken", awa.refresh}}).status, 401);
            begin(newSessionOf(owner));
        }
        await(queue()->synchroniser());
        await(container->notifier<PosSyncService>()->synchroniser());
        const int madeOnce = path == u"queued write replayed" ? 1 : madeNow;
        QCOMPARE(heldBy(owner), madeOnce);
        for (const Person *other : {&awa, &bakary, &cecile})
            if (other != &owner)
                QCOMPARE(heldBy(*other), 0);
        for (const Person *p : {&awa, &bakary, &cecile})
            QCOMPARE(queuedFor(p->id), 0);
        QCOMPARE(queuedFor(QString()), 0);
    }

  private:
    // The same account signed in again: a session of its own.
    Person newSessionOf(const Person &p) {
        const QJsonObject o = server
                                  .call("POST", "/auth/app-login",
                                        {{"login", p.email}, {"password", "motdepasse1"}})
                                  .body.toObject();
        Person again = p;
        again.access = o.value("accessToken").toString();
        again.refresh = o.value("refreshToken").toString();
        return again;
    }
};

QTEST_MAIN(WriteOwnershipTest)
#include "tst_write_ownership.moc"
