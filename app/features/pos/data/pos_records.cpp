/*
 * Converts the point of sale's records to and from their stored JSON, and holds the rules that go
 * with them: label tables, discount arithmetic and PIN hashing. The fromJson functions read
 * through a Reader, which throws FormatError on a missing or badly typed value, so one bad nested
 * record rejects the record around it. Enum values are gentler: they are stored as names, and an
 * unknown name falls back to a default. The toJson functions leave out several empty or false
 * values, which the readers take back as defaults, so both sides of a key must change together. A
 * sale's figures go through chiffresDe whether the whole Vente or only its VenteChiffres is
 * wanted.
 */
#include "pos_records.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QLocale>
#include <QRandomGenerator>
#include <cmath>

#include "core/api/api_exception.h"

namespace {

// Marked noreturn because the readers count on it: after a failed check they go straight on to use
// the value, with no return of their own.
[[noreturn]] void unreadable(const QString &record, const char *key) {
    throw FormatError(
        QStringLiteral("%1 illisible : « %2 » manquant ou invalide").arg(record, QString::fromLatin1(key)));
}

// French digit grouping, for the bounds quoted in error messages only; amounts on screen go
// through wholeText, which does not group.
QString grouped(qint64 n) {
    return QLocale(QLocale::French).toString(n);
}

// Kept apart from unreadable so the message tells a value of the right type but the wrong size,
// and quotes the limits it had to meet.
[[noreturn]] void outOfRange(const QString &record, const char *key, qint64 min, qint64 max) {
    throw FormatError(QStringLiteral("%1 illisible : « %2 » hors des bornes (de %3 à %4)")
                          .arg(record, QString::fromLatin1(key), grouped(min), grouped(max)));
}

// Required and optional readers, by JSON type. Keys are plain ASCII
// literals, looked up without making a string of each: a month's report
// reads thousands of sales, each with a dozen keys.
struct Reader {
    // Held by reference: the JSON object must outlive the reader built on it.
    const QJsonObject &object;
    // The record's name as error messages show it. A nested record has its own reader, so the
    // message names the innermost record that failed.
    QString record;

    // A missing key gives an undefined value, not a null one. The readers below rely on that
    // difference: flag, for one, accepts the first and refuses the second.
    QJsonValue at(const char *key) const { return object.value(QLatin1StringView(key)); }

    QString text(const char *key) const {
        const QJsonValue value = at(key);
        if (!value.isString())
            unreadable(record, key);
        return value.toString();
    }
    // A missing key and an explicit null both give a null string. Any other type is still an
    // error, so a number stored by mistake is not silently dropped.
    QString optionalText(const char *key) const {
        const QJsonValue value = at(key);
        if (value.isUndefined() || value.isNull())
            return {};
        if (!value.isString())
            unreadable(record, key);
        return value.toString();
    }
    // As optionalText, for a key whose value is not kept.
    void checkOptionalText(const char *key) const {
        const QJsonValue value = at(key);
        if (!value.isUndefined() && !value.isNull() && !value.isString())
            unreadable(record, key);
    }
    // JSON has one number type, so a whole 1500 passes here as well as 1500.5; integer() is the
    // one that refuses a fraction.
    double number(const char *key) const {
        const QJsonValue value = at(key);
        if (!value.isDouble())
            unreadable(record, key);
        return value.toDouble();
    }
    // A number from 0 to `max` (compared before any use, so an infinity or
    // a NaN never passes).
    double bounded(const char *key, double max) const {
        const double value = number(key);
        if (!(value >= 0 && value <= max))
            outOfRange(record, key, 0, qint64(max));
        return value;
    }
    // FCFA: decimals are read as they are, within the back end's bounds.
    double amount(const char *key) const { return bounded(key, double(PosLimites::kMontantMax)); }
    // Shares the type and range checks of optionalInteger, then refuses what that one lets
    // through: a missing key or a null.
    int integer(const char *key, int min, int max) const {
        const std::optional<int> value = optionalInteger(key, min, max);
        if (!value)
            unreadable(record, key);
        return *value;
    }
    std::optional<int> optionalInteger(const char *key, int min, int max) const {
        const QJsonValue value = at(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        // A JSON integer: the text carried no fraction and no exponent. Qt
        // keeps integers as whole doubles and 3.0 as the same double, so the
        // raw form is checked through the variant's type.
        const QVariant raw = value.toVariant();
        if (raw.typeId() != QMetaType::LongLong && raw.typeId() != QMetaType::Int)
            unreadable(record, key);
        // The range is checked on 64 bits before narrowing. Cast first, 4294967297 would become 1
        // and pass as a valid quantity.
        const qint64 whole = raw.toLongLong();
        if (whole < min || whole > max)
            outOfRange(record, key, min, max);
        return int(whole);
    }
    // `absent` is the answer for a missing key only. An explicit null is refused here, unlike in
    // the optional readers.
    bool flag(const char *key, bool absent) const {
        const QJsonValue value = at(key);
        if (value.isUndefined())
            return absent;
        if (!value.isBool())
            unreadable(record, key);
        return value.toBool();
    }
    // optionalMoment returns an invalid date for a missing key or a null and throws on bad text,
    // so the test here only catches the absent cases.
    QDateTime moment(const char *key) const {
        const QDateTime parsed = optionalMoment(key);
        if (!parsed.isValid())
            unreadable(record, key);
        return parsed;
    }
    QDateTime optionalMoment(const char *key) const {
        const QJsonValue value = at(key);
        if (value.isUndefined() || value.isNull())
            return {};
        if (!value.isString())
            unreadable(record, key);
        // Accepts text with or without milliseconds. Without an offset it is taken as local time;
        // with Z or an offset such as +01:00 it is converted below.
        const QDateTime parsed = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
        if (!parsed.isValid())
            unreadable(record, key);
        // Kept as local time, which is how it is written back: an offset
        // that moves it past year 9999 or before year 1 would be written in
        // a form no reader takes, and the next save of the list would make
        // every sale of it unreadable.
        const QDateTime local = parsed.toLocalTime();
        if (!local.isValid() || local.date().year() < 1 || local.date().year() > 9999)
            unreadable(record, key);
        return local;
    }
    QJsonArray array(const char *key) const {
        const QJsonValue value = at(key);
        if (!value.isArray())
            unreadable(record, key);
        return value.toArray();
    }
    // Never throws: a missing key, a value that is not text and an unknown name all give
    // `fallback`. The position in `names` is cast to the enum, so each list must follow the order
    // of its enum's values: "boisson", second in categorieNames, becomes value 1.
    template <typename E> E enumeration(const char *key, const QStringList &names, E fallback) const {
        const QJsonValue value = at(key);
        if (!value.isString())
            return fallback;
        const int index = int(names.indexOf(value.toString()));
        return index < 0 ? fallback : E(index);
    }
};

// T needs a static fromJson taking an object. An exception from one item leaves the whole list
// unread, so a caller never gets a list with entries missing.
template <typename T> QList<T> listOf(const QJsonArray &items, const QString &record, const char *key) {
    QList<T> values;
    values.reserve(items.size());
    for (const QJsonValue &item : items) {
        if (!item.isObject())
            unreadable(record, key);
        // Throws as soon as one item fails; `key` only names the list when an item is not an
        // object at all.
        values.append(T::fromJson(item.toObject()));
    }
    return values;
}

template <typename T> QJsonArray arrayOf(const QList<T> &values) {
    QJsonArray items;
    for (const T &value : values)
        items.append(value.toJson());
    return items;
}

// Tests for null, not for empty: an empty string that is not null would be written. Vente::toJson
// therefore turns empty fields into QString() before calling it.
void insertIfSet(QJsonObject &object, const QString &key, const QString &value) {
    if (!value.isNull())
        object.insert(key, value);
}

// Two lowercase characters per byte: a 16-byte salt gives 32 and a SHA-256 digest 64, the length
// verifierPin expects.
QString hex(const QByteArray &bytes) {
    return QString::fromLatin1(bytes.toHex());
}

// The raw salt bytes come first, then the PIN in UTF-8. Changing this order, the encoding or the
// algorithm would make every PIN already stored fail.
QString pinHashOf(const QByteArray &salt, const QString &pin) {
    return hex(QCryptographicHash::hash(salt + pin.toUtf8(), QCryptographicHash::Sha256));
}

// Sixteen bytes from the system's generator, the size verifierPin demands. Leaving the array
// uninitialized is fine since every byte is then overwritten.
QByteArray newSalt() {
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return salt;
}

// Whole FCFA, a half rounding away from zero.
double wholeAmount(double value) {
    return std::round(value);
}

// The same as text, for any double: written from the double itself, never
// through an integer type that a huge value would overflow. Not a number
// shows as 0, as every amount on screen.
QString wholeText(double value) {
    // Adding 0 turns -0 (a small negative rounded) into 0.
    const double whole = std::isfinite(value) ? wholeAmount(value) + 0.0 : 0.0;
    // The 'f' format with no decimals keeps large values out of exponent notation: 1e15 is written
    // 1000000000000000.
    return QString::number(whole, 'f', 0);
}

} // namespace

// These names are what gets stored, and their positions are the enum's values. Renaming one makes
// records already saved read as the fallback, here "autre"; moving one changes the value it stands
// for. The same holds for the other name lists below.
const QStringList &categorieNames() {
    static const QStringList names{"ticket", "boisson", "nourriture", "service", "autre"};
    return names;
}
// An unknown mode reads as "especes", both for a sale and for each line of a mixed payment.
const QStringList &modePaiementNames() {
    static const QStringList names{"especes", "orangeMoney", "wave", "mtnMoney", "carte"};
    return names;
}
const QStringList &statutTableNames() {
    static const QStringList names{"libre", "occupee", "attentAddition"};
    return names;
}
const QStringList &statutCmdNames() {
    static const QStringList names{"enAttente", "enPreparation", "pret", "servi"};
    return names;
}
const QStringList &motifRemiseNames() {
    static const QStringList names{"fidelite", "promotion", "offert", "erreur", "autre"};
    return names;
}
const QStringList &motifAnnulationNames() {
    static const QStringList names{"erreurCaisse", "insatisfaction", "doublon", "autre"};
    return names;
}

// Used by posCategorieLabel for a sector without its own wording, and indexed by the category's
// value, so the order must stay that of categorieNames.
const QStringList &categorieLabels() {
    static const QStringList labels{"Ticket", "Boisson", "Nourriture", "Service", "Autre"};
    return labels;
}
const QStringList &categorieEmojis() {
    static const QStringList emojis{QStringLiteral("\U0001F3AB"), QStringLiteral("\U0001F964"),
                                    QStringLiteral("\U0001F37D\uFE0F"), QStringLiteral("\u2699\uFE0F"),
                                    QStringLiteral("\U0001F4E6")};
    return emojis;
}
const QStringList &modePaiementLabels() {
    static const QStringList labels{QStringLiteral("Espèces"), "Orange Money", "Wave", "MTN Money",
                                    "Carte bancaire"};
    return labels;
}
const QStringList &statutTableLabels() {
    static const QStringList labels{"Libre", QStringLiteral("Occupée"), "Addition"};
    return labels;
}
// As many entries as statutTableNames and statutTableLabels: a new status needs a line in all
// three.
const QList<quint32> &statutTableColors() {
    static const QList<quint32> colors{0xFF4ADE80, 0xFFF59E0B, 0xFFEF4444};
    return colors;
}
const QStringList &statutCmdLabels() {
    static const QStringList labels{"En attente", QStringLiteral("En préparation"), QStringLiteral("Prêt"),
                                    "Servi"};
    return labels;
}
const QList<quint32> &statutCmdColors() {
    static const QList<quint32> colors{0xFF888899, 0xFFF59E0B, 0xFF4ADE80, 0xFF60A5FA};
    return colors;
}
const QStringList &motifRemiseLabels() {
    static const QStringList labels{QStringLiteral("Fidélité"), "Promotion", "Offert", "Erreur", "Autre"};
    return labels;
}
const QStringList &motifAnnulationLabels() {
    static const QStringList labels{"Erreur de caisse", "Insatisfaction client", "Doublon", "Autre"};
    return labels;
}

// The lists are indexed by the category's value: category 0 gives "Casier" for "maquis" and
// "Ticket" for a sector not in the table. Sector keys match exactly, case included, and a category
// past the end of a list gives an empty label.
QString posCategorieLabel(const QString &secteur, CategorieProduit categorie) {
    static const QHash<QString, QStringList> bySector{
        {"traiteur", {"Formule", "Boissons", "Plateaux", "Prestations", "Location"}},
        {"restaurant", {"Menu", "Boissons", "Plats", "Extras", "Autre"}},
        {"maquis", {"Casier", "Boissons", "Grillades", "Service", "Autre"}},
        {"evenementiel", {"Billet", "Boissons", "Restauration", "Prestation", "Autre"}},
    };
    return bySector.value(secteur, categorieLabels()).value(int(categorie));
}

// Wall-clock time with no offset, which optionalMoment reads back as local time. An invalid moment
// gives an empty text that the reader refuses, hence the isValid tests before optional dates are
// written.
QString posMomentText(const QDateTime &moment) {
    const QDateTime local = moment.toLocalTime();
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

Caisse Caisse::fromJson(const QJsonObject &object) {
    const Reader read{object, QStringLiteral("Caisse")};
    return {read.text("id"), read.text("nom"), read.moment("createdAt")};
}

QJsonObject Caisse::toJson() const {
    return {{"id", id}, {"nom", nom}, {"createdAt", posMomentText(createdAt)}};
}

// The id is fixed, so registers made by separate calls share it and differ only by their creation
// date.
Caisse defaultCaisse(const QDateTime &createdAt) {
    return {QStringLiteral("default"), QStringLiteral("Caisse principale"), createdAt};
}

// Each call draws a new salt, so two waiters with the same PIN get different hashes. The PIN
// itself is not kept in the result.
Serveur Serveur::nouveau(const QString &id, const QString &nom, const QString &pin, bool manager) {
    const QByteArray salt = newSalt();
    return {id, nom, hex(salt), pinHashOf(salt, pin), manager, false};
}

bool Serveur::verifierPin(const QString &saisi) const {
    const QByteArray salt = QByteArray::fromHex(pinSalt.toLatin1());
    // A damaged salt or hash refuses every PIN instead of throwing. The check also bounds the loop
    // below: the computed hash is 64 characters long, so a stored one of that length is never read
    // past its end.
    if (salt.size() != 16 || pinHash.size() != 64)
        return false;
    const QByteArray expected = pinHash.toLatin1();
    const QByteArray actual = pinHashOf(salt, saisi).toLatin1();
    // Compared without stopping at the first difference.
    unsigned char difference = 0;
    for (int i = 0; i < expected.size(); ++i)
        difference |= static_cast<unsigned char>(expected.at(i) ^ actual.at(i));
    return difference == 0;
}

Serveur Serveur::fromJson(const QJsonObject &object) {
    const Reader read{object, QStringLiteral("Serveur")};
    const QString id = read.text("id");
    const QString nom = read.text("nom");
    const bool manager = read.flag("manager", false);
    // Both keys must be present. With only one of them the record is treated as an old one, and a
    // missing "pin" then makes it unreadable.
    if (object.contains("pinSalt") && object.contains("pinHash"))
        return {id, nom, read.text("pinSalt"), read.text("pinHash"), manager, false};
    // Older versions kept the PIN in clear: hashed here, never kept.
    Serveur converted = nouveau(id, nom, read.text("pin"), manager);
    // Tells the caller that the stored form is out of date. Until the record is saved again, each
    // reading draws another salt and so gives another hash.
    converted.pinConverti = true;
    return converted;
}

// Neither a clear PIN nor pinConverti is written, so a converted record reads back as an ordinary
// one. A missing "manager" reads as false.
QJsonObject Serveur::toJson() const {
    QJsonObject object{{"id", id}, {"nom", nom}, {"pinSalt", pinSalt}, {"pinHash", pinHash}};
    if (manager)
        object.insert("manager", true);
    return object;
}

Produit Produit::fromJson(const QJsonObject &object) {
    const Reader read{object, QStringLiteral("Produit")};
    Produit produit;
    produit.id = read.text("id");
    produit.nom = read.text("nom");
    produit.categorie = read.enumeration("categorie", categorieNames(), CategorieProduit::autre);
    produit.prix = read.amount("prix");
    // No stock and a stock of 0 are different: a missing or null key leaves the field unset, while
    // 0 is a counted product that has run out.
    produit.stock = read.optionalInteger("stock", 0, PosLimites::kStockMax);
    produit.imageUrl = read.optionalText("imageUrl");
    return produit;
}

QJsonObject Produit::toJson() const {
    QJsonObject object{{"id", id}, {"nom", nom}, {"categorie", labelOf(categorieNames(), categorie)}, {"prix", prix}};
    // Tests whether a stock is set, not its value, so 0 is written. Testing the number would turn
    // a sold-out product into an uncounted one.
    if (stock)
        object.insert("stock", *stock);
    if (!imageUrl.isEmpty())
        object.insert("imageUrl", imageUrl);
    return object;
}

// The line holds a full copy of the product, price included, and not just its id. A quantity of 0
// is accepted.
LignePanier LignePanier::fromJson(const QJsonObject &object) {
    const Reader read{object, QStringLiteral("Ligne du panier")};
    const QJsonValue produit = object.value("produit");
    if (!produit.isObject())
        unreadable(read.record, "produit");
    return {Produit::fromJson(produit.toObject()), read.integer("quantite", 0, PosLimites::kQuantiteMax)};
}

QJsonObject LignePanier::toJson() const {
    return {{"produit", produit.toJson()}, {"quantite", quantite}};
}

// Example with a percentage: 10 % of 2 505 is 250.5, rounded to 251. At 150 % of 1 000 the 1 500
// is cut to 1 000. The early return for a gross of zero or less also protects std::clamp, whose
// upper bound must not be below its lower one.
double Remise::calculer(double brut) const {
    if (brut <= 0)
        return 0;
    // Whole FCFA either way: a fixed 2 500.5 takes off the 2 501 its label
    // shows, so the discount and the total charged add up to the gross.
    const double remise = wholeAmount(estPourcentage ? brut * valeur / 100 : valeur);
    // Never more than what is due, never a surcharge: a total stays between 0 and the gross.
    return std::clamp(remise, 0.0, brut);
}

// With a gross, a fixed discount shows what is really taken off: 5 000 on a gross of 3 000 gives
// "-3000 F". Without one it shows its face value, "-5000 F". A percentage shows its rate either
// way.
QString Remise::labelCourt(std::optional<double> brut) const {
    if (!estPourcentage && brut)
        return QLatin1Char('-') + wholeText(calculer(*brut)) + QStringLiteral(" F");
    return QLatin1Char('-') + wholeText(valeur) +
           (estPourcentage ? QStringLiteral("%") : QStringLiteral(" F"));
}

Remise Remise::fromJson(const QJsonObject &object) {
    const Reader read{object, QStringLiteral("Remise")};
    // Checked by hand because flag() would accept a missing key: a 10 % discount would then
    // silently become 10 F.
    if (!object.value("estPourcentage").isBool())
        unreadable(read.record, "estPourcentage");
    // A percentage above 100 stays possible (the discount then stops at the
    // gross): it is bounded as an amount is.
    return {read.flag("estPourcentage", false), read.amount("valeur"),
            read.enumeration("motif", motifRemiseNames(), MotifRemise::autre),
            read.optionalText("accordePar")};
}

QJsonObject Remise::toJson() const {
    QJsonObject object{{"estPourcentage", estPourcentage},
                       {"valeur", valeur},
                       {"motif", labelOf(motifRemiseNames(), motif)}};
    if (!accordePar.isEmpty())
        object.insert("accordePar", accordePar);
    return object;
}

PaiementLigne PaiementLigne::fromJson(const QJsonObject &object) {
    const Reader read{object, QStringLiteral("Paiement")};
    return {read.enumeration("mode", modePaiementNames(), ModePaiement::especes), read.amount("montant")};
}

QJsonObject PaiementLigne::toJson() const {
    return {{"mode", labelOf(modePaiementNames(), mode)}, {"montant", montant}};
}

LigneVente LigneVente::fromJson(const QJsonObject &object) {
    const Reader read{object, QStringLiteral("Ligne de vente")};
    return {
        read.text("nomProduit"),     read.enumeration("categorie", categorieNames(), CategorieProduit::autre),
        read.amount("prixUnitaire"), read.integer("quantite", 0, PosLimites::kQuantiteMax),
        read.optionalText("qrCode"), read.optionalText("stockProduitId")};
}

namespace {
// The same checks as LigneVente::fromJson (an unknown category reads as
// "autre", so it is not looked at), keeping what a report adds up.
VenteChiffres::Ligne ligneChiffres(const QJsonObject &object) {
    const Reader read{object, QStringLiteral("Ligne de vente")};
    VenteChiffres::Ligne ligne{read.text("nomProduit"), read.amount("prixUnitaire"),
                               read.integer("quantite", 0, PosLimites::kQuantiteMax)};
    // Checked though not kept, so that a line refused in a full sale is refused in a report too.
    read.checkOptionalText("qrCode");
    read.checkOptionalText("stockProduitId");
    return ligne;
}

// A sale's figures, its lines read by `readLine`: the one reading of these
// keys, for the whole sale and for a report.
template <typename Line> struct Chiffres {
    QString serveurNom;
    QList<Line> lignes;
    double total = 0;
    QList<PaiementLigne> paiementsMixtes;
    ModePaiement modePaiement = ModePaiement::especes;
    bool annule = false;
};

// `readLine` decides how much of each line is kept: LigneVente::fromJson for the whole line,
// ligneChiffres for the figures. An empty "lignes" array is accepted, a missing one is not.
template <typename Line>
Chiffres<Line> chiffresDe(const QJsonObject &object, Line (*readLine)(const QJsonObject &)) {
    const Reader read{object, QStringLiteral("Vente")};
    Chiffres<Line> chiffres;
    chiffres.serveurNom = read.optionalText("serveurNom");
    const QJsonArray lignes = read.array("lignes");
    chiffres.lignes.reserve(lignes.size());
    for (const QJsonValue &ligne : lignes) {
        if (!ligne.isObject())
            unreadable(read.record, "lignes");
        chiffres.lignes.append(readLine(ligne.toObject()));
    }
    chiffres.total = read.amount("total");
    // A missing or null key means a sale paid in one mode and leaves the list empty. Anything else
    // must be an array, or the sale is refused.
    if (object.contains(QLatin1StringView("paiementsMixtes")) &&
        !object.value(QLatin1StringView("paiementsMixtes")).isNull())
        chiffres.paiementsMixtes =
            listOf<PaiementLigne>(read.array("paiementsMixtes"), read.record, "paiementsMixtes");
    chiffres.modePaiement = read.enumeration("modePaiement", modePaiementNames(), ModePaiement::especes);
    chiffres.annule = read.flag("annule", false);
    return chiffres;
}
} // namespace

// The two optional texts are written only when filled; optionalText reads their absence back as
// empty.
QJsonObject LigneVente::toJson() const {
    QJsonObject object{{"nomProduit", nomProduit},
                       {"categorie", labelOf(categorieNames(), categorie)},
                       {"prixUnitaire", prixUnitaire},
                       {"quantite", quantite}};
    if (!qrCode.isEmpty())
        object.insert("qrCode", qrCode);
    if (!stockProduitId.isEmpty())
        object.insert("stockProduitId", stockProduitId);
    return object;
}

Vente Vente::fromJson(const QJsonObject &object) {
    const Reader read{object, QStringLiteral("Vente")};
    Vente vente;
    vente.id = read.text("id");
    vente.caisseId = read.optionalText("caisseId");
    // Read into a local first so that the lists can be moved, not copied, into the sale;
    // `chiffres.lignes` and `chiffres.paiementsMixtes` must not be read after their moves.
    Chiffres<LigneVente> chiffres = chiffresDe<LigneVente>(object, &LigneVente::fromJson);
    vente.serveurNom = chiffres.serveurNom;
    vente.reservationId = read.optionalText("reservationId");
    vente.clientNom = read.optionalText("clientNom");
    vente.clientTel = read.optionalText("clientTel");
    vente.lignes = std::move(chiffres.lignes);
    vente.total = chiffres.total;
    // A sale stored without a gross takes its total as the gross, as if nothing had been taken
    // off.
    vente.totalBrut = object.contains("totalBrut") ? read.amount("totalBrut") : vente.total;
    if (object.contains("remise") && !object.value("remise").isNull()) {
        if (!object.value("remise").isObject())
            unreadable(read.record, "remise");
        vente.remise = Remise::fromJson(object.value("remise").toObject());
    }
    vente.recuWaSent = read.flag("recuWaSent", false);
    vente.paiementsMixtes = std::move(chiffres.paiementsMixtes);
    vente.modePaiement = chiffres.modePaiement;
    vente.createdAt = read.moment("createdAt");
    vente.annule = chiffres.annule;
    // The presence test matters: enumeration() answers "autre" for a missing key, which would give
    // a reason to a sale that has none.
    if (object.contains("motifAnnulation") && !object.value("motifAnnulation").isNull())
        vente.motifAnnulation = read.enumeration("motifAnnulation", motifAnnulationNames(), MotifAnnulation::autre);
    vente.annuleLe = read.optionalMoment("annuleLe");
    vente.synced = read.flag("synced", false);
    vente.syncReversed = read.flag("syncReversed", false);
    vente.syncAttempted = read.flag("syncAttempted", false);
    const QJsonValue refus = read.at("syncRefus");
    // Any object counts as a refusal, even an empty one, which gives status 0 and empty details.
    // Absent or null means no refusal, and every other type is an error.
    if (refus.isObject()) {
        const QJsonObject r = refus.toObject();
        const Reader refusal{r, QStringLiteral("Vente (refus)")};
        vente.syncRefus = Vente::RefusPoussee{refusal.optionalInteger("statut", 0, 999).value_or(0),
                                              refusal.optionalText("motif"), refusal.optionalMoment("le"),
                                              refusal.flag("contrepassation", false)};
    } else if (!refus.isUndefined() && !refus.isNull()) {
        unreadable(read.record, "syncRefus");
    }
    const QJsonValue corps = read.at("syncCorps");
    // Kept as raw JSON and written back as it came; its contents are not checked here.
    if (corps.isObject())
        vente.syncCorps = corps.toObject();
    else if (!corps.isUndefined() && !corps.isNull())
        unreadable(read.record, "syncCorps");
    vente.syncEssai = read.optionalInteger("syncEssai", 0, 1'000'000).value_or(0);
    vente.syncAbandon = read.flag("syncAbandon", false);
    return vente;
}

// Gives from a sale in memory the same figures fromJson gives from its stored form, so a report
// can add up both kinds.
VenteChiffres VenteChiffres::of(const Vente &vente) {
    QList<Ligne> lignes;
    lignes.reserve(vente.lignes.size());
    for (const LigneVente &ligne : vente.lignes)
        lignes.append({ligne.nomProduit, ligne.prixUnitaire, ligne.quantite});
    return {vente.serveurNom, lignes, vente.total, vente.paiementsMixtes, vente.modePaiement, vente.annule};
}

// Checks only the keys chiffresDe reads. The id and the date are not looked at, so a caller that
// needs them must read them itself.
VenteChiffres VenteChiffres::fromJson(const QJsonObject &object) {
    Chiffres<Ligne> lu = chiffresDe<Ligne>(object, &ligneChiffres);
    return {std::move(lu.serveurNom),      std::move(lu.lignes), lu.total,
            std::move(lu.paiementsMixtes), lu.modePaiement,      lu.annule};
}

QJsonObject Vente::toJson() const {
    QJsonObject object{{"id", id}};
    insertIfSet(object, "caisseId", caisseId.isEmpty() ? QString() : caisseId);
    insertIfSet(object, "serveurNom", serveurNom.isEmpty() ? QString() : serveurNom);
    insertIfSet(object, "reservationId", reservationId.isEmpty() ? QString() : reservationId);
    insertIfSet(object, "clientNom", clientNom.isEmpty() ? QString() : clientNom);
    insertIfSet(object, "clientTel", clientTel.isEmpty() ? QString() : clientTel);
    object.insert("lignes", arrayOf(lignes));
    object.insert("total", total);
    object.insert("totalBrut", totalBrut);
    if (remise)
        object.insert("remise", remise->toJson());
    object.insert("recuWaSent", recuWaSent);
    if (!paiementsMixtes.isEmpty())
        object.insert("paiementsMixtes", arrayOf(paiementsMixtes));
    object.insert("modePaiement", labelOf(modePaiementNames(), modePaiement));
    object.insert("createdAt", posMomentText(createdAt));
    // Filled by position, so the order must follow the fields of Changes: swapping two
    // neighbouring flags would still compile. The nullopt stands at recuWaSent, already written
    // above.
    const QJsonObject changes = keysOf({annule, annuleLe.isValid() ? std::optional(annuleLe) : std::nullopt,
                                        motifAnnulation, std::nullopt, synced, syncReversed, syncAttempted});
    for (auto it = changes.begin(); it != changes.end(); ++it)
        object.insert(it.key(), it.value());
    if (syncRefus)
        object.insert("syncRefus", refusJson(*syncRefus));
    if (syncCorps)
        object.insert("syncCorps", *syncCorps);
    // Left out at 0, which is what a missing key reads as.
    if (syncEssai > 0)
        object.insert("syncEssai", syncEssai);
    if (syncAbandon)
        object.insert("syncAbandon", true);
    return object;
}

// The reverse of the "syncRefus" block in Vente::fromJson. Status and reason are always written,
// even when 0 or empty; the date and the flag only when they say something.
QJsonObject Vente::refusJson(const RefusPoussee &refus) {
    QJsonObject object{{"statut", refus.statut}, {"motif", refus.motif}};
    if (refus.le.isValid())
        object.insert("le", posMomentText(refus.le));
    if (refus.contrepassation)
        object.insert("contrepassation", true);
    return object;
}

// Gives the stored keys for a set of changes, shared with toJson so both write them the same way.
// A field left unset gives no key. `annule`, `syncReversed` and `syncAttempted` give one only when
// true, since absence reads as false; `recuWaSent` and `synced` are written whichever way they are
// set.
QJsonObject Vente::keysOf(const Changes &changes) {
    QJsonObject keys;
    if (changes.annule && *changes.annule)
        keys.insert("annule", true);
    if (changes.motifAnnulation)
        keys.insert("motifAnnulation", labelOf(motifAnnulationNames(), *changes.motifAnnulation));
    if (changes.annuleLe && changes.annuleLe->isValid())
        keys.insert("annuleLe", posMomentText(*changes.annuleLe));
    if (changes.recuWaSent)
        keys.insert("recuWaSent", *changes.recuWaSent);
    if (changes.synced)
        keys.insert("synced", *changes.synced);
    if (changes.syncReversed && *changes.syncReversed)
        keys.insert("syncReversed", true);
    if (changes.syncAttempted && *changes.syncAttempted)
        keys.insert("syncAttempted", true);
    return keys;
}

// An unset field keeps the sale's present value, and whatever Changes does not cover is copied as
// is. A cancellation reason can be replaced but not removed this way.
Vente Vente::copyWith(const Changes &changes) const {
    Vente copy = *this;
    copy.annule = changes.annule.value_or(annule);
    copy.annuleLe = changes.annuleLe.value_or(annuleLe);
    if (changes.motifAnnulation)
        copy.motifAnnulation = changes.motifAnnulation;
    copy.recuWaSent = changes.recuWaSent.value_or(recuWaSent);
    copy.synced = changes.synced.value_or(synced);
    copy.syncReversed = changes.syncReversed.value_or(syncReversed);
    copy.syncAttempted = changes.syncAttempted.value_or(syncAttempted);
    return copy;
}

// An unknown or missing status puts the line back to "enAttente" and does not refuse the order.
CmdLigne CmdLigne::fromJson(const QJsonObject &object) {
    const Reader read{object, QStringLiteral("Ligne de commande")};
    return {read.text("nomProduit"), read.amount("prixUnitaire"),
            read.integer("quantite", 0, PosLimites::kQuantiteMax),
            read.enumeration("statut", statutCmdNames(), StatutCmdLigne::enAttente)};
}

QJsonObject CmdLigne::toJson() const {
    return {{"nomProduit", nomProduit},
            {"prixUnitaire", prixUnitaire},
            {"quantite", quantite},
            {"statut", labelOf(statutCmdNames(), statut)}};
}

// nullopt keeps the present order, whereas an empty list clears it. The table's number and waiter
// always stay the same.
TableResto TableResto::copyWith(std::optional<StatutTable> nouveauStatut,
                                std::optional<QList<CmdLigne>> nouvelleCommande) const {
    return {numero, nouveauStatut.value_or(statut), serveurId, nouvelleCommande.value_or(commande)};
}

// Adds every line whatever its status, without rounding: 2 at 1 500 and 1 at 500 give 3 500, and
// an empty order gives 0.
double TableResto::totalCommande() const {
    double total = 0;
    for (const CmdLigne &ligne : commande)
        total += ligne.prixUnitaire * ligne.quantite;
    return total;
}

TableResto TableResto::fromJson(const QJsonObject &object) {
    const Reader read{object, QStringLiteral("Table")};
    TableResto table;
    table.numero = read.integer("numero", 1, PosLimites::kNumeroTableMax);
    table.statut = read.enumeration("statut", statutTableNames(), StatutTable::libre);
    table.serveurId = read.optionalText("serveurId");
    // A missing key is a table with no order. An explicit null is not: array() refuses it.
    if (object.contains("commande"))
        table.commande = listOf<CmdLigne>(read.array("commande"), read.record, "commande");
    return table;
}

QJsonObject TableResto::toJson() const {
    QJsonObject object{{"numero", numero}, {"statut", labelOf(statutTableNames(), statut)}};
    if (!serveurId.isEmpty())
        object.insert("serveurId", serveurId);
    object.insert("commande", arrayOf(commande));
    return object;
}

// Both fields may be missing, so even an empty object gives a client; only a value that is not
// text is refused.
PosClient PosClient::fromJson(const QJsonObject &object) {
    const Reader read{object, QStringLiteral("Client")};
    return {read.optionalText("nom"), read.optionalText("tel")};
}

// Both keys are always written: a null name or number is stored as an empty text and reads back as
// one.
QJsonObject PosClient::toJson() const {
    return {{"nom", nom}, {"tel", tel}};
}
