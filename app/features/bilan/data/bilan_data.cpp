/*
 * Builds the sales report of a half-open period and writes it out as text. On the device, sales
 * are added up one by one, then sorted and cut to the best products; the back end's answer is
 * instead checked field by field and copied in the order received. Both ways give the same
 * BilanData, from which the variation and the WhatsApp message are made. The two providers at the
 * end receive the period as text and decode it with fromArg before loading.
 */
#include "bilan_data.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>
#include <limits>
#include <vector>

#include "core/api/api_client.h"
#include "core/json/json_numbers.h"
#include "core/theme/formats.h"
#include "features/pos/data/pos_storage.h"

// ISO dates contain no "|", so fromArg can split the text back into exactly two bounds.
// Milliseconds are kept, so the bounds do not shift on the way.
QVariant BilanPeriod::toArg() const {
    return start.toString(Qt::ISODateWithMs) + QLatin1Char('|') + end.toString(Qt::ISODateWithMs);
}

BilanPeriod BilanPeriod::fromArg(const QVariant &arg) {
    const QStringList bounds = arg.toString().split(QLatin1Char('|'));
    if (bounds.size() != 2)
        throw ProgrammingError("période de bilan invalide");
    return {QDateTime::fromString(bounds.at(0), Qt::ISODateWithMs),
            QDateTime::fromString(bounds.at(1), Qt::ISODateWithMs)};
}

// With the end excluded, a sale at the very instant where two windows meet counts in the later one
// only. A sale without a valid date belongs to no period.
bool BilanPeriod::contains(const QDateTime &moment) const {
    return moment.isValid() && moment >= start && moment < end;
}

// For today from 00:00 to 15:00, the result runs from 09:00 yesterday to 00:00 today.
BilanPeriod BilanPeriod::previous() const {
    // An exact duration: a period of 15 hours has a previous window of 15 hours.
    return {start.addMSecs(-start.msecsTo(end)), start};
}

QString bilanModeLabel(ModePaiement mode) {
    switch (mode) {
    case ModePaiement::especes:
        return QStringLiteral("Espèces");
    case ModePaiement::orangeMoney:
        return QStringLiteral("Orange Money");
    case ModePaiement::wave:
        return QStringLiteral("Wave");
    case ModePaiement::mtnMoney:
        return QStringLiteral("MTN Money");
    case ModePaiement::carte:
        return QStringLiteral("Carte");
    }
    // Reached only by a value that no case names; it then takes the label from the shared name
    // table.
    return labelOf(modePaiementNames(), mode);
}

namespace {
// Lines kept in the order their keys were first met; a stable sort then
// keeps that order among equals.
template <typename Stat, typename Key> Stat &lineFor(QList<Stat> &lines, const Key &key, Key Stat::*field) {
    // The search is linear and compares the member that `field` points to. The returned reference
    // holds only until the next append to the same list, so use it before asking for another line
    // of that list.
    for (Stat &line : lines)
        if (line.*field == key)
            return line;
    Stat fresh;
    fresh.*field = key;
    lines.append(fresh);
    return lines.last();
}

// Adds one sale to every running figure. Cancelled sales must be filtered out beforehand, as
// bilanOf does, because nothing here tests for them.
void addSale(BilanData &bilan, const VenteChiffres &vente) {
    bilan.total += vente.total;
    ++bilan.nbVentes;
    // A sale with a blank waiter name goes to the "Comptoir" line, so all such sales share one
    // entry instead of showing an empty name.
    QString serveur = vente.serveurNom.trimmed();
    if (serveur.isEmpty())
        serveur = QStringLiteral("Comptoir");
    ServeurStat &parServeur = lineFor(bilan.parServeur, serveur, &ServeurStat::nom);
    ++parServeur.nb;
    parServeur.total += vente.total;
    for (const VenteChiffres::Ligne &ligne : vente.lignes) {
        // Products are grouped by name alone: two lines with the same name but different unit
        // prices add up in one entry.
        ProduitStat &produit = lineFor(bilan.topProduits, ligne.nomProduit, &ProduitStat::nom);
        produit.qte += ligne.quantite;
        produit.total += ligne.prixUnitaire * ligne.quantite;
    }
    // A split payment is spread over its own parts and the sale's single mode is ignored. A sale
    // of 5000 paid 3000 in cash and 2000 by Wave adds 3000 to "Espèces" and 2000 to "Wave", yet
    // counts as one sale.
    if (vente.paiementsMixtes.isEmpty()) {
        lineFor(bilan.parMode, bilanModeLabel(vente.modePaiement), &ModeStat::label).montant += vente.total;
    } else {
        for (const PaiementLigne &part : vente.paiementsMixtes)
            lineFor(bilan.parMode, bilanModeLabel(part.mode), &ModeStat::label).montant += part.montant;
    }
}

// Runs once after the last sale, since the order and the cut depend on final sums. Each list goes
// from highest to lowest.
void finish(BilanData &bilan) {
    std::stable_sort(bilan.parServeur.begin(), bilan.parServeur.end(),
                     [](const ServeurStat &a, const ServeurStat &b) { return a.total > b.total; });
    // Products rank by quantity, not by money: 3 sold at 500 come before 2 sold at 2000.
    std::stable_sort(bilan.topProduits.begin(), bilan.topProduits.end(),
                     [](const ProduitStat &a, const ProduitStat &b) { return a.qte > b.qte; });
    // The cut must follow the sort; before it, the first five products met would be kept instead
    // of the five best sellers.
    if (bilan.topProduits.size() > 5)
        bilan.topProduits.resize(5);
    std::stable_sort(bilan.parMode.begin(), bilan.parMode.end(),
                     [](const ModeStat &a, const ModeStat &b) { return a.montant > b.montant; });
}

// The report of the sales given, all inside its period.
BilanData bilanOf(const QList<VenteChiffres> &ventes) {
    // totalPrecedent stays at 0 here, and each caller fills it in from its own source.
    BilanData bilan;
    for (const VenteChiffres &vente : ventes)
        if (!vente.annule)
            addSale(bilan, vente);
    finish(bilan);
    return bilan;
}

// An amount of the report, from 0 to the whole numbers a double holds.
double numberAt(const QJsonObject &object, const char *key) {
    const QJsonValue value = object.value(QLatin1String(key));
    const JsonNumbers::Number read = JsonNumbers::number(value, 0, double(JsonNumbers::kExactMax));
    // An absent figure reads as 0, but any other problem, such as a value out of range, rejects
    // the whole report rather than showing a wrong sum.
    if (read.problem == JsonNumbers::Problem::Absent)
        return 0;
    if (!read)
        throw FormatError(QStringLiteral("Bilan : ") + JsonNumbers::problemText(read.problem,
                                                                                QLatin1String(key), 0,
                                                                                JsonNumbers::kExactMax));
    return *read;
}

// A count of sales: whole, never rounded into another figure.
int countAt(const QJsonObject &object, const char *key) {
    // The upper bound is that of int, which is what makes the narrowing cast at the end lossless.
    constexpr qint64 kMax = std::numeric_limits<int>::max();
    const JsonNumbers::Whole read = JsonNumbers::whole(object.value(QLatin1String(key)), 0, kMax);
    if (read.problem == JsonNumbers::Problem::Absent)
        return 0;
    if (!read)
        throw FormatError(QStringLiteral("Bilan : ") +
                          JsonNumbers::problemText(read.problem, QLatin1String(key), 0, kMax));
    return int(*read);
}

// A missing key and an explicit null both give `absent`; an empty string is a text and is returned
// as it is.
QString textAt(const QJsonObject &object, const char *key, const QString &absent) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return absent;
    if (!value.isString())
        throw FormatError(QStringLiteral("Bilan : « %1 » n'est pas un texte").arg(QLatin1String(key)));
    return value.toString();
}

QJsonArray objectListAt(const QJsonObject &object, const char *key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        throw FormatError(QStringLiteral("Bilan : « %1 » n'est pas une liste").arg(QLatin1String(key)));
    // Every element is checked before the list is handed over, because toObject() on anything else
    // would quietly give an empty object, read as a line of zeros.
    for (const QJsonValue &element : value.toArray())
        if (!element.isObject())
            throw FormatError(
                QStringLiteral("Bilan : « %1 » contient autre chose qu'un objet").arg(QLatin1String(key)));
    return value.toArray();
}
} // namespace

// Goes through the list twice: once to collect the period's sales for the full report, once to sum
// the window just before. That second pass skips cancelled sales itself, since it does not go
// through bilanOf.
BilanData buildBilan(const QList<Vente> &ventes, const BilanPeriod &period) {
    QList<VenteChiffres> inside;
    for (const Vente &vente : ventes)
        if (period.contains(vente.createdAt))
            inside.append(VenteChiffres::of(vente));
    BilanData bilan = bilanOf(inside);
    const BilanPeriod before = period.previous();
    for (const Vente &vente : ventes)
        if (!vente.annule && before.contains(vente.createdAt))
            bilan.totalPrecedent += vente.total;
    return bilan;
}

// The lines keep the order of the answer: finish is not called, so nothing is sorted or cut here.
BilanData bilanFromServer(const QJsonValue &answer) {
    if (!answer.isObject())
        throw FormatError(QStringLiteral("Bilan : réponse inattendue du serveur"));
    const QJsonObject object = answer.toObject();
    BilanData bilan;
    bilan.total = numberAt(object, "total");
    bilan.nbVentes = countAt(object, "nbVentes");
    bilan.totalPrecedent = numberAt(object, "totalPrecedent");
    for (const QJsonValue &value : objectListAt(object, "parServeur")) {
        const QJsonObject line = value.toObject();
        // The braces fill ServeurStat by position (nom, total, nb), so reordering its fields would
        // change what is stored where.
        bilan.parServeur.append(
            {textAt(line, "nom", QStringLiteral("Comptoir")), numberAt(line, "total"), countAt(line, "nb")});
    }
    for (const QJsonValue &value : objectListAt(object, "parMode")) {
        const QJsonObject line = value.toObject();
        bilan.parMode.append({textAt(line, "label", QStringLiteral("Autre")), numberAt(line, "montant")});
    }
    return bilan;
}

QString bilanServerMoment(const QDateTime &moment) {
    // The conversion comes first, so that a moment held in UTC is written with the local clock
    // time.
    const QDateTime local = moment.toLocalTime();
    QString text = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // QDateTime keeps milliseconds only: there are never microseconds to add.
    return text;
}

QString bilanVariation(const BilanData &bilan) {
    // Written as a negated test so that a NaN is turned away along with zero and negative totals,
    // before the division.
    if (!(bilan.totalPrecedent > 0))
        return {};
    // With 12000 now against 10000 before, p is 20 and the result "+20"; with 9700 it is -3 and
    // the result "-3".
    const double p = (bilan.total - bilan.totalPrecedent) / bilan.totalPrecedent * 100;
    // Halves away from zero. A change beyond any figure (a previous total of
    // a fraction of a franc) says nothing worth showing.
    const JsonNumbers::Whole percent =
        JsonNumbers::whole(std::round(p), -JsonNumbers::kExactMax, JsonNumbers::kExactMax);
    if (!percent)
        return {};
    const qint64 rounded = *percent;
    // A drop of less than half a percent still reads as a drop.
    if (rounded == 0)
        return p < 0 ? QStringLiteral("-0") : QStringLiteral("+0");
    // QString::number already writes the minus sign, so only the plus has to be added.
    // BilanUi::view reads this leading sign to tell a rise from a drop.
    return rounded > 0 ? QStringLiteral("+") + QString::number(rounded) : QString::number(rounded);
}

QString bilanWhatsAppText(const BilanData &bilan, const QString &label) {
    QString text;
    const auto line = [&text](const QString &content) { text += content + QLatin1Char('\n'); };
    line(QStringLiteral("🌙 *Bilan — %1*").arg(label));
    line(QStringLiteral("💰 Total encaissé : %1").arg(Formats::money(bilan.total)));
    // Without any sale the average basket is 0, which avoids dividing by zero.
    const double panier = bilan.nbVentes == 0 ? 0 : bilan.total / bilan.nbVentes;
    // The plural "s" starts at two, as French has it: "0 vente", "1 vente", "2 ventes".
    line(QStringLiteral("🧾 %1 vente%2 · panier moyen %3")
             .arg(QString::number(bilan.nbVentes), bilan.nbVentes >= 2 ? QStringLiteral("s") : QString(),
                  Formats::money(panier)));
    const QString variation = bilanVariation(bilan);
    if (!variation.isEmpty())
        line(QStringLiteral("📈 %1% vs période précédente").arg(variation));
    // A waiter's or a product's name is typed text: filled in by one call,
    // so that a "%1" it holds stays as typed rather than take the next figure.
    if (!bilan.parServeur.isEmpty()) {
        line(QString());
        line(QStringLiteral("👤 *Par serveur :*"));
        for (const ServeurStat &serveur : bilan.parServeur)
            line(QStringLiteral("• %1 : %2 (%3)")
                     .arg(serveur.nom, Formats::money(serveur.total), QString::number(serveur.nb)));
    }
    // A report from the back end has no products, so this part is left out of its message.
    // Otherwise the first entry is the best seller, thanks to the sort in finish.
    if (!bilan.topProduits.isEmpty()) {
        line(QString());
        line(QStringLiteral("🏆 Top produit : %1 (%2)")
                 .arg(bilan.topProduits.first().nom, QString::number(bilan.topProduits.first().qte)));
    }
    line(QString());
    line(QStringLiteral("— via Zelka Ridad"));
    return text;
}

namespace {
// Each register is read once ("default" first, whether or not the list
// names it), and only its sales of the period are read and decoded; the
// previous window is only a sum, which the store makes without reading one.
QCoro::Task<QVariant> loadBilan(ProviderRef &ref) {
    // The sales are loaded for the period itself, while the window before it only needs a total
    // per register.
    const BilanPeriod period = BilanPeriod::fromArg(ref.arg());
    const BilanPeriod before = period.previous();
    QList<VenteChiffres> ventes;
    double totalPrecedent = 0;
    const QStringList ids = co_await caisseIdsWithDefault();
    // Every register's read and every sum of the period before start at
    // once; they are gathered in register order.
    std::vector<QCoro::Task<QList<VenteChiffres>>> lectures;
    std::vector<QCoro::Task<VentesValides>> sommes;
    lectures.reserve(size_t(ids.size()));
    sommes.reserve(size_t(ids.size()));
    for (const QString &id : ids) {
        lectures.push_back(loadChiffresCaisseEntre(id, period.start, period.end));
        sommes.push_back(totaliserVentesValides(id, before.start, before.end));
    }
    // Awaiting in register order, whatever read ends first, keeps the sales in a steady order.
    // Lines with equal figures are ranked by first appearance, so they do not swap places between
    // two loads.
    for (size_t i = 0; i < lectures.size(); ++i) {
        ventes.append(co_await lectures.at(i));
        const VentesValides precedentes = co_await sommes.at(i);
        totalPrecedent += precedentes.total;
    }
    // The store gave the period's sales only.
    BilanData bilan = bilanOf(ventes);
    bilan.totalPrecedent = totalPrecedent;
    co_return QVariant::fromValue(bilan);
}

// Only the period's bounds are sent; the previous total comes with the answer. An answer of
// another shape makes bilanFromServer throw, and the error leaves through this task.
QCoro::Task<QVariant> loadServerBilan(ProviderRef &ref) {
    const BilanPeriod period = BilanPeriod::fromArg(ref.arg());
    ApiClient *api = ref.container()->notifier<ApiClient>();
    QueryParams query;
    query.insert(QStringLiteral("from"), bilanServerMoment(period.start));
    query.insert(QStringLiteral("to"), bilanServerMoment(period.end));
    const QJsonValue answer = co_await api->get(QStringLiteral("/vovad/finance/bilan-pos"), query);
    co_return QVariant::fromValue(bilanFromServer(answer));
}
} // namespace

// BilanScreenModel::provider returns these names as text and refresh looks them up, so a name
// changed here must be changed there too.
const ProviderDef bilanProvider(QStringLiteral("bilanProvider"), loadBilan);
const ProviderDef serverBilanProvider(QStringLiteral("serverBilanProvider"), loadServerBilan);
