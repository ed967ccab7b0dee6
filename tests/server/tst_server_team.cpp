// The team: invitations with a code, redeeming the code for a member account,
// roles and removal, who may run the team, the slow-down of code guessing per
// client address, and that each organisation sees only its own team.
#include "espacesupport.h"
#include "testsupport.h"

#include <QDateTime>
#include <QEventLoop>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

using namespace zelka::server;
using namespace zelka::server::test;

namespace {

// The shape leaves out I, O, 0 and 1. That makes 24 letters and 8 digits, so 32 symbols in four
// places, or 1,048,576 possible codes. The anchors refuse anything before or after the code.
const QRegularExpression kCodeShape(QStringLiteral("^ZEL-[A-HJ-NP-Z2-9]{4}$"));
// It has the prefix and length of a real code, so a guess with it fails for being unknown and can
// never hit a live invitation by chance.
const QString kNeverIssued = QStringLiteral("ZEL-0000"); // '0' is not in the alphabet

} // namespace

// Each test talks to a server over HTTP only. The registered owner invites through m_api, the code
// is redeemed by a client without a bearer, and the session that comes back goes into a further
// client to see what that member may do. Effects are checked by reading the team list again as the
// owner. Qt Test calls init() before each test function and each data row, so every row starts
// with a new server and a team with nobody in it.
class TestServerTeam : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void inviteThenJoin();
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once per row,
    // so the two names must change together.
    void joinRefused_data();
    void joinRefused();
    void inviteRefused_data();
    void inviteRefused();
    void codesAreWellFormedAndDistinct();
    void codeGuessingSlowedPerAddress();
    void codeGuessingSlowedOverall();
    void staffCannotRunTeam_data();
    void staffCannotRunTeam();
    void managerCannotTouchGerant_data();
    void managerCannotTouchGerant();
    void nobodyChangesOwnMembership();
    void roleChangeTakesEffect();
    void removedMemberLosesAccess();
    void teamIsScopedToOrganization();
    void retriedWritesWithSameKey();

  private:
    // Acts with whatever bearer m_api holds, which is the owner's after init(). The whole reply is
    // returned so that tests can look at refusals and headers as well as at the invitation.
    ApiReply invite(const QJsonObject &body, const Headers &headers = {}) {
        return m_api->post("/vovad/equipe/invitations", body, headers);
    }
    // A refused invitation has no "code", which reads as an empty string, so the failure shows up
    // in the caller's next check. Each call uses the same name; memberNamed() cannot tell such
    // members apart.
    QString inviteCode(const QString &role = QStringLiteral("serveur")) {
        return invite(QJsonObject{{"nom", "Yao"}, {"role", role}}).object().value("code").toString();
    }
    // Redeeming comes before the person has any account, so it goes through a new client with no
    // bearer. The owner's client and its session are left alone.
    ApiReply join(const QJsonObject &body, const Headers &headers = {}) {
        auto anonymous = m_server->newClient();
        return anonymous->post("/vovad/equipe/rejoindre", body, headers);
    }
    // Reads the list afresh as the owner and returns the first entry with that name. An empty
    // object means nobody has it, and the tests on removal rely on that. A test that looks
    // somebody up should give them a name of their own.
    QJsonObject memberNamed(const QString &nom) {
        for (const QJsonValue &m : m_api->get("/vovad/equipe").array())
            if (m.toObject().value("nom").toString() == nom)
                return m.toObject();
        return {};
    }

    // Replaced by init(), so codes, members and failure counts do not leak from one test into the
    // next. Tests that expect an empty list or exactly 40 members depend on it.
    std::unique_ptr<ServerFixture> m_server;
    std::unique_ptr<ApiClient> m_api;
    // The session from registration. Its access token is the bearer of m_api and is also handed to
    // inviteAndJoin(), which needs an account entitled to invite.
    Session m_owner;
};

// The order matters: the client comes from the running server, registration goes through that
// client, and the bearer can be set only once the session exists. A failed check here makes Qt
// Test skip the test function, so no test runs against half a setup.
void TestServerTeam::init() {
    m_server = std::make_unique<ServerFixture>();
    QVERIFY2(m_server->started(), qPrintable(m_server->errorString()));
    m_api = m_server->newClient();
    m_owner = registerAccount(*m_api, "patron@x.ci");
    QVERIFY(m_owner.ok());
    m_api->bearer = m_owner.accessToken;
}

// Follows one person from invitation to signed-in member. The id given at the invitation must stay
// the same all the way through.
void TestServerTeam::inviteThenJoin() {
    const QString espaceId =
        m_api->post("/vovad/espaces", managementSpaceBody()).object().value("id").toString();
    QVERIFY(!espaceId.isEmpty());
    // Taken before the request, so that the server's own clock reading for the expiry cannot be
    // earlier, apart from rounding.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    // The phone number goes in with a space at each end and must come back without them, while the
    // spaces between the digits stay.
    const ApiReply invited = invite(QJsonObject{{"nom", "Koffi Yao"},
                                                {"role", "comptable"},
                                                {"telephone", " 07 07 07 07 07 "},
                                                {"espaceId", espaceId}});
    QCOMPARE(invited.status, 201);
    const QJsonObject invitation = invited.object();
    const QString code = invitation.value("code").toString();
    QVERIFY2(kCodeShape.match(code).hasMatch(), qPrintable(code));
    QCOMPARE(invitation.value("nom").toString(), QStringLiteral("Koffi Yao"));
    QCOMPARE(invitation.value("role").toString(), QStringLiteral("comptable"));
    QCOMPARE(invitation.value("telephone").toString(), QStringLiteral("07 07 07 07 07"));
    QCOMPARE(invitation.value("espaceId").toString(), espaceId);
    QCOMPARE(invitation.value("statut").toString(), QStringLiteral("PENDING"));
    const QString memberId = invitation.value("id").toString();
    QVERIFY(!memberId.isEmpty());
    const QDateTime expiresAt =
        QDateTime::fromString(invitation.value("expiresAt").toString(), Qt::ISODateWithMs);
    // An invitation lasts thirty days. Sent at 12:00:00 on 1 March, it may expire between 11:59:55
    // and 12:01:00 on 31 March: a little slack below for a less precise timestamp, more above for
    // a slow machine.
    QVERIFY(expiresAt >= before.addDays(30).addSecs(-5) && expiresAt <= before.addDays(30).addSecs(60));

    // The invited person is in the list before joining, under the invitation's id, and the owner
    // can read the code there again. The false passed to toBool() makes a missing "actif" fail
    // too.
    QJsonObject listed = memberNamed("Koffi Yao");
    QCOMPARE(listed.value("id").toString(), memberId);
    QCOMPARE(listed.value("statut").toString(), QStringLiteral("PENDING"));
    QCOMPARE(listed.value("code").toString(), code);
    QCOMPARE(listed.value("actif").toBool(false), true);

    // Typed in lower case with spaces around: still the same code.
    const ApiReply joined =
        join(QJsonObject{{"code", "  " + code.toLower() + " "}, {"telephone", "0505050505"}});
    QCOMPARE(joined.status, 200);
    const QString access = joined.object().value("accessToken").toString();
    QVERIFY(!access.isEmpty() && !joined.object().value("refreshToken").toString().isEmpty());
    QCOMPARE(joined.object().value("role").toString(), QStringLiteral("comptable"));
    // The whole object is compared, so an extra field in "user" fails the test. The id is the
    // invitation's: joining turns that entry into the member and does not add a second one.
    QCOMPARE(joined.object().value("user").toObject(),
             (QJsonObject{{"id", memberId}, {"nom", "Koffi Yao"}, {"role", "comptable"}}));

    // A client of its own, because m_api must keep the owner's bearer for the comparison and the
    // list below.
    auto member = m_server->newClient();
    member->bearer = access;
    const ApiReply me = member->get("/auth/me");
    QCOMPARE(me.status, 200);
    QCOMPARE(me.object().value("id").toString(), memberId);
    QCOMPARE(me.object().value("role").toString(), QStringLiteral("comptable"));
    // Compared with the owner's organisation, since a member who landed in a new organisation of
    // their own would pass the checks above.
    QCOMPARE(me.object().value("organization").toObject().value("id").toString(),
             m_api->get("/auth/me").object().value("organization").toObject().value("id").toString());

    // The number given while joining replaces the one from the invitation: 07 07 07 07 07 has
    // become 0505050505.
    listed = memberNamed("Koffi Yao");
    QCOMPARE(listed.value("statut").toString(), QStringLiteral("ACTIVE"));
    QCOMPARE(listed.value("telephone").toString(), QStringLiteral("0505050505"));

    // The code served once.
    const ApiReply again = join(QJsonObject{{"code", code}});
    QCOMPARE(again.status, 404);
    // Compared byte for byte. One message covers a wrong, an expired and a disabled code, so the
    // answer does not tell the caller which of them it was.
    QCOMPARE(
        again.body,
        QByteArray(R"({"error":{"code":"INVALID_CODE","message":"Code invalide, expiré ou désactivé"}})"));
}

// The status splits the rows in two. Text that opens no invitation is 404, even when it looks
// nothing like a code, as with BONJOUR. A request whose body or fields have the wrong form is 400.
void TestServerTeam::joinRefused_data() {
    QTest::addColumn<QString>("before");  // what happens to the fresh code first
    QTest::addColumn<QByteArray>("body"); // CODE stands for the fresh code
    QTest::addColumn<int>("status");

    QTest::newRow("never issued") << "" << QByteArray(R"({"code":"ZEL-0000"})") << 404;
    QTest::newRow("not a code at all") << "" << QByteArray(R"({"code":"BONJOUR"})") << 404;
    QTest::newRow("already used") << "use" << QByteArray(R"({"code":"CODE"})") << 404;
    QTest::newRow("expired") << "expire" << QByteArray(R"({"code":"CODE"})") << 404;
    QTest::newRow("member removed") << "delete" << QByteArray(R"({"code":"CODE"})") << 404;
    QTest::newRow("no code") << "" << QByteArray(R"({"telephone":"0101010101"})") << 400;
    QTest::newRow("blank code") << "" << QByteArray(R"({"code":"   "})") << 400;
    QTest::newRow("code not text") << "" << QByteArray(R"({"code":1234})") << 400;
    QTest::newRow("phone not text") << "" << QByteArray(R"({"code":"CODE","telephone":101})") << 400;
    QTest::newRow("phone on two lines")
        << "" << QByteArray(R"({"code":"CODE","telephone":"07 07\n07 07"})") << 400;
    QTest::newRow("list body") << "" << QByteArray(R"(["CODE"])") << 400;
    QTest::newRow("not JSON") << "" << QByteArray("code=CODE") << 400;
}

void TestServerTeam::joinRefused() {
    QFETCH(QString, before);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    const ApiReply invited = invite(QJsonObject{{"nom", "Adjoua"}, {"role", "serveur"}});
    QCOMPARE(invited.status, 201);
    const QString code = invited.object().value("code").toString();
    // Spoils the fresh code as the row asks; an empty step leaves it usable. Expiry goes through a
    // test route because the real lifetime is thirty days.
    if (before == u"use")
        QCOMPARE(join(QJsonObject{{"code", code}}).status, 200);
    else if (before == u"expire")
        QCOMPARE(m_api->post("/_test/expire-invitation", QJsonObject{{"code", code}}).status, 200);
    else if (before == u"delete")
        QCOMPARE(m_api->send("DELETE", "/vovad/equipe/" + invited.object().value("id").toString()).status,
                 200);

    // Sent as raw bytes, as a list or plain text could not be passed to post() as a JSON object.
    // The replacement is case-sensitive: with the code ZEL-7KQ2, {"code":"CODE"} becomes
    // {"code":"ZEL-7KQ2"} and the lower-case key is untouched. Rows without CODE go out as
    // written.
    auto anonymous = m_server->newClient();
    const ApiReply reply =
        anonymous->send("POST", "/vovad/equipe/rejoindre", body.replace("CODE", code.toLatin1()));
    QCOMPARE(reply.status, status);
    // Holds for both kinds of refusal: no session may come with an error.
    QVERIFY(!reply.object().contains("accessToken"));
    if (status == 404)
        QCOMPARE(reply.errorCode(), QStringLiteral("INVALID_CODE"));
    if (before.isEmpty() && status == 400) // a malformed request spends nothing
        QCOMPARE(join(QJsonObject{{"code", code}}).status, 200);
}

// Each row is wrong in one way only, so an acceptance points at the one check concerned. "Serveur"
// shows that the role is matched exactly, capitals included.
void TestServerTeam::inviteRefused_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("no name") << QByteArray(R"({"role":"serveur"})");
    QTest::newRow("blank name") << QByteArray(R"({"nom":"  ","role":"serveur"})");
    QTest::newRow("no role") << QByteArray(R"({"nom":"Yao"})");
    QTest::newRow("unknown role") << QByteArray(R"({"nom":"Yao","role":"directeur"})");
    QTest::newRow("role label instead of name") << QByteArray(R"({"nom":"Yao","role":"Serveur"})");
    QTest::newRow("event staff role") << QByteArray(R"({"nom":"Yao","role":"agentTerrain"})");
    QTest::newRow("phone not text") << QByteArray(R"({"nom":"Yao","role":"serveur","telephone":707070707})");
    QTest::newRow("space not text") << QByteArray(R"({"nom":"Yao","role":"serveur","espaceId":{"id":"e"}})");
    // In a raw string literal the backslash reaches the server as it stands, so it is valid JSON
    // and the tab appears only once the body is parsed. The row tests the name check and not the
    // JSON parser. The line breaks below work the same way.
    QTest::newRow("a tab in the name") << QByteArray(R"({"nom":"Yao\tKouassi","role":"serveur"})");
    QTest::newRow("a name on two lines") << QByteArray(R"({"nom":"Yao\nKouassi","role":"serveur"})");
    QTest::newRow("a phone on two lines")
        << QByteArray(R"({"nom":"Yao","role":"serveur","telephone":"07\r\n07"})");
}

void TestServerTeam::inviteRefused() {
    QFETCH(QByteArray, body);
    const ApiReply reply = m_api->send("POST", "/vovad/equipe/invitations", body);
    QCOMPARE(reply.status, 400);
    QVERIFY(!reply.errorMessage().isEmpty());
    // A refused invitation must leave no entry behind. The comparison with an empty list works
    // because the registered owner is not listed as a team member.
    QCOMPARE(m_api->get("/vovad/equipe").array(), QJsonArray{});
}

// Were codes drawn evenly from the 1,048,576 possible ones, two of these forty would match by
// chance in roughly one run out of 1,300. A repeat therefore points at how codes are made.
void TestServerTeam::codesAreWellFormedAndDistinct() {
    QSet<QString> codes;
    for (int i = 0; i < 40; ++i) {
        const QString code = inviteCode();
        QVERIFY2(kCodeShape.match(code).hasMatch(), qPrintable(code));
        codes.insert(code);
    }
    // The set drops repeats, so one duplicate among the forty would leave 39.
    QCOMPARE(codes.size(), 40);
    // All forty carry the same name, so this also shows that a name need not be unique within a
    // team.
    QCOMPARE(m_api->get("/vovad/equipe").array().size(), 40);
}

// The per-address limit is the literal 5 in the loop and must agree with the default
// configuration. With a lower limit the loop itself would meet a 429; with a higher one the sixth
// request, which has a good code, would succeed.
void TestServerTeam::codeGuessingSlowedPerAddress() {
    const QUrl base = m_server->baseUrl();
    // ApiClient paths leave out the /api/v1 prefix, while postFrom() has to be given it.
    const QString path = QStringLiteral("/api/v1/vovad/equipe/rejoindre");
    const QString guesser = QStringLiteral("127.0.0.2");
    const QString code = inviteCode();

    for (int i = 0; i < 5; ++i)
        QCOMPARE(postFrom(guesser, base, path, QJsonObject{{"code", kNeverIssued}}).status, 404);
    // Locked out now, even with a good code, which stays unspent.
    const RawReply locked = postFrom(guesser, base, path, QJsonObject{{"code", code}});
    QCOMPARE(locked.status, 429);
    // Header names are not case-sensitive, hence toLower(). The line break in front makes sure the
    // name starts a header line and is not the tail of another name.
    QVERIFY(locked.head.toLower().contains("\r\nretry-after: "));
    QCOMPARE(
        QJsonDocument::fromJson(locked.body).object().value("error").toObject().value("message").toString(),
        QStringLiteral("Trop de tentatives, réessayez plus tard"));

    // Another address is not affected, and its success frees nobody else.
    QCOMPARE(postFrom(QStringLiteral("127.0.0.3"), base, path, QJsonObject{{"code", code}}).status, 200);
    // Needs a new code, since the other address has just spent the first one.
    QCOMPARE(postFrom(guesser, base, path, QJsonObject{{"code", inviteCode()}}).status, 429);

    // Reset clears the failure counts, which is why the same address is let in straight afterwards
    // without waiting.
    QCOMPARE(m_api->post("/_test/reset", QJsonObject{}).status, 200);
    QCOMPARE(postFrom(guesser, base, path, QJsonObject{{"code", inviteCode()}}).status, 200);
}

void TestServerTeam::codeGuessingSlowedOverall() {
    const QUrl base = m_server->baseUrl();
    const QString path = QStringLiteral("/api/v1/vovad/equipe/rejoindre");
    // Read from the configuration, so the loops below follow the limit if it changes.
    const int overall = ServerFixture::defaultConfig().joinOverallMaxFailures;
    // With an overall limit at or below the per-address one, a single address could hold everybody
    // back and the per-address limit would never show by itself.
    QVERIFY(overall > ServerFixture::defaultConfig().joinMaxFailures);
    const QString code = inviteCode();
    const auto address = [](int i) {
        return QStringLiteral("127.0.%1.%2").arg(1 + i / 250).arg(1 + i % 250);
    };

    // One guess from each of many addresses: each stays under its own limit.
    for (int i = 0; i < overall; ++i)
        QCOMPARE(postFrom(address(i), base, path, QJsonObject{{"code", kNeverIssued}}).status, 404);

    // Every address is held back now, even a fresh one with a good code.
    const RawReply held = postFrom(address(overall), base, path, QJsonObject{{"code", code}});
    QCOMPARE(held.status, 429);
    QVERIFY(held.head.toLower().contains("\r\nretry-after: "));
    QCOMPARE(held.object().value("error").toObject().value("message").toString(),
             QStringLiteral("Trop de tentatives, réessayez plus tard"));

    // The code was not spent by the refused attempt.
    QCOMPARE(m_api->post("/_test/reset", QJsonObject{}).status, 200);
    QCOMPARE(postFrom(address(overall), base, path, QJsonObject{{"code", code}}).status, 200);

    // A success does not wipe the overall count: whoever holds codes of their
    // own could otherwise clear it between guesses.
    for (int i = 0; i < overall - 1; ++i)
        QCOMPARE(postFrom(address(i), base, path, QJsonObject{{"code", kNeverIssued}}).status, 404);
    QCOMPARE(postFrom(address(overall), base, path, QJsonObject{{"code", inviteCode()}}).status, 200);
    // This failure brings the count exactly to the limit and is still answered 404; only the next
    // request is held back. With a limit of 60, that is 59 failures, a success, the 60th failure,
    // then 429. Had the success cleared the count, it would stand at 1 and the last request would
    // get 200.
    QCOMPARE(postFrom(address(overall + 1), base, path, QJsonObject{{"code", kNeverIssued}}).status, 404);
    QCOMPARE(postFrom(address(overall + 2), base, path, QJsonObject{{"code", inviteCode()}}).status, 429);
}

// The roles with no say over the team. Managers and gérants are absent here because they may run
// it, within the bounds tested further down.
void TestServerTeam::staffCannotRunTeam_data() {
    QTest::addColumn<QString>("role");
    QTest::newRow("caissier") << "caissier";
    QTest::newRow("serveur") << "serveur";
    QTest::newRow("securite") << "securite";
    QTest::newRow("receptionniste") << "receptionniste";
    QTest::newRow("technicien") << "technicien";
    QTest::newRow("comptable") << "comptable";
}

void TestServerTeam::staffCannotRunTeam() {
    QFETCH(QString, role);
    auto staff = m_server->newClient();
    const Session member = inviteAndJoin(*staff, m_owner.accessToken, role);
    QVERIFY(member.ok());
    // The target is invited but never joins, so the refusals below concern a pending entry.
    const QString target =
        invite(QJsonObject{{"nom", "Cible"}, {"role", "serveur"}}).object().value("id").toString();
    staff->bearer = member.accessToken;

    // Whole bodies are compared, so the four refusals must be worded alike and can carry nothing
    // else, such as part of the list or a code.
    const QByteArray refused = R"({"error":{"code":"FORBIDDEN","message":"Action réservée au gérant"}})";
    QCOMPARE(staff->get("/vovad/equipe").body, refused);
    QCOMPARE(staff->post("/vovad/equipe/invitations", QJsonObject{{"nom", "X"}, {"role", "serveur"}}).body,
             refused);
    QCOMPARE(staff->sendJson("PATCH", "/vovad/equipe/" + target, QJsonObject{{"role", "gerant"}}).body,
             refused);
    QCOMPARE(staff->send("DELETE", "/vovad/equipe/" + target).body, refused);
    // Not even about themselves.
    QCOMPARE(staff
                 ->sendJson("PATCH", "/vovad/equipe/" + member.user.value("id").toString(),
                            QJsonObject{{"role", "manager"}})
                 .status,
             403);
    // Read as the owner. A role change that went through would show another role, and a removal
    // would give an empty string.
    QCOMPARE(memberNamed("Cible").value("role").toString(), QStringLiteral("serveur"));
}

// An action is a verb, the target's role and, for "patch", the new role. A manager is refused as
// soon as gerant is the role before or after the change, but may invite another manager.
void TestServerTeam::managerCannotTouchGerant_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("status");
    QTest::newRow("invite a serveur") << "invite serveur" << 201;
    QTest::newRow("invite a gerant") << "invite gerant" << 403;
    QTest::newRow("invite a manager") << "invite manager" << 201;
    QTest::newRow("serveur to caissier") << "patch serveur caissier" << 200;
    QTest::newRow("serveur to gerant") << "patch serveur gerant" << 403;
    QTest::newRow("gerant to serveur") << "patch gerant serveur" << 403;
    QTest::newRow("remove a serveur") << "delete serveur" << 200;
    QTest::newRow("remove a gerant") << "delete gerant" << 403;
}

void TestServerTeam::managerCannotTouchGerant() {
    QFETCH(QString, action);
    QFETCH(int, status);
    auto managerApi = m_server->newClient();
    const Session manager = inviteAndJoin(*managerApi, m_owner.accessToken, "manager");
    QVERIFY(manager.ok());
    managerApi->bearer = manager.accessToken;
    // "patch serveur caissier" splits into three words, "delete serveur" into two. value() gives
    // an empty string for a missing word where the index operator must not be used, so only the
    // verb is read with the operator.
    const QStringList words = action.split(u' ');
    const QString targetRole = words.value(1);

    ApiReply reply;
    if (words[0] == u"invite") {
        reply = managerApi->post("/vovad/equipe/invitations",
                                 QJsonObject{{"nom", "Nouveau"}, {"role", targetRole}});
    } else {
        // The owner made the target, whatever its role.
        const QString id =
            invite(QJsonObject{{"nom", "Cible"}, {"role", targetRole}}).object().value("id").toString();
        QVERIFY(!id.isEmpty());
        if (words[0] == u"patch")
            reply =
                managerApi->sendJson("PATCH", "/vovad/equipe/" + id, QJsonObject{{"role", words.value(2)}});
        else
            reply = managerApi->send("DELETE", "/vovad/equipe/" + id);
        const QJsonObject target = memberNamed("Cible");
        // The target may be missing only after an accepted removal. In every other row both sides
        // are false, which means the entry must still be there.
        QCOMPARE(target.isEmpty(), words[0] == u"delete" && status == 200);
        // An accepted patch shows the new role, a refused action the old one: "patch serveur
        // gerant" is refused and must leave serveur.
        if (!target.isEmpty())
            QCOMPARE(target.value("role").toString(), status == 200 ? words.value(2) : targetRole);
    }
    QCOMPARE(reply.status, status);
    if (status == 403)
        QCOMPARE(reply.errorCode(), QStringLiteral("FORBIDDEN"));
}

// Uses an invited gérant because the registered owner has no entry in the team list to act upon.
// The refusal is about acting on oneself and not about rank, as the last check shows.
void TestServerTeam::nobodyChangesOwnMembership() {
    auto gerantApi = m_server->newClient();
    const Session gerant = inviteAndJoin(*gerantApi, m_owner.accessToken, "gerant");
    QVERIFY(gerant.ok());
    gerantApi->bearer = gerant.accessToken;
    const QString self = QStringLiteral("/vovad/equipe/") + gerant.user.value("id").toString();

    QCOMPARE(gerantApi->sendJson("PATCH", self, QJsonObject{{"role", "serveur"}}).status, 403);
    QCOMPARE(gerantApi->send("DELETE", self).status, 403);
    QCOMPARE(gerantApi->get("/auth/me").object().value("role").toString(), QStringLiteral("gerant"));
    // A gérant may name another gérant.
    QCOMPARE(gerantApi->post("/vovad/equipe/invitations", QJsonObject{{"nom", "Second"}, {"role", "gerant"}})
                 .status,
             201);
}

// Changing the organisation's features serves as the probe: it is refused to a serveur and a
// caissier and allowed to a manager, so the status shows which role the server applied.
void TestServerTeam::roleChangeTakesEffect() {
    auto staff = m_server->newClient();
    const Session member = inviteAndJoin(*staff, m_owner.accessToken, "serveur", "Awa");
    QVERIFY(member.ok());
    staff->bearer = member.accessToken;
    const QString path = QStringLiteral("/vovad/equipe/") + member.user.value("id").toString();
    QCOMPARE(staff->sendJson("PUT", "/organization/features", QJsonObject{{"crm", false}}).status, 403);

    const ApiReply promoted = m_api->sendJson("PATCH", path, QJsonObject{{"role", "manager"}});
    QCOMPARE(promoted.status, 200);
    QCOMPARE(promoted.object().value("role").toString(), QStringLiteral("manager"));
    // The request carried only a role, so the status and the name must come through unchanged.
    QCOMPARE(promoted.object().value("statut").toString(), QStringLiteral("ACTIVE"));
    QCOMPARE(promoted.object().value("nom").toString(), QStringLiteral("Awa"));

    // The same session, checked with the new role on the next request.
    QCOMPARE(staff->get("/auth/me").object().value("role").toString(), QStringLiteral("manager"));
    QCOMPARE(staff->sendJson("PUT", "/organization/features", QJsonObject{{"crm", false}}).status, 200);

    QCOMPARE(m_api->sendJson("PATCH", path, QJsonObject{{"role", "caissier"}}).status, 200);
    QCOMPARE(staff->sendJson("PUT", "/organization/features", QJsonObject{{"crm", true}}).status, 403);
    // An unknown role is refused as a bad request, even from the owner, and the check below shows
    // that the earlier role stays.
    QCOMPARE(m_api->sendJson("PATCH", path, QJsonObject{{"role", "patron"}}).status, 400);
    QCOMPARE(memberNamed("Awa").value("role").toString(), QStringLiteral("caissier"));
}

void TestServerTeam::removedMemberLosesAccess() {
    auto staff = m_server->newClient();
    const Session member = inviteAndJoin(*staff, m_owner.accessToken, "caissier", "Partant");
    QVERIFY(member.ok());
    staff->bearer = member.accessToken;
    // Shows that the token worked before the removal; without it the 401 further down could have
    // another cause.
    QCOMPARE(staff->get("/auth/me").status, 200);
    const QString path = QStringLiteral("/vovad/equipe/") + member.user.value("id").toString();

    const ApiReply removed = m_api->send("DELETE", path);
    QCOMPARE(removed.status, 200);
    QCOMPARE(removed.object(), QJsonObject{});

    QCOMPARE(staff->get("/auth/me").status, 401);
    QCOMPARE(staff->get("/organization/features").status, 401);
    // With no bearer sent, the refresh is judged on the refresh token alone. Removal has to end
    // that way back in too, or a new access token could be had.
    staff->bearer.clear();
    QCOMPARE(staff->post("/auth/refresh", QJsonObject{{"refreshToken", member.refreshToken}}).status, 401);
    QVERIFY(memberNamed("Partant").isEmpty());
    // Removing twice is not answered alike: the second time the id is unknown, for a role change
    // as well.
    QCOMPARE(m_api->send("DELETE", path).status, 404);
    QCOMPARE(m_api->sendJson("PATCH", path, QJsonObject{{"role", "serveur"}}).status, 404);
}

// Two organisations live on the same server, each with one member, and the neighbour tries to
// reach across using a real id.
void TestServerTeam::teamIsScopedToOrganization() {
    auto staff = m_server->newClient();
    const Session member = inviteAndJoin(*staff, m_owner.accessToken, "serveur", "Maison");
    QVERIFY(member.ok());
    const QString path = QStringLiteral("/vovad/equipe/") + member.user.value("id").toString();

    auto other = m_server->newClient();
    const Session neighbour = registerAccount(*other, "voisin@x.ci");
    QVERIFY(neighbour.ok());
    other->bearer = neighbour.accessToken;
    QCOMPARE(
        other->post("/vovad/equipe/invitations", QJsonObject{{"nom", "Chez le voisin"}, {"role", "serveur"}})
            .status,
        201);

    const QJsonArray theirs = other->get("/vovad/equipe").array();
    QCOMPARE(theirs.size(), 1);
    QCOMPARE(theirs[0].toObject().value("nom").toString(), QStringLiteral("Chez le voisin"));
    QCOMPARE(m_api->get("/vovad/equipe").array().size(), 1);

    // The answer is 404 and not 403, the same as for an id that does not exist, so the neighbour
    // does not learn that it belongs to somebody else.
    QCOMPARE(other->sendJson("PATCH", path, QJsonObject{{"role", "caissier"}}).status, 404);
    QCOMPARE(other->send("DELETE", path).status, 404);
    // Neither attempt may have had an effect: the member's session still works and the role is the
    // one given at the invitation.
    staff->bearer = member.accessToken;
    QCOMPARE(staff->get("/auth/me").object().value("role").toString(), QStringLiteral("serveur"));
}

// For an invitation, the second request with the same key gets the first answer back, code
// included, and adds nobody. The header marks it as a replay.
void TestServerTeam::retriedWritesWithSameKey() {
    const QJsonObject body{{"nom", "Une fois"}, {"role", "serveur"}};
    const ApiReply first = invite(body, idempotencyKey("invitation-1"));
    const ApiReply retry = invite(body, idempotencyKey("invitation-1"));
    QCOMPARE(first.status, 201);
    QCOMPARE(retry.body, first.body);
    QCOMPARE(retry.header("idempotent-replayed"), QByteArray("true"));
    QCOMPARE(m_api->get("/vovad/equipe").array().size(), 1);

    // Joining never hands a kept session back: the key is not a credential.
    const QJsonObject redeem{{"code", first.object().value("code")}};
    const ApiReply joined = join(redeem, idempotencyKey("rejoindre-1"));
    QCOMPARE(joined.status, 200);
    const ApiReply rejoined = join(redeem, idempotencyKey("rejoindre-1"));
    // The second request was handled afresh and found the code spent. A replay would have been a
    // 200 with the tokens of the first session.
    QCOMPARE(rejoined.status, 404);
    QVERIFY(!rejoined.body.contains("accessToken"));
    QVERIFY(rejoined.header("idempotent-replayed").isEmpty());
}

// Starts a QCoreApplication, so the network code has its event loop without needing a display. The
// .moc include that follows is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestServerTeam)
#include "tst_server_team.moc"
