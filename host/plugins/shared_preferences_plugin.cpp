#include "shared_preferences_plugin.h"

#include <QMetaObject>
#include <QPointer>

SharedPreferencesPlugin::SharedPreferencesPlugin(const QString &databasePath, QObject *parent)
    : PluginBase(parent), m_store(databasePath) {
    addMethod(QStringLiteral("get"), &SharedPreferencesPlugin::get);
    addMethod(QStringLiteral("set"), &SharedPreferencesPlugin::set);
    addMethod(QStringLiteral("remove"), &SharedPreferencesPlugin::remove);
    addMethod(QStringLiteral("keys"), &SharedPreferencesPlugin::keys);
    addMethod(QStringLiteral("update"), &SharedPreferencesPlugin::update);
}

bool SharedPreferencesPlugin::takeKey(const QVariantMap &args, QObject *reply, QString *key) {
    *key = args.value(QStringLiteral("key")).toString();
    if (!key->isEmpty())
        return true;
    fail(reply, QStringLiteral("invalid_argument"), QStringLiteral("Clé de préférence manquante"));
    return false;
}

void SharedPreferencesPlugin::answer(QObject *reply, const StoreResult &result) {
    if (result.ok())
        finish(reply, result.value);
    else
        fail(reply, result.errorCode, result.errorMessage);
}

void SharedPreferencesPlugin::get(const QVariantMap &args, QObject *reply) {
    QString key;
    if (takeKey(args, reply, &key))
        answer(reply, m_store.get(key));
}

void SharedPreferencesPlugin::set(const QVariantMap &args, QObject *reply) {
    QString key;
    if (takeKey(args, reply, &key))
        answer(reply, m_store.set(key, args.value(QStringLiteral("value"))));
}

void SharedPreferencesPlugin::remove(const QVariantMap &args, QObject *reply) {
    QString key;
    if (takeKey(args, reply, &key))
        answer(reply, m_store.remove(key));
}

void SharedPreferencesPlugin::keys(const QVariantMap &, QObject *reply) {
    answer(reply, m_store.keys());
}

void SharedPreferencesPlugin::update(const QVariantMap &args, QObject *reply) {
    QString key;
    if (!takeKey(args, reply, &key))
        return;
    const QPointer<QObject> transform = args.value(QStringLiteral("transform")).value<QObject *>();
    if (!transform) {
        fail(reply, QStringLiteral("invalid_argument"), QStringLiteral("Transformation manquante"));
        return;
    }
    answer(reply, m_store.update(key, [&transform](const QVariant &current) -> std::optional<QVariant> {
        QVariant next;
        if (!transform || !QMetaObject::invokeMethod(transform, "apply", Qt::DirectConnection,
                                                     Q_RETURN_ARG(QVariant, next), Q_ARG(QVariant, current)))
            return std::nullopt;
        return next;
    }));
}
