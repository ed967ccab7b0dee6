#pragma once

#include "plugin_base.h"

// Stands in for a facility the desktop host does not offer yet: the channel
// exists so the application can ask, and every call answers "unavailable"
// with a message the application may show as is.
class UnavailablePlugin : public PluginBase {
    Q_OBJECT

  public:
    explicit UnavailablePlugin(QString message, QObject *parent = nullptr);

  protected:
    void handleUnknown(const QString &method, const QVariantMap &args, QObject *reply) override;

  private:
    QString m_message;
};
