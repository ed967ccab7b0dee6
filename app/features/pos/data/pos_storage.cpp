#include "pos_storage.h"

#include "core/api/api_exception.h"
#include "core/storage/preferences.h"

namespace {
const QString kCaissesKey = QStringLiteral("pos_caisses");
const QString kOldVentesKey = QStringLiteral("pos_ventes");
const QString kDefaultId = QStringLiteral("default");

QString ventesKey(const QString &caisseId) {
    return kOldVentesKey + QLatin1Char('_') + caisseId;
}

QString storedText(const QVariant &value) {
    if (value.typeId() != QMetaType::QString)
        throw FormatError(QStringLiteral("Enregistrement de caisse illisible"));
    return value.toString();
}

// Built outside the coroutines: GCC 12 miscompiles initializer lists in them.
QString defaultCaissesText() {
    return caissesToText({defaultCaisse(QDateTime::currentDateTime())});
}

// Keeps what is stored, or stores `fallback` when nothing is.
Preferences::Transform storedOr(const QVariant &fallback) {
    return [fallback](const QVariant &current) { return current.isValid() ? current : fallback; };
}

// Sales kept under the old single-register key belong to the default one.
QCoro::Task<QVariant> adoptOldSales() {
    const QVariant old = co_await Preferences::instance().value(kOldVentesKey);
    const Preferences::Transform adopt = storedOr(old);
    co_return co_await Preferences::instance().update(ventesKey(kDefaultId), adopt);
}
} // namespace

QCoro::Task<QList<Caisse>> loadCaisses() {
    // Created in the same atomic step as the read, so two first readers
    // cannot each store a default register of their own.
    const Preferences::Transform createIfAbsent = storedOr(defaultCaissesText());
    const QVariant stored = co_await Preferences::instance().update(kCaissesKey, createIfAbsent);
    co_return caissesFromText(storedText(stored));
}

QCoro::Task<QList<Vente>> loadVentesCaisse(QString caisseId) {
    QVariant stored = co_await Preferences::instance().value(ventesKey(caisseId));
    if (!stored.isValid() && caisseId == kDefaultId)
        stored = co_await adoptOldSales();
    if (!stored.isValid())
        co_return QList<Vente>();
    co_return ventesFromText(storedText(stored));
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
