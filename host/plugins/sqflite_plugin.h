#pragma once

#include "plugin_base.h"

// "sqflite" channel: databasePath {name} -> absolute path of a database file
// inside the data folder. The name comes from the application and is made
// safe so it can never point outside <data>/databases.
class SqflitePlugin : public PluginBase {
    Q_OBJECT

  public:
    explicit SqflitePlugin(QString dataDirectory, QObject *parent = nullptr);

    static QString safeDatabaseName(const QString &name);

  private:
    void databasePath(const QVariantMap &args, QObject *reply);

    QString m_dataDirectory;
};
