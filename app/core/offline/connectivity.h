#pragma once

#include <QObject>
#include <QStringList>

#include <QCoro/QCoroTask>

#include "app_export.h"

// The device's offline flag, from the connectivity monitor plug-in. Offline
// means every reported connection type is "none", or none is reported at
// all; any real type (Wi-Fi, Ethernet, mobile, VPN, ...) counts as online.
// The flag says nothing about whether the back end can be reached.
class APP_EXPORT Connectivity : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool offline READ offline NOTIFY offlineChanged)
    Q_PROPERTY(bool known READ known NOTIFY offlineChanged)
  public:
    explicit Connectivity(QObject *parent = nullptr);

    // isOfflineProvider: false until the first value arrives and when the
    // monitor fails.
    bool offline() const { return m_offline; }
    bool known() const { return m_known; }

    static bool offlineFor(const QStringList &types);
    // Asks the monitor for the current types now.
    QCoro::Task<bool> checkOffline();

  signals:
    // connectivityProvider: every new value, with the one before it
    // (`wasKnown` false for the very first value).
    void offlineChanged(bool offline, bool wasOffline, bool wasKnown);

  private:
    void publish(const QStringList &types);
    QCoro::Task<void> subscribe();
    bool m_offline = false;
    bool m_known = false;
};
