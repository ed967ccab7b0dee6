#include "connectivity_mapping.h"

namespace {

const QString kWifi = QStringLiteral("wifi");
const QString kEthernet = QStringLiteral("ethernet");
const QString kMobile = QStringLiteral("mobile");
const QString kBluetooth = QStringLiteral("bluetooth");
const QString kVpn = QStringLiteral("vpn");
const QString kOther = QStringLiteral("other");
const QString kNone = QStringLiteral("none");

bool startsWithAny(const QString &name, std::initializer_list<const char *> prefixes) {
    for (const char *prefix : prefixes) {
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

// Linux reports Wi-Fi, mobile broadband and Bluetooth tethering as plain
// Ethernet; only the kernel's naming tells them apart.
QString ethernetKindFromName(const QString &name) {
    if (startsWithAny(name, {"docker", "veth", "br-", "virbr", "vboxnet", "vmnet", "lxcbr", "lxdbr"}))
        return {};
    if (startsWithAny(name, {"wl"}))
        return kWifi;
    if (startsWithAny(name, {"ww", "rmnet", "usb"}))
        return kMobile;
    if (startsWithAny(name, {"bnep", "bt-pan"}))
        return kBluetooth;
    if (startsWithAny(name, {"tap", "tun", "wg"}))
        return kVpn;
    return kEthernet;
}

// NetworkManager's NMConnectivityState and NMState values.
enum NmConnectivity : uint {
    kConnectivityUnknown = 0,
    kConnectivityNone = 1,
    kConnectivityPortal = 2,
    kConnectivityLimited = 3,
    kConnectivityFull = 4
};
enum NmState : uint {
    kStateAsleep = 10,
    kStateDisconnected = 20,
    kStateConnectedLocal = 50,
    kStateConnectedSite = 60
};

} // namespace

InterfaceState interfaceStateOf(const QNetworkInterface &interface) {
    const auto flags = interface.flags();
    const bool active = flags.testFlag(QNetworkInterface::IsUp) &&
                        flags.testFlag(QNetworkInterface::IsRunning) &&
                        !flags.testFlag(QNetworkInterface::IsLoopBack);
    return {interface.type(), interface.name(), active};
}

QString connectionTypeForInterface(QNetworkInterface::InterfaceType type, const QString &name) {
    switch (type) {
    case QNetworkInterface::Loopback:
        return {};
    case QNetworkInterface::Ethernet:
        return ethernetKindFromName(name);
    case QNetworkInterface::Fddi:
        return kEthernet;
    case QNetworkInterface::Wifi:
        return kWifi;
    case QNetworkInterface::Ppp:
    case QNetworkInterface::Phonet:
    case QNetworkInterface::Ieee80216:
        return kMobile;
    case QNetworkInterface::Virtual:
        return kVpn;
    default:
        return kOther;
    }
}

QStringList connectionTypesFromInterfaces(const QList<InterfaceState> &interfaces) {
    QStringList found;
    for (const InterfaceState &interface : interfaces) {
        if (interface.active)
            found.append(connectionTypeForInterface(interface.type, interface.name));
    }
    QStringList ordered;
    for (const QString &type : {kWifi, kEthernet, kMobile, kBluetooth, kVpn, kOther}) {
        if (found.contains(type))
            ordered.append(type);
    }
    return ordered.isEmpty() ? QStringList{kNone} : ordered;
}

QStringList connectionTypesFromNetworkInformation(QNetworkInformation::Reachability reachability,
                                                  QNetworkInformation::TransportMedium medium,
                                                  const QStringList &fromInterfaces) {
    using Reachability = QNetworkInformation::Reachability;
    using Medium = QNetworkInformation::TransportMedium;
    if (reachability == Reachability::Disconnected)
        return {kNone};
    if (reachability == Reachability::Unknown)
        return fromInterfaces;
    switch (medium) {
    case Medium::Ethernet:
        return {kEthernet};
    case Medium::WiFi:
        return {kWifi};
    case Medium::Cellular:
        return {kMobile};
    case Medium::Bluetooth:
        return {kBluetooth};
    case Medium::Unknown:
        break;
    }
    // Reachable yet nothing active locally means an interface we cannot name.
    return fromInterfaces == QStringList{kNone} ? QStringList{kOther} : fromInterfaces;
}

// The connectivity check (when NetworkManager runs one) is the surest word on
// the outside world, and the state says what the links allow:
// - asleep or disconnected, or a check that reached nothing: no network,
//   whatever stale value the other property still holds;
// - a check that reached the internet: online;
// - a captive portal or a limited check: the network answers but not the
//   internet, so local (link only, state 50) or site (routed, otherwise);
// - no check (disabled, or not run yet): a connected-local or -site state is
//   still a plain statement, but "connected" alone (global, or on its way)
//   was never verified, so it stays unknown and the interface list speaks.
QNetworkInformation::Reachability reachabilityFromNetworkManager(uint connectivity, uint state) {
    using Reachability = QNetworkInformation::Reachability;
    if (state == kStateAsleep || state == kStateDisconnected || connectivity == kConnectivityNone)
        return Reachability::Disconnected;
    if (connectivity == kConnectivityFull)
        return Reachability::Online;
    const bool reachesSomething = connectivity == kConnectivityPortal || connectivity == kConnectivityLimited;
    if (state == kStateConnectedLocal)
        return Reachability::Local;
    if (state == kStateConnectedSite || reachesSomething)
        return Reachability::Site;
    return Reachability::Unknown;
}

QNetworkInformation::TransportMedium transportMediumFromNetworkManager(const QString &primaryConnectionType) {
    using Medium = QNetworkInformation::TransportMedium;
    if (primaryConnectionType == u"802-3-ethernet")
        return Medium::Ethernet;
    if (primaryConnectionType == u"802-11-wireless")
        return Medium::WiFi;
    if (primaryConnectionType == u"gsm" || primaryConnectionType == u"cdma")
        return Medium::Cellular;
    if (primaryConnectionType == u"bluetooth")
        return Medium::Bluetooth;
    return Medium::Unknown;
}

bool connectionTypesUseInterfaces(QNetworkInformation::Reachability reachability,
                                  QNetworkInformation::TransportMedium medium) {
    using Reachability = QNetworkInformation::Reachability;
    if (reachability == Reachability::Disconnected)
        return false;
    return reachability == Reachability::Unknown || medium == QNetworkInformation::TransportMedium::Unknown;
}
