#include "connectivity_plugin.h"

#include "connectivity_mapping.h"

#include <QGuiApplication>
#include <QNetworkInformation>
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

// The NetworkManager service when it runs (over D-Bus, which the program
// already uses); otherwise the interface list, polled. Qt's other Linux
// back end would bring up GLib's I/O library, its plug-ins and a thread of
// its own (near 3 MiB) for the same answer.
QNetworkInformation *loadNetworkInformation() {
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadBackendByName(u"networkmanager");
    return QNetworkInformation::instance();
}

} // namespace

ConnectivityPlugin::ConnectivityPlugin(QObject *parent) : PluginBase(parent) {
    addMethod(QStringLiteral("check"), &ConnectivityPlugin::check);
    m_poll.setInterval(5000);
    connect(&m_poll, &QTimer::timeout, this, &ConnectivityPlugin::refresh);
    startAfterFirstFrame();
}

// Bringing up the system network service (its back-end plug-in and D-Bus)
// takes tens of milliseconds that the window's first frame need not
// wait for. Checks asked meanwhile are answered once it is up.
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
    if (m_started)
        return;
    m_started = true;
    m_information = loadNetworkInformation();
    watchNetworkInformation();
    m_lastTypes = currentConnectionTypes();
    const QList<QPointer<QObject>> waiting = std::exchange(m_waiting, {});
    for (const QPointer<QObject> &reply : waiting)
        if (reply)
            finish(reply, m_lastTypes);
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
    if (!m_started) {
        m_waiting.append(reply);
        return;
    }
    finish(reply, currentConnectionTypes());
}
