#include "token_storage.h"

#include "core/platform/plugin_channel.h"
#include "core/storage/device_records.h"
#include "core/storage/preferences.h"

namespace {
const QString kChannel = QStringLiteral("secure_storage");
const QString kAccess = QStringLiteral("access_token");
const QString kRefresh = QStringLiteral("refresh_token");

bool storeIsMissing(const PluginError &e) {
    return e.code == QLatin1String("no_backend") || e.code == QLatin1String("unavailable");
}
} // namespace

TokenStorage &TokenStorage::instance() {
    static TokenStorage storage;
    return storage;
}

void TokenStorage::fallBackToMemory() {
    m_memoryOnly = true;
    if (m_warned)
        return;
    m_warned = true;
    emit insecureSessionWarning(
        QStringLiteral("Aucun coffre sécurisé n'est disponible sur ce poste : vous restez "
                       "connecté pendant cette session, mais il faudra vous reconnecter "
                       "au prochain démarrage."));
}

QCoro::Task<std::optional<QString>> TokenStorage::read(QString key) {
    if (!m_memoryOnly) {
        try {
            const QVariantMap args{{QStringLiteral("key"), key}};
            const QVariant v = co_await invokePlugin(kChannel, QStringLiteral("read"), args);
            if (!v.isValid() || v.isNull())
                co_return std::nullopt;
            co_return v.toString();
        } catch (const PluginError &e) {
            if (!storeIsMissing(e))
                throw;
            fallBackToMemory();
        }
    }
    if (!m_memory.contains(key))
        co_return std::nullopt;
    co_return m_memory.value(key);
}

QCoro::Task<void> TokenStorage::write(QString key, QString value) {
    if (!m_memoryOnly) {
        try {
            const QVariantMap args{{QStringLiteral("key"), key}, {QStringLiteral("value"), value}};
            co_await invokePlugin(kChannel, QStringLiteral("write"), args);
            co_return;
        } catch (const PluginError &e) {
            if (!storeIsMissing(e))
                throw;
            fallBackToMemory();
        }
    }
    m_memory.insert(key, value);
}

QCoro::Task<void> TokenStorage::erase(QString key) {
    m_memory.remove(key);
    if (m_memoryOnly)
        co_return;
    try {
        const QVariantMap args{{QStringLiteral("key"), key}};
        co_await invokePlugin(kChannel, QStringLiteral("delete"), args);
    } catch (const PluginError &e) {
        if (!storeIsMissing(e))
            throw;
        fallBackToMemory();
    }
}

QCoro::Task<void> TokenStorage::save(QString access, QString refresh) {
    co_await instance().write(kAccess, access);
    co_await instance().write(kRefresh, refresh);
}

QCoro::Task<std::optional<QString>> TokenStorage::getAccess() {
    co_return co_await instance().read(kAccess);
}

QCoro::Task<std::optional<QString>> TokenStorage::getRefresh() {
    co_return co_await instance().read(kRefresh);
}

QCoro::Task<void> TokenStorage::clear() {
    co_await instance().erase(kAccess);
    co_await instance().erase(kRefresh);
    Preferences &prefs = Preferences::instance();
    const QStringList keys = co_await prefs.keys();
    for (const QString &key : keys) {
        if (Preferences::isDeviceKey(key) || isDeviceRecordKey(key))
            continue;
        co_await prefs.remove(key);
    }
    // The account's device records stay in its namespace; nobody else sees them.
    co_await prefs.remove(QStringLiteral("session_account"));
    prefs.setAccount(QString());
}
