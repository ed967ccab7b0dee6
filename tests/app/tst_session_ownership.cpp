// Staff take turns on one device, often on a slow network: whatever one
// session started and that ends after it (a token renewal, a read of the
// back end, a restore of the device's records) changes nothing of the
// session that runs by then. Each path is started for an account, its
// answer held by the back end; the session then changes; the answer is
// released; the tokens, keys and first screens must be the new session's,
// and nothing of the first account may land outside its own space.
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include "await.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/api/token_storage.h"
#include "core/providers/provider_container.h"
#include "core/session/impersonation.h"
#include "core/session/session.h"
#include "core/session/session_stamp.h"
#include "core/session/view_only.h"
#include "core/storage/preferences.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/dashboard/data/dashboard_data.h"
#include "features/dashboard/data/dashboard_providers.h"
#include "features/pos/data/pos_catalogue.h"
#include "features/pos/data/pos_sessions.h"
#include "features/profile/data/profile_hub.h"
#include "test_server.h"

namespace {
struct Person {
    QString email;
    QString firstName;
    QString access;
    QString refresh;
    QString id;
};

// How a path ended: its value, or the kind of failure.
struct Outcome {
    bool done = false;
    QVariant value;
    QString failure; // "" when it gave a value
};

QCoro::Task<void> follow(QCoro::Task<QVariant> task, std::shared_ptr<Outcome> out) {
    try {
        out->value = co_await task;
    } catch (const SessionEndedError &) {
        out->failure = QStringLiteral("ended");
    } catch (const AccountChangedError &) {
        out->failure = QStringLiteral("ended");
    } catch (const ApiException &e) {
        out->failure = QStringLiteral("api %1").arg(e.statusCode);
    } catch (const std::exception &e) {
        out->failure = QString::fromUtf8(e.what());
    }
    out->done = true;
}

QCoro::Task<QVariant> renewedRead() {
    ApiClient api;
    const QJsonValue answer = co_await api.get(QStringLiteral("/vovad/espaces"));
    co_return answer.toVariant();
}

QCoro::Task<QVariant> cachedRead() {
    ApiClient api;
    const QJsonValue answer =
        co_await api.getCached(QStringLiteral("/auth/me"), QueryParams(), QJsonValue::Object);
    co_return answer.toVariant();
}

QCoro::Task<QVariant> catalogueRead() {
    const QList<Produit> produits = co_await loadProduitsCaisse(QStringLiteral("default"));
    QStringList names;
    for (const Produit &p : produits)
        names.append(p.nom);
    co_return names;
}

QCoro::Task<QVariant> restore(PosSessions *registry) {
    co_await registry->load();
    co_return int(registry->sessions().size());
}

QCoro::Task<QVariant> providerRead(ProviderContainer *container, const ProviderDef *def) {
    const QVariant value = co_await container->read(*def);
    co_return value;
}

// The e-mail a first screen shows: the profile's, or the user the dashboard
// stored for its welcome.
QString emailOf(const QVariant &profile) {
    return profile.toMap().value(QStringLiteral("email")).toString();
}
} // namespace

class SessionOwnershipTest : public QObject {
    Q_OBJECT
    TestServer server;
    FakePreferences *prefs = nullptr;
    FakeSecureStorage *secrets = nullptr;
    int expiredHookCalls = 0;
    std::unique_ptr<ProviderContainer> container;

    Person newPerson(const QString &firstName) {
        static int serial = 0;
        Person p;
        p.firstName = firstName;
        p.email = QStringLiteral("%1.%2.%3@zelka.test")
                      .arg(firstName.toLower())
                      .arg(QDateTime::currentMSecsSinceEpoch())
                      .arg(++serial);
        const QJsonObject o = server
                                  .call("POST", QStringLiteral("/auth/register"),
                                        {{QStringLiteral("email"), p.email},
                                         {QStringLiteral("password"), QStringLiteral("motdepasse1")},
                                         {QStringLiteral("firstName"), firstName}})
                                  .body.toObject();
        p.access = o.value(QStringLiteral("accessToken")).toString();
        p.refresh = o.value(QStringLiteral("refreshToken")).toString();
        p.id = o.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toVariant().toString();
        return p;
    }

    void begin(const Person &p) { await(Session::begin(p.access, p.refresh, p.id)); }

    int requestsTo(const QString &method, const QString &path) {
        int n = 0;
        for (const QJsonObject &r : server.requests(path))
            if (r.value(QStringLiteral("method")).toString() == method)
                ++n;
        return n;
    }

    // Everything the device holds outside `account`'s space, as text.
    QStringList heldOutside(const QString &account) const {
        const QString own = Preferences::storageKeyFor(account, QStringLiteral("x")).chopped(1);
        QStringList out;
        const QVariantMap stored = prefs->stored();
        for (auto it = stored.begin(); it != stored.end(); ++it)
            if (!it.key().startsWith(own))
                out.append(it.key() + QLatin1Char('=') + it.value().toString());
        for (const QString &list : prefs->recordLists())
            if (!list.startsWith(own))
                out.append(list + QLatin1Char('=') + prefs->records(list).join(QLatin1Char(',')));
        return out;
    }

  private slots:
    void initTestCase() {
        QVERIFY2(server.start(), "the local back end did not start");
        ApiClient::setSessionExpiredCallback([this] { ++expiredHookCalls; });
    }

    void init() {
        ApiConfig::setBaseUrl(server.apiBase());
        prefs = FakePreferences::install();
        secrets = FakeSecureStorage::install();
        Preferences::instance().setAccount(QString());
        TokenStorage::instance().assumeSignedOut();
        container = std::make_unique<ProviderContainer>();
        ProviderContainer::setCurrent(container.get());
        expiredHookCalls = 0;
        server.reset();
    }

    void cleanup() {
        server.reset();
        ProviderContainer::setCurrent(nullptr);
        container.reset();
    }

    // A view that cannot begin (the secret store refuses the viewed user's
    // refresh token, after its access token and account went in): the
    // administrator's own tokens and space are back in the store, the view
    // is over, and the administrator's next write goes with the
    // administrator's token into the administrator's organisation.
    void aViewThatCannotBeginLeavesNothingOfItBehind() {
        const Person awa = newPerson(QStringLiteral("Awa"));
        const Person cecile = newPerson(QStringLiteral("Cécile"));
        begin(awa);
        secrets->failOnce.insert(QStringLiteral("refresh_token"));
        bool refused = false;
        try {
            await(ImpersonationService::enter({cecile.access, cecile.refresh, cecile.id, QString()},
                                              QStringLiteral("Cécile")));
        } catch (...) {
            refused = true;
        }
        QVERIFY(refused);
        QVERIFY(!ViewOnly::active());
        QCOMPARE(Preferences::instance().account(), awa.id);
        QCOMPARE(secrets->values.value(QStringLiteral("access_token")), awa.access);
        QCOMPARE(secrets->values.value(QStringLiteral("refresh_token")), awa.refresh);
        QCOMPARE(await(Preferences::instance().getString(QStringLiteral("session_account"))).value_or(QString()),
                 awa.id);
        QCOMPARE(await(ImpersonationService::runningView()), QString());

        const QJsonValue made =
            await(container->notifier<ApiClient>()->post(QStringLiteral("/vovad/finance/transactions"),
                                                         QJsonObject{{"type", "ENTREE"},
                                                                     {"montant", 1000},
                                                                     {"libelle", "Vente du soir"},
                                                                     {"categorie", "autre"},
                                                                     {"datePaiement", QDateTime::currentDateTime()
                                                                                          .toUTC()
                                                                                          .toString(Qt::ISODateWithMs)}}));
        QVERIFY(made.isObject());
        QCOMPARE(server.call("GET", QStringLiteral("/vovad/finance/transactions"), {}, cecile.access)
                     .body.toArray()
                     .size(),
                 0);
        QCOMPARE(server.call("GET", QStringLiteral("/vovad/finance/transactions"), {}, awa.access)
                     .body.toArray()
                     .size(),
                 1);
    }

    void anAnswerStaysWithTheSessionThatAsked_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("change");
        const QStringList paths{QStringLiteral("renewal accepted"), QStringLiteral("renewal refused"),
                                QStringLiteral("cached read"),      QStringLiteral("catalogue read"),
                                QStringLiteral("register restore"), QStringLiteral("profile"),
                                QStringLiteral("dashboard")};
        const QStringList changes{QStringLiteral("another account signs in"),
                                  QStringLiteral("sign-out alone"),
                                  QStringLiteral("a view as another user starts")};
        for (const QString &path : paths)
            for (const QString &change : changes)
                QTest::newRow(qPrintable(path + QStringLiteral(", ") + change)) << path << change;
    }

    void anAnswerStaysWithTheSessionThatAsked() {
        QFETCH(QString, path);
        QFETCH(QString, change);
        const Person awa = newPerson(QStringLiteral("Awa"));
        const Person bakary = newPerson(QStringLiteral("Bakary"));
        // Awa's register has a product of hers on the back end.
        server.call(
            "POST", QStringLiteral("/vovad/pos/produits"),
            {{"caisseId", "default"}, {"nom", "Bissap d'Awa"}, {"categorie", "boisson"}, {"prix", 500}},
            awa.access);

        // What the next account already keeps on this device stays as it is.
        const QString bakarysCopy =
            Preferences::storageKeyFor(bakary.id, QStringLiteral("apicache_/auth/me"));
        prefs->seed(bakarysCopy, QStringLiteral(R"({"user":{"email":"copie de Bakary"}})"));
        // Awa's stored open order, for the restore.
        const QString awasRegisters = Preferences::storageKeyFor(awa.id, PosSessions::kSessionsKey);
        PosSession stored(
            Caisse{QStringLiteral("default"), QStringLiteral("Bar d'Awa"), QDateTime::currentDateTime()},
            std::nullopt);
        stored.selection().ajouter(Produit{QStringLiteral("p9"),
                                           QStringLiteral("Bissap d'Awa"),
                                           CategorieProduit::boisson,
                                           500,
                                           std::nullopt,
                                           {}});
        prefs->seedRecord(awasRegisters, QStringLiteral("default"),
                          QString::fromUtf8(QJsonDocument(stored.toJson()).toJson(QJsonDocument::Compact)));

        begin(awa);
        QCOMPARE(SessionStamp::now().account(), awa.id);

        // The path starts for Awa; the back end holds its answer.
        std::unique_ptr<PosSessions> registry;
        std::optional<QCoro::Task<QVariant>> task;
        QString heldPath;
        QString heldMethod = QStringLiteral("GET");
        if (path.startsWith(QLatin1String("renewal"))) {
            server.script(QStringLiteral("GET"), QStringLiteral("/vovad/espaces"), 401,
                          QJsonObject{{"message", "expiré"}});
            if (path.endsWith(QLatin1String("accepted")))
                server.hold(QStringLiteral("POST"), QStringLiteral("/auth/refresh"));
            else
                server.holdWith(QStringLiteral("POST"), QStringLiteral("/auth/refresh"), 401,
                                QJsonObject{{"message", "Session invalide"}});
            heldMethod = QStringLiteral("POST");
            heldPath = QStringLiteral("/auth/refresh");
            task.emplace(renewedRead());
        } else if (path == QLatin1String("cached read")) {
            server.hold(QStringLiteral("GET"), QStringLiteral("/auth/me"));
            heldPath = QStringLiteral("/auth/me");
            task.emplace(cachedRead());
        } else if (path == QLatin1String("catalogue read")) {
            server.hold(QStringLiteral("GET"), QStringLiteral("/vovad/pos/produits"));
            heldPath = QStringLiteral("/vovad/pos/produits");
            task.emplace(catalogueRead());
        } else if (path == QLatin1String("register restore")) {
            registry = std::make_unique<PosSessions>(nullptr);
            prefs->hold(true);
            task.emplace(restore(registry.get()));
        } else {
            server.hold(QStringLiteral("GET"), QStringLiteral("/auth/me"));
            heldPath = QStringLiteral("/auth/me");
            task.emplace(providerRead(
                container.get(), path == QLatin1String("profile") ? &profileProvider : &dashboardProvider));
        }
        auto outcome = std::make_shared<Outcome>();
        follow(std::move(*task), outcome);
        if (heldPath.isEmpty()) {
            QTRY_VERIFY(prefs->heldCount() > 0);
            prefs->hold(false);
        } else {
            QTRY_COMPARE(requestsTo(heldMethod, heldPath), 1);
        }

        // The session changes while the answer is held.
        Person now;
        if (change == QLatin1String("a view as another user starts")) {
            now = newPerson(QStringLiteral("Cécile"));
            await(ImpersonationService::enter({now.access, now.refresh, now.id, QString()},
                                              QStringLiteral("Cécile")));
        } else {
            await(signOut(container.get(), [] { return false; }));
            if (change == QLatin1String("another account signs in")) {
                now = bakary;
                begin(now);
            }
        }

        if (heldPath.isEmpty())
            prefs->releaseHeld();
        else
            QCOMPARE(server.release(heldMethod, heldPath), 1);
        QTRY_VERIFY(outcome->done);
        QTest::qWait(50); // whatever the release set going has run

        // The session running now keeps its tokens, and nothing ended it.
        QCOMPARE(secrets->values.value(QStringLiteral("access_token")), now.access);
        QCOMPARE(secrets->values.value(QStringLiteral("refresh_token")), now.refresh);
        QCOMPARE(await(TokenStorage::getAccess()).value_or(QString()), now.access);
        QCOMPARE(expiredHookCalls, 0);
        QVERIFY(!TokenStorage::instance().sessionEnded());
        QCOMPARE(Preferences::instance().account(), now.id);

        // What the path brought back was Awa's: no one else was handed it.
        // A first screen read through the providers shows the new session's
        // account, or nothing when nobody is signed in.
        if (path == QLatin1String("profile") || path == QLatin1String("dashboard")) {
            if (now.id.isEmpty()) {
                QCOMPARE(outcome->failure, QStringLiteral("ended"));
            } else if (path == QLatin1String("profile")) {
                QCOMPARE(outcome->failure, QString());
                QCOMPARE(emailOf(outcome->value), now.email);
            } else {
                QCOMPARE(outcome->failure, QString());
                QCOMPARE(outcome->value.value<DashboardData>().firstName, now.firstName);
            }
        } else if (registry) {
            // Read for Awa, restored for nobody.
            QCOMPARE(outcome->failure, QString());
            QCOMPARE(registry->sessions().size(), 0);
        } else {
            QCOMPARE(outcome->failure, QStringLiteral("ended"));
        }

        // Nothing of Awa is kept outside her own space.
        for (const QString &entry : heldOutside(awa.id)) {
            QVERIFY2(!entry.contains(awa.email), qPrintable(entry));
            QVERIFY2(!entry.contains(QStringLiteral("Bissap d'Awa")), qPrintable(entry));
        }
        for (auto it = secrets->values.begin(); it != secrets->values.end(); ++it)
            if (!it.key().startsWith(QLatin1String("admin_stash_")))
                QVERIFY2(it.value() == now.access || it.value() == now.refresh ||
                             it.key() == "admin_view_name",
                         qPrintable(it.key()));
        // The next account's own copy is its own: untouched, or read again
        // by its own session for the screen it shows.
        const QString copy = prefs->stored(bakarysCopy).toString();
        if (now.id == bakary.id && (path == QLatin1String("profile") || path == QLatin1String("dashboard")))
            QVERIFY2(copy.contains(bakary.email), qPrintable(copy));
        else
            QCOMPARE(copy, QStringLiteral(R"({"user":{"email":"copie de Bakary"}})"));
        // The back end still knows the new session by its token.
        if (!now.id.isEmpty()) {
            const QJsonObject me =
                server.call("GET", QStringLiteral("/auth/me"), {}, now.access).body.toObject();
            QCOMPARE(me.value(QStringLiteral("user")).toObject().value(QStringLiteral("email")).toString(),
                     now.email);
        }
    }

    // Signed out, nothing of a session is asked of the back end: no request
    // goes out without the session's token.
    void nothingIsAskedOnceTheSessionHasEnded() {
        const Person awa = newPerson(QStringLiteral("Awa"));
        begin(awa);
        await(signOut(container.get(), [] { return false; }));
        server.reset();
        ApiClient api;
        QVERIFY_THROWS_EXCEPTION(AccountChangedError, await(api.get(QStringLiteral("/vovad/reservations"))));
        QVERIFY_THROWS_EXCEPTION(
            AccountChangedError,
            await(api.getCached(QStringLiteral("/auth/me"), QueryParams(), QJsonValue::Object)));
        QCOMPARE(server.requests(QStringLiteral("/vovad/reservations")).size(), 0);
        QCOMPARE(server.requests(QStringLiteral("/auth/me")).size(), 0);
        // What opens a session still goes.
        QVERIFY_THROWS_EXCEPTION(ApiException,
                                 await(api.post(QStringLiteral("/auth/app-login"),
                                                QJsonObject{{"login", awa.email}, {"password", "faux"}})));
        QCOMPARE(server.requests(QStringLiteral("/auth/app-login")).size(), 1);
    }

    // An older version kept the session's answers outside every account's
    // space: a sign-out leaves none of them there.
    void copiesLeftOutsideEveryAccountGoAtSignOut() {
        prefs->seed(QStringLiteral("apicache_/auth/me"),
                    QStringLiteral(R"({"user":{"email":"awa@zelka.test"}})"));
        prefs->seed(QStringLiteral("current_user"), QStringLiteral(R"({"email":"awa@zelka.test"})"));
        prefs->seed(QStringLiteral("app_theme_dark"), true);
        const Person bakary = newPerson(QStringLiteral("Bakary"));
        begin(bakary);
        await(signOut(container.get(), [] { return false; }));
        QVERIFY(!prefs->stored().contains(QStringLiteral("apicache_/auth/me")));
        QVERIFY(!prefs->stored().contains(QStringLiteral("current_user")));
        QCOMPARE(prefs->stored(QStringLiteral("app_theme_dark")), QVariant(true));
    }
};

QTEST_MAIN(SessionOwnershipTest)
#include "tst_session_ownership.moc"
