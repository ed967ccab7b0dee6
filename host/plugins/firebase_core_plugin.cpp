/*
 * Answers each initialize call at once with the same fixed map, whatever the arguments.
 */
#include "firebase_core_plugin.h"

FirebaseCorePlugin::FirebaseCorePlugin(QObject *parent) : PluginBase(parent) {
    addMethod(QStringLiteral("initialize"), &FirebaseCorePlugin::initialize);
}

void FirebaseCorePlugin::initialize(const QVariantMap &, QObject *reply) {
    finish(reply, QVariantMap{{QStringLiteral("available"), false}});
}
