#include "core/session/impersonation.h"

#include "core/api/token_storage.h"
#include "core/navigation/navigator.h"
#include "core/platform/plugin_channel.h"

namespace {
const QString kSecure = QStringLiteral("secure_storage");
const QString kStashAccess = QStringLiteral("admin_stash_access");
const QString kStashRefresh = QStringLiteral("admin_stash_refresh");

QCoro::Task<QString> readSecret(QString key) {
    try {
        const QVariantMap args{{QStringLiteral("key"), key}};
        const QVariant v = co_await invokePlugin(kSecure, QStringLiteral("read"), args);
        co_return v.isValid() ? v.toString() : QString();
    } catch (...) {
        co_return QString();
    }
}

QCoro::Task<void> eraseSecret(QString key) {
    try {
        const QVariantMap args{{QStringLiteral("key"), key}};
        co_await invokePlugin(kSecure, QStringLiteral("delete"), args);
    } catch (...) {
    }
}
} // namespace

void ImpersonationNotifier::setName(const QString &name) {
    if (name == m_name)
        return;
    m_name = name;
    emit changed();
}

QCoro::Task<void> ImpersonationNotifier::stop() {
    const QString access = co_await readSecret(kStashAccess);
    if (!access.isEmpty())
        co_await TokenStorage::save(access, co_await readSecret(kStashRefresh));
    co_await eraseSecret(kStashAccess);
    co_await eraseSecret(kStashRefresh);
    setName(QString());
}

void ImpersonationNotifier::quitter() {
    [](ImpersonationNotifier *self) -> QCoro::Task<void> {
        co_await self->stop();
        Navigator::instance()->replaceAll(QStringLiteral("MainScreen"));
    }(this);
}
