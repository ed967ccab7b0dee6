/*
 * Keeps a device token on disk and a WebSocket open to a message stream, and turns each JSON
 * object received into an event. configure checks the address, makes sure a token exists and opens
 * the stream; from then on a single-shot timer and the socket's state changes drive the
 * reconnections. m_streamWanted tells a wanted stream from a stopped one, and m_socket names the
 * one socket whose state changes still count. A message opened from a notification is also held
 * for the first getInitialMessage call.
 */
#include "firebase_messaging_plugin.h"

#include "push_stream_policy.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// 32 random bytes in base64url, without padding: 43 characters.
QString newDeviceToken() {
    QByteArray bytes(32, Qt::Uninitialized);
    // Filled as 8 words of 4 bytes: the size must stay a multiple of 4, or the last bytes would
    // remain uninitialized.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool isDeviceToken(const QString &text) {
    // Anchored so that the whole text has to match: a 42-character or 44-character text is
    // refused, not searched for a valid part.
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{43}")));
    return re.match(text).hasMatch();
}

} // namespace

FirebaseMessagingPlugin::FirebaseMessagingPlugin(QString dataDirectory, QObject *parent)
    : PluginBase(parent), m_tokenPath(QDir(dataDirectory).filePath(QStringLiteral("push_device_token"))),
      m_reconnectDelayMs(kFirstReconnectDelayMs) {
    addMethod(QStringLiteral("getToken"), &FirebaseMessagingPlugin::getToken);
    addMethod(QStringLiteral("configure"), &FirebaseMessagingPlugin::configure);
    addMethod(QStringLiteral("requestPermission"), &FirebaseMessagingPlugin::requestPermission);
    addMethod(QStringLiteral("getInitialMessage"), &FirebaseMessagingPlugin::getInitialMessage);
    addMethod(QStringLiteral("deleteToken"), &FirebaseMessagingPlugin::deleteToken);

    // Single shot, because each failed attempt schedules the next one itself with its own delay.
    m_reconnect.setSingleShot(true);
    connect(&m_reconnect, &QTimer::timeout, this, &FirebaseMessagingPlugin::connectToStream);
}

void FirebaseMessagingPlugin::getToken(const QVariantMap &, QObject *reply) {
    const QString current = token();
    if (current.isEmpty()) {
        fail(reply, QStringLiteral("storage_failed"),
             QStringLiteral("Impossible d'enregistrer l'identifiant de l'appareil"));
        return;
    }
    finish(reply, current);
}

void FirebaseMessagingPlugin::configure(const QVariantMap &args, QObject *reply) {
    const QUrl url(args.value(QStringLiteral("streamUrl")).toString(), QUrl::StrictMode);
    if (!isAcceptedStreamUrl(url)) {
        fail(
            reply, QStringLiteral("invalid_url"),
            QStringLiteral("Adresse de réception des notifications refusée : wss, ou ws vers cette machine"));
        return;
    }
    // Besides proving that the token can be stored, this call fills m_token, without which
    // connectToStream returns before opening anything.
    if (token().isEmpty()) {
        fail(reply, QStringLiteral("storage_failed"),
             QStringLiteral("Impossible d'enregistrer l'identifiant de l'appareil"));
        return;
    }
    // Asking again for the same address leaves the live socket, or the pending retry and its
    // delay, untouched. After deleteToken the stream is no longer wanted, so even the same address
    // connects again.
    if (url != m_streamUrl || !m_streamWanted) {
        m_streamUrl = url;
        // stopStream clears m_streamWanted, so the flag can only be set after it; connectToStream
        // does nothing while it is false.
        stopStream();
        m_streamWanted = true;
        m_reconnectDelayMs = kFirstReconnectDelayMs;
        connectToStream();
    }
    finish(reply, true);
}

void FirebaseMessagingPlugin::requestPermission(const QVariantMap &, QObject *reply) {
    finish(reply, QVariantMap{{QStringLiteral("authorized"), true}});
}

void FirebaseMessagingPlugin::getInitialMessage(const QVariantMap &, QObject *reply) {
    m_initialMessageAsked = true;
    // The exchange empties the slot, so a second call answers with a null value.
    const std::optional<QVariantMap> message = std::exchange(m_initialMessage, std::nullopt);
    finish(reply, message ? QVariant(*message) : QVariant());
}

void FirebaseMessagingPlugin::deleteToken(const QVariantMap &, QObject *reply) {
    // The stream was opened with the token about to be erased, so it is closed first, along with
    // any pending retry.
    stopStream();
    m_token.clear();
    if (QFile::exists(m_tokenPath) && !QFile::remove(m_tokenPath)) {
        fail(reply, QStringLiteral("storage_failed"),
             QStringLiteral("Impossible d'effacer l'identifiant de l'appareil"));
        return;
    }
    finish(reply, true);
}

void FirebaseMessagingPlugin::openedFromNotification(const QVariantMap &message) {
    // Until the app has asked, a later click replaces the message of an earlier one. Afterwards
    // nothing is held, and the event alone carries it.
    if (!m_initialMessageAsked)
        m_initialMessage = message;
    emit event(QStringLiteral("messageOpenedApp"), message);
}

// The token of this device: the stored one, or a new one stored now. Empty
// when it cannot be stored, as an unstored token would change at next start.
QString FirebaseMessagingPlugin::token() {
    if (!m_token.isEmpty())
        return m_token;
    QString stored = readStoredToken();
    // A missing, unreadable or malformed file all read as empty, and each leads to a new token
    // replacing what was there.
    if (stored.isEmpty()) {
        stored = newDeviceToken();
        if (!storeToken(stored))
            return {};
    }
    m_token = stored;
    return m_token;
}

QString FirebaseMessagingPlugin::readStoredToken() const {
    QFile file(m_tokenPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A valid token needs 43 characters, so the bounded read is ample and keeps an oversized file
    // out of memory; trimming accepts a trailing newline.
    const QString text = QString::fromLatin1(file.read(256)).trimmed();
    if (!isDeviceToken(text))
        return {};
    constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
    // One group or other bit is enough to reset the file to owner read and write, for instance
    // after a copy that widened its rights.
    if (file.permissions() & others)
        QFile::setPermissions(m_tokenPath, kOwnerOnly);
    return text;
}

// Written aside with owner-only rights from the start, then moved in place,
// so the token is never readable by others nor found half-written.
bool FirebaseMessagingPlugin::storeToken(const QString &token) const {
    const QString staging = m_tokenPath + QStringLiteral(".new");
    // NewOnly refuses an existing file, so a staging file left by an interrupted run would
    // otherwise block every later attempt.
    QFile::remove(staging);
    QFile file(staging);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
        return false;
    const QByteArray bytes = token.toLatin1();
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    // QFile::rename does not overwrite, so the final name has to be free before the move.
    QFile::remove(m_tokenPath);
    if (!written || !QFile::rename(staging, m_tokenPath)) {
        QFile::remove(staging);
        return false;
    }
    return true;
}

void FirebaseMessagingPlugin::connectToStream() {
    if (!m_streamWanted || m_token.isEmpty())
        return;
    // On a retry m_socket still points to the closed socket of the last attempt; it is released
    // here before a new one takes its place.
    dropSocket();
    m_wasConnected = false;
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_socket = socket;
    connect(socket, &QWebSocket::connected, this, [this] { m_wasConnected = true; });
    connect(socket, &QWebSocket::textMessageReceived, this, &FirebaseMessagingPlugin::onTextMessage);
    // A failed attempt never reaches "connected", so it emits no
    // "disconnected" either: the state change covers both cases.
    connect(socket, &QWebSocket::stateChanged, this, [this, socket](QAbstractSocket::SocketState state) {
        // The socket is captured and passed along so that onUnconnected can compare it with the
        // current one.
        if (state == QAbstractSocket::UnconnectedState)
            onUnconnected(socket);
    });
    socket->open(streamUrlWithToken(m_streamUrl, m_token));
}

void FirebaseMessagingPlugin::stopStream() {
    m_streamWanted = false;
    m_reconnect.stop();
    dropSocket();
}

void FirebaseMessagingPlugin::dropSocket() {
    if (!m_socket)
        return;
    QWebSocket *socket = m_socket;
    // Cleared and disconnected before the abort: otherwise the abort's own state change would
    // reach onUnconnected and schedule a retry for a socket dropped on purpose.
    m_socket.clear();
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

// A connection that was up and dropped is retried after a second; repeated
// failures, and refusals of this device, wait longer each time.
void FirebaseMessagingPlugin::onUnconnected(QWebSocket *socket) {
    if (!m_streamWanted || socket != m_socket)
        return;
    // A policy-violation close counts as a refusal even though the connection was up, so the delay
    // keeps its grown value instead of starting over.
    if (m_wasConnected && socket->closeCode() != QWebSocketProtocol::CloseCodePolicyViolated)
        m_reconnectDelayMs = kFirstReconnectDelayMs;
    m_wasConnected = false;
    // The timer takes the current delay before the next is computed, so the first retry waits
    // kFirstReconnectDelayMs and only the following ones wait longer.
    m_reconnect.start(m_reconnectDelayMs);
    m_reconnectDelayMs = nextReconnectDelayMs(m_reconnectDelayMs);
}

void FirebaseMessagingPlugin::onTextMessage(const QString &text) {
    // Text that fails to parse gives a null document, which is not an object: malformed frames and
    // JSON arrays are dropped silently.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (document.isObject())
        emit event(QStringLiteral("message"), document.object().toVariantMap());
}
