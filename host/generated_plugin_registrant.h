#pragma once

#include <QObject>

#include <functional>

// Receives each native plug-in under its channel name; the receiver owns it.
using PluginRegistrar = std::function<void(const char *name, QObject *plugin)>;

// Creates every native plug-in of the desktop host once and hands it over.
void RegisterGeneratedPlugins(const PluginRegistrar &registrar);
