#include "token_storage.h"

#include <QCoro/QCoroSignal>

#include "core/platform/plugin_channel.h"
#include "core/platform/plugin_registry.h"
#include "core/session/session_stamp.h"
#include "core/session/view_only.h"
#include "core/storage/device_record_list.h"
#include "core/storage/key_lifetimes.h"
#include "core/storage/preferences.h"

namespace {
const QString kChannel = QStringLiteral("secure_storage");
const QString kAccess = QStringLiteral("access_token");
const QString kRefresh = QStringLiteral("refresh_token");

QStringList &sessionSecrets() {
    static QStringList keys;
    return keys;
}

bool storeIsMissing(const PluginError &e) {
    return e.code == QLatin1String("no_backend") || e.code == QLatin1String("unavailable");
}
} // namespace

TokenStorage::TokenStorage() {
    connect(&PluginRegistry::instance(), &PluginRegistry::registered, this, [this](const QString &name) {
        if (name == kChannel)
            storeReplaced();
    });
}

TokenStorage &TokenStorage::instance() {
    static TokenStorage storage;
    return storage;
}

void TokenStorage::storeReplaced() {
    // Another secret store (the host's at start, a test's fake): nothing
    // known about the old one holds for it.
    m_loaded = false;
    m_access.reset();
    m_refresh.reset();
    m_memory.clear();
    m_memoryOnly = false;
    m_sessionEnded = false;
    invalidateLoad();
    SessionStamp::turn();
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

QCoro::Task<std::optional<QString>> TokenStorage::readStore(QString key) {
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

QCoro::Task<void> TokenStorage::ensureLoaded() {
    // One read of the store however many requests ask at once; a read that
    // fails is tried again by the next caller.
    while (!m_loaded) {
        if (m_loading) {
            co_await qCoro(this, &TokenStorage::loadFinished);
            continue;
        }
        m_loading = true;
        const quint64 generation = m_generation;
        std::optional<QString> access;
        std::optional<QString> refresh;
        try {
            access = co_await readStore(kAccess);
            refresh = co_await readStore(kRefresh);
        } catch (...) {
            if (generation == m_generation) {
                m_loading = false;
                emit loadFinished();
            }
            throw;
        }
        if (generation != m_generation)
            continue; // saved, cleared or replaced meanwhile: what was read is stale
        m_access = std::move(access);
        m_refresh = std::move(refresh);
        m_loaded = true;
        m_loading = false;
        emit loadFinished();
    }
}

void TokenStorage::invalidateLoad() {
    // A read under way (even one that will never end) no longer counts;
    // whoever waits for it looks again.
    ++m_generation;
    m_loading = false;
    emit loadFinished();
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
    co_await instance().store(std::nullopt, std::move(access), std::move(refresh));
}

QCoro::Task<bool> TokenStorage::saveRenewed(SessionStamp stamp, QString access, QString refresh) {
    co_return co_await instance().store(stamp, std::move(access), std::move(refresh));
}

QCoro::Task<bool> TokenStorage::store(std::optional<SessionStamp> renewing, QString access, QString refresh) {
    // A renewal stores its tokens only while its session runs: once it has
    // ended (a sign-out, another account), they are another session's.
    if (renewing && !renewing->isCurrent())
        co_return false;
    // Until both writes are done the store's content is uncertain.
    m_loaded = false;
    invalidateLoad();
    const quint64 generation = m_generation;
    const bool newSession = !renewing && (!m_access.has_value() || m_sessionEnded);
    co_await write(kAccess, access);
    if (renewing && !renewing->isCurrent())
        co_return false; // ended meanwhile: whoever ended it wrote or erased the store after
    co_await write(kRefresh, refresh);
    if (renewing && !renewing->isCurrent())
        co_return false;
    if (generation == m_generation) {
        m_access = access;
        m_refresh = refresh;
        m_loaded = true;
    }
    if (renewing)
        co_return true;
    m_sessionEnded = false;
    if (newSession) {
        SessionStamp::turn();
        emit sessionStored();
    }
    co_return true;
}

// Copies are returned: QCoro moves from an lvalue handed to co_return, which
// would empty the kept token.
QCoro::Task<std::optional<QString>> TokenStorage::getAccess() {
    co_await instance().ensureLoaded();
    std::optional<QString> token = instance().m_access;
    co_return token;
}

QCoro::Task<std::optional<QString>> TokenStorage::getRefresh() {
    co_await instance().ensureLoaded();
    std::optional<QString> token = instance().m_refresh;
    co_return token;
}

QCoro::Task<void> TokenStorage::eraseBoth() {
    // Forgotten in memory first: the session is over even if the store
    // fails to delete.
    m_access.reset();
    m_refresh.reset();
    m_loaded = true;
    invalidateLoad();
    SessionStamp::turn();
    co_await erase(kAccess);
    co_await erase(kRefresh);
}

void TokenStorage::assumeSignedOut() {
    invalidateLoad();
    m_access.reset();
    m_refresh.reset();
    m_loaded = true;
}

QCoro::Task<void> TokenStorage::forgetTokens() {
    co_await instance().eraseBoth();
    emit instance().sessionCleared();
}

bool TokenStorage::declareSessionSecret(const QString &key) {
    if (!sessionSecrets().contains(key))
        sessionSecrets().append(key);
    return true;
}

QCoro::Task<std::optional<QString>> TokenStorage::readSecret(QString key) {
    std::optional<QString> value = co_await instance().readStore(key);
    co_return value;
}

QCoro::Task<void> TokenStorage::writeSecret(QString key, QString value) {
    co_await instance().write(key, value);
}

QCoro::Task<void> TokenStorage::eraseSecret(QString key) {
    co_await instance().erase(key);
}

QCoro::Task<void> TokenStorage::clear() {
    co_await instance().eraseBoth();
    const QStringList secrets = sessionSecrets();
    for (const QString &key : secrets) {
        try {
            co_await instance().erase(key);
        } catch (...) {
            // The tokens are gone: what was set aside beside them can no
            // longer be used without them either way.
        }
    }
    emit instance().sessionCleared();
    // Only what is declared for the session goes: the device's keys, the
    // account's (kept in its space, where nobody else sees them) and any key
    // nobody declared stay.
    Preferences &prefs = Preferences::instance();
    const QStringList keys = co_await prefs.keys();
    for (const QString &key : keys)
        if (KeyLifetimes::endsWithSession(key))
            co_await prefs.remove(key);
    const QStringList lists = KeyLifetimes::recordLists(KeyLifetime::Session);
    for (const QString &list : lists)
        co_await DeviceRecordList(list, QString()).clear(prefs.account());
    // Nobody is signed in on the device any more, nor viewing as anyone.
    co_await prefs.remove(QStringLiteral("session_account"));
    try {
        co_await ViewOnly::end();
    } catch (...) {
        // Over in memory; a mark left is read only under a session's account.
    }
    prefs.setAccount(QString());
    co_await forgetSessionKeysOutsideAccounts();
    // The removed rows' texts (e-mails, phones) leave the files too.
    try {
        co_await prefs.forgetRemoved();
    } catch (...) {
        // Left for SQLite's own next checkpoint; the session is over anyway.
    }
}

QCoro::Task<void> TokenStorage::forgetSessionKeysOutsideAccounts() {
    // A session's keys belong in its account's space. Any found outside
    // every space (written by an older version, or by an answer that came
    // while nobody was signed in) are some account's details left where the
    // next one could read them.
    Preferences &prefs = Preferences::instance();
    if (!prefs.account().isEmpty())
        co_return;
    const QStringList keys = co_await prefs.keys();
    for (const QString &key : keys)
        if (KeyLifetimes::endsWithSession(key) && prefs.account().isEmpty())
            co_await prefs.removeFor(QString(), key);
    const QStringList lists = KeyLifetimes::recordLists(KeyLifetime::Session);
    for (const QString &list : lists)
        co_await DeviceRecordList(list, QString()).clear(QString());
}
