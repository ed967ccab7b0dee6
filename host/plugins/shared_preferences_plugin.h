#pragma once

#include "plugin_base.h"
#include "preferences_store.h"

// "shared_preferences" channel: get / set / remove / keys / update over a
// PreferencesStore. update takes a "transform" object whose
// Q_INVOKABLE QVariant apply(const QVariant &current) computes the new value
// while the write lock is held.
class SharedPreferencesPlugin : public PluginBase {
    Q_OBJECT

  public:
    explicit SharedPreferencesPlugin(const QString &databasePath, QObject *parent = nullptr);

  private:
    void get(const QVariantMap &args, QObject *reply);
    void set(const QVariantMap &args, QObject *reply);
    void remove(const QVariantMap &args, QObject *reply);
    void keys(const QVariantMap &args, QObject *reply);
    void update(const QVariantMap &args, QObject *reply);

    static bool takeKey(const QVariantMap &args, QObject *reply, QString *key);
    static void answer(QObject *reply, const StoreResult &result);

    PreferencesStore m_store;
};
