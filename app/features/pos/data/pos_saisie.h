#pragma once

#include <QString>
#include <optional>

#include "app_export.h"

// A whole number typed by the user: a price in FCFA, a stock, a quantity.
// French users group thousands with a space ("12 500"); that is read. A dot
// or a comma is refused rather than guessed: "12.500" may mean twelve
// thousand five hundred or twelve and a half, and francs CFA have no
// cents, so no reading of it is safe.
struct APP_EXPORT NombreSaisi {
    std::optional<qint64> valeur; // none when empty or refused
    QString erreur;               // French; set only when refused

    bool vide() const { return !valeur && erreur.isEmpty(); }
};

// `maximum` bounds what is accepted (the back end's own bound).
APP_EXPORT NombreSaisi lireNombreSaisi(const QString &texte, qint64 maximum);
