#pragma once

#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "app_notification.h"

class ProviderContainer;

// Push messages. On the desktop the push client ("firebase_messaging"
// plug-in) keeps a WebSocket open on the back end's message stream. This
// service registers the device's token with the back end, turns every
// message received while the app runs into an in-app notification, rings the
// booking alert when a message asks for it, and opens the screen of a
// message the user clicked.
class APP_EXPORT PushService {
  public:
    static inline const QString kChannel = QStringLiteral("firebase_messaging");
    static constexpr int kInitialMessageDelayMs = 1500;

    // Started once at start-up, never awaited; every failure is silent.
    static QCoro::Task<void> init(ProviderContainer *container);
    // Registers the device again (after each sign-in); never fails.
    static QCoro::Task<void> registerTokenNow();
    // Asks the back end to push a test message to this account's devices.
    static QCoro::Task<QJsonValue> sendTestMessage(ProviderContainer *container);

    // The stream under the API base, in ws (loopback) or wss.
    static QString streamUrlFor(const QString &apiBase);
    // The route a message's data leads to ("" when none).
    static QString routeFromData(const QVariantMap &data);
    static NotifType typeFromData(const QString &type);
    // What a message received in front does: the in-app item, the dispute
    // counters, the ring.
    static void handleForeground(ProviderContainer *container, const QVariantMap &message);
    // Opens the dispute or reservation a clicked message is about.
    static void ouvrir(const QVariantMap &data);

    // Forgets the set-up (a new container starts again).
    static void reset();

  private:
    static QCoro::Task<bool> signedIn();
    static QCoro::Task<void> connectStream();
    static void closeWithTheSession(ProviderContainer *container);
    static QCoro::Task<void> closeStream();
    static QCoro::Task<void> registerToken(QString token);
    static void listenToClient(ProviderContainer *container);
    static QCoro::Task<void> openInitialMessage();
};
