// Push messaging of our own: devices keep a WebSocket open on
// "/api/v1/notifications/stream?deviceToken=<token>" and every message for
// an account goes, as one JSON text frame, to each open connection of the
// account's devices. A connection with an unknown token or on another path is
// closed with the policy close code (1008).
#pragma once

#include "core/database.h"

#include <QJsonObject>
#include <QMultiHash>
#include <QObject>
#include <QString>

#include <memory>

class QWebSocket;

namespace zelka::server {

class PushHub : public QObject {
  public:
    explicit PushHub(Database &db, QObject *parent = nullptr);
    ~PushHub() override;

    static constexpr char kStreamPath[] = "/api/v1/notifications/stream";
    // A device only listens; anything larger it sends closes its stream
    // (close code 1009) before it is held in memory.
    static constexpr qint64 kMaxDeviceMessageBytes = 64 * 1024;

    // Takes over a socket the HTTP front end upgraded.
    void accept(std::unique_ptr<QWebSocket> socket);

    // Sends the message (normalised, see pushmessage.h) to every open
    // connection of the account's devices; returns how many got it.
    int sendToAccount(const QString &accountId, const QJsonObject &message);

    // Closes every open connection of the account's devices, with the policy
    // close code: the account has lost its access.
    void closeAccount(const QString &accountId);

    int openConnections() const { return int(m_open.size()); }

  private:
    void refuse(QWebSocket *socket, const QString &reason);
    void forget(QWebSocket *socket);

    Database &m_db;
    QMultiHash<QString, QWebSocket *> m_open; // device token hash -> its open connections
};

} // namespace zelka::server
