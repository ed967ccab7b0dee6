// Marketplace promotions: how an offer reads, which spaces can carry one,
// what creation refuses, when an offer is live, suspending and deleting, and
// the limits of the organisation and of the staff.
#include "bookingsupport.h"
#include "promotions/promotionrules.h"

#include <QRegularExpression>
#include <QTest>

using namespace zelka::server;
using namespace zelka::server::test;

// Checks the promotion texts by calling the rule functions directly, and the /host/promotions
// routes through the server that a BookingWorld starts. Qt Test runs init before every test
// function and data row; it starts the world and posts the listing that create() targets. The
// route tests then vary one valid offer through create() and read the list back with promotions()
// to see what was really stored. create() therefore depends on init having filled m_listing.
class TestServerPromotions : public QObject {
    Q_OBJECT
  private slots:
    void preview_data();
    void preview();
    void countdown_data();
    void countdown();
    void init();
    void targetsAreTheListings();
    void liveOnlyWhileActiveAndOnline();
    void createRefusals_data();
    void createRefusals();
    void deletion();
    void otherOrganisationsAndStaffAreKeptOut();

  private:
    // Fields in extra replace those of a valid offer, so a test names only what it changes.
    ApiReply create(const QJsonObject &extra = {});
    QJsonObject promotions() { return w.api->get("/host/promotions?app=vovad").object(); }
    BookingWorld w;
    // Id of the listing posted by init, the default target of create().
    QString m_listing;
};

void TestServerPromotions::preview_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("discount"); // 0: none
    QTest::addColumn<QString>("conditions");
    QTest::addColumn<QString>("expected");
    // Texts are compared character by character: the sign is the minus U+2212, not a hyphen, and
    // conditions go in brackets.
    QTest::newRow("everything") << "Offre week-end" << 15 << "en semaine"
                                << "−15 % · Offre week-end (en semaine)";
    QTest::newRow("title alone") << "Offre spéciale" << 0 << ""
                                 << "Offre spéciale";
    QTest::newRow("no conditions") << "Offre de lancement" << 10 << ""
                                   << "−10 % · Offre de lancement";
}

void TestServerPromotions::preview() {
    QFETCH(QString, title);
    QFETCH(int, discount);
    QFETCH(QString, conditions);
    QFETCH(QString, expected);
    // The int column cannot hold an empty optional, so 0 stands for none and is turned into
    // nullopt here.
    QCOMPARE(promotions::promotionPreview(title, discount ? std::optional<int>(discount) : std::nullopt,
                                          conditions),
             expected);
}

void TestServerPromotions::countdown_data() {
    QTest::addColumn<qint64>("left");
    QTest::addColumn<QString>("expected");
    // Durations are in milliseconds. The qint64 type carries through the products below, as the
    // column needs exactly that type; the LL in the last row does the same.
    const qint64 minute = 60 * 1000;
    // Only the largest whole unit is shown, rounded down: 3 days and 5 hours read as 3 days.
    QTest::newRow("days") << 3 * 1440 * minute + 5 * 60 * minute << "Plus que 3 jours";
    QTest::newRow("one day") << 1440 * minute << "Plus que 1 jour";
    // One minute short of a day still reads in hours, 23 and not 24.
    QTest::newRow("hours") << 23 * 60 * minute + 59 * minute << "Plus que 23 heures";
    QTest::newRow("minutes") << 59 * minute << "Plus que 59 minutes";
    // 10,000 ms hold no whole minute, yet the text says 1, so a running offer never shows zero.
    QTest::newRow("last seconds") << 10 * 1000LL << "Plus que 1 minute";
}

void TestServerPromotions::countdown() {
    QFETCH(qint64, left);
    QFETCH(QString, expected);
    QCOMPARE(promotions::promotionCountdown(left), expected);
}

void TestServerPromotions::init() {
    // start returns an empty string on success and otherwise the text of the problem, which the
    // next line prints.
    const QString problem = w.start("promotions");
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    m_listing = w.api->post("/vovad/espaces", listingBody()).object().value("id").toString();
    QVERIFY(!m_listing.isEmpty());
}

ApiReply TestServerPromotions::create(const QJsonObject &extra) {
    // The spaces around "en semaine" are deliberate input: the preview checked in
    // liveOnlyWhileActiveAndOnline shows them trimmed.
    QJsonObject body{{"targetType", "espace"}, {"targetId", m_listing},        {"title", "Offre week-end"},
                     {"discountPct", 15},      {"conditions", " en semaine "}, {"endsAt", utcInDays(14)}};
    // "ABSENT" leaves the field out of the body.
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        // A null value is not the same as "ABSENT": {"discountPct", null} is sent as null, while
        // {"title", "ABSENT"} sends no title at all.
        if (it.value() == QJsonValue("ABSENT"))
            body.remove(it.key());
        else
            body.insert(it.key(), it.value());
    }
    return w.api->post("/host/promotions", body);
}

void TestServerPromotions::targetsAreTheListings() {
    const QJsonObject answer = promotions();
    QCOMPARE(answer.value("items").toArray(), QJsonArray());
    const QJsonArray targets = answer.value("targets").toArray();
    QCOMPARE(targets.size(), 1); // the management space has no marketplace page
    // The whole object is compared, so an added or missing field fails too. "online" is false
    // because init does not publish the listing.
    QCOMPARE(targets[0].toObject(), (QJsonObject{{"type", "espace"},
                                                 {"id", m_listing},
                                                 {"label", "Villa Lagune"},
                                                 {"zone", "Assinie"},
                                                 {"online", false}}));
    // create() uses this title by default, and a title such as "Gratuit" is refused in
    // createRefusals.
    QVERIFY(answer.value("titles").toArray().contains(QJsonValue("Offre week-end")));
}

void TestServerPromotions::liveOnlyWhileActiveAndOnline() {
    const ApiReply created = create();
    QCOMPARE(created.status, 201);
    const QJsonObject promotion = created.object();
    QCOMPARE(promotion.value("preview").toString(), QStringLiteral("−15 % · Offre week-end (en semaine)"));
    QCOMPARE(promotion.value("targetLabel").toString(), QStringLiteral("Villa Lagune"));
    QCOMPARE(promotion.value("active"), QJsonValue(true));
    QCOMPARE(promotion.value("editable"), QJsonValue(true));
    QCOMPARE(promotion.value("live"), QJsonValue(false)); // the listing is still offline
    QVERIFY(!promotion.contains("countdown"));
    // With -1 as the fallback, a missing or non-numeric count fails; the 0 must really be in the
    // answer.
    QCOMPARE(promotion.value("views").toInt(-1), 0);

    // Only the listing changes in these two steps. The promotion is left alone and still turns
    // live, so live follows the state of its target.
    QCOMPARE(w.api->post("/vovad/espaces/" + m_listing + "/photos", QJsonObject{{"image", pngUrl()}}).status,
             201);
    QCOMPARE(w.api->sendJson("PATCH", "/vovad/espaces/" + m_listing, QJsonObject{{"visibleSurZelka", true}})
                 .status,
             200);
    QJsonObject item = promotions().value("items")[0].toObject();
    QCOMPARE(item.value("live"), QJsonValue(true));
    // The end was set 14 days ahead and some time has passed since, so slightly less than 14 days
    // remain and rounding down gives 13.
    QCOMPARE(item.value("countdown").toString(), QStringLiteral("Plus que 13 jours"));

    const QString path = "/host/promotions/" + promotion.value("id").toString();
    const ApiReply suspended = w.api->sendJson("PATCH", path, QJsonObject{{"active", false}});
    QCOMPARE(suspended.status, 200);
    QCOMPARE(suspended.object().value("active"), QJsonValue(false));
    QCOMPARE(suspended.object().value("live"), QJsonValue(false));
    QCOMPARE(promotions().value("items")[0].toObject().value("live"), QJsonValue(false));
    // Live comes back with active alone, as the listing is still online and the end still ahead.
    QCOMPARE(w.api->sendJson("PATCH", path, QJsonObject{{"active", true}}).object().value("live"),
             QJsonValue(true));
    // Text in place of a boolean is refused, not converted.
    QCOMPARE(w.api->sendJson("PATCH", path, QJsonObject{{"active", "non"}}).status, 400);
}

void TestServerPromotions::createRefusals_data() {
    QTest::addColumn<QJsonObject>("extra");
    QTest::addColumn<int>("status");
    // Each row changes one field of an otherwise valid offer, so the refusal can be pinned on that
    // field.
    QTest::newRow("unknown target kind") << QJsonObject{{"targetType", "evenement"}} << 400;
    QTest::newRow("no target") << QJsonObject{{"targetId", ""}} << 400;
    QTest::newRow("unknown title") << QJsonObject{{"title", "Gratuit"}} << 400;
    QTest::newRow("fractional discount") << QJsonObject{{"discountPct", 15.5}} << 400;
    QTest::newRow("discount as text") << QJsonObject{{"discountPct", "15"}} << 400;
    // 0 is refused although an offer may have no discount: that is said with null, as in deletion.
    QTest::newRow("no discount at all") << QJsonObject{{"discountPct", 0}} << 400;
    QTest::newRow("everything free") << QJsonObject{{"discountPct", 100}} << 400;
    QTest::newRow("conditions too long") << QJsonObject{{"conditions", QString(121, 'x')}} << 400;
    QTest::newRow("no conditions field") << QJsonObject{{"conditions", "ABSENT"}} << 400;
    QTest::newRow("conditions null") << QJsonObject{{"conditions", QJsonValue::Null}} << 400;
    QTest::newRow("no title") << QJsonObject{{"title", "ABSENT"}} << 400;
    QTest::newRow("no end") << QJsonObject{{"endsAt", "ABSENT"}} << 400;
    QTest::newRow("already ended") << QJsonObject{{"endsAt", utcInDays(-1)}} << 400;
    // Cuts the fraction, turning an ending like "00.000Z" into "00Z". The date is still valid and
    // ahead, so only its form can be the reason for the 400.
    QTest::newRow("end without milliseconds")
        << QJsonObject{{"endsAt", utcInDays(3).replace(QRegularExpression("\\.\\d{3}Z$"), "Z")}} << 400;
    // "SPACE" and "OTHER" are markers, because Qt Test calls this function before init and the
    // real ids do not exist yet.
    QTest::newRow("management space") << QJsonObject{{"targetId", "SPACE"}} << 400;
    QTest::newRow("another organisation's space") << QJsonObject{{"targetId", "OTHER"}} << 404;
}

void TestServerPromotions::createRefusals() {
    QFETCH(QJsonObject, extra);
    QFETCH(int, status);
    // Swaps the markers from the data rows for the ids of the world that init has just started.
    if (extra.value("targetId") == QJsonValue("SPACE"))
        extra.insert("targetId", w.space);
    if (extra.value("targetId") == QJsonValue("OTHER"))
        extra.insert("targetId", w.otherOrgSpace);
    const ApiReply reply = create(extra);
    QCOMPARE(reply.status, status);
    QVERIFY(!reply.errorMessage().isEmpty());
    // A refusal must also leave nothing stored.
    QCOMPARE(promotions().value("items").toArray(), QJsonArray());
}

void TestServerPromotions::deletion() {
    const QString id = create().object().value("id").toString();
    // A second offer, without a discount, shows that the deletion below removes only the first.
    QCOMPARE(create({{"discountPct", QJsonValue::Null}, {"title", "Offre spéciale"}}).status, 201);
    QCOMPARE(w.api->send("DELETE", "/host/promotions/" + id).status, 200);
    QCOMPARE(w.api->send("DELETE", "/host/promotions/" + id).status, 404);
    const QJsonArray items = promotions().value("items").toArray();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0].toObject().value("preview").toString(), QStringLiteral("Offre spéciale (en semaine)"));
    // isNull is false for a missing key, so the field has to be present and null.
    QVERIFY(items[0].toObject().value("discountPct").isNull());
}

void TestServerPromotions::otherOrganisationsAndStaffAreKeptOut() {
    const QString id = create().object().value("id").toString();
    const QString path = "/host/promotions/" + id;
    QCOMPARE(w.as(w.otherOrgToken, "GET", "/host/promotions?app=vovad").object().value("items").toArray(),
             QJsonArray());
    // Another organisation gets 404, as for an offer that does not exist. The waiter below can see
    // the offer and gets 403 instead.
    QCOMPARE(w.as(w.otherOrgToken, "PATCH", path, QJsonObject{{"active", false}}).status, 404);
    QCOMPARE(w.as(w.otherOrgToken, "DELETE", path).status, 404);

    const Session waiter = inviteAndJoin(*w.api, w.ownerToken, "serveur");
    QVERIFY(waiter.ok());
    const QJsonObject seen = w.as(waiter.accessToken, "GET", "/host/promotions?app=vovad").object();
    QCOMPARE(seen.value("items").toArray().size(), 1);
    // Staff can read the offers, but the empty target list gives them nothing to create one on.
    QCOMPARE(seen.value("targets").toArray(), QJsonArray());
    QCOMPARE(w.as(waiter.accessToken, "PATCH", path, QJsonObject{{"active", false}}).status, 403);
    QCOMPARE(w.as(waiter.accessToken, "DELETE", path).status, 403);
    // Read back with the world's own client: the refused PATCH and DELETE calls changed nothing.
    QCOMPARE(promotions().value("items")[0].toObject().value("active"), QJsonValue(true));
}

QTEST_GUILESS_MAIN(TestServerPromotions)
#include "tst_server_promotions.moc"
