#pragma once

#include "bus_presence.h"
#include "plugin_base.h"

#include <QDBusConnection>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class NetworkManagerWatch;

// "connectivity" channel: check -> list of connection types; emits
// event("changed", types) whenever that list changes.
class ConnectivityPlugin : public PluginBase {
    Q_OBJECT

  public:
    using BusOpener = std::function<QDBusConnection()>;

    // The bus NetworkManager is looked for on is joined once the window has
    // drawn (see startAfterFirstFrame).
    explicit ConnectivityPlugin(BusOpener openBus = &systemBusIfPresent, QObject *parent = nullptr);

    QStringList currentConnectionTypes() const;

  private:
    void check(const QVariantMap &args, QObject *reply);
    void startAfterFirstFrame();
    void start();
    void onNetworkManagerChanged();
    void pollWhileTheAnswerUsesInterfaces();
    void answerWaitingChecks();
    void refresh();

    BusOpener m_openBus;
    // Null until started.
    NetworkManagerWatch *m_networkManager = nullptr;
    QTimer m_poll;
    // Until NetworkManager has answered (or is known absent), checks wait.
    bool m_ready = false;
    QList<QPointer<QObject>> m_waiting;
    QStringList m_lastTypes;
};
