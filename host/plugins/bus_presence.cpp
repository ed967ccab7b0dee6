#include "bus_presence.h"

#include <QFileInfo>

bool busIsPresent(const char *addressVariable, const QStringList &socketPaths) {
    if (!qEnvironmentVariableIsEmpty(addressVariable))
        return true;
    for (const QString &path : socketPaths)
        if (!path.isEmpty() && QFileInfo::exists(path))
            return true;
    return false;
}

QDBusConnection systemBusIfPresent() {
    const bool present =
        busIsPresent("DBUS_SYSTEM_BUS_ADDRESS", {QStringLiteral("/run/dbus/system_bus_socket"),
                                                 QStringLiteral("/var/run/dbus/system_bus_socket")});
    // A connection with no name is a disconnected one, made without D-Bus.
    return present ? QDBusConnection::systemBus() : QDBusConnection(QString());
}

QDBusConnection sessionBusIfPresent() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Without an address or a socket, D-Bus may still start a session bus
    // for an X display.
    const bool present = busIsPresent("DBUS_SESSION_BUS_ADDRESS",
                                      {runtime.isEmpty() ? QString() : runtime + QStringLiteral("/bus")}) ||
                         !qEnvironmentVariableIsEmpty("DISPLAY");
    return present ? QDBusConnection::sessionBus() : QDBusConnection(QString());
}
