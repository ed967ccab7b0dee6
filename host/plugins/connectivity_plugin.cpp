#include "connectivity_plugin.h"

#include "connectivity_mapping.h"
#include "network_manager_watch.h"

#include <QGuiApplication>
#include <QQuickWindow>

#include <utility>

namespace {

QStringList typesFromInterfaces() {
    QList<InterfaceState> states;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces())
        states.append(interfaceStateOf(interface));
    return connectionTypesFromInterfaces(states);
}

// Past this, a window that has not drawn (hidden, minimised) stops holding
// the network service back.
constexpr int kLongestWaitForFirstFrameMs = 2000;

QQuickWindow *quickWindow() {
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (auto *quick = qobject_cast<QQuickWindow *>(window))
            return quick;
    return nullptr;
}

QNetworkInformation::Reachability reachabilityOf(const NetworkManagerState &state) {
    return reachabilityFromNetworkManager(state.connectivity, state.state);
}

QNetworkInformation::TransportMedium mediumOf(const NetworkManagerState &state) {
    return transportMediumFromNetworkManager(state.primaryConnectionType);
}

} // namespace

// What the system says comes from NetworkManager, read over D-Bus by a small
// watch of our own; without it, from the interface list, polled. Qt's
// network-information loader is not used: to pick one back end it brings up
// all of them, and with them GLib's I/O library and its dependencies (over a
// megabyte resident) for the same answer.
ConnectivityPlugin::ConnectivityPlugin(BusOpener openBus, QObject *parent)
    : PluginBase(parent), m_openBus(std::move(openBus)) {
    addMethod(QStringLiteral("check"), &ConnectivityPlugin::check);
    m_poll.setInterval(5000);
    connect(&m_poll, &QTimer::timeout, this, &ConnectivityPlugin::refresh);
    startAfterFirstFrame();
}

// Joining the system bus and asking NetworkManager takes milliseconds that
// the window's first frame need not wait for. Checks asked meanwhile are
// answered once NetworkManager has answered (or is known absent).
void ConnectivityPlugin::startAfterFirstFrame() {
    QQuickWindow *window = quickWindow();
    if (!window) {
        start();
        return;
    }
    // frameSwapped may come from the render thread: start on ours.
    connect(window, &QQuickWindow::frameSwapped, this, &ConnectivityPlugin::start,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    QTimer::singleShot(kLongestWaitForFirstFrameMs, this, &ConnectivityPlugin::start);
}

void ConnectivityPlugin::start() {
    if (m_networkManager)
        return;
    m_networkManager = new NetworkManagerWatch(m_openBus(), this);
    connect(m_networkManager, &NetworkManagerWatch::changed, this,
            &ConnectivityPlugin::onNetworkManagerChanged);
    if (m_networkManager->hasAnswered())
        onNetworkManagerChanged();
}

void ConnectivityPlugin::onNetworkManagerChanged() {
    pollWhileTheAnswerUsesInterfaces();
    if (m_ready)
        refresh();
    else
        answerWaitingChecks();
}

// NetworkManager signals its own changes; the interface list has no signal,
// so it is polled whenever the answer is taken from it.
void ConnectivityPlugin::pollWhileTheAnswerUsesInterfaces() {
    const bool usesInterfaces = !m_networkManager->isAvailable() ||
                                connectionTypesUseInterfaces(reachabilityOf(m_networkManager->state()),
                                                             mediumOf(m_networkManager->state()));
    if (!usesInterfaces)
        m_poll.stop();
    else if (!m_poll.isActive())
        m_poll.start();
}

void ConnectivityPlugin::answerWaitingChecks() {
    m_ready = true;
    m_lastTypes = currentConnectionTypes();
    const QList<QPointer<QObject>> waiting = std::exchange(m_waiting, {});
    for (const QPointer<QObject> &reply : waiting)
        if (reply)
            finish(reply, m_lastTypes);
}

QStringList ConnectivityPlugin::currentConnectionTypes() const {
    if (!m_networkManager || !m_networkManager->isAvailable())
        return typesFromInterfaces();
    const NetworkManagerState state = m_networkManager->state();
    return connectionTypesFromNetworkInformation(reachabilityOf(state), mediumOf(state),
                                                 typesFromInterfaces());
}

void ConnectivityPlugin::refresh() {
    const QStringList types = currentConnectionTypes();
    if (types == m_lastTypes)
        return;
    m_lastTypes = types;
    emit event(QStringLiteral("changed"), types);
}

void ConnectivityPlugin::check(const QVariantMap &, QObject *reply) {
    if (!m_ready) {
        m_waiting.append(reply);
        return;
    }
    finish(reply, currentConnectionTypes());
}
