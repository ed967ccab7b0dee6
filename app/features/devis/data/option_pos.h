#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "features/pos/data/pos_records.h"
#include "option_record.h"

// An add-on option copied into the products of register "default", as the
// back end keeps them. The product made from an option is remembered on
// this device by its back-end id, one record per option of the account's
// list "options_produits_pos", so adding the option again after its price
// or name changed updates that product instead of leaving the old price or
// making a second one. A product of the same name that the option did not
// make (the bar's own "Champagne") is never changed without the user's
// say: the addition stops and asks.
namespace OptionAuPos {
enum class Issue {
    Ajoute,   // a product was made
    MisAJour, // the option's product (or the one it was told to replace) now has its values
    EnCours,  // the same option is being added already: nothing more was sent
    Homonyme, // the register has a product of that name the option did not make: nothing was sent
};
enum class Choix {
    Demander,       // a product of the same name the option did not make ends in Homonyme
    Remplacer,      // that product, by its id, takes the option's values and becomes its own
    AjouterUnAutre, // the option gets a product of its own beside it
};
struct APP_EXPORT Resultat {
    Resultat() = default;
    explicit Resultat(Issue i, Produit h = {}) : issue(i), homonyme(std::move(h)) {}
    Issue issue = Issue::Ajoute;
    // The product of the same name, for Homonyme.
    Produit homonyme;
};

// `homonymeId`: with Remplacer, the product the user chose to replace.
// Fails with the back end's refusal, or with NetworkError / TimeoutError when
// it cannot be reached: the option is then in the register as it was.
APP_EXPORT QCoro::Task<Resultat> ajouter(QString account, OptionAdditionnelle option,
                                         Choix choix = Choix::Demander, QString homonymeId = {});
} // namespace OptionAuPos
