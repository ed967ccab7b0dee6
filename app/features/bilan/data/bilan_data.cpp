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
// Each register's sales of the period are counted and summed by the store,
// through their place in time, without one being read.
QCoro::Task<QVariant> loadBilan(ProviderRef &ref) {
    const BilanPeriod period = BilanPeriod::fromArg(ref.arg());
    BilanData bilan;
    const QStringList ids = co_await caisseIdsWithDefault();
    for (const QString &id : ids) {
        const VentesValides ofCaisse = co_await totaliserVentesValides(id, period.start, period.end);
        bilan.total += ofCaisse.total;
        bilan.nbVentes += ofCaisse.nombre;
    }
    co_return QVariant::fromValue(bilan);
}
} // namespace

const ProviderDef bilanProvider(QStringLiteral("bilanProvider"), loadBilan);
