#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include "await.h"
#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/api/token_storage.h"
#include "core/navigation/navigator.h"
#include "core/providers/provider_container.h"
#include "core/session/session.h"
#include "core/session/sign_outs.h"
#include "core/shell.h"
#include "core/storage/preferences.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/auth/data/auth_flows.h"
#include "features/payout/data/org_branding_provider.h"
#include "features/pos/data/pos_sessions.h"
#include "features/profile/data/profile_hub.h"
#include "main/startup.h"
#include "test_server.h"

namespace {
const QString kPassword = QStringLiteral("motdepasse1");

QJsonObject lastBody(TestServer &server, const QString &path) {
    const QList<QJsonObject> requests = server.requests(path);
    return requests.isEmpty() ? QJsonObject() : requests.last().value("body").toObject();
}
} // namespace

// The hub's account edits, password change and sign-out against the local
// back end.
class ProfileHubTest : public QObject {
    Q_OBJECT
    TestServer server;
    std::unique_ptr<ProviderContainer> container;
    TestServer::Account account;
    QString email;

    // A fresh owner for each case: a sign-out or a password change ends sessions.
    void signInFresh() {
        ApiConfig::setBaseUrl(server.apiBase());
        container = installTestShell();
        email = QStringLiteral("profil%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch());
        account = server.registerAccount(email, kPassword);
        await(Session::begin(account.access, account.refresh, account.id));
        server.reset();
    }

  private slots:
    void initTestCase() {
        QVERIFY2(server.start(), "the local back end did not start");
        MarketplaceConfig::setBaseUrl(server.origin());
    }
    void init() { signInFresh(); }
    void cleanup() { ProviderContainer::setCurrent(nullptr); }

    void editsSendTheirBodiesAndTheProfileFollows() {
        ProfileHubModel hub;
        QTRY_COMPARE(hub.displayName(), QStringLiteral("Awa"));
        QTRY_COMPARE(hub.initials(), QStringLiteral("A"));

        await(hub.putProfile(ProfileRules::nameBody("  Bintou ", " Traoré"), {}, "ApiException"));
        QCOMPARE(lastBody(server, "/users/me/profile"),
                 (QJsonObject{{"firstName", "Bintou"}, {"lastName", "Traoré"}}));
        QTRY_COMPARE(hub.displayName(), QStringLiteral("Bintou Traoré"));
        QCOMPARE(hub.initials(), QStringLiteral("BT"));

        await(hub.putProfile(ProfileRules::fieldBody("phone", "+225 07 11 22 33 44"), {}, "ApiException"));
        QTRY_COMPARE(hub.phone(), QStringLiteral("+2250711223344"));
        // Clearing the phone sends an empty text.
        await(hub.putProfile(ProfileRules::fieldBody("phone", ""), {}, "ApiException"));
        QCOMPARE(lastBody(server, "/users/me/profile"), (QJsonObject{{"phone", ""}}));
        QTRY_COMPARE(hub.phone(), QString());
        QVERIFY(hub.sections().first().toMap().value("tiles").toList().at(1).toMap().value("subtitle") ==
                QStringLiteral("Non renseigné"));
    }

    void aRefusedEditSaysWhyAndKeepsTheProfile() {
        ProfileHubModel hub;
        QTRY_COMPARE(hub.displayName(), QStringLiteral("Awa"));
        QSignalSpy snacks(Shell::instance(), &Shell::snackRequested);
        await(hub.putProfile(ProfileRules::fieldBody("email", "x"), {}, "ApiException"));
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks.first().at(0).toString(), QStringLiteral("Erreur : (400): Adresse email invalide"));
        QCOMPARE(snacks.first().at(3).toString(), QStringLiteral("error"));
        QCOMPARE(hub.email(), email);
        QCOMPARE(server.requests("/auth/me").size(), 2); // the profile and the admin flag, not again
    }

    // A session resumed while the back end is out of reach: the hub shows
    // the account as last read, not "Utilisateur" and empty lines.
    void theLastAccountReadShowsWhileTheBackEndIsOut() {
        {
            ProfileHubModel hub;
            QTRY_COMPARE(hub.displayName(), QStringLiteral("Awa"));
        }
        // Let go with the screen, as when the profile is opened anew.
        QTRY_VERIFY(!container->existing(profileProvider));
        ApiConfig::setBaseUrl(deadApiBase());
        const auto online = qScopeGuard([this] { ApiConfig::setBaseUrl(server.apiBase()); });
        ProfileHubModel hub;
        QTRY_COMPARE(hub.displayName(), QStringLiteral("Awa"));
        QCOMPARE(hub.initials(), QStringLiteral("A"));
        QCOMPARE(hub.email(), email);
    }

    void passwordChange() {
        ProfileHubModel hub;
        QSignalSpy snacks(Shell::instance(), &Shell::snackRequested);

        // A trailing blank is a different password: refused here, nothing sent.
        await(hub.submitPassword(kPassword, "nouveau1", "nouveau1 "));
        QCOMPARE(snacks.takeFirst().at(0).toString(),
                 QStringLiteral("Les mots de passe ne correspondent pas"));
        QVERIFY(server.requests("/auth/change-password").isEmpty());

        // A refusal is shown; the session goes on (no renewal, no sign-out).
        await(hub.submitPassword("pas le bon", "nouveau1", "nouveau1"));
        QCOMPARE(snacks.takeFirst().at(0).toString(),
                 QStringLiteral("Erreur : (400): Mot de passe actuel incorrect"));
        QVERIFY(server.requests("/auth/refresh").isEmpty());
        QVERIFY(await(TokenStorage::getAccess()).has_value());

        // Another device signed in with the old password loses its session.
        const QString otherAccess = server.signIn(email, kPassword);
        QCOMPARE(server.call("GET", "/auth/me", {}, otherAccess).status, 200);
        await(hub.submitPassword(kPassword, " nouveau1", " nouveau1"));
        const QList<QVariant> done = snacks.takeFirst();
        QCOMPARE(done.at(0).toString(), QStringLiteral("Mot de passe modifié avec succès"));
        QCOMPARE(done.at(3).toString(), QStringLiteral("success"));
        // The log masks passwords: what was sent shows in what now signs in.
        QCOMPARE(lastBody(server, "/auth/change-password").keys(),
                 (QStringList{"currentPassword", "newPassword"}));
        QVERIFY(!server.signIn(email, QStringLiteral(" nouveau1")).isEmpty());
        QCOMPARE(server.call("GET", "/auth/me", {}, otherAccess).status, 401);
        QCOMPARE(server.call("GET", "/auth/me", {}, account.access).status, 200);
    }

    // The order: the back end hears of it while the tokens are still there,
    // then tokens and session preferences go, then the registers close, then
    // the sign-in screen; the device's keys and the account's device-only
    // records stay, its open orders (an older version's text, moved to
    // records when read) included.
    void signOutOrderAndWhatSurvives() {
        FakePreferences *prefs = FakePreferences::install();
        const QString ns = Preferences::instance().storageKey(QStringLiteral("x")).chopped(1);
        prefs->seed("app_theme_dark", false);
        prefs->seed("stay_connected", true);
        prefs->seed("onboarding_premiers_pas_masque", true);
        prefs->seed(ns + "current_user", "{\"firstName\":\"Awa\"}");
        prefs->seed(ns + "offline_write_queue", "[]");
        prefs->seed(ns + "pos_caisses", "[{\"id\":\"default\",\"nom\":\"Caisse principale\"}]");
        prefs->seed(ns + "pos_sync_historique_migre", true);
        prefs->seed(ns + "pos_ids_vente_reserves", "1784000000000");
        prefs->seed(
            ns + "pos_sessions_en_cours",
            R"([{"caisse":{"id":"default","nom":"Caisse principale","createdAt":"2026-07-14T09:00:00.000"},)"
            R"("tickets":[{"label":"Commande 1","lignes":[{"produit":{"id":"p","nom":"Jus","prix":500},"quantite":1}]}]}])");
        await(PosSessions::instance()->load());
        PosSessions::instance()->setConnecte(true);
        QCOMPARE(PosSessions::instance()->openCount(), 1);

        // The logout answer is held back: nothing is cleared before it comes.
        server.script("POST", "/auth/logout", 200, QJsonObject{}, 1, 600);
        bool ended = false;
        auto run = [&]() -> QCoro::Task<void> {
            const std::function<bool()> shown = [] { return true; };
            co_await signOut(container.get(), shown);
            ended = true;
        };
        auto task = run();
        QTRY_COMPARE(server.requests("/auth/logout").size(), 1);
        QVERIFY(server.requests("/auth/logout").first().value("authorization").toBool());
        QVERIFY(!ended);
        QVERIFY(await(TokenStorage::getAccess()).has_value());
        QCOMPARE(PosSessions::instance()->openCount(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(ended, 10000);

        QVERIFY(!await(TokenStorage::getAccess()).has_value());
        QVERIFY(!await(TokenStorage::getRefresh()).has_value());
        QCOMPARE(PosSessions::instance()->openCount(), 0);
        QVERIFY(!PosSessions::instance()->connecte());
        QCOMPARE(Navigator::instance()->lastRequest(), QStringLiteral("replaceAll:LoginScreen"));
        QCOMPARE(Preferences::instance().account(), QString());

        QCOMPARE(prefs->stored("app_theme_dark"), QVariant(false));
        QCOMPARE(prefs->stored("stay_connected"), QVariant(true));
        QCOMPARE(prefs->stored("onboarding_premiers_pas_masque"), QVariant(true));
        QVERIFY(prefs->stored().contains(ns + "offline_write_queue"));
        QVERIFY(prefs->stored().contains(ns + "pos_caisses"));
        QCOMPARE(prefs->stored(ns + "pos_sync_historique_migre"), QVariant(true));
        QCOMPARE(prefs->stored(ns + "pos_ids_vente_reserves"), QVariant("1784000000000"));
        QVERIFY(!prefs->stored().contains(ns + "current_user"));
        QVERIFY(!prefs->stored().contains(ns + "pos_sessions_en_cours"));
        QCOMPARE(prefs->records(ns + "pos_sessions_en_cours").size(), 1);
        QVERIFY(!prefs->stored().contains("session_account"));
    }

    // However the session ends, a bar's open tab outlives it: the registers
    // close and the bubble goes off, another account signing in on the
    // device finds none, and the account finds it again at its next sign-in.
    void openOrdersStayWithTheirAccount_data() {
        QTest::addColumn<bool>("refusedRenewal");
        QTest::newRow("sign-out") << false;
        QTest::newRow("refused renewal") << true;
    }
    void openOrdersStayWithTheirAccount() {
        QFETCH(bool, refusedRenewal);
        PosSessions *registry = PosSessions::instance();
        const Caisse bar{QStringLiteral("bar"), QStringLiteral("Bar"), QDateTime::currentDateTime()};
        const Produit biere{
            QStringLiteral("b1"), QStringLiteral("Bière"), CategorieProduit::boisson, 1000, {}, {}};
        registry->ouvrir(bar, std::nullopt)->selection().ajouter(biere);
        registry->fermer(bar.id);
        registry->setConnecte(true);
        QCOMPARE(registry->bulle().size(), 1);

        if (refusedRenewal) {
            Startup::installSessionExpiredHook();
            server.expireAccessTokens();
            server.script("POST", "/auth/refresh", 401, QJsonObject{{"message", "Session invalide"}});
            QVERIFY_THROWS_EXCEPTION(
                ApiException, await(container->notifier<ApiClient>()->get(QStringLiteral("/auth/me"))));
        } else {
            await(signOut(container.get(), [] { return true; }));
        }
        QTRY_VERIFY(!registry->connecte());
        QCOMPARE(registry->openCount(), 0);
        QVERIFY(registry->bulle().isEmpty());

        const TestServer::Account other = server.registerAccount(
            QStringLiteral("autre%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch()), kPassword);
        await(Session::begin(other.access, other.refresh, other.id));
        QCOMPARE(await(registry->nombreCommandesOuvertes()), 0);
        QCOMPARE(registry->openCount(), 0);
        await(signOut(container.get(), [] { return true; }));

        await(AuthFlows::signIn(container.get(), email, kPassword));
        QTRY_COMPARE(registry->openCount(), 1);
        QCOMPARE(registry->session(bar.id)->selection().quantiteDe(biere.id), 1);
        QCOMPARE(registry->bulle().size(), 1);
    }

    // The organisation's logo is kept for the whole run: it must not outlive
    // the session, nor show one organisation's logo to the next account.
    void brandingFollowsTheSession() {
        await(saveOrgLogo(container.get(), QStringLiteral("https://img.example/a.png")));
        currentOrgLogoUrl(container.get());
        QTRY_COMPARE(currentOrgLogoUrl(container.get()), QStringLiteral("https://img.example/a.png"));

        await(signOut(container.get(), [] { return false; }));
        QTRY_COMPARE(currentOrgLogoUrl(container.get()), QString());

        // Another owner signs in on the same run: their organisation has no logo.
        server.reset();
        const TestServer::Account other = server.registerAccount(
            QStringLiteral("autre%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch()), kPassword);
        await(Session::begin(other.access, other.refresh, other.id));
        QTRY_COMPARE(server.requests("/organization/branding").size(), 1);
        QVERIFY(server.requests("/organization/branding").first().value("authorization").toBool());
        QCOMPARE(currentOrgLogoUrl(container.get()), QString());
    }

    void signOutEndsTheBackEndSession() {
        Navigator::instance()->replace(QStringLiteral("MainScreen"));
        await(signOut(container.get(), [] { return false; }));
        QCOMPARE(server.call("GET", "/auth/me", {}, account.access).status, 401);
        QVERIFY(!await(TokenStorage::getAccess()).has_value());
        // The screen that asked is gone: the navigation is left alone.
        QCOMPARE(Navigator::instance()->lastRequest(), QStringLiteral("replace:MainScreen"));
    }

    // A sign-out ends its session on the back end however its access token
    // stands. One the back end cannot hear now is told at the next
    // connection, its refresh token waiting in the secret store alone.
    void signOutEndsTheSessionHoweverItsTokenStands_data() {
        QTest::addColumn<QString>("backEnd");
        QTest::newRow("answering") << "answering";
        QTest::newRow("access token expired") << "access expired";
        QTest::newRow("out of reach, told at the next connection") << "unreachable";
        QTest::newRow("failing, told at the next connection") << "failing";
    }
    void signOutEndsTheSessionHoweverItsTokenStands() {
        QFETCH(QString, backEnd);
        const bool later = backEnd == u"unreachable" || backEnd == u"failing";
        FakePreferences *prefs = FakePreferences::install();
        FakeSecureStorage *secrets = FakeSecureStorage::install();
        secrets->values.insert(QStringLiteral("access_token"), account.access);
        secrets->values.insert(QStringLiteral("refresh_token"), account.refresh);
        QSignalSpy sent(container->notifier<SignOuts>(), &SignOuts::sent);
        if (backEnd == u"access expired")
            server.expireAccessTokens();
        else if (backEnd == u"unreachable")
            ApiConfig::setBaseUrl(deadApiBase());
        else if (backEnd == u"failing")
            server.script("POST", "/auth/logout", 503, QJsonObject{{"message", "Panne"}});
        await(signOut(container.get(), [] { return false; }));
        ApiConfig::setBaseUrl(server.apiBase());
        QVERIFY(!await(TokenStorage::getAccess()).has_value());
        const auto renews = [this] {
            return server.call("POST", "/auth/refresh", {{"refreshToken", account.refresh}}).status == 200;
        };
        if (!later) {
            QVERIFY(!renews());
            QVERIFY(!secrets->values.contains(QStringLiteral("sign_outs_to_send")));
            QVERIFY(!prefs->stored().contains(QStringLiteral("sign_out_waiting")));
            return;
        }
        // Kept for later as a secret: in the secret store, nowhere in the
        // preferences, the device only marking that one waits.
        QCOMPARE(server.call("GET", "/auth/me", {}, account.access).status, 200);
        QVERIFY(secrets->values.value(QStringLiteral("sign_outs_to_send")).contains(account.refresh));
        QCOMPARE(prefs->stored(QStringLiteral("sign_out_waiting")), QVariant(true));
        const QVariantMap stored = prefs->stored();
        for (auto it = stored.begin(); it != stored.end(); ++it)
            QVERIFY2(!it.value().toString().contains(account.refresh), qPrintable(it.key()));
        for (const QString &list : prefs->recordLists())
            QVERIFY2(!prefs->records(list).join(QString()).contains(account.refresh), qPrintable(list));

        // The next connection: the back end answers the next sign-in.
        await(AuthFlows::signIn(container.get(), email, kPassword));
        QTRY_VERIFY(!sent.isEmpty());
        QVERIFY(!renews());
        QCOMPARE(server.call("GET", "/auth/me", {}, account.access).status, 401);
        QVERIFY(!secrets->values.contains(QStringLiteral("sign_outs_to_send")));
        QVERIFY(!prefs->stored().contains(QStringLiteral("sign_out_waiting")));
        // The session signed in meanwhile goes on.
        QCOMPARE(await(container->notifier<ApiClient>()->get(QStringLiteral("/auth/me"))).toObject().value("email").toString(),
                 email);
    }

    void signOutWithoutTheBackEnd_data() {
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<int>("status");
        QTest::newRow("unreachable") << true << 0;
        QTest::newRow("refused") << false << 500;
        QTest::newRow("unauthorised") << false << 401;
    }
    void signOutWithoutTheBackEnd() {
        QFETCH(bool, unreachable);
        QFETCH(int, status);
        FakePreferences *prefs = FakePreferences::install();
        prefs->seed("app_theme_dark", false);
        if (unreachable)
            ApiConfig::setBaseUrl(deadApiBase());
        else
            server.script("POST", "/auth/logout", status, QJsonObject{{"message", "Panne"}});
        Navigator::instance()->replace(QStringLiteral("MainScreen"));
        await(signOut(container.get(), [] { return true; }));
        QVERIFY(!await(TokenStorage::getAccess()).has_value());
        QCOMPARE(prefs->stored("app_theme_dark"), QVariant(false));
        QCOMPARE(Navigator::instance()->lastRequest(), QStringLiteral("replaceAll:LoginScreen"));
        // A 401 to "/auth/" renews no token of the client's own: only a
        // sign-out refused as expired renews its session once, to end it.
        QCOMPARE(server.requests("/auth/refresh").size(), status == 401 ? 1 : 0);
    }
};

QTEST_MAIN(ProfileHubTest)
#include "tst_profile_hub.moc"
