/*
 * Keeps the devices' open WebSockets and writes push messages to them. accept() checks the path
 * and device token of a new socket, then files it in m_open under the token's hash;
 * sendToAccount() and closeAccount() ask the database for an account's token hashes and look the
 * sockets up by them. A socket leaves the map through forget() when it disconnects.
 */
#include "accounts/pushhub.h"

#include "accounts/devicetokens.h"
#include "accounts/pushmessage.h"
#include "core/crypto.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QUrlQuery>
#include <QWebSocket>

namespace zelka::server {

Q_LOGGING_CATEGORY(lcPush, "zelka.server.push")

PushHub::PushHub(Database &db, QObject *parent) : QObject(parent), m_db(db) {}

PushHub::~PushHub() {
    // The sockets are our children; drop their signals before they go so that
    // forget() never runs on a half-destroyed hub.
    for (QWebSocket *socket : std::as_const(m_open))
        socket->disconnect(this);
}

void PushHub::accept(std::unique_ptr<QWebSocket> owned) {
    QWebSocket *socket = owned.release();
    // The hub becomes the owner before any check, so a refused socket has an owner too.
    socket->setParent(this);
    socket->setMaxAllowedIncomingFrameSize(kMaxDeviceMessageBytes);
    socket->setMaxAllowedIncomingMessageSize(kMaxDeviceMessageBytes);
    const QUrl url = socket->requestUrl();
    if (url.path() != QLatin1String(kStreamPath)) {
        refuse(socket, QStringLiteral("Chemin inconnu"));
        return;
    }
    const QString token = QUrlQuery(url).queryItemValue(QStringLiteral("deviceToken"), QUrl::FullyDecoded);
    std::optional<QString> account;
    try {
        if (!token.isEmpty())
            account = devices::accountOf(m_db, token);
    } catch (const DbError &e) {
        // A failed lookup leaves account empty, so the device is refused as unknown.
        qCWarning(lcPush) << "device lookup failed:" << e.what();
    }
    if (!account) {
        refuse(socket, QStringLiteral("Appareil inconnu"));
        return;
    }
    // A device may connect more than once; its sockets then share one key.
    m_open.insert(crypto::sha256Hex(token), socket);
    connect(socket, &QWebSocket::disconnected, this, [this, socket]() { forget(socket); });
}

// A refused socket is not in m_open and has no link to forget(), so it needs its own deleteLater.
void PushHub::refuse(QWebSocket *socket, const QString &reason) {
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    // Closed from the event loop: the library is still finishing the
    // handshake on this socket when it announces the connection.
    QMetaObject::invokeMethod(
        socket, [socket, reason]() { socket->close(QWebSocketProtocol::CloseCodePolicyViolated, reason); },
        Qt::QueuedConnection);
}

void PushHub::forget(QWebSocket *socket) {
    // The map is keyed by hash, so finding a socket means scanning the values.
    for (auto it = m_open.begin(); it != m_open.end();) {
        if (it.value() == socket)
            it = m_open.erase(it);
        else
            ++it;
    }
    socket->deleteLater();
}

void PushHub::closeAccount(const QString &accountId) {
    for (const QString &hash : devices::tokenHashesOf(m_db, accountId)) {
        // values() returns a separate list, so the loop holds even if a close leads to forget()
        // changing m_open.
        for (QWebSocket *socket : m_open.values(hash))
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Accès retiré"));
    }
}

int PushHub::sendToAccount(const QString &accountId, const QJsonObject &message) {
    // Normalised once, so each connection receives the same messageId.
    const QString frame =
        QString::fromUtf8(QJsonDocument(push::normaliseMessage(message)).toJson(QJsonDocument::Compact));
    int sent = 0;
    for (const QString &hash : devices::tokenHashesOf(m_db, accountId)) {
        for (QWebSocket *socket : m_open.values(hash)) {
            if (socket->state() != QAbstractSocket::ConnectedState)
                continue;
            socket->sendTextMessage(frame);
            ++sent;
        }
    }
    return sent;
}

} // namespace zelka::server
