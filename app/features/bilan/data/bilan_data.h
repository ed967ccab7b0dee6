#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QVariant>

#include "app_export.h"
#include "core/providers/provider_container.h"
#include "features/pos/data/pos_records.h"

// A reporting period: from `start` included to `end` excluded.
struct APP_EXPORT BilanPeriod {
    QDateTime start;
    QDateTime end;

    // The provider argument: the container keys its entries by text, so the
    // period travels as "<start>|<end>" in ISO form.
    QVariant toArg() const;
    static BilanPeriod fromArg(const QVariant &arg);
    bool contains(const QDateTime &moment) const;
};

// The report of a period: the sales that were not cancelled.
struct APP_EXPORT BilanData {
    double total = 0;
    int nbVentes = 0;
};
Q_DECLARE_METATYPE(BilanData)

APP_EXPORT BilanData buildBilan(const QList<Vente> &ventes, const BilanPeriod &period);

// A family keyed by BilanPeriod::toArg(); the value is a BilanData.
APP_EXPORT extern const ProviderDef bilanProvider;
