#include "event_types.h"

const QList<TypeEvenement> &typesEvenement() {
    static const QList<TypeEvenement> types{
        {QStringLiteral("mariage"), QStringLiteral("Mariage")},
        {QStringLiteral("anniversaire"), QStringLiteral("Anniversaire")},
        {QStringLiteral("corporate"), QStringLiteral("Corporate")},
        {QStringLiteral("conference"), QStringLiteral("Conférence")},
        {QStringLiteral("bapteme"), QStringLiteral("Baptême")},
        {QStringLiteral("deuil"), QStringLiteral("Deuil")},
        {QStringLiteral("autre"), QStringLiteral("Autre")},
    };
    return types;
}

std::optional<QString> labelTypeEvenement(const QString &key) {
    for (const TypeEvenement &type : typesEvenement())
        if (type.key == key)
            return type.label;
    return std::nullopt;
}
