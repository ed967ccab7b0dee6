// The listening socket of the HTTP front end, with the limits Qt HttpServer
// 6.4 does not have: connections per client address and in all, an idle
// time-out, and a look at every request's framing (RequestGate) before the
// library reads it. Each accepted socket gets its watch connected to
// readyRead before the library's own slot, so a refusal comes first.
#pragma once

#include "requestgate.h"

#include <QHash>
#include <QTcpServer>

#include <memory>

namespace zelka::server {

struct ConnectionLimits {
    int maxPerAddress = 64;
    int maxConnections = 512;
    qint64 idleTimeoutMs = 30000;
};

class GuardedTcpServer : public QTcpServer {
  public:
    GuardedTcpServer(ConnectionLimits limits, RequestGate::Rules rules, QObject *parent = nullptr);

  protected:
    void incomingConnection(qintptr descriptor) override;

  private:
    struct Counts {
        int open = 0;
        QHash<QString, int> perAddress;
    };

    ConnectionLimits m_limits;
    RequestGate::Rules m_rules;
    // Shared with the watches, which may outlive this object by a moment
    // while sockets are torn down.
    std::shared_ptr<Counts> m_counts = std::make_shared<Counts>();
};

} // namespace zelka::server
