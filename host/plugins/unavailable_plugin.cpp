/*
 * Answers whatever reaches handleUnknown with an "unavailable" failure carrying the message given
 * at construction.
 */
#include "unavailable_plugin.h"

UnavailablePlugin::UnavailablePlugin(QString message, QObject *parent)
    : PluginBase(parent), m_message(std::move(message)) {}

void UnavailablePlugin::handleUnknown(const QString &, const QVariantMap &, QObject *reply) {
    fail(reply, QStringLiteral("unavailable"), m_message);
}
