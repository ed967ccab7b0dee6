// The organisation's module flags and business sectors: what an organisation
// that never chose answers, how changes merge or replace, what is refused,
// who may change them, and that each organisation sees only its own.
#include "testsupport.h"

#include <QTest>

using namespace zelka::server;
using namespace zelka::server::test;

// Drives a server through HTTP requests and compares statuses and JSON bodies with what is
// expected. Qt Test calls init() before each test function and again before each data row, so a
// row starts from a new fixture and a newly registered owner, never from what an earlier row
// stored. The slots ending in _data are not tests: they fill the table that the slot of the same
// name reads with QFETCH. Most tests follow one path: store a known setting as the owner, send the
// request under test, then read the setting back with GET.
class TestServerOrganization : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void featuresStartEmptyThenMerge();
    void featureChangeRefused_data();
    void featureChangeRefused();
    void sectorsKeepOrder();
    void sectorChangeRefused_data();
    void sectorChangeRefused();
    void onlyManagementChanges_data();
    void onlyManagementChanges();
    void settingsAreScopedToOrganization();
    void bearerRequired_data();
    void bearerRequired();

  private:
    // Declared before m_api so that it is destroyed after it: members are destroyed in reverse
    // order, and the client was made by this server.
    std::unique_ptr<ServerFixture> m_server;
    std::unique_ptr<ApiClient> m_api;
    // Kept whole because onlyManagementChanges() needs the owner's token again to invite staff.
    Session m_owner;
};

// A failed QVERIFY here makes Qt Test skip the test function, so the tests can rely on a started
// server and on m_api acting as the owner.
void TestServerOrganization::init() {
    m_server = std::make_unique<ServerFixture>();
    QVERIFY2(m_server->started(), qPrintable(m_server->errorString()));
    m_api = m_server->newClient();
    m_owner = registerAccount(*m_api, "patron@x.ci");
    QVERIFY(m_owner.ok());
    m_api->bearer = m_owner.accessToken;
}

void TestServerOrganization::featuresStartEmptyThenMerge() {
    const ApiReply initial = m_api->get("/organization/features");
    QCOMPARE(initial.status, 200);
    // Checks the kind of JSON by itself: the answer has to be {} and not, say, an empty array.
    QVERIFY(initial.json.isObject());
    QCOMPARE(initial.object(), QJsonObject{});

    ApiReply reply = m_api->sendJson("PUT", "/organization/features", QJsonObject{{"caisse", false}});
    QCOMPARE(reply.status, 200);
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // comma inside the object would otherwise split the macro's arguments.
    QCOMPARE(reply.object(), (QJsonObject{{"caisse", false}}));

    // Names two flags and leaves out caisse, which must still come back as false; a PUT that
    // replaced the whole set would return only crm and devis.
    reply = m_api->sendJson("PUT", "/organization/features", QJsonObject{{"crm", true}, {"devis", false}});
    QCOMPARE(reply.object(), (QJsonObject{{"caisse", false}, {"crm", true}, {"devis", false}}));

    reply = m_api->sendJson("PUT", "/organization/features", QJsonObject{{"caisse", true}});
    const QJsonObject expected{{"caisse", true}, {"crm", true}, {"devis", false}};
    QCOMPARE(reply.object(), expected);
    // Reads the flags back, since the answer to the PUT alone would not show that the merge was
    // stored.
    QCOMPARE(m_api->get("/organization/features").object(), expected);
}

// The bodies are raw bytes rather than QJsonObject because some rows are an array, an empty body
// or no JSON at all.
void TestServerOrganization::featureChangeRefused_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("unknown key") << QByteArray(R"({"autre":true})");
    // The first entry is valid and the second differs from a known key only by its capital, so
    // this row covers both exact case and refusal of the request as a whole.
    QTest::newRow("known and unknown together") << QByteArray(R"({"crm":false,"Caisse":false})");
    QTest::newRow("boolean as text") << QByteArray(R"({"crm":"false"})");
    QTest::newRow("boolean as number") << QByteArray(R"({"crm":0})");
    QTest::newRow("null value") << QByteArray(R"({"crm":null})");
    // A change has to name at least one flag: an object without entries is refused, not taken as a
    // change that does nothing.
    QTest::newRow("no entry") << QByteArray("{}");
    QTest::newRow("empty body") << QByteArray();
    QTest::newRow("array") << QByteArray(R"([{"crm":false}])");
    QTest::newRow("not JSON") << QByteArray("crm=false");
}

void TestServerOrganization::featureChangeRefused() {
    QFETCH(QByteArray, body);
    // Stores a flag that none of the refused bodies names, so a crm entry saved from a refused
    // body would show up as an extra key in the last comparison.
    QCOMPARE(m_api->sendJson("PUT", "/organization/features", QJsonObject{{"devis", true}}).status, 200);

    const ApiReply reply = m_api->send("PUT", "/organization/features", body);
    QCOMPARE(reply.status, 400);
    QVERIFY(!reply.errorMessage().isEmpty());
    // A refused change leaves every flag as it was, the valid entries too.
    QCOMPARE(m_api->get("/organization/features").object(), (QJsonObject{{"devis", true}}));
}

void TestServerOrganization::sectorsKeepOrder() {
    const ApiReply initial = m_api->get("/organization/sectors");
    QCOMPARE(initial.status, 200);
    QCOMPARE(initial.object(), (QJsonObject{{"sectors", QJsonArray{}}}));

    // The two keys are deliberately not in alphabetical order: a server that sorted them would
    // answer maquis, traiteur and fail, as QJsonArray compares by position.
    const QJsonObject two{{"sectors", QJsonArray{"traiteur", "maquis"}}};
    ApiReply reply = m_api->sendJson("PUT", "/organization/sectors", two);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.object(), two);
    QCOMPARE(m_api->get("/organization/sectors").object(), two);

    // A new list replaces the old one; a repeated key is kept once, where it first stands.
    reply = m_api->sendJson("PUT", "/organization/sectors",
                            QJsonObject{{"sectors", QJsonArray{"general", "evenementiel", "general"}}});
    // From general, evenementiel, general the last entry is dropped. Keeping the last occurrence
    // instead would give evenementiel, general.
    const QJsonObject replaced{{"sectors", QJsonArray{"general", "evenementiel"}}};
    QCOMPARE(reply.object(), replaced);
    QCOMPARE(m_api->get("/organization/sectors").object(), replaced);

    // An empty list is a valid change that clears the choice, unlike the empty object sent to the
    // flags, which is refused.
    reply = m_api->sendJson("PUT", "/organization/sectors", QJsonObject{{"sectors", QJsonArray{}}});
    QCOMPARE(reply.status, 200);
    QCOMPARE(m_api->get("/organization/sectors").object(), (QJsonObject{{"sectors", QJsonArray{}}}));
}

void TestServerOrganization::sectorChangeRefused_data() {
    QTest::addColumn<QByteArray>("body");
    // maquis is a valid key, so the list must be refused for its second entry alone.
    QTest::newRow("unknown key") << QByteArray(R"({"sectors":["maquis","boulangerie"]})");
    QTest::newRow("key in another case") << QByteArray(R"({"sectors":["Maquis"]})");
    QTest::newRow("label instead of key") << QByteArray(R"({"sectors":["Restaurant"]})");
    QTest::newRow("not text") << QByteArray(R"({"sectors":["maquis",3]})");
    QTest::newRow("single key, not a list") << QByteArray(R"({"sectors":"maquis"})");
    QTest::newRow("no sectors") << QByteArray(R"({"secteurs":["maquis"]})");
    QTest::newRow("bare list") << QByteArray(R"(["maquis"])");
}

void TestServerOrganization::sectorChangeRefused() {
    QFETCH(QByteArray, body);
    // Serves as both the request and the expected state afterwards. The valid key in the refused
    // bodies is maquis, so a list saved in part would differ from restaurant.
    const QJsonObject before{{"sectors", QJsonArray{"restaurant"}}};
    QCOMPARE(m_api->sendJson("PUT", "/organization/sectors", before).status, 200);

    const ApiReply reply = m_api->send("PUT", "/organization/sectors", body);
    QCOMPARE(reply.status, 400);
    QVERIFY(!reply.errorMessage().isEmpty());
    QCOMPARE(m_api->get("/organization/sectors").object(), before);
}

void TestServerOrganization::onlyManagementChanges_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("gerant") << "gerant" << true;
    QTest::newRow("manager") << "manager" << true;
    QTest::newRow("caissier") << "caissier" << false;
    QTest::newRow("serveur") << "serveur" << false;
    QTest::newRow("comptable") << "comptable" << false;
    QTest::newRow("securite") << "securite" << false;
}

void TestServerOrganization::onlyManagementChanges() {
    QFETCH(QString, role);
    QFETCH(bool, allowed);
    QCOMPARE(m_api->sendJson("PUT", "/organization/features", QJsonObject{{"crm", false}}).status, 200);
    QCOMPARE(m_api->sendJson("PUT", "/organization/sectors", QJsonObject{{"sectors", QJsonArray{"maquis"}}})
                 .status,
             200);

    // A second client carries the member's token, which leaves m_api signed in as the owner for
    // the final reads.
    auto staff = m_server->newClient();
    const Session member = inviteAndJoin(*staff, m_owner.accessToken, role);
    QVERIFY(member.ok());
    staff->bearer = member.accessToken;

    // Every member reads the organisation's settings: the app needs them to
    // build the navigation.
    QCOMPARE(staff->get("/organization/features").object(), (QJsonObject{{"crm", false}}));
    QCOMPARE(staff->get("/organization/sectors").object(), (QJsonObject{{"sectors", QJsonArray{"maquis"}}}));

    // Both new values differ from the stored ones, crm going from false to true and maquis to
    // traiteur, so a change that got through despite a refusal would be seen.
    const ApiReply features = staff->sendJson("PUT", "/organization/features", QJsonObject{{"crm", true}});
    const ApiReply sectors =
        staff->sendJson("PUT", "/organization/sectors", QJsonObject{{"sectors", QJsonArray{"traiteur"}}});
    if (allowed) {
        QCOMPARE(features.status, 200);
        QCOMPARE(sectors.status, 200);
        return;
    }
    QCOMPARE(features.status, 403);
    // Compares the bytes of the body, so the order of the members, the spacing and the UTF-8
    // accents all count here.
    QCOMPARE(features.body,
             QByteArray(R"({"error":{"code":"FORBIDDEN","message":"Action réservée au gérant"}})"));
    QCOMPARE(sectors.status, 403);
    QCOMPARE(m_api->get("/organization/features").object(), (QJsonObject{{"crm", false}}));
    QCOMPARE(m_api->get("/organization/sectors").object(), (QJsonObject{{"sectors", QJsonArray{"maquis"}}}));
}

void TestServerOrganization::settingsAreScopedToOrganization() {
    QCOMPARE(m_api->sendJson("PUT", "/organization/features", QJsonObject{{"billetterie", false}}).status,
             200);
    QCOMPARE(m_api->sendJson("PUT", "/organization/sectors", QJsonObject{{"sectors", QJsonArray{"traiteur"}}})
                 .status,
             200);

    // Registering a second account on the same server gives a second organisation, whose settings
    // must still be the initial ones.
    auto other = m_server->newClient();
    const Session neighbour = registerAccount(*other, "voisin@x.ci");
    QVERIFY(neighbour.ok());
    other->bearer = neighbour.accessToken;
    QCOMPARE(other->get("/organization/features").object(), QJsonObject{});
    QCOMPARE(other->get("/organization/sectors").object(), (QJsonObject{{"sectors", QJsonArray{}}}));
    QCOMPARE(other->get("/organization/branding").object(), (QJsonObject{{"logoUrl", QJsonValue::Null}}));

    // Writes the opposite value under the same key, which shows that separation also holds for
    // writes: the first organisation must still read false.
    QCOMPARE(other->sendJson("PUT", "/organization/features", QJsonObject{{"billetterie", true}}).status,
             200);
    QCOMPARE(m_api->get("/organization/features").object(), (QJsonObject{{"billetterie", false}}));
}

void TestServerOrganization::bearerRequired_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("read flags") << QByteArray("GET") << "/organization/features" << QByteArray();
    QTest::newRow("change flags") << QByteArray("PUT") << "/organization/features"
                                  << QByteArray(R"({"crm":false})");
    QTest::newRow("read sectors") << QByteArray("GET") << "/organization/sectors" << QByteArray();
    QTest::newRow("change sectors") << QByteArray("PUT") << "/organization/sectors"
                                    << QByteArray(R"({"sectors":["maquis"]})");
    QTest::newRow("read branding") << QByteArray("GET") << "/organization/branding" << QByteArray();
}

void TestServerOrganization::bearerRequired() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    // Undoes the sign-in made by init(). The bodies in the table are ones the owner could send, so
    // the missing token is what the 401 answers.
    m_api->bearer.clear();
    QCOMPARE(m_api->send(method, path, body).status, 401);
}

// Builds a main() around QCoreApplication, so no display is needed. The .moc include that follows
// is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestServerOrganization)
#include "tst_server_organization.moc"
