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
