#include <QJsonObject>
#include <QQuickView>
#include <QTest>

#include "await.h"
#include "core/api/api_client.h"
#include "core/api/token_storage.h"
#include "core/navigation/navigator.h"
#include "core/offline/offline_queue.h"
#include "core/providers/provider_container.h"
#include "core/session/impersonation.h"
#include "core/session/view_only.h"
#include "core/storage/preferences.h"
#include "fake_plugins.h"
#include "kit_looks.h"
#include "screen_test.h"
#include "test_server.h"

// A platform administrator views the app as another user and comes back:
// the back end sees that user (renewals included, with that user's own
// refresh token), the user's answers and queued writes stay in its own
// space, the bar comes back after a restart, and a view started from a
// view still comes back to the administrator.
class AdminViewingTest : public ScreenTest {
    Q_OBJECT
  public:
    AdminViewingTest() : ScreenTest(QStringLiteral("viewing")) {}

  private:
    TestServer::Account first;
    TestServer::Account second;

    static QString meId() {
        ApiClient api;
        return await(api.get(QStringLiteral("/auth/me"))).toObject().value("id").toString();
    }

    ImpersonationNotifier *notifier() const {
        return ProviderContainer::current()->notifier<ImpersonationNotifier>();
    }

    ImpersonationService::Grant grantFor(const TestServer::Account &account) {
        const QString admin = server.signIn(ownerEmail, kPassword);
        const QJsonObject answer =
            server.call("POST", "/admin/impersonate/" + account.id, {}, admin).body.toObject();
        ImpersonationService::Grant grant;
        grant.access = answer.value("accessToken").toString();
        grant.refresh = answer.value("refreshToken").toString();
        grant.accountId = account.id;
        return grant;
    }

    // The program stopped and started again on the same device.
    void restart() {
        ui.reset();
        view.reset();
        const QHash<QString, QString> kept = secrets->values;
        secrets = FakeSecureStorage::install();
        secrets->values = kept;
        QVERIFY2(openApp(QStringLiteral("mainScreen")), qPrintable(failure));
    }

    void quit() {
        QTRY_VERIFY(shown(QStringLiteral("quitImpersonationButton")));
        // The app's own button, not the stock capitals.
        QVERIFY(KitLooks::kitButton(ui->anyItem(QStringLiteral("quitImpersonationButton"))));
        ui->click(QStringLiteral("quitImpersonationButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!shown(QStringLiteral("impersonationBar")), 10000);
    }

  private slots:
    void initTestCase() {
        QVERIFY2(startServer(), qPrintable(failure));
        QVERIFY2(registerOwner(), qPrintable(failure));
        QCOMPARE(server.call("POST", "/_test/admin/platform-admin", {{"email", ownerEmail}}).status, 200);
        first = server.registerAccount(QStringLiteral("cible.vue@zelka.test"));
        second = server.registerAccount(QStringLiteral("seconde.vue@zelka.test"));
        QVERIFY(!first.id.isEmpty() && !second.id.isEmpty());
        keepOwnerSignedIn();
        QVERIFY2(openApp(QStringLiteral("mainScreen")), qPrintable(failure));
    }

    // Every function starts on the main screen, no page above it and no
    // dialog open, however the one before ended.
    void init() { QVERIFY2(backTo(QStringLiteral("mainScreen")), qPrintable(failure)); }

    void viewFromTheUserSearchAndBack() {
        Navigator::instance()->push(QStringLiteral("AdminUsersScreen"));
        QTRY_VERIFY(shown(QStringLiteral("userSearchField")));
        // Clicked once the page has slid in, not on its way.
        QTRY_VERIFY(!ui->found(QStringLiteral("navigator"))->property("busy").toBool());
        setField(QStringLiteral("userSearchField"), QStringLiteral("cible.vue"));
        ui->click(QStringLiteral("userSearchButton"));
        QTRY_VERIFY_WITH_TIMEOUT(ui->anyItem(QStringLiteral("userCard_0")), 10000);
        ui->click(QStringLiteral("viewAsButton"));
        QTRY_VERIFY(shown(QStringLiteral("confirmButton")));
        ui->tap(QStringLiteral("confirmButton"));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("impersonationBar")), 10000);
        QTRY_VERIFY(shown(QStringLiteral("mainScreen")));

        QCOMPARE(meId(), first.id);
        QCOMPARE(Preferences::instance().account(), first.id);
        QCOMPARE(secrets->values.value("admin_stash_access"), owner.access);

        // What is cached meanwhile is the viewed user's own.
        ApiClient api;
        await(api.getCached(QStringLiteral("/organization/sectors")));
        const QString cacheKey = QStringLiteral("apicache_/organization/sectors");
        QVERIFY(await(Preferences::instance().valueFor(first.id, cacheKey)).isValid());
        // A view changes nothing in the user's name: a write is refused on
        // the device, offline too, and never kept for the user's next session.
        network->setTypes({});
        auto *queue = ProviderContainer::current()->notifier<OfflineQueue>();
        const QJsonObject body{{"type", "ENTREE"}, {"montant", 5000}};
        QVERIFY_THROWS_EXCEPTION(ViewOnlyRefusal,
                                 await(queue->sendOrQueue(QStringLiteral("/vovad/finance/transactions"), body,
                                                          QStringLiteral("finance"), QStringLiteral("Entrée"))));
        QCOMPARE(queue->property("count").toInt(), 0);
        network->setTypes({QStringLiteral("wifi")});

        // Renewed with the viewed user's own refresh token: still that user.
        server.expireAccessTokens();
        QCOMPARE(meId(), first.id);

        quit();
        QCOMPARE(meId(), owner.id);
        QCOMPARE(Preferences::instance().account(), owner.id);
        QVERIFY(!await(Preferences::instance().valueFor(owner.id, cacheKey)).isValid());
        QVERIFY(!secrets->values.contains("admin_stash_access"));
        QVERIFY(!secrets->values.contains("admin_stash_refresh"));
        // The write went in nobody's books: neither the viewed user's nor the
        // administrator's.
        const QJsonArray own =
            server.call("GET", "/vovad/finance/transactions", {}, server.signIn(ownerEmail)).body.toArray();
        QVERIFY(own.isEmpty());
        const QJsonArray viewed =
            server.call("GET", "/vovad/finance/transactions", {}, server.signIn(QStringLiteral("cible.vue@zelka.test")))
                .body.toArray();
        QVERIFY(viewed.isEmpty());
        QTRY_VERIFY(shown(QStringLiteral("mainScreen")));
    }

    void restartAndNestedStart() {
        const QString adminAccess = await(TokenStorage::getAccess()).value_or(QString());
        await(notifier()->start(grantFor(first), QStringLiteral("Première Cible")));
        // A view started from a view keeps the administrator's tokens aside,
        // never the first viewed user's.
        await(notifier()->start(grantFor(second), QStringLiteral("Seconde Cible")));
        QCOMPARE(secrets->values.value("admin_stash_access"), adminAccess);
        QCOMPARE(meId(), second.id);

        restart();
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("impersonationBar")), 10000);
        QTRY_VERIFY(ui->showsText(QStringLiteral("Vous voyez comme Seconde Cible")));
        QCOMPARE(meId(), second.id);
        grabThemes(QStringLiteral("bar-after-restart"));

        quit();
        QCOMPARE(meId(), owner.id);
        QCOMPARE(Preferences::instance().account(), owner.id);
        restart();
        QVERIFY(!shown(QStringLiteral("impersonationBar")));
        QCOMPARE(meId(), owner.id);
    }

    // Signing out during a view ends it all: the set-aside tokens go with
    // the session's.
    void signOutForgetsTheStash() {
        await(notifier()->start(grantFor(first), QStringLiteral("Première Cible")));
        QVERIFY(secrets->values.contains("admin_stash_access"));
        await(TokenStorage::clear());
        QVERIFY(!secrets->values.contains("admin_stash_access"));
        QVERIFY(!secrets->values.contains("admin_view_name"));
    }
};

QTEST_MAIN(AdminViewingTest)
#include "tst_admin_viewing.moc"
