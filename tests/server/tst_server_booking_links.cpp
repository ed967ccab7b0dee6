// Booking links: what a created link holds, what creation refuses, the
// per-space mandatory deposit, disabling, the customer's public view, and
// that nothing crosses organisations or reaches staff who may not write.
#include "bookingsupport.h"

#include <QTest>

using namespace zelka::server;
using namespace zelka::server::test;

// Drives the booking-link endpoints over HTTP and judges them by status codes and JSON replies.
// init() starts the shared world again before each test and each data row, and the tests count on
// that: they expect an empty link list and a space whose deposit is still optional. create() posts
// a valid body with the test's own fields laid over it. The result is then read back through the
// organisation's list, through the customer's page at the link's url, or through both, so a status
// that looks right is also checked against what the server kept.
class TestServerBookingLinks : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void createdLinkHoldsWhatTheAppReads();
    void createRefusals_data();
    void createRefusals();
    void depositAmountWithoutTheFlagIsIgnored();
    void mandatoryDepositBelongsToTheSpace();
    void disableIsFinalAndRepeatable();
    void publicViewShowsOnlyPublicFields();
    void publicViewRefusesDeadLinks_data();
    void publicViewRefusesDeadLinks();
    void listAndPublicViewAgreeOnTheExpiry_data();
    void listAndPublicViewAgreeOnTheExpiry();
    void anotherOrganisationsIdsAreMissing_data();
    void anotherOrganisationsIdsAreMissing();
    void staffMayReadButNotWrite();

  private:
    ApiReply create(const QJsonObject &extra = {});
    // One world serves the whole run. Nothing a test leaves in it may matter to the next, because
    // init() calls start() on it again.
    BookingWorld w;
};

// Qt Test calls this before every test function and every data row, but after the _data functions.
// If the check fails, Qt Test skips the test that was about to run instead of letting it run
// against a world that did not start.
void TestServerBookingLinks::init() {
    const QString problem = w.start("liens");
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// Posts a reusable link on the world's space. An entry in extra replaces the default of the same
// key, so {"mode", "SINGLE_USE"} overrides REUSABLE. The reply comes back unchecked, which lets
// the refusal tests use the same helper; callers that need the link must check the status or a
// field themselves.
ApiReply TestServerBookingLinks::create(const QJsonObject &extra) {
    QJsonObject body{{"espaceId", w.space}, {"mode", "REUSABLE"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        body.insert(it.key(), it.value());
    return w.api->post("/vovad/booking-links", body);
}

void TestServerBookingLinks::createdLinkHoldsWhatTheAppReads() {
    // The two prefill fields show how text is tidied: the name loses its outer spaces, while a
    // phone made only of spaces counts as not given and comes back as null.
    const ApiReply first = create({{"mode", "SINGLE_USE"},
                                   {"prefillClientNom", "  Koné Awa "},
                                   {"prefillClientTel", "   "},
                                   {"expiresAt", "2031-05-04T23:00:00.000Z"},
                                   {"requireDeposit", true},
                                   {"depositAmount", 5000.0}});
    QCOMPARE(first.status, 201);
    const QJsonObject link = first.object();
    QVERIFY(!link.value("id").toString().isEmpty());
    QCOMPARE(link.value("espaceId").toString(), w.space);
    QCOMPARE(link.value("espaceNom").toString(), QStringLiteral("Salle Akwaba"));
    QCOMPARE(link.value("status").toString(), QStringLiteral("ACTIVE"));
    QCOMPARE(link.value("mode").toString(), QStringLiteral("SINGLE_USE"));
    QCOMPARE(link.value("prefillClientNom").toString(), QStringLiteral("Koné Awa"));
    // isNull() is false for a missing key, so the reply must carry the field with an explicit
    // null.
    QVERIFY(link.value("prefillClientTel").isNull());
    QCOMPARE(link.value("expiresAt").toString(), QStringLiteral("2031-05-04T23:00:00.000Z"));
    QCOMPARE(link.value("requireDeposit").toBool(), true);
    QCOMPARE(link.value("depositAmount").toDouble(), 5000.0);
    // The -1 default tells a real zero from a missing or non-numeric counter, which toInt() alone
    // would also turn into 0.
    QCOMPARE(link.value("viewCount").toInt(-1), 0);
    QCOMPARE(link.value("usageCount").toInt(-1), 0);
    const QUrl url(link.value("url").toString());
    QCOMPARE(url.scheme(), QStringLiteral("http"));
    // Only scheme and path are compared, since host and port belong to the server started for this
    // run.
    QCOMPARE(url.path(), "/reserver/" + link.value("code").toString());

    // The mode defaults to reusable; each link gets its own code; newest first.
    const ApiReply second = w.api->post("/vovad/booking-links", QJsonObject{{"espaceId", w.space}});
    QCOMPARE(second.status, 201);
    QCOMPARE(second.object().value("mode").toString(), QStringLiteral("REUSABLE"));
    QVERIFY(second.object().value("code") != link.value("code"));
    const QJsonArray list = w.api->get("/vovad/booking-links").array();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0].toObject().value("id"), second.object().value("id"));
    // Compares whole objects, so any field that differs between the creation reply and the list
    // fails here, including fields the test does not name.
    QCOMPARE(list[1].toObject(), link);

    // The card follows the space's name.
    QCOMPARE(
        w.api->sendJson("PATCH", "/vovad/espaces/" + w.space, QJsonObject{{"nom", "Salle Ivoire"}}).status,
        200);
    QCOMPARE(w.api->get("/vovad/booking-links").array()[1].toObject().value("espaceNom").toString(),
             QStringLiteral("Salle Ivoire"));
}

// Each body is laid over the valid one from create(), so a row holds only the fields that make it
// wrong and the expected message can be pinned to them.
void TestServerBookingLinks::createRefusals_data() {
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("no space") << QJsonObject{{"espaceId", ""}} << "Choisissez un espace.";
    QTest::newRow("unknown mode") << QJsonObject{{"mode", "ONCE"}}
                                  << "« mode » doit valoir « REUSABLE » ou « SINGLE_USE »";
    const QString instant = "« expiresAt » doit être un instant UTC : « AAAA-MM-JJTHH:MM:SS.mmmZ »";
    // The format is strict: an instant that is valid ISO 8601 is still refused when the three
    // millisecond digits are absent.
    QTest::newRow("expiry without milliseconds")
        << QJsonObject{{"expiresAt", "2031-05-04T23:00:00Z"}} << instant;
    // Well formed but impossible, as June has 30 days. It must be refused and not rolled over to 1
    // July.
    QTest::newRow("expiry on 31 June") << QJsonObject{{"expiresAt", "2031-06-31T23:00:00.000Z"}} << instant;
    QTest::newRow("deposit without amount")
        << QJsonObject{{"requireDeposit", true}} << "Indiquez le montant de l'acompte.";
    // Zero gets the same answer as a missing amount, so a required deposit has to be a real sum.
    QTest::newRow("deposit of zero") << QJsonObject{{"requireDeposit", true}, {"depositAmount", 0}}
                                     << "Indiquez le montant de l'acompte.";
    // Text is not converted to a number: "5000" counts as no amount at all.
    QTest::newRow("deposit amount as text")
        << QJsonObject{{"requireDeposit", true}, {"depositAmount", "5000"}}
        << "Indiquez le montant de l'acompte.";
    // A flag of the wrong type is reported as a type error. It is read neither as true, which
    // would ask for the amount, nor as false, which would create the link.
    QTest::newRow("deposit flag as text")
        << QJsonObject{{"requireDeposit", "oui"}} << "« requireDeposit » doit être un booléen";
    QTest::newRow("phone as number") << QJsonObject{{"prefillClientTel", 700000000}}
                                     << "« prefillClientTel » doit être un texte";
}

void TestServerBookingLinks::createRefusals() {
    QFETCH(QJsonObject, body);
    QFETCH(QString, message);
    const ApiReply reply = create(body);
    QCOMPARE(reply.status, 400);
    QCOMPARE(reply.errorCode(), QStringLiteral("VALIDATION_ERROR"));
    QCOMPARE(reply.errorMessage(), message);
    // A refusal must leave nothing stored. The empty list is a fair expectation only because
    // init() ran for this row too.
    QCOMPARE(w.api->get("/vovad/booking-links").array(), QJsonArray());
}

void TestServerBookingLinks::depositAmountWithoutTheFlagIsIgnored() {
    // Two ways of not asking for a deposit: the key left out, and an explicit false. Both must
    // give the same link.
    for (const QJsonValue &flag : {QJsonValue(QJsonValue::Undefined), QJsonValue(false)}) {
        QJsonObject extra{{"depositAmount", 5000.0}};
        if (!flag.isUndefined())
            extra.insert("requireDeposit", flag);
        const QJsonObject link = create(extra).object();
        // With true as the default, a reply that lacks the flag fails instead of passing for
        // false.
        QCOMPARE(link.value("requireDeposit").toBool(true), false);
        QVERIFY(link.value("depositAmount").isNull());
    }
}

// Walks the setting through off, on and off again, trying a link without a deposit at each stage
// after the first read. The order matters, since each creation depends on the setting left by the
// step before.
void TestServerBookingLinks::mandatoryDepositBelongsToTheSpace() {
    const QString config = "/vovad/booking-links/espace-config?espaceId=" + w.space;
    // The exact object is compared: a space that was never configured answers false, not an error
    // or a missing field.
    QCOMPARE(w.api->get(config).object(),
             (QJsonObject{{"espaceId", w.space}, {"acompteObligatoire", false}}));
    const ApiReply set = w.api->sendJson("PATCH", "/vovad/booking-links/espace-config",
                                         QJsonObject{{"espaceId", w.space}, {"acompteObligatoire", true}});
    QCOMPARE(set.status, 200);
    QCOMPARE(w.api->get(config).object().value("acompteObligatoire"), QJsonValue(true));

    // A plain create() sends no deposit fields, so the refusal can come only from the space's
    // setting.
    const ApiReply withoutDeposit = create();
    QCOMPARE(withoutDeposit.status, 400);
    QCOMPARE(withoutDeposit.errorMessage(),
             QStringLiteral("L'acompte en ligne est obligatoire pour cet espace."));
    QCOMPARE(create({{"requireDeposit", true}, {"depositAmount", 10000.0}}).status, 201);

    // Another space of the organisation keeps its own setting.
    const QString other =
        w.api->post("/vovad/espaces", managementSpaceBody()).object().value("id").toString();
    QCOMPARE(w.api->get("/vovad/booking-links/espace-config?espaceId=" + other)
                 .object()
                 .value("acompteObligatoire"),
             QJsonValue(false));
    // The same kind of body that was just refused for w.space passes here, while the setting of
    // w.space is still on.
    QCOMPARE(w.api->post("/vovad/booking-links", QJsonObject{{"espaceId", other}}).status, 201);

    // Switching it off lets links go without a deposit again.
    QCOMPARE(w.api
                 ->sendJson("PATCH", "/vovad/booking-links/espace-config",
                            QJsonObject{{"espaceId", w.space}, {"acompteObligatoire", false}})
                 .status,
             200);
    QCOMPARE(create().status, 201);

    // The first body has the flag as text, the second names no space. Neither may be guessed at,
    // because a wrong guess would change what customers must pay.
    for (const QJsonObject &bad : {QJsonObject{{"espaceId", w.space}, {"acompteObligatoire", "true"}},
                                   QJsonObject{{"acompteObligatoire", true}}})
        QCOMPARE(w.api->sendJson("PATCH", "/vovad/booking-links/espace-config", bad).status, 400);
    QCOMPARE(w.api->get("/vovad/booking-links/espace-config").status, 400);
}

void TestServerBookingLinks::disableIsFinalAndRepeatable() {
    // Only the id is kept; an empty one would lead to a wrong path and fail on the first status
    // below.
    const QString id = create().object().value("id").toString();
    const QString path = "/vovad/booking-links/" + id + "/disable";
    // The second pass repeats the call on a link already disabled and must get the same 200 and
    // DISABLED, so a client may retry without harm.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const ApiReply reply = w.api->send("PATCH", path);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.object().value("status").toString(), QStringLiteral("DISABLED"));
    }
    QCOMPARE(w.api->get("/vovad/booking-links").array()[0].toObject().value("status").toString(),
             QStringLiteral("DISABLED"));
    // Repeating is fine, but an id that matches no link is still an error.
    QCOMPARE(w.api->send("PATCH", "/vovad/booking-links/inconnu/disable").status, 404);
}

void TestServerBookingLinks::publicViewShowsOnlyPublicFields() {
    const QJsonObject link =
        create({{"prefillClientNom", "Awa"}, {"requireDeposit", true}, {"depositAmount", 5000.0}}).object();
    ApiClient customer(w.server->baseUrl()); // no bearer
    // The counter goes up by one per page opened: 1 after the first view, 2 after the second.
    // Reading the list in between must not add to it.
    for (int view = 1; view <= 2; ++view) {
        const ApiReply page = customer.get(link.value("url").toString());
        QCOMPARE(page.status, 200);
        const QJsonObject shown = page.object();
        QCOMPARE(shown.value("espaceNom").toString(), QStringLiteral("Salle Akwaba"));
        QCOMPARE(shown.value("prefillClientNom").toString(), QStringLiteral("Awa"));
        QCOMPARE(shown.value("depositAmount").toDouble(), 5000.0);
        // Ids, counters and the creation time are for the organisation only. The check is on the
        // key itself, so even a null value would fail.
        for (const char *secret : {"id", "espaceId", "viewCount", "usageCount", "url", "createdAt"})
            QVERIFY2(!shown.contains(QLatin1String(secret)), secret);
        QCOMPARE(w.api->get("/vovad/booking-links").array()[0].toObject().value("viewCount").toInt(), view);
    }
    // The code reads the same typed in lower case from a poster.
    QCOMPARE(
        customer.get(w.server->baseUrl().toString() + "/reserver/" + link.value("code").toString().toLower())
            .status,
        200);
    // A code that matches no link gives 404, which keeps it apart from the 410 of a link that
    // exists but is no longer active.
    const ApiReply unknown = customer.get(w.server->baseUrl().toString() + "/reserver/ZZZZZZZZZZ");
    QCOMPARE(unknown.status, 404);
}

void TestServerBookingLinks::publicViewRefusesDeadLinks_data() {
    QTest::addColumn<QString>("expiresAt");
    QTest::addColumn<bool>("disable");
    QTest::newRow("disabled") << QString() << true;
    // 0.01 of a day is 14.4 minutes, so the expiry is already past when the link is created. That
    // gives an expired link without waiting for one.
    QTest::newRow("expired") << utcInDays(-0.01) << false;
}

void TestServerBookingLinks::publicViewRefusesDeadLinks() {
    QFETCH(QString, expiresAt);
    QFETCH(bool, disable);
    // The row without an expiry leaves the key out altogether, so disabling is the only thing that
    // can make that link dead.
    const QJsonObject link =
        create(expiresAt.isEmpty() ? QJsonObject() : QJsonObject{{"expiresAt", expiresAt}}).object();
    if (disable)
        QCOMPARE(
            w.api->send("PATCH", "/vovad/booking-links/" + link.value("id").toString() + "/disable").status,
            200);
    ApiClient customer(w.server->baseUrl());
    const ApiReply page = customer.get(link.value("url").toString());
    // Both causes of death give the same status and code; the customer is not told which one
    // applies.
    QCOMPARE(page.status, 410);
    QCOMPARE(page.errorCode(), QStringLiteral("LINK_NOT_ACTIVE"));
}

// The list never says a link is active while its page refuses customers.
void TestServerBookingLinks::listAndPublicViewAgreeOnTheExpiry_data() {
    QTest::addColumn<QString>("expiresAt");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("page");
    QTest::newRow("no expiry") << QString() << "ACTIVE" << 200;
    // The instants are worked out when the table is built, before the rows run. A margin of 14.4
    // minutes each way keeps a slow run from crossing the expiry.
    QTest::newRow("ends later") << utcInDays(0.01) << "ACTIVE" << 200;
    QTest::newRow("ended") << utcInDays(-0.01) << "EXPIRED" << 410;
}

void TestServerBookingLinks::listAndPublicViewAgreeOnTheExpiry() {
    QFETCH(QString, expiresAt);
    const ApiReply created =
        create(expiresAt.isEmpty() ? QJsonObject() : QJsonObject{{"expiresAt", expiresAt}});
    QCOMPARE(created.status, 201);
    // QTEST compares with the current row's column of that name. The status is checked in the
    // creation reply, then in the list, then against the page, so the three cannot disagree for
    // the same link.
    QTEST(created.object().value("status").toString(), "status");
    QTEST(w.api->get("/vovad/booking-links").array().first().toObject().value("status").toString(), "status");
    ApiClient customer(w.server->baseUrl());
    QTEST(customer.get(created.object().value("url").toString()).status, "page");

    // Disabled, it reads as disabled whatever its expiry.
    const QString id = created.object().value("id").toString();
    // For the "ended" row the status moves from EXPIRED to DISABLED, which shows that disabling
    // takes precedence over the expiry.
    QCOMPARE(w.api->send("PATCH", "/vovad/booking-links/" + id + "/disable").object().value("status"),
             QJsonValue("DISABLED"));
    QCOMPARE(w.api->get("/vovad/booking-links").array().first().toObject().value("status"),
             QJsonValue("DISABLED"));
}

// OTHER and OTHERLINK stand for ids that do not exist yet: this table is built before init()
// starts the world, so the test puts the real ids in.
void TestServerBookingLinks::anotherOrganisationsIdsAreMissing_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("bodyKind"); // what the body names: the other space, or nothing
    QTest::newRow("link on its space") << QByteArray("POST") << "/vovad/booking-links"
                                       << "space";
    QTest::newRow("read its setting")
        << QByteArray("GET") << "/vovad/booking-links/espace-config?espaceId=OTHER"
        << "";
    QTest::newRow("write its setting") << QByteArray("PATCH") << "/vovad/booking-links/espace-config"
                                       << "setting";
    QTest::newRow("disable its link") << QByteArray("PATCH") << "/vovad/booking-links/OTHERLINK/disable"
                                      << "";
}

void TestServerBookingLinks::anotherOrganisationsIdsAreMissing() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QString, bodyKind);
    // The other organisation creates a link on its own space first. This proves that the space is
    // usable, so the 404 below comes from who is asking and not from a bad id.
    const QString otherLink =
        w.as(w.otherOrgToken, "POST", "/vovad/booking-links", QJsonObject{{"espaceId", w.otherOrgSpace}})
            .object()
            .value("id")
            .toString();
    QVERIFY(!otherLink.isEmpty());
    // The longer placeholder must go first. Replacing OTHER first would turn "OTHERLINK" into the
    // space's id followed by "LINK", and the path would name nothing.
    path.replace("OTHERLINK", otherLink).replace("OTHER", w.otherOrgSpace);
    QJsonValue body = QJsonValue::Undefined;
    if (bodyKind == "space")
        body = QJsonObject{{"espaceId", w.otherOrgSpace}};
    else if (bodyKind == "setting")
        body = QJsonObject{{"espaceId", w.otherOrgSpace}, {"acompteObligatoire", true}};
    const ApiReply reply = w.as(w.ownerToken, method, path, body);
    // The answer is 404 and not 403, so a caller cannot learn from it that the id exists
    // elsewhere.
    QCOMPARE(reply.status, 404);
    QCOMPARE(reply.errorCode(), QStringLiteral("NOT_FOUND"));
    QCOMPARE(w.api->get("/vovad/booking-links").array(), QJsonArray());
    // Looks from the other side as well: a request that answered 404 but still disabled the link
    // or switched the deposit on would be caught here.
    const QJsonObject theirs = w.as(w.otherOrgToken, "GET", "/vovad/booking-links").array()[0].toObject();
    QCOMPARE(theirs.value("status").toString(), QStringLiteral("ACTIVE"));
    QCOMPARE(w.as(w.otherOrgToken, "GET", "/vovad/booking-links/espace-config?espaceId=" + w.otherOrgSpace)
                 .object()
                 .value("acompteObligatoire"),
             QJsonValue(false));
}

void TestServerBookingLinks::staffMayReadButNotWrite() {
    const QString id = create().object().value("id").toString();
    const Session waiter = inviteAndJoin(*w.api, w.ownerToken, "serveur");
    QVERIFY(waiter.ok());
    QCOMPARE(w.as(waiter.accessToken, "GET", "/vovad/booking-links").array().size(), 1);
    // The three writes share one body below that names the caller's own space and a valid flag, so
    // the 403 is owed to the role and not to the data.
    const QList<QPair<QByteArray, QString>> writes{{"POST", "/vovad/booking-links"},
                                                   {"PATCH", "/vovad/booking-links/" + id + "/disable"},
                                                   {"PATCH", "/vovad/booking-links/espace-config"}};
    for (const auto &[method, path] : writes) {
        const ApiReply reply = w.as(waiter.accessToken, method, path,
                                    QJsonObject{{"espaceId", w.space}, {"acompteObligatoire", true}});
        QCOMPARE(reply.status, 403);
    }
    // Confirms that the refused disable did not take effect before the 403 was sent.
    QCOMPARE(w.api->get("/vovad/booking-links").array()[0].toObject().value("status").toString(),
             QStringLiteral("ACTIVE"));
    const Session manager = inviteAndJoin(*w.api, w.ownerToken, "manager", "Aya");
    // The same path that refused the waiter accepts a manager, so the refusals above were not
    // caused by a route that fails for everyone.
    QCOMPARE(w.as(manager.accessToken, "PATCH", "/vovad/booking-links/" + id + "/disable").status, 200);
}

// Builds main() around QCoreApplication, so the test runs without a display. The .moc include
// after it is needed because a Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestServerBookingLinks)
#include "tst_server_booking_links.moc"
