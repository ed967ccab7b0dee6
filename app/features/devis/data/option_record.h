#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

#include "app_export.h"

// An add-on sold around a rental (catering, decoration, a DJ...): the price
// the client pays and what it costs the organisation. Kept on this device.

enum class CategorieOption { traiteur, decoration, animation, securite, photographe, mobilier, autre };

namespace CategoriesOption {
// In the order of the filter chips and of the form's choice.
APP_EXPORT QList<CategorieOption> toutes();
APP_EXPORT QString nom(CategorieOption categorie);
// Any other text reads as "autre".
APP_EXPORT CategorieOption depuisNom(const QString &nom);
APP_EXPORT QString label(CategorieOption categorie);
// The icon's name in the kit's icon folder.
APP_EXPORT QString icone(CategorieOption categorie);
} // namespace CategoriesOption

struct APP_EXPORT OptionAdditionnelle {
    QString id;
    QString nom;
    CategorieOption categorie = CategorieOption::autre;
    double prixClient = 0;
    double cout = 0;

    double marge() const { return prixClient - cout; }
    bool operator==(const OptionAdditionnelle &) const = default;
    // Throws FormatError on a missing id or name, or a value of the wrong kind.
    static OptionAdditionnelle fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

// The four options a catalogue starts with, until its first change.
APP_EXPORT QList<OptionAdditionnelle> optionsDeDepart();

// The catalogue's summary: the sum of the prices, the margin they carry and
// its rate (whole percent; 0 when the catalogue sums to nothing).
struct APP_EXPORT MargeCatalogue {
    double catalogue = 0;
    double marge = 0;
    QString taux() const;
    static MargeCatalogue de(const QList<OptionAdditionnelle> &options);
};

Q_DECLARE_METATYPE(OptionAdditionnelle)
