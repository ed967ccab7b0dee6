#include "connectionguard.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace zelka::server {

namespace {

// After a refusal the client may still be sending its body: the answer is
// written, our side shut for writing, and what still arrives is read and
// dropped for a moment, so the client reads the answer instead of a reset.
constexpr int kLingerMs = 2000;
constexpr int kAnswerTimeoutMs = 5 * 60 * 1000;

HttpResponse tooManyConnections() {
    HttpResponse r = errorResponse(429, QStringLiteral("TOO_MANY_CONNECTIONS"),
                                   QStringLiteral("Trop de connexions ouvertes depuis cette adresse"));
    r.addHeader("Retry-After", "5");
    return r;
}

HttpResponse serverBusy() {
    HttpResponse r = errorResponse(503, QStringLiteral("SERVER_BUSY"),
                                   QStringLiteral("Serveur saturé, réessayez dans un instant"));
    r.addHeader("Retry-After", "5");
    return r;
}

// One accepted connection: its idle timer, its request gate and its place in
// the counts. A child of the socket, so it goes with it.
class ConnectionWatch : public QObject {
  public:
    ConnectionWatch(QTcpSocket *socket, const RequestGate::Rules &rules, qint64 idleTimeoutMs,
                    std::function<void()> release)
        : QObject(socket), m_socket(socket), m_gate(rules), m_release(std::move(release)),
          m_idleTimeoutMs(int(qBound(qint64(1), idleTimeoutMs, qint64(INT_MAX / 10)))) {
        m_idle.setSingleShot(true);
        connect(&m_idle, &QTimer::timeout, this, &ConnectionWatch::closeIdle);
        connect(socket, &QIODevice::readyRead, this, &ConnectionWatch::onReadyRead);
        connect(socket, &QIODevice::bytesWritten, this, &ConnectionWatch::onBytesWritten);
        restartIdle();
    }
    ~ConnectionWatch() override { m_release(); }

  private:
    void onReadyRead() {
        if (m_refused) {
            discardInput();
            return;
        }
        // Qt HttpServer reads inside a transaction of its own: what it has not
        // read yet is exactly what arrived since the last signal.
        const QByteArray fresh = m_socket->peek(m_socket->bytesAvailable());
        const RequestGate::Outcome outcome = m_gate.feed(fresh);
        if (outcome.refusal) {
            refuse(*outcome.refusal);
            return;
        }
        if (outcome.upgrade) {
            // The push hub takes the socket over; it has its own liveness.
            m_idle.stop();
            disconnect(m_socket, nullptr, this, nullptr);
            return;
        }
        if (outcome.completed > 0)
            m_awaitingAnswer = true;
        restartIdle();
    }

    // An answer may take longer than the idle time-out (scripted delays);
    // it still gets a bound, should the library drop a request unanswered.
    void restartIdle() {
        m_idle.start(m_awaitingAnswer ? qMax(m_idleTimeoutMs * 10, kAnswerTimeoutMs) : m_idleTimeoutMs);
    }

    void onBytesWritten() {
        if (m_socket->bytesToWrite() > 0)
            return;
        if (m_refused) {
            ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
            return;
        }
        m_awaitingAnswer = false;
        restartIdle();
    }

    void refuse(const HttpResponse &answer) {
        m_refused = true;
        m_idle.stop();
        discardInput();
        m_socket->write(serializeResponse(answer, true));
        QTimer::singleShot(kLingerMs, m_socket, [socket = QPointer<QTcpSocket>(m_socket)]() {
            if (socket)
                socket->abort();
        });
    }

    // Drops what arrived, including what the library's open transaction
    // holds, so that neither the library nor the memory sees the refused body.
    void discardInput() {
        if (m_socket->isTransactionStarted())
            m_socket->commitTransaction();
        m_socket->skip(m_socket->bytesAvailable());
    }

    void closeIdle() {
        if (m_socket->state() == QAbstractSocket::ConnectedState)
            m_socket->disconnectFromHost();
    }

    QTcpSocket *m_socket;
    RequestGate m_gate;
    std::function<void()> m_release;
    int m_idleTimeoutMs;
    QTimer m_idle;
    bool m_refused = false;
    bool m_awaitingAnswer = false;
};

void refuseAtOnce(QTcpSocket *socket, const HttpResponse &answer) {
    socket->write(serializeResponse(answer, true));
    socket->disconnectFromHost();
    QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kLingerMs, socket, &QObject::deleteLater);
}

} // namespace

GuardedTcpServer::GuardedTcpServer(ConnectionLimits limits, RequestGate::Rules rules, QObject *parent)
    : QTcpServer(parent), m_limits(limits), m_rules(std::move(rules)) {}

void GuardedTcpServer::incomingConnection(qintptr descriptor) {
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // Accepting and answering at once keeps the listening socket drained:
    // leaving connections unaccepted would only make the kernel queue them.
    const QString address = socket->peerAddress().toString();
    if (m_counts->open >= m_limits.maxConnections) {
        refuseAtOnce(socket, serverBusy());
        return;
    }
    if (m_counts->perAddress.value(address) >= m_limits.maxPerAddress) {
        refuseAtOnce(socket, tooManyConnections());
        return;
    }
    ++m_counts->open;
    ++m_counts->perAddress[address];
    new ConnectionWatch(socket, m_rules, m_limits.idleTimeoutMs, [counts = m_counts, address]() {
        --counts->open;
        if (--counts->perAddress[address] <= 0)
            counts->perAddress.remove(address);
    });
    addPendingConnection(socket);
}

} // namespace zelka::server
