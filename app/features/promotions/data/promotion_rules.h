#pragma once

#include <QDate>
#include <QJsonObject>
#include <QStringList>
#include <QVariantMap>
#include <optional>
#include <utility>

#include "app_export.h"
#include "core/ui/nombre_saisi.h"

// How the promotions screen reads the back end's maps and what it sends.
namespace PromotionRules {

// {label, tone}: "En cours" while live, "Terminée" when active but no
// longer shown, "Suspendue" otherwise. Tones are AppColors names.
APP_EXPORT QVariantMap status(const QVariantMap &item);
// The row: status, menu entries, footer texts, authorship.
APP_EXPORT QVariantMap row(const QVariantMap &item);
// "20 mars 2026" in French, or empty for a missing or unreadable instant.
APP_EXPORT QString endDate(const QVariant &endsAt);

// A target in the choice list: "type:id" and its label.
APP_EXPORT QString targetValue(const QVariantMap &target);
APP_EXPORT QString targetLabel(const QVariantMap &target);
APP_EXPORT QVariantList targetOptions(const QVariantList &targets);
// "type:id" back to its parts; an id may itself hold ":".
APP_EXPORT std::pair<QString, QString> splitTarget(const QString &value);

// The titles offered ("Offre spéciale" when the back end gives none) and
// the one chosen at start.
APP_EXPORT QStringList titleOptions(const QStringList &titles);
APP_EXPORT QString initialTitle(const QStringList &titles);

// The percentage typed, read as every typed figure: a whole number from 1
// to 99; "15.5", "abc" or "150" are refused with the reason, "" is none.
APP_EXPORT NombreSaisi discountOf(const QString &text);
APP_EXPORT QString preview(const QString &discount, const QString &title, const QString &conditions);

struct Draft {
    QString target; // "type:id"
    QString title;
    QString discount;
    QString conditions;
    QDate endDay;
};
APP_EXPORT QJsonObject creationBody(const Draft &draft);

} // namespace PromotionRules
