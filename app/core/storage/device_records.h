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
        // Marks that go with the stored sales: the sales of older versions
        // were set aside once (without it, the next sign-in would take the
        // sales still waiting for finance as old and mark them sent), and
        // the sale ids a run may have used (a reused id replaces a sale).
        QStringLiteral("pos_sync_historique_migre"),
        QStringLiteral("pos_ids_vente_reserves"),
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
