/*
 * Reads a quote from its stored JSON and writes it back, works out its amounts, and holds the
 * rules for editing, signing and converting it. Reading goes through small helpers that take a
 * fallback for a missing value and throw FormatError for an unusable one, so one bad field usually
 * refuses the whole quote. A save runs in a fixed order: appliquerFormulaire puts the form's
 * values on the stored quote, enregistreSur drops a signature given to other terms, then
 * clesModifieesDepuis compares the two JSON forms. A field missing from toJson would therefore be
 * neither stored nor seen as changed.
 */
#include "devis_record.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QTimeZone>
#include <cmath>

#include "core/api/api_exception.h"
#include "core/json/json_numbers.h"
#include "core/money/money_split.h"
#include "core/time/instant_text.h"
#include "core/ui/nombre_saisi.h"

namespace {
struct StatutInfo {
    DevisStatut statut;
    const char *nom;
    const char *label;
    const char *couleur;
};

// A new status needs a row here and an entry in tous(). The first row doubles as the fallback of
// infoOf, so the draft has to stay first.
const StatutInfo kStatuts[] = {
    {DevisStatut::brouillon, "brouillon", "Brouillon", "textMuted"},
    {DevisStatut::envoye, "envoye", "Envoyé", "info"},
    {DevisStatut::signe, "signe", "Signé", "success"},
    {DevisStatut::refuse, "refuse", "Refusé", "error"},
    {DevisStatut::converti, "converti", "Converti", "gold"},
};

const StatutInfo &infoOf(DevisStatut statut) {
    for (const StatutInfo &info : kStatuts)
        if (info.statut == statut)
            return info;
    // Reached only by a value without a row in the table; it is then shown and written as a draft.
    return kStatuts[0];
}

// Being [[noreturn]], it lets the readers below dereference an optional or return a value right
// after the check, with no branch left for the failed case.
[[noreturn]] void malLu(const QString &key) {
    throw FormatError(QStringLiteral("Devis illisible : « %1 »").arg(key));
}

// Absent, null and non-string all fail here, but an empty string passes.
QString requiredText(const QJsonObject &o, const QString &key) {
    const QJsonValue v = o.value(key);
    if (!v.isString())
        malLu(key);
    return v.toString();
}

// Null counts as absent. An empty string that is present is kept and does not become the fallback:
// a stored typeEvenement of "" stays "", while a missing one gives "mariage".
QString textOr(const QJsonObject &o, const QString &key, const QString &fallback = QString()) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (!v.isString())
        malLu(key);
    return v.toString();
}

// Keeps "no value" apart from an empty string, which toJson relies on: it writes the key for the
// second and leaves it out for the first.
std::optional<QString> optionalText(const QJsonObject &o, const QString &key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        malLu(key);
    return v.toString();
}

// Figures within what the quote's form takes: a figure beyond them would
// overflow what is computed from it (a validity of 9e15 days) or print as
// nonsense.
double numberOr(const QJsonObject &o, const QString &key, double fallback, double max) {
    const JsonNumbers::Number read = JsonNumbers::number(o.value(key), 0, max);
    if (read.problem == JsonNumbers::Problem::Absent)
        return fallback;
    // A figure outside the range is refused, not brought back to the limit: an acomptePct of 120
    // against a maximum of 100 makes the quote unreadable, it does not become 100.
    if (!read)
        malLu(key);
    return *read;
}

// The counterpart of numberOr for counts that must be whole, such as guests or days of validity,
// with the same split between an absent value and a bad one.
qint64 integerOr(const QJsonObject &o, const QString &key, qint64 fallback, qint64 max) {
    const JsonNumbers::Whole read = JsonNumbers::whole(o.value(key), 0, max);
    if (read.problem == JsonNumbers::Problem::Absent)
        return fallback;
    if (!read)
        malLu(key);
    return *read;
}

// Kept in local time, as it is written back: only an instant that writes
// back is taken.
std::optional<QDateTime> optionalDate(const QJsonObject &o, const QString &key) {
    const std::optional<QString> text = optionalText(o, key);
    if (!text)
        return std::nullopt;
    const std::optional<QDateTime> parsed = InstantText::read(*text);
    // Text that is there but is no readable instant throws; returning nullopt would pass a damaged
    // date off as one never entered.
    if (!parsed)
        malLu(key);
    return parsed->toLocalTime();
}

// Only absence is left to check here, since optionalDate has already thrown for unreadable text.
QDateTime requiredDate(const QJsonObject &o, const QString &key) {
    const std::optional<QDateTime> at = optionalDate(o, key);
    if (!at)
        malLu(key);
    return *at;
}

// Two amounts are the same terms when they print the same to the cent.
bool memeMontant(double a, double b) {
    return std::abs(a - b) < 0.005;
}
} // namespace

namespace DevisStatuts {
QList<DevisStatut> tous() {
    return {DevisStatut::brouillon, DevisStatut::envoye, DevisStatut::signe, DevisStatut::refuse,
            DevisStatut::converti};
}

QString nom(DevisStatut statut) {
    return QString::fromLatin1(infoOf(statut).nom);
}

// The match is exact and case-sensitive, so "Signe" or an empty name falls through to the draft.
DevisStatut depuisNom(const QString &nom) {
    for (const StatutInfo &info : kStatuts)
        if (nom == QLatin1String(info.nom))
            return info.statut;
    return DevisStatut::brouillon;
}

QString label(DevisStatut statut) {
    // The labels hold accented letters in UTF-8, so they cannot go through fromLatin1 as the plain
    // ASCII names and colours do.
    return QString::fromUtf8(infoOf(statut).label);
}

QString couleur(DevisStatut statut) {
    return QString::fromLatin1(infoOf(statut).couleur);
}
} // namespace DevisStatuts

namespace DevisTextes {
// The text carries no offset, so it gives the wall-clock time on this device. toJson and
// toReservationMap use it; conversionBody writes UTC instead.
QString isoLocal(const QDateTime &value) {
    const QDateTime local = value.toLocalTime();
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString quantite(double value) {
    return ecrireDecimalSaisi(value);
}

QString pourcentage(double value) {
    return ecrireDecimalSaisi(value);
}
} // namespace DevisTextes

// A row without a quantity counts as one unit and a row without a price as free, so an empty
// object reads as a line worth 0. Both limits are those of the entry fields.
LigneDevis LigneDevis::fromJson(const QJsonObject &object) {
    LigneDevis ligne;
    ligne.designation = textOr(object, QStringLiteral("designation"));
    ligne.quantite = numberOr(object, QStringLiteral("quantite"), 1, double(Saisie::kNombreMax));
    ligne.prixUnitaire = numberOr(object, QStringLiteral("prixUnitaire"), 0, double(Saisie::kMontantMax));
    return ligne;
}

QJsonObject LigneDevis::toJson() const {
    return {{QStringLiteral("designation"), designation},
            {QStringLiteral("quantite"), quantite},
            {QStringLiteral("prixUnitaire"), prixUnitaire}};
}

Devis Devis::nouveau(const QDateTime &now) {
    Devis devis;
    devis.createdAt = now;
    // Milliseconds times 1000, so the last three digits are zeros: an instant of 1700000000123 ms
    // gives "1700000000123000".
    devis.id = QString::number(now.toMSecsSinceEpoch() * 1000);
    // bounded(900) gives 0 to 899, so the suffix runs from 100 to 999 and has three digits every
    // time. It only makes the reference readable; records are looked up by id.
    const int suffixe = 100 + int(QRandomGenerator::global()->bounded(900));
    devis.reference =
        QStringLiteral("DEV-") + now.toString(QStringLiteral("yyyyMMdd")) + u'-' + QString::number(suffixe);
    // Only a new quote gets the standard text. The field itself starts empty and fromJson leaves
    // it empty when the key is missing, so conditions the user cleared do not come back.
    devis.conditions = kConditionsStandard;
    return devis;
}

// Summed without rounding, and 0 for a quote with no lines. Two units at 150.5 and one at 100 give
// 401.
double Devis::montantTotal() const {
    double total = 0;
    for (const LigneDevis &ligne : lignes)
        total += ligne.montant();
    return total;
}

// The deposit and solde() are the two halves of the same split, called with the same total and
// percentage. Rounding either one separately could make them stop adding up to the printed total.
double Devis::acompteMontant() const {
    return double(MoneySplit::byPercent(montantTotal(), acomptePct).part);
}

double Devis::solde() const {
    return double(MoneySplit::byPercent(montantTotal(), acomptePct).rest);
}

// The limit itself is still valid: a quote of 1 March 10:00 with 15 days holds at the instant
// dateValidite() returns and is expired just after it. Signed, refused, converted and draft quotes
// give false whatever the date.
bool Devis::isExpire(const QDateTime &now) const {
    return statut == DevisStatut::envoye && now > dateValidite();
}

QVariantMap Devis::toReservationMap() const {
    QVariantMap map;
    map.insert(QStringLiteral("reference"), reference);
    map.insert(QStringLiteral("client"), QVariantMap{{QStringLiteral("nom"), clientNom},
                                                     {QStringLiteral("telephone"), clientTel},
                                                     {QStringLiteral("email"), clientEmail}});
    // The dash stands in only when no name is stored; a stored empty name is passed on empty.
    map.insert(QStringLiteral("espace"),
               QVariantMap{{QStringLiteral("nom"), espaceNom.value_or(QStringLiteral("—"))}});
    map.insert(QStringLiteral("typeEvenement"), typeEvenement);
    map.insert(QStringLiteral("nomEvenement"), nomEvenement);
    // A date that is not set leaves its key out, so readers of the map have to cope with its
    // absence.
    if (dateDebut)
        map.insert(QStringLiteral("dateDebut"), DevisTextes::isoLocal(*dateDebut));
    if (dateFin)
        map.insert(QStringLiteral("dateFin"), DevisTextes::isoLocal(*dateFin));
    map.insert(QStringLiteral("nbInvites"), nbInvites);
    map.insert(QStringLiteral("montantTotal"), montantTotal());
    map.insert(QStringLiteral("acompteVerse"), acompteEncaisse ? acompteMontant() : 0.0);
    map.insert(QStringLiteral("cautionVersee"), 0);
    return map;
}

// Meant to be asked before conversionBody, which does not check anything itself. An espaceId that
// is present but empty counts as missing too.
QString Devis::manquePourConvertir() const {
    if (!espaceId || espaceId->isEmpty() || !dateDebut || !dateFin)
        return QStringLiteral("Renseignez un espace et les dates de début/fin avant de convertir.");
    return {};
}

QJsonObject Devis::conversionBody() const {
    // The final Z is plain text in the format, and is true only because the value was turned into
    // UTC first: 14:00 at UTC+1 is written as 13:00:00.000Z.
    const auto utc = [](const QDateTime &at) {
        return at.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
    };
    QJsonObject body;
    // Without a space or dates these fields become empty strings, not missing keys, so
    // manquePourConvertir should have returned empty beforehand.
    body.insert(QStringLiteral("espaceId"), espaceId.value_or(QString()));
    body.insert(QStringLiteral("clientNom"), clientNom);
    body.insert(QStringLiteral("clientTelephone"), clientTel);
    if (!clientEmail.isEmpty())
        body.insert(QStringLiteral("clientEmail"), clientEmail);
    body.insert(QStringLiteral("typeEvenement"), typeEvenement);
    body.insert(QStringLiteral("nomEvenement"), nomEvenement);
    body.insert(QStringLiteral("dateDebut"), dateDebut ? utc(*dateDebut) : QString());
    body.insert(QStringLiteral("dateFin"), dateFin ? utc(*dateFin) : QString());
    body.insert(QStringLiteral("nbInvites"), nbInvites);
    body.insert(QStringLiteral("montantTotal"), montantTotal());
    body.insert(QStringLiteral("acompteVerse"), acompteEncaisse ? acompteMontant() : 0.0);
    body.insert(QStringLiteral("notes"), QStringLiteral("Créé depuis le devis ") + reference);
    return body;
}

// True when both quotes hold the same terms. Lines are compared by position, so swapping two of
// them counts as a change. The client, the space, the guests, the validity and the conditions are
// not compared: editing those keeps a signature.
bool Devis::memesTermes(const Devis &autre) const {
    if (lignes.size() != autre.lignes.size())
        return false;
    for (qsizetype i = 0; i < lignes.size(); ++i) {
        const LigneDevis &a = lignes[i];
        const LigneDevis &b = autre.lignes[i];
        if (a.designation != b.designation || a.quantite != b.quantite ||
            !memeMontant(a.prixUnitaire, b.prixUnitaire))
            return false;
    }
    return acomptePct == autre.acomptePct && dateDebut == autre.dateDebut && dateFin == autre.dateFin;
}

// `avant` must be the quote as stored, because its signature and terms decide the outcome. If a
// signed line goes from 100 to 120, the signature, its date and its name are removed and the
// status goes from signe to brouillon.
Devis Devis::enregistreSur(const Devis &avant) const {
    Devis saved = *this;
    if (!avant.estSigne() || memesTermes(avant))
        return saved;
    saved.signatureBase64.reset();
    saved.signeLe.reset();
    saved.signeParNom.reset();
    // estSigne() is also true for a quote that carries a signature under another status. One
    // already converted loses the signature but stays converted.
    if (saved.statut == DevisStatut::signe)
        saved.statut = DevisStatut::brouillon;
    return saved;
}

Devis Devis::fromJson(const QJsonObject &o) {
    Devis devis;
    devis.id = requiredText(o, QStringLiteral("id"));
    devis.reference = requiredText(o, QStringLiteral("reference"));
    devis.clientNom = textOr(o, QStringLiteral("clientNom"));
    devis.clientTel = textOr(o, QStringLiteral("clientTel"));
    devis.clientEmail = textOr(o, QStringLiteral("clientEmail"));
    devis.espaceId = optionalText(o, QStringLiteral("espaceId"));
    devis.espaceNom = optionalText(o, QStringLiteral("espaceNom"));
    devis.typeEvenement = textOr(o, QStringLiteral("typeEvenement"), QStringLiteral("mariage"));
    devis.nomEvenement = textOr(o, QStringLiteral("nomEvenement"));
    devis.dateDebut = optionalDate(o, QStringLiteral("dateDebut"));
    devis.dateFin = optionalDate(o, QStringLiteral("dateFin"));
    devis.nbInvites = integerOr(o, QStringLiteral("nbInvites"), 50, Saisie::kNombreMax);
    const QJsonValue lignes = o.value(QStringLiteral("lignes"));
    // No list, or null, reads as a quote without lines. A list of another kind, or one row that is
    // not an object, refuses the whole quote, so that a total is not computed from part of the
    // lines.
    if (!lignes.isUndefined() && !lignes.isNull()) {
        if (!lignes.isArray())
            malLu(QStringLiteral("lignes"));
        for (const QJsonValue &ligne : lignes.toArray()) {
            if (!ligne.isObject())
                malLu(QStringLiteral("lignes"));
            devis.lignes.append(LigneDevis::fromJson(ligne.toObject()));
        }
    }
    devis.acomptePct = numberOr(o, QStringLiteral("acomptePct"), 30, 100);
    devis.validiteJours = integerOr(o, QStringLiteral("validiteJours"), 15, Devis::kValiditeMaxJours);
    devis.conditions = textOr(o, QStringLiteral("conditions"));
    // More lenient than the other fields: a missing status or one that is not a string gives an
    // empty name here, hence a draft, with no error.
    devis.statut = DevisStatuts::depuisNom(o.value(QStringLiteral("statut")).toString());
    devis.signatureBase64 = optionalText(o, QStringLiteral("signatureBase64"));
    devis.signeLe = optionalDate(o, QStringLiteral("signeLe"));
    devis.signeParNom = optionalText(o, QStringLiteral("signeParNom"));
    devis.createdAt = requiredDate(o, QStringLiteral("createdAt"));
    // A missing, null or non-boolean value reads as false, so a deposit counts as received only
    // when an actual true is stored.
    devis.acompteEncaisse = o.value(QStringLiteral("acompteEncaisse")).toBool(false);
    devis.reservationId = optionalText(o, QStringLiteral("reservationId"));
    devis.cleConversion = optionalText(o, QStringLiteral("cleConversion"));
    return devis;
}

// Optional fields are left out when empty instead of being written as null. clesModifieesDepuis
// depends on this to notice a field that was cleared.
QJsonObject Devis::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("reference"), reference);
    o.insert(QStringLiteral("clientNom"), clientNom);
    o.insert(QStringLiteral("clientTel"), clientTel);
    o.insert(QStringLiteral("clientEmail"), clientEmail);
    if (espaceId)
        o.insert(QStringLiteral("espaceId"), *espaceId);
    if (espaceNom)
        o.insert(QStringLiteral("espaceNom"), *espaceNom);
    o.insert(QStringLiteral("typeEvenement"), typeEvenement);
    o.insert(QStringLiteral("nomEvenement"), nomEvenement);
    if (dateDebut)
        o.insert(QStringLiteral("dateDebut"), DevisTextes::isoLocal(*dateDebut));
    if (dateFin)
        o.insert(QStringLiteral("dateFin"), DevisTextes::isoLocal(*dateFin));
    o.insert(QStringLiteral("nbInvites"), nbInvites);
    QJsonArray rows;
    for (const LigneDevis &ligne : lignes)
        rows.append(ligne.toJson());
    o.insert(QStringLiteral("lignes"), rows);
    o.insert(QStringLiteral("acomptePct"), acomptePct);
    o.insert(QStringLiteral("validiteJours"), validiteJours);
    o.insert(QStringLiteral("conditions"), conditions);
    o.insert(QStringLiteral("statut"), DevisStatuts::nom(statut));
    if (signatureBase64)
        o.insert(QStringLiteral("signatureBase64"), *signatureBase64);
    if (signeLe)
        o.insert(QStringLiteral("signeLe"), DevisTextes::isoLocal(*signeLe));
    if (signeParNom)
        o.insert(QStringLiteral("signeParNom"), *signeParNom);
    o.insert(QStringLiteral("createdAt"), DevisTextes::isoLocal(createdAt));
    // Written only when true. Going back to false therefore removes the key, which
    // clesModifieesDepuis turns into null and fromJson reads as false.
    if (acompteEncaisse)
        o.insert(QStringLiteral("acompteEncaisse"), true);
    if (reservationId)
        o.insert(QStringLiteral("reservationId"), *reservationId);
    if (cleConversion)
        o.insert(QStringLiteral("cleConversion"), *cleConversion);
    return o;
}

// The id, reference, creation date, status, signature, received deposit, reservation and
// conversion key are left alone, whatever the form's copy holds. A field added to the form has to
// be added to both overloads.
void Devis::appliquerFormulaire(const Devis &f) {
    clientNom = f.clientNom;
    clientTel = f.clientTel;
    clientEmail = f.clientEmail;
    espaceId = f.espaceId;
    espaceNom = f.espaceNom;
    typeEvenement = f.typeEvenement;
    nomEvenement = f.nomEvenement;
    dateDebut = f.dateDebut;
    dateFin = f.dateFin;
    nbInvites = f.nbInvites;
    lignes = f.lignes;
    acomptePct = f.acomptePct;
    validiteJours = f.validiteJours;
    conditions = f.conditions;
}

// Compares three versions of each field. If the form opened on 50 guests and still says 50 while
// the stored quote now says 80, 80 stays; if the form says 60, 60 wins.
void Devis::appliquerFormulaire(const Devis &f, const Devis &ouvert) {
    const auto prendre = [](auto &champ, const auto &edite, const auto &montre) {
        if (!(edite == montre))
            champ = edite;
    };
    prendre(clientNom, f.clientNom, ouvert.clientNom);
    prendre(clientTel, f.clientTel, ouvert.clientTel);
    prendre(clientEmail, f.clientEmail, ouvert.clientEmail);
    // The space is one choice: its id and its name go together.
    if (f.espaceId != ouvert.espaceId || f.espaceNom != ouvert.espaceNom) {
        espaceId = f.espaceId;
        espaceNom = f.espaceNom;
    }
    prendre(typeEvenement, f.typeEvenement, ouvert.typeEvenement);
    prendre(nomEvenement, f.nomEvenement, ouvert.nomEvenement);
    prendre(dateDebut, f.dateDebut, ouvert.dateDebut);
    prendre(dateFin, f.dateFin, ouvert.dateFin);
    prendre(nbInvites, f.nbInvites, ouvert.nbInvites);
    // The lines are taken as one block: changing a single row in the form replaces the whole
    // stored list.
    prendre(lignes, f.lignes, ouvert.lignes);
    prendre(acomptePct, f.acomptePct, ouvert.acomptePct);
    prendre(validiteJours, f.validiteJours, ouvert.validiteJours);
    prendre(conditions, f.conditions, ouvert.conditions);
}

// The comparison is on the written JSON, one top-level key at a time, so a change to one row sends
// the complete "lignes" array.
QJsonObject Devis::clesModifieesDepuis(const Devis &avant) const {
    const QJsonObject now = toJson();
    const QJsonObject before = avant.toJson();
    QJsonObject keys;
    for (auto it = now.begin(); it != now.end(); ++it)
        if (before.value(it.key()) != it.value())
            keys.insert(it.key(), it.value());
    // Catches what the first loop cannot see, keys that are gone from the new version. After a
    // signature is dropped, "signatureBase64" comes out as null, and the readers in fromJson take
    // null as absent.
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!now.contains(it.key()))
            keys.insert(it.key(), QJsonValue::Null);
    return keys;
}
