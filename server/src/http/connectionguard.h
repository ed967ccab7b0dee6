// The listening socket of the HTTP front end, with the limits Qt HttpServer
// 6.4 does not have: connections per client address and in all, an idle
// time-out between requests, the time a request's headers and body may take,
// and a look at every request's framing (RequestGate) before the library
// reads it. Each accepted socket gets its watch connected to readyRead before
// the library's own slot, so a refusal comes first. A connection leaves the
// watch only as a push stream whose handshake completed.
#pragma once

#include "http/requestgate.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QTcpServer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace zelka::server {

struct ConnectionLimits {
    int maxPerAddress = 64;
    int maxConnections = 512;
    qint64 idleTimeoutMs = 30000; // with no request in progress nor answer pending
    // Bodies past largeBodyBytes (only the routes that carry a picture take
    // them) being received at once from one address: the event loop reads
    // every byte of them, so a few such uploads from one client would hold
    // everyone else. One more is refused before it is read.
    qint64 largeBodyBytes = 1024 * 1024;
    int maxLargeBodiesPerAddress = 2;
};

// A large body of a declared length (a picture's upload), taken from Qt
// HttpServer as soon as its headers are in: the library would read and copy
// every byte of it on the event loop, which held everyone else. The rest of
// the body is read by a worker thread straight from a duplicate of the
// connection's descriptor (readDetachedBody), then the request is served
// like any other and its connection closed.
struct DetachedBody {
    int descriptor = -1; // a duplicate of the connection's, the only one left open
    QByteArray method;
    QByteArray target;
    QList<QPair<QByteArray, QByteArray>> headers; // names lower-cased
    QHostAddress peer;
    QByteArray body; // what came with the headers, then the whole body
    qint64 length = 0;
    RequestGate gate; // follows the rest of the body: its pace
    std::function<void()> givePlace; // the address's place for large bodies
    std::function<void()> release;   // the connection's place in the counts

    DetachedBody() : gate(RequestGate::Rules{}) {}
};

enum class BodyEnd { Whole, Late, Gone };

// Reads the rest of the body on the calling thread, blocking, until it is
// whole, too slow for its gate (Late: `late` holds the answer), or the client
// went (or `stop` was set).
BodyEnd readDetachedBody(DetachedBody &body, std::optional<HttpResponse> *late, const std::atomic_bool &stop);

// Writes a refusal, then drops what still arrives a moment before closing,
// so that the client reads the answer instead of a reset; deletes the socket.
void refuseAndLinger(QTcpSocket *socket, const HttpResponse &answer);

class GuardedTcpServer : public QTcpServer {
  public:
    GuardedTcpServer(ConnectionLimits limits, RequestGate::Rules rules, QObject *parent = nullptr);

    // Who takes large bodies apart from the library (none: the library reads them).
    void setBodyTaker(std::function<void(DetachedBody)> taker) { m_takeBody = std::move(taker); }

    // The push hub took over the connection from that peer: its handshake
    // completed, so it leaves the gate and its time-outs (a stream lives as
    // long as the device listens). It still counts among the connections.
    void releaseStream(const QHostAddress &peerAddress, quint16 peerPort);

  protected:
    void incomingConnection(qintptr descriptor) override;

  private:
    struct Counts {
        int open = 0;
        QHash<QString, int> perAddress;
        QHash<QString, int> largeBodies;   // being received, per address
        QHash<QString, QObject *> watches; // by peer address and port
    };

    ConnectionLimits m_limits;
    RequestGate::Rules m_rules;
    std::function<void(DetachedBody)> m_takeBody;
    // Shared with the watches, which may outlive this object by a moment
    // while sockets are torn down.
    std::shared_ptr<Counts> m_counts = std::make_shared<Counts>();
};

} // namespace zelka::server
