#pragma once

#include <QString>
#include <QStringList>

// Records that exist only on this device and are not yet (or never) on the
// back end. Ending a session must not destroy them: they stay in their
// account's namespace and come back when that account signs in again.
// Each subsystem that keeps such a record adds its key or key prefix here.
inline const QStringList &deviceRecordKeyPrefixes() {
    static const QStringList prefixes{
        QStringLiteral("offline_write_queue"),
        QStringLiteral("pos_caisses"),
        QStringLiteral("pos_ventes"),
        QStringLiteral("pos_serveurs"),
        QStringLiteral("pos_clients"),
        QStringLiteral("pos_tables"),
        // The registers' open orders: a bar's open tabs are still there
        // when the account signs in again.
        QStringLiteral("pos_sessions_en_cours"),
        // Field mode: the day's incidents and equipment departures, noted
        // here and never sent, and the counter their ids come from.
        QStringLiteral("incidents_all"),
        QStringLiteral("sorties_materiel"),
        QStringLiteral("terrain_dernier_instant"),
    };
    return prefixes;
}

inline bool isDeviceRecordKey(const QString &key) {
    for (const QString &prefix : deviceRecordKeyPrefixes())
        if (key.startsWith(prefix))
            return true;
    return false;
}

// Record lists that, like the account's other preferences, end with the
// session: sign-out removes their rows.
inline const QStringList &sessionRecordLists() {
    static const QStringList lists{
        QStringLiteral("app_notifications"),
    };
    return lists;
}
