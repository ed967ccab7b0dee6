// The push client: the device token on disk, the stream address policy, and
// messages arriving over a WebSocket served by the test itself.
#include "plugin_call.h"
#include "plugins/firebase_messaging_plugin.h"
#include "plugins/push_stream_policy.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

#include <memory>

namespace {

constexpr QFileDevice::Permissions kNotOwner = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                               QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteOther | QFileDevice::ExeOther;

// Stands for the back end's stream: accepts connections and keeps the latest.
class FakeStream : public QObject {
  public:
    FakeStream() : server(QStringLiteral("flux"), QWebSocketServer::NonSecureMode) {
        connect(&server, &QWebSocketServer::newConnection, this, [this] {
            while (server.hasPendingConnections()) {
                connections.emplace_back(server.nextPendingConnection());
                connections.back()->setParent(nullptr);
            }
        });
    }
    bool listen() { return server.listen(QHostAddress::LocalHost, 0); }
    QString url() const {
        return QStringLiteral("ws://127.0.0.1:%1/api/v1/notifications/stream").arg(server.serverPort());
    }
    bool waitForConnections(size_t count) {
        return QTest::qWaitFor([&] { return connections.size() >= count; }, deadline(15000));
    }
    QWebSocket *latest() const { return connections.back().get(); }

    QWebSocketServer server;
    std::vector<std::unique_ptr<QWebSocket>> connections;
};

QVariantList messagesOf(const QSignalSpy &events) {
    QVariantList messages;
    for (const QList<QVariant> &e : events) {
        if (e.at(0).toString() == QLatin1String("message"))
            messages.append(e.at(1));
    }
    return messages;
}

QString tokenOf(FirebaseMessagingPlugin &plugin) {
    return callPlugin(&plugin, QStringLiteral("getToken")).value.toString();
}

} // namespace

class TestHostPush : public QObject {
    Q_OBJECT

  private slots:
    void streamAddresses_data();
    void streamAddresses();
    void reconnectDelaysGrowToThirtySeconds();
    void tokenIsCreatedOnceAndKeptPrivate();
    void damagedOrExposedTokenFiles();
    void framesBecomeMessageEvents();
    void reconnectsWhenTheServerCloses();
    void deleteTokenForgetsAndDisconnects();
    void clickedNotificationIsTheInitialMessageOnce();
};

void TestHostPush::streamAddresses_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("local back end") << "ws://127.0.0.1:8080/api/v1/notifications/stream" << true;
    QTest::newRow("localhost") << "ws://localhost:8080/api/v1/notifications/stream" << true;
    QTest::newRow("ipv6 loopback") << "ws://[::1]:8080/api/v1/notifications/stream" << true;
    QTest::newRow("other loopback address") << "ws://127.0.0.2/api/v1/notifications/stream" << true;
    QTest::newRow("encrypted, any host") << "wss://api.zelka.ci/api/v1/notifications/stream" << true;
    QTest::newRow("in clear over the network") << "ws://api.zelka.ci/api/v1/notifications/stream" << false;
    QTest::newRow("in clear on the LAN") << "ws://192.168.1.20:8080/api/v1/notifications/stream" << false;
    QTest::newRow("loopback look-alike name") << "ws://127.0.0.1.zelka.ci/stream" << false;
    QTest::newRow("localhost look-alike name") << "ws://localhost.zelka.ci/stream" << false;
    QTest::newRow("http") << "http://127.0.0.1:8080/api/v1/notifications/stream" << false;
    QTest::newRow("credentials in the address") << "wss://moi:secret@api.zelka.ci/stream" << false;
    QTest::newRow("no host") << "wss:///stream" << false;
    QTest::newRow("empty") << "" << false;
}

void TestHostPush::streamAddresses() {
    QFETCH(QString, url);
    QFETCH(bool, accepted);
    QCOMPARE(isAcceptedStreamUrl(QUrl(url, QUrl::StrictMode)), accepted);
    if (accepted)
        return;
    // The plug-in refuses it before connecting anywhere.
    QTemporaryDir data;
    FirebaseMessagingPlugin plugin(data.path());
    const PluginAnswer answer =
        callPlugin(&plugin, QStringLiteral("configure"), {{QStringLiteral("streamUrl"), url}});
    QVERIFY(!answer.ok);
    QCOMPARE(answer.code, QStringLiteral("invalid_url"));
}

void TestHostPush::reconnectDelaysGrowToThirtySeconds() {
    QList<int> delays{kFirstReconnectDelayMs};
    while (delays.size() < 8)
        delays.append(nextReconnectDelayMs(delays.last()));
    QCOMPARE(delays, (QList<int>{1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000}));
}

void TestHostPush::tokenIsCreatedOnceAndKeptPrivate() {
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("push_device_token"));
    QString token;
    {
        FirebaseMessagingPlugin plugin(data.path());
        QVERIFY(!QFile::exists(path));
        token = tokenOf(plugin);
        QCOMPARE(token.size(), 43);
        QVERIFY(QUrl::toPercentEncoding(token, "-_") == token.toLatin1()); // safe in a query as is
        QCOMPARE(tokenOf(plugin), token);
    }
    QVERIFY(QFile::exists(path));
    QCOMPARE(QFile::permissions(path) & kNotOwner, QFileDevice::Permissions());
    QVERIFY(QFile::permissions(path) & QFileDevice::ReadOwner);

    // The next start of the program finds the same token.
    FirebaseMessagingPlugin again(data.path());
    QCOMPARE(tokenOf(again), token);
}

void TestHostPush::damagedOrExposedTokenFiles() {
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("push_device_token"));
    const QString good = QString(43, u'A');

    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(good.toLatin1() + "\n");
    file.close();
    QVERIFY(QFile::setPermissions(path,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    {
        FirebaseMessagingPlugin plugin(data.path());
        QCOMPARE(tokenOf(plugin), good);
    }
    QCOMPARE(QFile::permissions(path) & kNotOwner, QFileDevice::Permissions());

    // A file cut short is not a token: a new one replaces it.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("AAAA");
    file.close();
    FirebaseMessagingPlugin plugin(data.path());
    const QString replaced = tokenOf(plugin);
    QCOMPARE(replaced.size(), 43);
    QVERIFY(replaced != good);
}

void TestHostPush::framesBecomeMessageEvents() {
    QTemporaryDir data;
    FakeStream stream;
    QVERIFY(stream.listen());
    FirebaseMessagingPlugin plugin(data.path());
    QSignalSpy events(&plugin, &PluginBase::event);
    const QString token = tokenOf(plugin);
    QVERIFY(
        callPlugin(&plugin, QStringLiteral("configure"), {{QStringLiteral("streamUrl"), stream.url()}}).ok);
    QVERIFY(stream.waitForConnections(1));
    const QUrl opened = stream.latest()->requestUrl();
    QCOMPARE(opened.path(), QStringLiteral("/api/v1/notifications/stream"));
    QCOMPARE(QUrlQuery(opened).queryItemValue(QStringLiteral("deviceToken")), token);

    const QString first = R"({"messageId":"m1","notification":{"title":"Nouvelle demande","body":"Samedi"},)"
                          R"("data":{"type":"marketplace_vovad","reservationId":"r2","ring":"1"}})";
    for (const QString &frame :
         {first, QStringLiteral("[1,2]"), QStringLiteral("pas du JSON"), QStringLiteral("\"texte\""),
          QStringLiteral(R"({"messageId":"m2","data":{}})")})
        stream.latest()->sendTextMessage(frame);
    stream.latest()->sendBinaryMessage(R"({"messageId":"binaire"})");
    QTRY_COMPARE(messagesOf(events).size(), 2);
    const QVariantList messages = messagesOf(events);
    QCOMPARE(messages[0].toMap(), QJsonDocument::fromJson(first.toUtf8()).object().toVariantMap());
    QCOMPARE(messages[1].toMap().value(QStringLiteral("messageId")).toString(), QStringLiteral("m2"));
}

void TestHostPush::reconnectsWhenTheServerCloses() {
    QTemporaryDir data;
    FakeStream stream;
    QVERIFY(stream.listen());
    FirebaseMessagingPlugin plugin(data.path());
    QSignalSpy events(&plugin, &PluginBase::event);
    QVERIFY(
        callPlugin(&plugin, QStringLiteral("configure"), {{QStringLiteral("streamUrl"), stream.url()}}).ok);
    QVERIFY(stream.waitForConnections(1));

    stream.latest()->close(QWebSocketProtocol::CloseCodeGoingAway);
    QVERIFY(stream.waitForConnections(2));
    // And again when the connection just drops, without a closing handshake.
    stream.latest()->abort();
    QVERIFY(stream.waitForConnections(3));
    stream.latest()->sendTextMessage(QStringLiteral(R"({"messageId":"apres"})"));
    QTRY_COMPARE(messagesOf(events).size(), 1);
}

void TestHostPush::deleteTokenForgetsAndDisconnects() {
    QTemporaryDir data;
    FakeStream stream;
    QVERIFY(stream.listen());
    FirebaseMessagingPlugin plugin(data.path());
    const QString token = tokenOf(plugin);
    QVERIFY(
        callPlugin(&plugin, QStringLiteral("configure"), {{QStringLiteral("streamUrl"), stream.url()}}).ok);
    QVERIFY(stream.waitForConnections(1));
    QSignalSpy dropped(stream.latest(), &QWebSocket::disconnected);

    QVERIFY(callPlugin(&plugin, QStringLiteral("deleteToken")).ok);
    QVERIFY(!QFile::exists(data.filePath(QStringLiteral("push_device_token"))));
    QVERIFY(dropped.wait(deadline(10000)) || !dropped.isEmpty());
    const QString next = tokenOf(plugin);
    QCOMPARE(next.size(), 43);
    QVERIFY(next != token);
}

void TestHostPush::clickedNotificationIsTheInitialMessageOnce() {
    QTemporaryDir data;
    FirebaseMessagingPlugin plugin(data.path());
    QSignalSpy events(&plugin, &PluginBase::event);
    const QVariantMap first{{QStringLiteral("messageId"), QStringLiteral("m1")}};
    const QVariantMap later{{QStringLiteral("messageId"), QStringLiteral("m2")}};

    plugin.openedFromNotification(first);
    QCOMPARE(callPlugin(&plugin, QStringLiteral("getInitialMessage")).value, QVariant(first));
    QVERIFY(!callPlugin(&plugin, QStringLiteral("getInitialMessage")).value.isValid());
    // Once the app has asked, later clicks only come as events.
    plugin.openedFromNotification(later);
    QVERIFY(!callPlugin(&plugin, QStringLiteral("getInitialMessage")).value.isValid());
    QCOMPARE(events.size(), 2);
    QCOMPARE(events.at(1).at(0).toString(), QStringLiteral("messageOpenedApp"));
    QCOMPARE(events.at(1).at(1), QVariant(later));
}

QTEST_MAIN(TestHostPush)
#include "tst_host_push.moc"
