// The academy's guides: the list and each guide, the query's limits, an
// unknown slug, and who may read them (any signed-in member, whatever the
// organisation or role; nobody without a session).
#include "testsupport.h"

#include <QRegularExpression>
#include <QTest>

using namespace zelka::server;
using namespace zelka::server::test;

// Reads the guides over HTTP as several kinds of caller. One server and its accounts are set up
// once for all tests, which is enough because the tests that follow only read. No test creates a
// guide: they work on whatever the server already lists, through listed(), and open each one by
// its slug. The callers table picks its access token by name from m_tokens.
class TestServerBlog : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void everyListedGuideOpens();
    void guidesUseOnlyTheReadersSubset();
    void limitCutsTheList();
    void refusedQueries_data();
    void refusedQueries();
    void unknownGuide_data();
    void unknownGuide();
    void callers_data();
    void callers();

  private:
    // 50 is the largest limit the server takes, since 51 is refused below, so this is the complete
    // list while there are no more than 50 guides. A failed request gives an empty array, not an
    // error.
    QJsonArray listed() { return m_api->get("/blog/posts/list?type=guide&site=event&limit=50").object()["items"].toArray(); }
    std::unique_ptr<ServerFixture> m_server;
    std::unique_ptr<ApiClient> m_api;
    QHash<QString, QString> m_tokens; // caller name → access token ("" for none)
};

// The waiter joins through an invitation made with the owner's token and so belongs to the same
// organisation; the other account registers by itself. m_api speaks for the owner from the last
// line on.
void TestServerBlog::initTestCase() {
    m_server = std::make_unique<ServerFixture>();
    QVERIFY2(m_server->started(), qPrintable(m_server->errorString()));
    m_api = m_server->newClient();
    const Session owner = registerAccount(*m_api, "guides@x.ci");
    const Session other = registerAccount(*m_api, "ailleurs@x.ci");
    QVERIFY(owner.ok() && other.ok());
    const Session waiter = inviteAndJoin(*m_api, owner.accessToken, QStringLiteral("serveur"));
    QVERIFY(waiter.ok());
    m_tokens = {{"owner", owner.accessToken},
                {"waiter", waiter.accessToken},
                {"other organisation", other.accessToken},
                {"nobody", QString()},
                {"forged token", QStringLiteral("pas-un-jeton")}};
    m_api->bearer = owner.accessToken;
}

void TestServerBlog::everyListedGuideOpens() {
    const QJsonArray items = listed();
    // With at least three guides, the limit of 2 in limitCutsTheList() really leaves something
    // out. An empty list would also let the loop below pass without checking anything.
    QVERIFY(items.size() >= 3);
    for (const QJsonValue &value : items) {
        const QJsonObject item = value.toObject();
        const QString slug = item["slug"].toString();
        QVERIFY(!slug.isEmpty());
        QVERIFY(!item["title"].toString().isEmpty());
        QVERIFY(!item["excerpt"].toString().isEmpty());
        QVERIFY(item["readingMinutes"].isDouble());
        QVERIFY2(!item.contains("contentHtml"), "the list carries no bodies");

        const ApiReply guide = m_api->get("/blog/posts/guide/" + slug + "?site=event");
        QCOMPARE(guide.status, 200);
        QCOMPARE(guide.object()["slug"].toString(), slug);
        QCOMPARE(guide.object()["title"], item["title"]);
        QVERIFY(!guide.object()["contentHtml"].toString().isEmpty());
    }
}

// The app's reader knows bare block tags and a few inline ones; a guide
// written with anything else would show its text without its layout.
void TestServerBlog::guidesUseOnlyTheReadersSubset() {
    const QStringList known{"h2", "h3", "h4", "p", "blockquote", "ul", "ol", "li", "strong", "b", "em", "i"};
    // Captures all that stands between the angle brackets, attributes included. A tag such as <p
    // class="x"> gives the text p class="x", which is not in the list, so a known tag with
    // attributes fails too.
    const QRegularExpression tag(QStringLiteral("<([^>]*)>"));
    for (const QJsonValue &value : listed()) {
        const QString slug = value.toObject()["slug"].toString();
        const QString html = m_api->get("/blog/posts/guide/" + slug).object()["contentHtml"].toString();
        for (auto it = tag.globalMatch(html); it.hasNext();) {
            const QString inside = it.next().captured(1);
            // Drops the slash of a closing tag, so "/li" is looked up as "li".
            const QString name = inside.startsWith(u'/') ? inside.mid(1) : inside;
            QVERIFY2(known.contains(name), qPrintable(slug + ": <" + inside + ">"));
        }
    }
}

void TestServerBlog::limitCutsTheList() {
    // Asked without any parameter, so type, site and limit are all optional.
    const QJsonObject all = m_api->get("/blog/posts/list").object();
    const QJsonObject two = m_api->get("/blog/posts/list?type=guide&limit=2").object();
    QCOMPARE(two["items"].toArray().size(), 2);
    QCOMPARE(two["items"].toArray().first(), all["items"].toArray().first());
    // The total counts every guide and not the items returned: it stays the same when the limit
    // cuts the list to 2.
    QCOMPARE(two["total"], all["total"]);
    QCOMPARE(all["total"].toInt(), all["items"].toArray().size());
}

void TestServerBlog::refusedQueries_data() {
    QTest::addColumn<QString>("query");
    // 0 and 51 lie just outside the accepted range; listed() uses 50, its upper end.
    QTest::newRow("limit zero") << "type=guide&limit=0";
    QTest::newRow("limit above 50") << "type=guide&limit=51";
    QTest::newRow("negative limit") << "limit=-1";
    QTest::newRow("limit not a number") << "limit=beaucoup";
    QTest::newRow("another type") << "type=article";
    QTest::newRow("another site") << "type=guide&site=autre";
}

void TestServerBlog::refusedQueries() {
    QFETCH(QString, query);
    const ApiReply reply = m_api->get("/blog/posts/list?" + query);
    QCOMPARE(reply.status, 400);
    QCOMPARE(reply.errorCode(), QStringLiteral("VALIDATION_ERROR"));
}

void TestServerBlog::unknownGuide_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("unknown slug") << "/blog/posts/guide/pas-de-guide";
    // Slugs are matched with their case: callers() opens the same one in lower case.
    QTest::newRow("slug in capitals") << "/blog/posts/guide/BIEN-DEMARRER";
    // Decoded, this would read ../../auth/me and could climb to another route. It must be taken as
    // one unknown slug.
    QTest::newRow("encoded path") << "/blog/posts/guide/..%2F..%2Fauth%2Fme";
    QTest::newRow("no slug") << "/blog/posts/guide/";
}

void TestServerBlog::unknownGuide() {
    QFETCH(QString, path);
    const ApiReply reply = m_api->get(path);
    QCOMPARE(reply.status, 404);
    QVERIFY(!reply.object().contains("contentHtml"));
}

void TestServerBlog::callers_data() {
    QTest::addColumn<QString>("caller");
    QTest::addColumn<int>("status");
    QTest::newRow("owner") << "owner" << 200;
    QTest::newRow("staff member") << "waiter" << 200;
    QTest::newRow("another organisation") << "other organisation" << 200;
    QTest::newRow("no session") << "nobody" << 401;
    QTest::newRow("forged token") << "forged token" << 401;
}

void TestServerBlog::callers() {
    QFETCH(QString, caller);
    QFETCH(int, status);
    // A client of its own for each row leaves the owner's token in m_api, which listed() needs for
    // the comparison at the end.
    auto client = m_server->newClient();
    // value() gives an empty text for a name it does not hold, the same as for "nobody", so a
    // misspelt caller would be tested as one without a session.
    client->bearer = m_tokens.value(caller);
    const ApiReply list = client->get("/blog/posts/list?type=guide&site=event&limit=50");
    QCOMPARE(list.status, status);
    QCOMPARE(client->get("/blog/posts/guide/bien-demarrer?site=event").status, status);
    if (status == 200)
        QCOMPARE(list.object()["items"].toArray(), listed());
}

QTEST_MAIN(TestServerBlog)
#include "tst_server_blog.moc"
