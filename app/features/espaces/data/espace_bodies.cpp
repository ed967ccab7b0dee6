#include "espace_bodies.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <cmath>

namespace EspaceBodies {
namespace {
QString text(const QVariantMap &fields, const char *key) {
    return fields.value(QString::fromLatin1(key)).toString();
}

QString trimmed(const QVariantMap &fields, const char *key) {
    return text(fields, key).trimmed();
}

int wholeNumber(const QString &value) {
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    if (!ok)
        throw InvalidNumber(QStringLiteral("Nombre entier invalide : « %1 »").arg(value).toStdString());
    return number;
}

double decimalNumber(const QString &value) {
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    if (!ok)
        throw InvalidNumber(QStringLiteral("Nombre invalide : « %1 »").arg(value).toStdString());
    return number;
}

int wholeOr(const QString &value, int fallback) {
    return value.isEmpty() ? fallback : wholeNumber(value);
}

// Lenient reading for the step rules: an unreadable text counts as 0.
double leniently(const QString &value) {
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    return ok ? number : 0;
}

void insertTrimmedIfTyped(QJsonObject &body, const QVariantMap &fields, const char *key) {
    if (!text(fields, key).isEmpty())
        body.insert(QString::fromLatin1(key), trimmed(fields, key));
}

void insertTrimmedIfNotBlank(QJsonObject &body, const QVariantMap &fields, const char *key) {
    if (!trimmed(fields, key).isEmpty())
        body.insert(QString::fromLatin1(key), trimmed(fields, key));
}

void insertWholeIfTyped(QJsonObject &body, const QVariantMap &fields, const char *key) {
    if (!text(fields, key).isEmpty())
        body.insert(QString::fromLatin1(key), wholeNumber(text(fields, key)));
}

QJsonValue cautionOf(const QVariantMap &fields) {
    const QString caution = text(fields, "cautionMontant");
    return caution.isEmpty() ? QJsonValue(0) : QJsonValue(decimalNumber(caution));
}

QJsonObject formulaOf(const QVariantMap &fields) {
    QJsonObject tarif;
    tarif.insert(QStringLiteral("libelle"), trimmed(fields, "formule"));
    tarif.insert(QStringLiteral("type"), text(fields, "tarifType"));
    tarif.insert(QStringLiteral("prixBase"), decimalNumber(text(fields, "prix")));
    tarif.insert(QStringLiteral("dureesIncluses"), wholeOr(text(fields, "heures"), 8));
    return tarif;
}
} // namespace

QString mediaTypeFor(const QString &fileName) {
    return fileName.toLower().endsWith(QStringLiteral(".png")) ? QStringLiteral("image/png")
                                                               : QStringLiteral("image/jpeg");
}

QString dataUrl(const QString &fileName, const QByteArray &bytes) {
    return QStringLiteral("data:") + mediaTypeFor(fileName) + QStringLiteral(";base64,") +
           QString::fromLatin1(bytes.toBase64());
}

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
    body.insert(QStringLiteral("capaciteMax"), wholeNumber(text(fields, "capaciteMax")));
    insertWholeIfTyped(body, fields, "superficie");
    body.insert(QStringLiteral("cautionMontant"), cautionOf(fields));
    body.insert(QStringLiteral("acomptePourcentage"), wholeOr(text(fields, "acomptePourcentage"), 50));
    if (!photoDataUrls.isEmpty())
        body.insert(QStringLiteral("photos"), QJsonArray::fromStringList(photoDataUrls));
    return body;
}

QJsonObject annonceBody(const QVariantMap &fields, const QStringList &equipements) {
    QJsonObject body;
    body.insert(QStringLiteral("canal"), QStringLiteral("zelka"));
    body.insert(QStringLiteral("nom"), trimmed(fields, "nom"));
    body.insert(QStringLiteral("type"), text(fields, "type"));
    body.insert(QStringLiteral("description"), trimmed(fields, "description"));
    body.insert(QStringLiteral("capaciteMax"), wholeNumber(text(fields, "capaciteMax")));
    insertWholeIfTyped(body, fields, "capaciteMin");
    insertWholeIfTyped(body, fields, "superficie");
    body.insert(QStringLiteral("equipementsInclus"), QJsonArray::fromStringList(equipements));
    insertTrimmedIfNotBlank(body, fields, "reglesInternes");
    insertTrimmedIfNotBlank(body, fields, "videoUrl");
    body.insert(QStringLiteral("commune"), trimmed(fields, "commune"));
    insertTrimmedIfNotBlank(body, fields, "quartier");
    body.insert(QStringLiteral("adresse"), trimmed(fields, "adresse"));
    body.insert(QStringLiteral("horaireOuverture"), trimmed(fields, "horaireOuverture"));
    body.insert(QStringLiteral("horaireFermeture"), trimmed(fields, "horaireFermeture"));
    const QString caution = text(fields, "cautionMontant");
    body.insert(QStringLiteral("cautionMontant"), caution.isEmpty() ? 0.0 : decimalNumber(caution));
    body.insert(QStringLiteral("acomptePourcentage"), wholeOr(text(fields, "acomptePourcentage"), 50));
    body.insert(QStringLiteral("delaiAnnulationHeures"), wholeOr(text(fields, "delaiAnnulationHeures"), 48));
    body.insert(QStringLiteral("tarifs"), QJsonArray{formulaOf(fields)});
    return body;
}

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
        if (trimmed(fields, "description").size() < 30)
            return QStringLiteral("La description doit faire au moins 30 caractères.");
        if (std::floor(leniently(text(fields, "capaciteMax"))) < 1)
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
        if (leniently(text(fields, "prix")) <= 0)
            return QStringLiteral("Indiquez le prix de la formule.");
        return {};
    default:
        return {};
    }
}

int firstFailingStep(const QVariantMap &fields, int photoCount) {
    for (int step = 0; step <= 3; ++step)
        if (!annonceStepMessage(step, fields, photoCount).isEmpty())
            return step;
    return -1;
}

QJsonObject tarifBody(const QVariantMap &fields) {
    // Both optional numbers fall back to their defaults when they do not
    // convert, an empty text included; the base price must convert.
    bool dureeOk = false;
    const int duree = text(fields, "duree").trimmed().toInt(&dureeOk);
    bool extraOk = false;
    const double extra = text(fields, "prixHeureSup").trimmed().toDouble(&extraOk);
    QJsonObject body;
    body.insert(QStringLiteral("libelle"), trimmed(fields, "libelle"));
    body.insert(QStringLiteral("type"), text(fields, "type"));
    body.insert(QStringLiteral("prixBase"), decimalNumber(text(fields, "prixBase")));
    body.insert(QStringLiteral("dureesIncluses"), dureeOk ? duree : 8);
    body.insert(QStringLiteral("prixHeureSup"), extraOk ? extra : 0.0);
    for (const char *flag :
         {"inclutSon", "inclutLumiere", "inclutNettoyage", "inclutSecurite", "inclutParking"})
        body.insert(QString::fromLatin1(flag), fields.value(QString::fromLatin1(flag)).toBool());
    return body;
}

QJsonObject equipementBody(const QVariantMap &fields) {
    QJsonObject body;
    body.insert(QStringLiteral("nom"), trimmed(fields, "nom"));
    body.insert(QStringLiteral("categorie"), text(fields, "categorie"));
    body.insert(QStringLiteral("quantiteTotale"), wholeNumber(text(fields, "quantite")));
    if (!text(fields, "marque").isEmpty())
        body.insert(QStringLiteral("marque"), trimmed(fields, "marque"));
    return body;
}

QString fcfa(double amount) {
    QString digits = QString::number(std::llround(std::abs(amount)));
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(' '));
    return (amount < 0 && std::llround(amount) != 0 ? QStringLiteral("-") : QString()) + digits +
           QStringLiteral(" FCFA");
}

} // namespace EspaceBodies
