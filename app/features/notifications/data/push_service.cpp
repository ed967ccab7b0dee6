#include "push_service.h"

#include "core/platform/plugin_channel.h"

QCoro::Task<void> PushService::init(ProviderContainer *) {
    try {
        co_await invokePlugin(QStringLiteral("firebase_core"), QStringLiteral("initialize"));
        co_await invokePlugin(QStringLiteral("firebase_messaging"), QStringLiteral("requestPermission"));
    } catch (...) {
        // No push delivery on this desktop yet: the app works without it.
    }
}

QCoro::Task<void> PushService::registerTokenNow() {
    try {
        co_await invokePlugin(QStringLiteral("firebase_messaging"), QStringLiteral("getToken"));
    } catch (...) {
    }
}
