/*
 * Decides whether the JSON of a space, a tariff, an equipment item or a photo may be stored, and
 * shapes it on the way. Most checks return nothing when the input passes and otherwise a French
 * message that the routes send back; the first problem found ends the check. Several take their
 * object by reference and write defaults, trimmed text or read amounts into it, so a caller stores
 * the object as it stands after the check. Nothing here reads the database: what a decision needs
 * comes in as arguments, and the only state kept is constant tables and patterns.
 */
#include "espaces/espacerules.h"

#include "core/amounts.h"
#include "core/recordbounds.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace zelka::server::espaces {

namespace {

// Matched exactly, case included. Only a type sent in a body is compared with this list, so an
// update that leaves the type out never rechecks the stored one.
const QStringList &spaceTypes() {
    static const QStringList codes{"salle_mariage", "rooftop",    "villa",    "jardin", "corporate",
                                   "club",          "conference", "culturel", "maquis"};
    return codes;
}

const QStringList &tarifTypes() {
    static const QStringList codes{"soiree", "journee", "weekend", "heure", "forfait"};
    return codes;
}

const QStringList &equipementCategories() {
    static const QStringList codes{"mobilier",   "sonorisation", "lumiere",
                                   "decoration", "cuisine",      "securite"};
    return codes;
}

// Used twice by normaliseTarif: to let these keys through keepOnly, and to default and check them
// in tarifServicesProblem. A service added here gets both.
const QStringList &tarifServices() {
    static const QStringList keys{"inclutSon", "inclutLumiere", "inclutNettoyage", "inclutSecurite",
                                  "inclutParking"};
    return keys;
}

// JSON numbers arrive as doubles, so 3.0 counts as whole and 2.5 does not. A missing key reads as
// undefined, which is not a double, so it is refused like null or "3". The minimum itself is
// allowed.
bool isWholeNumber(const QJsonValue &v, double min) {
    return v.isDouble() && std::isfinite(v.toDouble()) && std::floor(v.toDouble()) == v.toDouble() &&
           v.toDouble() >= min;
}

QString quoted(const QString &key) {
    return QStringLiteral("« %1 »").arg(key);
}

// Absent keys pass, which lets an update send a single field. The keys are listed twice, once with
// their bounds and once for their kind, so a new text field belongs in both lists.
std::optional<QString> textProblem(const QJsonObject &body) {
    using bounds::Text;
    if (auto problem = bounds::textsProblem(body, {{"nom", Text::Name},
                                                   {"type", Text::Code},
                                                   {"description", Text::Note},
                                                   {"adresse", Text::Name},
                                                   {"quartier", Text::Name},
                                                   {"commune", Text::Name},
                                                   {"horaireOuverture", Text::Code},
                                                   {"horaireFermeture", Text::Code},
                                                   {"reglesInternes", Text::Note},
                                                   {"videoUrl", Text::Url}}))
        return problem;
    // null clears nothing: a known key keeps its kind.
    for (const char *key : {"nom", "type", "description", "adresse", "quartier", "commune",
                            "horaireOuverture", "horaireFermeture", "reglesInternes", "videoUrl"}) {
        if (body.contains(QLatin1String(key)) && !body.value(QLatin1String(key)).isString())
            return QStringLiteral("%1 doit être un texte").arg(quoted(QLatin1String(key)));
    }
    // A name of spaces alone is refused, but an absent one passes: checkCreation is what requires
    // it. The text is not trimmed here; createEspace and updateEspace do that when they store it.
    if (body.contains("nom") && body.value("nom").toString().trimmed().isEmpty())
        return QStringLiteral("Le nom de l'espace est requis");
    if (body.contains("type") && !spaceTypes().contains(body.value("type").toString()))
        return QStringLiteral("Type d'espace inconnu : %1").arg(quoted(body.value("type").toString()));
    // Shown as a link on the listing.
    const QString video = body.value("videoUrl").toString();
    // An empty string skips the address check, so it can blank the link where null is refused
    // above.
    if (!video.isEmpty() && !bounds::isWebAddress(video))
        return QStringLiteral("« videoUrl » doit être une adresse http(s)");
    return std::nullopt;
}

std::optional<QString> numberProblem(QJsonObject &body) {
    static const QStringList wholeKeys{"capaciteMax", "capaciteMin", "superficie", "delaiAnnulationHeures"};
    for (const QString &key : wholeKeys) {
        // Zero passes. A key that is present but null is refused, because null is not a double.
        if (body.contains(key) && !isWholeNumber(body.value(key), 0))
            return QStringLiteral("%1 doit être un nombre entier positif").arg(quoted(key));
    }
    if (auto problem = amounts::percentProblem(body, QStringLiteral("acomptePourcentage")))
        return problem;
    // The reason the body is not const: the deposit is handed over by reference to be normalised
    // in place.
    return amounts::normalise(body, QStringLiteral("cautionMontant"));
}

std::optional<QString> otherProblem(const QJsonObject &body) {
    // An absent channel passes. On creation withDefaults then fills in kCanalApp, and checkUpdate
    // separately refuses a channel that differs from the stored one.
    if (body.contains("canal") && body.value("canal") != kCanalApp && body.value("canal") != kCanalZelka)
        return QStringLiteral("« canal » doit valoir « app » ou « zelka »");
    if (body.contains("visibleSurZelka") && !body.value("visibleSurZelka").isBool())
        return QStringLiteral("« visibleSurZelka » doit valoir true ou false");
    if (body.contains("equipementsInclus")) {
        const QJsonValue list = body.value("equipementsInclus");
        const QJsonArray items = list.toArray();
        // The kind is tested first because toArray() turns anything else into an empty array, for
        // which all_of is true. A list that really is empty is accepted.
        if (!list.isArray() || !std::all_of(items.begin(), items.end(), [](const QJsonValue &v) {
                return v.isString() && v.toString().size() <= bounds::maxLength(bounds::Text::Name);
            }))
            return QStringLiteral(
                       "« equipementsInclus » doit être une liste de textes de %1 caractères au plus")
                .arg(bounds::maxLength(bounds::Text::Name));
    }
    return std::nullopt;
}

// Absent, of another kind and blank all give the same "missing" message. The trimmed text goes
// back into the item only once the checks have passed.
std::optional<QString> requiredText(QJsonObject &item, const QString &key, const QString &missing) {
    const QString text = item.value(key).toString().trimmed();
    if (!item.value(key).isString() || text.isEmpty())
        return missing;
    if (auto problem = bounds::textProblem(item, key, bounds::Text::Name))
        return problem;
    item.insert(key, text);
    return std::nullopt;
}

// The code is compared as sent, without trimming, so " soiree" is unknown. The text given as
// unknown needs a %1 for the refused code.
std::optional<QString> requiredCode(const QJsonObject &item, const QString &key, const QStringList &codes,
                                    const QString &missing, const QString &unknown) {
    if (!item.value(key).isString() || item.value(key).toString().isEmpty())
        return missing;
    if (!codes.contains(item.value(key).toString()))
        return unknown.arg(quoted(item.value(key).toString()));
    return std::nullopt;
}

// Drops whatever the client adds beyond the known keys, such as its own "id". An absent key stays
// absent rather than becoming null, so the later contains() tests can still tell a missing value
// from a given one.
QJsonObject keepOnly(const QJsonObject &item, const QStringList &keys) {
    QJsonObject kept;
    for (const QString &key : keys) {
        if (item.contains(key))
            kept.insert(key, item.value(key));
    }
    return kept;
}

// The tariff form names its prices in words; the bounds are the shared ones.
std::optional<QString> priceInto(QJsonObject &item, const QString &key, const QString &refusal) {
    // Only the success of the reading matters: its value replaces the sent one, and a failure
    // gives the caller's wording and leaves the item as it was.
    const amounts::Reading price = amounts::read(item.value(key), key);
    if (!price.value)
        return refusal;
    item.insert(key, *price.value);
    return std::nullopt;
}

// Defaults are inserted before the checks, so they go through the same tests as sent values. A
// tariff with only prixBase ends with dureesIncluses 8 and prixHeureSup 0. A dureesIncluses sent
// as null counts as present, gets no default and is refused.
std::optional<QString> tarifNumbers(QJsonObject &item) {
    if (auto problem = priceInto(item, QStringLiteral("prixBase"),
                                 QStringLiteral("Le prix de base doit être un montant positif")))
        return problem;
    if (!item.contains("dureesIncluses"))
        item.insert("dureesIncluses", 8);
    if (!isWholeNumber(item.value("dureesIncluses"), 0))
        return QStringLiteral("Les heures incluses doivent être un nombre entier positif");
    if (!item.contains("prixHeureSup"))
        item.insert("prixHeureSup", 0);
    return priceInto(item, QStringLiteral("prixHeureSup"),
                     QStringLiteral("Le prix de l'heure supplémentaire doit être un montant positif"));
}

// An accepted tariff carries every service key as a real boolean: absent becomes false, while
// "true" as text or null is refused.
std::optional<QString> tarifServicesProblem(QJsonObject &item) {
    for (const QString &key : tarifServices()) {
        if (!item.contains(key))
            item.insert(key, false);
        if (!item.value(key).isBool())
            return QStringLiteral("%1 doit valoir true ou false").arg(quoted(key));
    }
    return std::nullopt;
}

// The whole string must match: the first group is the declared type, the second the payload. The
// dot also matches line breaks, so a payload holding one is refused as bad base64 rather than as
// something that is not a data URL.
const QRegularExpression &dataUrlPattern() {
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("data:(image/png|image/jpeg);base64,(.*)")),
        QRegularExpression::DotMatchesEverythingOption);
    return re;
}

} // namespace

// A record without a channel counts as a management space, so it gets the lower photo limit and
// cannot be published.
bool isListing(const QJsonObject &record) {
    return record.value("canal").toString() == kCanalZelka;
}

int photoLimit(const QJsonObject &record) {
    return isListing(record) ? kListingPhotoLimit : kManagementPhotoLimit;
}

QString photoLimitMessage(const QJsonObject &record) {
    // The limits are written out in these texts, so a change to kListingPhotoLimit or
    // kManagementPhotoLimit has to be made here as well.
    return isListing(record) ? QStringLiteral("Maximum 12 photos par annonce Zelka.")
                             : QStringLiteral("Maximum 5 photos pour un espace de gestion. La galerie de 12 "
                                              "photos est réservée aux annonces Zelka.");
}

// Serves both creation and partial updates, since it judges only the keys present; what a creation
// requires is checked by its caller. Copy values out of the body after this call, as numberProblem
// may rewrite it.
std::optional<QString> fieldProblem(QJsonObject &body) {
    if (auto problem = textProblem(body))
        return problem;
    if (auto problem = numberProblem(body))
        return problem;
    return otherProblem(body);
}

// Filtering comes first, so later steps see known keys only. A refusal can leave the item half
// changed: callers drop it and store nothing.
std::optional<QString> normaliseTarif(QJsonObject &item) {
    item = keepOnly(item, QStringList{"libelle", "type", "prixBase", "dureesIncluses", "prixHeureSup"} +
                              tarifServices());
    if (auto problem = requiredText(item, "libelle", QStringLiteral("Le libellé du tarif est requis")))
        return problem;
    if (auto problem = requiredCode(item, "type", tarifTypes(), QStringLiteral("Le type de tarif est requis"),
                                    QStringLiteral("Type de tarif inconnu : %1")))
        return problem;
    if (auto problem = tarifNumbers(item))
        return problem;
    return tarifServicesProblem(item);
}

std::optional<QString> normaliseEquipement(QJsonObject &item) {
    // "quantiteDisponible" is left out of the kept keys on purpose: a client sending 200 in total
    // and 5 available gets 200 for both.
    item = keepOnly(item, {"nom", "categorie", "quantiteTotale", "marque"});
    if (auto problem = requiredText(item, "nom", QStringLiteral("Le nom de l'équipement est requis")))
        return problem;
    if (auto problem = requiredCode(item, "categorie", equipementCategories(),
                                    QStringLiteral("La catégorie d'équipement est requise"),
                                    QStringLiteral("Catégorie d'équipement inconnue : %1")))
        return problem;
    if (!isWholeNumber(item.value("quantiteTotale"), 1))
        return QStringLiteral("La quantité doit être un nombre entier d'au moins 1");
    // The brand is optional, and unlike the name it may be blank, in which case it is kept as an
    // empty string.
    if (item.contains("marque")) {
        if (!item.value("marque").isString())
            return QStringLiteral("« marque » doit être un texte");
        if (auto problem = bounds::textProblem(item, QStringLiteral("marque"), bounds::Text::Name))
            return problem;
        item.insert("marque", item.value("marque").toString().trimmed());
    }
    // Nothing is out on hire when an item is first recorded.
    item.insert("quantiteDisponible", item.value("quantiteTotale"));
    return std::nullopt;
}

// Steps run from cheap to costly: form, estimated size, base64, exact size, then the image itself.
// storePhotos calls this on a worker thread, so it must stay free of event loop state.
PhotoDecoding decodePhotoDataUrl(const QJsonValue &value, qint64 maxBytes) {
    const QRegularExpressionMatch match = dataUrlPattern().match(value.toString());
    if (!value.isString() || !match.hasMatch())
        return {std::nullopt,
                QStringLiteral("Photo attendue en data URL PNG ou JPEG "
                               "(« data:image/png;base64,… » ou « data:image/jpeg;base64,… »)")};
    // Four base64 characters carry three bytes, and padding can make that estimate two too high,
    // hence the + 2. With a maximum of 10, ten bytes make 16 characters, estimated at 12, and
    // pass; thirteen make 20, estimated at 15, and are refused. Eleven also give 12 and are caught
    // by the exact check after decoding.
    const QByteArray text = match.captured(2).toLatin1();
    // Checked before decoding, so that an oversized photo costs no memory.
    if (text.size() / 4 * 3 > maxBytes + 2)
        return {std::nullopt, QStringLiteral("Photo trop volumineuse : %1 octets au maximum").arg(maxBytes)};
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    // A data URL with nothing after the comma matches the pattern, so the empty result is refused
    // here.
    if (!decoded || decoded.decoded.isEmpty())
        return {std::nullopt, QStringLiteral("Photo illisible : base64 invalide")};
    if (decoded.decoded.size() > maxBytes)
        return {std::nullopt, QStringLiteral("Photo trop volumineuse : %1 octets au maximum").arg(maxBytes)};
    const auto info = inspectImage(decoded.decoded);
    // The type found in the bytes must be the declared one: a PNG announced as JPEG is never
    // re-encoded. Unrecognised bytes, a mismatch and a failed re-encoding all end in the same
    // message.
    const auto image = info && info->mimeType == match.captured(1).toLatin1() ? reencodeImage(decoded.decoded)
                                                                              : std::nullopt;
    if (!image)
        return {std::nullopt, QStringLiteral("Le contenu de la photo n'est pas une image %1 lisible")
                                  .arg(match.captured(1) == u"image/png" ? u"PNG" : u"JPEG")};
    // The bytes returned are those of the re-encoded image; storePhotos writes these and takes
    // their size for the quota.
    return {DecodedPhoto{image->bytes, image->info}, QString()};
}

// Accepts one spelling only, with three digits of milliseconds and a final Z:
// "2024-05-01T10:00:00Z" is refused. The result is in milliseconds since the epoch.
std::optional<qint64> parseUtcInstant(const QJsonValue &value) {
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        QStringLiteral("\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\\.\\d{3}Z")));
    if (!value.isString() || !form.match(value.toString()).hasMatch())
        return std::nullopt;
    // The pattern looks at digits, not at the calendar, so a month 13 gets this far and fails
    // isValid().
    const QDateTime at = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    // Qt rolls "24:00:00" over to the next day; the form above allows it, a
    // sent instant should not.
    if (!at.isValid() || at.toUTC().toString(Qt::ISODateWithMs) != value.toString())
        return std::nullopt;
    return at.toMSecsSinceEpoch();
}

// Expects the complete record, with photos and tariffs already in it, not just the sent keys.
// updateEspace runs it on every change to a visible space, so a published listing cannot lose its
// description.
std::optional<QString> publicationProblem(const QJsonObject &record) {
    if (!isListing(record))
        return QStringLiteral(
            "Un espace de gestion n'est jamais publié sur Zelka : créez plutôt une annonce Zelka.");
    if (record.value("photos").toArray().isEmpty())
        return QStringLiteral("Ajoutez au moins une photo avant de publier l'annonce.");
    if (record.value("description").toString().trimmed().isEmpty())
        return QStringLiteral("Ajoutez une description avant de publier l'annonce.");
    const QJsonArray tarifs = record.value("tarifs").toArray();
    // One tariff above zero is enough. An empty list, or one with only zero prices, does not count
    // as priced.
    const bool priced = std::any_of(tarifs.begin(), tarifs.end(), [](const QJsonValue &t) {
        return t.toObject().value("prixBase").toDouble() > 0;
    });
    if (!priced)
        return QStringLiteral("Ajoutez une formule avec un prix avant de publier l'annonce.");
    return std::nullopt;
}

namespace {
// "1 table de commande", "4 tables de commande".
QString counted(int n, const char *one, const char *several) {
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? one : several));
}
} // namespace

// Zero counts are left out of the sentence, and nothing is returned when all are zero;
// deleteEspace answers 409 with the text otherwise.
std::optional<QString> deletionRefusal(const Attaches &attaches) {
    QStringList parts;
    if (attaches.reservations > 0)
        parts.append(counted(attaches.reservations, "réservation à venir ou en cours",
                             "réservations à venir ou en cours"));
    if (attaches.menuProduits > 0)
        parts.append(counted(attaches.menuProduits, "produit au menu", "produits au menu"));
    if (attaches.menuTables > 0)
        parts.append(counted(attaches.menuTables, "table de commande", "tables de commande"));
    if (attaches.commandes > 0)
        parts.append(counted(attaches.commandes, "commande du menu non réglée", "commandes du menu non réglées"));
    if (attaches.liens > 0)
        parts.append(counted(attaches.liens, "lien de réservation actif", "liens de réservation actifs"));
    if (parts.isEmpty())
        return std::nullopt;
    // The last part is taken off first so that commas join the others and "et" comes before it: "2
    // réservations à venir ou en cours, 1 table de commande et 3 liens de réservation actifs". A
    // single part stands alone.
    const QString last = parts.takeLast();
    const QString all = parts.isEmpty() ? last : parts.join(QStringLiteral(", ")) + QStringLiteral(" et ") + last;
    return QStringLiteral("Cet espace a %1 : il ne peut pas être supprimé.").arg(all);
}

} // namespace zelka::server::espaces
