// The marketplace sign-in served by the local back end: credentials give a
// short single-use token at the marketplace's path, which the app trades for
// its own session at /auth/app-token-exchange.
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zelka::server;
using namespace zelka::server::test;

namespace {
// The marketplace helpers append this to baseUrl() and send a full URL, while the app's own routes
// are passed as bare paths such as "/auth/me". The scripting test also hands the same string to
// "/_test/script", so both uses have to name one path.
const QString kMarketplacePath = QStringLiteral("/wp-json/zelka-resi/v1/auth/app-token");
}

class TestServerMarketplace : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void tokenExchangeThenMe();
    void marketplaceCredentials_data();
    void marketplaceCredentials();
    void exchangeRefused_data();
    void exchangeRefused();
    void slowDownSharedWithAppLogin();
    void marketplacePathCanBeScripted();
    void marketplaceTokenStoredHashed();

  private:
    // Gives back the whole reply, whatever its status, so a test can check refusals (401, 429,
    // 503) as well as the token.
    ApiReply askMarketplace(ApiClient &api, const QJsonObject &body) {
        return api.post(m_server->baseUrl().toString() + kMarketplacePath, body);
    }
    // A refused sign-in has no "token" member, which Qt reads as an empty string, so a caller must
    // check that the result is not empty before using it.
    QString marketplaceToken(ApiClient &api, const QString &login, const QString &password) {
        return askMarketplace(api, QJsonObject{{"login", login}, {"password", password}})
            .object()
            .value("token")
            .toString();
    }
    // The token travels in the JSON body, not as the bearer. A null QString is sent as "", which
    // makes the "empty token" case differ from a body with no "token" at all.
    ApiReply exchange(ApiClient &api, const QString &token, const Headers &headers = {}) {
        return api.post("/auth/app-token-exchange",
                        QJsonObject{{"token", token}, {"deviceName", "Zelka Ridad"}}, headers);
    }

    // make_unique builds the next server before the assignment destroys the previous one, so two
    // fixtures exist for a moment and must not need the same exclusive resource.
    std::unique_ptr<ServerFixture> m_server;
};

void TestServerMarketplace::init() {
    m_server = std::make_unique<ServerFixture>();
    // When this check fails in init(), Qt Test does not run the test function, so no test works
    // against a server that did not start.
    QVERIFY2(m_server->started(), qPrintable(m_server->errorString()));
}

void TestServerMarketplace::tokenExchangeThenMe() {
    auto api = m_server->newClient();
    QVERIFY(registerAccount(*api, "marche@x.ci", "motdepasse1", "Awa").ok());

    // The status and the exact list of keys are both checked: the answer may hold "token" and
    // nothing else, so a session or account field added to it would fail here.
    const ApiReply issued =
        askMarketplace(*api, QJsonObject{{"login", "marche@x.ci"}, {"password", "motdepasse1"}});
    QCOMPARE(issued.status, 200);
    QCOMPARE(issued.object().keys(), QStringList{"token"});
    const QString token = issued.object().value("token").toString();
    QVERIFY(token.size() >= 32);

    // The marketplace token is not a session: it opens nothing by itself.
    api->bearer = token;
    QCOMPARE(api->get("/auth/me").status, 401);
    // Without this the exchange would go out with the marketplace token as its bearer, and the
    // test would no longer show that the token in the body is enough.
    api->bearer.clear();

    const ApiReply session = exchange(*api, token);
    QCOMPARE(session.status, 200);
    const QString access = session.object().value("accessToken").toString();
    const QString refresh = session.object().value("refreshToken").toString();
    QVERIFY(!access.isEmpty() && !refresh.isEmpty());
    QCOMPARE(session.object().value("user").toObject().value("email").toString(),
             QStringLiteral("marche@x.ci"));

    api->bearer = access;
    const ApiReply me = api->get("/auth/me");
    QCOMPARE(me.status, 200);
    QCOMPARE(me.object().value("email").toString(), QStringLiteral("marche@x.ci"));
    // The field must be present and null: a missing member is undefined in Qt, for which isNull()
    // is false.
    QVERIFY(me.object().value("role").isNull());
    QVERIFY(!me.object().value("organization").toObject().value("id").toString().isEmpty());

    // Single use: the same token a second time is refused, and the session it
    // opened carries on, refresh included.
    api->bearer.clear();
    QCOMPARE(exchange(*api, token).status, 401);
    QCOMPARE(api->post("/auth/refresh", QJsonObject{{"refreshToken", refresh}}).status, 200);
}

// Bodies are raw bytes so that rows can send text that is not JSON, or nothing. Status 400 is for
// a body that lacks a usable login or password, 401 for a complete one that matches no account.
void TestServerMarketplace::marketplaceCredentials_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");

    QTest::newRow("email, other case and spaces")
        << QByteArray(R"({"login":"  MARCHE@X.CI ","password":"motdepasse1"})") << 200;
    QTest::newRow("phone with spaces")
        << QByteArray(R"({"login":"+225 07 08 09 10 11","password":"motdepasse1"})") << 200;
    QTest::newRow("wrong password") << QByteArray(R"({"login":"marche@x.ci","password":"motdepasse2"})")
                                    << 401;
    // The one trailing space makes it another password; only the login is tidied before the
    // comparison.
    QTest::newRow("password not trimmed")
        << QByteArray(R"({"login":"marche@x.ci","password":"motdepasse1 "})") << 401;
    // The same 401 as a wrong password, so the status does not tell whether the account exists.
    QTest::newRow("unknown login") << QByteArray(R"({"login":"personne@x.ci","password":"motdepasse1"})")
                                   << 401;
    QTest::newRow("no login") << QByteArray(R"({"password":"motdepasse1"})") << 400;
    QTest::newRow("blank login") << QByteArray(R"({"login":"   ","password":"motdepasse1"})") << 400;
    QTest::newRow("no password") << QByteArray(R"({"login":"marche@x.ci"})") << 400;
    QTest::newRow("empty body") << QByteArray() << 400;
    QTest::newRow("not JSON") << QByteArray("login=marche") << 400;
}

void TestServerMarketplace::marketplaceCredentials() {
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    auto api = m_server->newClient();
    // The phone number is registered too, because one row signs in with it instead of the email.
    QVERIFY(registerAccount(*api, "marche@x.ci", "motdepasse1", "Awa", "+225 07 08 09 10 11").ok());

    const ApiReply reply = api->send("POST", m_server->baseUrl().toString() + kMarketplacePath, body);
    QCOMPARE(reply.status, status);
    // A refusal must not carry the member at all; even an empty "token" would fail.
    if (status == 200)
        QVERIFY(!reply.object().value("token").toString().isEmpty());
    else
        QVERIFY(!reply.object().contains("token"));
}

// Each text selects a branch in exchangeRefused(). A kind without a branch of its own falls into
// the last one, the access token case, so a new row needs a new branch.
void TestServerMarketplace::exchangeRefused_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("unknown token") << "unknown";
    QTest::newRow("empty token") << "empty";
    QTest::newRow("no token") << "missing";
    QTest::newRow("already used") << "used";
    QTest::newRow("expired") << "expired";
    QTest::newRow("an access token") << "access";
}

void TestServerMarketplace::exchangeRefused() {
    QFETCH(QString, kind);
    auto api = m_server->newClient();
    const Session owner = registerAccount(*api, "marche@x.ci");
    QVERIFY(owner.ok());
    // A valid token is issued for every kind, so the refusals happen while a usable one exists.
    QString token = marketplaceToken(*api, "marche@x.ci", "motdepasse1");
    QVERIFY(!token.isEmpty());

    ApiReply reply;
    if (kind == u"unknown") {
        reply = exchange(*api, token + "x");
    } else if (kind == u"empty") {
        reply = exchange(*api, QString());
    } else if (kind == u"missing") {
        reply = api->post("/auth/app-token-exchange", QJsonObject{{"deviceName", "Zelka Ridad"}});
    } else if (kind == u"used") {
        // The first exchange has to succeed, otherwise the 401 that follows would not prove that
        // use spent the token.
        QCOMPARE(exchange(*api, token).status, 200);
        reply = exchange(*api, token);
    } else if (kind == u"expired") {
        const ApiReply expired = api->post("/_test/expire-marketplace-tokens", QJsonObject{});
        // Exactly one token, the one issued above, was expired; a count of 0 would mean the
        // refusal had another cause.
        QCOMPARE(expired.object().value("expired").toInt(), 1);
        reply = exchange(*api, token);
    } else {
        reply = exchange(*api, owner.accessToken);
    }
    // All six kinds share one status and one code, the missing token included, which is 401 here
    // and not 400.
    QCOMPARE(reply.status, 401);
    QCOMPARE(reply.errorCode(), QStringLiteral("INVALID_TOKEN"));
    QVERIFY(!reply.object().contains("accessToken"));
}

void TestServerMarketplace::slowDownSharedWithAppLogin() {
    auto api = m_server->newClient();
    QVERIFY(registerAccount(*api, "lent@x.ci").ok());
    const QJsonObject wrong{{"login", "lent@x.ci"}, {"password", "mauvais!!"}};
    const QJsonObject right{{"login", "lent@x.ci"}, {"password", "motdepasse1"}};

    // Failures through either door count together.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(askMarketplace(*api, wrong).status, 401);
    // Three failures at the marketplace and two here make five for the account, although neither
    // route alone has seen five.
    for (int i = 0; i < 2; ++i)
        QCOMPARE(api->post("/auth/app-login", wrong).status, 401);

    // The password is right this time, so a refusal can only come from the failures counted
    // before.
    const ApiReply locked = askMarketplace(*api, right);
    QCOMPARE(locked.status, 429);
    // toInt() gives 0 for a missing header or one that is not a number, so both would fail here.
    QVERIFY(locked.header("retry-after").toInt() > 0);
    QCOMPARE(api->post("/auth/app-login", right).status, 429);
}

void TestServerMarketplace::marketplacePathCanBeScripted() {
    auto api = m_server->newClient();
    QVERIFY(registerAccount(*api, "script@x.ci").ok());
    const ApiReply scripted = api->post(
        "/_test/script", QJsonObject{{"method", "POST"}, {"path", kMarketplacePath}, {"status", 503}});
    QCOMPARE(scripted.status, 201);
    QCOMPARE(scripted.object().value("path").toString(), kMarketplacePath);

    const QJsonObject right{{"login", "script@x.ci"}, {"password", "motdepasse1"}};
    // The scripted answer is used once: the first request gets 503 and the identical second one
    // reaches the real sign-in and gets 200.
    QCOMPARE(askMarketplace(*api, right).status, 503);
    QCOMPARE(askMarketplace(*api, right).status, 200);
}

void TestServerMarketplace::marketplaceTokenStoredHashed() {
    // Declared outside the block below so that the directory outlives the server and its files can
    // still be read.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ServerConfig config = ServerFixture::defaultConfig();
    config.dbPath = dir.filePath("zelka.db");
    QString token;
    {
        // The block ends the server's life before the files are read, so what it writes on closing
        // is in them.
        ServerFixture onDisk(config);
        QVERIFY2(onDisk.started(), qPrintable(onDisk.errorString()));
        auto api = onDisk.newClient();
        QVERIFY(registerAccount(*api, "hache@x.ci").ok());
        token = api->post(onDisk.baseUrl().toString() + kMarketplacePath,
                          QJsonObject{{"login", "hache@x.ci"}, {"password", "motdepasse1"}})
                    .object()
                    .value("token")
                    .toString();
        QVERIFY(!token.isEmpty());
    }
    QByteArray bytes;
    // Every file in the directory is read, not just zelka.db, since a database may keep recent
    // writes in files beside it.
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        bytes += f.readAll();
    }
    // Shows that the account really reached these bytes; without it, an empty directory would pass
    // the token check below.
    QVERIFY(bytes.contains("hache@x.ci"));
    QVERIFY(!bytes.contains(token.toLatin1()));
}

QTEST_GUILESS_MAIN(TestServerMarketplace)
#include "tst_server_marketplace.moc"
