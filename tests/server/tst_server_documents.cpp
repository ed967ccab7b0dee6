// Waivers and receipts registered for verification: the code and the
// address the back end gives (built from its own public origin, never from
// the body), the public page that address opens (what was registered, as
// text), the checks on a registration, and the --public-origin option.
#include "testsupport.h"

#include <QRegularExpression>
#include <QTest>

using namespace zelka::server;
using namespace zelka::server::test;

class TestServerDocuments : public QObject {
    Q_OBJECT
  private slots:
    void registeredDocumentsAreVerifiable();
    void theAddressFollowsTheConfiguredOrigin();
    void registrationsRefused_data();
    void registrationsRefused();
    void publicOriginOption_data();
    void publicOriginOption();

  private:
    static QJsonObject receipt() {
        return {
            {"type", "RECEIPT"},
            {"orgName", "Banque Centrale"},
            {"guestName", "Awa <script>alert(1)</script>"},
            {"amount", 25000.4},
            {"docDate", "2025-01-14T15:30:12.345678"},
            {"baseUrl", "https://evil.example"},
            {"details", QJsonObject{{"objet", "Caution & clés"}, {"telephone", "0707"}, {"extra", "caché"}}}};
    }
};

void TestServerDocuments::registeredDocumentsAreVerifiable() {
    ServerFixture server;
    QVERIFY2(server.started(), qPrintable(server.errorString()));
    auto api = server.newClient();
    api->bearer = registerAccount(*api, "docs@x.ci").accessToken;

    const ApiReply first = api->post("/documents", receipt());
    QCOMPARE(first.status, 201);
    const QString code = first.object().value("code").toString();
    QVERIFY2(QRegularExpression(QStringLiteral("^[A-HJ-NP-Z2-9]{4}(-[A-HJ-NP-Z2-9]{4}){3}$"))
                 .match(code)
                 .hasMatch(),
             qPrintable(code));
    const QString url = first.object().value("url").toString();
    // The server's own address, whatever the body named.
    QCOMPARE(url, server.baseUrl().toString() + QStringLiteral("/verifier/") + code);
    // Without the optional issuer and amount; an object written on two lines.
    QJsonObject bare = receipt();
    bare.remove("orgName");
    bare.remove("amount");
    bare.insert("details", QJsonObject{{"objet", "Caution\trendue\r\nle 14"}});
    const ApiReply other = api->post("/documents", bare);
    QCOMPARE(other.status, 201);
    const QString second = other.object().value("code").toString();
    QVERIFY(!second.isEmpty() && second != code);

    // The page: no token, the code typed in any case.
    ApiClient phone(server.baseUrl());
    const ApiReply page = phone.get(url.toLower());
    QCOMPARE(page.status, 200);
    QVERIFY(page.header("content-type").startsWith("text/html"));
    QVERIFY(page.header("content-security-policy").contains("default-src 'none'"));
    const QString html = QString::fromUtf8(page.body);
    QVERIFY(html.contains(QStringLiteral("Document authentique")));
    QVERIFY(html.contains(code));
    QVERIFY(html.contains(QStringLiteral("Awa &lt;script&gt;alert(1)&lt;/script&gt;")));
    QVERIFY(!html.contains(QStringLiteral("<script>")));
    QVERIFY(html.contains(QStringLiteral("Caution &amp; clés")));
    QVERIFY(html.contains(QStringLiteral("25\u202F000 FCFA"))); // the amount in whole francs
    QVERIFY(html.contains(QStringLiteral("14/01/2025")));
    // Only what the page shows was kept.
    QVERIFY(!html.contains(QStringLiteral("caché")));
    // The issuer is the organisation that registered the paper, whatever the body claimed.
    const QString organisation =
        api->get("/auth/me").object().value("organization").toObject().value("name").toString();
    QVERIFY(!organisation.isEmpty());
    QVERIFY2(html.contains(QStringLiteral("Émis par</th><td>") + organisation.toHtmlEscaped()),
             qPrintable(html));
    QVERIFY(!html.contains(QStringLiteral("Banque Centrale")));

    const ApiReply unknown =
        phone.get(server.baseUrl().toString() + QStringLiteral("/verifier/AAAA-BBBB-CCCC-DDDD"));
    QCOMPARE(unknown.status, 404);
    QVERIFY(QString::fromUtf8(unknown.body).contains(QStringLiteral("Document introuvable")));
}

void TestServerDocuments::theAddressFollowsTheConfiguredOrigin() {
    ServerConfig config = ServerFixture::defaultConfig();
    config.publicOrigin = QStringLiteral("https://verif.zelka.test");
    ServerFixture server(config);
    QVERIFY2(server.started(), qPrintable(server.errorString()));
    auto api = server.newClient();
    api->bearer = registerAccount(*api, "origin@x.ci").accessToken;
    const ApiReply reply = api->post("/documents", receipt());
    QCOMPARE(reply.status, 201);
    QVERIFY(reply.object().value("url").toString().startsWith(
        QStringLiteral("https://verif.zelka.test/verifier/")));
}

void TestServerDocuments::registrationsRefused_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::newRow("no type") << "type" << QJsonValue();
    QTest::newRow("unknown type") << "type" << QJsonValue("FACTURE");
    QTest::newRow("blank name") << "guestName" << QJsonValue("   ");
    QTest::newRow("negative amount") << "amount" << QJsonValue(-5);
    QTest::newRow("amount as text") << "amount" << QJsonValue("5000");
    QTest::newRow("bad date") << "docDate" << QJsonValue("hier");
    QTest::newRow("details not an object") << "details" << QJsonValue("objet");
    QTest::newRow("name too long") << "guestName" << QJsonValue(QString(121, u'a'));
    QTest::newRow("NUL in the name") << "guestName" << QJsonValue(QStringLiteral("Awa\u0000 Koné"));
    QTest::newRow("line break in the name") << "guestName" << QJsonValue(QStringLiteral("Awa\nKoné"));
    QTest::newRow("escape character in the object")
        << "details" << QJsonValue(QJsonObject{{"objet", QStringLiteral("Caution \u001b[31m")}});
    QTest::newRow("NUL in a key the page never shows")
        << "details" << QJsonValue(QJsonObject{{"objet", "Caution"}, {QStringLiteral("x\u0000"), "y"}});
}

void TestServerDocuments::registrationsRefused() {
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    ServerFixture server;
    QVERIFY2(server.started(), qPrintable(server.errorString()));
    auto api = server.newClient();
    api->bearer = registerAccount(*api, "refus@x.ci").accessToken;
    QJsonObject body = receipt();
    if (value.isUndefined() || value.isNull())
        body.remove(key);
    else
        body.insert(key, value);
    const ApiReply reply = api->post("/documents", body);
    QCOMPARE(reply.status, 400);
    QCOMPARE(reply.errorCode(), QStringLiteral("VALIDATION_ERROR"));
}

void TestServerDocuments::publicOriginOption_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("origin"); // empty: refused
    QTest::newRow("https") << "https://Zelka.ci/"
                           << "https://zelka.ci";
    QTest::newRow("with a port") << "http://verif.local:8080"
                                 << "http://verif.local:8080";
    QTest::newRow("a path") << "https://zelka.ci/verifier"
                            << "";
    QTest::newRow("credentials") << "https://u:p@zelka.ci"
                                 << "";
    QTest::newRow("another scheme") << "ftp://zelka.ci"
                                    << "";
    QTest::newRow("a query") << "https://zelka.ci?x=1"
                             << "";
}

void TestServerDocuments::publicOriginOption() {
    QFETCH(QString, given);
    QFETCH(QString, origin);
    const ParsedArgs parsed =
        parseArguments({QStringLiteral("ZelkaServer"), QStringLiteral("--public-origin"), given});
    QCOMPARE(parsed.ok, !origin.isEmpty());
    if (origin.isEmpty())
        return;
    QCOMPARE(parsed.config.publicOrigin, origin);
    // Its pages are asked for under that name.
    QVERIFY(parsed.config.publicHosts.contains(QUrl(origin).host()));
}

QTEST_MAIN(TestServerDocuments)
#include "tst_server_documents.moc"
