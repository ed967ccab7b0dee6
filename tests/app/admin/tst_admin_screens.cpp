#include <QJsonArray>
#include <QJsonObject>
#include <QQuickView>
#include <QTest>
#include <QUrlQuery>

#include "await.h"
#include "core/navigation/navigator.h"
#include "fake_plugins.h"
#include "features/admin/data/admin_money.h"
#include "screen_test.h"
#include "test_server.h"

// The platform administrator's screens against the local back end: what
// each shows, what each sends, and their pictures at both widths and
// palettes.
class AdminScreensTest : public ScreenTest {
    Q_OBJECT
  public:
    AdminScreensTest() : ScreenTest(QStringLiteral("admin")) {}

  private:
    TestServer::Account member;
    QString memberEmail = QStringLiteral("membre.admin@zelka.test");

    void open(const QString &screen, const QString &shownName, const QVariantMap &properties = {}) {
        Navigator::instance()->replaceAll(QStringLiteral("MainScreen"));
        QTRY_VERIFY(shown(QStringLiteral("mainScreen")));
        Navigator::instance()->push(screen, properties);
        QTRY_VERIFY_WITH_TIMEOUT(shown(shownName), 10000);
        // Clicked once the page has slid in, not on its way.
        QTRY_VERIFY(!ui->found(QStringLiteral("navigator"))->property("busy").toBool());
    }

    QString adminToken() { return server.signIn(ownerEmail, kPassword); }

    QJsonObject settingOf(const QString &key) {
        const QJsonArray all = server.call("GET", "/admin/settings", {}, adminToken()).body.toArray();
        for (const QJsonValue &v : all)
            if (v.toObject().value("key").toString() == key)
                return v.toObject();
        return {};
    }

  private slots:
    void initTestCase() {
        QVERIFY2(startServer(), qPrintable(failure));
        QVERIFY2(registerOwner(), qPrintable(failure));
        QCOMPARE(server.call("POST", "/_test/admin/platform-admin", {{"email", ownerEmail}}).status, 200);
        member = server.registerAccount(memberEmail);
        QVERIFY(!member.id.isEmpty());
        keepOwnerSignedIn();
        QVERIFY2(openApp(QStringLiteral("mainScreen")), qPrintable(failure));
        retryAtOnce();
    }

    // Reached from the profile hub, and only there, while the back end says
    // the user administers the platform.
    void consoleFromTheProfileHub() {
        open(QStringLiteral("ProfileScreen"), QStringLiteral("profileScreen"));
        QTRY_VERIFY_WITH_TIMEOUT(ui->anyItem(QStringLiteral("tile_console")), 10000);
        open(QStringLiteral("AdminConsoleScreen"), QStringLiteral("adminConsoleScreen"));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("overviewCard_5")), 10000);
        QTRY_VERIFY(ui->anyItem(QStringLiteral("settingsGroup_0")));
        grabThemes(QStringLiteral("console"));
    }

    // A switch shows what the back end holds: it moves with the reloaded
    // list, and the deposits' warning with it.
    void settingSwitchFollowsTheBackEnd() {
        open(QStringLiteral("AdminConsoleScreen"), QStringLiteral("adminConsoleScreen"));
        // The rows are built again from each answer: looked up afresh each time.
        const auto toggle = [this]() -> QQuickItem * {
            QQuickItem *row = ui->anyItem(QStringLiteral("setting_acomptesPaused"));
            return row ? ui->anyItem(QStringLiteral("settingSwitch"), row) : nullptr;
        };
        const auto checked = [&toggle]() { return toggle() && toggle()->property("checked").toBool(); };
        const auto flip = [&toggle]() {
            QMetaObject::invokeMethod(toggle(), "toggle");
            QMetaObject::invokeMethod(toggle(), "toggled");
        };
        QTRY_VERIFY_WITH_TIMEOUT(toggle(), 10000);
        QVERIFY(!checked());
        flip();
        QTRY_COMPARE_WITH_TIMEOUT(settingOf("acomptesPaused").value("value").toString(), QStringLiteral("1"),
                                  10000);
        QTRY_VERIFY(checked());
        QTRY_VERIFY(shown(QStringLiteral("pausedWarning")));
        grabThemes(QStringLiteral("console-paused"));
        // Refused by the back end: the switch stays where the back end has it.
        server.script("PATCH", "/admin/settings/acomptesPaused", 500, QJsonObject{{"message", "Panne"}});
        flip();
        QTRY_VERIFY(ui->showsText(QStringLiteral("ApiException(500): Panne")));
        QTRY_VERIFY(checked());
        QCOMPARE(settingOf("acomptesPaused").value("value").toString(), QStringLiteral("1"));
    }

    void usersSearchAndSuspension() {
        open(QStringLiteral("AdminUsersScreen"), QStringLiteral("adminUsersScreen"));
        QVERIFY(shown(QStringLiteral("userSearchEmpty")));
        setField(QStringLiteral("userSearchField"), QStringLiteral(" m "));
        ui->click(QStringLiteral("userSearchButton"));
        QTRY_COMPARE(textOf(QStringLiteral("userSearchError")),
                     QStringLiteral("Saisissez au moins 2 caractères."));
        QVERIFY(server.requests(QStringLiteral("/admin/users")).isEmpty());
        setField(QStringLiteral("userSearchField"), QStringLiteral("membre.admin"));
        ui->click(QStringLiteral("userSearchButton"));
        QTRY_VERIFY_WITH_TIMEOUT(ui->anyItem(QStringLiteral("userCard_0")), 10000);
        QVERIFY(!shown(QStringLiteral("userSearchError")));
        grabThemes(QStringLiteral("users"));

        ui->click(QStringLiteral("activeButton"));
        QTRY_VERIFY(shown(QStringLiteral("confirmButton")));
        ui->tap(QStringLiteral("confirmButton"));
        QTRY_COMPARE(ui->anyFound(QStringLiteral("userStateBadge"))->property("text").toString(),
                     QStringLiteral("SUSPENDU"));
        QCOMPARE(
            server.call("POST", "/auth/app-login", {{"login", memberEmail}, {"password", kPassword}}).status,
            403);
        // The dialog gone and the desk free before the next change.
        QTRY_VERIFY(!shown(QStringLiteral("confirmButton")));
        QTRY_VERIFY(ui->anyFound(QStringLiteral("activeButton"))->isEnabled());
        ui->click(QStringLiteral("activeButton"));
        QTRY_VERIFY(shown(QStringLiteral("confirmButton")));
        ui->tap(QStringLiteral("confirmButton"));
        QTRY_COMPARE(ui->anyFound(QStringLiteral("userStateBadge"))->property("text").toString(),
                     QStringLiteral("ACTIF"));
    }

    void organisationsAndActivity() {
        open(QStringLiteral("AdminOrganizationsScreen"), QStringLiteral("adminOrganizationsScreen"));
        QTRY_VERIFY_WITH_TIMEOUT(ui->anyItem(QStringLiteral("orgCard_0")), 10000);
        grabThemes(QStringLiteral("organisations"));
        ui->click(QStringLiteral("orgCard_0"));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("orgSummary")), 10000);
        QTRY_VERIFY(ui->anyItem(QStringLiteral("memberCard_0")));
        grabThemes(QStringLiteral("organisation"));
        ui->click(QStringLiteral("orgActivityButton"));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("adminActivityScreen")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(ui->anyItem(QStringLiteral("logTile_0")), 10000);
        QVERIFY(ui->showsText(QStringLiteral("Création")));
        grabThemes(QStringLiteral("activity"));
        // One organisation's log, a page of 200 at most.
        const QList<QJsonObject> asked = server.requests(QStringLiteral("/admin/activity"));
        QVERIFY(!asked.isEmpty());
        const QJsonObject query = asked.last().value("query").toObject();
        QVERIFY(!query.value("orgId").toString().isEmpty());
        QCOMPARE(query.value("limit").toString(), QStringLiteral("200"));
    }

    void accessRequests() {
        server.call("POST", "/_test/admin/access-requests",
                    {{"name", "Awa Koné"},
                     {"email", "awa@x.ci"},
                     {"phone", "07 08 09 10 11"},
                     {"message", "Pour mon maquis"}});
        server.call("POST", "/_test/admin/access-requests", {{"name", "Yao"}, {"status", "added"}});
        open(QStringLiteral("AdminBetaScreen"), QStringLiteral("adminBetaScreen"));
        QTRY_VERIFY_WITH_TIMEOUT(ui->anyItem(QStringLiteral("requestCard_1")), 10000);
        grabThemes(QStringLiteral("access-requests"));
        QQuickItem *card = ui->anyItem(QStringLiteral("requestCard_0"));
        QMetaObject::invokeMethod(ui->anyItem(QStringLiteral("requestMenuButton"), card), "clicked");
        QTRY_VERIFY(shown(QStringLiteral("markContacted")));
        ui->tap(QStringLiteral("markContacted"));
        QTRY_VERIFY_WITH_TIMEOUT(ui->showsText(QStringLiteral("Contacté")), 10000);
        const QJsonObject list = server.call("GET", "/admin/beta-access", {}, adminToken()).body.toObject();
        QCOMPARE(list.value("items").toArray().first().toObject().value("status").toString(),
                 QStringLiteral("contacted"));
    }

    // The owner's withdrawal of the wallet's test credits: on the
    // administrator's list it says so before it is marked paid, and the back
    // end is told it was a simulation.
    void simulatedWithdrawal() {
        QCOMPARE(server
                     .call("PUT", "/organization/payout",
                           {{"payoutMethod", "WAVE"}, {"payoutNumber", "0708091011"}}, token)
                     .status,
                 200);
        QCOMPARE(server.call("POST", "/vovad/wallet/simulate-credit", {{"montant", 20000}}, token).status,
                 201);
        QCOMPARE(server.call("POST", "/vovad/wallet/payout", {}, token).status, 201);
        open(QStringLiteral("WalletAdminScreen"), QStringLiteral("walletAdminScreen"));
        QTRY_VERIFY_WITH_TIMEOUT(ui->anyItem(QStringLiteral("payoutCard_0")), 10000);
        QTRY_VERIFY(shown(QStringLiteral("commissionCard")));
        QVERIFY(textOf(QStringLiteral("payoutRequested")).endsWith(QStringLiteral(" · SIMULATION")));
        grabThemes(QStringLiteral("wallet-admin"));
        ui->click(QStringLiteral("payoutPaidButton"));
        QTRY_VERIFY(shown(QStringLiteral("simulationWarning")));
        QCOMPARE(textOf(QStringLiteral("payoutPaidConfirm")), QStringLiteral("Confirmer (simulation)"));
        setField(QStringLiteral("payoutRefField"), QStringLiteral("  TEST-1 "));
        ui->tap(QStringLiteral("payoutPaidConfirm"));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("payoutsEmpty")), 10000);
        QCOMPARE(server.requestBodies("PATCH", "/paid").size(), 1); // sent once
        QCOMPARE(server.lastBody("PATCH", "/paid"), (QJsonObject{{"ref", "TEST-1"}, {"simulation", true}}));
    }

    // A second press while the first call runs sends nothing: one request
    // reaches the back end, and the desk is free again once it answered.
    void moneyActionsSendOnce() {
        server.call("PUT", "/organization/payout", {{"payoutMethod", "CASH"}}, token);
        QCOMPARE(server.call("POST", "/_test/wallet/credit", {{"montant", 5000}}, token).status, 201);
        const QString id =
            server.call("POST", "/vovad/wallet/payout", {}, token).body.toObject().value("id").toString();
        QVERIFY(!id.isEmpty());
        AdminMoneyDesk desk;
        desk.markPaid(id, QString(), false);
        QVERIFY(desk.busy());
        desk.markPaid(id, QString(), false);
        desk.markFailed(id, QString());
        QTRY_VERIFY_WITH_TIMEOUT(!desk.busy(), 10000);
        QCOMPARE(server.requestBodies("PATCH", "/payouts/" + id + "/paid").size(), 1);
        QCOMPARE(server.requestBodies("PATCH", "/payouts/" + id + "/failed").size(), 0);
    }

    // The deposits show the receiving account the owner set for the wallet.
    void depositsToPayOut() {
        server.call("PUT", "/organization/payout",
                    {{"payoutMethod", "MTN_MOMO"}, {"payoutNumber", "0505050505"}}, token);
        server.call(
            "POST", "/_test/booking-links/deposits",
            {{"amount", 30000}, {"status", "RELEASED"}, {"clientNom", "Awa"}, {"reference", "VUZ-2026-7"}},
            token);
        server.call("POST", "/_test/booking-links/deposits", {{"amount", 10000}, {"clientNom", "Yao"}},
                    token);
        open(QStringLiteral("MontantsAReverserScreen"), QStringLiteral("montantsAReverserScreen"));
        QTRY_VERIFY_WITH_TIMEOUT(ui->anyItem(QStringLiteral("deposit_reverser_0")), 10000);
        QVERIFY(ui->anyItem(QStringLiteral("deposit_attente_0")));
        QVERIFY(ui->showsText(QStringLiteral("MTN Money · 0505050505")));
        grabThemes(QStringLiteral("deposits"));
        ui->click(QStringLiteral("reverseButton"));
        QTRY_VERIFY(shown(QStringLiteral("confirmButton")));
        ui->tap(QStringLiteral("confirmButton"));
        QTRY_VERIFY_WITH_TIMEOUT(ui->anyItem(QStringLiteral("deposit_reverse_0")), 10000);
        QVERIFY(!shown(QStringLiteral("groupReverser")));
        QVERIFY(textOf(QStringLiteral("totalReverse")).contains(QStringLiteral("30")));
    }

    void landingTexts() {
        open(QStringLiteral("AdminLandingScreen"), QStringLiteral("adminLandingScreen"));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("landingSaveButton")), 10000);
        grabThemes(QStringLiteral("landing"));
        setField(QStringLiteral("landingLine_heroTitle"), QStringLiteral("  Votre maquis en main  "));
        ui->click(QStringLiteral("landingSaveButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!server.requestBodies("PUT", "/admin/landing").isEmpty(), 10000);
        const QJsonObject content = server.lastBody("PUT", "/admin/landing").value("content").toObject();
        QCOMPARE(content.value("heroTitle").toString(), QStringLiteral("Votre maquis en main"));
        QCOMPARE(content.size(), 6); // every text, changed or not
        // The field keeps what was typed.
        QTRY_COMPARE(textOf(QStringLiteral("landingLine_heroTitle")),
                     QStringLiteral("  Votre maquis en main  "));
    }
};

QTEST_MAIN(AdminScreensTest)
#include "tst_admin_screens.moc"
