#include "connectivity_plugin.h"

#include "connectivity_mapping.h"

#include <QNetworkInformation>

namespace {

QStringList typesFromInterfaces() {
    QList<InterfaceState> states;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces())
        states.append(interfaceStateOf(interface));
    return connectionTypesFromInterfaces(states);
}

QNetworkInformation *loadNetworkInformation() {
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    return QNetworkInformation::instance();
}

} // namespace

ConnectivityPlugin::ConnectivityPlugin(QObject *parent)
    : PluginBase(parent), m_information(loadNetworkInformation()) {
    addMethod(QStringLiteral("check"), &ConnectivityPlugin::check);
    m_poll.setInterval(5000);
    connect(&m_poll, &QTimer::timeout, this, &ConnectivityPlugin::refresh);
    watchNetworkInformation();
    m_lastTypes = currentConnectionTypes();
}

QStringList ConnectivityPlugin::currentConnectionTypes() const {
    if (!m_information)
        return typesFromInterfaces();
    return connectionTypesFromNetworkInformation(m_information->reachability(),
                                                 m_information->transportMedium(), typesFromInterfaces());
}

// Signals cover what the system service reports; the interface list it falls
// back to has no signal of its own, so it is polled whenever it may be used.
void ConnectivityPlugin::watchNetworkInformation() {
    if (m_information) {
        connect(m_information, &QNetworkInformation::reachabilityChanged, this, &ConnectivityPlugin::refresh);
        connect(m_information, &QNetworkInformation::transportMediumChanged, this,
                &ConnectivityPlugin::refresh);
    }
    if (!m_information || !m_information->supports(QNetworkInformation::Feature::TransportMedium))
        m_poll.start();
}

void ConnectivityPlugin::refresh() {
    const QStringList types = currentConnectionTypes();
    if (types == m_lastTypes)
        return;
    m_lastTypes = types;
    emit event(QStringLiteral("changed"), types);
}

void ConnectivityPlugin::check(const QVariantMap &, QObject *reply) {
    finish(reply, currentConnectionTypes());
}
