// "Idempotency-Key" on writes: the first answer comes back for a repeat, the
// work is done once, a key reused for another request (another caller,
// method, path or body) is refused, and the routes that open a session never
// hand a kept answer back.
#include "espacesupport.h"
#include "http/router.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zelka::server;
using namespace zelka::server::test;

namespace {
// Probe routes: one path with two write methods, counting real runs.
int g_probeRuns = 0;

// Handed to ServerFixture by init(), so these routes exist only on m_server. One handler is
// registered under both PUT and DELETE so that a test can change the method alone while path and
// body stay equal.
void probeRoutes(Router &router) {
    auto handler = [](RequestContext &ctx) {
        ++g_probeRuns;
        // The counter goes up before it is put in the answer, so a second real run would show
        // "run": 2 and could not pass for the kept first answer.
        return jsonResponse(200, QJsonObject{{"method", ctx.request.method}, {"run", g_probeRuns}});
    };
    router.add("PUT", "/_probe/items/{id}", handler);
    router.add("DELETE", "/_probe/items/{id}", handler);
    // Gives a repeatable 503 that still counts its runs, which lets transientFailuresAreNotKept()
    // tell a fresh failure from a replayed one.
    router.add("POST", "/_probe/fail", [](RequestContext &) {
        ++g_probeRuns;
        return errorResponse(503, "UNAVAILABLE", "Service indisponible");
    });
}
} // namespace

// Qt Test finds the private slots through the meta-object and pairs each X_data() with X(): the
// first builds a table, the second runs once per row. init() runs before each of those runs, so no
// row sees another's accounts, records or keys in m_server.
class TestServerIdempotency : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void repeatReturnsFirstAnswer();
    void withoutKeyEveryWriteCounts();
    void keyReusedElsewhere_data();
    void keyReusedElsewhere();
    void keysAreScopedPerAccount();
    void transientFailuresAreNotKept();
    void sessionRoutesNeverReplay_data();
    void sessionRoutesNeverReplay();
    void keysSurviveRestart();
    void everyCreationAnswersItsFirstAnswerAgain_data();
    void everyCreationAnswersItsFirstAnswerAgain();

  private:
    // Replaced by init() before each test function and each data row. keysSurviveRestart() leaves
    // it idle and builds its own two servers, because it needs to stop one and open its database
    // again.
    std::unique_ptr<ServerFixture> m_server;
};

// Resets the counter and starts a new server, so tests may reuse the same e-mail and key from row
// to row. The new fixture is built before the assignment destroys the old one, so two servers
// exist for a moment. When the check here fails, Qt Test skips the test function.
void TestServerIdempotency::init() {
    g_probeRuns = 0;
    m_server = std::make_unique<ServerFixture>(ServerFixture::defaultConfig(), probeRoutes);
    QVERIFY2(m_server->started(), qPrintable(m_server->errorString()));
}

// Sends four writes: the original, a replay, a mismatch and one under a new key. The list is read
// after the third and again after the fourth, so the counts go 1 then 2.
void TestServerIdempotency::repeatReturnsFirstAnswer() {
    auto api = m_server->newClient();
    const Session s = registerAccount(*api, "idem@x.ci");
    QVERIFY(s.ok());
    api->bearer = s.accessToken;

    const QJsonObject body{{"client", QJsonObject{{"nom", "Kouassi"}}}, {"montantTotal", 150000}};
    const ApiReply first = api->post("/vovad/reservations", body, idempotencyKey("resa-1"));
    QCOMPARE(first.status, 201);
    QVERIFY(!first.object().value("id").toString().isEmpty());
    QVERIFY(first.header("idempotent-replayed").isEmpty());

    // Same key and body, its keys written in another order: the first answer,
    // nothing new created.
    const ApiReply second =
        api->send("POST", "/vovad/reservations", R"({"montantTotal": 150000, "client": {"nom": "Kouassi"}})",
                  idempotencyKey("resa-1"));
    QCOMPARE(second.status, 201);
    // Compares the whole body byte for byte, generated id included, so a second reservation with
    // the same contents would still fail here.
    QCOMPARE(second.body, first.body);
    QCOMPARE(second.header("content-type"), QByteArray("application/json; charset=utf-8"));
    QCOMPARE(second.header("idempotent-replayed"), QByteArray("true"));

    // Same key with another body: refused, nothing created either.
    const ApiReply other =
        api->post("/vovad/reservations",
                  QJsonObject{{"client", QJsonObject{{"nom", "Autre"}}}, {"montantTotal", 150000}},
                  idempotencyKey("resa-1"));
    // Only the client's name differs from the first request, the amount being equal. A 201 here
    // would mean that the key was ignored or that the old answer was given for a different
    // booking.
    QCOMPARE(other.status, 422);
    QCOMPARE(other.errorCode(), QStringLiteral("IDEMPOTENCY_MISMATCH"));
    QCOMPARE(other.errorMessage(), QStringLiteral("Clé d'idempotence déjà utilisée pour une autre requête"));

    const ApiReply list = api->get("/vovad/reservations");
    QCOMPARE(list.status, 200);
    QCOMPARE(list.array().size(), 1);
    // A count of one isn't enough alone: the id shows that the record left is the one the first
    // answer described.
    QCOMPARE(list.array().first().toObject().value("id"), first.object().value("id"));

    // A new key is a new write.
    QCOMPARE(api->post("/vovad/reservations", body, idempotencyKey("resa-2")).status, 201);
    QCOMPARE(api->get("/vovad/reservations").array().size(), 2);
}

// The control case: two identical bodies with no key must give two ids and two records, which
// shows that equal contents alone are not treated as a repeat.
void TestServerIdempotency::withoutKeyEveryWriteCounts() {
    auto api = m_server->newClient();
    const Session s = registerAccount(*api, "sans-cle@x.ci");
    QVERIFY(s.ok());
    api->bearer = s.accessToken;
    const QJsonObject body{{"nomEvenement", "Mariage"}};
    const ApiReply a = api->post("/vovad/reservations", body);
    const ApiReply b = api->post("/vovad/reservations", body);
    QCOMPARE(a.status, 201);
    QCOMPARE(b.status, 201);
    QVERIFY(a.object().value("id") != b.object().value("id"));
    QCOMPARE(api->get("/vovad/reservations").array().size(), 2);
}

void TestServerIdempotency::keyReusedElsewhere_data() {
    // The paths can be bare literals because Qt Test stores a const char* as a QString. The method
    // columns hold QByteArray, so their values need the explicit constructor or the row's type
    // won't match the column.
    QTest::addColumn<QByteArray>("firstMethod");
    QTest::addColumn<QString>("firstPath");
    QTest::addColumn<QByteArray>("secondMethod");
    QTest::addColumn<QString>("secondPath");
    // Each row keeps the key and the body and changes the path, the method, or the id within the
    // path. The last row aims at logout, whose effect shows in the session rather than in a list.
    QTest::newRow("reservation then finance")
        << QByteArray("POST") << "/vovad/reservations" << QByteArray("POST") << "/vovad/finance/transactions";
    QTest::newRow("finance then reservation")
        << QByteArray("POST") << "/vovad/finance/transactions" << QByteArray("POST") << "/vovad/reservations";
    QTest::newRow("same path, other method")
        << QByteArray("PUT") << "/_probe/items/a" << QByteArray("DELETE") << "/_probe/items/a";
    QTest::newRow("same method, other id")
        << QByteArray("PUT") << "/_probe/items/a" << QByteArray("PUT") << "/_probe/items/b";
    QTest::newRow("logout after a write")
        << QByteArray("POST") << "/vovad/reservations" << QByteArray("POST") << "/auth/logout";
}

// Sends a first request that must succeed, then a different one under the same key, and checks the
// refusal both by its answer and by the absence of side effects.
void TestServerIdempotency::keyReusedElsewhere() {
    QFETCH(QByteArray, firstMethod);
    QFETCH(QString, firstPath);
    QFETCH(QByteArray, secondMethod);
    QFETCH(QString, secondPath);

    auto api = m_server->newClient();
    const Session s = registerAccount(*api, "reuse@x.ci");
    QVERIFY(s.ok());
    api->bearer = s.accessToken;

    // Both sends carry this same body, so a mismatch can only come from the method or the path.
    const ApiReply first = api->sendJson(firstMethod, firstPath, QJsonObject{{"a", 1}, {"montant", 1}},
                                         idempotencyKey("cle-unique"));
    // Accepts the whole 2xx range because the rows differ: the probe routes answer 200 while
    // creating a reservation answers 201. The body is printed on failure.
    QVERIFY2(first.status >= 200 && first.status < 300, first.body.constData());
    // For the probe rows this is 1 and must stay 1. For the others it is 0 throughout, and the
    // record count at the end does the checking.
    const int runs = g_probeRuns;

    const ApiReply second = api->sendJson(secondMethod, secondPath, QJsonObject{{"a", 1}, {"montant", 1}},
                                          idempotencyKey("cle-unique"));
    QCOMPARE(second.status, 422);
    QCOMPARE(second.errorCode(), QStringLiteral("IDEMPOTENCY_MISMATCH"));
    QCOMPARE(second.errorMessage(), QStringLiteral("Clé d'idempotence déjà utilisée pour une autre requête"));
    QCOMPARE(g_probeRuns, runs);

    // The refused request did nothing: still one record, session still open.
    QCOMPARE(api->get("/auth/me").status, 200);
    const int reservations = api->get("/vovad/reservations").array().size();
    const int transactions = api->get("/vovad/finance/transactions").array().size();
    // The sum covers both orders of the reservation and finance rows: one record from the first
    // request, none from the second. Probe rows create no record, so they expect 0.
    QCOMPARE(reservations + transactions, firstPath.startsWith(u"/vovad") ? 1 : 0);
}

// Two accounts use one key with different bodies. With keys shared between accounts, the second
// write would be refused as a mismatch; with bodies also ignored, it would return the other
// account's reservation.
void TestServerIdempotency::keysAreScopedPerAccount() {
    auto alice = m_server->newClient();
    auto bob = m_server->newClient();
    const Session a = registerAccount(*alice, "alice@x.ci");
    const Session b = registerAccount(*bob, "bob@x.ci");
    QVERIFY(a.ok() && b.ok());
    alice->bearer = a.accessToken;
    bob->bearer = b.accessToken;

    const ApiReply ra =
        alice->post("/vovad/reservations", QJsonObject{{"n", "a"}}, idempotencyKey("meme-cle"));
    const ApiReply rb = bob->post("/vovad/reservations", QJsonObject{{"n", "b"}}, idempotencyKey("meme-cle"));
    QCOMPARE(ra.status, 201);
    QCOMPARE(rb.status, 201);
    QVERIFY(ra.object().value("id") != rb.object().value("id"));
    QVERIFY(rb.header("idempotent-replayed").isEmpty());

    // Another session of the same account shares the account's keys.
    auto aliceTablet = m_server->newClient();
    // Signs in afresh to get a different access token for the same account. The password has to be
    // the one registerAccount() gave the account.
    const ApiReply login = aliceTablet->post(
        "/auth/app-login", QJsonObject{{"login", "alice@x.ci"}, {"password", "motdepasse1"}});
    QCOMPARE(login.status, 200);
    aliceTablet->bearer = login.object().value("accessToken").toString();
    const ApiReply again =
        aliceTablet->post("/vovad/reservations", QJsonObject{{"n", "a"}}, idempotencyKey("meme-cle"));
    // The body holds the reservation's id, so equality shows that the key follows the account and
    // not the token that first used it.
    QCOMPARE(again.body, ra.body);
}

void TestServerIdempotency::transientFailuresAreNotKept() {
    auto api = m_server->newClient();
    const Session s = registerAccount(*api, "panne@x.ci");
    QVERIFY(s.ok());
    api->bearer = s.accessToken;
    QCOMPARE(api->post("/_probe/fail", QJsonObject{}, idempotencyKey("k")).status, 503);
    QCOMPARE(api->post("/_probe/fail", QJsonObject{}, idempotencyKey("k")).status, 503);
    // The two 503 answers look the same whether replayed or not; only the count of 2 proves that
    // the handler ran again and that a retry can succeed once the failure is over.
    QCOMPARE(g_probeRuns, 2);
}

// Each row gives two posts to one path and the status expected from each. A replay would repeat
// the first status and a key mismatch would give 422, so the second status shows that the route
// judged the request afresh.
void TestServerIdempotency::sessionRoutesNeverReplay_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("first");
    QTest::addColumn<int>("firstStatus");
    QTest::addColumn<QJsonObject>("second");
    QTest::addColumn<int>("secondStatus");

    // "$refresh", "$market" and "$code" stand for a live refresh token, a
    // marketplace token and an invitation code, made by the test.
    const QJsonObject rightPassword{{"login", "maison@x.ci"}, {"password", "motdepasse1"}};
    const QJsonObject wrongPassword{{"login", "maison@x.ci"}, {"password", "devine!!"}};
    const QJsonObject newAccount{{"email", "neuf@x.ci"}, {"password", "motdepasse1"}, {"firstName", "Yao"}};
    QTest::newRow("sign-in, then a wrong password")
        << "/auth/app-login" << rightPassword << 200 << wrongPassword << 401;
    // Uses an e-mail other than the one the test registers beforehand, so the first post can
    // answer 201. The 409 on the repeat then comes from the account that post has just made.
    QTest::newRow("registration repeated") << "/auth/register" << newAccount << 201 << newAccount << 409;
    // Both posts carry the same refresh token, which the first one uses up. The 401 is the proof
    // that the earlier token pair was not handed out again.
    QTest::newRow("renewal repeated") << "/auth/refresh" << QJsonObject{{"refreshToken", "$refresh"}} << 200
                                      << QJsonObject{{"refreshToken", "$refresh"}} << 401;
    QTest::newRow("marketplace sign-in, then a wrong password")
        << "/wp-json/zelka-resi/v1/auth/app-token" << rightPassword << 200 << wrongPassword << 401;
    const QJsonObject exchange{{"token", "$market"}, {"deviceName", "Tablette"}};
    QTest::newRow("token exchange repeated")
        << "/auth/app-token-exchange" << exchange << 200 << exchange << 401;
    QTest::newRow("joining repeated") << "/vovad/equipe/rejoindre" << QJsonObject{{"code", "$code"}} << 200
                                      << QJsonObject{{"code", "$code"}} << 404;
}

// Prepares the live values, swaps them into the row's bodies, then posts both under one key and
// checks that the second answer is neither a replay nor a carrier of tokens.
void TestServerIdempotency::sessionRoutesNeverReplay() {
    QFETCH(QString, path);
    QFETCH(QJsonObject, first);
    QFETCH(int, firstStatus);
    QFETCH(QJsonObject, second);
    QFETCH(int, secondStatus);

    auto api = m_server->newClient();
    const Session owner = registerAccount(*api, "maison@x.ci");
    QVERIFY(owner.ok());
    const QString marketPath = m_server->baseUrl().toString() + "/wp-json/zelka-resi/v1/auth/app-token";
    // A braced list is evaluated from left to right, so the marketplace sign-in is sent before the
    // "$code" entry sets the bearer. All three values are made for every row, even where the row
    // uses none.
    const QHash<QString, QString> live{
        {"$refresh", owner.refreshToken},
        {"$market", api->post(marketPath, QJsonObject{{"login", "maison@x.ci"}, {"password", "motdepasse1"}})
                        .object()
                        .value("token")
                        .toString()},
        {"$code", [&] {
             // Creating an invitation needs the owner's session, so the bearer is set for this one
             // call and cleared afterwards. The two posts under test then go out without a bearer.
             api->bearer = owner.accessToken;
             const ApiReply invited =
                 api->post("/vovad/equipe/invitations", QJsonObject{{"nom", "Awa"}, {"role", "serveur"}});
             api->bearer.clear();
             return invited.object().value("code").toString();
         }()}};
    // Takes the body by value and edits that copy. Only top-level strings equal to a whole
    // placeholder are swapped; a value that isn't a string reads as empty, matches nothing and
    // stays as it is.
    const auto withLiveValues = [&live](QJsonObject body) {
        for (auto it = body.begin(); it != body.end(); ++it)
            if (live.contains(it.value().toString()))
                it.value() = live.value(it.value().toString());
        return body;
    };
    const QString url = path.startsWith(u"/wp-json") ? m_server->baseUrl().toString() + path : path;

    const ApiReply one = api->post(url, withLiveValues(first), idempotencyKey("meme-cle"));
    QCOMPARE(one.status, firstStatus);
    const ApiReply two = api->post(url, withLiveValues(second), idempotencyKey("meme-cle"));
    QCOMPARE(two.status, secondStatus);
    QVERIFY(two.header("idempotent-replayed").isEmpty());
    // Leaving out the first letter lets one pattern match both "Token" and "token" at the end of a
    // JSON name.
    QVERIFY2(!two.body.contains("oken\""), two.body.constData()); // no accessToken, refreshToken nor token
}

void TestServerIdempotency::keysSurviveRestart() {
    // Declared before both servers, so it is destroyed after them and the database file outlives
    // each fixture that uses it.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ServerConfig config = ServerFixture::defaultConfig();
    config.dbPath = dir.filePath("zelka.db");

    QByteArray firstBody;
    {
        // The inner scope is the restart: at its end the client goes first, then the server,
        // before the second one opens the same file. Only firstBody is carried out of it.
        ServerFixture first(config);
        QVERIFY2(first.started(), qPrintable(first.errorString()));
        auto api = first.newClient();
        const Session s = registerAccount(*api, "durable@x.ci");
        QVERIFY(s.ok());
        api->bearer = s.accessToken;
        const ApiReply r =
            api->post("/vovad/reservations", QJsonObject{{"n", 1}}, idempotencyKey("apres-redemarrage"));
        QCOMPARE(r.status, 201);
        firstBody = r.body;
    }
    ServerFixture second(config);
    QVERIFY2(second.started(), qPrintable(second.errorString()));
    auto api = second.newClient();
    // Signs in again since the first token went with the scope, which also shows that the account
    // itself was read back from the file.
    const ApiReply login =
        api->post("/auth/app-login", QJsonObject{{"login", "durable@x.ci"}, {"password", "motdepasse1"}});
    QCOMPARE(login.status, 200);
    api->bearer = login.object().value("accessToken").toString();
    const ApiReply again =
        api->post("/vovad/reservations", QJsonObject{{"n", 1}}, idempotencyKey("apres-redemarrage"));
    QCOMPARE(again.status, 201);
    QCOMPARE(again.body, firstBody);
    // An equal body could still hide a second write, so the list must hold exactly the one
    // reservation made before the restart.
    QCOMPARE(api->get("/vovad/reservations").array().size(), 1);
}

// The writes the app sends with a key when it makes a record (and the
// steps of a listing: its photo and its going online): sent twice under one
// key, the second gets the first answer back, marked as a replay, and the
// record is made once. "{espace}" and "{reservation}" stand for records of
// the caller's.
void TestServerIdempotency::everyCreationAnswersItsFirstAnswerAgain_data() {
    // "list" is the path whose array should grow by one. An empty string means that the row checks
    // only the two answers and counts nothing.
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("list");
    // Worked out at run time, so the promotion's end lies ten days ahead whenever the test runs.
    const QString soon = QDateTime::currentDateTimeUtc().addDays(10).toString(Qt::ISODateWithMs);
    QTest::newRow("space") << QByteArray("POST") << "/vovad/espaces" << managementSpaceBody() << "/vovad/espaces";
    QTest::newRow("listing") << QByteArray("POST") << "/vovad/espaces" << listingBody() << "/vovad/espaces";
    QTest::newRow("listing photo") << QByteArray("POST") << "/vovad/espaces/{espace}/photos"
                                   << QJsonObject{{"image", pngUrl()}} << QString();
    QTest::newRow("listing online") << QByteArray("PUT") << "/vovad/espaces/{espace}"
                                    << QJsonObject{{"visibleSurZelka", true}} << QString();
    QTest::newRow("tariff") << QByteArray("POST") << "/vovad/espaces/{espace}/tarifs"
                            << QJsonObject{{"libelle", "Soirée"}, {"type", "forfait"}, {"prixBase", 25000}}
                            << QString();
    QTest::newRow("equipment") << QByteArray("POST") << "/vovad/espaces/{espace}/equipements"
                               << QJsonObject{{"nom", "Chaises"}, {"categorie", "mobilier"}, {"quantiteTotale", 10}}
                               << QString();
    QTest::newRow("blocked dates")
        << QByteArray("POST") << "/vovad/espaces/{espace}/blocages"
        << QJsonObject{{"dateDebut", "2030-01-01T00:00:00.000Z"}, {"dateFin", "2030-01-02T00:00:00.000Z"}}
        << "/vovad/espaces/{espace}/blocages";
    QTest::newRow("booking link") << QByteArray("POST") << "/vovad/booking-links"
                                  << QJsonObject{{"espaceId", "{espace}"}} << "/vovad/booking-links";
    QTest::newRow("occupied date") << QByteArray("POST") << "/vovad/booking-links/occupations"
                                   << QJsonObject{{"espaceId", "{espace}"}, {"date", "2030-02-01T12:00:00.000Z"}}
                                   << QString();
    // The list query names the same caisseId as the body, so the count looks where the product was
    // added.
    QTest::newRow("register product")
        << QByteArray("POST") << "/vovad/pos/produits"
        << QJsonObject{{"caisseId", "default"}, {"nom", "Bière"}, {"prix", 1000}}
        << "/vovad/pos/produits?caisseId=default";
    QTest::newRow("guest badge") << QByteArray("POST") << "/vovad/qr/badge"
                                 << QJsonObject{{"reservationId", "{reservation}"}, {"nomInvite", "Awa Koné"}}
                                 << QString();
    QTest::newRow("ticketing event")
        << QByteArray("POST") << "/billetterie/events"
        << QJsonObject{{"titre", "Concert"}, {"types", QJsonArray{QJsonObject{{"nom", "VIP"}, {"prix", 5000}}}}}
        << QString();
    QTest::newRow("promotion") << QByteArray("POST") << "/host/promotions"
                               << QJsonObject{{"targetType", "espace"},
                                              {"targetId", "{espace}"},
                                              {"title", "Offre spéciale"},
                                              {"conditions", ""},
                                              {"endsAt", soon}}
                               << QString();
}

// Makes a space and a reservation for the placeholders, fills them in, then sends the row's
// request twice under one key. The setup posts carry no key, so they can't clash with
// "creation-1".
void TestServerIdempotency::everyCreationAnswersItsFirstAnswerAgain() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QJsonObject, body);
    QFETCH(QString, list);
    auto api = m_server->newClient();
    const Session s = registerAccount(*api, "creations@x.ci");
    QVERIFY(s.ok());
    api->bearer = s.accessToken;
    QJsonObject listing = listingBody();
    // insert() replaces any "photos" value that listingBody() may already hold.
    listing.insert("photos", QJsonArray{pngUrl()});
    const ApiReply space = api->post("/vovad/espaces", listing);
    QCOMPARE(space.status, 201);
    const QString espace = space.object().value("id").toString();
    const ApiReply reservation =
        api->post("/vovad/reservations", QJsonObject{{"espaceId", espace}, {"montantTotal", 100000}});
    QCOMPARE(reservation.status, 201);
    // The text is taken by value because replace() edits in place. It serves paths, list queries
    // and body values alike, and text without a placeholder comes back unchanged.
    const auto fill = [&](QString text) {
        return text.replace(QStringLiteral("{espace}"), espace)
            .replace(QStringLiteral("{reservation}"), reservation.object().value("id").toString());
    };
    // Looks at top-level strings only, so a row that put a placeholder inside a nested object or
    // array would send it unfilled.
    for (auto it = body.begin(); it != body.end(); ++it)
        if (it->isString())
            *it = fill(it->toString());
    const auto count = [&] { return list.isEmpty() ? 0 : int(api->get(fill(list)).array().size()); };
    // Measured after the setup, because "/vovad/espaces" already lists the space made above. With
    // 1 before, the two sends must leave 2, where a repeated write would leave 3.
    const int before = count();

    const ApiReply first = api->sendJson(method, fill(path), body, idempotencyKey("creation-1"));
    QVERIFY2(first.status >= 200 && first.status < 300, first.body.constData());
    QVERIFY(first.header("idempotent-replayed").isEmpty());
    const ApiReply again = api->sendJson(method, fill(path), body, idempotencyKey("creation-1"));
    QCOMPARE(again.status, first.status);
    QCOMPARE(again.body, first.body);
    // The equal body shows what came back; this header shows that it came from the kept answer, as
    // it must be absent from the first reply.
    QCOMPARE(again.header("idempotent-replayed"), QByteArray("true"));
    if (!list.isEmpty())
        QCOMPARE(count(), before + 1);
}

QTEST_GUILESS_MAIN(TestServerIdempotency)
#include "tst_server_idempotency.moc"
