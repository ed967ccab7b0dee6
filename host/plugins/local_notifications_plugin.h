#pragma once

#include "bus_presence.h"
#include "plugin_base.h"

#include <QDBusConnection>
#include <QHash>

#include <functional>
#include <optional>

// "local_notifications" channel: desktop notifications through the
// freedesktop notification service on the session bus.
//
//   isAvailable -> whether the service is on the bus (running or startable)
//   show {id, title, body, urgency ("low" | "normal" | "critical"),
//         actions: [{key, label}], sound, timeoutMs?, message?}
//               -> the service's id for it. Showing an id again replaces that
//                  notification. "message" is the push message the
//                  notification stands for: clicking one of its actions
//                  hands it to the push client (see messageOpened).
//               Fails with "unavailable" when there is no service, so the app
//               can fall back to its in-window alert.
//   cancel {id} -> withdraws it (nothing happens for an unknown id)
//
// Events, with the app's own id: "action" {id, actionKey} when the user
// clicks an action, "closed" {id, reason} when the notification goes away.
class LocalNotificationsPlugin : public PluginBase {
    Q_OBJECT

  public:
    static constexpr char kService[] = "org.freedesktop.Notifications";

    using BusOpener = std::function<QDBusConnection()>;

    // The bus is joined on first use (nothing is shown before sign-in, and
    // joining costs start-up a connection and a thread).
    explicit LocalNotificationsPlugin(BusOpener openBus = &sessionBusIfPresent,
                                      QString service = QString::fromLatin1(kService),
                                      QObject *parent = nullptr);
    explicit LocalNotificationsPlugin(QDBusConnection bus, QString service = QString::fromLatin1(kService),
                                      QObject *parent = nullptr);

  signals:
    // The user clicked an action of a notification that carried this push message.
    void messageOpened(const QVariantMap &message);

  private slots:
    void onActionInvoked(uint serverId, const QString &actionKey);
    void onNotificationClosed(uint serverId, uint reason);

  private:
    void isAvailable(const QVariantMap &args, QObject *reply);
    void show(const QVariantMap &args, QObject *reply);
    void cancel(const QVariantMap &args, QObject *reply);

    QDBusConnection &bus();
    bool serviceReachable();
    void remember(int appId, uint serverId, const QVariantMap &message);
    void forget(uint serverId);

    BusOpener m_openBus;
    std::optional<QDBusConnection> m_bus;
    QString m_service;
    QHash<int, uint> m_serverIdOf; // the app's id -> the service's id, while shown
    QHash<uint, int> m_appIdOf;
    QHash<uint, QVariantMap> m_messageOf;
};
