/*
 * Answers "get" with a fixed application name and package id, plus the version and build number
 * compiled in from macros.
 */
#include "package_info_plugin.h"

#ifndef ZELKA_VERSION
#error "ZELKA_VERSION must come from the build (project version)"
#endif
#ifndef ZELKA_BUILD_NUMBER
// A build that sets no number still compiles and reports "1", while a missing version stops it.
#define ZELKA_BUILD_NUMBER "1"
#endif

PackageInfoPlugin::PackageInfoPlugin(QObject *parent) : PluginBase(parent) {
    addMethod(QStringLiteral("get"), &PackageInfoPlugin::get);
}

void PackageInfoPlugin::get(const QVariantMap &, QObject *reply) {
    finish(reply, QVariantMap{
                      {QStringLiteral("appName"), QStringLiteral("Zelka Ridad")},
                      {QStringLiteral("packageName"), QStringLiteral("ci.zelka.ridad")},
                      {QStringLiteral("version"), QStringLiteral(ZELKA_VERSION)},
                      {QStringLiteral("buildNumber"), QStringLiteral(ZELKA_BUILD_NUMBER)},
                  });
}
