#include "http/connectionguard.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zelka::server {

namespace {

// After a refusal the client may still be sending its body: the answer is
// written, our side shut for writing, and what still arrives is read and
// dropped for a moment, so the client reads the answer instead of a reset.
constexpr int kLingerMs = 2000;
constexpr qint64 kAnswerTimeoutMs = 5 * 60 * 1000;

// Deadlines follow a clock that never jumps with the wall clock.
qint64 monotonicMs() {
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

QString peerKey(const QHostAddress &address, quint16 port) {
    return address.toString() + u'|' + QString::number(port);
}

HttpResponse tooManyConnections() {
    HttpResponse r = errorResponse(429, QStringLiteral("TOO_MANY_CONNECTIONS"),
                                   QStringLiteral("Trop de connexions ouvertes depuis cette adresse"));
    r.addHeader("Retry-After", "5");
    return r;
}

HttpResponse tooManyUploads() {
    HttpResponse r = errorResponse(
        429, QStringLiteral("TOO_MANY_UPLOADS"),
        QStringLiteral("Trop d'envois volumineux en cours depuis cette adresse : réessayez dans un instant"));
    r.addHeader("Retry-After", "2");
    return r;
}

HttpResponse serverBusy() {
    HttpResponse r = errorResponse(503, QStringLiteral("SERVER_BUSY"),
                                   QStringLiteral("Serveur saturé, réessayez dans un instant"));
    r.addHeader("Retry-After", "5");
    return r;
}

// A large body takes one of its address's places for large bodies until it
// has been received whole.
struct LargeBodies {
    qint64 threshold = 0;
    std::function<bool()> take; // false: the address has none left
    std::function<void()> give;
};

// One accepted connection: its deadlines, its request gate and its place in
// the counts. A child of the socket, so it goes with it. One timer holds the
// deadline that applies now, and bytes never push it back: between requests
// the idle time-out, during a request its headers' time and its body's rate,
// while an answer is pending a generous bound, and during a WebSocket
// handshake the headers' time again.
class ConnectionWatch : public QObject {
  public:
    ConnectionWatch(QTcpSocket *socket, const RequestGate::Rules &rules, qint64 idleTimeoutMs,
                    LargeBodies largeBodies, std::function<void()> release,
                    std::function<void(DetachedBody)> takeBody)
        : QObject(socket), m_socket(socket), m_gate(rules), m_largeBodies(std::move(largeBodies)),
          m_release(std::move(release)), m_takeBody(std::move(takeBody)), m_idleTimeoutMs(qMax<qint64>(1, idleTimeoutMs)),
          m_headerTimeoutMs(qMax<qint64>(1, rules.headerTimeoutMs)), m_maxHeaderBytes(rules.maxHeaderBytes) {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &ConnectionWatch::onTimer);
        connect(socket, &QIODevice::readyRead, this, &ConnectionWatch::onReadyRead);
        connect(socket, &QIODevice::bytesWritten, this, &ConnectionWatch::onBytesWritten);
        m_idleSinceMs = monotonicMs();
        rearm(m_idleSinceMs);
    }
    ~ConnectionWatch() override {
        giveLargeBodyPlace();
        m_release();
    }

    // The handshake completed and the push hub has the stream.
    void leaveGate() {
        if (m_phase == Phase::Refused || m_phase == Phase::Stream)
            return;
        m_phase = Phase::Stream;
        m_timer.stop();
        // The stream's own reader caps each message.
        m_socket->setReadBufferSize(0);
    }

  private:
    enum class Phase { Http, Handshake, Stream, Refused };

    void onReadyRead() {
        if (m_phase == Phase::Refused) {
            discardInput();
            return;
        }
        if (m_phase != Phase::Http)
            return;
        const qint64 now = monotonicMs();
        // Qt HttpServer reads a request inside a transaction of its own, kept
        // open until the request is whole, only to hand a WebSocket handshake
        // back unread. Every small read it makes then walks the buffer from
        // the request's first byte, so a body read in many small pieces costs
        // the square of its size. Once a request's body has begun it is no
        // handshake: what the library has read of it is dropped here, and its
        // next read starts a transaction afresh where it stopped.
        if (m_gate.inBody() && m_socket->isTransactionStarted())
            m_socket->commitTransaction();
        // What the library has not read yet is exactly what arrived since the
        // last signal. A body's data is only counted: copying megabytes to
        // count them held every other connection.
        const qint64 fresh = m_socket->bytesAvailable();
        const bool bodyUnderWay = m_gate.inBody();
        const RequestGate::Outcome outcome = fresh > 0 && fresh <= m_gate.dataAhead()
                                                 ? m_gate.skipData(fresh)
                                                 : m_gate.feed(m_socket->peek(fresh), now);
        if (outcome.refusal) {
            refuse(*outcome.refusal);
            return;
        }
        if (outcome.completed > 0)
            giveLargeBodyPlace();
        if (!m_holdsLargeBody && m_gate.bodySize() > m_largeBodies.threshold) {
            if (!m_largeBodies.take()) {
                refuse(tooManyUploads());
                return;
            }
            m_holdsLargeBody = true;
            // Its headers came whole with these bytes, nothing else waits
            // on the connection: the rest of the body is read apart.
            const std::optional<qint64> left = m_gate.fixedBodyLeft();
            if (m_takeBody && !bodyUnderWay && outcome.completed == 0 && !m_awaitingAnswer && left &&
                *left > 0 && detach(fresh, *left))
                return;
        }
        if (outcome.upgrade) {
            // Until the push hub has the stream, nothing more may arrive (a
            // client waits for the handshake's answer), so what is buffered
            // stays within a header's size, and the handshake has the
            // headers' time to complete. The library disconnects this watch
            // from the socket's signals as it hands the socket over.
            m_phase = Phase::Handshake;
            m_handshakeDeadlineMs = now + m_headerTimeoutMs;
            m_socket->setReadBufferSize(m_maxHeaderBytes);
            rearm(now);
            return;
        }
        if (outcome.completed > 0 && !m_awaitingAnswer) {
            m_awaitingAnswer = true;
            m_answerDeadlineMs = now + qMax(m_idleTimeoutMs * 10, kAnswerTimeoutMs);
        }
        rearm(now);
    }

    void onBytesWritten() {
        if (m_socket->bytesToWrite() > 0)
            return;
        if (m_phase == Phase::Refused) {
            ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
            return;
        }
        if (m_phase != Phase::Http)
            return;
        const qint64 now = monotonicMs();
        m_awaitingAnswer = false;
        m_idleSinceMs = now;
        rearm(now);
    }

    qint64 deadlineMs() const {
        if (m_phase == Phase::Handshake)
            return m_handshakeDeadlineMs;
        if (m_gate.midRequest())
            return m_gate.deadlineMs();
        // An answer may take longer than the idle time-out (scripted delays);
        // it still gets a bound, should the library drop a request unanswered.
        if (m_awaitingAnswer)
            return m_answerDeadlineMs;
        return m_idleSinceMs + m_idleTimeoutMs;
    }

    void rearm(qint64 now) {
        const qint64 wait = deadlineMs() - now;
        m_timer.start(int(std::clamp<qint64>(wait, 0, INT_MAX)));
    }

    void onTimer() {
        const qint64 now = monotonicMs();
        if (now < deadlineMs()) {
            rearm(now);
            return;
        }
        if (m_phase == Phase::Handshake) {
            m_socket->abort(); // the handshake never completed
            return;
        }
        if (m_phase != Phase::Http)
            return;
        if (m_gate.midRequest()) {
            if (auto late = m_gate.checkTime(now))
                refuse(*late);
            else
                rearm(now);
            return;
        }
        if (m_socket->state() == QAbstractSocket::ConnectedState)
            m_socket->disconnectFromHost();
    }

    // Hands the connection over with its large body; false when it cannot
    // be (it then stays with the library).
    bool detach(qint64 fresh, qint64 left) {
        const int descriptor = ::dup(int(m_socket->socketDescriptor()));
        if (descriptor < 0)
            return false;
        DetachedBody body;
        body.descriptor = descriptor;
        body.method = m_gate.method();
        body.target = m_gate.target();
        body.headers = m_gate.headers();
        body.peer = m_socket->peerAddress();
        body.length = m_gate.bodySize();
        body.body = m_socket->peek(fresh).right(body.length - left);
        body.gate = m_gate;
        body.givePlace = m_largeBodies.give;
        body.release = std::exchange(m_release, [] {});
        m_holdsLargeBody = false;
        m_phase = Phase::Refused;
        m_timer.stop();
        discardInput();
        // Closes this descriptor only: the duplicate keeps the connection.
        m_socket->abort();
        m_takeBody(std::move(body));
        return true;
    }

    void giveLargeBodyPlace() {
        if (!m_holdsLargeBody)
            return;
        m_holdsLargeBody = false;
        m_largeBodies.give();
    }

    void refuse(const HttpResponse &answer) {
        giveLargeBodyPlace();
        m_phase = Phase::Refused;
        m_timer.stop();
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

    QTcpSocket *m_socket;
    RequestGate m_gate;
    LargeBodies m_largeBodies;
    bool m_holdsLargeBody = false;
    std::function<void()> m_release;
    std::function<void(DetachedBody)> m_takeBody;
    qint64 m_idleTimeoutMs;
    qint64 m_headerTimeoutMs;
    qint64 m_maxHeaderBytes;
    QTimer m_timer;
    Phase m_phase = Phase::Http;
    bool m_awaitingAnswer = false;
    qint64 m_idleSinceMs = 0;
    qint64 m_answerDeadlineMs = 0;
    qint64 m_handshakeDeadlineMs = 0;
};

} // namespace

BodyEnd readDetachedBody(DetachedBody &detached, std::optional<HttpResponse> *late, const std::atomic_bool &stop) {
    qint64 at = detached.body.size();
    detached.body.resize(detached.length);
    while (at < detached.length) {
        if (stop)
            return BodyEnd::Gone;
        const qint64 now = monotonicMs();
        if ((*late = detached.gate.checkTime(now)))
            return BodyEnd::Late;
        // Short waits, so that a server stopping is not kept waiting.
        pollfd ready{detached.descriptor, POLLIN, 0};
        const int polled = ::poll(&ready, 1, int(std::clamp<qint64>(detached.gate.deadlineMs() - now, 1, 100)));
        if (polled < 0 && errno != EINTR)
            return BodyEnd::Gone;
        if (polled <= 0)
            continue;
        const ssize_t got = ::recv(detached.descriptor, detached.body.data() + at, size_t(detached.length - at), 0);
        if (got == 0)
            return BodyEnd::Gone;
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            return BodyEnd::Gone;
        }
        at += got;
        detached.gate.skipData(got);
    }
    return BodyEnd::Whole;
}

void refuseAndLinger(QTcpSocket *socket, const HttpResponse &answer) {
    QObject::connect(socket, &QIODevice::bytesWritten, socket, [socket]() {
        if (socket->bytesToWrite() == 0)
            ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
    });
    QObject::connect(socket, &QIODevice::readyRead, socket, [socket]() { socket->skip(socket->bytesAvailable()); });
    socket->write(serializeResponse(answer, true));
    QTimer::singleShot(kLingerMs, socket, [socket]() {
        socket->abort();
        socket->deleteLater();
    });
}

namespace {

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
    const QString peer = peerKey(socket->peerAddress(), socket->peerPort());
    LargeBodies largeBodies{m_limits.largeBodyBytes,
                            [counts = m_counts, address, most = m_limits.maxLargeBodiesPerAddress]() {
                                if (counts->largeBodies.value(address) >= most)
                                    return false;
                                ++counts->largeBodies[address];
                                return true;
                            },
                            [counts = m_counts, address]() {
                                if (--counts->largeBodies[address] <= 0)
                                    counts->largeBodies.remove(address);
                            }};
    auto *watch = new ConnectionWatch(socket, m_rules, m_limits.idleTimeoutMs, std::move(largeBodies),
                                      [counts = m_counts, address, peer]() {
                                          --counts->open;
                                          if (--counts->perAddress[address] <= 0)
                                              counts->perAddress.remove(address);
                                          counts->watches.remove(peer);
                                      },
                                      m_takeBody);
    m_counts->watches.insert(peer, watch);
    addPendingConnection(socket);
}

void GuardedTcpServer::releaseStream(const QHostAddress &peerAddress, quint16 peerPort) {
    if (QObject *watch = m_counts->watches.value(peerKey(peerAddress, peerPort)))
        static_cast<ConnectionWatch *>(watch)->leaveGate();
}

} // namespace zelka::server
