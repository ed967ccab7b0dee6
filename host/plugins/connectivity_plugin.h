#pragma once

#include "plugin_base.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QNetworkInformation;

// "connectivity" channel: check -> list of connection types; emits
// event("changed", types) whenever that list changes.
class ConnectivityPlugin : public PluginBase {
    Q_OBJECT

  public:
    explicit ConnectivityPlugin(QObject *parent = nullptr);

    QStringList currentConnectionTypes() const;

  private:
    void check(const QVariantMap &args, QObject *reply);
    void startAfterFirstFrame();
    void start();
    void watchNetworkInformation();
    void refresh();

    // The system network service, when a backend for it loads (null otherwise).
    QNetworkInformation *m_information = nullptr;
    QTimer m_poll;
    bool m_started = false;
    // Checks asked before the service was brought up.
    QList<QPointer<QObject>> m_waiting;
    QStringList m_lastTypes;
};
