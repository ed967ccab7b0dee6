/*
 * Converts prospects to and from their stored JSON, applies partial changes to them and prepares a
 * WhatsApp follow-up message. Fixed tables give each enum value its stored name and its label, and
 * are indexed by the enum's number. fromJson is strict on types, dates and amounts, which throw a
 * FormatError, but lenient on unknown enum names, which fall back to a default. ProspectChanges
 * expresses one edit in two ways, as a new Prospect (appliquer) and as the JSON keys to write
 * (cles), and the two must be kept in step.
 */
#include "prospect.h"

#include <QJsonValue>
#include <QRegularExpression>

#include "core/api/api_exception.h"
#include "core/json/json_numbers.h"
#include "core/services/documents/url_opener.h"
#include "core/time/instant_text.h"
#include "core/ui/nombre_saisi.h"

namespace {
// Marked noreturn, so callers can go straight on to use the value after their check.
[[noreturn]] void unreadable(const QString &why) {
    throw FormatError(QStringLiteral("Prospect enregistré illisible : %1").arg(why));
}

// A key that holds null counts as missing.
bool absent(const QJsonObject &object, const QString &key) {
    const QJsonValue value = object.value(key);
    return value.isUndefined() || value.isNull();
}

// Missing and wrong are told apart: a missing or null key gives the fallback, while a number or an
// object under the key throws.
QString textOr(const QJsonObject &object, const QString &key, const QString &fallback) {
    if (absent(object, key))
        return fallback;
    const QJsonValue value = object.value(key);
    if (!value.isString())
        unreadable(key);
    return value.toString();
}

std::optional<QString> optionalText(const QJsonObject &object, const QString &key) {
    if (absent(object, key))
        return std::nullopt;
    // The key is present here, so the empty fallback is not used; an empty text stays a value,
    // distinct from none.
    return textOr(object, key, QString());
}

// Reads the form isoLocal writes first, then other ISO forms such as those ending in "Z" or an
// offset. The key serves only to name the field in the error.
QDateTime parseIso(const QString &text, const QString &key) {
    // Our own form, with up to six digits of fraction: Qt reads three.
    static const QRegularExpression local(
        QStringLiteral(R"(^(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)(?:\.(\d{1,6}))?$)"));
    const QRegularExpressionMatch m = local.match(text);
    QDateTime when;
    if (m.hasMatch()) {
        when = QDateTime::fromString(m.captured(1), Qt::ISODate);
        if (when.isValid()) {
            // Padded, then cut to milliseconds: ".5" becomes "5000" then "500", so 500 ms;
            // ".123456" gives 123; no fraction gives 0. Without the padding ".5" would count as 5
            // ms.
            const QString fraction = (m.captured(2) + QStringLiteral("000")).left(3);
            when = when.addMSecs(fraction.toInt());
        }
    }
    // Also reached when the pattern matched but the date does not exist, such as a month 13; that
    // one fails here too.
    if (!when.isValid())
        when = QDateTime::fromString(text, Qt::ISODateWithMs);
    // Kept in local time, as it is written back: an offset that moves it
    // out of years 1 to 9999 would be written in a form no reader takes.
    if (!InstantText::writable(when))
        unreadable(key);
    return when.toLocalTime();
}

std::optional<QDateTime> optionalDate(const QJsonObject &object, const QString &key) {
    // Only a missing or null key means no date; a text that is present has to be a date.
    if (absent(object, key))
        return std::nullopt;
    return parseIso(textOr(object, key, QString()), key);
}

QDateTime requiredDate(const QJsonObject &object, const QString &key) {
    if (absent(object, key))
        unreadable(key);
    return parseIso(textOr(object, key, QString()), key);
}

// Writes no key for an empty optional, which fromJson reads back as none. The overload below does
// the same for dates.
void putOptional(QJsonObject &object, const QString &key, const std::optional<QString> &value) {
    if (value)
        object.insert(key, *value);
}

void putOptional(QJsonObject &object, const QString &key, const std::optional<QDateTime> &value) {
    if (value)
        object.insert(key, isoLocal(*value));
}

// The order must follow the SourceProspect enum: nameOf and labelOf index by the enum's number and
// sourceFrom casts the index back. The first text is the stored name, so changing it would make
// existing records read as "autre"; the second is only shown.
const QList<Libelle> &sourceTable() {
    static const QList<Libelle> table{
        {QStringLiteral("boucheAOreille"), QStringLiteral("Bouche-à-oreille")},
        {QStringLiteral("instagram"), QStringLiteral("Instagram")},
        {QStringLiteral("whatsapp"), QStringLiteral("WhatsApp")},
        {QStringLiteral("lienReservation"), QStringLiteral("Lien de réservation")},
        {QStringLiteral("recommandation"), QStringLiteral("Recommandation")},
        {QStringLiteral("salon"), QStringLiteral("Salon / événement")},
        {QStringLiteral("autre"), QStringLiteral("Autre")},
    };
    return table;
}

// Same rule as the sources: the order follows MotifPerte, and the names are what stored records
// hold.
const QList<Libelle> &motifTable() {
    static const QList<Libelle> table{
        {QStringLiteral("tropCher"), QStringLiteral("Budget trop élevé")},
        {QStringLiteral("datePrise"), QStringLiteral("Date déjà prise")},
        {QStringLiteral("concurrent"), QStringLiteral("Parti chez un concurrent")},
        {QStringLiteral("sansSuite"), QStringLiteral("Sans suite")},
        {QStringLiteral("autre"), QStringLiteral("Autre")},
    };
    return table;
}
} // namespace

// One row per stage, in the order of EtapePipeline, since infoEtape indexes by its number. The
// boolean says whether the prospect is still in play: it is false for "gagne" and "perdu", which
// also ends their follow-ups.
const QList<EtapeInfo> &etapes() {
    static const QList<EtapeInfo> table{
        {EtapePipeline::nouveau, QStringLiteral("nouveau"), QStringLiteral("Nouveau"), true,
         QStringLiteral("textMuted")},
        {EtapePipeline::contacte, QStringLiteral("contacte"), QStringLiteral("Contacté"), true,
         QStringLiteral("info")},
        {EtapePipeline::devisEnvoye, QStringLiteral("devisEnvoye"), QStringLiteral("Devis envoyé"), true,
         QStringLiteral("warning")},
        {EtapePipeline::negociation, QStringLiteral("negociation"), QStringLiteral("Négociation"), true,
         QStringLiteral("gold")},
        {EtapePipeline::gagne, QStringLiteral("gagne"), QStringLiteral("Gagné"), false,
         QStringLiteral("success")},
        {EtapePipeline::perdu, QStringLiteral("perdu"), QStringLiteral("Perdu"), false,
         QStringLiteral("error")},
    };
    return table;
}

const EtapeInfo &infoEtape(EtapePipeline etape) {
    // The enum value must have its row: at() requires an index within the list.
    return etapes().at(int(etape));
}

QList<Libelle> sources() {
    return sourceTable();
}

QList<Libelle> motifsPerte() {
    return motifTable();
}

QString nameOf(SourceProspect source) {
    return sourceTable().at(int(source)).name;
}
QString labelOf(SourceProspect source) {
    return sourceTable().at(int(source)).label;
}
QString nameOf(MotifPerte motif) {
    return motifTable().at(int(motif)).name;
}
QString labelOf(MotifPerte motif) {
    return motifTable().at(int(motif)).label;
}

// An unknown name reads as the first stage instead of rejecting the record, so the prospect stays
// visible as an active one; toJson would then write it as "nouveau".
EtapePipeline etapeFrom(const QString &name) {
    for (const EtapeInfo &info : etapes())
        if (info.name == name)
            return info.value;
    return EtapePipeline::nouveau;
}

SourceProspect sourceFrom(const QString &name) {
    for (int i = 0; i < sourceTable().size(); ++i)
        if (sourceTable().at(i).name == name)
            return SourceProspect(i);
    // An unknown source is kept as "autre", not treated as an error.
    return SourceProspect::autre;
}

// No name means no reason was given and stays empty; a name the table lacks still means there was
// one, hence "autre".
std::optional<MotifPerte> motifPerteFrom(const std::optional<QString> &name) {
    if (!name)
        return std::nullopt;
    for (int i = 0; i < motifTable().size(); ++i)
        if (motifTable().at(i).name == *name)
            return MotifPerte(i);
    return MotifPerte::autre;
}

// The stored form, for example "2024-05-03T10:20:30.123": local time, three digits of fraction and
// no offset. parseIso reads it back as local time, so the two must change together.
QString isoLocal(const QDateTime &when) {
    return when.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

Prospect Prospect::nouveau(const QDateTime &now) {
    Prospect p;
    // The id is the creation time in milliseconds times 1000, as text: 1700000000000 gives
    // "1700000000000000".
    p.id = QString::number(now.toMSecsSinceEpoch() * 1000);
    p.createdAt = now;
    p.updatedAt = now;
    return p;
}

// The id and the two timestamps are required; other missing keys take a default or stay empty. A
// throw leaves no half-read prospect behind, as the object is returned only at the end.
Prospect Prospect::fromJson(const QJsonObject &o) {
    Prospect p;
    if (absent(o, QStringLiteral("id")))
        unreadable(QStringLiteral("id"));
    p.id = textOr(o, QStringLiteral("id"), QString());
    p.nom = textOr(o, QStringLiteral("nom"), QString());
    p.telephone = textOr(o, QStringLiteral("telephone"), QString());
    p.email = textOr(o, QStringLiteral("email"), QString());
    p.typeEvenement = textOr(o, QStringLiteral("typeEvenement"), QStringLiteral("mariage"));
    p.nomEvenement = textOr(o, QStringLiteral("nomEvenement"), QString());
    p.dateSouhaitee = optionalDate(o, QStringLiteral("dateSouhaitee"));
    p.espaceId = optionalText(o, QStringLiteral("espaceId"));
    p.espaceNom = optionalText(o, QStringLiteral("espaceNom"));
    if (!absent(o, QStringLiteral("budgetEstime"))) {
        // An amount the form takes: whole francs show it again in the field.
        const JsonNumbers::Number budget =
            JsonNumbers::number(o.value(QStringLiteral("budgetEstime")), 0, double(Saisie::kMontantMax));
        if (!budget)
            unreadable(QStringLiteral("budgetEstime"));
        p.budgetEstime = *budget;
    }
    // Two defaults in a row: a missing source becomes the name "autre", and an unknown name
    // becomes the same value. The stage below works alike with "nouveau".
    p.source = sourceFrom(textOr(o, QStringLiteral("source"), QStringLiteral("autre")));
    p.etape = etapeFrom(textOr(o, QStringLiteral("etape"), QStringLiteral("nouveau")));
    p.motifPerte = motifPerteFrom(optionalText(o, QStringLiteral("motifPerte")));
    p.devisId = optionalText(o, QStringLiteral("devisId"));
    p.reservationRef = optionalText(o, QStringLiteral("reservationRef"));
    p.relanceLe = optionalDate(o, QStringLiteral("relanceLe"));
    p.notes = textOr(o, QStringLiteral("notes"), QString());
    p.createdAt = requiredDate(o, QStringLiteral("createdAt"));
    p.updatedAt = requiredDate(o, QStringLiteral("updatedAt"));
    return p;
}

// The counterpart of fromJson, with the same keys. The plain fields are written even when empty;
// the optional ones are left out when unset.
QJsonObject Prospect::toJson() const {
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("nom"), nom},
                  {QStringLiteral("telephone"), telephone},
                  {QStringLiteral("email"), email},
                  {QStringLiteral("typeEvenement"), typeEvenement},
                  {QStringLiteral("nomEvenement"), nomEvenement},
                  {QStringLiteral("budgetEstime"), budgetEstime},
                  {QStringLiteral("source"), nameOf(source)},
                  {QStringLiteral("etape"), infoEtape(etape).name},
                  {QStringLiteral("notes"), notes},
                  {QStringLiteral("createdAt"), isoLocal(createdAt)},
                  {QStringLiteral("updatedAt"), isoLocal(updatedAt)}};
    putOptional(o, QStringLiteral("dateSouhaitee"), dateSouhaitee);
    putOptional(o, QStringLiteral("espaceId"), espaceId);
    putOptional(o, QStringLiteral("espaceNom"), espaceNom);
    if (motifPerte)
        o.insert(QStringLiteral("motifPerte"), nameOf(*motifPerte));
    putOptional(o, QStringLiteral("devisId"), devisId);
    putOptional(o, QStringLiteral("reservationRef"), reservationRef);
    putOptional(o, QStringLiteral("relanceLe"), relanceLe);
    return o;
}

bool Prospect::estActif() const {
    return infoEtape(etape).actif;
}

bool Prospect::aRelancer(const QDateTime &now) const {
    // A follow-up is due from its exact instant on: set for 10:00, it counts at 10:00:00. A won or
    // lost prospect is not due, even if a date remains.
    return estActif() && relanceLe && *relanceLe <= now;
}

QString Prospect::messageRelance() const {
    // With an event called "Gala" the text says "votre projet « Gala »"; without a name it says
    // "votre projet d'événement".
    const QString projet = nomEvenement.isEmpty()
                               ? QStringLiteral("d'événement")
                               : QStringLiteral("« ") + nomEvenement + QStringLiteral(" »");
    return QStringLiteral("Bonjour ") + nom + QStringLiteral(", concernant votre projet ") + projet +
           QStringLiteral(", je reviens vers vous.");
}

QString Prospect::lienRelance() const {
    QString digits;
    for (const QChar c : telephone)
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    // The number as the prospect gave it, digits only: no country code is
    // guessed for it.
    return QStringLiteral("https://wa.me/") + digits + QStringLiteral("?text=") +
           encodeUriComponent(messageRelance());
}

// Returns a changed copy; base is untouched, and a field left unset in the changes keeps its value
// from base.
Prospect ProspectChanges::appliquer(const Prospect &base, const QDateTime &now) const {
    Prospect p = base;
    if (nom)
        p.nom = *nom;
    if (telephone)
        p.telephone = *telephone;
    if (email)
        p.email = *email;
    if (typeEvenement)
        p.typeEvenement = *typeEvenement;
    if (nomEvenement)
        p.nomEvenement = *nomEvenement;
    if (notes)
        p.notes = *notes;
    // An optional within an optional: the outer one says whether the date changes, the inner one
    // may be empty and then erases it.
    if (dateSouhaitee)
        p.dateSouhaitee = *dateSouhaitee;
    if (espaceId)
        p.espaceId = espaceId;
    if (espaceNom)
        p.espaceNom = espaceNom;
    // Comes after the two assignments above, so that clearing wins if both are asked. clearRelance
    // follows relanceLe for the same reason.
    if (clearEspace) {
        p.espaceId.reset();
        p.espaceNom.reset();
    }
    if (budgetEstime)
        p.budgetEstime = *budgetEstime;
    if (source)
        p.source = *source;
    if (etape)
        p.etape = *etape;
    if (motifPerte)
        p.motifPerte = motifPerte;
    if (devisId)
        p.devisId = devisId;
    if (relanceLe)
        p.relanceLe = relanceLe;
    if (clearRelance)
        p.relanceLe.reset();
    // Moves even when no other field was changed, as in cles.
    p.updatedAt = now;
    return p;
}

// Gives only the keys that change, with null for what is erased; untouched fields do not appear. A
// new name "X" with clearRelance gives nom "X", relanceLe null and updatedAt. Read back through
// fromJson, a null key counts as missing, so the result agrees with appliquer.
QJsonObject ProspectChanges::cles(const QDateTime &now) const {
    QJsonObject keys;
    const auto text = [&keys](const char *key, const std::optional<QString> &value) {
        if (value)
            keys.insert(QLatin1String(key), *value);
    };
    text("nom", nom);
    text("telephone", telephone);
    text("email", email);
    text("typeEvenement", typeEvenement);
    text("nomEvenement", nomEvenement);
    text("notes", notes);
    // An unset date adds no key, a date set to nothing writes null, and a real date writes its
    // stored form.
    if (dateSouhaitee)
        keys.insert(QStringLiteral("dateSouhaitee"),
                    *dateSouhaitee ? QJsonValue(isoLocal(**dateSouhaitee)) : QJsonValue(QJsonValue::Null));
    text("espaceId", espaceId);
    text("espaceNom", espaceNom);
    // insert replaces an existing key, so these nulls override an id or a name put just above, in
    // the same order as appliquer.
    if (clearEspace) {
        keys.insert(QStringLiteral("espaceId"), QJsonValue::Null);
        keys.insert(QStringLiteral("espaceNom"), QJsonValue::Null);
    }
    if (budgetEstime)
        keys.insert(QStringLiteral("budgetEstime"), *budgetEstime);
    if (source)
        keys.insert(QStringLiteral("source"), nameOf(*source));
    if (etape)
        keys.insert(QStringLiteral("etape"), infoEtape(*etape).name);
    if (motifPerte)
        keys.insert(QStringLiteral("motifPerte"), nameOf(*motifPerte));
    text("devisId", devisId);
    if (relanceLe)
        keys.insert(QStringLiteral("relanceLe"), isoLocal(*relanceLe));
    if (clearRelance)
        keys.insert(QStringLiteral("relanceLe"), QJsonValue::Null);
    keys.insert(QStringLiteral("updatedAt"), isoLocal(now));
    return keys;
}
