// The platform administrators' console: who is one (the command-line flag),
// what the settings take, a suspension that ends the account's sessions and
// sign-ins until it is reactivated, viewing the app as a user with a session
// of that user's own, the activity log a page at a time, and the public
// site's texts and access requests. Who may call each route at all is
// tst_server_access's table.
#include "testsupport.h"

#include <QTest>
#include <QUrlQuery>

using namespace zelka::server;
using namespace zelka::server::test;

// Sends HTTP-style calls to a test server and checks the status, the JSON that comes back and what
// later reads show. Before a test function or data row runs, init() replaces the server, the
// client and both sessions, so nothing carries over from one case to the next. Calls through m_api
// carry the administrator's token; tests that also act as the owner open a second client with the
// token from m_owner. Routes under /_test set up credits, deposits, requests and log entries,
// which the tests then handle through the ordinary routes. Within a test the order matters, since
// later figures rest on the earlier calls.
class TestServerAdmin : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test calls this before every test function and again before every row of a data-driven
    // one. A failed check here keeps that test's body from running.
    void init();
    void adminComesFromTheFlag();
    // Qt Test pairs a function with the one of the same name ending in _data, which fills the rows
    // that QFETCH reads.
    void settingValues_data();
    void settingValues();
    void suspensionEndsSessionsUntilReactivated();
    void viewingAsAUserGivesThatUsersOwnSession();
    void viewingRefusals();
    void aViewingSessionChangesNothingAndIsLogged_data();
    void aViewingSessionChangesNothingAndIsLogged();
    void activityIsPagedNewestFirst();
    void landingTextsFallBackToDefault();
    void accessRequestsMoveAndGo();
    void ownersWithdrawalsAreSettledFromTheWallet();
    void depositsShowTheOwnersReceivingAccount();
    void onlyReleasedDepositsArePaidOutOnce();

  private:
    std::unique_ptr<ServerFixture> m_server;
    std::unique_ptr<ApiClient> m_api; // the administrator's
    Session m_admin;
    // The owner's session from registration. Suspending the owner makes both its tokens useless,
    // so a test that does so has to sign in afresh afterwards.
    Session m_owner;
};

void TestServerAdmin::init() {
    ServerConfig config = ServerFixture::defaultConfig();
    config.platformAdmins = {QStringLiteral("pilote@x.ci")};
    m_server = std::make_unique<ServerFixture>(config);
    QVERIFY2(m_server->started(), qPrintable(m_server->errorString()));
    m_api = m_server->newClient();
    // Both accounts register through m_api while it still has no token. The owner's password and
    // name are spelled out because later tests sign in with the one and look for the other.
    m_owner = registerAccount(*m_api, "patron@x.ci", "motdepasse1", "Koffi");
    m_admin = registerAccount(*m_api, "Pilote@X.ci");
    QVERIFY(m_owner.ok() && m_admin.ok());
    // From here on, whatever goes through m_api is done as the administrator.
    m_api->bearer = m_admin.accessToken;
}

void TestServerAdmin::adminComesFromTheFlag() {
    QCOMPARE(m_api->get("/admin/overview").status, 200);
    // A separate client, so that the owner's token never replaces the administrator's in m_api.
    auto owner = m_server->newClient();
    owner->bearer = m_owner.accessToken;
    QCOMPARE(owner->get("/admin/overview").status, 403);
    // The test route makes one too, kept in the database.
    QCOMPARE(m_api->post("/_test/admin/platform-admin", QJsonObject{{"email", "patron@x.ci"}}).status, 200);
    // The token is the same one that got 403 above, with no new sign-in between. The right is
    // therefore looked up when the call is made, not fixed when the session was opened.
    QCOMPARE(owner->get("/admin/overview").status, 200);
    // "patron" is part of the owner's address and not of the administrator's, so exactly one
    // account may come back.
    const QJsonArray found = m_api->get("/admin/users?q=patron").array();
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().toObject().value("isPlatformAdmin"), QJsonValue(true));
}

void TestServerAdmin::settingValues_data() {
    QTest::addColumn<QString>("key");
    // A QJsonValue rather than a string, so that a row can send a real boolean beside the texts
    // "1" and "true".
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<int>("status");
    QTest::newRow("switch on") << "acomptesPaused" << QJsonValue("1") << 200;
    QTest::newRow("switch as a boolean") << "acomptesPaused" << QJsonValue(true) << 400;
    QTest::newRow("switch as true text") << "acomptesPaused" << QJsonValue("true") << 400;
    // Values travel as text even for numbers. The rows take 12 and refuse 101, 12.5 and an empty
    // text, which marks out whole numbers no higher than 100.
    QTest::newRow("rate") << "commissionPct" << QJsonValue("12") << 200;
    QTest::newRow("rate above 100") << "commissionPct" << QJsonValue("101") << 400;
    QTest::newRow("rate with a decimal") << "commissionPct" << QJsonValue("12.5") << 400;
    QTest::newRow("rate emptied") << "commissionPct" << QJsonValue("") << 400;
    QTest::newRow("unknown key") << "nope" << QJsonValue("1") << 404;
}

void TestServerAdmin::settingValues() {
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(int, status);
    const ApiReply reply = m_api->sendJson("PATCH", "/admin/settings/" + key, QJsonObject{{"value", value}});
    QCOMPARE(reply.status, status);
    // Reads the settings back, because a status alone does not show what was stored. The unknown
    // key matches no item, so for that row the status is the whole check.
    for (const QJsonValue &item : m_api->get("/admin/settings").array()) {
        const QJsonObject setting = item.toObject();
        // One comparison serves both outcomes: after a 200 the stored value must equal the one
        // sent, and after a refusal it must differ. For "101", equality would mean the rejected
        // rate had been saved all the same.
        if (setting.value("key").toString() == key)
            QCOMPARE(setting.value("value") == value, status == 200);
    }
}

void TestServerAdmin::suspensionEndsSessionsUntilReactivated() {
    const QString id = m_owner.user.value("id").toString();
    auto owner = m_server->newClient();
    owner->bearer = m_owner.accessToken;
    ApiReply reply =
        m_api->sendJson("PATCH", "/admin/users/" + id + "/active", QJsonObject{{"active", false}});
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.object().value("isActive"), QJsonValue(false));
    // Neither token outlives the suspension: the access token is refused at once, and the refresh
    // token cannot be traded for a new one.
    QCOMPARE(owner->get("/auth/me").status, 401);
    QCOMPARE(owner->post("/auth/refresh", QJsonObject{{"refreshToken", m_owner.refreshToken}}).status, 401);
    const QJsonObject login{{"login", "patron@x.ci"}, {"password", "motdepasse1"}};
    // The password is right, so the answer is 403 and not 401: the person is known but the account
    // is closed.
    QCOMPARE(owner->post("/auth/app-login", login).status, 403);

    reply = m_api->sendJson("PATCH", "/admin/users/" + id + "/active", QJsonObject{{"active", true}});
    QCOMPARE(reply.object().value("isActive"), QJsonValue(true));
    // The same login object as above, so the reactivation alone accounts for the change from 403
    // to 200.
    QCOMPARE(owner->post("/auth/app-login", login).status, 200);
    // An administrator cannot lock itself out.
    QCOMPARE(m_api
                 ->sendJson("PATCH", "/admin/users/" + m_admin.user.value("id").toString() + "/active",
                            QJsonObject{{"active", false}})
                 .status,
             409);
}

void TestServerAdmin::viewingAsAUserGivesThatUsersOwnSession() {
    const QString id = m_owner.user.value("id").toString();
    const ApiReply grant = m_api->send("POST", "/admin/impersonate/" + id);
    QCOMPARE(grant.status, 200);
    QCOMPARE(grant.object().value("target").toObject().value("name").toString(), QStringLiteral("Koffi"));
    auto viewer = m_server->newClient();
    // The viewer gets nothing but the granted token; the administrator's own never reaches this
    // client.
    viewer->bearer = grant.object().value("accessToken").toString();
    QCOMPARE(viewer->get("/auth/me").object().value("id").toString(), id);
    // Renewed with the viewed user's own refresh token: still that user.
    const ApiReply renewed =
        viewer->post("/auth/refresh", QJsonObject{{"refreshToken", grant.object().value("refreshToken")}});
    QCOMPARE(renewed.status, 200);
    viewer->bearer = renewed.object().value("accessToken").toString();
    QCOMPARE(viewer->get("/auth/me").object().value("id").toString(), id);
    // ... and the user sees no console.
    QCOMPARE(viewer->get("/admin/overview").status, 403);
    // The log says who looked.
    const QJsonObject entry = m_api->get("/admin/activity?limit=1").array().first().toObject();
    QCOMPARE(entry.value("action").toString(), QStringLiteral("ADMIN_IMPERSONATE"));
    // The entry's user is the administrator, not the person viewed. The address comes back in
    // lower case although it was registered with capitals.
    QCOMPARE(entry.value("user").toObject().value("email").toString(), QStringLiteral("pilote@x.ci"));
}

void TestServerAdmin::viewingRefusals() {
    // Viewing oneself is a conflict (409), while an id that matches no account is simply not found
    // (404).
    QCOMPARE(m_api->send("POST", "/admin/impersonate/" + m_admin.user.value("id").toString()).status, 409);
    QCOMPARE(m_api->send("POST", "/admin/impersonate/inconnu").status, 404);
    const QString id = m_owner.user.value("id").toString();
    // Suspended last, because the refusal checked next depends on it: an inactive account cannot
    // be viewed.
    m_api->sendJson("PATCH", "/admin/users/" + id + "/active", QJsonObject{{"active", false}});
    QCOMPARE(m_api->send("POST", "/admin/impersonate/" + id).status, 409);
}

// What the administrator tried as the owner: the receiving account, a
// withdrawal, the sign-in e-mail, a manager. Each is refused, the owner's
// records stay as they were, and the log names the administrator and the
// owner; a renewed viewing session is still one. Ending the view is allowed.
void TestServerAdmin::aViewingSessionChangesNothingAndIsLogged_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("body");
    // When true, the write is tried with a token obtained through the refresh route, to show that
    // renewing does not turn a view into a full session.
    QTest::addColumn<bool>("renewed");
    QTest::newRow("receiving account")
        << QByteArray("PUT") << "/organization/payout"
        << QJsonObject{{"payoutMethod", "WAVE"}, {"payoutNumber", "0700000000"}} << false;
    // Nothing has been credited in this test, yet the expected answer is still the view's own 403
    // and not one about the balance.
    QTest::newRow("withdrawal") << QByteArray("POST") << "/vovad/wallet/payout" << QJsonObject() << false;
    QTest::newRow("sign-in e-mail") << QByteArray("PUT") << "/users/me/profile"
                                    << QJsonObject{{"email", "pirate@x.ci"}} << false;
    QTest::newRow("new manager, once renewed") << QByteArray("POST") << "/vovad/equipe/invitations"
                                               << QJsonObject{{"nom", "Yao"}, {"role", "manager"}} << true;
    // The current password given is the right one, so a refusal cannot be put down to a wrong
    // password.
    QTest::newRow("password") << QByteArray("POST") << "/auth/change-password"
                              << QJsonObject{{"currentPassword", "motdepasse1"}, {"newPassword", "pirate123"}}
                              << false;
}

void TestServerAdmin::aViewingSessionChangesNothingAndIsLogged() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QJsonObject, body);
    QFETCH(bool, renewed);
    const QString id = m_owner.user.value("id").toString();
    auto owner = m_server->newClient();
    owner->bearer = m_owner.accessToken;
    // Picks the record the write would have altered: the account for the e-mail row, the receiving
    // account for the others. Team and password changes would not show in either, so they get
    // their own checks below.
    const QString ownRecord = path == "/users/me/profile" ? "/auth/me" : "/organization/payout";
    // Read before the view is opened, and compared as a whole object after the refusal, so that a
    // change to any field would show.
    const QJsonObject before = owner->get(ownRecord).object();

    const QJsonObject grant = m_api->send("POST", "/admin/impersonate/" + id).object();
    auto viewer = m_server->newClient();
    viewer->bearer = grant.value("accessToken").toString();
    if (renewed) {
        const ApiReply again =
            viewer->post("/auth/refresh", QJsonObject{{"refreshToken", grant.value("refreshToken")}});
        QCOMPARE(again.status, 200);
        viewer->bearer = again.object().value("accessToken").toString();
    }
    // The read succeeds with the same token, which proves the session is valid. The 403 that
    // follows is then about writing, not about a bad token.
    QCOMPARE(viewer->get("/organization/payout").status, 200); // what the owner sees

    const ApiReply refused = viewer->sendJson(method, path, body);
    QCOMPARE(refused.status, 403);
    // The code sets this refusal apart from any other 403, such as the one given to users without
    // console rights.
    QCOMPARE(refused.errorCode(), QStringLiteral("VIEW_ONLY"));
    QVERIFY(refused.errorMessage().contains("Voir comme"));
    QCOMPARE(owner->get(ownRecord).object(), before);
    // Covers the invitation row: the team list must still be empty. It runs for the other rows
    // too, where it holds just as well.
    QCOMPARE(owner->get("/vovad/equipe").array().size(), 0);

    const QJsonObject entry = m_api->get("/admin/activity?limit=1").array().first().toObject();
    QCOMPARE(entry.value("action").toString(), QStringLiteral("ADMIN_VIEW_WRITE_REFUSED"));
    QCOMPARE(entry.value("user").toObject().value("email").toString(), QStringLiteral("pilote@x.ci"));
    // Two people appear in one entry: "user" is the administrator who acted, "entityId" the owner
    // who was being viewed.
    QCOMPARE(entry.value("entityId").toString(), id);
    // The log keeps the attempted call with its full path. For the first row that is "PUT
    // /api/v1/organization/payout", though the tests write paths without the prefix.
    QCOMPARE(entry.value("entityType").toString(), QString::fromLatin1(method) + " /api/v1" + path);
    // The entry is filed under the owner's organisation, not the administrator's.
    QCOMPARE(entry.value("organizationId"),
             owner->get("/auth/me").object().value("organization").toObject().value("id"));
    // The old address and old password still sign in, which covers the e-mail and password rows at
    // once.
    QCOMPARE(
        owner->post("/auth/app-login", QJsonObject{{"login", "patron@x.ci"}, {"password", "motdepasse1"}})
            .status,
        200);

    // The view ends itself; the owner's own session goes on.
    QCOMPARE(viewer->post("/auth/logout", QJsonObject()).status, 200);
    QCOMPARE(viewer->get("/auth/me").status, 401);
    QCOMPARE(owner->get("/auth/me").status, 200);
}

void TestServerAdmin::activityIsPagedNewestFirst() {
    auto owner = m_server->newClient();
    owner->bearer = m_owner.accessToken;
    // 205 is five more than the largest page, so a second page is needed. The call is made as the
    // owner, which puts the entries in the owner's organisation, numbered 0 to 204 in entityId.
    QCOMPARE(owner->post("/_test/admin/activity", QJsonObject{{"count", 205}}).status, 201);
    const QString org =
        owner->get("/auth/me").object().value("organization").toObject().value("id").toString();

    const QJsonArray byDefault = m_api->get("/admin/activity?orgId=" + org).array();
    QCOMPARE(byDefault.size(), 50);
    const QJsonArray first = m_api->get("/admin/activity?orgId=" + org + "&limit=500").array();
    QCOMPARE(first.size(), 200); // never more than 200 at once
    // Newest first: this page runs from 204 down to 5, which leaves 4 to 0 for the next.
    QCOMPARE(first.first().toObject().value("entityId").toString(), QStringLiteral("204"));
    // The id of the oldest entry on the page is the cursor. "before" leaves that entry out,
    // otherwise it would open the next page again.
    const QString last = first.last().toObject().value("id").toString();
    const QJsonArray rest = m_api->get("/admin/activity?orgId=" + org + "&limit=200&before=" + last).array();
    // The 5 older entries and the organisation's creation, nothing twice.
    QCOMPARE(rest.size(), 6);
    QCOMPARE(rest.first().toObject().value("entityId").toString(), QStringLiteral("4"));
    QCOMPARE(rest.last().toObject().value("action").toString(), QStringLiteral("CREATE"));
    // The whole platform's log also holds the administrator's organisation.
    QVERIFY(m_api->get("/admin/activity?limit=200&before=" + last).array().size() > 6);
    // Too large a limit is lowered to 200, but zero is refused outright.
    QCOMPARE(m_api->get("/admin/activity?limit=0").status, 400);
}

void TestServerAdmin::landingTextsFallBackToDefault() {
    ApiReply reply = m_api->sendJson("PUT", "/admin/landing",
                                     QJsonObject{{"content", QJsonObject{{"heroTitle", "  Bonjour  "}}}});
    QCOMPARE(reply.status, 200);
    // Gives a marker for a missing key, so that a text which is present but empty cannot be
    // mistaken for one that is not listed.
    const auto valueOf = [](const QJsonArray &items, const QString &key) {
        for (const QJsonValue &item : items)
            if (item.toObject().value("key").toString() == key)
                return item.toObject().value("value").toString();
        return QStringLiteral("<absent>");
    };
    // The spaces around the text sent are trimmed before it is stored.
    QCOMPARE(valueOf(reply.array(), "heroTitle"), QStringLiteral("Bonjour"));
    reply =
        m_api->sendJson("PUT", "/admin/landing", QJsonObject{{"content", QJsonObject{{"heroTitle", ""}}}});
    // QString() compares equal to an empty text but not to "<absent>", so the key must still be
    // listed, with its value cleared.
    QCOMPARE(valueOf(m_api->get("/admin/landing").array(), "heroTitle"), QString());
    // A bad entry changes nothing, the good ones beside it included.
    reply = m_api->sendJson("PUT", "/admin/landing",
                            QJsonObject{{"content", QJsonObject{{"heroTitle", "X"}, {"inconnu", "Y"}}}});
    QCOMPARE(reply.status, 400);
    // The text was empty before the refused call, so an "X" here would mean the valid half had
    // been saved.
    QCOMPARE(valueOf(m_api->get("/admin/landing").array(), "heroTitle"), QString());
}

void TestServerAdmin::accessRequestsMoveAndGo() {
    const QString id = m_api->post("/_test/admin/access-requests", QJsonObject{{"name", "Awa"}})
                           .object()
                           .value("id")
                           .toString();
    QJsonObject list = m_api->get("/admin/beta-access").object();
    QCOMPARE(list.value("pending").toInt(), 1);
    // The switch starts off, which gives the change to true further down something to prove.
    QCOMPARE(list.value("settings").toObject().value("enabled"), QJsonValue(false));
    QCOMPARE(m_api->sendJson("PATCH", "/admin/beta-access/" + id, QJsonObject{{"status", "added"}}).status,
             200);
    // An unknown status is refused and the request stays as it was, so the pending count below is
    // still 0 after the move to "added".
    QCOMPARE(m_api->sendJson("PATCH", "/admin/beta-access/" + id, QJsonObject{{"status", "perdu"}}).status,
             400);
    // "settings" stands where a request's id would, and must reach the switch instead of being
    // looked up as a request.
    QCOMPARE(m_api->sendJson("PATCH", "/admin/beta-access/settings", QJsonObject{{"enabled", true}}).status,
             200);
    list = m_api->get("/admin/beta-access").object();
    QCOMPARE(list.value("pending").toInt(), 0);
    QCOMPARE(list.value("settings").toObject().value("enabled"), QJsonValue(true));
    QCOMPARE(m_api->send("DELETE", "/admin/beta-access/" + id).status, 200);
    // The second delete finds nothing, which shows that the first one really removed the request.
    QCOMPARE(m_api->send("DELETE", "/admin/beta-access/" + id).status, 404);
    QVERIFY(m_api->get("/admin/beta-access").object().value("items").toArray().isEmpty());
}

// The withdrawals the owners ask from their wallets are the ones the
// administrator settles: paid, the money stays taken; failed, the owner's
// available balance gets it back. One made from test credits is paid only as
// a simulation.
void TestServerAdmin::ownersWithdrawalsAreSettledFromTheWallet() {
    auto owner = m_server->newClient();
    owner->bearer = m_owner.accessToken;
    // Asks the server again at each call, so it gives the balance of that moment and can be used
    // between steps.
    const auto available = [&owner] {
        return owner->get("/vovad/wallet").object().value("soldeDisponible").toDouble();
    };
    // Set before any withdrawal is asked, since the administrator's list is expected to show this
    // method and number.
    QCOMPARE(owner
                 ->sendJson("PUT", "/organization/payout",
                            QJsonObject{{"payoutMethod", "WAVE"}, {"payoutNumber", "0708091011"}})
                 .status,
             200);
    QCOMPARE(owner->post("/vovad/wallet/simulate-credit", QJsonObject{{"montant", 20000}}).status, 201);
    // With no amount given, the whole balance is withdrawn. Doing it before the real credit
    // arrives keeps test money and real money in separate withdrawals, hence the two modes.
    const ApiReply simulatedAsk = owner->post("/vovad/wallet/payout", QJsonObject());
    QCOMPARE(simulatedAsk.object().value("mode").toString(), QStringLiteral("SIMULATION"));
    QCOMPARE(owner->post("/_test/wallet/credit", QJsonObject{{"montant", 15000}}).status, 201);
    const ApiReply realAsk = owner->post("/vovad/wallet/payout", QJsonObject{{"montant", 10000}});
    QCOMPARE(realAsk.object().value("mode").toString(), QStringLiteral("REEL"));
    const QString simulated = simulatedAsk.object().value("id").toString();
    const QString real = realAsk.object().value("id").toString();
    // The 20000 of test credit is all gone, and 10000 of the 15000 real credit is taken as soon as
    // it is asked: 5000 is left.
    QCOMPARE(available(), 5000.0);

    // Both show in the administrator's list, oldest first, as the owner asked them.
    QJsonArray list = m_api->get("/vovad/wallet/admin/payouts").array();
    QCOMPARE(list.size(), 2);
    const QJsonObject first = list.first().toObject();
    QCOMPARE(first.value("id").toString(), simulated);
    QCOMPARE(first.value("montant").toInt(), 19000); // less the 5 % commission
    QCOMPARE(first.value("method").toString(), QStringLiteral("WAVE"));
    QCOMPARE(first.value("number").toString(), QStringLiteral("0708091011"));
    QCOMPARE(list.last().toObject().value("id").toString(), real);
    // Both withdrawals are still waiting: 19000 + 10000 = 29000.
    QCOMPARE(m_api->get("/vovad/wallet/admin/overview").object().value("retraitsEnAttente").toInt(), 29000);

    const QString paid = "/vovad/wallet/admin/payouts/" + simulated + "/paid";
    // A simulated withdrawal needs the "simulation" flag to be marked paid. Without it the call is
    // a conflict, so test money cannot pass for a real transfer.
    ApiReply reply = m_api->sendJson("PATCH", paid, QJsonObject{{"ref", "OM-1"}});
    QCOMPARE(reply.status, 409);
    QCOMPARE(reply.errorCode(), QStringLiteral("SIMULATED_PAYOUT"));
    // A transfer's reference is one line of text.
    reply =
        m_api->sendJson("PATCH", paid, QJsonObject{{"simulation", true}, {"ref", QStringLiteral("OM-1\n2")}});
    // The flag is right this time and the line break alone causes the refusal. The withdrawal
    // stays unsettled, or the next call could not succeed.
    QCOMPARE(reply.status, 400);
    QCOMPARE(m_api->sendJson("PATCH", paid, QJsonObject{{"simulation", true}}).status, 200);
    // Settled once: a second answer, or the other outcome, is refused.
    QCOMPARE(m_api->sendJson("PATCH", "/vovad/wallet/admin/payouts/" + simulated + "/failed", QJsonObject{})
                 .status,
             409);
    QCOMPARE(available(), 5000.0); // paid: stays taken

    // The reason ends in a NUL character, which is refused. As with the line break tried next, the
    // withdrawal is left waiting.
    reply = m_api->sendJson("PATCH", "/vovad/wallet/admin/payouts/" + real + "/failed",
                            QJsonObject{{"reason", QStringLiteral("Numéro invalide\u0000")}});
    QCOMPARE(reply.status, 400);
    // The reason is one line, as the administrator's field takes it.
    reply = m_api->sendJson("PATCH", "/vovad/wallet/admin/payouts/" + real + "/failed",
                            QJsonObject{{"reason", "Numéro invalide :\nle client doit rappeler"}});
    QCOMPARE(reply.status, 400);
    reply = m_api->sendJson("PATCH", "/vovad/wallet/admin/payouts/" + real + "/failed",
                            QJsonObject{{"reason", "Numéro invalide : le client doit rappeler"}});
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.object().value("status").toString(), QStringLiteral("ECHOUE"));
    // 5000 that was left plus the 10000 given back.
    QCOMPARE(available(), 15000.0); // failed: given back
    QCOMPARE(m_api->sendJson("PATCH", "/vovad/wallet/admin/payouts/" + real + "/paid", QJsonObject{}).status,
             409);

    // The owner's movements: none is left waiting.
    const QJsonArray entries = owner->get("/vovad/wallet").object().value("entries").toArray();
    // Two credits, two withdrawals and the return of the failed one make five. The return is a
    // movement of its own and comes first, with its net of 10000.
    QCOMPARE(entries.size(), 5);
    for (const QJsonValue &entry : entries)
        QVERIFY(entry.toObject().value("statut").toString() != u"EN_ATTENTE");
    QCOMPARE(entries.first().toObject().value("net").toDouble(), 10000.0);

    QVERIFY(m_api->get("/vovad/wallet/admin/payouts").array().isEmpty());
    const QJsonObject overview = m_api->get("/vovad/wallet/admin/overview").object();
    QCOMPARE(overview.value("retraitsEnAttente").toInt(), 0);
    QCOMPARE(overview.value("totalReverse").toInt(), 0); // test credits paid nobody, the real one failed

    // The money given back is withdrawn again, and paid for real this time.
    const QString again = owner->post("/vovad/wallet/payout", QJsonObject()).object().value("id").toString();
    QCOMPARE(m_api->sendJson("PATCH", "/vovad/wallet/admin/payouts/" + again + "/paid", QJsonObject{}).status,
             200);
    // Again no amount was given, so the full 15000 leaves: the 5000 never withdrawn and the 10000
    // returned.
    QCOMPARE(available(), 0.0);
    QCOMPARE(m_api->get("/vovad/wallet/admin/overview").object().value("totalReverse").toInt(), 15000);
}

void TestServerAdmin::onlyReleasedDepositsArePaidOutOnce() {
    auto owner = m_server->newClient();
    owner->bearer = m_owner.accessToken;
    // Created without a status, this deposit is not released, and the attempt to pay it out below
    // must fail.
    const QString held = owner->post("/_test/booking-links/deposits", QJsonObject{{"amount", 10000}})
                             .object()
                             .value("id")
                             .toString();
    const QString released =
        owner->post("/_test/booking-links/deposits", QJsonObject{{"amount", 25000}, {"status", "RELEASED"}})
            .object()
            .value("id")
            .toString();
    const QString base = "/vovad/booking-links/admin/reversements/";
    QCOMPARE(m_api->sendJson("PATCH", base + held + "/mark-paid", QJsonObject{}).status, 409);
    QCOMPARE(m_api->sendJson("PATCH", base + released + "/mark-paid", QJsonObject{}).status, 200);
    // Paying the same deposit a second time is a conflict, so the total at the end counts its
    // 25000 once.
    QCOMPARE(m_api->sendJson("PATCH", base + released + "/mark-paid", QJsonObject{}).status, 409);
    const QJsonArray all = m_api->get("/vovad/booking-links/admin/reversements").array();
    QCOMPARE(all.size(), 2);
    // Checks both deposits in one comparison: paidOut must be true for the released one and false
    // for the held one, whatever their order.
    for (const QJsonValue &v : all)
        QCOMPARE(v.toObject().value("paidOut").toBool(), v.toObject().value("id").toString() == released);
    QCOMPARE(all.first().toObject().value("ownerNom").toString(), QStringLiteral("Koffi"));
    // Deposits paid out add to the same total as wallet withdrawals, here for their full amount;
    // the held 10000 is not in it.
    QCOMPARE(m_api->get("/vovad/wallet/admin/overview").object().value("totalReverse").toInt(), 25000);
}

// The administrator pays a deposit out to the receiving account the owner
// set for the wallet; an owner who set none shows none.
void TestServerAdmin::depositsShowTheOwnersReceivingAccount() {
    auto owner = m_server->newClient();
    owner->bearer = m_owner.accessToken;
    QCOMPARE(owner
                 ->sendJson("PUT", "/organization/payout",
                            QJsonObject{{"payoutMethod", "ORANGE_MONEY"}, {"payoutNumber", "0102030405"}})
                 .status,
             200);
    owner->post("/_test/booking-links/deposits", QJsonObject{{"amount", 10000}, {"status", "RELEASED"}});
    auto other = m_server->newClient();
    // The second owner registers through its own client and sets no receiving account.
    other->bearer = registerAccount(*other, "maquis@x.ci", "motdepasse1", "Awa").accessToken;
    other->post("/_test/booking-links/deposits", QJsonObject{{"amount", 5000}, {"status", "RELEASED"}});

    const QJsonArray all = m_api->get("/vovad/booking-links/admin/reversements").array();
    QCOMPARE(all.size(), 2);
    // Keyed by owner name so that the test does not depend on the list's order. This works because
    // the two names differ and each has one deposit.
    QHash<QString, QJsonObject> byOwner;
    for (const QJsonValue &v : all)
        byOwner.insert(v.toObject().value("ownerNom").toString(), v.toObject());
    QCOMPARE(byOwner.value("Koffi").value("payoutMethod").toString(), QStringLiteral("ORANGE_MONEY"));
    QCOMPARE(byOwner.value("Koffi").value("payoutNumber").toString(), QStringLiteral("0102030405"));
    QVERIFY(byOwner.contains("Awa"));
    // isNull() is false for a missing field, so both fields must be present in the JSON and hold
    // null.
    QVERIFY(byOwner.value("Awa").value("payoutMethod").isNull());
    QVERIFY(byOwner.value("Awa").value("payoutNumber").isNull());
}

// Runs the tests with a core application and no display. The .moc file is included below because a
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestServerAdmin)
#include "tst_server_admin.moc"
