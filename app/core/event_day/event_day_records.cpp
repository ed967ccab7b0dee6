/*
 * Turns staff and provider records into their stored JSON and back, and holds the tables behind
 * the names, labels, icons and colours of provider types and payment statuses. Reading goes key by
 * key through small helpers that throw FormatError at the first value they cannot take, so a
 * record is read whole or not at all. Writing leaves out an optional value that is not set, which
 * the readers take back as not set. Types and statuses are stored by name, and the same tables
 * serve to write a name and to find its value again.
 */
#include "event_day_records.h"

#include "core/api/api_exception.h"
#include "core/json/json_numbers.h"
#include "core/time/instant_text.h"
#include "core/ui/nombre_saisi.h"
#include "event_day_codes.h"

namespace {
// Never returns, so a reader can go straight on after its check as if the value were good. The
// text names the key that failed.
[[noreturn]] void refuse(const QString &what) {
    throw FormatError(QStringLiteral("Enregistrement illisible : « %1 »").arg(what));
}

// A missing key reads as undefined, which is not a string, so it is refused like a number or a
// null; an empty string passes.
QString requiredText(const QJsonObject &json, const char *key) {
    const QJsonValue value = json.value(QLatin1String(key));
    if (!value.isString())
        refuse(QLatin1String(key));
    return value.toString();
}

// Absent and null both mean no value, while a number or an object is refused rather than dropped
// in silence.
std::optional<QString> optionalText(const QJsonObject &json, const char *key) {
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        refuse(QLatin1String(key));
    return value.toString();
}

// A text that is no instant fails the whole record, so a damaged stamp is not taken for a person
// who has yet to arrive.
std::optional<QDateTime> optionalInstant(const QJsonObject &json, const char *key) {
    const std::optional<QString> text = optionalText(json, key);
    if (!text)
        return std::nullopt;
    // Only an instant that writes back: the gate stamps the record in place.
    const std::optional<QDateTime> instant = InstantText::read(*text);
    if (!instant)
        refuse(QLatin1String(key));
    return instant;
}

// No value means no key at all, never a null, so a record read with a null key is written back
// without it.
void insertOptional(QJsonObject &json, const char *key, const std::optional<QString> &value) {
    if (value)
        json.insert(QLatin1String(key), *value);
}

// Only Qt::UTC takes the "Z" form; a time in another zone is first turned into local time. Without
// a value no key is written, which the gate's check-in takes as a step still open.
void insertInstant(QJsonObject &json, const char *key, const std::optional<QDateTime> &value) {
    if (!value)
        return;
    // A UTC instant keeps its "Z"; a local one is written without a zone.
    json.insert(QLatin1String(key), value->timeSpec() == Qt::UTC
                                        ? value->toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z'
                                        : EventDayCodes::localIsoText(*value));
}

// `name` is the text stored in records, `label` the one shown to the user; they can change apart
// from each other.
struct TypeInfo {
    TypePrestataire type;
    const char *name;
    const char *label;
    const char *icon;
    QRgb color;
};

// Rows must stand in the order of the enum, since infoOf picks them by position. A name changed
// here would make records already stored under the old one read as `autre`.
const TypeInfo kTypes[] = {
    {TypePrestataire::dj, "dj", "DJ", "music_note", 0xFF8B5CF6},
    {TypePrestataire::decorateur, "decorateur", "Décorateur", "brush", 0xFFEC4899},
    {TypePrestataire::photographe, "photographe", "Photographe", "camera", 0xFF3B82F6},
    {TypePrestataire::traiteur, "traiteur", "Traiteur", "restaurant", 0xFFF59E0B},
    {TypePrestataire::securite, "securite", "Sécurité", "shield", 0xFFEF4444},
    {TypePrestataire::animateur, "animateur", "Animateur", "celebration", 0xFF10B981},
    {TypePrestataire::autre, "autre", "Autre", "work", 0xFF888899},
};

struct StatutInfo {
    StatutPaiement statut;
    const char *name;
    const char *label;
    const char *icon;
    const char *tone;
};

// In enum order too, for the same lookup by position; here an old name no longer listed would read
// as `nonPaye`.
const StatutInfo kStatuts[] = {
    {StatutPaiement::nonPaye, "nonPaye", "Non payé", "money_off", "error"},
    {StatutPaiement::acompte, "acompte", "Acompte versé", "payments", "warning"},
    {StatutPaiement::solde, "solde", "Soldé", "check_circle", "success"},
};

// No bounds check: traiteur is 3 and takes the fourth row, so a new enum value needs its row at
// the same place.
const TypeInfo &infoOf(TypePrestataire type) {
    return kTypes[int(type)];
}

const StatutInfo &infoOf(StatutPaiement statut) {
    return kStatuts[int(statut)];
}
} // namespace

// Trimming drops the joining space when either part is empty, and with it any outer spaces typed
// into the names.
QString PersonnelMembre::nomComplet() const {
    return (prenom + u' ' + nom).trimmed();
}

// The keys fromJson requires are always written, and so are `prenom`, even empty, and `poste`.
// Only the keys listed here go out: a stored key this type does not know is lost if a record is
// read and written back whole.
QJsonObject PersonnelMembre::toJson() const {
    QJsonObject json{
        {QStringLiteral("id"), id}, {QStringLiteral("nom"), nom}, {QStringLiteral("prenom"), prenom}};
    insertOptional(json, "telephone", telephone);
    json.insert(QStringLiteral("poste"), RolePermissions::nameOf(poste));
    json.insert(QStringLiteral("reservationId"), reservationId);
    insertOptional(json, "heureArriveePrev", heureArriveePrev);
    insertOptional(json, "heureDepartPrev", heureDepartPrev);
    json.insert(QStringLiteral("codeQr"), codeQr);
    insertInstant(json, "arriveeReelle", arriveeReelle);
    insertInstant(json, "departReelle", departReelle);
    return json;
}

PersonnelMembre PersonnelMembre::fromJson(const QJsonObject &json) {
    PersonnelMembre m;
    m.id = requiredText(json, "id");
    m.nom = requiredText(json, "nom");
    m.prenom = optionalText(json, "prenom").value_or(QString());
    m.telephone = optionalText(json, "telephone");
    // An absent role goes on as an empty text, and RolePermissions::fromString settles which role
    // that gives; a role that is not text is refused.
    m.poste = RolePermissions::fromString(optionalText(json, "poste").value_or(QString()));
    m.reservationId = requiredText(json, "reservationId");
    m.heureArriveePrev = optionalText(json, "heureArriveePrev");
    m.heureDepartPrev = optionalText(json, "heureDepartPrev");
    m.codeQr = requiredText(json, "codeQr");
    m.arriveeReelle = optionalInstant(json, "arriveeReelle");
    m.departReelle = optionalInstant(json, "departReelle");
    return m;
}

QJsonObject Prestataire::toJson() const {
    QJsonObject json{{QStringLiteral("id"), id},
                     {QStringLiteral("nom"), nom},
                     {QStringLiteral("type"), PH::typeName(type)}};
    insertOptional(json, "telephone", telephone);
    insertOptional(json, "email", email);
    // Written even when 0, unlike the optional keys around it.
    json.insert(QStringLiteral("montantDevis"), montantDevis);
    json.insert(QStringLiteral("statutPaiement"), PH::statutName(statutPaiement));
    insertOptional(json, "heureArriveePrev", heureArriveePrev);
    insertOptional(json, "notes", notes);
    json.insert(QStringLiteral("reservationId"), reservationId);
    json.insert(QStringLiteral("codeQr"), codeQr);
    insertInstant(json, "arriveeReelle", arriveeReelle);
    // An unrated provider has no `note` key; a 0 in its place would fall outside the 1 to 5 that
    // fromJson accepts.
    if (note)
        json.insert(QStringLiteral("note"), *note);
    insertOptional(json, "commentaireNote", commentaireNote);
    return json;
}

Prestataire Prestataire::fromJson(const QJsonObject &json) {
    Prestataire p;
    p.id = requiredText(json, "id");
    p.nom = requiredText(json, "nom");
    p.type = PH::typeFrom(optionalText(json, "type").value_or(QString()));
    p.telephone = optionalText(json, "telephone");
    p.email = optionalText(json, "email");
    // Only an absent amount counts as 0. One that is there but not a number, or is outside 0 to
    // kMontantMax, refuses the record instead of passing for a free service.
    const JsonNumbers::Number montant =
        JsonNumbers::number(json.value(QStringLiteral("montantDevis")), 0, double(Saisie::kMontantMax));
    if (!montant && montant.problem != JsonNumbers::Problem::Absent)
        refuse(QStringLiteral("montantDevis"));
    p.montantDevis = montant.valueOr(0);
    // An unknown status name falls back to `nonPaye`, but a status that is not text throws.
    p.statutPaiement = PH::statutFrom(optionalText(json, "statutPaiement").value_or(QString()));
    p.heureArriveePrev = optionalText(json, "heureArriveePrev");
    p.notes = optionalText(json, "notes");
    p.reservationId = requiredText(json, "reservationId");
    p.codeQr = requiredText(json, "codeQr");
    p.arriveeReelle = optionalInstant(json, "arriveeReelle");
    // Absent leaves the rating unset, so "not rated" stays apart from any rating; a value that is
    // not a whole number from 1 to 5 is refused.
    const JsonNumbers::Whole note = JsonNumbers::whole(json.value(QStringLiteral("note")), 1, 5);
    if (!note && note.problem != JsonNumbers::Problem::Absent)
        refuse(QStringLiteral("note"));
    if (note)
        p.note = int(*note);
    p.commentaireNote = optionalText(json, "commentaireNote");
    return p;
}

namespace PH {
// Built at the first call and kept, so the reference stays good. The list is written by hand: a
// new type must be added here as well as in kTypes.
const QList<TypePrestataire> &types() {
    static const QList<TypePrestataire> all{TypePrestataire::dj,          TypePrestataire::decorateur,
                                            TypePrestataire::photographe, TypePrestataire::traiteur,
                                            TypePrestataire::securite,    TypePrestataire::animateur,
                                            TypePrestataire::autre};
    return all;
}

const QList<StatutPaiement> &statuts() {
    static const QList<StatutPaiement> all{StatutPaiement::nonPaye, StatutPaiement::acompte,
                                           StatutPaiement::solde};
    return all;
}

QString typeName(TypePrestataire type) {
    return QString::fromLatin1(infoOf(type).name);
}
// Labels hold accents and are read as UTF-8; as Latin-1, "Décorateur" would show two wrong
// characters for its "é". Names and icons are plain ASCII, so Latin-1 is enough for them.
QString typeLabel(TypePrestataire type) {
    return QString::fromUtf8(infoOf(type).label);
}
QString typeIcon(TypePrestataire type) {
    return QString::fromLatin1(infoOf(type).icon);
}
// The table's colours are in alpha, red, green, blue order: 0xFF8B5CF6 is opaque, with red 8B,
// green 5C and blue F6.
QColor typeColor(TypePrestataire type) {
    return QColor::fromRgba(infoOf(type).color);
}
QString statutName(StatutPaiement statut) {
    return QString::fromLatin1(infoOf(statut).name);
}
QString statutLabel(StatutPaiement statut) {
    return QString::fromUtf8(infoOf(statut).label);
}
QString statutIcon(StatutPaiement statut) {
    return QString::fromLatin1(infoOf(statut).icon);
}
QString statutTone(StatutPaiement statut) {
    return QString::fromLatin1(infoOf(statut).tone);
}

// Case counts: "dj" finds its row, while "DJ", the label, gives `autre`. An absent type comes in
// as an empty text and ends there too.
TypePrestataire typeFrom(const QString &name) {
    for (const TypeInfo &info : kTypes)
        if (name == QLatin1String(info.name))
            return info.type;
    return TypePrestataire::autre;
}

StatutPaiement statutFrom(const QString &name) {
    for (const StatutInfo &info : kStatuts)
        if (name == QLatin1String(info.name))
            return info.statut;
    return StatutPaiement::nonPaye;
}
} // namespace PH
