#pragma once

#include <QList>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/providers/provider_container.h"
#include "pos_records.h"

// The registers stored under "pos_caisses" (one record per register), in
// stored order. A device that has none gets the default register, stored at
// once. Throws FormatError when a stored register cannot be read.
APP_EXPORT QCoro::Task<QList<Caisse>> loadCaisses();

// The sales of one register, stored under "pos_ventes_<register id>" (one
// record per sale), in stored order; empty when none. The default register
// first takes over the sales that older versions kept under "pos_ventes".
// Throws FormatError when a stored sale cannot be read.
APP_EXPORT QCoro::Task<QList<Vente>> loadVentesCaisse(QString caisseId);

// The registers whose sales count: "default" first, then the stored ones.
APP_EXPORT QCoro::Task<QStringList> caisseIdsWithDefault();

// Sales waiting for the push to the finance ledger.
APP_EXPORT int countUnsynced(const QList<Vente> &ventes);

// The number of stored sales not yet pushed to finance (an integer).
APP_EXPORT extern const ProviderDef ventesNonSyncProvider;
