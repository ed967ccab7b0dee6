// Guest badges: creation with a code the back end draws and its QR image,
// the reservation's list, revocation, the checks on what a creation sends,
// badges kept inside the organisation of their reservation, and the access
// gate's scan: a badge admitted once, revoked or unknown codes refused.
#include "testsupport.h"

#include <QImage>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace zelka::server;
using namespace zelka::server::test;

// Exercises guest badges over HTTP, from creation to the door, against a real server fixture.
// init() runs before each test and each data row, so every one starts with a new server, a
// signed-in account and one reservation without badges; the tests count on that when they expect
// an empty list or fixed positions in it. Most go through create(), take the badge's id or codeQr
// out of the answer, then revoke, list or scan with it. The id names a badge in the revocation
// path, while the code is what the gate reads.
class TestServerBadges : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void createListAndRevoke();
    void codesAreDistinctAndUnguessable();
    void creationRefusesBadBodies_data();
    void creationRefusesBadBodies();
    void badgesStayInTheirOrganisation();
    void gateAdmitsEachBadgeOnce();
    void gateRefusesBadBodies_data();
    void gateRefusesBadBodies();

  private:
    // Returns the answer's object, with the badge under "badge" and its image under "qrImage". A
    // status other than the expected one is printed as a warning and does not fail the test by
    // itself; the caller notices through its own checks on the values it reads.
    QJsonObject create(const QJsonObject &body, int expected = 201) {
        const ApiReply reply = m_api->post("/vovad/qr/badge", body);
        if (reply.status != expected)
            qWarning() << reply.status << reply.body;
        return reply.object();
    }

    // Both stay alive until the next init() replaces them, so a new fixture is built before the
    // previous one is destroyed. Declared in this order, the client is destroyed before the server
    // when the test object goes.
    std::unique_ptr<ServerFixture> m_server;
    std::unique_ptr<ApiClient> m_api;
    QString m_reservationId;
};

// A QVERIFY that fails in here makes Qt Test skip the test function, so the tests can use the
// client and the reservation without checking them again.
void TestServerBadges::init() {
    m_server = std::make_unique<ServerFixture>();
    QVERIFY2(m_server->started(), qPrintable(m_server->errorString()));
    m_api = m_server->newClient();
    const Session s = registerAccount(*m_api, "salle@x.ci");
    QVERIFY(s.ok());
    // Must come before the reservation is posted: the reservation has to belong to this account's
    // organisation, and later calls through m_api act for the same account.
    m_api->bearer = s.accessToken;
    m_reservationId = m_api->post("/vovad/reservations", QJsonObject{{"nomEvenement", "Mariage Koné"}})
                          .object()
                          .value("id")
                          .toString();
    QVERIFY(!m_reservationId.isEmpty());
}

void TestServerBadges::createListAndRevoke() {
    // The name is sent with two spaces on each side and must come back as "Awa Koné", so the
    // server trims it before storing.
    const QJsonObject answer = create({{"reservationId", m_reservationId},
                                       {"nomInvite", "  Awa Koné  "},
                                       {"telephone", "0707070707"},
                                       {"typeBadge", "VIP"},
                                       {"tableAssignee", "12"}});
    const QJsonObject badge = answer.value("badge").toObject();
    QCOMPARE(badge.value("nomInvite").toString(), QStringLiteral("Awa Koné"));
    QCOMPARE(badge.value("typeBadge").toString(), QStringLiteral("VIP"));
    QCOMPARE(badge.value("tableAssignee").toString(), QStringLiteral("12"));
    QCOMPARE(badge.value("telephone").toString(), QStringLiteral("0707070707"));
    QCOMPARE(badge.value("reservationId").toString(), m_reservationId);
    QCOMPARE(badge.value("checkedIn"), QJsonValue(false));
    // Compared by what it must not be: a new badge may carry another status text, as long as it is
    // not the revoked one.
    QVERIFY(badge.value("statut").toString() != u"REVOQUE");

    // The QR image is a PNG the app can show as it comes.
    const QString image = answer.value("qrImage").toString();
    QVERIFY(image.startsWith(u"data:image/png;base64,"));
    // Base64 has no comma in its alphabet, so the part after the last comma is the whole payload.
    // Naming the "PNG" format makes the bytes decode as PNG, instead of letting Qt pick a format
    // from their content.
    const QImage png = QImage::fromData(QByteArray::fromBase64(image.section(u',', -1).toLatin1()), "PNG");
    QVERIFY(!png.isNull());
    // A QR symbol is square, so a stretched or cropped image would show up here.
    QCOMPARE(png.width(), png.height());

    // Blank optional texts are left out; no type is a standard badge.
    const QJsonObject plain =
        create({{"reservationId", m_reservationId}, {"nomInvite", "Yao"}, {"telephone", " "}, {"tableAssignee", ""}})
            .value("badge")
            .toObject();
    QCOMPARE(plain.value("typeBadge").toString(), QStringLiteral("STANDARD"));
    QVERIFY(!plain.contains("telephone") && !plain.contains("tableAssignee"));

    ApiReply list = m_api->get("/vovad/qr/badges/" + m_reservationId);
    QCOMPARE(list.status, 200);
    QCOMPARE(list.array().size(), 2);
    // The list runs from the oldest badge to the newest. The checks by index below, and those at
    // the end of gateAdmitsEachBadgeOnce(), depend on this order.
    QCOMPARE(list.array().at(0).toObject().value("id"), badge.value("id"));

    const QString revokePath = "/vovad/qr/badge/" + badge.value("id").toString() + "/revoquer";
    ApiReply revoked = m_api->sendJson("PATCH", revokePath, QJsonObject{});
    QCOMPARE(revoked.status, 200);
    QCOMPARE(revoked.object().value("statut").toString(), QStringLiteral("REVOQUE"));
    // Revoking again changes nothing and is no error.
    QCOMPARE(m_api->sendJson("PATCH", revokePath, QJsonObject{}).status, 200);
    list = m_api->get("/vovad/qr/badges/" + m_reservationId);
    // Revocation changes the status and keeps the badge in the list: the size stays 2, the first
    // badge is revoked and the second is untouched.
    QCOMPARE(list.array().size(), 2);
    QCOMPARE(list.array().at(0).toObject().value("statut").toString(), QStringLiteral("REVOQUE"));
    QVERIFY(list.array().at(1).toObject().value("statut").toString() != u"REVOQUE");
    QCOMPARE(m_api->sendJson("PATCH", "/vovad/qr/badge/inconnu/revoquer", QJsonObject{}).status, 404);
}

void TestServerBadges::codesAreDistinctAndUnguessable() {
    // The class leaves out I, O, 0 and 1, which are easily mistaken for one another. It holds 24
    // letters and 8 digits, 32 symbols or 5 bits each, so 20 of them drawn evenly give 100 bits.
    // The anchors refuse anything before or after the code.
    static const QRegularExpression shape(QStringLiteral("^ZELKA_BADGE_[A-HJ-NP-Z2-9]{20}$"));
    QSet<QString> codes;
    for (int i = 0; i < 40; ++i) {
        const QString code = create({{"reservationId", m_reservationId}, {"nomInvite", QString::number(i)}})
                                 .value("badge")
                                 .toObject()
                                 .value("codeQr")
                                 .toString();
        QVERIFY2(shape.match(code).hasMatch(), qPrintable(code));
        codes.insert(code);
    }
    // A set drops duplicates, so 40 entries after 40 insertions mean that no code came twice.
    QCOMPARE(codes.size(), 40);
    // The client cannot choose the code the door accepts.
    const QJsonObject chosen = create({{"reservationId", m_reservationId}, {"nomInvite", "X"}, {"codeQr", "MOI"}});
    QVERIFY(chosen.value("badge").toObject().value("codeQr").toString() != u"MOI");
}

// Each row holds changes to a valid body, with one thing wrong at a time, so the status can be put
// down to that one change. A null value stands for leaving the key out, not for sending null.
void TestServerBadges::creationRefusesBadBodies_data() {
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<int>("status");
    QTest::newRow("no guest name") << QJsonObject{{"nomInvite", QJsonValue()}} << 400;
    QTest::newRow("blank guest name") << QJsonObject{{"nomInvite", "   "}} << 400;
    QTest::newRow("guest name not a text") << QJsonObject{{"nomInvite", 12}} << 400;
    QTest::newRow("guest name too long") << QJsonObject{{"nomInvite", QString(121, u'a')}} << 400;
    QTest::newRow("unknown type") << QJsonObject{{"typeBadge", "PATRON"}} << 400;
    QTest::newRow("phone not a text") << QJsonObject{{"telephone", 707}} << 400;
    QTest::newRow("table too long") << QJsonObject{{"tableAssignee", QString(41, u'1')}} << 400;
    QTest::newRow("no reservation") << QJsonObject{{"reservationId", QJsonValue()}} << 400;
    // A reservation that is missing from the body is a malformed request, 400; one that is named
    // but does not exist is 404.
    QTest::newRow("unknown reservation") << QJsonObject{{"reservationId", "inconnue"}} << 404;
}

// Starts from a body that would be accepted, then applies the row: {"nomInvite": null} removes the
// name, while {"typeBadge": "PATRON"} adds a type beside the valid fields.
void TestServerBadges::creationRefusesBadBodies() {
    QFETCH(QJsonObject, changes);
    QFETCH(int, status);
    QJsonObject body{{"reservationId", m_reservationId}, {"nomInvite", "Awa"}};
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value().isNull())
            body.remove(it.key());
        else
            body.insert(it.key(), it.value());
    }
    QCOMPARE(m_api->post("/vovad/qr/badge", body).status, status);
    // A refusal must leave nothing behind. Zero is the right count because init() gave this row a
    // reservation of its own.
    QCOMPARE(m_api->get("/vovad/qr/badges/" + m_reservationId).array().size(), 0);
}

// The neighbour gets 404 and not 403, so the answer does not tell it that the reservation or badge
// exists. The final read as the owner shows that its creation added nothing and its revocation
// changed nothing.
void TestServerBadges::badgesStayInTheirOrganisation() {
    const QString badgeId = create({{"reservationId", m_reservationId}, {"nomInvite", "Awa"}})
                                .value("badge")
                                .toObject()
                                .value("id")
                                .toString();
    auto other = m_server->newClient();
    other->bearer = registerAccount(*other, "voisin@x.ci").accessToken;
    QCOMPARE(other->get("/vovad/qr/badges/" + m_reservationId).status, 404);
    QCOMPARE(other->post("/vovad/qr/badge", QJsonObject{{"reservationId", m_reservationId}, {"nomInvite", "Intrus"}})
                 .status,
             404);
    QCOMPARE(other->sendJson("PATCH", "/vovad/qr/badge/" + badgeId + "/revoquer", QJsonObject{}).status, 404);
    const QJsonArray ours = m_api->get("/vovad/qr/badges/" + m_reservationId).array();
    QCOMPARE(ours.size(), 1);
    QVERIFY(ours.at(0).toObject().value("statut").toString() != u"REVOQUE");
}

// The order of the scans matters. The other organisation tries the valid code first, so the
// success that follows proves the attempt did not use up the entry; the same code is then refused
// on its second scan at our own gate.
void TestServerBadges::gateAdmitsEachBadgeOnce() {
    const QJsonObject vip = create({{"reservationId", m_reservationId},
                                    {"nomInvite", "Awa Koné"},
                                    {"typeBadge", "VIP"},
                                    {"tableAssignee", "12"}})
                                .value("badge")
                                .toObject();
    const QJsonObject revoked =
        create({{"reservationId", m_reservationId}, {"nomInvite", "Yao"}}).value("badge").toObject();
    m_api->sendJson("PATCH", "/vovad/qr/badge/" + revoked.value("id").toString() + "/revoquer",
                    QJsonObject{});
    auto other = m_server->newClient();
    other->bearer = registerAccount(*other, "voisin@x.ci").accessToken;

    // A refused badge still answers 200, with "succes" false. For another status the lambda
    // returns an object holding just that number, so the comparison fails and shows it.
    const auto scan = [&](ApiClient &client, const QString &code) {
        const ApiReply reply =
            client.post("/vovad/qr/scanner", QJsonObject{{"codeQr", code}, {"agentNom", "Tarvio"}});
        return reply.status == 200 ? reply.object() : QJsonObject{{"status", reply.status}};
    };
    // Another organisation's gate does not know our badge, and takes nothing from it.
    QCOMPARE(scan(*other, vip.value("codeQr").toString()),
             (QJsonObject{{"succes", false}, {"details", "Code inconnu"}}));
    QCOMPARE(scan(*m_api, vip.value("codeQr").toString()),
             (QJsonObject{{"succes", true},
                          {"nom", "Awa Koné"},
                          {"typeBadge", "VIP"},
                          {"details", "Entrée validée · Table 12"}}));
    QCOMPARE(scan(*m_api, vip.value("codeQr").toString()),
             (QJsonObject{
                 {"succes", false}, {"nom", "Awa Koné"}, {"typeBadge", "VIP"}, {"details", "Déjà entré"}}));
    QCOMPARE(
        scan(*m_api, revoked.value("codeQr").toString()),
        (QJsonObject{
            {"succes", false}, {"nom", "Yao"}, {"typeBadge", "STANDARD"}, {"details", "Badge révoqué"}}));
    // A device's own codes and texts of any shape are only data here.
    for (const QString &code : {QStringLiteral("TKT_abc_VIP_17000000000001234"),
                                QStringLiteral("x' OR '1'='1"), vip.value("codeQr").toString().toLower()})
        QCOMPARE(scan(*m_api, code), (QJsonObject{{"succes", false}, {"details", "Code inconnu"}}));

    const QJsonArray list = m_api->get("/vovad/qr/badges/" + m_reservationId).array();
    // The badge admitted counts as entered, while the revoked one stays out although it was
    // scanned. Index 0 is the VIP, created first.
    QCOMPARE(list.at(0).toObject().value("checkedIn"), QJsonValue(true));
    QCOMPARE(list.at(1).toObject().value("checkedIn"), QJsonValue(false));
}

void TestServerBadges::gateRefusesBadBodies_data() {
    QTest::addColumn<QJsonObject>("body");
    QTest::newRow("no code") << QJsonObject{{"agentNom", "Tarvio"}};
    // An empty code is a malformed request and gets 400, whereas a well-formed but unknown code
    // gets 200 with "Code inconnu".
    QTest::newRow("empty code") << QJsonObject{{"codeQr", ""}};
    QTest::newRow("code not a text") << QJsonObject{{"codeQr", 12}};
    QTest::newRow("code too long") << QJsonObject{{"codeQr", QString(513, u'A')}};
    // The code here is acceptable in form, which leaves the agent's name as the one thing wrong.
    // That name may be left out altogether: aTicketAtTheGate() scans without it.
    QTest::newRow("agent not a text") << QJsonObject{{"codeQr", "ZELKA_BADGE_X"}, {"agentNom", 3}};
    QTest::newRow("agent too long") << QJsonObject{{"codeQr", "ZELKA_BADGE_X"},
                                                   {"agentNom", QString(121, u'a')}};
}

void TestServerBadges::gateRefusesBadBodies() {
    QFETCH(QJsonObject, body);
    QCOMPARE(m_api->post("/vovad/qr/scanner", body).status, 400);
}

// QImage decodes without a GUI application, so the core application this macro creates is enough.
// The moc file has to be included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestServerBadges)
#include "tst_server_badges.moc"
