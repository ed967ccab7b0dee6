#pragma once

#include "plugin_base.h"

namespace QKeychain {
class Job;
}

// "secure_storage" channel: read / write / delete secrets in the system
// keyring (Secret Service on Linux). Values never appear in logs or messages.
class SecureStoragePlugin : public PluginBase {
    Q_OBJECT

  public:
    explicit SecureStoragePlugin(QString service = QStringLiteral("Zelka Ridad"), QObject *parent = nullptr);

  private:
    enum class Operation { Read, Write, Delete };

    void read(const QVariantMap &args, QObject *reply);
    void write(const QVariantMap &args, QObject *reply);
    void remove(const QVariantMap &args, QObject *reply);

    static bool takeKey(const QVariantMap &args, QObject *reply, QString *key);
    static void answerWhenDone(QKeychain::Job *job, Operation operation, QObject *reply);
    static void answer(const QKeychain::Job &job, Operation operation, QObject *reply);

    QString m_service;
};
