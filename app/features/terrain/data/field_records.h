#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

#include "app_export.h"

// The two records of field mode, noted on site during the day and kept only
// on this device: incidents met in the field, and equipment going out.

// The kind of an incident, stored by its name. The order is the order of
// the choice chips.
enum class TypeIncident { casse, vol, retard, degradation, litige, autre };

struct APP_EXPORT TypeIncidentInfo {
    TypeIncident type;
    QString name;  // as stored
    QString label; // as shown
    QString color; // "#RRGGBB"
    QString icon;  // the UI kit's icon name
};

APP_EXPORT const QList<TypeIncidentInfo> &typeIncidentInfos();
APP_EXPORT const TypeIncidentInfo &infoOf(TypeIncident type);
// The type with this stored name; `autre` for a missing or unknown one.
APP_EXPORT TypeIncident typeIncidentFromName(const QString &name);

struct APP_EXPORT IncidentItem {
    QString id;
    TypeIncident type = TypeIncident::autre;
    QString description;
    std::optional<QString> photoPath;
    std::optional<QString> equipement;
    std::optional<double> coutEstime;
    QDateTime createdAt;

    QJsonObject toJson() const;
    // Throws FormatError when a field is missing or of the wrong type.
    static IncidentItem fromJson(const QJsonObject &json);
};

struct APP_EXPORT SortieMateriel {
    QString id;
    QString equipement;
    qint64 quantite = 1;
    std::optional<QString> notes;
    QDateTime createdAt;

    QJsonObject toJson() const;
    static SortieMateriel fromJson(const QJsonObject &json);
};

// "2025-03-14T09:05:07.250": local time, no zone, milliseconds always.
APP_EXPORT QString localIsoText(const QDateTime &value);

// What the incident sheet holds when "Enregistrer l'incident" is pressed.
struct IncidentFields {
    TypeIncident type = TypeIncident::autre;
    QString description;
    QString photoPath;
    QString equipement;
    QString cout;
};

// What the equipment sheet holds when "Enregistrer la sortie" is pressed.
struct SortieFields {
    QString equipement;
    QString quantite;
    QString notes;
};

// New records from the sheets' fields, made at `now`; `instant` is the id's
// millisecond count (see FieldStore: unique among the account's records).
// The cost and the quantity read as every typed figure ("12 500"); an empty
// one is left out (the cost) or counts 1 (the quantity), and one that does
// not read throws std::invalid_argument with the reason.
APP_EXPORT IncidentItem buildIncident(const IncidentFields &fields, qint64 instant, const QDateTime &now);
APP_EXPORT SortieMateriel buildSortie(const SortieFields &fields, qint64 instant, const QDateTime &now);

Q_DECLARE_METATYPE(IncidentItem)
Q_DECLARE_METATYPE(SortieMateriel)
