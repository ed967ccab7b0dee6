// A space's digital menu on the back end: the option groups a product may
// carry (what the public menu prices a customer's choices from), and the
// presentation video of the space's ordering link, kept per space and for
// the caller's organisation only.
#include "bookingsupport.h"

#include <QTest>

using namespace zelka::server;
using namespace zelka::server::test;

// Each row starts from init(), so a product or a video address stored by one test is not there for
// the next. Options are checked through the product routes, the video through its own
// configuration route.
class TestServerMenuCatalogue : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void optionGroups_data();
    void optionGroups();
    void presentationVideo();

  private:
    BookingWorld w;
};

void TestServerMenuCatalogue::init() {
    // An empty text means the start succeeded; otherwise it says what went wrong and is printed
    // with the failure.
    const QString problem = w.start("menucat");
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// The refused rows, except the last, change one key of a valid group, so each 400 has a single
// cause.
void TestServerMenuCatalogue::optionGroups_data() {
    QTest::addColumn<QJsonValue>("options");
    QTest::addColumn<int>("status");
    const QJsonObject frites{{"nom", "Frites"}, {"prix", 500}};
    // The reference group, accepted as it stands. Its choice "S" has no "prix", so a price is
    // optional, while "Frites" shows a whole one of 500.
    const QJsonObject taille{{"nom", "Taille"},
                             {"type", "single"},
                             {"min", 1},
                             {"max", 1},
                             {"choix", QJsonArray{QJsonObject{{"nom", "S"}}, frites}}};
    // insert() replaces the key in a copy, so "taille" stays valid for the rows that follow.
    auto with = [&](const char *key, const QJsonValue &value) {
        QJsonObject g = taille;
        g.insert(QLatin1String(key), value);
        return QJsonValue(QJsonArray{g});
    };
    QTest::newRow("as the form writes them") << QJsonValue(QJsonArray{taille}) << 201;
    // An empty list is valid, and optionGroups() expects to read it back as an empty list.
    QTest::newRow("none") << QJsonValue(QJsonArray{}) << 201;
    QTest::newRow("a group without a name") << with("nom", "  ") << 400;
    QTest::newRow("a type the menu does not know") << with("type", "deux") << 400;
    // "min" counts choices, so a number is not enough: it must be a whole one.
    QTest::newRow("min of a half") << with("min", 0.5) << 400;
    QTest::newRow("no choice") << with("choix", QJsonArray{}) << 400;
    QTest::newRow("a choice without a name") << with("choix", QJsonArray{QJsonObject{{"prix", 100}}}) << 400;
    // Prices are whole amounts; 99.5 is refused, not rounded.
    QTest::newRow("a choice priced in cents")
        << with("choix", QJsonArray{QJsonObject{{"nom", "Oeuf"}, {"prix", 99.5}}}) << 400;
    QTest::newRow("a negative price")
        << with("choix", QJsonArray{QJsonObject{{"nom", "Oeuf"}, {"prix", -1}}}) << 400;
    QTest::newRow("a group that is a text") << QJsonValue(QJsonArray{"Taille"}) << 400;
}

void TestServerMenuCatalogue::optionGroups() {
    QFETCH(QJsonValue, options);
    QFETCH(int, status);
    const ApiReply created = w.api->post(
        "/vovad/menu/produits",
        QJsonObject{{"espaceId", w.space}, {"nom", "Pizza"}, {"prix", 6000}, {"options", options}});
    QCOMPARE(created.status, status);
    // A change is checked the same way, and a refused one keeps the product.
    if (status == 201) {
        const QString id = created.object().value("id").toString();
        // Here "choix" is a text where a list is expected, so the change must be refused.
        const ApiReply bad = w.api->sendJson(
            "PATCH", "/vovad/menu/produits/" + id,
            QJsonObject{{"options", QJsonArray{QJsonObject{{"nom", "Taille"}, {"choix", "S"}}}}});
        QCOMPARE(bad.status, 400);
        // The listing holds only this product, hence first(). The whole value is compared, so the
        // options must come back exactly as they were sent.
        QCOMPARE(w.api->get("/vovad/menu/produits?espaceId=" + w.space)
                     .array()
                     .first()
                     .toObject()
                     .value("options"),
                 options);
    }
}

void TestServerMenuCatalogue::presentationVideo() {
    const QString path = "/vovad/menu/vitrine-config";
    // Before anything is saved, a read succeeds and gives no address.
    QCOMPARE(w.api->get(path + "?espaceId=" + w.space).object().value("videoUrl").toString(), QString());
    // The spaces around the address are there on purpose: the read below expects it without them.
    const ApiReply put = w.api->sendJson(
        "PUT", path,
        QJsonObject{{"espaceId", w.space}, {"videoUrl", "  https://www.tiktok.com/@maquis/video/1 "}});
    QCOMPARE(put.status, 200);
    QCOMPARE(w.api->get(path + "?espaceId=" + w.space).object().value("videoUrl").toString(),
             QStringLiteral("https://www.tiktok.com/@maquis/video/1"));
    // Each value breaks one rule: a scheme that is not a web address, plain text, a number, 2014
    // characters (13 of prefix and 2001 letters), a broken percent escape, and a space inside,
    // which trimming does not remove.
    for (const QJsonValue &refused :
         {QJsonValue("javascript:alert(1)"), QJsonValue("pas un lien"), QJsonValue(12),
          QJsonValue(QString(2001, u'a').prepend("https://x.ci/")), QJsonValue("https://x.ci/%zz"),
          QJsonValue("https://x.ci/a b")})
        QCOMPARE(
            w.api->sendJson("PUT", path, QJsonObject{{"espaceId", w.space}, {"videoUrl", refused}}).status,
            400);
    // Another organisation neither reads nor writes it.
    QCOMPARE(w.as(w.otherOrgToken, "GET", path + "?espaceId=" + w.space).status, 404);
    // An empty address would erase the video if it were accepted, so the read that follows also
    // proves that this request changed nothing.
    QCOMPARE(w.as(w.otherOrgToken, "PUT", path, QJsonObject{{"espaceId", w.space}, {"videoUrl", ""}}).status,
             404);
    QCOMPARE(w.api->get(path + "?espaceId=" + w.space).object().value("videoUrl").toString(),
             QStringLiteral("https://www.tiktok.com/@maquis/video/1"));
    // Emptied: no video.
    QCOMPARE(w.api->sendJson("PUT", path, QJsonObject{{"espaceId", w.space}, {"videoUrl", ""}}).status, 200);
    QCOMPARE(w.api->get(path + "?espaceId=" + w.space).object().value("videoUrl").toString(), QString());
    // Leaving out the space is a malformed request, 400, unlike the 404 given for a space of
    // another organisation.
    QCOMPARE(w.api->get(path).status, 400);
}

QTEST_GUILESS_MAIN(TestServerMenuCatalogue)
#include "tst_server_menu_catalogue.moc"
