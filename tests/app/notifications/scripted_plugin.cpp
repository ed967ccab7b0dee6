/*
 * Turns calls made on a channel into scripted replies: each call is recorded first, then answered
 * by method name from the tables that the test fills in.
 */
#include "scripted_plugin.h"

#include "core/platform/plugin_registry.h"

ScriptedPlugin *ScriptedPlugin::install(const QString &channel) {
    auto *plugin = new ScriptedPlugin;
    PluginRegistry::instance().registerPlugin(channel, plugin);
    return plugin;
}

void ScriptedPlugin::handle(const QString &method, const QVariantMap &args, QObject *reply) {
    calls.append({method, args});
    // A failure wins over an answer, so a test can leave both set and clear only the failure.
    if (failures.contains(method)) {
        QMetaObject::invokeMethod(reply, "fail", Q_ARG(QString, failures.value(method)),
                                  Q_ARG(QString, QStringLiteral("refusé")));
        return;
    }
    QMetaObject::invokeMethod(reply, "finish", Q_ARG(QVariant, answers.value(method)));
}

QList<QVariantMap> ScriptedPlugin::callsOf(const QString &method) const {
    QList<QVariantMap> out;
    for (const auto &call : calls)
        if (call.first == method)
            out.append(call.second);
    return out;
}
