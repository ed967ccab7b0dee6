/*
 * Turns logical keys into physical ones and hands each operation to the "shared_preferences"
 * plug-in. Calls without an account argument pass the current account to their counterpart that
 * takes one, where storageKeyFor builds the physical key. That account is copied at the call, so a
 * later setAccount does not redirect an operation already under way. The typed getters read
 * through value and check the stored type, while keys undoes the mapping to list logical names.
 */
#include "preferences.h"

#include "core/platform/plugin_channel.h"
#include "core/session/session_stamp.h"

namespace {
const QString kChannel = QStringLiteral("shared_preferences");
const QString kAccountPrefix = QStringLiteral("acct/");

QString namespaceOf(const QString &account) {
    // The closing slash keeps account "4" from matching the keys of account "42" when keys
    // compares beginnings.
    return kAccountPrefix + account + QLatin1Char('/');
}
} // namespace

Preferences &Preferences::instance() {
    static Preferences prefs;
    return prefs;
}

bool Preferences::isDeviceKey(const QString &key) {
    return KeyLifetimes::isDevice(key);
}

void Preferences::setAccount(const QString &accountId) {
    // Setting the same account again must not turn the stamp, which would cut off work of the
    // session still running.
    if (accountId == m_account)
        return;
    m_account = accountId;
    // Another account space is another session: whatever the last one
    // still has running no longer belongs here.
    SessionStamp::turn();
    // Sent last, so that slots already see the new account and the turned stamp.
    emit accountChanged();
}

QString Preferences::storageKeyFor(const QString &account, const QString &key) {
    // With account "42", "pos_tables" becomes "acct/42/pos_tables"; a device key, or any key while
    // no account is set, is stored bare.
    if (isDeviceKey(key) || account.isEmpty())
        return key;
    return namespaceOf(account) + key;
}

QCoro::Task<QVariant> Preferences::value(QString key) {
    co_return co_await valueFor(m_account, std::move(key));
}

QCoro::Task<QVariant> Preferences::valueFor(QString account, QString key) {
    const QVariantMap args{{QStringLiteral("key"), storageKeyFor(account, key)}};
    co_return co_await invokePlugin(kChannel, QStringLiteral("get"), args);
}

QCoro::Task<std::optional<QString>> Preferences::getString(QString key) {
    const QVariant v = co_await value(key);
    // A value of another type counts as absent and is not converted: a stored number does not come
    // back as text.
    if (!v.isValid() || v.typeId() != QMetaType::QString)
        co_return std::nullopt;
    co_return v.toString();
}

QCoro::Task<std::optional<bool>> Preferences::getBool(QString key) {
    const QVariant v = co_await value(key);
    if (!v.isValid() || v.typeId() != QMetaType::Bool)
        co_return std::nullopt;
    co_return v.toBool();
}

QCoro::Task<std::optional<qint64>> Preferences::getInt(QString key) {
    const QVariant v = co_await value(key);
    // Both integer widths are accepted and widened to 64 bits; a stored double gives nothing.
    if (!v.isValid() || (v.typeId() != QMetaType::LongLong && v.typeId() != QMetaType::Int))
        co_return std::nullopt;
    co_return v.toLongLong();
}

QCoro::Task<std::optional<double>> Preferences::getDouble(QString key) {
    const QVariant v = co_await value(key);
    if (!v.isValid() || v.typeId() != QMetaType::Double)
        co_return std::nullopt;
    co_return v.toDouble();
}

QCoro::Task<void> Preferences::setValue(QString key, QVariant value) {
    return setValueFor(m_account, std::move(key), std::move(value));
}

QCoro::Task<void> Preferences::remove(QString key) {
    return removeFor(m_account, std::move(key));
}

QCoro::Task<void> Preferences::setValueFor(QString account, QString key, QVariant value) {
    const QVariantMap args{{QStringLiteral("key"), storageKeyFor(account, key)},
                           {QStringLiteral("value"), value}};
    co_await invokePlugin(kChannel, QStringLiteral("set"), args);
}

QCoro::Task<void> Preferences::forgetRemoved() {
    co_await invokePlugin(kChannel, QStringLiteral("forgetRemoved"), QVariantMap());
}

QCoro::Task<void> Preferences::removeFor(QString account, QString key) {
    const QVariantMap args{{QStringLiteral("key"), storageKeyFor(account, key)}};
    co_await invokePlugin(kChannel, QStringLiteral("remove"), args);
}

QCoro::Task<QStringList> Preferences::keys() {
    const QStringList all = (co_await invokePlugin(kChannel, QStringLiteral("keys"))).toStringList();
    // Read after the await, so the list is that of the account in force when the reply arrives.
    const QString ns = m_account.isEmpty() ? QString() : namespaceOf(m_account);
    QStringList visible;
    for (const QString &physical : all) {
        if (physical.startsWith(kAccountPrefix)) {
            // For account "42" the namespace "acct/42/" is 8 characters long, and cutting them off
            // leaves the logical key. Other accounts' keys are dropped here.
            if (!ns.isEmpty() && physical.startsWith(ns))
                visible.append(physical.mid(ns.size()));
        } else if (ns.isEmpty() || isDeviceKey(physical)) {
            // Once an account is set, a bare key shows only if it is declared for the device;
            // without an account every bare key shows.
            visible.append(physical);
        }
    }
    co_return visible;
}

QCoro::Task<QVariant> Preferences::update(QString key, Transform transform) {
    return updateFor(m_account, std::move(key), std::move(transform));
}

QCoro::Task<QVariant> Preferences::updateFor(QString account, QString key, Transform transform) {
    // Lives in the coroutine's frame, which the await below keeps alive until the plug-in has
    // answered; the plug-in gets a bare pointer and must not keep it.
    PreferenceTransform holder(std::move(transform));
    const QVariantMap args{{QStringLiteral("key"), storageKeyFor(account, key)},
                           {QStringLiteral("transform"), QVariant::fromValue<QObject *>(&holder)}};
    co_return co_await invokePlugin(kChannel, QStringLiteral("update"), args);
}
