/*
 * Keeps an offline flag up to date from a plug-in channel: the constructor subscribes, and both
 * the pushed changes and the first check go through publish().
 */
#include "connectivity.h"

#include "core/platform/plugin_channel.h"

namespace {
const QString kChannel = QStringLiteral("connectivity");
}

Connectivity::Connectivity(QObject *parent) : QObject(parent) {
    subscribe();
}

bool Connectivity::offlineFor(const QStringList &types) {
    for (const QString &type : types)
        if (type != QLatin1String("none"))
            return false;
    return true;
}

void Connectivity::publish(const QStringList &types) {
    const bool before = m_offline;
    const bool wasKnown = m_known;
    m_offline = offlineFor(types);
    m_known = true;
    // The first value is signalled even when it equals the default false, because `known` changes
    // with it.
    if (!wasKnown || before != m_offline)
        emit offlineChanged(m_offline, before, wasKnown);
}

QCoro::Task<void> Connectivity::subscribe() {
    // Listening starts before the check, so a change during the wait is not missed.
    listenPlugin(kChannel, this, [this](const QString &name, const QVariant &payload) {
        if (name == QLatin1String("changed"))
            publish(payload.toStringList());
    });
    try {
        publish((co_await invokePlugin(kChannel, QStringLiteral("check"))).toStringList());
    } catch (...) {
        // No monitor: stay "online" so nothing is held back needlessly.
    }
}

QCoro::Task<bool> Connectivity::checkOffline() {
    try {
        co_return offlineFor((co_await invokePlugin(kChannel, QStringLiteral("check"))).toStringList());
    } catch (...) {
        // A failed check counts as online; the stored flag is not touched.
        co_return false;
    }
}
