/*
 * Turns the texts typed in the spaces forms into the JSON bodies of the requests, and tells which
 * field stops a form. Every typed figure is read by readFigure(), so the messages shown and the
 * values sent follow the same bounds. The body builders throw InvalidNumber on a figure that does
 * not read, whereas figureProblem(), annonceStepMessage() and firstFailingStep() return their
 * findings, which lets a caller check first and build afterwards.
 */
#include "espace_bodies.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <cmath>

#include "core/ui/nombre_saisi.h"

namespace EspaceBodies {
namespace {
// A key missing from the map reads as "", exactly like a field left empty.
QString text(const QVariantMap &fields, const char *key) {
    return fields.value(QString::fromLatin1(key)).toString();
}

QString trimmed(const QVariantMap &fields, const char *key) {
    return text(fields, key).trimmed();
}

// Each typed figure of the spaces forms with its bounds: amounts in whole
// FCFA, counts (people, m², hours, items) up to a million.
struct Figure {
    const char *key;
    qint64 maximum;
    qint64 minimum;
};
constexpr qint64 kCountMax = Saisie::kNombreMax;
// In each row the maximum comes before the minimum, the order lireNombreSaisi() takes them in.
// "quantite" is the only one starting at 1, so a quantity of 0 is refused while the other figures
// accept 0 here.
const Figure kFigures[] = {
    {"capaciteMax", kCountMax, 0},
    {"capaciteMin", kCountMax, 0},
    {"superficie", kCountMax, 0},
    {"delaiAnnulationHeures", kCountMax, 0},
    {"heures", kCountMax, 0},
    {"duree", kCountMax, 0},
    {"quantite", kCountMax, 1},
    {"acomptePourcentage", 100, 0},
    {"cautionMontant", Saisie::kMontantMax, 0},
    {"prix", Saisie::kMontantMax, 0},
    {"prixBase", Saisie::kMontantMax, 0},
    {"prixHeureSup", Saisie::kMontantMax, 0},
};

// Keys match exactly, case included. One that is not in the table is read as an amount, so a new
// count or percentage needs its own row to get its bounds.
NombreSaisi readFigure(const QString &key, const QString &value) {
    for (const Figure &figure : kFigures)
        if (key == QLatin1String(figure.key))
            return lireNombreSaisi(value, figure.maximum, figure.minimum);
    return lireMontantSaisi(value);
}

// The figure typed for `key`; throws when it does not read, an empty text
// included, so that nothing unread is sent.
qint64 figureOf(const QVariantMap &fields, const char *key) {
    const NombreSaisi read = readFigure(QLatin1String(key), text(fields, key));
    // No value and no error means nothing was typed, and the message then says "requis"; otherwise
    // the reader's own error is passed on after the key.
    if (!read.valeur)
        throw InvalidNumber((read.erreur.isEmpty()
                                 ? QStringLiteral("« %1 » : requis").arg(QLatin1String(key))
                                 : QStringLiteral("« %1 » : %2").arg(QLatin1String(key), read.erreur))
                                .toStdString());
    return *read.valeur;
}

// The same, with `fallback` for an empty (or blank) text.
qint64 figureOr(const QVariantMap &fields, const char *key, qint64 fallback) {
    // Only an empty text earns the fallback. One that was typed but does not read still throws, so
    // a typing mistake is not replaced by a default unnoticed.
    return readFigure(QLatin1String(key), text(fields, key)).vide() ? fallback : figureOf(fields, key);
}

void insertTrimmedIfTyped(QJsonObject &body, const QVariantMap &fields, const char *key) {
    if (!text(fields, key).isEmpty())
        body.insert(QString::fromLatin1(key), trimmed(fields, key));
}

// Judged after trimming, unlike insertTrimmedIfTyped(): three spaces leave the key out here, where
// the other function would send "".
void insertTrimmedIfNotBlank(QJsonObject &body, const QVariantMap &fields, const char *key) {
    if (!trimmed(fields, key).isEmpty())
        body.insert(QString::fromLatin1(key), trimmed(fields, key));
}

// An empty figure leaves its key out of the body, while an unreadable one throws from figureOf().
void insertFigureIfTyped(QJsonObject &body, const QVariantMap &fields, const char *key) {
    if (!readFigure(QLatin1String(key), text(fields, key)).vide())
        body.insert(QString::fromLatin1(key), figureOf(fields, key));
}

// The form's names differ from those sent: "formule" becomes libelle, "prix" becomes prixBase and
// "heures" becomes dureesIncluses, with 8 when left empty.
QJsonObject formulaOf(const QVariantMap &fields) {
    QJsonObject tarif;
    tarif.insert(QStringLiteral("libelle"), trimmed(fields, "formule"));
    tarif.insert(QStringLiteral("type"), text(fields, "tarifType"));
    tarif.insert(QStringLiteral("prixBase"), figureOf(fields, "prix"));
    tarif.insert(QStringLiteral("dureesIncluses"), figureOr(fields, "heures", 8));
    return tarif;
}
} // namespace

// Goes by the name alone, in any case: "Salon.PNG" gives image/png, and every other name, one
// without an extension included, gives image/jpeg.
QString mediaTypeFor(const QString &fileName) {
    return fileName.toLower().endsWith(QStringLiteral(".png")) ? QStringLiteral("image/png")
                                                               : QStringLiteral("image/jpeg");
}

// For "a.png" holding the two bytes "Hi", the result is "data:image/png;base64,SGk=".
QString dataUrl(const QString &fileName, const QByteArray &bytes) {
    return QStringLiteral("data:") + mediaTypeFor(fileName) + QStringLiteral(";base64,") +
           QString::fromLatin1(bytes.toBase64());
}

// Reads the whole file into memory, and the base64 text adds about a third to its size. The error
// names the file without its folder.
QString dataUrlOfFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Photo illisible : %1").arg(QFileInfo(path).fileName()).toStdString());
    return dataUrl(QFileInfo(path).fileName(), file.readAll());
}

QJsonObject gestionBody(const QVariantMap &fields, const QStringList &photoDataUrls) {
    QJsonObject body;
    body.insert(QStringLiteral("canal"), QStringLiteral("app"));
    body.insert(QStringLiteral("nom"), trimmed(fields, "nom"));
    body.insert(QStringLiteral("type"), text(fields, "type"));
    body.insert(QStringLiteral("adresse"), trimmed(fields, "adresse"));
    body.insert(QStringLiteral("commune"), trimmed(fields, "commune"));
    // Emptiness is judged on the text as typed: blanks go out as "".
    insertTrimmedIfTyped(body, fields, "quartier");
    insertTrimmedIfTyped(body, fields, "description");
    // The one figure required here: empty or unreadable, it throws and no body is returned.
    body.insert(QStringLiteral("capaciteMax"), figureOf(fields, "capaciteMax"));
    insertFigureIfTyped(body, fields, "superficie");
    body.insert(QStringLiteral("cautionMontant"), figureOr(fields, "cautionMontant", 0));
    // The default stands for an empty field only: nothing typed sends 50, a typed 0 sends 0.
    body.insert(QStringLiteral("acomptePourcentage"), figureOr(fields, "acomptePourcentage", 50));
    // Without photos the key is absent, rather than sent as an empty array.
    if (!photoDataUrls.isEmpty())
        body.insert(QStringLiteral("photos"), QJsonArray::fromStringList(photoDataUrls));
    return body;
}

// Takes no photos, and unlike gestionBody() it always sends the description. "capaciteMax" and
// "prix" must be filled in, or the build throws.
QJsonObject annonceBody(const QVariantMap &fields, const QStringList &equipements) {
    QJsonObject body;
    body.insert(QStringLiteral("canal"), QStringLiteral("zelka"));
    body.insert(QStringLiteral("nom"), trimmed(fields, "nom"));
    body.insert(QStringLiteral("type"), text(fields, "type"));
    body.insert(QStringLiteral("description"), trimmed(fields, "description"));
    body.insert(QStringLiteral("capaciteMax"), figureOf(fields, "capaciteMax"));
    insertFigureIfTyped(body, fields, "capaciteMin");
    insertFigureIfTyped(body, fields, "superficie");
    body.insert(QStringLiteral("equipementsInclus"), QJsonArray::fromStringList(equipements));
    insertTrimmedIfNotBlank(body, fields, "reglesInternes");
    insertTrimmedIfNotBlank(body, fields, "videoUrl");
    body.insert(QStringLiteral("commune"), trimmed(fields, "commune"));
    insertTrimmedIfNotBlank(body, fields, "quartier");
    body.insert(QStringLiteral("adresse"), trimmed(fields, "adresse"));
    body.insert(QStringLiteral("horaireOuverture"), trimmed(fields, "horaireOuverture"));
    body.insert(QStringLiteral("horaireFermeture"), trimmed(fields, "horaireFermeture"));
    body.insert(QStringLiteral("cautionMontant"), figureOr(fields, "cautionMontant", 0));
    body.insert(QStringLiteral("acomptePourcentage"), figureOr(fields, "acomptePourcentage", 50));
    body.insert(QStringLiteral("delaiAnnulationHeures"), figureOr(fields, "delaiAnnulationHeures", 48));
    // The form describes a single formula, but it is sent as an array of one.
    body.insert(QStringLiteral("tarifs"), QJsonArray{formulaOf(fields)});
    return body;
}

namespace {
struct Labelled {
    const char *key;
    const char *label;
};
// The listing form's figures by step, with the captions their fields show.
const Labelled kSheetFigures[] = {
    {"capaciteMin", "Capacité min."}, {"capaciteMax", "Capacité max."}, {"superficie", "Surface m²"}};
// These keys must match those of kFigures, or the figure would be checked as a plain amount.
const Labelled kFormulaFigures[] = {{"prix", "Prix"},
                                    {"heures", "Heures incluses"},
                                    {"cautionMontant", "Caution"},
                                    {"acomptePourcentage", "Acompte %"},
                                    {"delaiAnnulationHeures", "Annulation (h)"}};

// Stops at the first problem in table order and puts the field's caption before it. N is deduced
// from the array, so a table can grow without a count to update. The captions hold accents, hence
// fromUtf8().
template <size_t N> QString figuresProblem(const QVariantMap &fields, const Labelled (&figures)[N]) {
    for (const Labelled &figure : figures) {
        const QString problem = readFigure(QLatin1String(figure.key), text(fields, figure.key)).erreur;
        if (!problem.isEmpty())
            return QString::fromUtf8(figure.label) + QStringLiteral(" : ") + problem;
    }
    return {};
}
} // namespace

QString figureProblem(const QString &key, const QString &value) {
    return readFigure(key, value).erreur;
}

// Returns the first problem of a step, or an empty text when there is none. Steps outside 0 to 3
// have nothing to check.
QString annonceStepMessage(int step, const QVariantMap &fields, int photoCount) {
    switch (step) {
    case 0:
        if (photoCount == 0)
            return QStringLiteral("Ajoutez au moins une photo (jusqu’à 12). La première sera la couverture.");
        return {};
    case 1:
        if (trimmed(fields, "nom").isEmpty())
            return QStringLiteral("Indiquez le nom de l’espace.");
        if (text(fields, "type").isEmpty())
            return QStringLiteral("Choisissez le type d’espace.");
        // Counted after trimming, so padding with spaces does not help: 29 characters are refused,
        // 30 pass.
        if (trimmed(fields, "description").size() < 30)
            return QStringLiteral("La description doit faire au moins 30 caractères.");
        if (const QString problem = figuresProblem(fields, kSheetFigures); !problem.isEmpty())
            return problem;
        // The table lets a capacity of 0 through, so it is refused here. An empty field has no
        // value, counts as 0 and gets the same message.
        if (readFigure(QStringLiteral("capaciteMax"), text(fields, "capaciteMax")).valeur.value_or(0) < 1)
            return QStringLiteral("Indiquez la capacité maximale.");
        return {};
    case 2:
        if (trimmed(fields, "commune").isEmpty())
            return QStringLiteral("Indiquez la commune.");
        if (trimmed(fields, "adresse").isEmpty())
            return QStringLiteral("Indiquez l’adresse.");
        return {};
    case 3:
        if (trimmed(fields, "formule").isEmpty())
            return QStringLiteral("Donnez un nom à la formule (ex. « Soirée mariage »).");
        // Runs before the price test, so a mistyped price gets its precise error rather than the
        // general request for a price below.
        if (const QString problem = figuresProblem(fields, kFormulaFigures); !problem.isEmpty())
            return problem;
        if (readFigure(QStringLiteral("prix"), text(fields, "prix")).valeur.value_or(0) <= 0)
            return QStringLiteral("Indiquez le prix de la formule.");
        return {};
    default:
        return {};
    }
}

// Checks the steps again from the start, as an earlier one may have been changed since: no photo
// gives 0, a blank commune with steps 0 and 1 in order gives 2, and -1 means that nothing blocks.
int firstFailingStep(const QVariantMap &fields, int photoCount) {
    for (int step = 0; step <= 3; ++step)
        if (!annonceStepMessage(step, fields, photoCount).isEmpty())
            return step;
    return -1;
}

QJsonObject tarifBody(const QVariantMap &fields) {
    QJsonObject body;
    body.insert(QStringLiteral("libelle"), trimmed(fields, "libelle"));
    body.insert(QStringLiteral("type"), text(fields, "type"));
    body.insert(QStringLiteral("prixBase"), figureOf(fields, "prixBase"));
    // Both optional figures fall back to their defaults when left empty.
    body.insert(QStringLiteral("dureesIncluses"), figureOr(fields, "duree", 8));
    body.insert(QStringLiteral("prixHeureSup"), figureOr(fields, "prixHeureSup", 0));
    // All five flags are always sent; one missing from the fields goes out as false.
    for (const char *flag :
         {"inclutSon", "inclutLumiere", "inclutNettoyage", "inclutSecurite", "inclutParking"})
        body.insert(QString::fromLatin1(flag), fields.value(QString::fromLatin1(flag)).toBool());
    return body;
}

QJsonObject equipementBody(const QVariantMap &fields) {
    QJsonObject body;
    body.insert(QStringLiteral("nom"), trimmed(fields, "nom"));
    body.insert(QStringLiteral("categorie"), text(fields, "categorie"));
    // Has no default: an empty quantity throws, and so does 0, because its minimum is 1.
    body.insert(QStringLiteral("quantiteTotale"), figureOf(fields, "quantite"));
    if (!text(fields, "marque").isEmpty())
        body.insert(QStringLiteral("marque"), trimmed(fields, "marque"));
    return body;
}

QString fcfa(double amount) {
    QString digits = QString::number(std::llround(std::abs(amount)));
    // Works from the right so that earlier insertions do not shift the later positions: "1234567"
    // gets a space at 4, then at 1, giving "1 234 567". Three digits or fewer start at 0 or below
    // and stay whole.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(' '));
    // The sign depends on the rounded amount too, so -0.4 is written "0 FCFA" and not "-0 FCFA".
    return (amount < 0 && std::llround(amount) != 0 ? QStringLiteral("-") : QString()) + digits +
           QStringLiteral(" FCFA");
}

} // namespace EspaceBodies
