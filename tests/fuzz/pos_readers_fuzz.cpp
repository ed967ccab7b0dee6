/*
 * Parses one input as JSON and offers each object in it to every reader of the point of sale's
 * records, returning the first problem as text. tryRecord carries the main path: read, use the
 * record as the app would, write it, read it again and compare the two written forms. The
 * useRecord overloads judge nothing themselves; they make the labels, totals and finance entries
 * run on whatever was accepted. useNumbers does the same for bare numbers, without waiting for a
 * reader to accept them.
 */
#include "pos_readers_fuzz.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <limits>
#include <optional>

#include "core/api/api_exception.h"
#include "features/pos/data/pos_records.h"
#include "features/pos/data/pos_sessions.h"
#include "features/pos/data/pos_sync_service.h"

namespace {

QString compact(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Keeps the optimiser from dropping work whose result nobody reads.
void use(const QString &text) {
    // Being volatile, the sink must really be read and written, so the size of each text has to be
    // computed.
    static volatile qsizetype sink = 0;
    sink = sink + text.size();
}

// Amounts go through formatFcfa, so the formatting is tried along with the calculation that gave
// the number.
void use(double value) {
    use(formatFcfa(value));
}

// What the screens and the push build from each record once it is read.
void useRecord(const Caisse &caisse) {
    use(caisse.nom);
}

void useRecord(const Serveur &serveur) {
    // The check of the PIN is what matters here; either answer is fine.
    use(serveur.verifierPin(QStringLiteral("0000")) ? serveur.nom : serveur.id);
}

void useRecord(const Produit &produit) {
    use(produit.prix);
    use(produit.hasImage() ? produit.imageUrl : QString());
}

void useRecord(const LignePanier &ligne) {
    use(ligne.produit.prix * ligne.quantite);
}

void useRecord(const Remise &remise) {
    use(remise.labelCourt());
    // A gross amount of zero, a small one and the limit itself, so the discount is worked out at
    // both ends of the range.
    for (const double brut : {0.0, 999.0, double(PosLimites::kMontantMax)})
        use(remise.calculer(brut));
}

void useRecord(const PaiementLigne &paiement) {
    use(paiement.montant);
}

void useRecord(const LigneVente &ligne) {
    use(ligne.prixUnitaire * ligne.quantite);
}

void useRecord(const Vente &vente) {
    use(vente.total);
    use(vente.totalBrut);
    for (const LigneVente &ligne : vente.lignes)
        useRecord(ligne);
    for (const PaiementLigne &paiement : vente.paiementsMixtes)
        useRecord(paiement);
    if (vente.remise)
        useRecord(*vente.remise);
    use(compact(vente.toFinanceTransaction()));
    // A fixed date, so the reversal of a given sale does not change from one run to the next.
    const QDateTime maintenant(QDate(2026, 7, 14), QTime(12, 0));
    use(compact(vente.toFinanceReversal(maintenant)));
    use(PosSyncService::enAttente(vente) ? vente.id : QString());
}

void useRecord(const CmdLigne &ligne) {
    use(ligne.prixUnitaire * ligne.quantite);
}

void useRecord(const TableResto &table) {
    use(table.totalCommande());
}

void useRecord(const PosClient &client) {
    use(client.nom + client.tel);
}

void useRecord(const PosTicket &ticket) {
    use(double(ticket.nbArticles()));
    use(ticket.totalBrut());
    use(ticket.montantRemise());
    use(ticket.totalNet());
}

void useRecord(const PosSession &session) {
    use(session.resume());
    use(session.total());
    for (const PosTicket *ticket : session.enCours())
        useRecord(*ticket);
}

// Reads `object` as a T. A refusal is the reader's right; an accepted record
// must come back the same from its own JSON.
template <typename T> QString tryRecord(const char *name, const QJsonObject &object) {
    std::optional<T> record;
    try {
        record.emplace(T::fromJson(object));
    } catch (const FormatError &) {
        return {};
    }
    // Used before the round trip, so a record is tried even if it then fails to read back. A new
    // record's overload has to stand above this template, or the call will not find it.
    useRecord(*record);
    const QJsonObject written = record->toJson();
    std::optional<T> again;
    try {
        again.emplace(T::fromJson(written));
    } catch (const FormatError &error) {
        // The same exception that was a fair refusal above is a problem here, since the reader is
        // refusing what its own record wrote.
        return QStringLiteral("%1 accepted, but its own JSON is refused (%2): %3")
            .arg(QLatin1String(name), QString::fromUtf8(error.what()), compact(written));
    }
    const QJsonObject rewritten = again->toJson();
    if (rewritten != written)
        return QStringLiteral("%1 does not read back the same: %2 then %3")
            .arg(QLatin1String(name), compact(written), compact(rewritten));
    return {};
}

QString tryEveryReader(const QJsonObject &object) {
    // The whole array is filled before any entry is looked at, so all the readers run even when an
    // early one has a problem. The first in this order is the one returned.
    const QString problems[] = {
        tryRecord<Caisse>("Caisse", object),         tryRecord<Serveur>("Serveur", object),
        tryRecord<Produit>("Produit", object),       tryRecord<LignePanier>("LignePanier", object),
        tryRecord<Remise>("Remise", object),         tryRecord<PaiementLigne>("PaiementLigne", object),
        tryRecord<LigneVente>("LigneVente", object), tryRecord<Vente>("Vente", object),
        tryRecord<CmdLigne>("CmdLigne", object),     tryRecord<TableResto>("TableResto", object),
        tryRecord<PosClient>("PosClient", object),   tryRecord<PosTicket>("PosTicket", object),
        tryRecord<PosSession>("PosSession", object),
    };
    for (const QString &problem : problems)
        if (!problem.isEmpty())
            return problem;
    return {};
}

// Every number of the input goes through what shows an amount or a
// discount: those must hold for any double, not only a bounded one.
void useNumbers(const QJsonValue &value) {
    if (value.isDouble()) {
        const double number = value.toDouble();
        use(number);
        for (const bool pourcentage : {true, false}) {
            // The number serves both as the discount's value and as the amount it is applied to:
            // 50 gives a discount of 50 on 50, once with the flag set and once without.
            const Remise remise{pourcentage, number, MotifRemise::autre, {}};
            use(remise.labelCourt());
            use(remise.calculer(number));
        }
    } else if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            useNumbers(item);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            useNumbers(it.value());
    }
}

} // namespace

QString fuzzPosReaders(const QByteArray &input) {
    const QJsonDocument doc = QJsonDocument::fromJson(input);
    // Text that is not JSON is no problem, just an input with nothing to read.
    if (doc.isNull())
        return {};
    // A stored list is an array of records; a record is one object.
    QJsonArray items;
    if (doc.isArray())
        items = doc.array();
    else
        items.append(doc.object());
    for (const QJsonValue &item : items) {
        // Comes before the test for an object, so in [12.5, {}] the 12.5 is still tried although
        // no reader takes it.
        useNumbers(item);
        if (!item.isObject())
            continue;
        const QString problem = tryEveryReader(item.toObject());
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}
