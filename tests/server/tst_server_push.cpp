// Push messaging over our own WebSocket stream: registering device tokens,
// who receives which message, refusing unknown devices, the test message, and
// the bound on what a device may send up the stream.
#include "testsupport.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <QWebSocket>

using namespace zelka::server;
using namespace zelka::server::test;

namespace {

// One device holding the stream open, with the frames it received.
struct Device {
    std::unique_ptr<QWebSocket> socket = std::make_unique<QWebSocket>();
    // Frames that parsed as JSON objects, in order of arrival.
    QList<QJsonObject> messages;
    // Frames that were anything else, kept as received so that a test can require this list to be
    // empty.
    QStringList nonObjects;

    Device() {
        // The lambda captures this, so a Device must stay where it was built. The tests keep each
        // one as a local variable and pass pointers to it.
        QObject::connect(socket.get(), &QWebSocket::textMessageReceived, [this](const QString &text) {
            const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
            if (doc.isObject())
                messages.append(doc.object());
            else
                nonObjects.append(text);
        });
    }

    // True once the server kept the connection; false when it closed it.
    bool open(const QUrl &base, const QString &path, const QString &token) {
        // The stream lives on the same host and port as the HTTP API; only the scheme and the path
        // are replaced.
        QUrl url(base);
        url.setScheme(QStringLiteral("ws"));
        url.setPath(path);
        QUrlQuery query;
        // A null token leaves the parameter out, while an empty one is sent as "deviceToken=".
        // Testing isEmpty here would merge the "no token" and "empty token" rows of
        // refusedConnections.
        if (!token.isNull())
            query.addQueryItem(QStringLiteral("deviceToken"), token);
        url.setQuery(query);
        // Has to exist before open, or an early disconnect would be missed.
        QSignalSpy closed(socket.get(), &QWebSocket::disconnected);
        socket->open(url);
        // Waits for either outcome, so a connection that fails at once does not use up the whole
        // deadline.
        if (!QTest::qWaitFor(
                [&] { return socket->state() == QAbstractSocket::ConnectedState || closed.size(); },
                deadline(10000)))
            return false;
        // A refused device is closed right after the handshake: give the
        // close frame the time to arrive before calling the connection kept.
        // A kept one is proven by a round trip below instead of a delay.
        if (!closed.isEmpty())
            return false;
        QSignalSpy pong(socket.get(), &QWebSocket::pong);
        socket->ping();
        // Frames arrive in the order sent, so a close that the server issued before its pong is
        // seen first. The result is dropped because the next line reads the state itself.
        static_cast<void>(QTest::qWaitFor([&] { return pong.size() || closed.size(); }, deadline(10000)));
        return closed.isEmpty() && socket->state() == QAbstractSocket::ConnectedState;
    }

    // Runs the event loop until at least this many messages are there, and returns at once if they
    // already are. More may have come, so a test that needs an exact number compares the size as
    // well.
    bool waitForMessages(int count) {
        return QTest::qWaitFor([&] { return messages.size() >= count; }, deadline(10000));
    }
};

const QString kStream = QStringLiteral("/api/v1/notifications/stream");

} // namespace

class TestServerPush : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void registeredDeviceReceivesItsAccountsMessages();
    void refusedConnections_data();
    void refusedConnections();
    void tokenFollowsTheLatestAccount();
    void testMessageReachesEveryOpenDevice();
    void registrationRules_data();
    void registrationRules();
    void pushRouteNeedsAKnownAccount();
    void removedMemberLosesTheStream();
    void aDeviceMessagePastItsBoundClosesTheStream_data();
    void aDeviceMessagePastItsBoundClosesTheStream();

  private:
    bool registerToken(const QString &accessToken, const QString &token);
    int push(const QJsonObject &target, const QJsonObject &message);

    // Declared before m_api, so at destruction the client goes first and the server after it.
    std::unique_ptr<ServerFixture> m_server;
    std::unique_ptr<ApiClient> m_api;
    Session m_owner;
};

// Builds a new server, client and owner account before every test function and data row, so tests
// set up the device tokens they need themselves.
void TestServerPush::init() {
    m_server = std::make_unique<ServerFixture>();
    QVERIFY2(m_server->started(), qPrintable(m_server->errorString()));
    m_api = m_server->newClient();
    m_owner = registerAccount(*m_api, "patron@x.ci");
    QVERIFY(m_owner.ok());
}

bool TestServerPush::registerToken(const QString &accessToken, const QString &token) {
    // The bearer is set for this one call and cleared after it, so the calls that follow are not
    // signed in by accident. A test that needs a session sets it again.
    m_api->bearer = accessToken;
    const ApiReply reply =
        m_api->post("/notifications/device-token",
                    QJsonObject{{"token", token}, {"app", "vovad"}, {"platform", "linux"}});
    m_api->bearer.clear();
    return reply.status == 200 && reply.object().isEmpty();
}

// The target holds "email" or "accountId", and the message is added beside it. Returns how many
// streams the message went to, or the negated HTTP status on failure: 0 means the account is known
// but nothing is connected, -404 that the account is unknown.
int TestServerPush::push(const QJsonObject &target, const QJsonObject &message) {
    QJsonObject body = target;
    body.insert("message", message);
    const ApiReply reply = m_api->post("/_test/push", body);
    return reply.status == 200 ? reply.object().value("sent").toInt() : -reply.status;
}

void TestServerPush::registeredDeviceReceivesItsAccountsMessages() {
    QVERIFY(registerToken(m_owner.accessToken, "appareil-1"));
    Device device;
    QVERIFY(device.open(m_server->baseUrl(), kStream, "appareil-1"));

    // The data mixes text, a boolean and a number on purpose: values there are delivered as text,
    // so true arrives as "true" and 7 as "7". The notification part comes through unchanged.
    const QJsonObject message{
        {"notification", QJsonObject{{"title", "Nouvelle demande"}, {"body", "Mariage samedi"}}},
        {"data",
         QJsonObject{{"type", "marketplace_vovad"}, {"reservationId", "r2"}, {"ring", true}, {"id", 7}}}};
    // The account was registered in lower case, so this also shows that the email is matched
    // whatever its case.
    QCOMPARE(push(QJsonObject{{"email", "PATRON@x.ci"}}, message), 1);
    QVERIFY(device.waitForMessages(1));
    const QJsonObject got = device.messages.first();
    QVERIFY(!got.value("messageId").toString().isEmpty());
    QCOMPARE(got.value("notification"), message.value("notification"));
    QCOMPARE(
        got.value("data").toObject(),
        (QJsonObject{{"type", "marketplace_vovad"}, {"reservationId", "r2"}, {"ring", "true"}, {"id", "7"}}));

    // By account id too; another account's messages never arrive.
    const Session other = registerAccount(*m_api, "autre@x.ci");
    // The other account exists but has no device, hence 0 and not -404.
    QCOMPARE(push(QJsonObject{{"accountId", other.user.value("id")}}, message), 0);
    QCOMPARE(push(QJsonObject{{"accountId", m_owner.user.value("id")}},
                  QJsonObject{{"data", QJsonObject{{"type", "dispute"}}}}),
             1);
    QVERIFY(device.waitForMessages(2));
    // The exact count matters, as waitForMessages accepts more: two messages mean that nothing
    // meant for the other account got in between.
    QCOMPARE(device.messages.size(), 2);
    QCOMPARE(device.messages[1].value("data").toObject().value("type").toString(), QStringLiteral("dispute"));
    QVERIFY(device.nonObjects.isEmpty());

    // A device that hung up no longer counts.
    device.socket->close();
    // The server may learn of the hang-up a little later, so the macro repeats the whole push
    // until it reports 0.
    QTRY_COMPARE(push(QJsonObject{{"email", "patron@x.ci"}}, message), 0);
}

void TestServerPush::refusedConnections_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("token");
    QTest::newRow("unknown token") << kStream << "jamais-vu";
    // A null string, which open turns into a URL without the parameter; the next row sends the
    // parameter empty.
    QTest::newRow("no token") << kStream << QString();
    QTest::newRow("empty token") << kStream << "";
    // This row and the next use a token that the test registers first, so the path alone is the
    // reason for the refusal.
    QTest::newRow("other path") << "/api/v1/notifications/autre"
                                << "appareil-1";
    QTest::newRow("api root") << "/"
                              << "appareil-1";
}

void TestServerPush::refusedConnections() {
    QFETCH(QString, path);
    QFETCH(QString, token);
    QVERIFY(registerToken(m_owner.accessToken, "appareil-1"));
    Device device;
    QVERIFY(!device.open(m_server->baseUrl(), path, token));
    // The refusal comes as a WebSocket close code (1008), after the handshake, and not as an HTTP
    // status.
    QCOMPARE(device.socket->closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
}

void TestServerPush::tokenFollowsTheLatestAccount() {
    QVERIFY(registerToken(m_owner.accessToken, "tablette"));
    Device device;
    QVERIFY(device.open(m_server->baseUrl(), kStream, "tablette"));
    // The tablet is handed to a waiter, who signs in on it.
    const Session waiter = inviteAndJoin(*m_api, m_owner.accessToken, "serveur");
    QVERIFY(waiter.ok());
    // Registering the same token again moves it to the waiter while the stream stays open. The
    // device does not reconnect, yet the next messages already follow the new account.
    QVERIFY(registerToken(waiter.accessToken, "tablette"));

    const QJsonObject message{{"data", QJsonObject{{"type", "systeme"}}}};
    // The owner's only token has moved, so the message has nowhere to go: 0 here and 1 for the
    // waiter.
    QCOMPARE(push(QJsonObject{{"email", "patron@x.ci"}}, message), 0);
    QCOMPARE(push(QJsonObject{{"accountId", waiter.user.value("id")}}, message), 1);
    QVERIFY(device.waitForMessages(1));
}

void TestServerPush::testMessageReachesEveryOpenDevice() {
    QVERIFY(registerToken(m_owner.accessToken, "telephone"));
    QVERIFY(registerToken(m_owner.accessToken, "ordinateur"));
    // Registered but never connected, so it counts as a token and not as a stream.
    QVERIFY(registerToken(m_owner.accessToken, "eteint"));
    Device phone;
    Device computer;
    Device secondWindow; // the same device connected twice
    QVERIFY(phone.open(m_server->baseUrl(), kStream, "telephone"));
    QVERIFY(computer.open(m_server->baseUrl(), kStream, "ordinateur"));
    QVERIFY(secondWindow.open(m_server->baseUrl(), kStream, "ordinateur"));

    m_api->bearer = m_owner.accessToken;
    const ApiReply reply = m_api->post("/notifications/test", QJsonObject{});
    QCOMPARE(reply.status, 200);
    // Two different counts that both come to 3. "sent" is the open streams, one for the telephone
    // and two for the computer; "deviceTokens" is the registered tokens, including the one that is
    // switched off.
    QCOMPARE(reply.object().value("sent").toInt(), 3);
    QCOMPARE(reply.object().value("deviceTokens").toInt(), 3);
    QCOMPARE(reply.object().value("ok").toBool(), true);
    for (Device *device : {&phone, &computer, &secondWindow}) {
        QVERIFY(device->waitForMessages(1));
        const QJsonObject got = device->messages.first();
        QCOMPARE(got.value("notification").toObject(),
                 (QJsonObject{{"title", "Test Zelka Ridad"},
                              {"body", QStringLiteral("Les notifications fonctionnent ✓")}}));
        QCOMPARE(got.value("data").toObject(), (QJsonObject{{"type", "test"}}));
    }
    // One id is shared by all copies of a message, whichever device gets it.
    QCOMPARE(phone.messages.first().value("messageId"), computer.messages.first().value("messageId"));

    // The same call without a session must be refused.
    m_api->bearer.clear();
    QCOMPARE(m_api->post("/notifications/test", QJsonObject{}).status, 401);
}

void TestServerPush::registrationRules_data() {
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<int>("status");
    QTest::newRow("as the app sends it")
        << true << QJsonObject{{"token", "t"}, {"app", "vovad"}, {"platform", "android"}} << 200;
    QTest::newRow("nobody signed in") << false << QJsonObject{{"token", "t"}, {"app", "vovad"}} << 401;
    QTest::newRow("no token") << true << QJsonObject{{"app", "vovad"}} << 400;
    QTest::newRow("blank token") << true << QJsonObject{{"token", "  "}} << 400;
    QTest::newRow("token not text") << true << QJsonObject{{"token", 42}} << 400;
    // 5,000 characters is already past what the server accepts for a token.
    QTest::newRow("oversized token") << true << QJsonObject{{"token", QString(5000, u'x')}} << 400;
    // The platform is required, whereas the app may be left out, as the last row shows. An app
    // that is present must still be text.
    QTest::newRow("no platform") << true << QJsonObject{{"token", "t"}, {"app", "vovad"}} << 400;
    QTest::newRow("blank platform") << true << QJsonObject{{"token", "t"}, {"platform", " "}} << 400;
    QTest::newRow("platform not text") << true << QJsonObject{{"token", "t"}, {"platform", 7}} << 400;
    QTest::newRow("app not text") << true << QJsonObject{{"token", "t"}, {"app", 7}, {"platform", "linux"}}
                                  << 400;
    QTest::newRow("app left to its default")
        << true << QJsonObject{{"token", "t"}, {"platform", "linux"}} << 200;
}

void TestServerPush::registrationRules() {
    QFETCH(bool, signedIn);
    QFETCH(QJsonObject, body);
    QFETCH(int, status);
    // An empty bearer stands for nobody signed in.
    m_api->bearer = signedIn ? m_owner.accessToken : QString();
    QCOMPARE(m_api->post("/notifications/device-token", body).status, status);
}

void TestServerPush::pushRouteNeedsAKnownAccount() {
    // Empty data is enough for a message, so the 404 answers below come from the target.
    const QJsonObject message{{"data", QJsonObject{}}};
    QCOMPARE(push(QJsonObject{{"email", "personne@x.ci"}}, message), -404);
    QCOMPARE(push(QJsonObject{{"accountId", "inconnu"}}, message), -404);
    // Posted directly because push() only takes an object as the message. The account is known, so
    // the 400 is about the text.
    QCOMPARE(m_api->post("/_test/push", QJsonObject{{"email", "patron@x.ci"}, {"message", "texte"}}).status,
             400);
}

void TestServerPush::removedMemberLosesTheStream() {
    const Session member = inviteAndJoin(*m_api, m_owner.accessToken, "serveur");
    QVERIFY(member.ok());
    QVERIFY(registerToken(member.accessToken, "appareil-serveur"));
    Device device;
    QVERIFY(device.open(m_server->baseUrl(), kStream, "appareil-serveur"));
    // Created once the stream is open and before the removal, so it records only the close that
    // follows.
    QSignalSpy closed(device.socket.get(), &QWebSocket::disconnected);

    m_api->bearer = m_owner.accessToken;
    // The owner removes the member from the team. The device itself does nothing, so the close has
    // to come from the server.
    QCOMPARE(m_api->send("DELETE", "/vovad/equipe/" + member.user.value("id").toString()).status, 200);
    m_api->bearer.clear();

    // The open stream is closed by the server, with the policy code ...
    QVERIFY(QTest::qWaitFor([&] { return !closed.isEmpty(); }, deadline(10000)));
    QCOMPARE(device.socket->closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    // ... and the device's token opens nothing any more.
    Device again;
    // A fresh connection, since the first socket is already closed: the token has to be refused at
    // the door too.
    QVERIFY(!again.open(m_server->baseUrl(), kStream, "appareil-serveur"));
}

void TestServerPush::aDeviceMessagePastItsBoundClosesTheStream_data() {
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("binary");
    QTest::addColumn<bool>("closed");
    QTest::newRow("a small text") << 1024 << false << false;
    // The bound is inclusive: 64 * 1024 = 65,536 bytes are accepted, and the next row, with
    // 65,537, closes the stream.
    QTest::newRow("text at the bound") << 64 * 1024 << false << false;
    QTest::newRow("text past the bound") << 64 * 1024 + 1 << false << true;
    // Binary frames are bounded as well, not only text.
    QTest::newRow("a megabyte of binary") << 1024 * 1024 << true << true;
}

// A device only listens: what it sends is never kept, and a message past
// 64 KB closes its stream (1009, too much data) rather than fill the memory.
void TestServerPush::aDeviceMessagePastItsBoundClosesTheStream() {
    QFETCH(int, bytes);
    QFETCH(bool, binary);
    QFETCH(bool, closed);
    QVERIFY(registerToken(m_owner.accessToken, "appareil-1"));
    Device device;
    QVERIFY(device.open(m_server->baseUrl(), kStream, "appareil-1"));
    // In place before anything is sent, so the close cannot be missed.
    QSignalSpy disconnected(device.socket.get(), &QWebSocket::disconnected);
    // The letter t takes one byte in UTF-8, so the number of characters equals the number of bytes
    // and the rows hit the bound exactly.
    if (binary)
        device.socket->sendBinaryMessage(QByteArray(bytes, 'b'));
    else
        device.socket->sendTextMessage(QString(bytes, u't'));
    if (closed) {
        // The close code is read only after the disconnect, when the server's reason has arrived.
        QVERIFY(disconnected.wait(deadline(10000)));
        QCOMPARE(device.socket->closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
        return;
    }
    // Still listening: a message for the account arrives.
    QCOMPARE(
        push(QJsonObject{{"email", "patron@x.ci"}}, QJsonObject{{"data", QJsonObject{{"type", "test"}}}}), 1);
    QVERIFY(device.waitForMessages(1));
    // Looked at last, after a message has made its way down the same stream, so a late close would
    // have had time to show.
    QVERIFY(disconnected.isEmpty());
}

// Makes a main() with a QCoreApplication: the sockets need its event loop, but no display.
QTEST_GUILESS_MAIN(TestServerPush)
#include "tst_server_push.moc"
