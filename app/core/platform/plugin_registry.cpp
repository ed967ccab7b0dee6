#include "plugin_registry.h"

#include <QCoreApplication>

namespace {
// Plug-ins hold resources of the application object (databases, D-Bus,
// sockets): they must go while it still exists, not at process exit.
void releasePlugins() {
    PluginRegistry::instance().clear();
}
} // namespace

PluginRegistry &PluginRegistry::instance() {
    static PluginRegistry *registry = new PluginRegistry;
    return *registry;
}

void PluginRegistry::registerPlugin(const QString &name, QObject *plugin) {
    if (QObject *previous = m_plugins.take(name)) {
        previous->deleteLater();
        m_order.removeAll(name);
    }
    if (!plugin)
        return;
    plugin->setParent(this);
    if (!m_releaseHooked && QCoreApplication::instance()) {
        qAddPostRoutine(releasePlugins);
        m_releaseHooked = true;
    }
    m_plugins.insert(name, plugin);
    m_order.append(name);
    emit registered(name);
}

QObject *PluginRegistry::plugin(const QString &name) const {
    return m_plugins.value(name);
}

void PluginRegistry::clear() {
    qDeleteAll(m_plugins);
    m_plugins.clear();
    m_order.clear();
}
