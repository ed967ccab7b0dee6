#pragma once

#include "plugin_base.h"

// "package_info" channel: get -> {appName, packageName, version, buildNumber}.
class PackageInfoPlugin : public PluginBase {
    Q_OBJECT

  public:
    explicit PackageInfoPlugin(QObject *parent = nullptr);

  private:
    void get(const QVariantMap &args, QObject *reply);
};
