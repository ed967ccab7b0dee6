#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "app_export.h"

// How long a key of the preferences store lives.
enum class KeyLifetime {
    // The device's own, shared by every account and kept whoever signs in or
    // out (the theme, "stay_connected"). Stored outside any account's space.
    Device,
    // The account's own: kept in its space across sign-outs, back at its next
    // sign-in, never seen by another account. For what only this device
    // holds, or what a user would lose: sales, open orders, the queue.
    Account,
    // Ends with the session: removed at sign-out, after a refused renewal and
    // at a start that does not keep the session. For what the back end gives
    // back, or what must not outlive the session (the member's role).
    Session,
};

// Every stored key says how long it lives, where its feature names it, with
// the reason, the way screens register with the Navigator:
//
//   const QString kKey = QStringLiteral("pos_tables");
//   const bool kKeyDeclared = KeyLifetimes::declareRecords(kKey, KeyLifetime::Account, "made here");
//
// Signing out removes the session's keys and nothing else: a key nobody
// declared is kept.
class APP_EXPORT KeyLifetimes {
  public:
    enum class Shape {
        Key,     // one key
        Prefix,  // every key that begins with it ("pos_ventes_" + a register id)
        Records, // a record list (DeviceRecordList) of that name
    };
    struct Declaration {
        QString name;
        Shape shape = Shape::Key;
        KeyLifetime lifetime = KeyLifetime::Account;
        QString reason;
    };

    // Each returns true, to initialise a static beside the key. Declaring a
    // name twice with two lifetimes stops the program: one of them is wrong.
    static bool declare(const QString &key, KeyLifetime lifetime, const char *reason);
    static bool declarePrefix(const QString &prefix, KeyLifetime lifetime, const char *reason);
    // A session's lists are cleared by name, so a list is declared whole.
    static bool declareRecords(const QString &list, KeyLifetime lifetime, const char *reason);

    // The key's own declaration (a record list's included), else that of the
    // longest declared prefix it begins with; nothing when nobody declared it.
    static std::optional<KeyLifetime> lifetimeOf(const QString &key);
    static bool isDevice(const QString &key) { return lifetimeOf(key) == KeyLifetime::Device; }
    // Declared for the session: anything else, undeclared keys included, stays.
    static bool endsWithSession(const QString &key) { return lifetimeOf(key) == KeyLifetime::Session; }

    // The record lists declared with this lifetime.
    static QStringList recordLists(KeyLifetime lifetime);
    static QList<Declaration> declarations();

    static QString nameOf(KeyLifetime lifetime);
};
