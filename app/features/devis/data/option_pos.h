#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "option_record.h"

// An add-on option copied into the products of register "default", as the
// back end keeps them. The product made from an option is remembered on
// this device, one record per option of the account's list
// "options_produits_pos", so adding the option again after its price or
// name changed updates that product instead of leaving the old price or
// making a second one.
namespace OptionAuPos {
enum class Issue {
    Ajoute,   // a product was made
    MisAJour, // the product made from the option earlier now has its values
    EnCours,  // the same option is being added already: nothing more was sent
};

// Fails with the back end's refusal, or with NetworkError / TimeoutError when
// it cannot be reached: the option is then in the register as it was.
APP_EXPORT QCoro::Task<Issue> ajouter(QString account, OptionAdditionnelle option);
} // namespace OptionAuPos
