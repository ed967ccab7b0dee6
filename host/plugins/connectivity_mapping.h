#pragma once

#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QString>
#include <QStringList>

// What the connectivity channel needs to know about one network interface.
struct InterfaceState {
    QNetworkInterface::InterfaceType type = QNetworkInterface::Unknown;
    QString name;
    bool active = false; // up, running and not the loopback
};

InterfaceState interfaceStateOf(const QNetworkInterface &interface);

// Connection type reported for one active interface: "wifi", "ethernet",
// "mobile", "bluetooth", "vpn" or "other"; empty for interfaces that say
// nothing about the outside world (loopback, local container bridges).
QString connectionTypeForInterface(QNetworkInterface::InterfaceType type, const QString &name);

// Distinct types of the active interfaces in a fixed order, ["none"] when
// there is none.
QStringList connectionTypesFromInterfaces(const QList<InterfaceState> &interfaces);

// NetworkManager's own words (its "Connectivity", "State" and
// "PrimaryConnectionType" properties) in the terms below. The enums are used
// as plain values: nothing here loads a network-information back end.
QNetworkInformation::Reachability reachabilityFromNetworkManager(uint connectivity, uint state);
QNetworkInformation::TransportMedium transportMediumFromNetworkManager(const QString &primaryConnectionType);

// Prefers what the system network service says and falls back to the
// interface list when it does not know the medium.
QStringList connectionTypesFromNetworkInformation(QNetworkInformation::Reachability reachability,
                                                  QNetworkInformation::TransportMedium medium,
                                                  const QStringList &fromInterfaces);

// Whether that answer is taken from the interface list (which has no change
// signal of its own).
bool connectionTypesUseInterfaces(QNetworkInformation::Reachability reachability,
                                  QNetworkInformation::TransportMedium medium);
