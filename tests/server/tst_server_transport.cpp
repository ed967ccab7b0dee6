// The HTTP front end as a hostile or careless client meets it: body sizes
// refused on what is declared or received so far, foreign Host names, bodies
// that are not JSON, idle connections, requests trickled in byte by byte,
// "Upgrade" headers that are no handshake, and too many connections from one
// address. Raw sockets, so that every byte sent is the test's own.
#include "testsupport.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QWebSocket>

#include <vector>

using namespace zelka::server;
using namespace zelka::server::test;

namespace {

struct SocketReply {
    int status = 0; // 0: nothing came back
    QByteArray head;
    QJsonObject json;
    bool closed = false; // the server closed the connection
};

// A connection from a chosen loopback address (the whole 127/8 block is
// local on Linux), written to and read by hand.
class RawClient {
  public:
    explicit RawClient(const QUrl &base, const QString &from = QStringLiteral("127.0.0.1")) {
        m_socket.bind(QHostAddress(from));
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { m_received += m_socket.readAll(); });
        m_socket.connectToHost(base.host(), quint16(base.port()));
        m_connected = m_socket.waitForConnected(deadline(5000));
    }

    bool connected() const { return m_connected; }
    void send(const QByteArray &bytes) {
        m_socket.write(bytes);
        m_socket.flush();
    }
    bool isOpen() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

    // Waits for one whole answer (or for the connection to end), at most
    // deadline(quietMs).
    SocketReply answer(int quietMs = 10000) {
        SocketReply reply;
        static_cast<void>(
            QTest::qWaitFor([this] { return hasWholeAnswer() || !isOpen(); }, deadline(quietMs)));
        const qsizetype split = m_received.indexOf("\r\n\r\n");
        reply.closed = !isOpen();
        if (split < 0)
            return reply;
        reply.head = m_received.left(split);
        reply.status = reply.head.split(' ').value(1).toInt();
        const qsizetype length = contentLength(reply.head);
        reply.json = QJsonDocument::fromJson(m_received.mid(split + 4, length)).object();
        m_received.remove(0, split + 4 + length);
        return reply;
    }

    bool waitForClose(int quietMs) {
        return QTest::qWaitFor([this] { return !isOpen(); }, deadline(quietMs));
    }

  private:
    static qsizetype contentLength(const QByteArray &head) {
        for (const QByteArray &line : head.split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                return line.mid(15).trimmed().toLongLong();
        }
        return 0;
    }
    bool hasWholeAnswer() const {
        const qsizetype split = m_received.indexOf("\r\n\r\n");
        return split >= 0 && m_received.size() >= split + 4 + contentLength(m_received.left(split));
    }

    QTcpSocket m_socket;
    QByteArray m_received;
    bool m_connected = false;
};

QByteArray hostOf(const QUrl &base) {
    return base.host().toLatin1() + ':' + QByteArray::number(base.port());
}

QByteArray head(const QByteArray &requestLine, const QByteArray &host, const QByteArrayList &headers) {
    QByteArray out = requestLine + "\r\n";
    if (!host.isNull())
        out += "Host: " + host + "\r\n";
    for (const QByteArray &h : headers)
        out += h + "\r\n";
    return out + "\r\n";
}

QByteArray chunk(const QByteArray &data) {
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

// Sends its bytes a few at a time from a timer, as a slow or hostile client
// does, until they are all out or the server has closed the connection.
class Trickle {
  public:
    Trickle(RawClient &client, QByteArray bytes, int perTick, int everyMs)
        : m_client(client), m_bytes(std::move(bytes)), m_perTick(perTick) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_sent >= m_bytes.size() || !m_client.isOpen()) {
                m_timer.stop();
                return;
            }
            m_client.send(m_bytes.mid(m_sent, m_perTick));
            m_sent += m_perTick;
        });
        m_timer.start(everyMs);
    }
    bool done() const { return m_sent >= m_bytes.size(); }

  private:
    RawClient &m_client;
    QByteArray m_bytes;
    int m_perTick;
    qsizetype m_sent = 0;
    QTimer m_timer;
};

const QByteArray kLogin = "POST /api/v1/auth/app-login HTTP/1.1";
const QByteArray kUpload = "POST /v1_1/zelka/image/upload HTTP/1.1";
constexpr qint64 kJsonLimit = 4096;

ServerConfig smallLimits() {
    ServerConfig config = ServerFixture::defaultConfig();
    config.maxJsonBodyBytes = kJsonLimit;
    config.maxImageBytes = 16 * 1024; // uploads may reach about 86 KB
    return config;
}

} // namespace

class TestServerTransport : public QObject {
    Q_OBJECT
  private slots:
    void bodiesOverTheLimitAreRefusedBeforeTheyAreRead_data();
    void bodiesOverTheLimitAreRefusedBeforeTheyAreRead();
    void bodiesWithinTheirRoutesLimitGoThrough_data();
    void bodiesWithinTheirRoutesLimitGoThrough();
    void onlyThisServersHostIsServed_data();
    void onlyThisServersHostIsServed();
    void jsonRoutesTakeJsonOnly_data();
    void jsonRoutesTakeJsonOnly();
    void idleConnectionsClose();
    void aSlowAnswerIsNotCutAndPushStreamsStay();
    void connectionsPerAddressAreCapped();
    void largeBodiesPerAddressAreCapped_data();
    void largeBodiesPerAddressAreCapped();
    void upgradeWithoutHandshakeIsAnOrdinaryRequest_data();
    void upgradeWithoutHandshakeIsAnOrdinaryRequest();
    void aHandshakeCarriesNoBody();
    void slowRequestsAreCut_data();
    void slowRequestsAreCut();
    void tricklingConnectionsDoNotShutOthersOut();
    void tricklingUploadsGiveTheirPlacesBack();
    void uploadsLeftHalfwayGiveTheirPlacesBack();
};

// Only the head is sent (and for chunks, only what is shown): the refusal
// must come without the rest of the body.
void TestServerTransport::bodiesOverTheLimitAreRefusedBeforeTheyAreRead_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::newRow("declared length over the JSON limit, on a route without bearer")
        << head(kLogin, "H", {"Content-Type: application/json", "Content-Length: 300000000"}) << 413;
    QTest::newRow("declared length just over the limit")
        << head(kLogin, "H", {"Content-Type: application/json", "Content-Length: 4097"}) << 413;
    QTest::newRow("unknown path: the JSON limit too")
        << head("POST /api/v1/nulle-part HTTP/1.1", "H", {"Content-Length: 5000"}) << 413;
    QTest::newRow("upload over the photo limit")
        << head(kUpload, "H", {"Content-Type: multipart/form-data; boundary=B", "Content-Length: 200000"})
        << 413;
    QTest::newRow("chunks adding up over the limit")
        << head(kLogin, "H", {"Content-Type: application/json", "Transfer-Encoding: chunked"}) +
               chunk(QByteArray(3000, ' ')) + chunk(QByteArray(3000, ' '))
        << 413;
    QTest::newRow("one chunk declared over the limit")
        << head(kLogin, "H", {"Content-Type: application/json", "Transfer-Encoding: chunked"}) + "FFFFFFF\r\n"
        << 413;
    QByteArray oneByteChunks;
    for (int i = 0; i < 2000; ++i)
        oneByteChunks += "1\r\nx\r\n";
    QTest::newRow("a body in one-byte chunks, unfinished")
        << head(kLogin, "H", {"Content-Type: application/json", "Transfer-Encoding: chunked"}) + oneByteChunks
        << 400;
    QTest::newRow("a chunk size of sixteen digits, unfinished")
        << head(kLogin, "H", {"Content-Type: application/json", "Transfer-Encoding: chunked"}) +
               QByteArray(16, '0')
        << 400;
    QByteArray longExtensions;
    for (int i = 0; i < 12; ++i)
        longExtensions += "1;" + QByteArray(100, 'e') + "\r\nx\r\n";
    QTest::newRow("chunk extensions past their allowance")
        << head(kLogin, "H", {"Content-Type: application/json", "Transfer-Encoding: chunked"}) +
               longExtensions
        << 400;
    QTest::newRow("a chunk ended by a bare line feed")
        << head(kLogin, "H", {"Content-Type: application/json", "Transfer-Encoding: chunked"}) +
               "2\n{}\r\n0\r\n\r\n"
        << 400;
    QTest::newRow("a trailer after the last chunk")
        << head(kLogin, "H", {"Content-Type: application/json", "Transfer-Encoding: chunked"}) + chunk("{}") +
               "0\r\nX-Fin: 1\r\n\r\n"
        << 400;
    QTest::newRow("two lengths that disagree")
        << head(kLogin, "H", {"Content-Length: 2", "Content-Length: 3"}) << 400;
    QTest::newRow("length and chunks at once")
        << head(kLogin, "H", {"Content-Length: 2", "Transfer-Encoding: chunked"}) << 400;
    QTest::newRow("endless headers") << kLogin + "\r\nX-A: " + QByteArray(70 * 1024, 'a') << 431;
}

void TestServerTransport::bodiesOverTheLimitAreRefusedBeforeTheyAreRead() {
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    ServerFixture server(smallLimits());
    QVERIFY(server.started());
    RawClient client(server.baseUrl());
    QVERIFY(client.connected());
    client.send(request.replace("Host: H\r\n", "Host: " + hostOf(server.baseUrl()) + "\r\n"));
    const SocketReply reply = client.answer();
    QCOMPARE(reply.status, status);
    QVERIFY2(reply.head.toLower().contains("connection: close"), reply.head.constData());
    QVERIFY(!reply.json.value("error").toObject().value("message").toString().isEmpty());
    if (status == 413)
        QVERIFY(reply.json.value("error").toObject().value("message").toString().contains("volumineuse"));
    QVERIFY(client.waitForClose(5000));
}

// A body the route may take reaches the route, whole or in chunks.
void TestServerTransport::bodiesWithinTheirRoutesLimitGoThrough_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    const QByteArray login = R"({"login":"personne@x.ci","password":")" + QByteArray(3000, 'p') + "\"}";
    QTest::newRow("JSON under its limit")
        << head(kLogin, "H",
                {"Content-Type: application/json", "Content-Length: " + QByteArray::number(login.size())}) +
               login
        << 401;
    QTest::newRow("JSON in chunks") << head(
                                           kLogin, "H",
                                           {"Content-Type: application/json", "Transfer-Encoding: chunked"}) +
                                           chunk(login.left(100)) + chunk(login.mid(100)) + "0\r\n\r\n"
                                    << 401;
    QByteArray smallChunks;
    for (qsizetype at = 0; at < login.size(); at += 16)
        smallChunks += chunk(login.mid(at, 16));
    QTest::newRow("JSON in a couple of hundred small chunks")
        << head(kLogin, "H", {"Content-Type: application/json", "Transfer-Encoding: chunked"}) + smallChunks +
               "0\r\n\r\n"
        << 401;
    const QByteArray form =
        "--B\r\nContent-Disposition: form-data; name=\"upload_preset\"\r\n\r\nzelka_menu\r\n"
        "--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.jpg\"\r\n\r\n" +
        QByteArray(12000, 'x') + "\r\n--B--\r\n";
    QTest::newRow("upload far over the JSON limit, within the photo's")
        << head(kUpload, "H",
                {"Content-Type: multipart/form-data; boundary=B",
                 "Content-Length: " + QByteArray::number(form.size())}) +
               form
        << 400; // read whole, then refused for what it holds
}

void TestServerTransport::bodiesWithinTheirRoutesLimitGoThrough() {
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    ServerFixture server(smallLimits());
    QVERIFY(server.started());
    RawClient client(server.baseUrl());
    QVERIFY(client.connected());
    client.send(request.replace("Host: H\r\n", "Host: " + hostOf(server.baseUrl()) + "\r\n"));
    const SocketReply reply = client.answer();
    QCOMPARE(reply.status, status);
    QVERIFY(!reply.json.value("error").toObject().value("message").toString().contains("volumineu"));
}

void TestServerTransport::onlyThisServersHostIsServed_data() {
    QTest::addColumn<QByteArray>("host"); // "PORT" stands for the server's port
    QTest::addColumn<int>("status");
    QTest::newRow("its address and port") << QByteArray("127.0.0.1:PORT") << 200;
    QTest::newRow("localhost") << QByteArray("localhost:PORT") << 200;
    QTest::newRow("upper-case localhost, no port") << QByteArray("LOCALHOST") << 200;
    QTest::newRow("configured public name") << QByteArray("zelka.example:8443") << 200;
    QTest::newRow("a web site resolving to the loopback") << QByteArray("attaquant.example:PORT") << 421;
    QTest::newRow("another port") << QByteArray("127.0.0.1:1") << 421;
    QTest::newRow("garbage") << QByteArray("127.0.0.1:PORT:PORT") << 421;
    QTest::newRow("no Host at all") << QByteArray() << 421;
}

void TestServerTransport::onlyThisServersHostIsServed() {
    QFETCH(QByteArray, host);
    QFETCH(int, status);
    ServerConfig config = ServerFixture::defaultConfig();
    config.publicHosts = {QStringLiteral("zelka.example")};
    ServerFixture server(config);
    QVERIFY(server.started());
    RawClient client(server.baseUrl());
    QVERIFY(client.connected());
    host.replace("PORT", QByteArray::number(server.baseUrl().port()));
    client.send(head("GET /api/v1/app-version HTTP/1.1", host, {}));
    const SocketReply reply = client.answer();
    QCOMPARE(reply.status, status);
    if (status == 421)
        QVERIFY(reply.json.value("error").toObject().value("message").toString().contains("Host"));

    // The push stream's handshake is held to the same rule.
    RawClient upgrade(server.baseUrl());
    QVERIFY(upgrade.connected());
    upgrade.send(head("GET /api/v1/notifications/stream?deviceToken=t HTTP/1.1", host,
                      {"Upgrade: websocket", "Connection: Upgrade", "Sec-WebSocket-Version: 13",
                       "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ=="}));
    const SocketReply handshake = upgrade.answer();
    QCOMPARE(handshake.status == 421, status == 421);
}

void TestServerTransport::jsonRoutesTakeJsonOnly_data() {
    QTest::addColumn<QByteArray>("contentType"); // null: none sent
    QTest::addColumn<int>("status");
    QTest::newRow("text/plain, as a web form may send without asking") << QByteArray("text/plain") << 415;
    QTest::newRow("url-encoded form") << QByteArray("application/x-www-form-urlencoded") << 415;
    QTest::newRow("multipart form") << QByteArray("multipart/form-data; boundary=B") << 415;
    QTest::newRow("no content type") << QByteArray() << 415;
    QTest::newRow("JSON") << QByteArray("application/json") << 401;
    QTest::newRow("JSON with its charset") << QByteArray("Application/JSON; charset=utf-8") << 401;
}

void TestServerTransport::jsonRoutesTakeJsonOnly() {
    QFETCH(QByteArray, contentType);
    QFETCH(int, status);
    ServerFixture server;
    QVERIFY(server.started());
    ApiClient api = server.client();
    const ApiReply owner =
        api.post("/auth/register",
                 QJsonObject{{"email", "patron@x.ci"}, {"password", "motdepasse1"}, {"firstName", "Awa"}});
    QCOMPARE(owner.status, 201);

    RawClient client(server.baseUrl());
    QVERIFY(client.connected());
    const QByteArray body = R"({"login":"patron@x.ci","password":"mauvais1"})";
    QByteArrayList headers{"Content-Length: " + QByteArray::number(body.size())};
    if (!contentType.isNull())
        headers.append("Content-Type: " + contentType);
    client.send(head(kLogin, hostOf(server.baseUrl()), headers) + body);
    const SocketReply reply = client.answer();
    QCOMPARE(reply.status, status);
    if (status == 415) {
        QCOMPARE(reply.json.value("error").toObject().value("code").toString(), "UNSUPPORTED_MEDIA_TYPE");
        QVERIFY(reply.json.value("error").toObject().value("message").toString().contains("JSON"));
        // Refused before the password was tried: no failure counted.
        for (int i = 0; i < 5; ++i) {
            client.send(head(kLogin, hostOf(server.baseUrl()), headers) + body);
            QCOMPARE(client.answer().status, 415);
        }
        QCOMPARE(
            api.post("/auth/app-login", QJsonObject{{"login", "patron@x.ci"}, {"password", "motdepasse1"}})
                .status,
            200);
    }
}

void TestServerTransport::idleConnectionsClose() {
    ServerConfig config = ServerFixture::defaultConfig();
    config.idleTimeoutMs = 300;
    config.headerTimeoutMs = 300;
    ServerFixture server(config);
    QVERIFY(server.started());

    RawClient silent(server.baseUrl());
    QVERIFY(silent.connected());
    QVERIFY(silent.waitForClose(5000));

    // Half a request is no activity that keeps a connection forever either.
    RawClient halfway(server.baseUrl());
    QVERIFY(halfway.connected());
    halfway.send("GET /api/v1/app-version HTTP/1.1\r\nHost: ");
    QVERIFY(halfway.waitForClose(5000));

    // A connection that was used closes once it goes quiet.
    RawClient used(server.baseUrl());
    QVERIFY(used.connected());
    used.send(head("GET /api/v1/app-version HTTP/1.1", hostOf(server.baseUrl()), {}));
    QCOMPARE(used.answer().status, 200);
    QVERIFY(used.waitForClose(5000));

    // Blank lines between requests are no request: they do not restart the idle time.
    RawClient blank(server.baseUrl());
    QVERIFY(blank.connected());
    Trickle lines(blank, QByteArray(400, '\n'), 1, 50);
    QVERIFY(blank.waitForClose(5000));
    QVERIFY(!lines.done());
}

// Idleness is the client's: a scripted answer slower than the time-out still
// arrives, and a push stream (past its handshake) is not an idle request.
void TestServerTransport::aSlowAnswerIsNotCutAndPushStreamsStay() {
    ServerConfig config = ServerFixture::defaultConfig();
    config.idleTimeoutMs = 300;
    ServerFixture server(config);
    QVERIFY(server.started());
    ApiClient api = server.client();
    QCOMPARE(api.post("/_test/script", QJsonObject{{"method", "GET"},
                                                   {"path", "/vovad/reservations"},
                                                   {"status", 503},
                                                   {"delayMs", 900}})
                 .status,
             201);
    RawClient client(server.baseUrl());
    QVERIFY(client.connected());
    client.send(head("GET /api/v1/vovad/reservations HTTP/1.1", hostOf(server.baseUrl()), {}));
    QCOMPARE(client.answer().status, 503);

    const Session owner = registerAccount(api, "patron@x.ci");
    QVERIFY(owner.ok());
    api.bearer = owner.accessToken;
    QCOMPARE(api.post("/notifications/device-token",
                      QJsonObject{{"token", "poste-1"}, {"app", "vovad"}, {"platform", "linux"}})
                 .status,
             200);
    QWebSocket device;
    QSignalSpy closed(&device, &QWebSocket::disconnected);
    device.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/api/v1/notifications/stream?deviceToken=poste-1")
                         .arg(server.baseUrl().port())));
    QVERIFY(
        QTest::qWaitFor([&] { return device.state() == QAbstractSocket::ConnectedState; }, deadline(10000)));
    QTest::qWait(1000); // three idle time-outs
    QVERIFY(closed.isEmpty());
    QSignalSpy pong(&device, &QWebSocket::pong);
    device.ping();
    QVERIFY(pong.wait(deadline(5000)));
}

void TestServerTransport::connectionsPerAddressAreCapped() {
    ServerConfig config = ServerFixture::defaultConfig();
    config.maxConnectionsPerAddress = 3;
    ServerFixture server(config);
    QVERIFY(server.started());
    const QByteArray request = head("GET /api/v1/app-version HTTP/1.1", hostOf(server.baseUrl()), {});

    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<RawClient>(server.baseUrl(), QStringLiteral("127.0.0.5")));
        held.back()->send(request);
        QCOMPARE(held.back()->answer().status, 200); // accepted and served
    }
    RawClient extra(server.baseUrl(), QStringLiteral("127.0.0.5"));
    const SocketReply refused = extra.answer();
    QCOMPARE(refused.status, 429);
    QVERIFY(refused.json.value("error").toObject().value("message").toString().contains("connexions"));
    QVERIFY(extra.waitForClose(5000));

    // Another address is not held back by this one.
    RawClient other(server.baseUrl(), QStringLiteral("127.0.0.6"));
    other.send(request);
    QCOMPARE(other.answer().status, 200);

    // A closed connection frees its place.
    held.pop_back();
    QTest::qWait(100);
    QVERIFY(QTest::qWaitFor(
        [&] {
            RawClient again(server.baseUrl(), QStringLiteral("127.0.0.5"));
            again.send(request);
            return again.answer(2000).status == 200;
        },
        deadline(5000)));
}

void TestServerTransport::largeBodiesPerAddressAreCapped_data() {
    QTest::addColumn<bool>("chunked"); // how the body one too many comes
    QTest::newRow("declared length") << false;
    QTest::newRow("chunks adding up") << true;
}

// Every byte of a body is read on the event loop: two bodies larger than a
// JSON route takes (pictures) from one address are read at once, one more is
// refused before it is read. Small requests and other addresses go on.
void TestServerTransport::largeBodiesPerAddressAreCapped() {
    QFETCH(bool, chunked);
    ServerFixture server(smallLimits());
    QVERIFY(server.started());
    const QByteArray host = hostOf(server.baseUrl());
    const qint64 length = 3 * kJsonLimit;
    const QByteArray upload = head(
        kUpload, host,
        {"Content-Type: multipart/form-data; boundary=B", "Content-Length: " + QByteArray::number(length)});
    const QByteArray firstHalf(length / 2, 'x');

    std::vector<std::unique_ptr<RawClient>> started;
    for (int i = 0; i < 2; ++i) {
        started.push_back(std::make_unique<RawClient>(server.baseUrl(), QStringLiteral("127.0.0.7")));
        started.back()->send(upload + firstHalf);
    }
    // A small request from the same address goes on; answered, it also
    // shows the two bodies begun have been seen.
    RawClient small(server.baseUrl(), QStringLiteral("127.0.0.7"));
    small.send(head("GET /api/v1/app-version HTTP/1.1", host, {}));
    QCOMPARE(small.answer().status, 200);

    RawClient extra(server.baseUrl(), QStringLiteral("127.0.0.7"));
    if (chunked)
        extra.send(head(kUpload, host,
                        {"Content-Type: multipart/form-data; boundary=B", "Transfer-Encoding: chunked"}) +
                   chunk(QByteArray(kJsonLimit, 'x')) + chunk("x"));
    else
        extra.send(upload);
    const SocketReply refused = extra.answer();
    QCOMPARE(refused.status, 429);
    QCOMPARE(refused.json.value("error").toObject().value("code").toString(),
             QStringLiteral("TOO_MANY_UPLOADS"));
    QVERIFY(refused.head.toLower().contains("retry-after:"));
    QVERIFY(extra.waitForClose(5000));

    // An upload from another address goes on.
    RawClient other(server.baseUrl(), QStringLiteral("127.0.0.8"));
    other.send(upload + firstHalf + firstHalf);
    QCOMPARE(other.answer().status, 400); // read whole: no picture in it

    // A body received whole gives its place back.
    started.front()->send(firstHalf);
    QCOMPARE(started.front()->answer().status, 400);
    RawClient next(server.baseUrl(), QStringLiteral("127.0.0.7"));
    next.send(upload + firstHalf + firstHalf);
    QCOMPARE(next.answer().status, 400);
}

void TestServerTransport::upgradeWithoutHandshakeIsAnOrdinaryRequest_data() {
    QTest::addColumn<QByteArrayList>("headers");
    QTest::newRow("Upgrade without Connection") << QByteArrayList{"Upgrade: websocket"};
    QTest::newRow("Upgrade with keep-alive")
        << QByteArrayList{"Upgrade: websocket", "Connection: keep-alive"};
    QTest::newRow("Upgrade to another protocol") << QByteArrayList{"Upgrade: h2c", "Connection: keep-alive"};
}

// Only a completed push handshake leaves HTTP: any other request that
// carries "Upgrade" is answered, and its connection keeps the body limit and
// the idle time-out.
void TestServerTransport::upgradeWithoutHandshakeIsAnOrdinaryRequest() {
    QFETCH(QByteArrayList, headers);
    ServerConfig config = smallLimits();
    config.idleTimeoutMs = 300;
    ServerFixture server(config);
    QVERIFY(server.started());
    const QByteArray host = hostOf(server.baseUrl());

    RawClient client(server.baseUrl());
    QVERIFY(client.connected());
    client.send(head("GET /api/v1/app-version HTTP/1.1", host, headers));
    QCOMPARE(client.answer().status, 200);
    client.send(
        head(kLogin, host,
             headers + QByteArrayList{"Content-Type: application/json", "Content-Length: 1000000000"}));
    const SocketReply refused = client.answer();
    QCOMPARE(refused.status, 413);
    QVERIFY(client.waitForClose(5000));

    RawClient quiet(server.baseUrl());
    QVERIFY(quiet.connected());
    quiet.send(head("GET /api/v1/app-version HTTP/1.1", host, headers));
    QCOMPARE(quiet.answer().status, 200);
    QVERIFY(quiet.waitForClose(5000));
}

// What follows a handshake belongs to the stream, which only opens once the
// handshake is answered: a handshake with a body is refused as it stands.
void TestServerTransport::aHandshakeCarriesNoBody() {
    ServerFixture server;
    QVERIFY(server.started());
    RawClient client(server.baseUrl());
    QVERIFY(client.connected());
    client.send(head("GET /api/v1/notifications/stream?deviceToken=t HTTP/1.1", hostOf(server.baseUrl()),
                     {"Upgrade: websocket", "Connection: Upgrade", "Sec-WebSocket-Version: 13",
                      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==", "Content-Length: 1000000000"}));
    const SocketReply reply = client.answer();
    QCOMPARE(reply.status, 400);
    QVERIFY(client.waitForClose(5000));
}

void TestServerTransport::slowRequestsAreCut_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("perTick"); // bytes sent every 50 ms
    QTest::addColumn<int>("status");
    const QByteArray login = R"({"login":"personne@x.ci","password":"motdepasse1"})" + QByteArray(3000, ' ');
    const QByteArray post =
        head(kLogin, "H",
             {"Content-Type: application/json", "Content-Length: " + QByteArray::number(login.size())}) +
        login;
    QTest::newRow("headers a byte at a time")
        << head("GET /api/v1/app-version HTTP/1.1", "H", {"X-Lent: " + QByteArray(400, 'a')}) << 1 << 408;
    QTest::newRow("a body at 100 bytes a second") << post << 5 << 408;
    QTest::newRow("a body at a fair pace") << post << 400 << 401;
}

// The headers have their time from the request's first byte and a body its
// rate; a client that keeps sending a little never buys more.
void TestServerTransport::slowRequestsAreCut() {
    QFETCH(QByteArray, request);
    QFETCH(int, perTick);
    QFETCH(int, status);
    ServerConfig config = smallLimits();
    config.headerTimeoutMs = 500;
    config.minBodyBytesPerSecond = 1000; // 500 bytes each half second
    config.minBodyAverageBytesPerSecond = 0; // the average over a whole body has a test of its own
    ServerFixture server(config);
    QVERIFY(server.started());
    RawClient client(server.baseUrl());
    QVERIFY(client.connected());
    request.replace("Host: H\r\n", "Host: " + hostOf(server.baseUrl()) + "\r\n");
    // The request line and headers of a body's request come at once.
    const qsizetype headEnd = request.indexOf("\r\n\r\n") + 4;
    if (request.size() > headEnd)
        client.send(request.left(headEnd));
    Trickle trickle(client, request.size() > headEnd ? request.mid(headEnd) : request, perTick, 50);
    const SocketReply reply = client.answer(20000);
    QCOMPARE(reply.status, status);
    if (status == 408) {
        QCOMPARE(reply.json.value("error").toObject().value("code").toString(), "REQUEST_TIMEOUT");
        QVERIFY(client.waitForClose(5000));
        QVERIFY(!trickle.done());
    }
}

// Every connection sending a byte now and then no longer holds its place:
// once they are cut, others are served again.
void TestServerTransport::tricklingConnectionsDoNotShutOthersOut() {
    ServerConfig config = ServerFixture::defaultConfig();
    config.maxConnections = 4;
    config.headerTimeoutMs = 500;
    ServerFixture server(config);
    QVERIFY(server.started());
    const QByteArray request = head("GET /api/v1/app-version HTTP/1.1", hostOf(server.baseUrl()),
                                    {"X-Lent: " + QByteArray(1000, 'a')});
    std::vector<std::unique_ptr<RawClient>> slow;
    std::vector<std::unique_ptr<Trickle>> trickles;
    for (int i = 0; i < 4; ++i) {
        slow.push_back(
            std::make_unique<RawClient>(server.baseUrl(), QStringLiteral("127.0.0.%1").arg(20 + i)));
        QVERIFY(slow.back()->connected());
        trickles.push_back(std::make_unique<Trickle>(*slow.back(), request, 1, 100));
    }
    QTest::qWait(100);
    RawClient turnedAway(server.baseUrl(), QStringLiteral("127.0.0.30"));
    QCOMPARE(turnedAway.answer().status, 503);

    for (const auto &client : slow)
        QVERIFY(client->waitForClose(5000));
    // A refused connection keeps its place while its answer lingers, a moment.
    QVERIFY(QTest::qWaitFor(
        [&] {
            RawClient served(server.baseUrl(), QStringLiteral("127.0.0.30"));
            served.send(head("GET /api/v1/app-version HTTP/1.1", hostOf(server.baseUrl()), {}));
            return served.answer(2000).status == 200;
        },
        deadline(10000)));
    for (const auto &trickle : trickles)
        QVERIFY(!trickle->done());
}

// Two uploads from one address that each send a little just often enough
// for every period of the body's rate (1 100 bytes every 0.9 s against
// 1 000 a second) would hold both of the address's places until their
// bodies end, over a minute here, hours at full size: a body keeps an
// average over its whole length, so both are cut once the grace (the
// headers' time, 3 s) has passed, and another upload from the address is
// taken.
void TestServerTransport::tricklingUploadsGiveTheirPlacesBack() {
    ServerConfig config = smallLimits();
    config.headerTimeoutMs = 3000;
    config.minBodyBytesPerSecond = 1000;
    config.minBodyAverageBytesPerSecond = 4000;
    ServerFixture server(config);
    QVERIFY(server.started());
    const QByteArray host = hostOf(server.baseUrl());
    const qint64 length = 20 * kJsonLimit;
    const QByteArray upload = head(
        kUpload, host,
        {"Content-Type: multipart/form-data; boundary=B", "Content-Length: " + QByteArray::number(length)});
    const QString from = QStringLiteral("127.0.0.11");

    std::vector<std::unique_ptr<RawClient>> slow;
    std::vector<std::unique_ptr<Trickle>> trickles;
    for (int i = 0; i < 2; ++i) {
        slow.push_back(std::make_unique<RawClient>(server.baseUrl(), from));
        QVERIFY(slow.back()->connected());
        slow.back()->send(upload);
        trickles.push_back(std::make_unique<Trickle>(*slow.back(), QByteArray(length, 'x'), 1100, 900));
    }
    // Both places are taken: the small request's answer shows both bodies
    // have begun, and a third upload is turned away.
    RawClient small(server.baseUrl(), from);
    small.send(head("GET /api/v1/app-version HTTP/1.1", host, {}));
    QCOMPARE(small.answer().status, 200);
    RawClient extra(server.baseUrl(), from);
    extra.send(upload);
    QCOMPARE(extra.answer().status, 429);

    for (const auto &client : slow) {
        const SocketReply cut = client->answer(10000);
        QCOMPARE(cut.status, 408);
        QCOMPARE(cut.json.value("error").toObject().value("code").toString(), QStringLiteral("REQUEST_TIMEOUT"));
        QVERIFY(!cut.json.value("error").toObject().value("message").toString().isEmpty());
    }
    RawClient next(server.baseUrl(), from);
    next.send(upload + QByteArray(length, 'x'));
    QCOMPARE(next.answer().status, 400); // read whole: no picture in it
    for (const auto &trickle : trickles)
        QVERIFY(!trickle->done());
}

// A large body is read apart from the library once its headers are in:
// a client that leaves halfway gives its address's place back all the same.
void TestServerTransport::uploadsLeftHalfwayGiveTheirPlacesBack() {
    ServerFixture server(smallLimits());
    QVERIFY(server.started());
    const QByteArray host = hostOf(server.baseUrl());
    const qint64 length = 20 * kJsonLimit;
    const QByteArray upload = head(
        kUpload, host,
        {"Content-Type: multipart/form-data; boundary=B", "Content-Length: " + QByteArray::number(length)});
    const QString from = QStringLiteral("127.0.0.12");
    {
        std::vector<std::unique_ptr<RawClient>> left;
        for (int i = 0; i < 2; ++i) {
            left.push_back(std::make_unique<RawClient>(server.baseUrl(), from));
            left.back()->send(upload + QByteArray(length / 2, 'x'));
        }
        RawClient small(server.baseUrl(), from);
        small.send(head("GET /api/v1/app-version HTTP/1.1", host, {}));
        QCOMPARE(small.answer().status, 200);
        RawClient extra(server.baseUrl(), from);
        extra.send(upload);
        QCOMPARE(extra.answer().status, 429);
    }
    QVERIFY(QTest::qWaitFor(
        [&] {
            RawClient next(server.baseUrl(), from);
            next.send(upload + QByteArray(length, 'x'));
            return next.answer(2000).status == 400; // read whole: no picture in it
        },
        deadline(10000)));
}

QTEST_GUILESS_MAIN(TestServerTransport)
#include "tst_server_transport.moc"
