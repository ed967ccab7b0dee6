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
    static volatile qsizetype sink = 0;
    sink = sink + text.size();
}

void use(double value) {
    use(formatFcfa(value));
}

// What the screens and the push build from each record once it is read.
void useRecord(const Caisse &caisse) {
    use(caisse.nom);
}

void useRecord(const Serveur &serveur) {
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
    useRecord(*record);
    const QJsonObject written = record->toJson();
    std::optional<T> again;
    try {
        again.emplace(T::fromJson(written));
    } catch (const FormatError &error) {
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
    if (doc.isNull())
        return {};
    // A stored list is an array of records; a record is one object.
    QJsonArray items;
    if (doc.isArray())
        items = doc.array();
    else
        items.append(doc.object());
    for (const QJsonValue &item : items) {
        useNumbers(item);
        if (!item.isObject())
            continue;
        const QString problem = tryEveryReader(item.toObject());
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}

// ------------------------------------------------------------- mutations

namespace {
const QList<QByteArray> &tokens() {
    static const QList<QByteArray> list{"1e300",
                                        "-1e300",
                                        "1e10",
                                        "1e19",
                                        "2147483648",
                                        "-2147483649",
                                        "9007199254740993",
                                        "9223372036854775808",
                                        "-9223372036854775808",
                                        "100000000000",
                                        "100000000001",
                                        "0.5",
                                        "-0",
                                        "null",
                                        "true",
                                        "\"\"",
                                        "{}",
                                        "[]",
                                        ",",
                                        ":",
                                        "\"2026-07-14T12:00:00Z\"",
                                        "\"9999-12-31T23:59:59.999\""};
    return list;
}

int slotsIn(const QJsonValue &value) {
    int n = 1;
    if (value.isObject())
        for (const QJsonValue &child : value.toObject())
            n += slotsIn(child);
    else if (value.isArray())
        for (const QJsonValue &child : value.toArray())
            n += slotsIn(child);
    return n;
}
} // namespace

PosReadersMutator::PosReadersMutator(quint32 seed, QList<QByteArray> seeds)
    : m_rng(seed), m_seeds(std::move(seeds)) {}

QByteArray PosReadersMutator::next() {
    QByteArray input = m_seeds.at(below(m_seeds.size()));
    const int rounds = 1 + below(3);
    for (int i = 0; i < rounds; ++i)
        input = mutate(input);
    return input;
}

QByteArray PosReadersMutator::mutate(const QByteArray &input) {
    return below(3) == 0 ? mutateBytes(input) : mutateJson(input);
}

int PosReadersMutator::below(qsizetype n) {
    return n <= 0 ? 0 : int(m_rng.bounded(quint32(n)));
}

QByteArray PosReadersMutator::mutateBytes(QByteArray input) {
    switch (m_rng.bounded(5u)) {
    case 0: // one byte changed
        if (!input.isEmpty())
            input[below(input.size())] = char(m_rng.bounded(256u));
        break;
    case 1: // a token put in
        input.insert(below(input.size() + 1), tokens().at(below(tokens().size())));
        break;
    case 2: { // a stretch cut
        const int from = below(input.size());
        input.remove(from, below(input.size() - from) + 1);
        break;
    }
    case 3: { // a stretch copied elsewhere
        const int from = below(input.size());
        const QByteArray piece = input.mid(from, below(input.size() - from) + 1);
        input.insert(below(input.size() + 1), piece);
        break;
    }
    default: { // the head of this one, the tail of another
        const QByteArray &other = m_seeds.at(below(m_seeds.size()));
        input = input.left(below(input.size() + 1)) + other.mid(below(other.size()));
        break;
    }
    }
    return input;
}

QJsonValue PosReadersMutator::edgeValue() {
    static const QList<QJsonValue> values{1e300,
                                          -1e300,
                                          1e10,
                                          -1.0,
                                          0.0,
                                          0.5,
                                          100.0,
                                          100.5,
                                          101.0,
                                          2147483648.0,
                                          9.3e18,
                                          -9.3e18,
                                          double(PosLimites::kMontantMax),
                                          double(PosLimites::kMontantMax) + 1,
                                          QJsonValue(qint64(12345678901234567)),
                                          QJsonValue(qint64(PosLimites::kQuantiteMax) + 1),
                                          QJsonValue(qint64(-1)),
                                          QJsonValue(qint64(0)),
                                          QJsonValue(qint64(std::numeric_limits<qint64>::max())),
                                          QString(),
                                          QStringLiteral("x"),
                                          QStringLiteral("2026-07-14T12:00:00Z"),
                                          QStringLiteral("9999-12-31T23:59:59.999"),
                                          QStringLiteral("0001-01-01T00:00:00.000"),
                                          QStringLiteral("9999-12-31T23:59:59-14:00"),
                                          QStringLiteral("0001-01-01T00:00:00+14:00"),
                                          QStringLiteral("2026-02-30T12:00:00"),
                                          QStringLiteral("2026-07-14T12:00:00.1234567"),
                                          true,
                                          false,
                                          QJsonValue(QJsonValue::Null),
                                          QJsonObject(),
                                          QJsonArray()};
    return values.at(below(values.size()));
}

QJsonValue PosReadersMutator::change(const QJsonValue &value, int &target) {
    if (target-- == 0) {
        const quint32 what = m_rng.bounded(8u);
        return what == 0 ? QJsonValue(QJsonValue::Undefined) : edgeValue();
    }
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (const QString &key : object.keys()) {
            if (target < 0)
                break;
            const QJsonValue changed = change(object.value(key), target);
            if (changed.isUndefined())
                object.remove(key);
            else
                object.insert(key, changed);
        }
        return object;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size() && target >= 0; ++i) {
            const QJsonValue changed = change(array.at(i), target);
            if (changed.isUndefined())
                array.insert(i, array.at(i)); // doubled rather than dropped
            else
                array.replace(i, changed);
        }
        return array;
    }
    return value;
}

QByteArray PosReadersMutator::mutateJson(const QByteArray &input) {
    const QJsonDocument doc = QJsonDocument::fromJson(input);
    if (doc.isNull())
        return mutateBytes(input);
    const QJsonValue root = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    int target = below(slotsIn(root));
    const QJsonValue changed = change(root, target);
    if (changed.isArray())
        return QJsonDocument(changed.toArray()).toJson(QJsonDocument::Compact);
    return QJsonDocument(changed.toObject()).toJson(QJsonDocument::Compact);
}
