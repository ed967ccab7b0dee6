// Accounts and tokens over HTTP: registration, sign-in, /auth/me, refresh
// rotation and reuse, sign-out, the bearer check and the slow-downs of failed
// sign-ins.
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace zelka::server;
using namespace zelka::server::test;

namespace {

// Full path, because `postFrom` and `PendingRequest` are handed a base URL and this path
// separately. Most tests give the API client the short form "/auth/app-login" instead.
const QString kLoginPath = QStringLiteral("/api/v1/auth/app-login");

} // namespace

// Qt Test runs each private slot as a test and pairs a slot `x` with the slot `x_data` by name,
// calling `x` once per row. `init` runs before every one of those calls, so each row starts on a
// new server with no accounts, tokens or failure counts left by another. A test that needs other
// settings builds its own server and leaves `m_server` idle.
class TestServerAuth : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void registerMeRefreshLogout();
    void registerValidation_data();
    void registerValidation();
    void login_data();
    void login();
    void loginSlowDown();
    void successfulLoginClearsFailures();
    void bearerRejected_data();
    void bearerRejected();
    void expiredAccessThenRefresh();
    void logoutEndsTheSessionHoweverItsTokenStands_data();
    void logoutEndsTheSessionHoweverItsTokenStands();
    void accessTtlFromConfig();
    void unknownPath_data();
    void unknownPath();
    void wrongMethod();
    void secretsNeverStoredInClear();
    void appTokenExchangeRefusesUnknownTokens();
    void spentRefreshTokenEndsItsFamily();
    void lockOutIsPerLoginAndAddress();
    void addressLimitedAcrossLogins();
    void guessesFromManyAddressesWaitTheirTurn();

  private:
    // Replaced before each test or data row. The assignment in `init` builds the new fixture
    // before it destroys the old one, so two servers exist for a moment and must not claim the
    // same exclusive resource.
    std::unique_ptr<ServerFixture> m_server;
};

// A failed check here makes Qt Test skip the test body, so no test goes on to use a server that
// did not start. The fixture's own error text is printed as the reason.
void TestServerAuth::init() {
    m_server = std::make_unique<ServerFixture>();
    QVERIFY2(m_server->started(), qPrintable(m_server->errorString()));
}

// Follows one account through its whole life, each step using tokens returned by the step before:
// pair 1 comes from registration, pair 2 from the refresh, and the sign-out then ends pair 2. The
// order matters, since each 401 below means something only because the same token, or its
// successor, was issued or accepted earlier.
void TestServerAuth::registerMeRefreshLogout() {
    // The address is sent with outer spaces and capitals and the phone with spaces, so that the
    // checks on the reply show the normalised forms rather than an echo of the input.
    auto api = m_server->newClient();

    // Register.
    const ApiReply reg = api->post("/auth/register", QJsonObject{{"email", " Awa.Kone@Exemple.CI "},
                                                                 {"password", "motdepasse1"},
                                                                 {"firstName", "Awa"},
                                                                 {"lastName", "Koné"},
                                                                 {"phone", "+225 07 08 09 10 11"}});
    QCOMPARE(reg.status, 201);
    QCOMPARE(reg.header("content-type"), QByteArray("application/json; charset=utf-8"));
    const QString access1 = reg.object().value("accessToken").toString();
    const QString refresh1 = reg.object().value("refreshToken").toString();
    QVERIFY(!access1.isEmpty());
    QVERIFY(!refresh1.isEmpty());
    QVERIFY(access1 != refresh1);
    const QJsonObject user = reg.object().value("user").toObject();
    QVERIFY(user.value("id").isString());
    QCOMPARE(user.value("email").toString(), QStringLiteral("awa.kone@exemple.ci"));
    QCOMPARE(user.value("firstName").toString(), QStringLiteral("Awa"));
    QCOMPARE(user.value("lastName").toString(), QStringLiteral("Koné"));
    // Spaces go and the plus sign stays: "+225 07 08 09 10 11" comes back as "+2250708091011".
    QCOMPARE(user.value("phone").toString(), QStringLiteral("+2250708091011"));
    // `isNull` is true for an explicit JSON null and false for a missing key, which reads as
    // undefined. The reply must therefore carry "role" with the value null, and dropping the key
    // would fail here.
    QVERIFY(user.value("role").isNull());

    // Me.
    api->bearer = access1;
    const ApiReply me = api->get("/auth/me");
    QCOMPARE(me.status, 200);
    QCOMPARE(me.object().value("id"), user.value("id"));
    QCOMPARE(me.object().value("email").toString(), QStringLiteral("awa.kone@exemple.ci"));
    QVERIFY(me.object().value("role").isNull());
    const QJsonObject org = me.object().value("organization").toObject();
    QVERIFY(!org.value("id").toString().isEmpty());
    // No organisation name was sent at registration; the expected one is the first and last names
    // joined by a space.
    QCOMPARE(org.value("name").toString(), QStringLiteral("Awa Koné"));
    QCOMPARE(me.object().value("user").toObject().value("firstName").toString(), QStringLiteral("Awa"));

    // Refresh: both tokens rotate.
    api->bearer.clear();
    // The bearer is cleared first, so the refresh token in the body is the only credential and the
    // renewal cannot be owed to the access token.
    const ApiReply refreshed = api->post("/auth/refresh", QJsonObject{{"refreshToken", refresh1}});
    QCOMPARE(refreshed.status, 200);
    const QString access2 = refreshed.object().value("accessToken").toString();
    const QString refresh2 = refreshed.object().value("refreshToken").toString();
    QVERIFY(!access2.isEmpty() && access2 != access1);
    QVERIFY(!refresh2.isEmpty() && refresh2 != refresh1);

    // The access token of the rotated pair is gone, the new one works.
    api->bearer = access1;
    QCOMPARE(api->get("/auth/me").status, 401);
    api->bearer = access2;
    QCOMPARE(api->get("/auth/me").status, 200);

    // Logout ends this session: its access token and its refresh token.
    const ApiReply out = api->post("/auth/logout", QJsonObject{});
    // The client still carries `access2` as its bearer, and the empty body names no refresh token:
    // the bearer alone tells the server which session to end.
    QCOMPARE(out.status, 200);
    QCOMPARE(out.object(), QJsonObject{});
    QCOMPARE(api->get("/auth/me").status, 401);
    api->bearer.clear();
    QCOMPARE(api->post("/auth/refresh", QJsonObject{{"refreshToken", refresh2}}).status, 401);
    // The old refresh token was single-use (its reuse is in spentRefreshTokenEndsItsFamily).
    const ApiReply reused = api->post("/auth/refresh", QJsonObject{{"refreshToken", refresh1}});
    // By now the sign-out has ended the session too, so this checks the error code a client sees
    // for a dead refresh token, not what caused its end.
    QCOMPARE(reused.status, 401);
    QCOMPARE(reused.errorCode(), QStringLiteral("INVALID_REFRESH_TOKEN"));

    // Signing in again still works.
    const ApiReply again = api->post(
        "/auth/app-login", QJsonObject{{"login", "awa.kone@exemple.ci"}, {"password", "motdepasse1"}});
    QCOMPARE(again.status, 200);
}

// Each row is a raw body with the exact status, code and French message expected. The column is a
// `QByteArray` rather than a JSON object so that rows can hold malformed, empty or non-object
// bodies.
void TestServerAuth::registerValidation_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");

    const QString missing = QStringLiteral("Champs requis manquants");
    QTest::newRow("no email") << QByteArray(R"({"password":"motdepasse1","firstName":"Awa"})") << 400
                              << "VALIDATION_ERROR" << missing;
    // An email of nothing but spaces counts as missing, not as a badly formed address.
    QTest::newRow("blank email") << QByteArray(R"({"email":"  ","password":"motdepasse1","firstName":"Awa"})")
                                 << 400 << "VALIDATION_ERROR" << missing;
    QTest::newRow("no password") << QByteArray(R"({"email":"b@x.ci","firstName":"Awa"})") << 400
                                 << "VALIDATION_ERROR" << missing;
    QTest::newRow("no first name") << QByteArray(R"({"email":"b@x.ci","password":"motdepasse1"})") << 400
                                   << "VALIDATION_ERROR" << missing;
    // A value of the wrong JSON type is reported as a missing field, with the same message as an
    // absent one.
    QTest::newRow("email not a string")
        << QByteArray(R"({"email":12,"password":"motdepasse1","firstName":"A"})") << 400 << "VALIDATION_ERROR"
        << missing;
    // An empty body is read as an object with no fields, so it gives VALIDATION_ERROR;
    // INVALID_JSON is kept for a body that has content but cannot be used.
    QTest::newRow("empty body") << QByteArray() << 400 << "VALIDATION_ERROR" << missing;
    // "court" has 5 characters, one below the minimum of 6 named in the message.
    QTest::newRow("short password") << QByteArray(
                                           R"({"email":"b@x.ci","password":"court","firstName":"Awa"})")
                                    << 400 << "VALIDATION_ERROR"
                                    << QStringLiteral("Le mot de passe doit contenir au moins 6 caractères");
    QTest::newRow("bad email") << QByteArray(
                                      R"({"email":"pas-un-email","password":"motdepasse1","firstName":"A"})")
                               << 400 << "VALIDATION_ERROR" << QStringLiteral("Adresse email invalide");
    QTest::newRow("email taken, other case")
        << QByteArray(R"({"email":"DEJA@x.ci","password":"motdepasse1","firstName":"Awa"})") << 409
        << "EMAIL_ALREADY_EXISTS" << QStringLiteral("Un compte existe déjà avec cet email");
    // The email is new, so only the phone can conflict. "+225-0102030405" and the registered "+225
    // 01 02 03 04 05" both reduce to "+2250102030405".
    QTest::newRow("phone taken, other format")
        << QByteArray(
               R"({"email":"autre@x.ci","password":"motdepasse1","firstName":"Awa","phone":"+225-0102030405"})")
        << 409 << "PHONE_ALREADY_EXISTS"
        << QStringLiteral("Un compte existe déjà avec ce numéro de téléphone");
    QTest::newRow("bad JSON") << QByteArray(R"({"email":)") << 400 << "INVALID_JSON"
                              << QStringLiteral("Corps JSON invalide");
    // This is well-formed JSON of the wrong shape: it shares its code with the unparsable body
    // above and differs in the message.
    QTest::newRow("array body") << QByteArray(R"([1,2])") << 400 << "INVALID_JSON"
                                << QStringLiteral("Le corps doit être un objet JSON");
}

// The account registered first is what the two 409 rows collide with; the other rows fail without
// regard to it. The body goes out through `send`, byte for byte, because `post` takes a JSON
// object and could not carry the malformed rows.
void TestServerAuth::registerValidation() {
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, code);
    QFETCH(QString, message);

    auto api = m_server->newClient();
    QVERIFY(registerAccount(*api, "deja@x.ci", "motdepasse1", "Awa", "+225 01 02 03 04 05").ok());

    const ApiReply reply = api->send("POST", "/auth/register", body);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.errorCode(), code);
    QCOMPARE(reply.errorMessage(), message);
    // "error" must be the only key at the top level, so a refused registration cannot hand out
    // tokens or user data beside the error.
    QCOMPARE(reply.object().keys(), QStringList{"error"});
}

// The rows fix which spellings of a login are equal. Case and outer spaces are ignored in an
// email, spaces and dashes in a phone, while the password has to match exactly.
void TestServerAuth::login_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");

    QTest::newRow("email") << "kone@x.ci"
                           << "motdepasse1" << 200;
    QTest::newRow("email, other case and spaces") << "  KONE@X.CI "
                                                  << "motdepasse1" << 200;
    QTest::newRow("phone as stored") << "+2250708091011"
                                     << "motdepasse1" << 200;
    QTest::newRow("phone with spaces") << " +225 07 08 09 10 11 "
                                       << "motdepasse1" << 200;
    QTest::newRow("phone with dashes") << "+225-07-08-09-10-11"
                                       << "motdepasse1" << 200;
    QTest::newRow("wrong password") << "kone@x.ci"
                                    << "motdepasse2" << 401;
    QTest::newRow("password is case-sensitive") << "kone@x.ci"
                                                << "MOTDEPASSE1" << 401;
    // The login is trimmed but the password is not: a leading space is part of the password and
    // makes it wrong.
    QTest::newRow("password not trimmed") << "kone@x.ci"
                                          << " motdepasse1" << 401;
    QTest::newRow("unknown email") << "inconnu@x.ci"
                                   << "motdepasse1" << 401;
    QTest::newRow("unknown phone") << "+225 09 99 99 99 99"
                                   << "motdepasse1" << 401;
    // The account holds "+2250708091011". The national form "0708091011" is not completed with a
    // country code, so it names no account.
    QTest::newRow("phone without country code") << "0708091011"
                                                << "motdepasse1" << 401;
}

// Registers one account with both an email and a phone, then tries the row's login against it. A
// success has to return tokens that really open `/auth/me`, not merely strings that are not empty.
void TestServerAuth::login() {
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(int, status);

    auto api = m_server->newClient();
    QVERIFY(registerAccount(*api, "kone@x.ci", "motdepasse1", "Awa", "+225 07 08 09 10 11").ok());

    const ApiReply reply =
        api->post("/auth/app-login", QJsonObject{{"login", login}, {"password", password}});
    QCOMPARE(reply.status, status);
    if (status == 200) {
        QVERIFY(!reply.object().value("accessToken").toString().isEmpty());
        QVERIFY(!reply.object().value("refreshToken").toString().isEmpty());
        // Whichever login was typed, phone or email, the reply shows the account's stored address.
        QCOMPARE(reply.object().value("user").toObject().value("email").toString(),
                 QStringLiteral("kone@x.ci"));
        api->bearer = reply.object().value("accessToken").toString();
        QCOMPARE(api->get("/auth/me").status, 200);
    } else {
        // The whole body is compared, so an unknown login and a wrong password get byte-identical
        // answers and the reply does not reveal which accounts exist.
        QCOMPARE(
            reply.body,
            QByteArray(R"({"error":{"code":"INVALID_CREDENTIALS","message":"Identifiants incorrects"}})"));
    }
}

// Five failures lock the account for this address, and the sixth try is refused whatever its
// password. The phone is registered without a country code here, so "0102030405" and "01 02 03 04
// 05" name the same account.
void TestServerAuth::loginSlowDown() {
    auto api = m_server->newClient();
    QVERIFY(registerAccount(*api, "lent@x.ci", "motdepasse1", "Awa", "0102030405").ok());
    QVERIFY(registerAccount(*api, "autre@x.ci").ok());

    // Guesses count against the account, whichever of its logins they name.
    const QJsonObject wrong{{"login", "lent@x.ci"}, {"password", "mauvais!!"}};
    const QJsonObject wrongByPhone{{"login", "01 02 03 04 05"}, {"password", "mauvais!!"}};
    // Three guesses by email and two by phone make five on one shared count. With a count per
    // login they would stand at 3 and 2, and the right password below would still be let in.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(api->post("/auth/app-login", wrong).status, 401);
    for (int i = 0; i < 2; ++i)
        QCOMPARE(api->post("/auth/app-login", wrongByPhone).status, 401);

    // Locked now, even with the right password and another spelling of the login.
    const ApiReply locked =
        api->post("/auth/app-login", QJsonObject{{"login", " LENT@x.ci"}, {"password", "motdepasse1"}});
    QCOMPARE(locked.status, 429);
    QCOMPARE(locked.errorCode(), QStringLiteral("TOO_MANY_ATTEMPTS"));
    QCOMPARE(locked.errorMessage(), QStringLiteral("Trop de tentatives, réessayez plus tard"));
    // `toInt` gives 0 for text that is not a number, so the lower bound also rejects an unreadable
    // header. Retry-After is in seconds here, which caps the wait at ten minutes.
    const int retryAfter = locked.header("retry-after").toInt();
    QVERIFY(retryAfter > 0 && retryAfter <= 600);

    // The account's phone is locked with it; other accounts are not affected.
    QCOMPARE(api->post("/auth/app-login", QJsonObject{{"login", "0102030405"}, {"password", "motdepasse1"}})
                 .status,
             429);
    // This request comes from the same client as the guesses, so its success shows that five
    // failures lock the account and not yet the whole address.
    QCOMPARE(api->post("/auth/app-login", QJsonObject{{"login", "autre@x.ci"}, {"password", "motdepasse1"}})
                 .status,
             200);

    // The test reset forgets the failures.
    QCOMPARE(api->post("/_test/reset", QJsonObject{}).status, 200);
    // The same login and password were refused above; the 200 also shows that the reset keeps the
    // registered accounts.
    QCOMPARE(
        api->post("/auth/app-login", QJsonObject{{"login", "lent@x.ci"}, {"password", "motdepasse1"}}).status,
        200);
}

// Eight wrong guesses are made in all, more than the five that lock an account in `loginSlowDown`,
// but never more than four in a row. Were the count not cleared by the sign-in in the middle, the
// second loop would reach five on its first guess and get 429 from the next one on.
void TestServerAuth::successfulLoginClearsFailures() {
    auto api = m_server->newClient();
    QVERIFY(registerAccount(*api, "oubli@x.ci").ok());
    const QJsonObject wrong{{"login", "oubli@x.ci"}, {"password", "mauvais!!"}};
    const QJsonObject right{{"login", "oubli@x.ci"}, {"password", "motdepasse1"}};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(api->post("/auth/app-login", wrong).status, 401);
    QCOMPARE(api->post("/auth/app-login", right).status, 200);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(api->post("/auth/app-login", wrong).status, 401);
    QCOMPARE(api->post("/auth/app-login", right).status, 200);
}

void TestServerAuth::bearerRejected_data() {
    QTest::addColumn<QByteArray>("authorization"); // "-" = no header; "REFRESH" = the refresh token
    QTest::addColumn<QString>("path");
    QTest::newRow("no header, me") << QByteArray("-") << "/auth/me";
    // A route outside `/auth` is included to show that the same check guards the reservations.
    QTest::newRow("no header, reservations") << QByteArray("-") << "/vovad/reservations";
    QTest::newRow("empty bearer") << QByteArray("Bearer ") << "/auth/me";
    QTest::newRow("unknown token") << QByteArray("Bearer abcdefghijklmnopqrstuvwxyz0123456789ABCDEFG")
                                   << "/auth/me";
    QTest::newRow("basic scheme") << QByteArray("Basic YTpi") << "/vovad/reservations";
    // The refresh token is genuine and still usable for a renewal, yet it must not open a route:
    // the two kinds of token are not interchangeable.
    QTest::newRow("refresh token as bearer") << QByteArray("REFRESH") << "/auth/me";
}

// The markers are resolved here because a refresh token exists only once the account is
// registered, after the data rows have been built.
void TestServerAuth::bearerRejected() {
    QFETCH(QByteArray, authorization);
    QFETCH(QString, path);
    auto api = m_server->newClient();
    const Session s = registerAccount(*api, "porteur@x.ci");
    QVERIFY(s.ok());

    Headers headers;
    // With the "-" marker neither branch runs and `headers` stays empty, which is how the rows
    // without a header are made.
    if (authorization == "REFRESH")
        headers.append({"Authorization", "Bearer " + s.refreshToken.toLatin1()});
    else if (authorization != "-")
        headers.append({"Authorization", authorization});
    const ApiReply reply = api->send("GET", path, {}, headers);
    QCOMPARE(reply.status, 401);
    // One exact body for each cause: a missing header, another scheme and an unknown token cannot
    // be told apart by the caller.
    QCOMPARE(reply.body,
             QByteArray(R"({"error":{"code":"UNAUTHORIZED","message":"Session invalide ou expirée"}})"));
}

// The access token is used successfully first, so the later 401 can only come from its expiry and
// not from a token that never worked.
void TestServerAuth::expiredAccessThenRefresh() {
    auto api = m_server->newClient();
    const Session s = registerAccount(*api, "expire@x.ci");
    QVERIFY(s.ok());
    api->bearer = s.accessToken;
    QCOMPARE(api->get("/auth/me").status, 200);

    const ApiReply expired = api->post("/_test/expire-access", QJsonObject{});
    QCOMPARE(expired.status, 200);
    // Checked as a lower bound: at least the token just issued has to be among those expired.
    QVERIFY(expired.object().value("expired").toInt() >= 1);
    QCOMPARE(api->get("/auth/me").status, 401);
    QCOMPARE(api->get("/vovad/reservations").status, 401);

    // What the app does on a 401: refresh once, then repeat.
    api->bearer.clear();
    // Expiring access tokens leaves refresh tokens alone, so the session can be renewed without
    // the password.
    const ApiReply refreshed = api->post("/auth/refresh", QJsonObject{{"refreshToken", s.refreshToken}});
    QCOMPARE(refreshed.status, 200);
    api->bearer = refreshed.object().value("accessToken").toString();
    QCOMPARE(api->get("/auth/me").status, 200);
}

// A sign-out ends its session whatever its access token says: expired, it
// names the refresh token instead; sent later by a device that was offline,
// it names a refresh token that may have been renewed since. The account's
// other session goes on.
void TestServerAuth::logoutEndsTheSessionHoweverItsTokenStands_data() {
    // The first four columns set the scene and the last two give the outcome. `status` and `ended`
    // are separate because they do not follow each other: an unknown refresh token is answered 200
    // and ends nothing.
    QTest::addColumn<bool>("expire");     // every access token expires first
    QTest::addColumn<bool>("renew");      // the session is renewed first; the old refresh token is sent
    QTest::addColumn<QString>("bearer");  // "access", "none"
    QTest::addColumn<QString>("body");    // "refresh", "none", "unknown"
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("ended");
    QTest::newRow("bearer alone, as before") << false << false << "access" << "none" << 200 << true;
    QTest::newRow("refresh token alone") << false << false << "none" << "refresh" << 200 << true;
    QTest::newRow("access expired, refresh token in the body")
        << true << false << "access" << "refresh" << 200 << true;
    // An expired bearer proves nothing by itself, so the sign-out is refused and the session can
    // still be renewed. The row above differs only in its refresh token in the body, which is
    // enough to end the session.
    QTest::newRow("access expired, bearer alone") << true << false << "access" << "none" << 401 << false;
    // The token sent was spent by the renewal. A sign-out still accepts it as naming its session,
    // whereas `/auth/refresh` answers 401 to a spent token.
    QTest::newRow("sent later with a refresh token renewed since")
        << false << true << "none" << "refresh" << 200 << true;
    QTest::newRow("an unknown refresh token ends nothing") << false << false << "none" << "unknown" << 200 << false;
    QTest::newRow("neither") << false << false << "none" << "none" << 401 << false;
}

// Opens two sessions of one account, signs out of the first as the row says, then tries to renew
// both. Renewal is the probe, rather than `/auth/me`, because some rows expire every access token,
// which would make a living session look ended.
void TestServerAuth::logoutEndsTheSessionHoweverItsTokenStands() {
    QFETCH(bool, expire);
    QFETCH(bool, renew);
    QFETCH(QString, bearer);
    QFETCH(QString, body);
    QFETCH(int, status);
    QFETCH(bool, ended);
    auto api = m_server->newClient();
    const Session s = registerAccount(*api, "sortie@x.ci");
    QVERIFY(s.ok());
    // The same account on another device.
    const ApiReply other =
        api->post("/auth/app-login", QJsonObject{{"login", "sortie@x.ci"}, {"password", "motdepasse1"}});
    QCOMPARE(other.status, 200);
    QString access = s.accessToken;
    QString refresh = s.refreshToken;
    // Keeps the token from before any renewal. In the "renew" row `refresh` moves on to the new
    // token while `sent` stays the old one, as on a device that queued its sign-out while offline.
    const QString sent = refresh;
    if (renew) {
        const ApiReply renewed = api->post("/auth/refresh", QJsonObject{{"refreshToken", refresh}});
        QCOMPARE(renewed.status, 200);
        access = renewed.object().value("accessToken").toString();
        refresh = renewed.object().value("refreshToken").toString();
    }
    // Done after the optional renewal and the second sign-in, so that no access token is issued
    // later that would escape the expiry.
    if (expire)
        QCOMPARE(api->post("/_test/expire-access", QJsonObject{}).status, 200);

    api->bearer = bearer == u"access" ? access : QString();
    QJsonObject logoutBody;
    if (body == u"refresh")
        logoutBody.insert("refreshToken", sent);
    else if (body == u"unknown")
        logoutBody.insert("refreshToken", QStringLiteral("jeton-inconnu"));
    // For "none" the body is an empty object, so the sign-out names no refresh token at all.
    QCOMPARE(api->post("/auth/logout", logoutBody).status, status);

    // The session's newest refresh token renews it, or nothing does.
    api->bearer.clear();
    // Uses the newest token, not the one sent. In the "renew" row a 401 therefore shows that the
    // old token ended the whole session and not just itself.
    const ApiReply renewal = api->post("/auth/refresh", QJsonObject{{"refreshToken", refresh}});
    QCOMPARE(renewal.status, ended ? 401 : 200);
    // The other device's session goes on.
    api->bearer.clear();
    const ApiReply otherRenewal = api->post(
        "/auth/refresh", QJsonObject{{"refreshToken", other.object().value("refreshToken").toString()}});
    QCOMPARE(otherRenewal.status, 200);
}

// Checks expiry by the real clock, where `expiredAccessThenRefresh` uses a test route. The
// lifetime is a setting, so the test starts a second server of its own with one second.
void TestServerAuth::accessTtlFromConfig() {
    ServerConfig config = ServerFixture::defaultConfig();
    config.accessTtlSeconds = 1;
    ServerFixture shortLived(config);
    QVERIFY(shortLived.started());
    auto api = shortLived.newClient();
    const Session s = registerAccount(*api, "court@x.ci");
    QVERIFY(s.ok());
    api->bearer = s.accessToken;
    QCOMPARE(api->get("/auth/me").status, 200);
    // 200 ms more than the lifetime of 1 second, so the token is past its end whatever fraction of
    // a second registration took. The check before it has to finish within that same second.
    QThread::msleep(1200);
    QCOMPARE(api->get("/auth/me").status, 401);
    // The refresh token lives on.
    api->bearer.clear();
    QCOMPARE(api->post("/auth/refresh", QJsonObject{{"refreshToken", s.refreshToken}}).status, 200);
}

void TestServerAuth::unknownPath_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::newRow("unknown api path") << QByteArray("GET") << "/api/v1/nulle-part";
    QTest::newRow("outside the api") << QByteArray("GET") << "/api/v1";
    QTest::newRow("root") << QByteArray("GET") << "http://ROOT/";
    QTest::newRow("too deep") << QByteArray("GET") << "/api/v1/vovad/reservations/a/b";
    QTest::newRow("unknown post") << QByteArray("POST") << "/api/v1/vovad/inconnu";
    QTest::newRow("test routes are under the api") << QByteArray("GET") << "/_test/requests";
}

void TestServerAuth::unknownPath() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    auto api = m_server->newClient();
    if (path.startsWith(u"http://ROOT"))
        path = m_server->baseUrl().toString() + path.mid(11);
    // The client takes "/_test/reset" elsewhere as a short path to a working route. Putting "/api"
    // in front gives "/api/_test/requests", which lacks the "/v1" part and has to be unknown.
    const ApiReply reply = api->send(method, path.startsWith(u"/_test") ? "/api" + path : path);
    QCOMPARE(reply.status, 404);
    QCOMPARE(reply.errorCode(), QStringLiteral("NOT_FOUND"));
    QVERIFY(!reply.errorMessage().isEmpty());
}

// No bearer is set, and a GET without one gets 401 on this path. The 405 shows that the method is
// judged before the token.
void TestServerAuth::wrongMethod() {
    auto api = m_server->newClient();
    const ApiReply reply = api->send("DELETE", "/auth/me");
    QCOMPARE(reply.status, 405);
    QCOMPARE(reply.errorCode(), QStringLiteral("METHOD_NOT_ALLOWED"));
}

// Runs a server on a database file, makes it handle a password and two sets of tokens, then
// searches the raw bytes on disk for them.
void TestServerAuth::secretsNeverStoredInClear() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ServerConfig config = ServerFixture::defaultConfig();
    config.dbPath = dir.filePath("zelka.db");
    QString password = QStringLiteral("UnSecretTresLong42");
    Session s;
    {
        // The inner scope destroys the server before the files are read, so the search covers what
        // it leaves behind after closing.
        ServerFixture onDisk(config);
        QVERIFY2(onDisk.started(), qPrintable(onDisk.errorString()));
        auto api = onDisk.newClient();
        s = registerAccount(*api, "secret@x.ci", password);
        QVERIFY(s.ok());
        // A sign-in with an Idempotency-Key: its answer (tokens) must not be written either.
        const ApiReply login =
            api->post("/auth/app-login", QJsonObject{{"login", "secret@x.ci"}, {"password", password}},
                      idempotencyKey("connexion-1"));
        QCOMPARE(login.status, 200);
        // Both access tokens are kept in one string, parted by a space, and split again for the
        // search below. The second is the one that a stored idempotent answer would expose.
        s.accessToken += u' ' + login.object().value("accessToken").toString();
    }
    QByteArray bytes;
    // Reads the regular files in the directory, not just "zelka.db", so data left in side files
    // next to the database is searched too.
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        bytes += f.readAll();
    }
    // The email is stored as plain text and has to be found. Without this check, an empty or
    // wrongly read file would pass all the absence checks that follow.
    QVERIFY(bytes.contains("secret@x.ci"));
    QVERIFY(!bytes.contains(password.toUtf8()));
    for (const QString &token : s.accessToken.split(u' '))
        QVERIFY(!bytes.contains(token.toLatin1()));
    QVERIFY(!bytes.contains(s.refreshToken.toLatin1()));
}

// Only the refusal is fixed: a 401 with some message. The wording and the error code are left
// open.
void TestServerAuth::appTokenExchangeRefusesUnknownTokens() {
    auto api = m_server->newClient();
    const ApiReply reply =
        api->post("/auth/app-token-exchange", QJsonObject{{"token", "abc"}, {"deviceName", "Zelka Ridad"}});
    QCOMPARE(reply.status, 401);
    QVERIFY(!reply.errorMessage().isEmpty());
}

// A family is one sign-in and all the pairs renewed from it. The test makes two families of one
// account, spends a token in the first and presents it again, then checks that the first is dead
// and the second untouched.
void TestServerAuth::spentRefreshTokenEndsItsFamily() {
    auto api = m_server->newClient();
    const Session first = registerAccount(*api, "famille@x.ci");
    QVERIFY(first.ok());
    const ApiReply other =
        api->post("/auth/app-login", QJsonObject{{"login", "famille@x.ci"}, {"password", "motdepasse1"}});
    QCOMPARE(other.status, 200);

    const ApiReply renewed = api->post("/auth/refresh", QJsonObject{{"refreshToken", first.refreshToken}});
    QCOMPARE(renewed.status, 200);
    const QString access = renewed.object().value("accessToken").toString();
    const QString refresh = renewed.object().value("refreshToken").toString();
    api->bearer = access;
    // Shows that the renewed pair works before the reuse, so its 401 afterwards can only be the
    // effect of that reuse.
    QCOMPARE(api->get("/auth/me").status, 200);

    // The spent token comes back (a copy was taken): the whole family ends.
    api->bearer.clear();
    QCOMPARE(api->post("/auth/refresh", QJsonObject{{"refreshToken", first.refreshToken}}).status, 401);
    api->bearer = access;
    // This access token was neither expired nor spent; it fails because it belongs to the same
    // family as the token that came back.
    QCOMPARE(api->get("/auth/me").status, 401);
    api->bearer.clear();
    QCOMPARE(api->post("/auth/refresh", QJsonObject{{"refreshToken", refresh}}).status, 401);

    // Another sign-in of the same account is another family: it lives on.
    api->bearer = other.object().value("accessToken").toString();
    QCOMPARE(api->get("/auth/me").status, 200);
    api->bearer.clear();
    QCOMPARE(api->post("/auth/refresh", QJsonObject{{"refreshToken", other.object().value("refreshToken")}})
                 .status,
             200);
}

// The sender's address is chosen through `postFrom`, with loopback addresses standing for
// different devices. Failures from one address must not let a stranger lock the owner out of the
// account elsewhere.
void TestServerAuth::lockOutIsPerLoginAndAddress() {
    auto api = m_server->newClient();
    QVERIFY(registerAccount(*api, "patronne@x.ci").ok());
    const QUrl base = m_server->baseUrl();
    const QJsonObject wrong{{"login", "patronne@x.ci"}, {"password", "devine!!"}};
    const QJsonObject right{{"login", "patronne@x.ci"}, {"password", "motdepasse1"}};
    // Taken from the configuration, so the loop makes exactly the allowed number of failures even
    // if the default changes.
    const int limit = ServerFixture::defaultConfig().loginMaxFailures;

    for (int i = 0; i < limit; ++i)
        QCOMPARE(postFrom("127.0.0.2", base, kLoginPath, wrong).status, 401);
    // The guesser is held back, even with the right password ...
    const RawReply held = postFrom("127.0.0.2", base, kLoginPath, right);
    QCOMPARE(held.status, 429);
    QCOMPARE(held.object().value("error").toObject().value("message").toString(),
             QStringLiteral("Trop de tentatives, réessayez plus tard"));
    // ... but the owner, elsewhere, still signs in.
    QCOMPARE(postFrom("127.0.0.3", base, kLoginPath, right).status, 200);
    QCOMPARE(postFrom("127.0.0.2", base, kLoginPath, right).status, 429);
}

// Covers guesses spread over many logins, which a count per login would not notice: each login
// sees one failure, and only the total for the address grows.
void TestServerAuth::addressLimitedAcrossLogins() {
    auto api = m_server->newClient();
    QVERIFY(registerAccount(*api, "cible@x.ci").ok());
    const QUrl base = m_server->baseUrl();
    const int limit = ServerFixture::defaultConfig().loginAddressMaxFailures;
    // The address limit has to be the looser of the two, since one address may serve several
    // accounts; were it equal or lower, it would act before the limit per login.
    QVERIFY(limit > ServerFixture::defaultConfig().loginMaxFailures);

    // One guess for each of many logins, then the address is held back,
    // whatever the login; another address is not.
    for (int i = 0; i < limit; ++i) {
        // None of these logins is registered, so failures on unknown accounts must count against
        // the address too.
        const QJsonObject guess{{"login", QStringLiteral("client%1@x.ci").arg(i)}, {"password", "devine!!"}};
        QCOMPARE(postFrom("127.0.0.4", base, kLoginPath, guess).status, 401);
    }
    const QJsonObject right{{"login", "cible@x.ci"}, {"password", "motdepasse1"}};
    const RawReply held = postFrom("127.0.0.4", base, kLoginPath, right);
    QCOMPARE(held.status, 429);
    // `head` is searched as raw text. Lower-casing it allows for any spelling of the header name,
    // and the leading line break makes sure the match starts a header line.
    QVERIFY(held.head.toLower().contains("\r\nretry-after: "));
    QCOMPARE(held.object().value("error").toObject().value("code").toString(),
             QStringLiteral("TOO_MANY_ATTEMPTS"));
    QCOMPARE(postFrom("127.0.0.5", base, kLoginPath, right).status, 200);

    // A success from the address does not wipe its failures: an account of
    // one's own would otherwise buy more guesses.
    QCOMPARE(m_server->client().post("/_test/reset", QJsonObject{}).status, 200);
    // Stops one failure short of the limit. The success leaves the count at `limit - 1`, the next
    // wrong guess brings it to `limit`, and the right password is then refused. Had the success
    // wiped the count, it would stand at 1 and the last request would get 200.
    for (int i = 0; i < limit - 1; ++i) {
        const QJsonObject guess{{"login", QStringLiteral("client%1@x.ci").arg(i)}, {"password", "devine!!"}};
        QCOMPARE(postFrom("127.0.0.4", base, kLoginPath, guess).status, 401);
    }
    QCOMPARE(postFrom("127.0.0.4", base, kLoginPath, right).status, 200);
    QCOMPARE(
        postFrom("127.0.0.4", base, kLoginPath, QJsonObject{{"login", "x@x.ci"}, {"password", "p"}}).status,
        401);
    QCOMPARE(postFrom("127.0.0.4", base, kLoginPath, right).status, 429);
}

// Thirty addresses each guessing the owner's password once: past three
// failures the guesses wait their turn, each longer than the one before, and
// a guess whose turn is too far off is refused. The owner, on the device
// that signed in before, is not held back meanwhile.
void TestServerAuth::guessesFromManyAddressesWaitTheirTurn() {
    ServerConfig config = ServerFixture::defaultConfig();
    // Three failures are free, then turns lie 1500 ms apart and none may be further off than 2000
    // ms. One waiting turn fits under that ceiling, while two spacings, 3000 ms, do not.
    config.loginSlowAfterFailures = 3;
    config.loginDelayMs = 1500;
    config.loginMaxDelayMs = 2000;
    ServerThread server(config);
    QVERIFY(server.started());
    auto owner = server.newClient();
    QVERIFY(registerAccount(*owner, "cible@x.ci").ok());
    const QJsonObject right{{"login", "cible@x.ci"}, {"password", "motdepasse1"}};
    // This sign-in has to come before the guesses: it is what marks the owner's device as known,
    // and the sign-in made during the guessing relies on it.
    QCOMPARE(owner->post(kLoginPath, right).status, 200);

    const QByteArray guess =
        QJsonDocument(QJsonObject{{"login", "cible@x.ci"}, {"password", "devine!!"}}).toJson();
    std::vector<std::unique_ptr<PendingRequest>> guesses;
    for (int i = 1; i <= 30; ++i)
        guesses.push_back(std::make_unique<PendingRequest>(server.baseUrl(), "POST", kLoginPath, guess,
                                                           "application/json", QString(),
                                                           QStringLiteral("127.0.1.%1").arg(i)));
    // `qWait` keeps the event loop running, so the requests go out and their answers come in. At
    // 300 ms it is far shorter than the 1500 ms between turns, which leaves the waiting guess
    // still unanswered.
    QTest::qWait(300);
    QCOMPARE(owner->post(kLoginPath, right).status, 200);
    // Counts the guesses without a single byte of answer. One out of 30 means that 29 were decided
    // quickly, so the refused ones are told at once instead of being kept waiting.
    const auto waiting =
        std::count_if(guesses.begin(), guesses.end(), [](const auto &g) { return !g->answerStarted(); });
    QCOMPARE(waiting, 1); // its turn has not come yet

    QList<int> statuses;
    // Waits for the guesses in the order they were made, whatever order they are answered in; only
    // the totals are checked, since which address gets which turn is not fixed.
    for (const auto &g : guesses) {
        statuses.append(g->waitForStatus());
        if (statuses.last() == 429)
            QVERIFY(g->received().toLower().contains("\r\nretry-after: "));
    }
    // 5 and 25 add up to the 30 guesses, so each got one of these two answers and none was
    // accepted or lost.
    QCOMPARE(statuses.count(401), 5); // three free, then two turns
    QCOMPARE(statuses.count(429), 25);
}

// Gives the tests a core application with an event loop but no GUI. The moc output is included
// afterwards because the `Q_OBJECT` class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestServerAuth)
#include "tst_server_auth.moc"
