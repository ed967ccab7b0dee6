/*
 * Converts add-on options between their JSON record and the struct, and sums a catalogue into its
 * total, margin and rate. One static table ties each category to its stored name, its label and
 * its icon, and the category lookups all walk it. Reading is strict about the id, the name and the
 * kind of each value, where one bad value throws for the whole option, but lenient about a
 * category text it does not know.
 */
#include "option_record.h"

#include <cmath>

#include "core/api/api_exception.h"
#include "core/json/json_numbers.h"
#include "core/ui/nombre_saisi.h"

namespace {
struct CategorieInfo {
    CategorieOption categorie;
    const char *nom;
    const char *label;
    const char *icone;
};

// Row order matters twice: toutes() returns it as it stands, and infoOf falls back on index 6, so
// "autre" has to stay the seventh row. A name changed here would no longer match the records
// already stored, which would then read as "autre".
const CategorieInfo kCategories[] = {
    {CategorieOption::traiteur, "traiteur", "Traiteur", "restaurant"},
    {CategorieOption::decoration, "decoration", "Décoration", "celebration"},
    {CategorieOption::animation, "animation", "Animation", "music_note"},
    {CategorieOption::securite, "securite", "Sécurité", "shield"},
    {CategorieOption::photographe, "photographe", "Photo / Vidéo", "camera"},
    {CategorieOption::mobilier, "mobilier", "Mobilier", "chair"},
    {CategorieOption::autre, "autre", "Autre", "add_box"},
};

const CategorieInfo &infoOf(CategorieOption categorie) {
    for (const CategorieInfo &info : kCategories)
        if (info.categorie == categorie)
            return info;
    return kCategories[6];
}

[[noreturn]] void malLue(const QString &key) {
    throw FormatError(QStringLiteral("Option illisible : « %1 »").arg(key));
}

// An amount in francs, from 0 to what the form takes.
double amountOf(const QJsonObject &o, const QString &key) {
    const JsonNumbers::Number read = JsonNumbers::number(o.value(key), 0, double(Saisie::kMontantMax));
    // Only an absent amount counts as 0; any other problem reported for the value rejects the
    // option.
    if (read.problem == JsonNumbers::Problem::Absent)
        return 0;
    if (!read)
        malLue(key);
    return *read;
}
} // namespace

namespace CategoriesOption {
QList<CategorieOption> toutes() {
    QList<CategorieOption> all;
    for (const CategorieInfo &info : kCategories)
        all.append(info.categorie);
    return all;
}

QString nom(CategorieOption categorie) {
    return QString::fromLatin1(infoOf(categorie).nom);
}

CategorieOption depuisNom(const QString &nom) {
    for (const CategorieInfo &info : kCategories)
        if (nom == QLatin1String(info.nom))
            return info.categorie;
    return CategorieOption::autre;
}

QString label(CategorieOption categorie) {
    // Labels hold accented letters, so they are decoded as UTF-8; names and icons are plain ASCII,
    // which Latin-1 reads as it is.
    return QString::fromUtf8(infoOf(categorie).label);
}

QString icone(CategorieOption categorie) {
    return QString::fromLatin1(infoOf(categorie).icone);
}
} // namespace CategoriesOption

OptionAdditionnelle OptionAdditionnelle::fromJson(const QJsonObject &o) {
    OptionAdditionnelle option;
    const QJsonValue id = o.value(QStringLiteral("id"));
    const QJsonValue nom = o.value(QStringLiteral("nom"));
    if (!id.isString())
        malLue(QStringLiteral("id"));
    if (!nom.isString())
        malLue(QStringLiteral("nom"));
    option.id = id.toString();
    option.nom = nom.toString();
    const QJsonValue categorie = o.value(QStringLiteral("categorie"));
    // A record without a category passes, and its empty text then reads as "autre"; a null or a
    // number under the key is refused.
    if (!categorie.isUndefined() && !categorie.isString())
        malLue(QStringLiteral("categorie"));
    option.categorie = CategoriesOption::depuisNom(categorie.toString());
    option.prixClient = amountOf(o, QStringLiteral("prixClient"));
    option.cout = amountOf(o, QStringLiteral("cout"));
    return option;
}

QJsonObject OptionAdditionnelle::toJson() const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("nom"), nom},
            {QStringLiteral("categorie"), CategoriesOption::nom(categorie)},
            {QStringLiteral("prixClient"), prixClient},
            {QStringLiteral("cout"), cout}};
}

QList<OptionAdditionnelle> optionsDeDepart() {
    return {
        {QStringLiteral("o1"), QStringLiteral("Buffet 3 services"), CategorieOption::traiteur, 500000,
         350000},
        {QStringLiteral("o2"), QStringLiteral("Décoration florale complète"), CategorieOption::decoration,
         250000, 150000},
        {QStringLiteral("o3"), QStringLiteral("DJ + sono (6h)"), CategorieOption::animation, 200000, 120000},
        {QStringLiteral("o4"), QStringLiteral("Agents de sécurité (x4)"), CategorieOption::securite, 120000,
         80000},
    };
}

QString MargeCatalogue::taux() const {
    // The negated test also stops a NaN total, along with zero, before the division.
    if (!(catalogue > 0))
        return QStringLiteral("0%");
    // Half away from zero; a rate beyond any figure (prices of a fraction
    // of a franc) is no rate to show.
    const JsonNumbers::Whole percent = JsonNumbers::whole(std::round(marge / catalogue * 100),
                                                          -JsonNumbers::kExactMax, JsonNumbers::kExactMax);
    return percent ? QString::number(*percent) + u'%' : QStringLiteral("—");
}

// With the four starting options the prices sum to 1 070 000 and the margins to 370 000, so taux()
// rounds 34.58 to "35%". An option sold below its cost lowers the margin, which can go negative.
MargeCatalogue MargeCatalogue::de(const QList<OptionAdditionnelle> &options) {
    MargeCatalogue m;
    for (const OptionAdditionnelle &option : options) {
        m.catalogue += option.prixClient;
        m.marge += option.marge();
    }
    return m;
}
