#pragma once

#include <QDBusConnection>
#include <QStringList>

// Whether a message bus is there to join: its address is set in the
// environment variable `addressVariable`, or its socket is at one of
// `socketPaths`, where D-Bus puts it by default.
bool busIsPresent(const char *addressVariable, const QStringList &socketPaths);

// The system and session buses, or a connection that is not connected on a
// machine without one (a container, a headless server): Qt's D-Bus thread is
// then never started only to fail, and callers see the usual "not connected".
QDBusConnection systemBusIfPresent();
QDBusConnection sessionBusIfPresent();
