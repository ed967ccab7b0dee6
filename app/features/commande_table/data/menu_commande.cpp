/*
 * Turns a loosely typed order map into checked values and French labels. The basic readers look
 * first for a missing or null value, then at the type, and throw FormatError on a mismatch; the
 * readers of named order keys add a default on top. Labels and step positions are computed from
 * those readers, so a badly typed field throws from them too. No state is kept besides constant
 * tables, and the delivery and rental steps are tied to their labels by index.
 */
#include "menu_commande.h"

#include <algorithm>

#include "core/api/api_exception.h"
#include "core/json/json_numbers.h"
#include "core/ui/nombre_saisi.h"

namespace MenuCommande {
namespace {
// A key the map lacks gives an invalid QVariant, while a JSON null arrives as a valid one holding
// nullptr, so both are tested. An empty text is not absent: it stays a value and keeps the default
// from applying.
bool absent(const QVariant &value) {
    return !value.isValid() || value.typeId() == QMetaType::Nullptr;
}

[[noreturn]] void wrongType(const QString &key, const char *expected) {
    throw FormatError(QStringLiteral("« %1 » n'est pas %2").arg(key, QLatin1String(expected)));
}

// Lists the types instead of asking canConvert, which would also accept a text such as "12" or a
// boolean.
bool isNumber(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

QString texteOu(const QVariantMap &record, const QString &key, const QString &fallback) {
    return texte(record, key).value_or(fallback);
}
} // namespace

// Unlike the other text keys, the id has no default: a missing or null one throws. An empty text
// passes.
QString id(const QVariantMap &commande) {
    const QVariant value = commande.value(QStringLiteral("id"));
    if (value.typeId() != QMetaType::QString)
        wrongType(QStringLiteral("id"), "un texte");
    return value.toString();
}

std::optional<QString> texte(const QVariantMap &record, const QString &key) {
    const QVariant value = record.value(key);
    if (absent(value))
        return std::nullopt;
    if (value.typeId() != QMetaType::QString)
        wrongType(key, "un texte");
    return value.toString();
}

QString texteOuVide(const QVariantMap &record, const QString &key) {
    return texteOu(record, key, QString());
}

double montant(const QVariantMap &record, const QString &key) {
    const QVariant value = record.value(key);
    if (absent(value))
        return 0;
    if (!isNumber(value))
        wrongType(key, "un nombre");
    // The back end takes amounts from 0 to this bound: beyond, the card
    // would show a figure that means nothing.
    const JsonNumbers::Number read = JsonNumbers::number(value, 0, double(Saisie::kMontantMax));
    // A value of a numeric type can still be out of range: a negative amount is refused here, not
    // raised to 0.
    if (!read)
        throw FormatError(JsonNumbers::problemText(read.problem, key, 0, Saisie::kMontantMax));
    return *read;
}

bool drapeau(const QVariantMap &record, const QString &key) {
    const QVariant value = record.value(key);
    if (absent(value))
        return false;
    // Only a real boolean passes: 1 or "true" throws instead of being converted.
    if (value.typeId() != QMetaType::Bool)
        wrongType(key, "un booléen");
    return value.toBool();
}

QString statut(const QVariantMap &commande) {
    return texteOu(commande, QStringLiteral("statut"), QStringLiteral("EN_ATTENTE"));
}

QString modeRetrait(const QVariantMap &commande) {
    return texteOu(commande, QStringLiteral("modeRetrait"), QStringLiteral("SUR_PLACE"));
}

QString statutLivraison(const QVariantMap &commande) {
    return texteOu(commande, QStringLiteral("statutLivraison"), QStringLiteral("EN_ATTENTE"));
}

QString statutLocation(const QVariantMap &commande) {
    return texteOu(commande, QStringLiteral("statutLocation"), QStringLiteral("RESERVE"));
}

bool payee(const QVariantMap &commande) {
    return drapeau(commande, QStringLiteral("payee"));
}

bool estLocation(const QVariantMap &commande) {
    return drapeau(commande, QStringLiteral("estLocation"));
}

double total(const QVariantMap &commande) {
    return montant(commande, QStringLiteral("total"));
}

std::optional<QVariantMap> table(const QVariantMap &commande) {
    const QVariant value = commande.value(QStringLiteral("table"));
    if (absent(value))
        return std::nullopt;
    if (value.typeId() != QMetaType::QVariantMap)
        wrongType(QStringLiteral("table"), "un objet");
    return value.toMap();
}

std::optional<QString> tableNumero(const QVariantMap &commande) {
    const std::optional<QVariantMap> t = table(commande);
    if (!t)
        return std::nullopt;
    const QVariant numero = t->value(QStringLiteral("numero"));
    // A table without a number gives an empty text, not none, so a caller can tell it from an
    // order without a table.
    if (absent(numero))
        return QString();
    // Numbers come as JSON numbers or texts; 7.0 shows as "7".
    if (isNumber(numero))
        return QString::number(numero.toDouble(), 'g', 15);
    return numero.toString();
}

QVariantList lignes(const QVariantMap &commande) {
    const QVariant value = commande.value(QStringLiteral("lignes"));
    if (absent(value))
        return {};
    if (value.typeId() != QMetaType::QVariantList)
        wrongType(QStringLiteral("lignes"), "une liste");
    // The elements are checked up front because toMap() on another type would quietly give an
    // empty map. One bad element rejects the whole list.
    const QVariantList list = value.toList();
    for (const QVariant &ligne : list)
        if (ligne.typeId() != QMetaType::QVariantMap)
            wrongType(QStringLiteral("lignes"), "une liste d'objets");
    return list;
}

int quantite(const QVariantMap &ligne) {
    const QString key = QStringLiteral("quantite");
    const QVariant value = ligne.value(key);
    if (absent(value))
        return 1;
    if (!isNumber(value))
        wrongType(key, "un nombre");
    // Read as it is, never rounded nor wrapped into another figure.
    const JsonNumbers::Whole read = JsonNumbers::whole(value, 1, kQuantiteMax);
    if (!read)
        throw FormatError(JsonNumbers::problemText(read.problem, key, 1, kQuantiteMax));
    return int(*read);
}

QString statutLabel(const QString &statut) {
    static const QHash<QString, QString> labels{
        {QStringLiteral("EN_ATTENTE"), QStringLiteral("En attente")},
        {QStringLiteral("EN_PREPARATION"), QStringLiteral("En préparation")},
        {QStringLiteral("SERVIE"), QStringLiteral("Servie")},
        {QStringLiteral("PAYEE"), QStringLiteral("Payé")},
        {QStringLiteral("ANNULEE"), QStringLiteral("Annulée")},
    };
    return labels.value(statut, statut);
}

QString verifieTexte(const QString &reference, const QString &id, const QHash<QString, QString> &statuts,
                     const QString &absente) {
    const QString nom = reference.isEmpty() ? QStringLiteral("La commande") : reference;
    const auto statut = statuts.constFind(id);
    if (statut == statuts.constEnd())
        return QStringLiteral("Vérifié : %1 %2.").arg(nom, absente);
    // The two-argument arg() fills both places in one pass, so a "%2" inside a reference is left
    // as it is.
    return QStringLiteral("Vérifié : %1 est « %2 ».").arg(nom, statutLabel(*statut));
}

void marquerIssue(QVariantMap &carte, const QHash<QString, QString> &statuts) {
    const auto statut = statuts.constFind(carte.value(QStringLiteral("commandeId")).toString());
    carte.insert(QStringLiteral("issue"),
                 statut == statuts.constEnd() ? QStringLiteral("Retirée") : statutLabel(*statut));
}

QString modeFamille(const QVariantMap &commande) {
    const QString mode = modeRetrait(commande);
    if (mode == u"A_EMPORTER" || mode == u"LIVRAISON")
        return mode;
    return QStringLiteral("SUR_PLACE");
}

// The table counts only once the two other modes are ruled out: a takeaway order that carries
// table 4 still reads "À emporter", while an unknown mode with table 4 reads "Table 4".
QString modeLabel(const QVariantMap &commande) {
    const QString mode = modeFamille(commande);
    if (mode == u"A_EMPORTER")
        return QStringLiteral("À emporter");
    if (mode == u"LIVRAISON")
        return QStringLiteral("Livraison");
    if (const auto numero = tableNumero(commande))
        return QStringLiteral("Table ") + *numero;
    return QStringLiteral("Sur place");
}

QString modeTicketLabel(const QVariantMap &commande) {
    const QString mode = modeFamille(commande);
    if (mode == u"A_EMPORTER")
        return QStringLiteral("À EMPORTER");
    if (mode == u"LIVRAISON")
        return QStringLiteral("LIVRAISON");
    if (const auto numero = tableNumero(commande))
        return QStringLiteral("TABLE ") + *numero;
    return QStringLiteral("SUR PLACE");
}

// The position in this list is the step's number: progressionLivraison returns it and
// etapeLivraisonLabel uses it to index its labels, so a step added here needs a label at the same
// place.
const QStringList &etapesLivraison() {
    static const QStringList steps{QStringLiteral("EN_ATTENTE"), QStringLiteral("EN_PREPARATION"),
                                   QStringLiteral("EN_ROUTE"), QStringLiteral("LIVREE")};
    return steps;
}

const QStringList &etapesLocation() {
    static const QStringList steps{QStringLiteral("RESERVE"), QStringLiteral("LIVRE"),
                                   QStringLiteral("RECUPERE"), QStringLiteral("CAUTION_RENDUE")};
    return steps;
}

// "EN_ROUTE" is at index 2, so it takes label 2, "En route". An unknown step gives -1 and is
// returned unchanged, which also keeps at() from getting a negative index.
QString etapeLivraisonLabel(const QString &etape) {
    static const QStringList labels{QStringLiteral("Reçue"), QStringLiteral("Préparation"),
                                    QStringLiteral("En route"), QStringLiteral("Livrée")};
    const qsizetype i = etapesLivraison().indexOf(etape);
    return i < 0 ? etape : labels.at(i);
}

QString etapeLocationLabel(const QString &etape) {
    static const QStringList labels{QStringLiteral("Réservé"), QStringLiteral("Livré"),
                                    QStringLiteral("Récupéré"), QStringLiteral("Caution rendue")};
    const qsizetype i = etapesLocation().indexOf(etape);
    return i < 0 ? etape : labels.at(i);
}

int progressionLivraison(const QVariantMap &commande) {
    return int(etapesLivraison().indexOf(statutLivraison(commande)));
}

int progressionLocation(const QVariantMap &commande) {
    return int(etapesLocation().indexOf(statutLocation(commande)));
}

std::optional<QString> etapeLocationSuivante(const QVariantMap &commande) {
    const int at = progressionLocation(commande);
    // With four steps, RESERVE at 0 leads to LIVRE at 1, and CAUTION_RENDUE at 3 leads nowhere
    // since 3 + 1 reaches the size. Without the test for -1, an unknown status would move on to
    // index 0 and be offered RESERVE.
    if (at < 0 || at + 1 >= etapesLocation().size())
        return std::nullopt;
    return etapesLocation().at(at + 1);
}

// Does not throw on a wrong type, unlike the readers above: a number here gives 0, as a missing
// date does.
int ageMinutes(const QVariant &createdAt, const QDateTime &now) {
    if (absent(createdAt) || createdAt.typeId() != QMetaType::QString)
        return 0;
    return ageMinutes(QDateTime::fromString(createdAt.toString(), Qt::ISODateWithMs), now);
}

int ageMinutes(const QDateTime &placed, const QDateTime &now) {
    if (!placed.isValid())
        return 0;
    // The division drops the seconds: 119 s gives 1 and 59 s gives 0. A date later than now gives
    // 0 through the clamp, which works on 64 bits before the cast, so a very old date becomes 999
    // and cannot overflow int.
    const qint64 minutes = placed.secsTo(now) / 60;
    return int(std::clamp<qint64>(minutes, 0, 999));
}
} // namespace MenuCommande
