#pragma once

#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

#include "core/app_export.h"
#include "core/permissions/roles.h"

// The two device lists of a reservation's event day, one record per person:
// the staff working at the event and the service providers. Their stored
// JSON is shared with the access gate, which adds the actual arrival (and
// a staff member's departure) to a record in place.

// A staff member of the event ("personnel_<reservation id>").
struct APP_EXPORT PersonnelMembre {
    QString id;
    QString nom;
    QString prenom;
    std::optional<QString> telephone;
    RolePersonnel poste = RolePersonnel::agentTerrain;
    QString reservationId;
    std::optional<QString> heureArriveePrev;
    std::optional<QString> heureDepartPrev;
    QString codeQr;
    std::optional<QDateTime> arriveeReelle;
    std::optional<QDateTime> departReelle;

    // "Prénom Nom", or the name alone without a first name.
    QString nomComplet() const;
    QJsonObject toJson() const;
    // Throws FormatError for a missing required key or a value of the wrong type.
    static PersonnelMembre fromJson(const QJsonObject &json);
};

enum class TypePrestataire { dj, decorateur, photographe, traiteur, securite, animateur, autre };
enum class StatutPaiement { nonPaye, acompte, solde };

// A service provider of the event ("prestataires_<reservation id>").
struct APP_EXPORT Prestataire {
    QString id;
    QString nom;
    TypePrestataire type = TypePrestataire::autre;
    std::optional<QString> telephone;
    std::optional<QString> email;
    double montantDevis = 0;
    StatutPaiement statutPaiement = StatutPaiement::nonPaye;
    std::optional<QString> heureArriveePrev;
    std::optional<QString> notes;
    QString reservationId;
    QString codeQr;
    std::optional<QDateTime> arriveeReelle;
    std::optional<int> note;
    std::optional<QString> commentaireNote;

    QJsonObject toJson() const;
    static Prestataire fromJson(const QJsonObject &json);
};

// The providers' labels, icons and colours, and the readers of their names.
namespace PH {
APP_EXPORT const QList<TypePrestataire> &types();
APP_EXPORT const QList<StatutPaiement> &statuts();
APP_EXPORT QString typeName(TypePrestataire type);
APP_EXPORT QString typeLabel(TypePrestataire type);
APP_EXPORT QString typeIcon(TypePrestataire type);
APP_EXPORT QColor typeColor(TypePrestataire type);
APP_EXPORT QString statutName(StatutPaiement statut);
APP_EXPORT QString statutLabel(StatutPaiement statut);
APP_EXPORT QString statutIcon(StatutPaiement statut);
// A theme colour's name (AppColors[tone]): the status follows the theme.
APP_EXPORT QString statutTone(StatutPaiement statut);
// The value whose name is exactly the text, else `autre` / `nonPaye`.
APP_EXPORT TypePrestataire typeFrom(const QString &name);
APP_EXPORT StatutPaiement statutFrom(const QString &name);
} // namespace PH

Q_DECLARE_METATYPE(PersonnelMembre)
Q_DECLARE_METATYPE(Prestataire)
