#include "bilan_data.h"

#include "features/pos/data/pos_storage.h"

QVariant BilanPeriod::toArg() const {
    return start.toString(Qt::ISODateWithMs) + QLatin1Char('|') + end.toString(Qt::ISODateWithMs);
}

BilanPeriod BilanPeriod::fromArg(const QVariant &arg) {
    const QStringList bounds = arg.toString().split(QLatin1Char('|'));
    if (bounds.size() != 2)
        throw ProgrammingError("période de bilan invalide");
    return {QDateTime::fromString(bounds.at(0), Qt::ISODateWithMs),
            QDateTime::fromString(bounds.at(1), Qt::ISODateWithMs)};
}

bool BilanPeriod::contains(const QDateTime &moment) const {
    return moment.isValid() && moment >= start && moment < end;
}

BilanData buildBilan(const QList<Vente> &ventes, const BilanPeriod &period) {
    BilanData bilan;
    for (const Vente &vente : ventes) {
        if (vente.annule || !period.contains(vente.createdAt))
            continue;
        bilan.total += vente.total;
        ++bilan.nbVentes;
    }
    return bilan;
}

namespace {
// Only the period's sales of each register are read, through their place
// in time, and summed register by register.
QCoro::Task<QVariant> loadBilan(ProviderRef &ref) {
    const BilanPeriod period = BilanPeriod::fromArg(ref.arg());
    BilanData bilan;
    const QStringList ids = co_await caisseIdsWithDefault();
    for (const QString &id : ids) {
        const QList<Vente> ventes = co_await loadVentesCaisseEntre(id, period.start, period.end);
        const BilanData ofCaisse = buildBilan(ventes, period);
        bilan.total += ofCaisse.total;
        bilan.nbVentes += ofCaisse.nbVentes;
    }
    co_return QVariant::fromValue(bilan);
}
} // namespace

const ProviderDef bilanProvider(QStringLiteral("bilanProvider"), loadBilan);
