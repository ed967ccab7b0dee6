#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"

// The kinds of event that quotes and prospects store by key and show by
// label, in the order the forms offer them.
struct APP_EXPORT TypeEvenement {
    QString key;
    QString label;
};

APP_EXPORT const QList<TypeEvenement> &typesEvenement();
// The label of a stored key; nothing for a key outside the table.
APP_EXPORT std::optional<QString> labelTypeEvenement(const QString &key);
