#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "key_lifetimes.h"

// The app's view of the key-value preferences store (the "shared_preferences"
// plug-in). Every read and write is awaited; each write is its own durable
// transaction on the plug-in's side.
//
// Keys belong to one of two worlds:
//  - keys declared for the device (KeyLifetimes: the theme, "stay_connected",
//    the hidden onboarding card, the remembered account) are shared by
//    everyone who uses the device;
//  - every other key belongs to the signed-in account and is stored under
//    that account's namespace, so one account never sees, shows or replays
//    another account's records, and a record kept across a sign-out comes
//    back when the same account signs in again.
class APP_EXPORT Preferences : public QObject {
    Q_OBJECT
  public:
    static Preferences &instance();

    static bool isDeviceKey(const QString &key);

    // The account whose namespace holds the account keys ("" = none yet).
    QString account() const { return m_account; }
    void setAccount(const QString &accountId);

    QCoro::Task<QVariant> value(QString key);
    // The value in the namespace of a given account, for work that began
    // under that account (see updateFor).
    QCoro::Task<QVariant> valueFor(QString account, QString key);
    QCoro::Task<std::optional<QString>> getString(QString key);
    QCoro::Task<std::optional<bool>> getBool(QString key);
    QCoro::Task<std::optional<qint64>> getInt(QString key);
    QCoro::Task<std::optional<double>> getDouble(QString key);

    QCoro::Task<void> setValue(QString key, QVariant value);
    QCoro::Task<void> setString(QString key, QString value) { return setValue(std::move(key), value); }
    QCoro::Task<void> setBool(QString key, bool value) { return setValue(std::move(key), value); }
    QCoro::Task<void> setInt(QString key, qint64 value) { return setValue(std::move(key), qlonglong(value)); }
    QCoro::Task<void> setDouble(QString key, double value) { return setValue(std::move(key), value); }
    QCoro::Task<void> remove(QString key);
    // The same in the space of a given account: for work that began under
    // that account (a read of the back end, say), so that what it brings
    // back never lands in the space of whoever is signed in by then.
    QCoro::Task<void> setValueFor(QString account, QString key, QVariant value);
    QCoro::Task<void> removeFor(QString account, QString key);

    // What was removed (a session's keys at its end) is no longer readable
    // in the store's files: the store's log is written out and emptied.
    QCoro::Task<void> forgetRemoved();

    // Keys visible to the current account (its own plus the device keys),
    // without their namespace.
    QCoro::Task<QStringList> keys();

    // Atomic read-modify-write of one key: the transform sees the current
    // value (invalid when absent) and returns the new one (invalid removes
    // the key). Two writers of the same key, in this process or another,
    // never undo each other. Every routine that rewrites a stored list goes
    // through here.
    using Transform = std::function<QVariant(const QVariant &)>;
    QCoro::Task<QVariant> update(QString key, Transform transform);
    // The same, in the namespace of a given account, for work that began
    // under that account and must finish there even if it signs out meanwhile.
    QCoro::Task<QVariant> updateFor(QString account, QString key, Transform transform);

    // The physical key under which a logical key is stored right now.
    QString storageKey(const QString &key) const { return storageKeyFor(m_account, key); }
    static QString storageKeyFor(const QString &account, const QString &key);

  signals:
    void accountChanged();

  private:
    Preferences() = default;
    QString m_account;
};

// The transform handed to the plug-in for an atomic update.
class APP_EXPORT PreferenceTransform : public QObject {
    Q_OBJECT
  public:
    explicit PreferenceTransform(Preferences::Transform fn) : m_fn(std::move(fn)) {}
    Q_INVOKABLE QVariant apply(const QVariant &current) { return m_fn(current); }

  private:
    Preferences::Transform m_fn;
};
