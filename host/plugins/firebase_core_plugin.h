#pragma once

#include "plugin_base.h"

// "firebase_core" channel: the desktop has no push service configured yet,
// so initialize answers {"available": false} and the application carries on
// without push messages.
class FirebaseCorePlugin : public PluginBase {
    Q_OBJECT

  public:
    explicit FirebaseCorePlugin(QObject *parent = nullptr);

  private:
    void initialize(const QVariantMap &args, QObject *reply);
};
