/*
 * Converts the two field records between typed sheet text, structs and stored JSON. Reading is
 * strict: the helpers throw FormatError naming the field, so a caller gets either a whole record
 * or an exception. Writing leaves absent optional fields out of the object, and reading turns a
 * missing key back into an empty optional. The build functions take the id's instant and the
 * creation time from the caller, so nothing here reads a clock or touches storage.
 */
#include "field_records.h"

#include <QJsonValue>
#include <stdexcept>

#include "core/api/api_exception.h"
#include "core/json/json_numbers.h"
#include "core/time/instant_text.h"
#include "core/ui/nombre_saisi.h"

namespace {
TypeIncidentInfo info(TypeIncident type, const char *name, const char *label, const char *color,
                      const char *icon) {
    return {type, QString::fromUtf8(name), QString::fromUtf8(label), QString::fromUtf8(color),
            QString::fromUtf8(icon)};
}

// Marked as never returning, so the helpers can use the value straight after their check without
// another branch.
[[noreturn]] void unreadable(const char *field) {
    throw FormatError(QStringLiteral("Champ « %1 » illisible").arg(QString::fromUtf8(field)));
}

QString requiredText(const QJsonObject &json, const char *field) {
    const QJsonValue value = json.value(QLatin1String(field));
    if (!value.isString())
        unreadable(field);
    return value.toString();
}

// A missing key and a JSON null both mean absent, while an empty string counts as present and
// comes back as "". Any other type is refused.
std::optional<QString> optionalText(const QJsonObject &json, const char *field) {
    const QJsonValue value = json.value(QLatin1String(field));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        unreadable(field);
    return value.toString();
}

// A value without a zone is local time; one ending in Z (or an offset) is
// converted from it. Written back in local time: only an instant that
// writes back is taken.
QDateTime requiredDate(const QJsonObject &json, const char *field) {
    const std::optional<QDateTime> parsed = InstantText::read(requiredText(json, field));
    if (!parsed)
        unreadable(field);
    return *parsed;
}

// Unlike typedText(), this does not trim: a path is kept exactly as given, since spaces can belong
// to a file name.
std::optional<QString> nonEmpty(const QString &text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// An optional field the person typed into: kept, trimmed, as soon as it
// holds anything, blanks alone included (they become ""); left out only
// when nothing was typed.
std::optional<QString> typedText(const QString &field) {
    // "  Perceuse " gives "Perceuse", "   " gives a present but empty text, and "" gives no value.
    return field.isEmpty() ? std::nullopt : std::optional<QString>(field.trimmed());
}
} // namespace

const QList<TypeIncidentInfo> &typeIncidentInfos() {
    // The rows must stay in the enum's order, because infoOf() uses the enum value as an index. A
    // type inserted in one place only would shift the names written to storage.
    static const QList<TypeIncidentInfo> infos{
        info(TypeIncident::casse, "casse", "Casse", "#EF4444", "broken_image"),
        info(TypeIncident::vol, "vol", "Vol", "#8B5CF6", "lock_off"),
        info(TypeIncident::retard, "retard", "Retard", "#F59E0B", "clock"),
        info(TypeIncident::degradation, "degradation", "Dégradation", "#EC4899", "warning"),
        info(TypeIncident::litige, "litige", "Litige", "#3B82F6", "gavel"),
        info(TypeIncident::autre, "autre", "Autre", "#888899", "report"),
    };
    return infos;
}

const TypeIncidentInfo &infoOf(TypeIncident type) {
    return typeIncidentInfos().at(int(type));
}

// The match is exact and case-sensitive: "vol" is found, "Vol" falls through to the default.
TypeIncident typeIncidentFromName(const QString &name) {
    for (const TypeIncidentInfo &i : typeIncidentInfos())
        if (i.name == name)
            return i.type;
    return TypeIncident::autre;
}

QString localIsoText(const QDateTime &value) {
    // The text carries no zone, so the same instant is written differently once the device's time
    // zone changes.
    return value.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QJsonObject IncidentItem::toJson() const {
    QJsonObject json{{QStringLiteral("id"), id},
                     {QStringLiteral("type"), infoOf(type).name},
                     {QStringLiteral("description"), description}};
    if (photoPath)
        json.insert(QStringLiteral("photoPath"), *photoPath);
    if (equipement)
        json.insert(QStringLiteral("equipement"), *equipement);
    if (coutEstime)
        json.insert(QStringLiteral("coutEstime"), *coutEstime);
    json.insert(QStringLiteral("createdAt"), localIsoText(createdAt));
    return json;
}

IncidentItem IncidentItem::fromJson(const QJsonObject &json) {
    IncidentItem item;
    item.id = requiredText(json, "id");
    const QJsonValue type = json.value(QStringLiteral("type"));
    // The one lenient field: a missing, non-text or unknown type becomes `autre` instead of making
    // the record unreadable.
    item.type = typeIncidentFromName(type.isString() ? type.toString() : QString());
    item.description = requiredText(json, "description");
    item.photoPath = optionalText(json, "photoPath");
    item.equipement = optionalText(json, "equipement");
    const JsonNumbers::Number cost =
        JsonNumbers::number(json.value(QStringLiteral("coutEstime")), 0, double(Saisie::kMontantMax));
    // An absent cost is accepted and leaves the optional empty. Every other problem, such as a
    // wrong type or a value out of range, rejects the whole record.
    if (!cost && cost.problem != JsonNumbers::Problem::Absent)
        unreadable("coutEstime");
    if (cost)
        item.coutEstime = *cost;
    item.createdAt = requiredDate(json, "createdAt");
    return item;
}

QJsonObject SortieMateriel::toJson() const {
    QJsonObject json{{QStringLiteral("id"), id},
                     {QStringLiteral("equipement"), equipement},
                     {QStringLiteral("quantite"), quantite}};
    if (notes)
        json.insert(QStringLiteral("notes"), *notes);
    json.insert(QStringLiteral("createdAt"), localIsoText(createdAt));
    return json;
}

SortieMateriel SortieMateriel::fromJson(const QJsonObject &json) {
    SortieMateriel item;
    item.id = requiredText(json, "id");
    item.equipement = requiredText(json, "equipement");
    // A count is a whole number the form takes: 2.5 or "2" is not one.
    const JsonNumbers::Whole quantite =
        JsonNumbers::whole(json.value(QStringLiteral("quantite")), 0, Saisie::kNombreMax);
    if (!quantite)
        unreadable("quantite");
    item.quantite = *quantite;
    item.notes = optionalText(json, "notes");
    item.createdAt = requiredDate(json, "createdAt");
    return item;
}

namespace {
// What a sheet's figure says; none when it was left empty. One that does
// not read was refused under its field, and is never stored in its place.
std::optional<qint64> readTyped(const NombreSaisi &read) {
    // Throwing here stops the build before a record exists, so the caller has nothing half-filled
    // to store.
    if (!read.erreur.isEmpty())
        throw std::invalid_argument(read.erreur.toStdString());
    return read.valeur;
}
} // namespace

IncidentItem buildIncident(const IncidentFields &fields, qint64 instant, const QDateTime &now) {
    IncidentItem item;
    // The type name follows the number, so instant 1741943107250 with `casse` gives
    // "1741943107250casse". The id is fixed at creation and is not parsed back in this file.
    item.id = QString::number(instant) + infoOf(fields.type).name;
    item.type = fields.type;
    item.description = fields.description.trimmed();
    item.photoPath = nonEmpty(fields.photoPath);
    item.equipement = typedText(fields.equipement);
    // The typed amount is read as a whole number and widened to double, the type the JSON field
    // uses.
    if (const auto cost = readTyped(lireMontantSaisi(fields.cout)))
        item.coutEstime = double(*cost);
    item.createdAt = now;
    return item;
}

SortieMateriel buildSortie(const SortieFields &fields, qint64 instant, const QDateTime &now) {
    SortieMateriel item;
    item.id = QString::number(instant);
    item.equipement = fields.equipement.trimmed();
    // An empty field has no value and becomes 1, whereas a typed 0 that reads as a number is kept
    // as 0.
    item.quantite = readTyped(lireNombreSaisi(fields.quantite, Saisie::kNombreMax)).value_or(1);
    item.notes = typedText(fields.notes);
    item.createdAt = now;
    return item;
}
