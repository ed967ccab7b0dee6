#pragma once

#include <QDateTime>
#include <QJsonValue>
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
    // The window of the same length that ends where this one starts.
    BilanPeriod previous() const;
};

struct APP_EXPORT ServeurStat {
    QString nom;
    double total = 0;
    int nb = 0;
    bool operator==(const ServeurStat &) const = default;
};

struct APP_EXPORT ProduitStat {
    QString nom;
    int qte = 0;
    double total = 0; // gross: unit price × quantity, the sale's discount not spread
    bool operator==(const ProduitStat &) const = default;
};

struct APP_EXPORT ModeStat {
    QString label;
    double montant = 0;
    bool operator==(const ModeStat &) const = default;
};

// The report of a period: the sales that were not cancelled, who took them,
// the five best-selling products, the split by payment mode, and the total
// of the window just before for comparison.
struct APP_EXPORT BilanData {
    double total = 0;
    int nbVentes = 0;
    double totalPrecedent = 0;
    QList<ServeurStat> parServeur;
    QList<ProduitStat> topProduits; // always empty in the back end's report
    QList<ModeStat> parMode;
};
Q_DECLARE_METATYPE(BilanData)

// The report of `period` from `ventes` (any order, any registers): every
// figure, totalPrecedent included, from that list.
APP_EXPORT BilanData buildBilan(const QList<Vente> &ventes, const BilanPeriod &period);
// The report's own label of a payment mode ("Carte", not the till's).
APP_EXPORT QString bilanModeLabel(ModePaiement mode);
// The back end's report (GET /vovad/finance/bilan-pos) as a BilanData;
// throws FormatError for an answer of another shape.
APP_EXPORT BilanData bilanFromServer(const QJsonValue &answer);
// The back end's way of writing the bounds: local, no zone, milliseconds
// (and microseconds when there are some).
APP_EXPORT QString bilanServerMoment(const QDateTime &moment);

// The change against the previous period in whole percent ("+12", "-3",
// "+0"); empty when the previous total is not above zero.
APP_EXPORT QString bilanVariation(const BilanData &bilan);
// The report as a WhatsApp message, `label` naming the period.
APP_EXPORT QString bilanWhatsAppText(const BilanData &bilan, const QString &label);

// Families keyed by BilanPeriod::toArg(); the value is a BilanData.
// On the device: every register's sales of the period, read through the
// point of sale's loaders (the window only), the previous window summed by
// the store.
APP_EXPORT extern const ProviderDef bilanProvider;
// From the back end: all the organisation's registers.
APP_EXPORT extern const ProviderDef serverBilanProvider;
