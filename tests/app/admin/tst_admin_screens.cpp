/*
 * Drives the real screens in a window while a local test server plays the back end: a slot opens a
 * page, presses its buttons, waits for what should show, then asks the server what it was sent and
 * what it now holds. The server, the accounts and the app are set up once and shared by all slots.
 * Answers arrive through the event loop, so results are awaited with the QTRY macros. A check that
 * something is absent comes after a wait for something that proves the answer has arrived;
 * otherwise it would pass too early.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickView>
#include <QTest>
#include <QUrlQuery>

#include "await.h"
#include "core/navigation/navigator.h"
#include "core/providers/provider_container.h"
#include "fake_plugins.h"
#include "features/admin/data/admin_money.h"
#include "kit_looks.h"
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
    // A second account, the one that gets suspended. The owner, who is the administrator signed in
    // to the app, cannot serve for this, as the test needs that session to lift the suspension
    // again.
    TestServer::Account member;
    QString memberEmail = QStringLiteral("membre.admin@zelka.test");

    // Goes back to the main screen before pushing, so the page asked for is built anew on a known
    // stack, even when the same page was open before. The first name is the one the navigator
    // knows, the second the object name looked for in the window. Longer waits leave the page time
    // to read from the server.
    void open(const QString &screen, const QString &shownName, const QVariantMap &properties = {}) {
        Navigator::instance()->replaceAll(QStringLiteral("MainScreen"));
        QTRY_VERIFY(shown(QStringLiteral("mainScreen")));
        Navigator::instance()->push(screen, properties);
        QTRY_VERIFY_WITH_TIMEOUT(shown(shownName), 10000);
        // Clicked once the page has slid in, not on its way.
        QTRY_VERIFY(!ui->found(QStringLiteral("navigator"))->property("busy").toBool());
    }

    // Signed in once: every sign-in is a line of the organisation's activity,
    // and a wait that asks again and again would bury its creation under them.
    QString adminToken() {
        if (m_adminToken.isEmpty())
            m_adminToken = server.signIn(ownerEmail, kPassword);
        return m_adminToken;
    }
    // Empty until adminToken() is first called, then kept for the rest of the run.
    QString m_adminToken;

    // Asks the server directly, past the app, so it tells what is really stored and not what the
    // screen believes. An unknown key gives an empty object, whose value reads as an empty string,
    // so the comparison fails instead of crashing.
    QJsonObject settingOf(const QString &key) {
        const QJsonArray all = server.call("GET", "/admin/settings", {}, adminToken()).body.toArray();
        for (const QJsonValue &v : all)
            if (v.toObject().value("key").toString() == key)
                return v.toObject();
        return {};
    }

  private slots:
    // The order matters: the server must run before accounts can be made, the owner must exist
    // before becoming administrator, and both the role and the session must be in place before the
    // app opens, since it is expected to land on the main screen and not on a sign-in page.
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

    // Every function starts with no dialog or sheet open and the window as
    // it was made, however the one before ended; each opens its page anew.
    void init() { QVERIFY2(backTo(), qPrintable(failure)); }

    // Reached from the profile hub, and only there, while the back end says
    // the user administers the platform.
    void consoleFromTheProfileHub() {
        open(QStringLiteral("ProfileScreen"), QStringLiteral("profileScreen"));
        // The tile alone is checked here; the console itself is then opened by name through
        // open(), like the other pages.
        QTRY_VERIFY_WITH_TIMEOUT(ui->anyItem(QStringLiteral("tile_console")), 10000);
        open(QStringLiteral("AdminConsoleScreen"), QStringLiteral("adminConsoleScreen"));
        // Cards are numbered from 0, so this waits for the sixth.
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("overviewCard_5")), 10000);
        QTRY_VERIFY(ui->anyItem(QStringLiteral("settingsGroup_0")));
        // The minimum withdrawal reads as every amount, by thousands.
        QTRY_VERIFY(ui->anyText(QStringLiteral("Retrait minimum (FCFA)")));
        QTRY_VERIFY(ui->anyText(QStringLiteral("5\u202F000")));
        // Comes after the wait for the formatted amount on purpose: before the settings are
        // loaded, the raw text would be absent anyway.
        QVERIFY(!ui->anyText(QStringLiteral("5000")));
        grabThemes(QStringLiteral("console"));
    }

    // A switch shows what the back end holds: it moves with the reloaded
    // list, and the deposits' warning with it.
    void settingSwitchFollowsTheBackEnd() {
        open(QStringLiteral("AdminConsoleScreen"), QStringLiteral("adminConsoleScreen"));
        // The rows are built again from each answer: looked up afresh each time.
        const auto toggle = [this]() -> QQuickItem * {
            QQuickItem *row = ui->anyItem(QStringLiteral("setting_acomptesPaused"));
            // Null while the rows are being rebuilt. checked() takes that as "off", and the wait
            // before the first flip makes sure there is a switch to call.
            return row ? ui->anyItem(QStringLiteral("settingSwitch"), row) : nullptr;
        };
        const auto checked = [&toggle]() { return toggle() && toggle()->property("checked").toBool(); };
        // Qt Quick Controls emit toggled only when the user presses, not when toggle() is called,
        // so the signal is sent by hand after the change of state.
        const auto flip = [&toggle]() {
            QMetaObject::invokeMethod(toggle(), "toggle");
            QMetaObject::invokeMethod(toggle(), "toggled");
        };
        QTRY_VERIFY_WITH_TIMEOUT(toggle(), 10000);
        // The setting must start off, or the first flip would lift the pause instead of setting
        // it.
        QVERIFY(!checked());
        flip();
        // First the server must hold the new value, then the switch and the warning must follow.
        // Checking the switch alone would prove little, as flip() has already moved it.
        QTRY_COMPARE_WITH_TIMEOUT(settingOf("acomptesPaused").value("value").toString(), QStringLiteral("1"),
                                  10000);
        QTRY_VERIFY(checked());
        QTRY_VERIFY(shown(QStringLiteral("pausedWarning")));
        grabThemes(QStringLiteral("console-paused"));
        // Refused by the back end: the switch stays where the back end has it.
        server.script("PATCH", "/admin/settings/acomptesPaused", 500, QJsonObject{{"message", "Panne"}});
        flip();
        // The switch was on before this flip, so the check after it means something only once the
        // refusal has been shown.
        QTRY_VERIFY(ui->showsText(QStringLiteral("ApiException(500): Panne")));
        QTRY_VERIFY(checked());
        QCOMPARE(settingOf("acomptesPaused").value("value").toString(), QStringLiteral("1"));
    }

    // A setting that is not a switch is changed in the app's own question
    // dialog: "Annuler" sends nothing, "Enregistrer" the trimmed value.
    void settingValueEdited() {
        open(QStringLiteral("AdminConsoleScreen"), QStringLiteral("adminConsoleScreen"));
        // Opens the dialog, for the cancelled and for the saved round. The row is looked up again
        // each time because saving reloads the list. The wait for a still button keeps the later
        // tap from landing beside one that is moving.
        const auto edit = [this]() {
            QQuickItem *row = ui->anyItem(QStringLiteral("setting_supportWhatsapp"));
            QVERIFY(row);
            QMetaObject::invokeMethod(ui->anyItem(QStringLiteral("settingEdit"), row), "clicked");
            QTRY_VERIFY(shown(QStringLiteral("settingValueField")));
            QVERIFY(ui->waitUntilStill(QStringLiteral("settingSaveButton")));
        };
        QTRY_VERIFY_WITH_TIMEOUT(ui->anyItem(QStringLiteral("setting_supportWhatsapp")), 10000);
        edit();
        QCOMPARE(textOf(QStringLiteral("confirmTitle")), QStringLiteral("Numéro WhatsApp du support"));
        for (const char *name : {"settingSaveButton", "settingCancelButton"})
            QVERIFY2(KitLooks::kitButton(ui->anyItem(QString::fromLatin1(name))), name);
        grabThemes(QStringLiteral("console-setting-dialog"));
        setField(QStringLiteral("settingValueField"), QStringLiteral("0101010101"));
        ui->tap(QStringLiteral("settingCancelButton"));
        QTRY_VERIFY(!shown(QStringLiteral("settingValueField")));
        // Asked only once the dialog has closed, when a request caused by the button would already
        // have been made.
        QVERIFY(server.requestBodies("PATCH", "/admin/settings/supportWhatsapp").isEmpty());

        edit();
        // The blanks on both sides are there to be trimmed: the row and the server must both end
        // up with the ten digits alone.
        setField(QStringLiteral("settingValueField"), QStringLiteral(" 0707070707 "));
        ui->tap(QStringLiteral("settingSaveButton"));
        // The row shows the value read back; the back end holds it, sent once.
        QTRY_VERIFY_WITH_TIMEOUT(ui->anyText(QStringLiteral("0707070707")), 10000);
        QTRY_VERIFY(!shown(QStringLiteral("settingValueField")));
        // Counts over both rounds, so it confirms again that cancelling sent nothing and that one
        // tap on save made one request.
        QCOMPARE(server.requestBodies("PATCH", "/admin/settings/supportWhatsapp").size(), 1);
        QCOMPARE(settingOf("supportWhatsapp").value("value").toString(), QStringLiteral("0707070707"));
    }

    // A read that keeps failing says so with the app's own "Réessayer",
    // which reads again.
    void readFailureOffersRetry_data() {
        // "loaded" names an item that is there only when the read succeeded, "retry" the button
        // that takes its place when it failed. "path" and "provider" are the two ends of the same
        // read: what the server is told to refuse and what the app is told to read again.
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("retry");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("console") << "AdminConsoleScreen"
                                 << "adminOverviewProvider"
                                 << "/admin/overview"
                                 << "adminRetryButton"
                                 << "overviewCard_0";
        QTest::newRow("deposits") << "MontantsAReverserScreen"
                                  << "adminReversementsProvider"
                                  << "/vovad/booking-links/admin/reversements"
                                  << "reversementsRetry"
                                  << "reversementsList";
    }
    void readFailureOffersRetry() {
        QFETCH(QString, screen);
        QFETCH(QString, provider);
        QFETCH(QString, path);
        QFETCH(QString, retry);
        QFETCH(QString, loaded);
        // The object name is the screen's name with a small first letter: AdminConsoleScreen is
        // looked for as adminConsoleScreen.
        open(screen, screen.front().toLower() + screen.mid(1));
        // The first read must be over before failures are scripted, or it would use up one of
        // them.
        QTRY_VERIFY_WITH_TIMEOUT(shown(loaded), 10000);
        // Read again, failing the first time and each of its retries.
        server.script("GET", path, 500, QJsonObject{{"message", "Panne"}},
                      ProviderContainer::kMaxRetries + 1);
        // The provider's name is resolved to a pointer that is used at once, so the name in the
        // row has to be that of an existing provider.
        ProviderContainer::current()->invalidate(*ProviderDef::byName(provider));
        // A longer wait than elsewhere, since the button appears only after all the retries have
        // failed.
        QTRY_VERIFY_WITH_TIMEOUT(shown(retry), 20000);
        QVERIFY(!shown(loaded));
        QVERIFY(KitLooks::kitButton(ui->anyItem(retry)));
        QVERIFY(ui->waitUntilStill(retry));
        // The row's name goes into the picture's name, so the two rows do not overwrite each
        // other's pictures.
        grabThemes(QStringLiteral("read-failure-") + QString::fromLatin1(QTest::currentDataTag()));
        ui->tap(retry);
        QTRY_VERIFY_WITH_TIMEOUT(shown(loaded), 10000);
    }

    void usersSearchAndSuspension() {
        open(QStringLiteral("AdminUsersScreen"), QStringLiteral("adminUsersScreen"));
        QTRY_VERIFY(shown(QStringLiteral("userSearchEmpty")));
        // Three characters as typed but only one once trimmed, so the search must be refused, and
        // the next check makes sure the server was not asked at all.
        setField(QStringLiteral("userSearchField"), QStringLiteral(" m "));
        ui->click(QStringLiteral("userSearchButton"));
        QTRY_COMPARE(textOf(QStringLiteral("userSearchError")),
                     QStringLiteral("Saisissez au moins 2 caractères."));
        QVERIFY(server.requests(QStringLiteral("/admin/users")).isEmpty());
        setField(QStringLiteral("userSearchField"), QStringLiteral("membre.admin"));
        ui->click(QStringLiteral("userSearchButton"));
        QTRY_VERIFY_WITH_TIMEOUT(ui->anyItem(QStringLiteral("userCard_0")), 10000);
        // The earlier error has to go once a search succeeds.
        QTRY_VERIFY(!shown(QStringLiteral("userSearchError")));
        grabThemes(QStringLiteral("users"));

        ui->click(QStringLiteral("activeButton"));
        QTRY_VERIFY(shown(QStringLiteral("confirmButton")));
        ui->tap(QStringLiteral("confirmButton"));
        QTRY_COMPARE(ui->anyFound(QStringLiteral("userStateBadge"))->property("text").toString(),
                     QStringLiteral("SUSPENDU"));
        // Signs in as the member straight at the server: the suspension must really shut the
        // account out, not just change the badge. 403 is the refusal, though the password is
        // right.
        QCOMPARE(
            server.call("POST", "/auth/app-login", {{"login", memberEmail}, {"password", kPassword}}).status,
            403);
        // The dialog gone and the desk free before the next change.
        QTRY_VERIFY(!shown(QStringLiteral("confirmButton")));
        QTRY_VERIFY(ui->anyFound(QStringLiteral("activeButton"))->isEnabled());
        // The same button lifts the suspension, through the same confirmation, and leaves the
        // member active again.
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
        // From here each page is reached by clicking through, list to organisation to activity,
        // because the organisation's id has to be handed along the way; the query checked at the
        // end shows that it was.
        ui->click(QStringLiteral("orgCard_0"));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("orgSummary")), 10000);
        QTRY_VERIFY(ui->anyItem(QStringLiteral("memberCard_0")));
        grabThemes(QStringLiteral("organisation"));
        ui->click(QStringLiteral("orgActivityButton"));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("adminActivityScreen")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(ui->anyItem(QStringLiteral("logTile_0")), 10000);
        QTRY_VERIFY(ui->showsText(QStringLiteral("Création")));
        grabThemes(QStringLiteral("activity"));
        // One organisation's log, a page of 200 at most.
        const QList<QJsonObject> asked = server.requests(QStringLiteral("/admin/activity"));
        QVERIFY(!asked.isEmpty());
        // The last request is the one taken, as earlier ones may come from other pages. Query
        // values are text, so the limit is compared as "200" and not as a number.
        const QJsonObject query = asked.last().value("query").toObject();
        QVERIFY(!query.value("orgId").toString().isEmpty());
        QCOMPARE(query.value("limit").toString(), QStringLiteral("200"));
    }

    void accessRequests() {
        // Two requests in different states: the first is given no status and is the one changed
        // below, the second is already "added".
        server.call("POST", "/_test/admin/access-requests",
                    {{"name", "Awa Koné"},
                     {"email", "awa@x.ci"},
                     {"phone", "07 08 09 10 11"},
                     {"message", "Pour mon maquis"}});
        server.call("POST", "/_test/admin/access-requests", {{"name", "Yao"}, {"status", "added"}});
        open(QStringLiteral("AdminBetaScreen"), QStringLiteral("adminBetaScreen"));
        // Waits for the second card, so both requests are listed before the picture is taken.
        QTRY_VERIFY_WITH_TIMEOUT(ui->anyItem(QStringLiteral("requestCard_1")), 10000);
        grabThemes(QStringLiteral("access-requests"));
        QQuickItem *card = ui->anyItem(QStringLiteral("requestCard_0"));
        // Searched inside the first card, since the buttons are named alike from card to card and
        // a search of the whole window could return another one.
        for (const char *name : {"copyEmailButton", "whatsAppButton"})
            QVERIFY2(KitLooks::kitButton(ui->anyItem(QString::fromLatin1(name), card)), name);
        QMetaObject::invokeMethod(ui->anyItem(QStringLiteral("requestMenuButton"), card), "clicked");
        QTRY_VERIFY(shown(QStringLiteral("markContacted")));
        ui->tap(QStringLiteral("markContacted"));
        QTRY_VERIFY_WITH_TIMEOUT(ui->showsText(QStringLiteral("Contacté")), 10000);
        // The screen could show the new state without having saved it, so the server is asked as
        // well. The request on card 0 is expected first in its list.
        const QJsonObject list = server.call("GET", "/admin/beta-access", {}, adminToken()).body.toObject();
        QCOMPARE(list.value("items").toArray().first().toObject().value("status").toString(),
                 QStringLiteral("contacted"));
    }

    // The owner's withdrawal of the wallet's test credits: on the
    // administrator's list it says so before it is marked paid, and the back
    // end is told it was a simulation.
    void simulatedWithdrawal() {
        // Sets the receiving account, then puts credit in the wallet, then asks for the
        // withdrawal. Each answer is checked, so a failed step shows here and not later as a card
        // that never appears.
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
        // The ending is enough: what comes before it depends on when the withdrawal was made.
        QTRY_VERIFY(textOf(QStringLiteral("payoutRequested")).endsWith(QStringLiteral(" · SIMULATION")));
        grabThemes(QStringLiteral("wallet-admin"));
        ui->click(QStringLiteral("payoutPaidButton"));
        QTRY_VERIFY(shown(QStringLiteral("simulationWarning")));
        QCOMPARE(textOf(QStringLiteral("confirmTitle")), QStringLiteral("Confirmer le paiement"));
        QCOMPARE(textOf(QStringLiteral("confirmButton")), QStringLiteral("Confirmer (simulation)"));
        // The app's own dialog, as every other question asks.
        QVERIFY(KitLooks::kitButton(ui->anyItem(QStringLiteral("confirmButton"))));
        QVERIFY(KitLooks::kitButton(ui->anyItem(QStringLiteral("cancelButton"))));
        QVERIFY(ui->waitUntilStill(QStringLiteral("confirmButton")));
        grabThemes(QStringLiteral("wallet-admin-paid-dialog"));
        setField(QStringLiteral("payoutRefField"), QStringLiteral("  TEST-1 "));
        ui->tap(QStringLiteral("confirmButton"));
        // The paid withdrawal leaves the list, and as it was the only one waiting, the empty
        // message takes its place.
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("payoutsEmpty")), 10000);
        QCOMPARE(server.requestBodies("PATCH", "/paid").size(), 1); // sent once
        // The whole body is compared, so a missing simulation flag, an untrimmed reference or an
        // extra field all fail.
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
        // Used directly, without a screen, because a disabled button would hide whether the desk
        // itself refuses the second call.
        AdminMoneyDesk desk;
        desk.markPaid(id, QString(), false);
        // Busy from the moment the call is made. The event loop does not run between here and the
        // next two calls, so the first cannot have been answered yet.
        QVERIFY(desk.busy());
        desk.markPaid(id, QString(), false);
        // Being busy blocks the other action too: a withdrawal on its way to "paid" must not be
        // marked failed at the same time.
        desk.markFailed(id, QString());
        QTRY_VERIFY_WITH_TIMEOUT(!desk.busy(), 10000);
        // The path holds this withdrawal's id, so requests made by other slots are not counted.
        QCOMPARE(server.requestBodies("PATCH", "/payouts/" + id + "/paid").size(), 1);
        QCOMPARE(server.requestBodies("PATCH", "/payouts/" + id + "/failed").size(), 0);
    }

    // The deposits show the receiving account the owner set for the wallet.
    void depositsToPayOut() {
        server.call("PUT", "/organization/payout",
                    {{"payoutMethod", "MTN_MOMO"}, {"payoutNumber", "0505050505"}}, token);
        // One deposit released and one without a status: the first is listed as to be paid out,
        // the second as waiting.
        server.call(
            "POST", "/_test/booking-links/deposits",
            {{"amount", 30000}, {"status", "RELEASED"}, {"clientNom", "Awa"}, {"reference", "VUZ-2026-7"}},
            token);
        server.call("POST", "/_test/booking-links/deposits", {{"amount", 10000}, {"clientNom", "Yao"}},
                    token);
        open(QStringLiteral("MontantsAReverserScreen"), QStringLiteral("montantsAReverserScreen"));
        QTRY_VERIFY_WITH_TIMEOUT(ui->anyItem(QStringLiteral("deposit_reverser_0")), 10000);
        QTRY_VERIFY(ui->anyItem(QStringLiteral("deposit_attente_0")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("MTN Money · 0505050505")));
        grabThemes(QStringLiteral("deposits"));
        // Only the released deposit can be paid out. Once confirmed it moves to the group already
        // paid, and its former group, now empty, disappears.
        ui->click(QStringLiteral("reverseButton"));
        QTRY_VERIFY(shown(QStringLiteral("confirmButton")));
        ui->tap(QStringLiteral("confirmButton"));
        QTRY_VERIFY_WITH_TIMEOUT(ui->anyItem(QStringLiteral("deposit_reverse_0")), 10000);
        QTRY_VERIFY(!shown(QStringLiteral("groupReverser")));
        // Looks only for the 30 of 30000, which leaves the separator and currency to the
        // formatter.
        QTRY_VERIFY(textOf(QStringLiteral("totalReverse")).contains(QStringLiteral("30")));
    }

    void landingTexts() {
        open(QStringLiteral("AdminLandingScreen"), QStringLiteral("adminLandingScreen"));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("landingSaveButton")), 10000);
        grabThemes(QStringLiteral("landing"));
        setField(QStringLiteral("landingLine_heroTitle"), QStringLiteral("  Votre maquis en main  "));
        ui->click(QStringLiteral("landingSaveButton"));
        // The body can be read only after the request has arrived, hence the wait before
        // lastBody().
        QTRY_VERIFY_WITH_TIMEOUT(!server.requestBodies("PUT", "/admin/landing").isEmpty(), 10000);
        const QJsonObject content = server.lastBody("PUT", "/admin/landing").value("content").toObject();
        QCOMPARE(content.value("heroTitle").toString(), QStringLiteral("Votre maquis en main"));
        QCOMPARE(content.size(), 6); // every text, changed or not
        // The field keeps what was typed.
        QTRY_COMPARE(textOf(QStringLiteral("landingLine_heroTitle")),
                     QStringLiteral("  Votre maquis en main  "));
    }
};

// A full application with a window system is needed here, as the screens are drawn in a
// QQuickView.
QTEST_MAIN(AdminScreensTest)
#include "tst_admin_screens.moc"
