#pragma once

#include "plugin_base.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <optional>

// "firebase_messaging" channel: the push client. There is no third-party
// push service on the desktop: the device keeps a WebSocket open on the back
// end's message stream, which sends each message as one JSON text frame.
//
//   getToken           -> this device's token, created once and kept in
//                         <data dir>/push_device_token (readable by the user only)
//   configure {streamUrl} -> connects, and reconnects after a growing delay
//                         whenever the connection drops
//   requestPermission  -> {"authorized": true}: the desktop asks no permission
//   getInitialMessage  -> the message whose desktop notification the user
//                         clicked before the app asked, once; else nothing
//   deleteToken        -> forgets the token and disconnects
//
// Events: "message" (the frame's JSON object) for every message received,
// "messageOpenedApp" (the message) when the user clicks a desktop
// notification that carried one.
class FirebaseMessagingPlugin : public PluginBase {
    Q_OBJECT

  public:
    explicit FirebaseMessagingPlugin(QString dataDirectory, QObject *parent = nullptr);

    // A desktop notification that carried this message was clicked.
    void openedFromNotification(const QVariantMap &message);

  private:
    void getToken(const QVariantMap &args, QObject *reply);
    void configure(const QVariantMap &args, QObject *reply);
    void requestPermission(const QVariantMap &args, QObject *reply);
    void getInitialMessage(const QVariantMap &args, QObject *reply);
    void deleteToken(const QVariantMap &args, QObject *reply);

    QString token();
    QString readStoredToken() const;
    bool storeToken(const QString &token) const;

    void connectToStream();
    void stopStream();
    void dropSocket();
    void onUnconnected(QWebSocket *socket);
    void onTextMessage(const QString &text);

    QString m_tokenPath;
    QString m_token;
    QUrl m_streamUrl;
    // One socket per attempt: a QWebSocket is not reopened after it closed.
    QPointer<QWebSocket> m_socket;
    QTimer m_reconnect;
    int m_reconnectDelayMs;
    bool m_streamWanted = false;
    bool m_wasConnected = false;
    bool m_initialMessageAsked = false;
    std::optional<QVariantMap> m_initialMessage;
};
