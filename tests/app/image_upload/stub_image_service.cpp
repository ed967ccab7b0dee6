/*
 * Runs a small HTTP server on the loopback interface that plays an image host for tests, recording
 * what it is sent and replying with what the test has set up. Bytes from each connection gather in
 * a buffer until a whole request is there; it is then recorded and answered from the queue of
 * one-off replies, or from the standing answer when the queue is empty. A test calls start()
 * before origin(), and can pass a recorded request to formParts() to examine a multipart upload.
 */
#include "stub_image_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpSocket>

namespace {
// Keys are lower-cased so lookups need not care how the client wrote them. A repeated header keeps
// its last value, and a line with no name before a colon is skipped.
QMap<QByteArray, QByteArray> headersOf(const QList<QByteArray> &lines) {
    QMap<QByteArray, QByteArray> headers;
    for (const QByteArray &line : lines) {
        const int colon = line.indexOf(':');
        if (colon > 0)
            headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    return headers;
}

// Requiring the start of the text or "; " before name= keeps filename= from matching: form-data;
// name="file"; filename="a.jpg" gives file.
QByteArray nameOf(const QByteArray &disposition) {
    static const QRegularExpression name(QStringLiteral("(?:^|; )name=\"([^\"]*)\""));
    return name.match(QString::fromUtf8(disposition)).captured(1).toUtf8();
}
} // namespace

bool StubImageService::start() {
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the queue is drained.
        while (QTcpSocket *socket = m_server.nextPendingConnection())
            serve(socket);
    });
    // With no port given, the system picks a free one, so origin() is only meaningful after this
    // succeeds.
    return m_server.listen(QHostAddress::LocalHost);
}

QString StubImageService::origin() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void StubImageService::answer(int status, const QByteArray &body, const QByteArray &contentType) {
    m_behaviour = Behaviour::Answer;
    m_status = status;
    m_body = body;
    m_contentType = contentType;
}

void StubImageService::answerUrl(const QString &secureUrl) {
    QJsonObject body;
    body.insert(QStringLiteral("secure_url"), secureUrl);
    body.insert(QStringLiteral("public_id"), QStringLiteral("abc"));
    answer(200, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

void StubImageService::refuse(int status, const QString &message) {
    QJsonObject error;
    error.insert(QStringLiteral("message"), message);
    QJsonObject body;
    body.insert(QStringLiteral("error"), error);
    answer(status, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// Queued refusals are used up one per request, in order, ahead of the standing answer, which stays
// in place for later requests.
void StubImageService::refuseNext(int status, const QString &message, const QByteArray &retryAfter) {
    QJsonObject error;
    error.insert(QStringLiteral("message"), message);
    QJsonObject body;
    body.insert(QStringLiteral("error"), error);
    m_next.append({status, QJsonDocument(body).toJson(QJsonDocument::Compact), retryAfter});
}

void StubImageService::reset() {
    answerUrl(QStringLiteral("https://images.test/a.jpg"));
    m_requests.clear();
    m_next.clear();
}

void StubImageService::serve(QTcpSocket *socket) {
    // Lives as long as the connection, since a request may arrive over several reads; the
    // disconnect handler frees it.
    auto *buffer = new QByteArray;
    connect(socket, &QTcpSocket::disconnected, this, [this, socket, buffer] {
        ++m_closed;
        delete buffer;
        socket->deleteLater();
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        if (!readRequest(socket, *buffer))
            return;
        // Aborting runs the disconnect handler at once, which frees the buffer, so it must not be
        // touched after this.
        if (m_behaviour == Behaviour::HangUp)
            socket->abort();
        // The request stays recorded, but the client gets no reply.
        if (m_behaviour != Behaviour::Answer)
            return;
        const bool oneOff = !m_next.isEmpty();
        const OneOff next = oneOff ? m_next.takeFirst() : OneOff{m_status, m_body, {}};
        const QByteArray type = oneOff ? QByteArrayLiteral("application/json") : m_contentType;
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(next.status) + " X\r\nContent-Type: " + type +
                           "\r\nContent-Length: " + QByteArray::number(next.body.size()) +
                           (next.retryAfter.isEmpty() ? QByteArray() : "\r\nRetry-After: " + next.retryAfter) +
                           "\r\nConnection: close\r\n\r\n" + next.body;
        socket->write(reply);
        // Pending bytes are still written before the socket closes.
        socket->disconnectFromHost();
    });
}

// Records the request once all of it has arrived.
bool StubImageService::readRequest(QTcpSocket *, QByteArray &buffer) {
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    QList<QByteArray> lines = buffer.left(end).split('\n');
    for (QByteArray &line : lines)
        line = line.trimmed();
    const QList<QByteArray> start = lines.takeFirst().split(' ');
    Request request{start.value(0), start.value(1), headersOf(lines), {}};
    // A missing Content-Length counts as 0. With the blank line at 80 and a length of 20, the
    // request is complete at 104 bytes.
    const qsizetype length = request.headers.value("content-length").toLongLong();
    if (buffer.size() < end + 4 + length)
        return false;
    request.body = buffer.mid(end + 4, length);
    buffer.clear();
    m_requests.append(request);
    return true;
}

QMap<QString, StubImageService::Part> StubImageService::formParts(const Request &request) {
    QMap<QString, Part> parts;
    const QByteArray contentType = request.headers.value("content-type");
    const int at = contentType.indexOf("boundary=");
    if (at < 0)
        return parts;
    // Everything after boundary= is taken, so it has to be unquoted and the last parameter.
    const QByteArray delimiter = "--" + contentType.mid(at + 9);
    qsizetype from = request.body.indexOf(delimiter + "\r\n");
    while (from >= 0) {
        const qsizetype headersStart = from + delimiter.size() + 2;
        const qsizetype next = request.body.indexOf("\r\n" + delimiter, headersStart);
        // Parts are returned only once the closing delimiter is found; a body cut short gives an
        // empty map.
        if (next < 0)
            return {};
        const QByteArray whole = request.body.mid(headersStart, next - headersStart);
        const qsizetype split = whole.indexOf("\r\n\r\n");
        Part part{headersOf(whole.left(split).split('\n')), whole.mid(split + 4)};
        parts.insert(QString::fromUtf8(nameOf(part.headers.value("content-disposition"))), part);
        const QByteArray after = request.body.mid(next + 2 + delimiter.size(), 2);
        if (after == "--")
            return parts; // the closing delimiter
        if (after != "\r\n")
            return {};
        // Skips the CRLF so that from points at the delimiter again, as the loop expects.
        from = next + 2;
    }
    return {};
}
