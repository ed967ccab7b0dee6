#include "plugin_registry.h"

PluginRegistry &PluginRegistry::instance() {
    static PluginRegistry registry;
    return registry;
}

void PluginRegistry::registerPlugin(const QString &name, QObject *plugin) {
    if (QObject *previous = m_plugins.take(name)) {
        previous->deleteLater();
        m_order.removeAll(name);
    }
    if (!plugin)
        return;
    plugin->setParent(this);
    m_plugins.insert(name, plugin);
    m_order.append(name);
    emit registered(name);
}

QObject *PluginRegistry::plugin(const QString &name) const { return m_plugins.value(name); }

void PluginRegistry::clear() {
    qDeleteAll(m_plugins);
    m_plugins.clear();
    m_order.clear();
}
