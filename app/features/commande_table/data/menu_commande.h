#pragma once

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

#include "app_export.h"

// The menu order record as the back end sends it ("/vovad/menu/commandes"),
// read key by key: each reader applies its key's default when the key is
// missing or null, and throws FormatError when the value has another type
// (a screen then shows the failure instead of a wrong order).
namespace MenuCommande {
APP_EXPORT QString id(const QVariantMap &commande);
// A text member, none when missing or null.
APP_EXPORT std::optional<QString> texte(const QVariantMap &record, const QString &key);
// The same, an empty text when missing.
APP_EXPORT QString texteOuVide(const QVariantMap &record, const QString &key);
APP_EXPORT double montant(const QVariantMap &record, const QString &key);
APP_EXPORT bool drapeau(const QVariantMap &record, const QString &key);

APP_EXPORT QString statut(const QVariantMap &commande);          // "EN_ATTENTE" when missing
APP_EXPORT QString modeRetrait(const QVariantMap &commande);     // "SUR_PLACE" when missing
APP_EXPORT QString statutLivraison(const QVariantMap &commande); // "EN_ATTENTE" when missing
APP_EXPORT QString statutLocation(const QVariantMap &commande);  // "RESERVE" when missing
APP_EXPORT bool payee(const QVariantMap &commande);
APP_EXPORT bool estLocation(const QVariantMap &commande); // only true counts
APP_EXPORT double total(const QVariantMap &commande);
APP_EXPORT std::optional<QVariantMap> table(const QVariantMap &commande);
// The table's number as text; none without a table.
APP_EXPORT std::optional<QString> tableNumero(const QVariantMap &commande);
APP_EXPORT QVariantList lignes(const QVariantMap &commande);
// The most of one item an order line takes, as the back end bounds it.
inline constexpr int kQuantiteMax = 1000;
// A line's quantity, 1 when missing; a value that is not a whole number
// from 1 to kQuantiteMax is refused (FormatError).
APP_EXPORT int quantite(const QVariantMap &ligne);

// "En attente" ... ; an unknown status shows as itself.
APP_EXPORT QString statutLabel(const QString &statut);

// After an action without an answer, what the read that followed found of
// the order: "Vérifié : CMD-7 est « Servie »." or, when the list no longer
// holds it (`statuts`: the status of every order read, by id), the
// `absente` text ("Vérifié : CMD-7 n'est plus dans la liste.").
APP_EXPORT QString verifieTexte(const QString &reference, const QString &id,
                                const QHash<QString, QString> &statuts,
                                const QString &absente = QStringLiteral("n'est plus dans la liste"));
// A card held in place after a failure says what its order became: its
// "issue" is the order's status, or "Retirée" once it left the list.
APP_EXPORT void marquerIssue(QVariantMap &carte, const QHash<QString, QString> &statuts);
// "Table 7", "Sur place", "À emporter", "Livraison": cards and the kitchen display.
APP_EXPORT QString modeLabel(const QVariantMap &commande);
// "TABLE 7", "SUR PLACE", "À EMPORTER", "LIVRAISON": the kitchen ticket.
APP_EXPORT QString modeTicketLabel(const QVariantMap &commande);
// The mode the filters and counts go by: an unknown one counts as "SUR_PLACE".
APP_EXPORT QString modeFamille(const QVariantMap &commande);

// The delivery and rental steps, in order, and their labels.
APP_EXPORT const QStringList &etapesLivraison();
APP_EXPORT const QStringList &etapesLocation();
APP_EXPORT QString etapeLivraisonLabel(const QString &etape);
APP_EXPORT QString etapeLocationLabel(const QString &etape);
// Where the order stands among its steps (0 first; -1 for an unknown value).
APP_EXPORT int progressionLivraison(const QVariantMap &commande);
APP_EXPORT int progressionLocation(const QVariantMap &commande);
// The rental's next step, none once the deposit is given back (rentals move
// one step at a time).
APP_EXPORT std::optional<QString> etapeLocationSuivante(const QVariantMap &commande);

// Whole minutes from `createdAt` to `now`, 0 to 999; 0 when unreadable.
APP_EXPORT int ageMinutes(const QVariant &createdAt, const QDateTime &now);
// The same from `createdAt` already read (an invalid one gives 0).
APP_EXPORT int ageMinutes(const QDateTime &placed, const QDateTime &now);
} // namespace MenuCommande
