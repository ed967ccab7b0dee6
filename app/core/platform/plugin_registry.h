#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "app_export.h"

// The one registry through which the host hands its native plug-ins to the
// app. The host registers each plug-in once, by channel name, in its fixed
// order; everything in the app reaches a plug-in only through this registry,
// so tests can fill it with fakes before anything asks for a channel.
class APP_EXPORT PluginRegistry : public QObject {
    Q_OBJECT
  public:
    static PluginRegistry &instance();

    // Takes ownership of the plug-in. A second registration under the same
    // name replaces (and frees) the first: tests swap fakes in and out.
    void registerPlugin(const QString &name, QObject *plugin);
    QObject *plugin(const QString &name) const;
    QStringList names() const { return m_order; }
    void clear();

  signals:
    void registered(const QString &name);

  private:
    PluginRegistry() = default;
    QHash<QString, QObject *> m_plugins;
    QStringList m_order;
    bool m_releaseHooked = false;
};
