#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

#include "app_export.h"
#include "core/providers/provider_container.h"

// The organisation's ledger: finance transactions (one JSON form for the
// whole system: "type", "montant", "libelle", "categorie", "modePaiement",
// "datePaiement", "notes", "reference", "reservationId"...), the monthly
// summary {entrees, sorties, net}, and the three providers the finance
// screen loads one month and one year through.
namespace Finance {

// A month key: "<annee>-<mois>" (the container keys its entries by text).
APP_EXPORT QVariant monthArg(int annee, int mois);
APP_EXPORT std::pair<int, int> monthOf(const QVariant &arg);

// Labels of the vocabulary: the label when known, the raw text otherwise,
// "—" for a missing value.
APP_EXPORT QString categorieLabel(const QVariant &key);
APP_EXPORT QString modeLabel(const QVariant &key);
// A transaction without "type" reads as money in.
APP_EXPORT bool isEntree(const QVariantMap &transaction);
// "datePaiement", else "createdAt", as the device's local time: a UTC
// value is converted, one without a zone is taken as local. None when
// neither reads.
APP_EXPORT std::optional<QDateTime> dateOf(const QVariantMap &transaction);
// "05 mars 2026".
APP_EXPORT QString dayText(const QDateTime &local);

// One local day of the month's list: "05 mars 2026" and its transactions.
struct APP_EXPORT DayGroup {
    QString day;
    QList<QVariantMap> items;
};
// The month's list, filtered ("TOUTES", "ENTREE", "SORTIE": type compared
// exactly) and grouped by local day in the order of the list, each day
// where its first transaction comes. A transaction without a readable date
// gathers under "Date inconnue", where it first comes.
APP_EXPORT QList<DayGroup> grouped(const QVariantList &transactions, const QString &filter);
// The summary's figures, each 0 when missing or null.
APP_EXPORT double figure(const QVariantMap &summary, const QString &key);
// The chart's compact amounts: "1.5M", "40K", "999".
APP_EXPORT QString compact(double value);
// The top of the year chart's scale: 1.3 × the largest entry or expense
// (at least 1.3).
APP_EXPORT double chartTop(const QVariantList &months);

// The body the recording sheet sends, the amount read as every typed amount
// is (whole FCFA, sent as a JSON number); throws std::invalid_argument with
// the reader's French message for an amount that does not read.
APP_EXPORT QJsonObject transactionBody(const QString &libelle, const QString &type, const QString &categorie,
                                       const QString &montant, const QString &modePaiement,
                                       const QDateTime &datePaiement, const std::optional<QString> &notes);

} // namespace Finance

// Families keyed by Finance::monthArg (annee, mois): the month's summary (a
// QVariantMap) and its transactions (a QVariantList of maps, other elements
// skipped), both through the cached GET. The year's provider is keyed by the
// year (int) and never fails: twelve summaries, a month that cannot be had
// reading as zeros.
APP_EXPORT extern const ProviderDef financeSummaryProvider;
APP_EXPORT extern const ProviderDef financeTransactionsProvider;
APP_EXPORT extern const ProviderDef annualSummaryProvider;
