#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <stdexcept>

#include "app_export.h"

// A form text that does not read as the number it must be.
class APP_EXPORT InvalidNumber : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What the spaces forms send: bodies built from the texts as typed, and the
// photos as data URLs. The forms' fields are maps of texts by body key.
namespace EspaceBodies {

// "image/png" for a name ending in ".png" (any case), else "image/jpeg".
APP_EXPORT QString mediaTypeFor(const QString &fileName);
APP_EXPORT QString dataUrl(const QString &fileName, const QByteArray &bytes);
// Reads the file; throws std::runtime_error with a French text when it cannot.
APP_EXPORT QString dataUrlOfFile(const QString &path);

// The management space's creation body. Keys of `fields`: nom, type,
// adresse, commune, quartier, description, capaciteMax, superficie,
// cautionMontant, acomptePourcentage. Throws InvalidNumber.
APP_EXPORT QJsonObject gestionBody(const QVariantMap &fields, const QStringList &photoDataUrls);

// The listing's creation body, with its one formula in "tarifs". Keys of
// `fields`: those of the listing form (nom, type, description, capaciteMin,
// capaciteMax, superficie, reglesInternes, videoUrl, commune, quartier,
// adresse, horaireOuverture, horaireFermeture, cautionMontant,
// acomptePourcentage, delaiAnnulationHeures, formule, tarifType, prix,
// heures). Throws InvalidNumber.
APP_EXPORT QJsonObject annonceBody(const QVariantMap &fields, const QStringList &equipements);

// Why the figure typed for a form key (capaciteMax, prixBase, quantite…)
// does not read, within that key's bounds; "" when it does or is empty.
APP_EXPORT QString figureProblem(const QString &key, const QString &value);

// A listing step's message, or "" when the step may be left. `photoCount`
// matters for step 0 only.
APP_EXPORT QString annonceStepMessage(int step, const QVariantMap &fields, int photoCount);
// The first of steps 0 to 3 that has a message, or -1.
APP_EXPORT int firstFailingStep(const QVariantMap &fields, int photoCount);

// The tariff sheet's body. Keys: libelle, type, prixBase, duree,
// prixHeureSup, inclutSon, inclutLumiere, inclutNettoyage, inclutSecurite,
// inclutParking. Throws InvalidNumber.
APP_EXPORT QJsonObject tarifBody(const QVariantMap &fields);
// The equipment sheet's body. Keys: nom, categorie, quantite, marque.
APP_EXPORT QJsonObject equipementBody(const QVariantMap &fields);

// 150000 → "150 000 FCFA": plain spaces, no decimals.
APP_EXPORT QString fcfa(double amount);

} // namespace EspaceBodies
