// The test routes: scripted answers (status, raw bytes, times, delay, lost), the
// request log, reset, and their absence without --test-routes.
#include "testsupport.h"

#include <QElapsedTimer>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>

using namespace zelka::server;
using namespace zelka::server::test;

// A test posts a script that names a method, a path and an answer. Matching requests then use the
// script up, after which the server handles them as usual. Most clients here are not signed in, so
// a 401 is the sign of usual handling and a scripted status stands out against it. Scripts, the
// request log and the reset all live in the server that init() makes anew for each test and data
// row.
class TestServerTestRoutes : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void offByDefault_data();
    void offByDefault();
    void scriptedAnswer_data();
    void scriptedAnswer();
    void scriptTimes();
    void scriptsQueueInOrder();
    void scriptAppliesAfterTheFirstRequests();
    void scriptMatchesMethodAndPathOnly();
    void scriptRejected_data();
    void scriptRejected();
    void delayedAnswerDoesNotBlock();
    void delayedAnswerAfterClientGaveUp();
    void lostAnswerStillDoesTheWrite();
    void requestLog();
    void resetKeepsAccounts();

  private:
    // Owned by the fixture and replaced each time, so a script left unused by one test cannot
    // answer a request of the next.
    std::unique_ptr<ServerFixture> m_server;
};

// Registers no account, unlike a test that needs a session, which does so itself.
void TestServerTestRoutes::init() {
    m_server = std::make_unique<ServerFixture>();
    QVERIFY2(m_server->started(), qPrintable(m_server->errorString()));
}

void TestServerTestRoutes::offByDefault_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::newRow("script") << QByteArray("POST") << "/_test/script";
    QTest::newRow("requests") << QByteArray("GET") << "/_test/requests";
    QTest::newRow("reset") << QByteArray("POST") << "/_test/reset";
    QTest::newRow("expire-access") << QByteArray("POST") << "/_test/expire-access";
}

// Starts a second server next to m_server, with the default configuration except that the test
// routes are off.
void TestServerTestRoutes::offByDefault() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    ServerConfig config = ServerFixture::defaultConfig();
    config.testRoutes = false;
    ServerFixture plain(config);
    QVERIFY(plain.started());
    auto api = plain.newClient();
    // Every row sends this body, although only the script route would use it. It is a valid script
    // for /auth/me, so had it been accepted, the last check would see 200 and not 401.
    const ApiReply reply =
        api->sendJson(method, path, QJsonObject{{"method", "GET"}, {"path", "/auth/me"}, {"status", 200}});
    QCOMPARE(reply.status, 404);
    QCOMPARE(reply.errorCode(), QStringLiteral("NOT_FOUND"));
    // And nothing was scripted.
    QCOMPARE(api->get("/auth/me").status, 401);
}

// The rows cover the ways to give a body: as JSON, as text with an encoding, as base64, or not at
// all.
void TestServerTestRoutes::scriptedAnswer_data() {
    QTest::addColumn<QJsonObject>("script");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");

    // What the server sends when the script names no content type, even if the body is HTML or
    // empty.
    const QByteArray json = "application/json; charset=utf-8";
    QTest::newRow("json error")
        << QJsonObject{{"status", 500},
                       {"body", QJsonObject{{"error", QJsonObject{{"code", "X"}, {"message", "Panne"}}}}}}
        << 500 << QByteArray(R"({"error":{"code":"X","message":"Panne"}})") << json;
    QTest::newRow("json list") << QJsonObject{{"status", 200}, {"body", QJsonArray{1, "deux"}}} << 200
                               << QByteArray(R"([1,"deux"])") << json;
    // The script holds ordinary text and the server must turn each é into the single byte E9. The
    // expected literal is cut after \xe9 because a hex escape takes in every hex digit that
    // follows, and the next letter, e, is one.
    QTest::newRow("latin-1 text") << QJsonObject{{"status", 400},
                                                 {"rawBody", "Données refusées"},
                                                 {"encoding", "latin1"},
                                                 {"contentType", "text/plain; charset=iso-8859-1"}}
                                  << 400
                                  << QByteArray("Donn\xe9"
                                                "es refus\xe9"
                                                "es")
                                  << QByteArray("text/plain; charset=iso-8859-1");
    // Base64 carries bytes that JSON text cannot hold, here a lone E9. The content type must come
    // back exactly as scripted, charset name included.
    QTest::newRow("raw bytes in base64")
        << QJsonObject{{"status", 200},
                       {"rawBodyBase64", QString::fromLatin1(QByteArray("{\"nom\":\"Caf\xe9\"}").toBase64())},
                       {"contentType", "application/json; charset=latin1"}}
        << 200 << QByteArray("{\"nom\":\"Caf\xe9\"}") << QByteArray("application/json; charset=latin1");
    QTest::newRow("not json, json content type")
        << QJsonObject{{"status", 200}, {"rawBody", "<html>oups</html>"}} << 200
        << QByteArray("<html>oups</html>") << json;
    // The empty expected content type means that the header is not checked for this row.
    QTest::newRow("empty 204") << QJsonObject{{"status", 204}} << 204 << QByteArray() << QByteArray();
    QTest::newRow("empty 500") << QJsonObject{{"status", 500}} << 500 << QByteArray() << json;
    // An empty JSON object is still a body of two bytes, unlike the rows above that give no body.
    QTest::newRow("unusual status") << QJsonObject{{"status", 299}, {"body", QJsonObject{}}} << 299
                                    << QByteArray("{}") << json;
}

void TestServerTestRoutes::scriptedAnswer() {
    QFETCH(QJsonObject, script);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);

    auto api = m_server->newClient();
    // The method is given in lower case and the path without its prefix. The script must still
    // match a GET, and the reply shows the path with /api/v1 in front.
    script.insert("method", "get");
    script.insert("path", "/vovad/reservations");
    const ApiReply created = api->post("/_test/script", script);
    QCOMPARE(created.status, 201);
    QCOMPARE(created.object().value("path").toString(), QStringLiteral("/api/v1/vovad/reservations"));

    // Scripted answers come before the bearer check.
    const ApiReply reply = api->get("/vovad/reservations");
    QCOMPARE(reply.status, status);
    // Compared as bytes, so a change of encoding on the way would be caught.
    QCOMPARE(reply.body, body);
    if (!contentType.isEmpty())
        QCOMPARE(reply.header("content-type"), contentType);

    // Used up: normal handling again.
    QCOMPARE(api->get("/vovad/reservations").status, 401);
}

// The path already has its /api/v1 prefix, which must be accepted as well as the short form. Three
// requests get the scripted answer with its header; the fourth reaches the real login and fails
// there, as no such account exists.
void TestServerTestRoutes::scriptTimes() {
    auto api = m_server->newClient();
    QCOMPARE(api->post("/_test/script", QJsonObject{{"method", "POST"},
                                                    {"path", "/api/v1/auth/app-login"},
                                                    {"status", 503},
                                                    {"body", QJsonObject{{"message", "Maintenance"}}},
                                                    {"headers", QJsonObject{{"Retry-After", "3"}}},
                                                    {"times", 3}})
                 .status,
             201);
    const QJsonObject login{{"login", "x@x.ci"}, {"password", "motdepasse1"}};
    for (int i = 0; i < 3; ++i) {
        const ApiReply r = api->post("/auth/app-login", login);
        QCOMPARE(r.status, 503);
        QCOMPARE(r.object().value("message").toString(), QStringLiteral("Maintenance"));
        QCOMPARE(r.header("retry-after"), QByteArray("3"));
    }
    QCOMPARE(api->post("/auth/app-login", login).status, 401);
}

void TestServerTestRoutes::scriptsQueueInOrder() {
    auto api = m_server->newClient();
    // Both scripts have the same method and path and serve one request each. They are used in the
    // order they were posted: 502, then 504, then the usual 404.
    for (int status : {502, 504}) {
        QCOMPARE(api->post("/_test/script", QJsonObject{{"method", "GET"},
                                                        {"path", "/vovad/route-inexistante"},
                                                        {"status", status}})
                     .status,
                 201);
    }
    // An unknown path can be scripted too (an endpoint the server lacks).
    QCOMPARE(api->get("/vovad/route-inexistante").status, 502);
    // The query string does not keep the request from matching.
    QCOMPARE(api->get("/vovad/route-inexistante?actif=1").status, 504);
    QCOMPARE(api->get("/vovad/route-inexistante").status, 404);
}

// "after": a run of requests cut after the first few, those handled as usual.
void TestServerTestRoutes::scriptAppliesAfterTheFirstRequests() {
    // With "after" 2 and "times" 1, requests one and two are handled as usual, the third gets 503
    // and the fourth is usual again, hence 401, 401, 503, 401.
    auto api = m_server->newClient();
    QCOMPARE(api->post("/_test/script", QJsonObject{{"method", "GET"},
                                                    {"path", "/vovad/reservations"},
                                                    {"status", 503},
                                                    {"after", 2},
                                                    {"times", 1}})
                 .status,
             201);
    // Gathered first and compared as a whole, so that the position of the scripted answer counts
    // and not just its presence.
    QList<int> statuses;
    for (int i = 0; i < 4; ++i)
        statuses.append(api->get("/vovad/reservations").status);
    QCOMPARE(statuses, (QList<int>{401, 401, 503, 401}));
    // A negative count is refused when the script is posted.
    QCOMPARE(api->post("/_test/script", QJsonObject{{"method", "GET"}, {"path", "/x"}, {"after", -1}}).status,
             400);
}

// The script's own path has a query string, which is dropped, so a request with another query
// still matches.
void TestServerTestRoutes::scriptMatchesMethodAndPathOnly() {
    auto api = m_server->newClient();
    QCOMPARE(api->post("/_test/script", QJsonObject{{"method", "GET"},
                                                    {"path", "/vovad/reservations?statut=OPTION"},
                                                    {"status", 200},
                                                    {"body", QJsonArray{}}})
                 .status,
             201);
    // These two requests differ from the script in method or path. They must also leave it
    // unspent, since the third request still gets the scripted answer.
    QCOMPARE(api->post("/vovad/reservations", QJsonObject{}).status, 401);      // other method
    QCOMPARE(api->get("/vovad/reservations/abc").status, 401);                  // other path
    const ApiReply scripted = api->get("/vovad/reservations?statut=CONFIRMEE"); // query ignored
    QCOMPARE(scripted.status, 200);
    QCOMPARE(scripted.body, QByteArray("[]"));
}

// 100 and 600 lie just outside what is accepted as a status. A script for a test route is refused,
// which keeps the routes that control the server out of reach of scripts.
void TestServerTestRoutes::scriptRejected_data() {
    QTest::addColumn<QJsonObject>("script");
    QTest::newRow("no method") << QJsonObject{{"path", "/x"}, {"status", 200}};
    QTest::newRow("no path") << QJsonObject{{"method", "GET"}, {"status", 200}};
    QTest::newRow("status too low") << QJsonObject{{"method", "GET"}, {"path", "/x"}, {"status", 100}};
    QTest::newRow("status too high") << QJsonObject{{"method", "GET"}, {"path", "/x"}, {"status", 600}};
    QTest::newRow("times zero") << QJsonObject{{"method", "GET"}, {"path", "/x"}, {"times", 0}};
    QTest::newRow("negative delay") << QJsonObject{{"method", "GET"}, {"path", "/x"}, {"delayMs", -5}};
    QTest::newRow("bad base64") << QJsonObject{{"method", "GET"}, {"path", "/x"}, {"rawBodyBase64", "@@@"}};
    QTest::newRow("bad encoding") << QJsonObject{
        {"method", "GET"}, {"path", "/x"}, {"rawBody", "a"}, {"encoding", "ebcdic"}};
    QTest::newRow("test route") << QJsonObject{{"method", "GET"}, {"path", "/_test/requests"}};
}

void TestServerTestRoutes::scriptRejected() {
    QFETCH(QJsonObject, script);
    auto api = m_server->newClient();
    const ApiReply reply = api->post("/_test/script", script);
    QCOMPARE(reply.status, 400);
    QCOMPARE(reply.errorCode(), QStringLiteral("VALIDATION_ERROR"));
    // No real route has this path, so 404 shows that the refused script was not kept in part.
    QCOMPARE(api->get("/x").status, 404);
}

void TestServerTestRoutes::delayedAnswerDoesNotBlock() {
    auto control = m_server->newClient();
    QCOMPARE(control
                 ->post("/_test/script", QJsonObject{{"method", "GET"},
                                                     {"path", "/vovad/reservations"},
                                                     {"status", 200},
                                                     {"body", QJsonArray{}},
                                                     {"delayMs", 1500}})
                 .status,
             201);

    // Start the slow request without waiting for it.
    QNetworkAccessManager nam;
    // Started before the request is sent, so the time measured covers the whole delay.
    QElapsedTimer clock;
    clock.start();
    // Sent straight through Qt, because the ApiClient calls return only once they have their
    // reply. No bearer is needed, as the script answers first.
    QNetworkReply *slow = nam.get(QNetworkRequest(control->url("/vovad/reservations")));
    // Stays at -1 until the slow reply finishes, so the checks below can tell "not yet" from any
    // real time.
    qint64 slowDoneAt = -1;
    connect(slow, &QNetworkReply::finished, this, [&]() { slowDoneAt = clock.elapsed(); });

    // Meanwhile another client is answered: the delay does not hold the event loop.
    QTest::qWait(100);
    auto other = m_server->newClient();
    QCOMPARE(other->get("/auth/me").status, 401);
    // About 100 ms have gone by, plus one short exchange, against a delay of 1500 ms. Were the
    // server waiting inside the handler, the other client would have had to wait for the slow
    // answer.
    QVERIFY2(slowDoneAt < 0, "the delayed answer came before the other client's answer");

    // Keeps the event loop running until the reply has finished, which also keeps the locals
    // captured by the lambda alive until it is called.
    QTRY_VERIFY_WITH_TIMEOUT(slowDoneAt >= 0, 10000);
    // The bound is 500 ms under the scripted delay, so an imprecise timer passes and an answer
    // sent at once does not.
    QVERIFY2(slowDoneAt >= 1000, qPrintable(QString::number(slowDoneAt)));
    QCOMPARE(slow->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    QCOMPARE(slow->readAll(), QByteArray("[]"));
    slow->deleteLater();
}

void TestServerTestRoutes::delayedAnswerAfterClientGaveUp() {
    auto api = m_server->newClient();
    // The client's time limit is a deadline like the others: the answer
    // comes well after it, however the time scale stretches it.
    const int givesUpAfter = 200;
    // The answer falls due about 600 ms after the client gives up. The 1000 ms wait further down
    // therefore covers it with some 400 ms to spare, whatever deadline() makes of the 200.
    QCOMPARE(api->post("/_test/script", QJsonObject{{"method", "GET"},
                                                    {"path", "/auth/me"},
                                                    {"status", 200},
                                                    {"body", QJsonObject{}},
                                                    {"delayMs", deadline(givesUpAfter) + 600}})
                 .status,
             201);
    // The client times out first (as the app does after its time limit)...
    const ApiReply reply = api->send("GET", "/auth/me", {}, {}, givesUpAfter);
    QVERIFY(reply.timedOut);
    // ...the late answer finds the connection gone, and the server carries on.
    QTest::qWait(1000);
    // A new client, so the check does not depend on the connection that was given up. The script
    // is used up, and 401 shows that usual handling goes on.
    auto fresh = m_server->newClient();
    QCOMPARE(fresh->get("/auth/me").status, 401);
}

// A write whose answer never reaches the client: the server did it all the
// same, and kept its answer under the Idempotency-Key for the retry.
void TestServerTestRoutes::lostAnswerStillDoesTheWrite() {
    auto api = m_server->newClient();
    // A real account is needed here, because the invitation has to be carried out and not just
    // answered.
    const Session s = registerAccount(*api, "perdue@x.ci");
    QVERIFY(s.ok());
    // Every send of it: the HTTP stack itself sends a request again when the
    // connection drops before an answer.
    QCOMPARE(api->post("/_test/script", QJsonObject{{"method", "POST"},
                                                    {"path", "/vovad/equipe/invitations"},
                                                    {"loseAnswer", true},
                                                    {"times", 10}})
                 .status,
             201);
    api->bearer = s.accessToken;
    const QJsonObject invitation{{"nom", "Awa"}, {"role", "serveur"}};
    const ApiReply lost = api->post("/vovad/equipe/invitations", invitation, idempotencyKey("inv-1"));
    // Status 0 means that no HTTP answer arrived. Together with timedOut being false, it shows
    // that the connection was dropped and not left hanging until the time limit.
    QCOMPARE(lost.status, 0);
    QVERIFY(!lost.timedOut);
    // Exactly one member, even if the HTTP stack sent the request several times: the key keeps the
    // repeats from inviting again.
    QCOMPARE(api->get("/vovad/equipe").array().size(), 1);

    // Removes what is left of the script, which would otherwise swallow the retry too. The answer
    // kept under the key outlives the reset, or the retry would add a second member.
    QCOMPARE(api->post("/_test/reset", QJsonObject{}).status, 200);
    const ApiReply retried = api->post("/vovad/equipe/invitations", invitation, idempotencyKey("inv-1"));
    QCOMPARE(retried.status, 201);
    QCOMPARE(api->get("/vovad/equipe").array().size(), 1);
    // The retry returns the code of the first invitation, which the client had not seen until now.
    QCOMPARE(retried.object().value("code"), api->get("/vovad/equipe").array()[0].toObject().value("code"));
}

void TestServerTestRoutes::requestLog() {
    auto api = m_server->newClient();
    const Session s = registerAccount(*api, "journal@x.ci");
    QVERIFY(s.ok());
    // Registration went through the same server, so the log is cleared to make the entries below
    // start at index 0.
    QCOMPARE(api->post("/_test/reset", QJsonObject{}).status, 200);
    QCOMPARE(api->get("/_test/requests").array(), QJsonArray{});

    api->bearer = s.accessToken;
    QCOMPARE(api->get("/vovad/reservations?statut=OPTION&espaceId=e%201").status, 200);
    QCOMPARE(
        api->post("/vovad/reservations", QJsonObject{{"nomEvenement", "Baptême"}}, idempotencyKey("k-42"))
            .status,
        201);
    // The last two requests go out without a token, to show how the log records that.
    api->bearer.clear();
    QCOMPARE(api->post("/auth/app-login", QJsonObject{{"login", "journal@x.ci"}, {"password", "motdepasse1"}})
                 .status,
             200);
    // The missing token is answered before the body is looked at, hence 401 and not 400. The
    // request is logged although it was refused.
    QCOMPARE(api->send("POST", "/vovad/reservations", "pas du json").status, 401);

    const QJsonArray log = api->get("/_test/requests").array();
    QCOMPARE(log.size(), 4); // test routes themselves are not logged

    const QJsonObject list = log[0].toObject();
    QCOMPARE(list.value("method").toString(), QStringLiteral("GET"));
    QCOMPARE(list.value("path").toString(), QStringLiteral("/api/v1/vovad/reservations"));
    // The query is logged decoded: e%201 was sent and "e 1" is recorded.
    QCOMPARE(list.value("query").toObject(), (QJsonObject{{"statut", "OPTION"}, {"espaceId", "e 1"}}));
    // A plain true or false says whether the header was there; the token is not in this field.
    QCOMPARE(list.value("authorization").toBool(), true);
    // isNull() is false for a key that is missing, so the log must contain the field with an
    // explicit null.
    QVERIFY(list.value("idempotencyKey").isNull());
    QVERIFY(list.value("body").isNull());

    const QJsonObject create = log[1].toObject();
    QCOMPARE(create.value("method").toString(), QStringLiteral("POST"));
    QCOMPARE(create.value("idempotencyKey").toString(), QStringLiteral("k-42"));
    QCOMPARE(create.value("body").toObject(), (QJsonObject{{"nomEvenement", "Baptême"}}));

    const QJsonObject login = log[2].toObject();
    QCOMPARE(login.value("authorization").toBool(), false);
    QCOMPARE(login.value("body").toObject().value("login").toString(), QStringLiteral("journal@x.ci"));
    // The password is masked in the log while the login beside it stays readable.
    QCOMPARE(login.value("body").toObject().value("password").toString(), QStringLiteral("***"));

    // A body that is not JSON is kept as text, where a JSON body is kept as an object.
    QCOMPARE(log[3].toObject().value("body").toString(), QStringLiteral("pas du json"));
}

// One login at the end checks two things: 500 would mean that the script survived the reset, 401
// that the account did not.
void TestServerTestRoutes::resetKeepsAccounts() {
    auto api = m_server->newClient();
    QVERIFY(registerAccount(*api, "reste@x.ci").ok());
    QCOMPARE(api->post("/_test/script",
                       QJsonObject{{"method", "POST"}, {"path", "/auth/app-login"}, {"status", 500}})
                 .status,
             201);
    QCOMPARE(api->post("/_test/reset", QJsonObject{}).status, 200);
    // The registration has gone from the log, and the reset call did not add an entry for itself.
    QCOMPARE(api->get("/_test/requests").array().size(), 0);
    // The script is gone and the account is still there.
    QCOMPARE(api->post("/auth/app-login", QJsonObject{{"login", "reste@x.ci"}, {"password", "motdepasse1"}})
                 .status,
             200);
}

// The QCoreApplication made here runs the event loop that qWait() and the timed check above depend
// on.
QTEST_GUILESS_MAIN(TestServerTestRoutes)
#include "tst_server_testroutes.moc"
