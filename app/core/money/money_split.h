#pragma once

#include <QtGlobal>

#include "app_export.h"

// A total in FCFA shared between two amounts the client reads side by side
// (a deposit and the balance, what was paid and what is left): each is
// whole francs, and the two always add up to the total as it is printed.
// Rounding each part on its own asked 1 FCFA too much of a quote of 1 001
// at 50 % (501 + 501).
namespace MoneySplit {

// Whole francs, half away from zero, as every amount is printed; a value
// that is not a number is 0.
APP_EXPORT qint64 francs(double amount);

struct Parts {
    qint64 part = 0; // the share taken (the deposit, what was paid)
    qint64 rest = 0; // the total as printed less that share
};

// `percent` % of the total as printed, rounded to the franc, and the rest.
APP_EXPORT Parts byPercent(double total, double percent);
// An amount already taken from the total (a deposit paid), both as printed,
// and the rest: negative when the amount is above the total.
APP_EXPORT Parts byAmount(double total, double amount);

} // namespace MoneySplit
