/*
 * Binds a QML element to the provider entry found by name and argument. Both setters store their
 * value and go through rewatch, which returns early between classBegin and componentComplete, so a
 * declaration that sets both starts one watch. The getters read their state from the current
 * watch's entry.
 */
#include "provider_watcher.h"

ProviderWatcher::ProviderWatcher(QObject *parent) : QObject(parent) {}

void ProviderWatcher::setProvider(const QString &name) {
    if (name == m_provider)
        return;
    m_provider = name;
    rewatch();
    emit providerChanged();
}

void ProviderWatcher::setArg(const QVariant &arg) {
    if (arg == m_arg)
        return;
    m_arg = arg;
    rewatch();
    emit providerChanged();
}

void ProviderWatcher::componentComplete() {
    m_declaring = false;
    rewatch();
}

void ProviderWatcher::rewatch() {
    if (m_declaring)
        return;
    // Deleting clears the QPointer, so without a container or a known name the getters report
    // loading and no value.
    delete m_watch;
    ProviderContainer *container = ProviderContainer::current();
    const ProviderDef *def = ProviderDef::byName(m_provider);
    if (container && def) {
        m_watch = container->watch(*def, m_arg, this);
        connect(m_watch->entry(), &ProviderEntry::changed, this, &ProviderWatcher::stateChanged);
    }
    emit stateChanged();
}

void ProviderWatcher::refresh() {
    ProviderContainer *container = ProviderContainer::current();
    const ProviderDef *def = ProviderDef::byName(m_provider);
    if (container && def)
        container->invalidate(*def, m_arg);
}
