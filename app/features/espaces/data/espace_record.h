#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

#include "app_export.h"

// The space record as the back end hands it out, read by key. Every screen
// of the spaces side reads it through these functions, so a missing key
// gets the same default everywhere.
namespace EspaceRecord {

inline const QString kCanalApp = QStringLiteral("app");
inline const QString kCanalZelka = QStringLiteral("zelka");

// A space type: its code, the short label of lists and headers, and the
// long label offered by the creation forms.
struct TypeInfo {
    QString code;
    QString shortLabel;
    QString formLabel;
};
APP_EXPORT const QList<TypeInfo> &types();

// "zelka" only when the record says so; anything else is a management space.
APP_EXPORT QString canalOf(const QVariantMap &record);
APP_EXPORT bool isListing(const QVariantMap &record);
// Only the boolean true counts as online.
APP_EXPORT bool isOnline(const QVariantMap &record);

APP_EXPORT QString id(const QVariantMap &record);
// The name as stored, empty when absent.
APP_EXPORT QString nom(const QVariantMap &record);
APP_EXPORT QString typeCode(const QVariantMap &record);
// The short label of a code; a code outside the known ones is its own label.
APP_EXPORT QString typeLabel(const QString &code);
APP_EXPORT bool isKnownType(const QString &code);
APP_EXPORT QString commune(const QVariantMap &record);
APP_EXPORT int capaciteMax(const QVariantMap &record);
APP_EXPORT int reservationsCount(const QVariantMap &record);
APP_EXPORT double cautionMontant(const QVariantMap &record);
APP_EXPORT int acomptePourcentage(const QVariantMap &record);
APP_EXPORT int delaiAnnulationHeures(const QVariantMap &record);

// The elements of "photos", "tarifs" or "equipements" that are objects.
APP_EXPORT QVariantList objectsOf(const QVariantMap &record, const QString &key);

// The smallest "prixBase" among the tariffs; none when no tariff has one.
APP_EXPORT std::optional<double> lowestPrice(const QVariantMap &record);

// Photos allowed: 12 on a listing, 5 on a management space.
APP_EXPORT int photoLimit(bool listing);

} // namespace EspaceRecord
