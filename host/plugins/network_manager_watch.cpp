#include "network_manager_watch.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

#include <utility>

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kInterface = QStringLiteral("org.freedesktop.NetworkManager");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kConnectivity = QStringLiteral("Connectivity");
const QString kState = QStringLiteral("State");
const QString kPrimaryConnectionType = QStringLiteral("PrimaryConnectionType");

// NetworkManager answers within milliseconds. One that does not answer in
// this long is taken as absent (the interface list serves meanwhile) rather
// than holding the first connectivity check for D-Bus's default 25 s.
constexpr int kReadTimeoutMs = 2000;

NetworkManagerState withProperties(NetworkManagerState state, const QVariantMap &properties) {
    if (const auto it = properties.constFind(kConnectivity); it != properties.cend())
        state.connectivity = it->toUInt();
    if (const auto it = properties.constFind(kState); it != properties.cend())
        state.state = it->toUInt();
    if (const auto it = properties.constFind(kPrimaryConnectionType); it != properties.cend())
        state.primaryConnectionType = it->toString();
    return state;
}

bool mentionsOurs(const QStringList &names) {
    return names.contains(kConnectivity) || names.contains(kState) || names.contains(kPrimaryConnectionType);
}

} // namespace

NetworkManagerWatch::NetworkManagerWatch(QDBusConnection bus, QObject *parent)
    : QObject(parent), m_bus(std::move(bus)) {
    if (!m_bus.isConnected()) {
        m_answered = true;
        return;
    }
    followService();
    readAll();
}

// The signal hook names the service, not its current owner: the bus library
// moves it to whichever process owns the name next.
void NetworkManagerWatch::followService() {
    auto *watcher = new QDBusServiceWatcher(QString::fromLatin1(kService), m_bus,
                                            QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) {
                if (newOwner.isEmpty())
                    becomeUnavailable();
                else
                    readAll();
            });
    m_bus.connect(QString::fromLatin1(kService), kPath, kProperties, QStringLiteral("PropertiesChanged"),
                  this, SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
}

void NetworkManagerWatch::readAll() {
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), kPath, kProperties,
                                                       QStringLiteral("GetAll"));
    call << kInterface;
    const quint64 generation = ++m_readGeneration;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kReadTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation](QDBusPendingCallWatcher *finished) { onReadAll(finished, generation); });
}

void NetworkManagerWatch::onReadAll(QDBusPendingCallWatcher *call, quint64 generation) {
    call->deleteLater();
    if (generation != m_readGeneration)
        return;
    const QDBusPendingReply<QVariantMap> reply = *call;
    if (reply.isError())
        settle(false, {});
    else
        settle(true, withProperties({}, reply.value()));
}

// The bus delivers a sender's messages in order, so a change sent before the
// answer to a read is already in that answer: until the service has answered,
// changes are left to the read.
void NetworkManagerWatch::onPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                              const QStringList &invalidated) {
    if (interface != kInterface || !m_available)
        return;
    if (mentionsOurs(invalidated)) {
        readAll();
        return;
    }
    settle(true, withProperties(m_state, changed));
}

void NetworkManagerWatch::becomeUnavailable() {
    ++m_readGeneration; // an answer still on its way is from the service that left
    settle(false, {});
}

void NetworkManagerWatch::settle(bool available, const NetworkManagerState &state) {
    const NetworkManagerState known = available ? state : NetworkManagerState{};
    const bool first = !m_answered;
    const bool same = m_available == available && m_state == known;
    m_answered = true;
    m_available = available;
    m_state = known;
    if (first || !same)
        emit changed();
}
