#include "pos_storage.h"

#include "core/api/api_exception.h"
#include "core/storage/device_record_list.h"
#include "core/storage/preferences.h"

namespace {
const QString kOldVentesKey = QStringLiteral("pos_ventes");
const QString kDefaultId = QStringLiteral("default");

const DeviceRecordList &caissesList() {
    static const DeviceRecordList list(QStringLiteral("pos_caisses"), QStringLiteral("Liste des caisses illisible"));
    return list;
}

DeviceRecordList ventesList(const QString &key) {
    return DeviceRecordList(key, QStringLiteral("Liste des ventes illisible"));
}

QString ventesKey(const QString &caisseId) {
    return kOldVentesKey + QLatin1Char('_') + caisseId;
}

QCoro::Task<QList<Caisse>> storedCaisses(QString account) {
    co_return co_await caissesList().loadAs<Caisse>(account, &Caisse::fromJson);
}

QCoro::Task<QList<Vente>> storedVentes(QString account, QString key) {
    co_return co_await ventesList(key).loadAs<Vente>(account, &Vente::fromJson);
}

// Sales kept under the old single-register key belong to the default
// register: each moves to its list, then leaves the old one.
QCoro::Task<void> adoptOldSales(QString account, QList<Vente> old) {
    const DeviceRecordList target = ventesList(ventesKey(kDefaultId));
    const DeviceRecordList source = ventesList(kOldVentesKey);
    for (const Vente &vente : old)
        co_await target.put(account, vente.id, vente.stored);
    for (const Vente &vente : old)
        co_await source.remove(account, vente.id);
}
} // namespace

QCoro::Task<QList<Caisse>> loadCaisses() {
    const QString account = Preferences::instance().account();
    const QList<Caisse> caisses = co_await storedCaisses(account);
    if (!caisses.isEmpty())
        co_return caisses;
    // Stored under its fixed id: two first readers store the same single row.
    const Caisse first = defaultCaisse(QDateTime::currentDateTime());
    co_await caissesList().put(account, first.id, first.toJson());
    co_return co_await storedCaisses(account);
}

QCoro::Task<QList<Vente>> loadVentesCaisse(QString caisseId) {
    const QString account = Preferences::instance().account();
    QList<Vente> ventes = co_await storedVentes(account, ventesKey(caisseId));
    if (!ventes.isEmpty() || caisseId != kDefaultId)
        co_return ventes;
    const QList<Vente> old = co_await storedVentes(account, kOldVentesKey);
    if (old.isEmpty())
        co_return ventes;
    co_await adoptOldSales(account, old);
    co_return co_await storedVentes(account, ventesKey(kDefaultId));
}

QCoro::Task<QStringList> caisseIdsWithDefault() {
    QStringList ids;
    ids.append(kDefaultId);
    const QList<Caisse> caisses = co_await loadCaisses();
    for (const Caisse &caisse : caisses)
        if (!ids.contains(caisse.id))
            ids.append(caisse.id);
    co_return ids;
}

int countUnsynced(const QList<Vente> &ventes) {
    return int(std::count_if(ventes.begin(), ventes.end(),
                             [](const Vente &vente) { return !vente.annule && !vente.syncFinance; }));
}

const ProviderDef ventesNonSyncProvider(QStringLiteral("ventesNonSyncProvider"),
                                        [](ProviderRef &) -> QCoro::Task<QVariant> {
                                            const QStringList ids = co_await caisseIdsWithDefault();
                                            int count = 0;
                                            for (const QString &id : ids) {
                                                const QList<Vente> ventes = co_await loadVentesCaisse(id);
                                                count += countUnsynced(ventes);
                                            }
                                            co_return count;
                                        });
