/*
 * Drives sign-in, registration and team joining through the app's own flows and controllers
 * against a local server, then checks the message shown, the requests the server logged and what
 * is left in storage. Before each test, init() installs fresh fakes, builds a provider container
 * and registers one account; a test then scripts chosen answers to force a branch and starts the
 * flow. Scripts have to be in place before the action they shape, and signal spies before the
 * submit they observe. The controllers work asynchronously, so their outcome is awaited through
 * busy() or the succeeded signal. The base URLs are set once for the whole run, so a test that
 * changes one puts it back.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include "await.h"
#include "core/api/api_client.h"
#include "core/api/token_storage.h"
#include "core/models/sectors.h"
#include "core/permissions/roles.h"
#include "core/providers/provider_container.h"
#include "core/shell.h"
#include "core/storage/preferences.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/auth/data/auth_controllers.h"
#include "features/auth/data/auth_flows.h"
#include "features/employees/data/equipe.h"
#include "features/pos/data/pos_records.h"
#include "test_server.h"

namespace {
// This path lies outside the API base, so it is scripted with scriptOutsideApi(), while paths such
// as "/auth/app-login" go through script(). The same text serves to count its requests.
const QString kMarketplace = QStringLiteral("/wp-json/zelka-resi/v1/auth/app-token");
// The password init() registers the account in email with; a sign-in to that account succeeds only
// with this text.
const QString kPassword = QStringLiteral("motdepasse1");

QString messageOf(std::exception_ptr e, QString (*map)(std::exception_ptr)) {
    return map(e);
}
} // namespace

// The three ways in, against the local back end.
class AuthFlowsTest : public QObject {
    Q_OBJECT
    TestServer server;
    // Both fakes come from install() in init() and are replaced before each test. They are not
    // deleted here, and tests use them to seed values and to look at what the app wrote.
    FakePreferences *prefs = nullptr;
    FakeSecureStorage *secrets = nullptr;
    // Owned here, while ProviderContainer also holds it as the current one through a plain
    // pointer; cleanup() has to clear that pointer before this is destroyed.
    std::unique_ptr<ProviderContainer> container;
    // The address of the account init() registers, new for each test and each data row.
    QString email;
    // Not reset by init(): one test object serves the whole run, so the number keeps growing from
    // test to test.
    int serial = 0;

    QString freshEmail() {
        return QStringLiteral("compte%1.%2@zelka.test")
            .arg(QDateTime::currentMSecsSinceEpoch())
            .arg(++serial);
    }

    // Counts the requests logged for one path since the last server.reset(). The cast gives an
    // int, the type of the literals it is compared with.
    int count(const QString &path) { return int(server.requests(path).size()); }

    // Runs a sign-in and returns the message shown ("" on success).
    QString signIn(const QString &identifier, const QString &password) {
        // await() brings the flow's failure back as an exception, so success and failure both end
        // in a string that one QCOMPARE can check.
        try {
            await(AuthFlows::signIn(container.get(), identifier, password));
            return QString();
        } catch (...) {
            // std::current_exception() has to be called inside the handler; after it, there would
            // be no exception left to turn into a message.
            return AuthFlows::signInMessage(std::current_exception());
        }
    }

  private slots:
    void initTestCase() {
        // A failure here makes Qt Test skip the test functions, so a server that did not start is
        // reported once and not as a failure of each flow.
        QVERIFY2(server.start(), "the local back end did not start");
        ApiConfig::setBaseUrl(server.apiBase());
        MarketplaceConfig::setBaseUrl(server.origin());
    }

    // The order counts: the fakes are installed before the container and the shell services are
    // built, so nothing reaches the device's real storage through them first.
    void init() {
        server.reset();
        prefs = FakePreferences::install();
        secrets = FakeSecureStorage::install();
        FakeConnectivity::install();
        // The Preferences instance outlives a test, so the account left by the previous one is
        // cleared; otherwise the checks for an empty account would see the old one.
        Preferences::instance().setAccount(QString());
        container = std::make_unique<ProviderContainer>();
        ProviderContainer::setCurrent(container.get());
        installShellServices(container.get());
        email = freshEmail();
        // If the registration fails, the test function is not run, so a flow is never blamed for a
        // missing account.
        QVERIFY(!server.registerAccount(email, kPassword).access.isEmpty());
        // Resets a second time, so that the registration just made does not count among the
        // requests of the test.
        server.reset();
    }

    // The current container is cleared first, so nothing can reach it through the static pointer
    // while it is being destroyed.
    void cleanup() {
        ProviderContainer::setCurrent(nullptr);
        container.reset();
    }

    // ---- sign-in ----------------------------------------------------------

    void marketplaceTokenIsExchanged() {
        // Nothing is scripted here, so the local server answers both steps itself: the marketplace
        // gives a token, the exchange turns it into a session, and the app's own sign-in is not
        // asked.
        QCOMPARE(signIn(email, kPassword), QString());
        QCOMPARE(count(kMarketplace), 1);
        QCOMPARE(count(QStringLiteral("/auth/app-token-exchange")), 1);
        QCOMPARE(count(QStringLiteral("/auth/app-login")), 0);
        QVERIFY(!secrets->values.value(QStringLiteral("access_token")).isEmpty());
        // The session needs an account as well as a token; the preferences have to know whose
        // space is open.
        QVERIFY(!Preferences::instance().account().isEmpty());
    }

    // Only 400 and 401 count as a verdict on the password. The other statuses listed, and a 200
    // whose token is missing or empty, say nothing about it, so the app's own sign-in is tried. An
    // empty message means success.
    void marketplaceAnswerDecidesTheFallback_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<bool>("ownSignInTried");
        QTest::addColumn<QString>("message");
        QTest::newRow("401 is final") << 401 << QJsonValue() << false << "Identifiants Zelka incorrects";
        QTest::newRow("400 is final") << 400 << QJsonValue() << false << "Identifiants Zelka incorrects";
        QTest::newRow("500 falls back") << 500 << QJsonValue() << true << "";
        QTest::newRow("404 falls back") << 404 << QJsonValue() << true << "";
        QTest::newRow("403 falls back") << 403 << QJsonValue() << true << "";
        QTest::newRow("200 without token falls back") << 200 << QJsonValue(QJsonObject{}) << true << "";
        QTest::newRow("200 with an empty token falls back")
            << 200 << QJsonValue(QJsonObject{{"token", ""}}) << true << "";
    }

    void marketplaceAnswerDecidesTheFallback() {
        QFETCH(int, status);
        QFETCH(QJsonValue, body);
        QFETCH(bool, ownSignInTried);
        QFETCH(QString, message);
        // Only the marketplace is scripted. "/auth/app-login" is still answered by the local
        // server, which knows the account from init(), so the rows that fall back end in a real
        // session.
        server.scriptOutsideApi(QStringLiteral("POST"), kMarketplace, status, body);
        QCOMPARE(signIn(email, kPassword), message);
        QCOMPARE(count(QStringLiteral("/auth/app-login")), ownSignInTried ? 1 : 0);
        // No row supplies a usable token, so there is nothing to exchange, whichever way the
        // sign-in ends.
        QCOMPARE(count(QStringLiteral("/auth/app-token-exchange")), 0);
    }

    // The marketplace accepts the password here and the back end refuses its token. That 401 does
    // not lead to the app's own sign-in, and the server's text gives way to the fixed message for
    // wrong credentials.
    void refusedExchangeIsFinal() {
        server.script(QStringLiteral("POST"), QStringLiteral("/auth/app-token-exchange"), 401,
                      QJsonObject{{"message", "Jeton refusé"}});
        QCOMPARE(signIn(email, kPassword), QStringLiteral("Identifiants Zelka incorrects"));
        QCOMPARE(count(QStringLiteral("/auth/app-login")), 0);
        QVERIFY(secrets->values.isEmpty());
    }

    // Both ways in fail with 500, so the error of the second one is shown, with its type and
    // status in front. Joining a team differs: there a 500 shows the server's message alone.
    void backEndErrorsShowTheirPrintedForm() {
        server.scriptOutsideApi(QStringLiteral("POST"), kMarketplace, 500);
        server.script(QStringLiteral("POST"), QStringLiteral("/auth/app-login"), 500,
                      QJsonObject{{"message", "Une erreur est survenue"}});
        QCOMPARE(signIn(email, kPassword), QStringLiteral("ApiException(500): Une erreur est survenue"));
    }

    // A 200 is not enough to open a session: without an access token it is reported as a failure,
    // and neither a token nor an account may stay behind.
    void anAnswerWithoutTokenOpensNoSession() {
        server.scriptOutsideApi(QStringLiteral("POST"), kMarketplace, 500);
        server.script(QStringLiteral("POST"), QStringLiteral("/auth/app-login"), 200,
                      QJsonObject{{"user", 1}});
        const QString message = signIn(email, kPassword);
        QVERIFY2(message.contains(QStringLiteral("pas ouvert de session")), qPrintable(message));
        QVERIFY(secrets->values.isEmpty());
        QVERIFY(Preferences::instance().account().isEmpty());
    }

    void aMissingRefreshTokenIsStoredEmpty() {
        server.scriptOutsideApi(QStringLiteral("POST"), kMarketplace, 500);
        // The answer holds a user id, so the account is known without a request to "/auth/me". The
        // missing refresh token alone does not stop the sign-in.
        server.script(QStringLiteral("POST"), QStringLiteral("/auth/app-login"), 200,
                      QJsonObject{{"accessToken", "jeton-seul"}, {"user", QJsonObject{{"id", "u1"}}}});
        QCOMPARE(signIn(email, kPassword), QString());
        QCOMPARE(secrets->values.value(QStringLiteral("access_token")), QStringLiteral("jeton-seul"));
        QCOMPARE(secrets->values.value(QStringLiteral("refresh_token")), QString());
    }

    // Both kinds lose their outer spaces, but only the e-mail is lowered: "  AwaK  " becomes
    // "AwaK", since the capitals of a user name may matter.
    void identifiersAreNormalised_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("e-mail: trimmed, lower case") << "  Awa.Kone@Zelka.TEST "
                                                     << "awa.kone@zelka.test";
        QTest::newRow("user name: trimmed, capitals kept") << "  AwaK  "
                                                           << "AwaK";
    }

    void identifiersAreNormalised() {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        // The helper is checked by itself first, then through the request, so that a flow which
        // stopped calling it would also be noticed.
        QCOMPARE(AuthFlows::normaliseIdentifier(typed), sent);
        // The outcome is ignored: no account was registered for these identifiers, and only the
        // body sent to the marketplace matters here.
        signIn(typed, QStringLiteral("  mot de passe  "));
        const auto log = server.requests(kMarketplace);
        // Checked before first(), which needs a list that is not empty.
        QCOMPARE(log.size(), 1);
        const QJsonObject body = log.first().value(QStringLiteral("body")).toObject();
        QCOMPARE(body.value(QStringLiteral("login")).toString(), sent);
    }

    // The password is registered with two spaces at each end. Signing in without them is refused
    // and with them succeeds, so no step between the typed text and the server may trim it.
    void thePasswordTravelsWithItsSpaces() {
        const QString spaced = QStringLiteral("  mot de passe  ");
        const QString owner = freshEmail();
        QVERIFY(!server.registerAccount(owner, spaced).access.isEmpty());
        QCOMPARE(signIn(owner, spaced.trimmed()), QStringLiteral("Identifiants Zelka incorrects"));
        QCOMPARE(signIn(owner, spaced), QString());
    }

    // The account is the sign-in answer's user, else the user of "/auth/me"
    // (its "user" map), so every way of signing in to one account opens the
    // same space on the device.
    void theAccountComesFromTheAnswersUser_data() {
        // "email" is a placeholder, not an address. Qt Test fills the table before it calls
        // init(), so the row's account does not exist yet; the test puts the real address in its
        // place.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("answerHasUser");
        QTest::newRow("e-mail, user in the answer") << "email" << true;
        QTest::newRow("e-mail, user from /auth/me") << "email" << false;
        QTest::newRow("user name, user from /auth/me") << "AwaK" << false;
    }

    void theAccountComesFromTheAnswersUser() {
        QFETCH(QString, typed);
        QFETCH(bool, answerHasUser);
        // Signs in at the server directly, outside the app's flows, to get a real access token for
        // the scripted answer.
        const QString access = server.signIn(email, kPassword);
        QJsonObject answer{{"accessToken", access}, {"refreshToken", "r"}};
        if (answerHasUser)
            answer.insert("user", QJsonObject{{"id", "compte-42"}});
        server.scriptOutsideApi(QStringLiteral("POST"), kMarketplace, 500);
        // The scripted answer does not depend on the identifier, which is why the user name "AwaK"
        // can sign in without having been registered.
        server.script(QStringLiteral("POST"), QStringLiteral("/auth/app-login"), 200, answer);
        server.script(QStringLiteral("GET"), QStringLiteral("/auth/me"), 200,
                      QJsonObject{{"user", QJsonObject{{"id", "compte-42"}, {"email", email}}}});
        QCOMPARE(signIn(typed == QLatin1String("email") ? email : typed, kPassword), QString());
        // The same id is expected in memory and under the stored key, so that a later start of the
        // app can find the space again.
        QCOMPARE(Preferences::instance().account(), QStringLiteral("compte-42"));
        QCOMPARE(prefs->stored(QStringLiteral("session_account")), QVariant(QStringLiteral("compte-42")));
        const auto me = server.requests(QStringLiteral("/auth/me"));
        // "/auth/me" is a fallback: it is asked once when the answer has no user, and not at all
        // when it has one.
        QCOMPARE(me.size(), answerHasUser ? 0 : 1);
        if (!answerHasUser) // asked with the new session's token
            QVERIFY(me.first().value(QStringLiteral("authorization")).toBool());
    }

    // Each row leaves "/auth/me" without a usable account: a failing request, an id beside the
    // "user" map and not inside it, an empty id, and 4.5, which is a number but no whole one.
    void withoutItsAccountNoSessionStarts_data() {
        QTest::addColumn<int>("meStatus");
        QTest::addColumn<QJsonValue>("meBody");
        QTest::newRow("/auth/me fails") << 500 << QJsonValue(QJsonObject{{"message", "panne"}});
        QTest::newRow("/auth/me without user")
            << 200 << QJsonValue(QJsonObject{{"id", "hors-du-user"}, {"email", "x@zelka.test"}});
        QTest::newRow("empty user id") << 200 << QJsonValue(QJsonObject{{"user", QJsonObject{{"id", ""}}}});
        QTest::newRow("fractional user id") << 200 << QJsonValue(QJsonObject{{"user", QJsonObject{{"id", 4.5}}}});
    }

    void withoutItsAccountNoSessionStarts() {
        QFETCH(int, meStatus);
        QFETCH(QJsonValue, meBody);
        server.scriptOutsideApi(QStringLiteral("POST"), kMarketplace, 500);
        // The sign-in itself succeeds with a real token and has no user, so the result depends on
        // "/auth/me" alone.
        server.script(QStringLiteral("POST"), QStringLiteral("/auth/app-login"), 200,
                      QJsonObject{{"accessToken", server.signIn(email, kPassword)}, {"refreshToken", "r"}});
        server.script(QStringLiteral("GET"), QStringLiteral("/auth/me"), meStatus, meBody);
        QCOMPARE(signIn(email, kPassword),
                 QStringLiteral("Votre compte n'a pas pu être identifié. Réessayez dans un instant."));
        // The flow already had tokens in hand when the account could not be found. None may
        // remain, either in the secure storage or as read through TokenStorage, or the app would
        // hold a session without a space.
        QVERIFY(secrets->values.isEmpty());
        QCOMPARE(await(TokenStorage::getAccess()), std::optional<QString>());
        QVERIFY(Preferences::instance().account().isEmpty());
        QVERIFY(!prefs->stored().contains(QStringLiteral("session_account")));
    }

    void timeoutsAndRefusedConnectionsSayTheServerIsStarting() {
        // MarketplaceConfig takes an origin without an API path, as initTestCase() gives it, so
        // the last seven characters of the dead address are cut off.
        MarketplaceConfig::setBaseUrl(deadApiBase().chopped(7)); // nothing listens there
        QCOMPARE(
            signIn(email, kPassword),
            QStringLiteral("Le serveur met du temps à répondre (démarrage). Patientez quelques secondes puis "
                           "réessayez."));
        // init() does not set this address again, so the tests that follow depend on its being
        // restored here.
        MarketplaceConfig::setBaseUrl(server.origin());
        // An unreachable marketplace does not lead to the app's own sign-in, unlike one that
        // answers 500.
        QCOMPARE(count(QStringLiteral("/auth/app-login")), 0);
    }

    void theMarketplaceNeverGetsPasswordsInTheClear() {
        // Accepted are https, and plain http to the local machine. The last address starts like
        // the loopback one but names another host, so the host has to be compared whole and not by
        // its beginning.
        QVERIFY(MarketplaceConfig::isSafe(QUrl("https://zelka-resi.ci")));
        QVERIFY(MarketplaceConfig::isSafe(QUrl("http://127.0.0.1:8080")));
        QVERIFY(!MarketplaceConfig::isSafe(QUrl("http://zelka-resi.ci")));
        QVERIFY(!MarketplaceConfig::isSafe(QUrl("http://127.0.0.1.example.com")));
        MarketplaceConfig::setBaseUrl(QStringLiteral("http://zelka-resi.example"));
        // Only the presence of a message is checked, not its wording: the sign-in has to end in an
        // error.
        QVERIFY(!signIn(email, kPassword).isEmpty());
        MarketplaceConfig::setBaseUrl(server.origin());
    }

    void signInControllerEndsLikeTheOtherWays() {
        // The role is seeded while no account is set. After the sign-in, roles are looked up for
        // that account, which has none stored, so the seeded "comptable" must no longer be seen.
        prefs->seed(QStringLiteral("current_employee_role"), QStringLiteral("comptable"));
        std::unique_ptr<ProviderWatch> role(container->watch(currentRoleProvider));
        // Waits for the first reading, so that the later wait concerns the one made after the
        // sign-in.
        QTRY_VERIFY(!role->entry()->loading());
        SignInController controller;
        QSignalSpy done(&controller, &AuthControllerBase::succeeded);
        // The last argument is the choice to stay connected, found again below under
        // "stay_connected".
        controller.submit(email, kPassword, false);
        // busy() is already true when submit() returns, before the event loop has run; a form can
        // rely on it at once to block a second submit.
        QVERIFY(controller.busy());
        QTRY_COMPARE(done.size(), 1);
        QVERIFY(!controller.busy());
        QCOMPARE(prefs->stored(QStringLiteral("stay_connected")), QVariant(false));
        // The role is read again, now from the signed-in account's records.
        QTRY_VERIFY(!role->entry()->loading());
        QVERIFY(!role->entry()->value().isValid());
    }

    // ---- registration -------------------------------------------------------

    void registrationBodyLeavesOutEmptyFields() {
        // The e-mail and first name are trimmed, and a field left empty by trimming gets no key: "
        // " becomes "" and is dropped, like the null one. The password is exempt, so its six
        // spaces are sent as typed.
        const QJsonObject body = AuthFlows::registrationBody(
            {QStringLiteral(" a@b.ci "), QStringLiteral("      "), QStringLiteral(" Awa "),
             QStringLiteral("  "), QString(), QStringLiteral("maquis")});
        QCOMPARE(body.value("email").toString(), QStringLiteral("a@b.ci"));
        QCOMPARE(body.value("password").toString(), QStringLiteral("      "));
        QCOMPARE(body.value("firstName").toString(), QStringLiteral("Awa"));
        QVERIFY(!body.contains("lastName"));
        QVERIFY(!body.contains("phone"));
    }

    void registrationStartsASessionAndSendsTheSector() {
        RegisterController controller;
        QSignalSpy done(&controller, &AuthControllerBase::succeeded);
        const QString address = freshEmail();
        controller.submit({{"email", address}, {"password", "secret123"}, {"firstName", "Awa"}}, "traiteur",
                          true);
        QTRY_COMPARE(done.size(), 1);
        QVERIFY(!secrets->values.value(QStringLiteral("access_token")).isEmpty());
        // Asks the server itself, with the token the registration saved. This shows both that the
        // token works and that the sector reached the new account's organisation.
        const auto sectors = server.call("GET", QStringLiteral("/organization/sectors"), {},
                                         secrets->values.value(QStringLiteral("access_token")));
        QCOMPARE(sectors.body.toObject().value("sectors").toArray(), QJsonArray{"traiteur"});
        QCOMPARE(primarySectorOf(sectors.body.toObject()), QStringLiteral("traiteur"));
    }

    // The main sector names the register's product categories: with the
    // back end out of reach it is the one last read, not "general", so the
    // categories read the same online and offline.
    void mainSectorOutlivesAnUnreachableBackEnd() {
        // Registers first, because the sector has to be read once from a working server before
        // there is a last known value to fall back on.
        RegisterController controller;
        QSignalSpy done(&controller, &AuthControllerBase::succeeded);
        controller.submit({{"email", freshEmail()}, {"password", "secret123"}, {"firstName", "Awa"}},
                          "maquis", true);
        QTRY_COMPARE(done.size(), 1);
        const QString online = await(container->read(primarySectorProvider)).toString();
        QCOMPARE(online, QStringLiteral("maquis"));
        // Ties the sector to what the user sees: for "maquis" the food category is called
        // "Grillades".
        QCOMPARE(posCategorieLabel(online, CategorieProduit::nourriture), QStringLiteral("Grillades"));

        server.script("GET", QStringLiteral("/organization/sectors"), 503,
                      QJsonObject{{"message", "Maintenance"}});
        // Makes the next read compute the value again; a value still held by the container would
        // never meet the scripted 503.
        container->invalidate(primarySectorProvider);
        const QString offline = await(container->read(primarySectorProvider)).toString();
        QCOMPARE(offline, online);
    }

    void registrationRefusals_data() {
        QTest::addColumn<QString>("sector");
        QTest::addColumn<bool>("terms");
        QTest::addColumn<QString>("message");
        // Both conditions fail in this row, yet only the sector is mentioned: the checks run in a
        // fixed order and stop at the first refusal.
        QTest::newRow("no sector first") << "" << false << "Veuillez choisir votre métier.";
        QTest::newRow("then the terms")
            << "maquis" << false << "Veuillez accepter les conditions d'utilisation.";
    }

    void registrationRefusals() {
        QFETCH(QString, sector);
        QFETCH(bool, terms);
        QFETCH(QString, message);
        RegisterController controller;
        controller.submit({{"email", freshEmail()}, {"password", "secret123"}, {"firstName", "Awa"}}, sector,
                          terms);
        // Read straight after submit(), without waiting: these refusals are decided on the device
        // before any request is sent.
        QCOMPARE(controller.error(), message);
        QVERIFY(!controller.busy());
        QCOMPARE(count(QStringLiteral("/auth/register")), 0);
    }

    void anExistingAccountIsToldToSignIn() {
        RegisterController controller;
        QSignalSpy done(&controller, &AuthControllerBase::changed);
        controller.submit({{"email", email}, {"password", "secret123"}, {"firstName", "Awa"}}, "maquis",
                          true);
        // A refusal does not end in succeeded, so the test waits for busy() to fall before it
        // reads the error.
        QTRY_VERIFY(!controller.busy());
        QCOMPARE(controller.error(), QStringLiteral("Un compte existe déjà avec cet email. Connectez-vous."));
    }

    void aFailedSectorUpdateStillSignsIn() {
        // The sector travels in a request of its own after the registration. By then the account
        // exists, so a failure of this second step must not cost the user the new session.
        server.script(QStringLiteral("PUT"), QStringLiteral("/organization/sectors"), 500);
        RegisterController controller;
        QSignalSpy done(&controller, &AuthControllerBase::succeeded);
        controller.submit({{"email", freshEmail()}, {"password", "secret123"}, {"firstName", "Awa"}},
                          "maquis", true);
        QTRY_COMPARE(done.size(), 1);
        QVERIFY(!secrets->values.value(QStringLiteral("access_token")).isEmpty());
    }

    // ---- joining a team -------------------------------------------------------

    void codeFormat_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("lower case") << "zel-ab12" << true;
        QTest::newRow("surrounding spaces") << "  ZEL-AB12 " << true;
        QTest::newRow("seven characters") << "ZEL-AB1" << false;
        QTest::newRow("no hyphen") << "ZELAB123" << false;
        // " zel-ab12" has nine characters. Cut to the eight of a code it is " zel-ab1", and
        // trimming then leaves seven, one too few, so the code is refused.
        QTest::newRow("a leading space within the limit loses the last character")
            << JoinController::formatCode(QStringLiteral(" zel-ab12")) << false;
    }

    void codeFormat() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QCOMPARE(AuthFlows::codeLooksValid(AuthFlows::normaliseCode(typed)), accepted);
        JoinController controller;
        // Runs for accepted codes as well, though they belong to no invitation here; what the
        // server says about them is not checked.
        controller.submit(typed, QString());
        // The format error is expected at once, before the event loop runs, since such a code
        // needs no request.
        if (!accepted)
            QCOMPARE(controller.error(), QStringLiteral("Format invalide — attendu : ZEL-XXXX"));
        // Lets a request under way finish before the controller goes out of scope.
        QTRY_VERIFY(!controller.busy());
    }

    void joiningStoresTheRoleAndItsNavigation_data() {
        QTest::addColumn<QString>("invitedAs");
        QTest::addColumn<QString>("stored");
        QTest::newRow("comptable") << "comptable"
                                   << "comptable";
        QTest::newRow("securite") << "securite"
                                  << "securite";
    }

    void joiningStoresTheRoleAndItsNavigation() {
        QFETCH(QString, invitedAs);
        QFETCH(QString, stored);
        // The inviting owner signs in at the server only. The app's storage stays empty, so the
        // session and role seen later come from joining.
        const QString owner =
            server.signIn(email, kPassword);
        const auto invited = server.call("POST", QStringLiteral("/vovad/equipe/invitations"),
                                         {{"nom", "Koffi"}, {"role", invitedAs}}, owner);
        QCOMPARE(invited.status, 201);
        const QString code = invited.body.toObject().value("code").toString();

        std::unique_ptr<ProviderWatch> role(container->watch(currentRoleProvider));
        QTRY_VERIFY(!role->entry()->loading());
        JoinController controller;
        QSignalSpy done(&controller, &AuthControllerBase::succeeded);
        // The code is typed in lower case and the phone number with outer spaces, so the body
        // checked below shows what was tidied before sending; the spaces inside the number stay.
        controller.submit(code.toLower(), QStringLiteral("  07 00 00 00 00 "));
        QTRY_COMPARE(done.size(), 1);
        // The watch was opened before joining and is not refreshed by the test: a screen already
        // showing the role has to receive the new one by itself.
        QTRY_COMPARE(role->entry()->value().toString(), stored);
        const QJsonObject sent =
            server.requests(QStringLiteral("/vovad/equipe/rejoindre")).first().value("body").toObject();
        QCOMPARE(sent.value("code").toString(), code);
        QCOMPARE(sent.value("telephone").toString(), QStringLiteral("07 00 00 00 00"));

        // Single use: the same code a second time is refused.
        JoinController again;
        // A second controller, so the refusal comes from the used code and not from a state left
        // in the first one.
        again.submit(code, QString());
        QTRY_VERIFY(!again.busy());
        QCOMPARE(again.error(), QStringLiteral("Code invalide, expiré ou désactivé."));
    }

    // The role column also picks the check on storage: when it is filled, that role has to be
    // stored; when it is empty, no secret may be. A missing role and an unknown one such as
    // "patron" both give "serveur".
    void joinAnswersAndMessages_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<QString>("message"); // "" = joined
        QTest::addColumn<QString>("role");
        QTest::newRow("404") << 404 << QJsonValue(QJsonObject{{"message", "x"}})
                             << "Code invalide, expiré ou désactivé."
                             << "";
        QTest::newRow("500 shows the message alone")
            << 500 << QJsonValue(QJsonObject{{"message", "Une erreur est survenue"}})
            << "Une erreur est survenue"
            << "";
        QTest::newRow("no role: serveur")
            << 200
            << QJsonValue(QJsonObject{
                   {"accessToken", "a"}, {"refreshToken", "r"}, {"user", QJsonObject{{"id", "m1"}}}})
            << ""
            << "serveur";
        // This answer has no refresh token either, and joining still succeeds.
        QTest::newRow("unknown role: serveur")
            << 200
            << QJsonValue(
                   QJsonObject{{"accessToken", "a"}, {"role", "patron"}, {"user", QJsonObject{{"id", "m2"}}}})
            << ""
            << "serveur";
        QTest::newRow("no token: no session")
            << 200 << QJsonValue(QJsonObject{{"role", "comptable"}})
            << "Le serveur n'a pas ouvert de session. Réessayez dans un instant."
            << "";
    }

    void joinAnswersAndMessages() {
        QFETCH(int, status);
        QFETCH(QJsonValue, body);
        QFETCH(QString, message);
        QFETCH(QString, role);
        server.script(QStringLiteral("POST"), QStringLiteral("/vovad/equipe/rejoindre"), status, body);
        JoinController controller;
        // The code only has to pass the format check so that the request is sent; the scripted
        // answer decides the rest.
        controller.submit(QStringLiteral("ZEL-TEST"), QString());
        QTRY_VERIFY(!controller.busy());
        QCOMPARE(controller.error(), message);
        if (!role.isEmpty())
            QCOMPARE(prefs->stored(Preferences::instance().storageKey("current_employee_role")).toString(),
                     role);
        else
            QVERIFY(secrets->values.isEmpty());
    }

    // ---- team records --------------------------------------------------------

    void invitationsAreKeptOnTheDevice() {
        const QString owner =
            server.signIn(email, kPassword);
        // Puts the owner's token straight into storage, which gives the app a session without
        // running a sign-in flow.
        await(TokenStorage::save(owner, QString()));
        auto *invitations = container->notifier<InvitationsNotifier>();
        // The phone number is three spaces, nothing once trimmed, so the request must leave
        // "telephone" out and not send it empty.
        const Invitation first = await(invitations->creer(QStringLiteral("Ama"), EmployeeRole::caissier,
                                                          std::nullopt, std::nullopt, QStringLiteral("   ")));
        QVERIFY(first.code.startsWith(QStringLiteral("ZEL-")));
        // last() is the request just made. The same check after the second invitation relies on
        // this order.
        QVERIFY(!server.requests(QStringLiteral("/vovad/equipe/invitations"))
                     .last()
                     .value("body")
                     .toObject()
                     .contains("telephone"));
        // A member may only be placed in a space of the organisation.
        const QString espaceId =
            server.call("POST", QStringLiteral("/vovad/espaces"), QJsonObject{{"nom", "Salle"}}, owner)
                .body.toObject()
                .value("id")
                .toString();
        QVERIFY(!espaceId.isEmpty());
        await(invitations->creer(QStringLiteral("Yao"), EmployeeRole::serveur, espaceId,
                                 QStringLiteral("Salle"), QStringLiteral(" 0102030405 ")));
        QCOMPARE(server.requests(QStringLiteral("/vovad/equipe/invitations"))
                     .last()
                     .value("body")
                     .toObject()
                     .value("telephone")
                     .toString(),
                 QStringLiteral("0102030405"));
        // Read from the device, not from the server. The order is that of creation: index 0 is
        // Ama, index 1 is Yao with the space's name.
        const QList<Invitation> stored = await(loadInvitations());
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.at(1).espaceNom, std::optional<QString>(QStringLiteral("Salle")));
        // An invitation lasts 30 days, which is 30 * 24 * 3600 = 2592000 seconds; one second
        // either way is allowed for rounding.
        QVERIFY(qAbs(stored.first().createdAt.secsTo(stored.first().expiresAt) - 30 * 24 * 3600) <= 1);

        // The server lists the two invited people as members already, but they are not active
        // until they join.
        const QList<EquipeMembre> team = await(EquipeApi(container->notifier<ApiClient>()).liste());
        QCOMPARE(team.size(), 2);
        QVERIFY(!team.first().estActif());
    }

    // A team list of the wrong shape fails at once, after one request:
    // asking again would get the same answer.
    void wrongShapedTeamFailsAtOnce_data() {
        QTest::addColumn<QJsonValue>("answer");
        QTest::newRow("an object") << QJsonValue(QJsonObject{{"membres", QJsonArray()}});
        // One wrong element spoils the whole list: the first entry is a proper object, yet the 7
        // after it must give an error and not a shorter team.
        QTest::newRow("a list holding a number") << QJsonValue(QJsonArray{QJsonObject{{"id", "m1"}}, 7});
    }
    void wrongShapedTeamFailsAtOnce() {
        QFETCH(QJsonValue, answer);
        QCOMPARE(signIn(email, kPassword), QString()); // the team is read within a session
        // Clears the log after the sign-in, so that the count below starts from zero.
        server.reset();
        server.script("GET", "/vovad/equipe", 200, answer, 20);
        std::unique_ptr<ProviderWatch> watch(container->watch(equipeProvider));
        QTRY_VERIFY(watch->entry()->hasError());
        QCOMPARE(watch->entry()->error(), QStringLiteral("Réponse inattendue du serveur"));
        // Well past the first retry's delay: none was sent.
        QTest::qWait(2 * int(ProviderContainer::retryDelay(0).count()));
        QCOMPARE(count(QStringLiteral("/vovad/equipe")), 1);
        // Not loading means that no further attempt is pending; the error is the final state.
        QVERIFY(!watch->entry()->loading());
    }

    void teamRecordsReadWithTheirDefaults() {
        // A numeric id is turned into text, 42 into "42". A missing status reads as "PENDING", so
        // the member is not active, and the unknown role becomes serveur.
        const EquipeMembre m = EquipeMembre::fromJson({{"id", 42}, {"role", "patron"}});
        QCOMPARE(m.id, QStringLiteral("42"));
        QCOMPARE(m.statut, QStringLiteral("PENDING"));
        QCOMPARE(m.role, EmployeeRole::serveur);
        QVERIFY(!m.estActif());
        // One date has no time zone and the other ends in Z; both forms have to be readable.
        const Invitation i = Invitation::fromJson({{"code", "ZEL-AB12"},
                                                   {"nom", "Ama"},
                                                   {"role", "patron"},
                                                   {"expiresAt", "2026-12-14T10:00:00.000"},
                                                   {"createdAt", "2026-11-14T10:00:00Z"}});
        // The unknown role "patron" becomes caissier here but serveur for a team member: the two
        // records have different defaults, so they cannot share one fallback.
        QCOMPARE(i.role, EmployeeRole::caissier);
        QVERIFY(!i.used);
        // A missing "used" has a default, but a record holding only its code is refused with a
        // FormatError and not filled with made-up values.
        QVERIFY_THROWS_EXCEPTION(FormatError, Invitation::fromJson({{"code", "ZEL-AB12"}}));
    }

    // The first sector of the list is the main one, unless "general" appears anywhere in it:
    // {"maquis", "general"} gives "general". An empty list and a missing one give "general" too.
    void primarySector_data() {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("sector");
        QTest::newRow("none") << QJsonObject{{"sectors", QJsonArray{}}} << "general";
        QTest::newRow("first one") << QJsonObject{{"sectors", QJsonArray{"traiteur", "maquis"}}}
                                   << "traiteur";
        QTest::newRow("general wins")
            << QJsonObject{{"sectors", QJsonArray{"maquis", "general"}}} << "general";
        QTest::newRow("missing") << QJsonObject{} << "general";
    }

    void primarySector() {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, sector);
        QCOMPARE(primarySectorOf(answer), sector);
    }
};

// Provides an application object without a GUI: the waits above need its event loop, but no
// display. The moc file is included after it because the Q_OBJECT class is defined in this source
// and not in a header.
QTEST_GUILESS_MAIN(AuthFlowsTest)
#include "tst_auth_flows.moc"
