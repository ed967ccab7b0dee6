#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

#include "core/app_export.h"

// The one reading of a whole number a person types: an amount or a price in
// FCFA, a stock, a quantity, a count of guests. Every form reads its figures
// through it, so that "12 500" means the same everywhere and nothing that
// does not read is ever sent.
//
// French users group thousands with a space ("12 500"), often the no-break
// or narrow no-break space a keyboard or a copied figure brings; that is
// read. A dot or a comma is refused rather than guessed: "12.500" may mean
// twelve thousand five hundred or twelve and a half, and francs CFA have no
// cents, so no reading of it is safe.
struct APP_EXPORT NombreSaisi {
    std::optional<qint64> valeur; // none when empty or refused
    QString erreur;               // French, to show under the field; set only when refused

    bool vide() const { return !valeur && erreur.isEmpty(); }
};

namespace Saisie {
// 100 milliards FCFA: the back end's bound on any amount, far above any
// payment of a venue.
inline constexpr qint64 kMontantMax = 100'000'000'000;
// A count of people, items or hours: a million is far above any venue's.
inline constexpr qint64 kNombreMax = 1'000'000;
} // namespace Saisie

// `minimum` and `maximum` bound what is accepted (the back end's own
// bounds); an empty text is neither read nor refused.
APP_EXPORT NombreSaisi lireNombreSaisi(const QString &texte, qint64 maximum, qint64 minimum = 0);

// An amount in whole FCFA, from 0 to Saisie::kMontantMax.
APP_EXPORT NombreSaisi lireMontantSaisi(const QString &texte);

// A figure that may have a fractional part: a quantity of 2,5 hours, a
// deposit of 12,5 %. Read like the whole numbers above (thousands grouped
// by spaces), with a comma or a point before at most `decimales` digits.
// Three digits after a single point or comma ("150.000", "1,500") are
// refused rather than guessed: a thousands separator there reads as a
// thousand times less. Several points or commas ("1.500.000") are refused
// too.
struct APP_EXPORT DecimalSaisi {
    std::optional<double> valeur; // none when empty or refused
    QString erreur;               // French, to show under the field; set only when refused

    bool vide() const { return !valeur && erreur.isEmpty(); }
};

APP_EXPORT DecimalSaisi lireDecimalSaisi(const QString &texte, double maximum, int decimales = 2);

// How such a figure is shown back in a field: its exact value with a
// decimal comma and no grouping ("2,5", "150000", "12,25").
APP_EXPORT QString ecrireDecimalSaisi(double valeur);
