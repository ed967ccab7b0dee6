/*
 * Implements the test servers and the ways of talking to them. ApiClient and postFrom wait in a
 * nested event loop, so a ServerFixture living on the same thread can go on serving meanwhile.
 * PendingRequest uses blocking socket calls instead, which suits a server running in a
 * ServerThread. registerAccount and inviteAndJoin build on ApiClient and put its bearer back
 * before returning. Failures come back as status 0 or an empty session, so callers have to check
 * the result.
 */
#include "testsupport.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>

#include "deadline.h"

namespace zelka::server::test {

QUrl ApiClient::url(const QString &path) const {
    if (path.startsWith(u"http://"))
        return QUrl(path);
    // "/auth/register" becomes "/api/v1/auth/register" after the base, while "/api/x" is appended
    // unchanged. The base is joined as plain text, so it should not end with a slash.
    const QString full = path.startsWith(u"/api/") ? path : QStringLiteral("/api/v1") + path;
    return QUrl(m_base.toString() + full);
}

ApiReply ApiClient::send(const QByteArray &method, const QString &path, const QByteArray &body,
                         const Headers &headers, int timeoutMs) {
    QNetworkRequest request(url(path));
    request.setRawHeader("Accept", "application/json");
    // A request without a body carries no content type unless the caller's headers add one.
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    if (!bearer.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearer.toLatin1());
    // Applied last, so a caller's header replaces one of the same name set above, Authorization
    // included.
    for (const auto &h : headers)
        request.setRawHeader(h.first, h.second);

    QNetworkReply *reply = m_nam.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&]() {
        timedOut = true;
        loop.quit();
    });
    timer.start(deadline(timeoutMs));
    // Returns on whichever comes first, the finished reply or the timer. The server's own events
    // are handled here too when it shares this thread, so a blocking wait in this place would
    // stall it until the time-out.
    loop.exec();

    ApiReply out;
    if (timedOut) {
        out.timedOut = true;
        reply->abort();
        // Deletion is left to the event loop because abort() has just made the reply emit its
        // signals. The status stays 0 on this path.
        reply->deleteLater();
        return out;
    }
    // Without an HTTP answer, as on a refused connection, the attribute is an invalid QVariant and
    // converts to 0.
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    for (const auto &pair : reply->rawHeaderPairs())
        out.headers.insert(pair.first.toLower(), pair.second);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(out.body, &error);
    // An empty or non-JSON body leaves the json field at its default, so object() and array() give
    // empty results and a test can still read the raw body.
    if (error.error == QJsonParseError::NoError)
        out.json = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    reply->deleteLater();
    return out;
}

ApiReply ApiClient::sendJson(const QByteArray &method, const QString &path, const QJsonValue &body,
                             const Headers &headers, int timeoutMs) {
    // Stays empty for a value that is neither an object nor an array, and send() then adds no
    // content type.
    QByteArray bytes;
    if (body.isObject())
        bytes = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        bytes = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    return send(method, path, bytes, headers, timeoutMs);
}

ServerConfig ServerFixture::defaultConfig() {
    ServerConfig config;
    config.testRoutes = true;
    config.passwordIterations = 1000;
    return config;
}

ServerFixture::ServerFixture(ServerConfig config) : ServerFixture(std::move(config), {}) {}

ServerFixture::ServerFixture(ServerConfig config, const std::function<void(Router &)> &extraRoutes)
    : m_server(std::make_unique<Server>(std::move(config))) {
    // Extra routes go in before start(), so they exist by the time the first request can arrive.
    if (extraRoutes)
        m_server->addRoutes(extraRoutes);
    // A failed start does not throw. Tests check started() and then read errorString().
    m_started = m_server->start();
}

ServerFixture::~ServerFixture() = default;

QString ServerFixture::errorString() const {
    return m_server->errorString();
}

QUrl ServerFixture::baseUrl() const {
    return m_server->baseUrl();
}

ServerThread::ServerThread(ServerConfig config, const std::function<void(Router &)> &extraRoutes)
    : m_thread(std::make_unique<QThread>()), m_onThread(std::make_unique<QObject>()) {
    // Gives the new thread an object that calls can be queued to; the lambdas passed to
    // invokeMethod with it run on that thread.
    m_onThread->moveToThread(m_thread.get());
    m_thread->start();
    // Made, started and destroyed on its thread, where its database lives.
    QMetaObject::invokeMethod(
        m_onThread.get(),
        [this, config = std::move(config), extraRoutes]() {
            m_server = new Server(config);
            if (extraRoutes)
                m_server->addRoutes(extraRoutes);
            m_started = m_server->start();
            // Written on the server's thread while the constructor is blocked waiting for this
            // lambda, so the accessors can later read both fields without a lock.
            m_baseUrl = m_server->baseUrl();
        },
        Qt::BlockingQueuedConnection);
}

ServerThread::~ServerThread() {
    // The deletion must be queued before quit(), because it needs the thread's event loop still
    // running. Blocking until it is done keeps the server from outliving this object, and wait()
    // lets the thread end before the QThread is destroyed.
    QMetaObject::invokeMethod(
        m_onThread.get(), [this]() { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

PendingRequest::PendingRequest(const QUrl &base, const QByteArray &method, const QString &path,
                               const QByteArray &body, const QByteArray &contentType, const QString &bearer,
                               const QString &from) {
    // The source address has to be chosen before connecting.
    if (!from.isEmpty())
        m_socket.bind(QHostAddress(from));
    m_socket.connectToHost(base.host(), quint16(base.port()));
    // After a failed connection nothing is sent, answerStarted() stays false and waitForStatus()
    // gives 0.
    if (!m_socket.waitForConnected(deadline(5000)))
        return;
    const QString full =
        path.startsWith(u"/api/") || path.startsWith(u"/v1_1/") ? path : QStringLiteral("/api/v1") + path;
    // The request is written by hand, and Content-Length is sent even when it is 0 so the server
    // knows where the request ends.
    QByteArray head = method + ' ' + full.toUtf8() + " HTTP/1.1\r\nHost: " + base.host().toLatin1() + ':' +
                      QByteArray::number(base.port()) +
                      "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    if (!contentType.isEmpty())
        head += "Content-Type: " + contentType + "\r\n";
    if (!bearer.isEmpty())
        head += "Authorization: Bearer " + bearer.toLatin1() + "\r\n";
    m_socket.write(head + "\r\n" + body);
    m_socket.waitForBytesWritten(deadline(5000));
    // One wait may flush only part of a large body. The loop goes on until the buffer is empty or
    // a wait fails, since no event loop would send the rest later.
    while (m_socket.bytesToWrite() > 0 && m_socket.waitForBytesWritten(deadline(5000))) {
    }
}

bool PendingRequest::answerStarted() {
    // A zero wait polls the socket once without blocking, which is needed because no event loop is
    // feeding it.
    m_socket.waitForReadyRead(0);
    m_received += m_socket.readAll();
    return !m_received.isEmpty();
}

int PendingRequest::waitForStatus(int quietMs) {
    const qint64 timeoutMs = deadline(quietMs);
    QElapsedTimer clock;
    clock.start();
    while (!m_received.contains("\r\n\r\n") && clock.elapsed() < timeoutMs) {
        // The clock may pass the limit after the loop test, and a wait of -1 would mean no limit
        // at all, so the remaining time is kept at 1 ms or more. A failed wait ends the loop early
        // only if the connection is gone.
        if (m_socket.waitForReadyRead(int(qMax<qint64>(1, timeoutMs - clock.elapsed()))))
            m_received += m_socket.readAll();
        else if (m_socket.state() != QAbstractSocket::ConnectedState)
            break;
    }
    // For "HTTP/1.1 201 Created", the second space-separated piece gives 201.
    return m_received.contains("\r\n") ? m_received.split(' ').value(1).toInt() : 0;
}

Session registerAccount(ApiClient &client, const QString &email, const QString &password,
                        const QString &firstName, const QString &phone) {
    QJsonObject body{{"email", email}, {"password", password}, {"firstName", firstName}};
    if (!phone.isEmpty())
        body.insert("phone", phone);
    const QString savedBearer = client.bearer;
    // Registration is sent without a bearer, so a client already signed in as someone else can be
    // reused. The caller's token is restored before the reply is examined.
    client.bearer.clear();
    const ApiReply reply = client.post(QStringLiteral("/auth/register"), body);
    client.bearer = savedBearer;
    Session s;
    if (reply.status != 201)
        return s;
    s.accessToken = reply.object().value("accessToken").toString();
    s.refreshToken = reply.object().value("refreshToken").toString();
    s.user = reply.object().value("user").toObject();
    return s;
}

Headers idempotencyKey(const QByteArray &key) {
    return {{"Idempotency-Key", key}};
}

Session inviteAndJoin(ApiClient &client, const QString &inviterToken, const QString &role,
                      const QString &nom) {
    const QString savedBearer = client.bearer;
    client.bearer = inviterToken;
    const ApiReply invited =
        client.post(QStringLiteral("/vovad/equipe/invitations"), QJsonObject{{"nom", nom}, {"role", role}});
    // The invitation is made as the inviter, but the code is redeemed with no bearer, as a
    // newcomer would. Creating must answer 201 and joining 200, otherwise the session stays empty.
    client.bearer.clear();
    Session s;
    if (invited.status == 201) {
        const ApiReply joined = client.post(QStringLiteral("/vovad/equipe/rejoindre"),
                                            QJsonObject{{"code", invited.object().value("code")}});
        if (joined.status == 200) {
            s.accessToken = joined.object().value("accessToken").toString();
            s.refreshToken = joined.object().value("refreshToken").toString();
            s.user = joined.object().value("user").toObject();
        }
    }
    client.bearer = savedBearer;
    return s;
}

// A POST sent from a chosen loopback address (the whole 127/8 block is local
// on Linux), to tell clients apart the way the server does.
RawReply postFrom(const QString &sourceAddress, const QUrl &base, const QString &path,
                  const QJsonObject &body) {
    const QByteArray payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
    QTcpSocket socket;
    RawReply reply;
    // If the address can't be bound, the reply keeps status 0 and nothing is sent.
    if (!socket.bind(QHostAddress(sourceAddress)))
        return reply;
    QByteArray received;
    QEventLoop loop;
    QObject::connect(&socket, &QTcpSocket::connected, &loop, [&]() {
        // "Connection: close" asks the server to hang up after answering, and that disconnection
        // is what marks the answer as complete.
        socket.write("POST " + path.toLatin1() + " HTTP/1.1\r\nHost: " + base.host().toLatin1() +
                     "\r\nContent-Type: application/json\r\nContent-Length: " +
                     QByteArray::number(payload.size()) + "\r\nConnection: close\r\n\r\n" + payload);
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&]() { received += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    // A refused connection never reaches the disconnected signal, so errors must end the loop too.
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(deadline(15000), &loop, &QEventLoop::quit);
    socket.connectToHost(base.host(), quint16(base.port()));
    loop.exec();
    received += socket.readAll();
    const qsizetype split = received.indexOf("\r\n\r\n");
    if (split < 0)
        return reply;
    reply.head = received.left(split);
    // The blank line's separator is 4 bytes long: with a head of 50 bytes, the body starts at byte
    // 54. If the separator never came, the reply was returned above with status 0.
    reply.body = received.mid(split + 4);
    reply.status = reply.head.split(' ').value(1).toInt();
    return reply;
}

} // namespace zelka::server::test
