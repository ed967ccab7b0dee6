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
#include <QTcpServer>

#include <memory>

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

class GuardedTcpServer : public QTcpServer {
  public:
    GuardedTcpServer(ConnectionLimits limits, RequestGate::Rules rules, QObject *parent = nullptr);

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
    // Shared with the watches, which may outlive this object by a moment
    // while sockets are torn down.
    std::shared_ptr<Counts> m_counts = std::make_shared<Counts>();
};

} // namespace zelka::server
