// A member's own account over HTTP: the profile changes and what they
// refuse, the password change and the sessions it ends, the sign-out that
// ends only its own session, and the organisation's logo.
#include "testsupport.h"

#include <QTest>

using namespace zelka::server;
using namespace zelka::server::test;

namespace {

// Keeps the verb in one place; the callers look at the status themselves, since several of them
// expect a refusal.
ApiReply putJson(ApiClient &api, const QString &path, const QJsonObject &body) {
    return api.sendJson("PUT", path, body);
}

// Signs in as a new device would. The client's bearer is put aside during the request and restored
// before the status is examined, so a failed attempt does not disturb the caller either. Any
// status but 200 gives an empty Session, whose ok() the tests expect to be false.
Session signIn(ApiClient &api, const QString &login, const QString &password) {
    const QString saved = api.bearer;
    api.bearer.clear();
    const ApiReply reply = api.post("/auth/app-login", QJsonObject{{"login", login}, {"password", password}});
    api.bearer = saved;
    if (reply.status != 200)
        return {};
    // The values are matched by position: access token, refresh token, then the user object.
    return {reply.object().value("accessToken").toString(), reply.object().value("refreshToken").toString(),
            reply.object().value("user").toObject()};
}

// The refresh token travels in the body, so the bearer is cleared to show that it plays no part.
// The new tokens in a successful answer are dropped, and the tests here spend each refresh token
// at most once.
int refreshStatus(ApiClient &api, const QString &refreshToken) {
    const QString saved = api.bearer;
    api.bearer.clear();
    const int status = api.post("/auth/refresh", QJsonObject{{"refreshToken", refreshToken}}).status;
    api.bearer = saved;
    return status;
}

// Tells whether an access token still opens a session, without changing who the client is signed
// in as.
int meStatus(ApiClient &api, const QString &access) {
    const QString saved = api.bearer;
    api.bearer = access;
    const int status = api.get("/auth/me").status;
    api.bearer = saved;
    return status;
}

} // namespace

// Each test, and each row of a data-driven one, starts from a new server with no accounts from the
// one before, so they can all register the same addresses.
class TestServerAccount : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void profileChanges_data();
    void profileChanges();
    void profileChangesOnlyTheCallersAccount();
    void passwordChangeEndsTheOtherSessions();
    void passwordChangeRefusals_data();
    void passwordChangeRefusals();
    void signOutEndsOnlyItsOwnSession();
    void logoIsSetByManagementAndReadByEveryone();

  private:
    std::unique_ptr<ServerFixture> m_server;
};

void TestServerAccount::init() {
    // The new server is built before the assignment releases the old one, so for a moment both
    // exist.
    m_server = std::make_unique<ServerFixture>();
    QVERIFY2(m_server->started(), qPrintable(m_server->errorString()));
}

void TestServerAccount::profileChanges_data() {
    // The column names and types have to match the QFETCH lines in profileChanges. The message is
    // compared only when the status is not 200, so the successful rows leave it empty.
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // What /auth/me says afterwards: key -> value (null for none).
    QTest::addColumn<QJsonObject>("after");

    QTest::newRow("names trimmed") << QJsonObject{{"firstName", "  Awa "}, {"lastName", " Traoré  "}} << 200
                                   << "" << QJsonObject{{"firstName", "Awa"}, {"lastName", "Traoré"}};
    // An empty last name is accepted and stays an empty text, whereas a cleared phone, two rows
    // down, comes back as null.
    QTest::newRow("empty last name") << QJsonObject{{"firstName", "Awa"}, {"lastName", ""}} << 200 << ""
                                     << QJsonObject{{"lastName", ""}};
    // The blanks go and the plus sign stays.
    QTest::newRow("phone normalised") << QJsonObject{{"phone", "+225 07 01 02 03 04"}} << 200 << ""
                                      << QJsonObject{{"phone", "+2250701020304"}};
    QTest::newRow("phone cleared") << QJsonObject{{"phone", ""}} << 200 << ""
                                   << QJsonObject{{"phone", QJsonValue::Null}};
    // The blanks around the address are dropped as well as the capitals.
    QTest::newRow("email lower-cased") << QJsonObject{{"email", " Awa.Nouvelle@X.CI "}} << 200 << ""
                                       << QJsonObject{{"email", "awa.nouvelle@x.ci"}};
    QTest::newRow("avatar") << QJsonObject{{"avatarUrl", "https://img.example.ci/a.jpg"}} << 200 << ""
                            << QJsonObject{{"avatarUrl", "https://img.example.ci/a.jpg"}};

    // What a refused change must leave behind: the name and address that awa's account has from
    // its registration.
    const QJsonObject unchanged{{"firstName", "Awa"}, {"email", "awa@x.ci"}};
    QTest::newRow("nothing to change") << QJsonObject{} << 400 << "Aucun champ à modifier" << unchanged;
    // A number is refused, not converted to the text "225".
    QTest::newRow("not a text") << QJsonObject{{"phone", 225}} << 400 << "« phone » doit être un texte"
                                << unchanged;
    // The blanks are trimmed before the check, so three spaces count as no name. Unlike the last
    // name, the first name may not be empty.
    QTest::newRow("blank first name") << QJsonObject{{"firstName", "   "}} << 400 << "Le prénom est obligatoire"
                                      << unchanged;
    // One character over the limit of 80.
    QTest::newRow("first name too long") << QJsonObject{{"firstName", QString(81, u'a')}} << 400
                                         << "« firstName » : 80 caractères au plus" << unchanged;
    QTest::newRow("short phone") << QJsonObject{{"phone", "12-34"}} << 400 << "Numéro de téléphone invalide"
                                 << unchanged;
    QTest::newRow("bad email") << QJsonObject{{"email", "awa@"}} << 400 << "Adresse email invalide"
                               << unchanged;
    QTest::newRow("email taken") << QJsonObject{{"email", "Voisin@x.ci"}} << 409
                                 << "Un compte existe déjà avec cet email" << unchanged;
    // The number belongs to the neighbour whom profileChanges registers before awa.
    QTest::newRow("phone taken") << QJsonObject{{"phone", "0700000001"}} << 409
                                 << "Un compte existe déjà avec ce numéro de téléphone" << unchanged;
    // The tab stands inside the name, where trimming the ends would not remove it.
    QTest::newRow("a tab in the first name")
        << QJsonObject{{"firstName", "Awa\tKoné"}} << 400
        << "« firstName » contient des caractères de contrôle (octet nul, "
           "saut de ligne…) refusés ici"
        << unchanged;
    QTest::newRow("a last name on two lines")
        << QJsonObject{{"lastName", "Traoré\r\nKoné"}} << 400
        << "« lastName » contient des caractères de contrôle (octet nul, "
           "saut de ligne…) refusés ici"
        << unchanged;
    // The scheme alone is not enough: https is accepted in the avatar row above, but here no host
    // follows it.
    QTest::newRow("avatar address without a host")
        << QJsonObject{{"avatarUrl", "https:"}} << 400 << "Adresse d'image invalide" << unchanged;
    QTest::newRow("javascript avatar") << QJsonObject{{"avatarUrl", "javascript:alert(1)"}} << 400
                                       << "Adresse d'image invalide" << unchanged;
    QTest::newRow("file avatar") << QJsonObject{{"avatarUrl", "file:///etc/passwd"}} << 400
                                 << "Adresse d'image invalide" << unchanged;
    // Without a phone, the e-mail is the only way to sign in.
    QTest::newRow("last login removed") << QJsonObject{{"email", ""}} << 400
                                        << "Gardez un email ou un téléphone pour vous connecter" << unchanged;
    // Checked in full before anything is written.
    QTest::newRow("one bad field") << QJsonObject{{"firstName", "Bintou"}, {"email", "x"}} << 400
                                   << "Adresse email invalide" << unchanged;
}

// One body per row is sent to the profile route, then the account is read back. The second request
// shows what was really stored, for refused changes as much as for accepted ones.
void TestServerAccount::profileChanges() {
    QFETCH(QJsonObject, body);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(QJsonObject, after);

    auto api = m_server->newClient();
    // The neighbour exists only so that the "email taken" and "phone taken" rows have something to
    // collide with.
    QVERIFY(registerAccount(*api, QStringLiteral("voisin@x.ci"), QStringLiteral("motdepasse1"),
                            QStringLiteral("Voisin"), QStringLiteral("0700000001"))
                .ok());
    const Session awa = registerAccount(*api, QStringLiteral("awa@x.ci"));
    QVERIFY(awa.ok());
    api->bearer = awa.accessToken;

    const ApiReply reply = putJson(*api, "/users/me/profile", body);
    QCOMPARE(reply.status, status);
    if (status == 200)
        QCOMPARE(reply.object().value("user").toObject().value("id"), awa.user.value("id"));
    else
        QCOMPARE(reply.errorMessage(), message);

    const QJsonObject me = api->get("/auth/me").object().value("user").toObject();
    // Values are compared with their JSON type. For the cleared phone the key must be present and
    // null, since a missing key gives an undefined value, which is not equal to null.
    for (auto it = after.begin(); it != after.end(); ++it)
        QVERIFY2(me.value(it.key()) == it.value(), qPrintable(it.key()));
}

// Owner and member share an organisation, so this shows that the change follows the token and does
// not spread to a colleague.
void TestServerAccount::profileChangesOnlyTheCallersAccount() {
    auto api = m_server->newClient();
    const Session owner = registerAccount(*api, QStringLiteral("patron@x.ci"));
    const Session member = inviteAndJoin(*api, owner.accessToken, QStringLiteral("caissier"));
    QVERIFY(member.ok());

    api->bearer = member.accessToken;
    // A member without a password may have no e-mail at all.
    QCOMPARE(putJson(*api, "/users/me/profile", QJsonObject{{"firstName", "Koffi B."}, {"email", ""}}).status,
             200);
    QCOMPARE(api->get("/auth/me").object().value("firstName").toString(), QStringLiteral("Koffi B."));
    api->bearer = owner.accessToken;
    // The owner keeps the first name that registerAccount gave it.
    QCOMPARE(api->get("/auth/me").object().value("firstName").toString(), QStringLiteral("Awa"));
}

// One account has three sessions: the registration itself and two sign-ins. The change is made
// from the first, which must be the only one of the three to survive; a second account shows that
// the effect stops at the caller.
void TestServerAccount::passwordChangeEndsTheOtherSessions() {
    auto api = m_server->newClient();
    const Session here = registerAccount(*api, QStringLiteral("awa@x.ci"));
    const Session phone = signIn(*api, QStringLiteral("awa@x.ci"), QStringLiteral("motdepasse1"));
    const Session tablet = signIn(*api, QStringLiteral("awa@x.ci"), QStringLiteral("motdepasse1"));
    QVERIFY(here.ok() && phone.ok() && tablet.ok());
    const Session stranger = registerAccount(*api, QStringLiteral("autre@x.ci"));

    api->bearer = here.accessToken;
    const ApiReply changed = api->post(
        "/auth/change-password",
        QJsonObject{{"currentPassword", "motdepasse1"}, {"newPassword", " nouveau secret "}});
    QCOMPARE(changed.status, 200);

    // The other sessions are over, access and renewal alike.
    QCOMPARE(meStatus(*api, phone.accessToken), 401);
    // The refresh token is tried as well, because a session whose access alone was cut could
    // simply renew itself.
    QCOMPARE(refreshStatus(*api, phone.refreshToken), 401);
    QCOMPARE(refreshStatus(*api, tablet.refreshToken), 401);
    // This one goes on, and renews.
    QCOMPARE(meStatus(*api, here.accessToken), 200);
    QCOMPARE(refreshStatus(*api, here.refreshToken), 200);
    // Another account is untouched.
    QCOMPARE(meStatus(*api, stranger.accessToken), 200);

    // The new password is taken as typed, blanks included; the old one is gone.
    QVERIFY(!signIn(*api, QStringLiteral("awa@x.ci"), QStringLiteral("motdepasse1")).ok());
    // The same words without the surrounding blanks must fail, which shows that the password was
    // not trimmed when it was stored.
    QVERIFY(!signIn(*api, QStringLiteral("awa@x.ci"), QStringLiteral("nouveau secret")).ok());
    QVERIFY(signIn(*api, QStringLiteral("awa@x.ci"), QStringLiteral(" nouveau secret ")).ok());
}

void TestServerAccount::passwordChangeRefusals_data() {
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    // The new password has six characters, exactly the minimum, so only the wrong current one can
    // be the cause of the refusal.
    QTest::newRow("wrong current") << QJsonObject{{"currentPassword", "pas le bon"}, {"newPassword", "abcdef"}}
                                   << 400 << "Mot de passe actuel incorrect";
    QTest::newRow("missing current") << QJsonObject{{"newPassword", "abcdef"}} << 400
                                     << "Champs requis manquants";
    QTest::newRow("too short") << QJsonObject{{"currentPassword", "motdepasse1"}, {"newPassword", "abc"}}
                               << 400 << "Le mot de passe doit contenir au moins 6 caractères";
    // One character over the limit of 256. The current password is right in this row, so the
    // length alone decides.
    QTest::newRow("too long") << QJsonObject{{"currentPassword", "motdepasse1"},
                                             {"newPassword", QString(257, u'x')}}
                              << 400 << "Le mot de passe est trop long (256 caractères au plus)";
}

// A second session is opened before the attempt, because the point is also that a refusal must not
// end it.
void TestServerAccount::passwordChangeRefusals() {
    QFETCH(QJsonObject, body);
    QFETCH(int, status);
    QFETCH(QString, message);

    auto api = m_server->newClient();
    const Session here = registerAccount(*api, QStringLiteral("awa@x.ci"));
    const Session elsewhere = signIn(*api, QStringLiteral("awa@x.ci"), QStringLiteral("motdepasse1"));
    api->bearer = here.accessToken;
    const ApiReply reply = api->post("/auth/change-password", body);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.errorMessage(), message);
    // A refused change ends nothing and changes nothing.
    QCOMPARE(refreshStatus(*api, elsewhere.refreshToken), 200);
    QVERIFY(signIn(*api, QStringLiteral("awa@x.ci"), QStringLiteral("motdepasse1")).ok());
}

// The session is renewed before the sign-out, so the test follows the session itself and not just
// the tokens it began with.
void TestServerAccount::signOutEndsOnlyItsOwnSession() {
    auto api = m_server->newClient();
    const Session here = registerAccount(*api, QStringLiteral("awa@x.ci"));
    const Session elsewhere = signIn(*api, QStringLiteral("awa@x.ci"), QStringLiteral("motdepasse1"));

    // A renewed session is still the same session.
    api->bearer.clear();
    const ApiReply renewed = api->post("/auth/refresh", QJsonObject{{"refreshToken", here.refreshToken}});
    QCOMPARE(renewed.status, 200);
    // The renewal issues a new pair. From here on these two stand for the session, and both must
    // stop working after the sign-out.
    const QString access = renewed.object().value("accessToken").toString();
    const QString refresh = renewed.object().value("refreshToken").toString();

    api->bearer = access;
    QCOMPARE(api->post("/auth/logout", QJsonObject{}).status, 200);
    // The access token is refused at once, without waiting for it to expire.
    QCOMPARE(meStatus(*api, access), 401);
    QCOMPARE(refreshStatus(*api, refresh), 401);
    // The other device is still signed in.
    QCOMPARE(meStatus(*api, elsewhere.accessToken), 200);
    QCOMPARE(refreshStatus(*api, elsewhere.refreshToken), 200);
}

// Three callers look at the same route: the owner who sets the logo, a cashier of the same
// organisation who may read but not change it, and the owner of another organisation, who must go
// on seeing none.
void TestServerAccount::logoIsSetByManagementAndReadByEveryone() {
    auto api = m_server->newClient();
    const Session owner = registerAccount(*api, QStringLiteral("patron@x.ci"));
    const Session cashier = inviteAndJoin(*api, owner.accessToken, QStringLiteral("caissier"));
    const Session neighbour = registerAccount(*api, QStringLiteral("voisin@x.ci"));

    api->bearer = owner.accessToken;
    QVERIFY(api->get("/organization/branding").object().value("logoUrl").isNull());
    const ApiReply set = putJson(*api, "/organization/branding", QJsonObject{{"logoUrl", "https://img.ci/l.png"}});
    QCOMPARE(set.status, 200);
    QCOMPARE(set.object().value("logoUrl").toString(), QStringLiteral("https://img.ci/l.png"));

    api->bearer = cashier.accessToken;
    QCOMPARE(api->get("/organization/branding").object().value("logoUrl").toString(),
             QStringLiteral("https://img.ci/l.png"));
    // The cashier tries to remove the logo, not to set one: clearing it counts as a change and
    // needs the same rights.
    QCOMPARE(putJson(*api, "/organization/branding", QJsonObject{{"logoUrl", QJsonValue::Null}}).status, 403);
    api->bearer = neighbour.accessToken;
    QVERIFY(api->get("/organization/branding").object().value("logoUrl").isNull());

    api->bearer = owner.accessToken;
    // An image embedded in the address is refused for a logo, which has to be given as a link such
    // as the https one above.
    QCOMPARE(putJson(*api, "/organization/branding", QJsonObject{{"logoUrl", "data:image/png;base64,AA"}}).status,
             400);
    // An explicit null removes the logo; the read that follows confirms that it is gone.
    QCOMPARE(putJson(*api, "/organization/branding", QJsonObject{{"logoUrl", QJsonValue::Null}}).status, 200);
    QVERIFY(api->get("/organization/branding").object().value("logoUrl").isNull());
}

// Creates the application object and runs the private slots in the order in which they are
// declared.
QTEST_MAIN(TestServerAccount)
#include "tst_server_account.moc"
