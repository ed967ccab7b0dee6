// GET /vovad/finance/bilan-pos?from=<local ISO>&to=<local ISO>  management and accountant:
// the report of the registers' sales that reached the ledger in [from, to):
// {total, nbVentes, totalPrecedent, parServeur: [{nom, total, nb}], parMode: [{label, montant}]}.
// A sale counts once: the ledger's "vente_pos" entries, less those a reversal
// ("<reference>-annulation") took back. totalPrecedent is the window of the
// same length that ends at "from". Read a slice at a time and added up on a
// worker, like the ledger itself.
#include "http/router.h"
#include "http/slicedread.h"
#include "routes.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QSet>

namespace zelka::server {

namespace {

const QString kAnnulation = QStringLiteral("-annulation");

QDateTime localMoment(const QString &text) {
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        return at;
    // A time written without a zone is the device's local time; one with a
    // zone is brought to local time before it is compared.
    return at.timeSpec() == Qt::LocalTime ? at : at.toLocalTime();
}

QString modeLabel(const QString &mode) {
    static const QHash<QString, QString> labels{{"especes", "Espèces"},
                                                {"mobile_money", "Mobile Money"},
                                                {"carte", "Carte"},
                                                {"wave", "Wave"},
                                                {"orange_money", "Orange Money"},
                                                {"mtn", "MTN Money"},
                                                {"virement", "Virement"},
                                                {"cheque", "Chèque"}};
    return mode.isEmpty() ? QStringLiteral("Autre") : labels.value(mode, mode);
}

// The till writes "Vente POS · <waiter>", or "Vente POS" at the counter.
QString serveurOf(const QJsonObject &sale) {
    const QString libelle = sale.value("libelle").toString();
    const qsizetype dot = libelle.indexOf(QChar(0x00B7));
    const QString nom = dot < 0 ? QString() : libelle.mid(dot + 1).trimmed();
    return nom.isEmpty() ? QStringLiteral("Comptoir") : nom;
}

struct BilanLine {
    QString key;
    double total = 0;
    int nb = 0;
};

void addTo(QList<BilanLine> &lines, const QString &key, double amount) {
    for (BilanLine &line : lines) {
        if (line.key == key) {
            line.total += amount;
            ++line.nb;
            return;
        }
    }
    lines.append({key, amount, 1});
}

void sortLines(QList<BilanLine> &lines) {
    std::stable_sort(lines.begin(), lines.end(),
                     [](const BilanLine &a, const BilanLine &b) { return a.total > b.total; });
}

HttpResponse bilanOf(const Rows &rows, const QDateTime &from, const QDateTime &to) {
    const QJsonArray all = objectsOf(rows);
    QSet<QString> reversed;
    for (const QJsonValue &value : all) {
        const QJsonObject t = value.toObject();
        const QString reference = t.value("reference").toString();
        if (t.value("type").toString() == u"SORTIE" && reference.endsWith(kAnnulation))
            reversed.insert(reference.chopped(kAnnulation.size()));
    }
    const QDateTime previous = from.addMSecs(-from.msecsTo(to));
    double total = 0;
    double totalPrecedent = 0;
    int nbVentes = 0;
    QList<BilanLine> serveurs;
    QList<BilanLine> modes;
    for (const QJsonValue &value : all) {
        const QJsonObject sale = value.toObject();
        if (sale.value("type").toString(QStringLiteral("ENTREE")) != u"ENTREE")
            continue;
        const QString reference = sale.value("reference").toString();
        if (!reference.isEmpty() && reversed.contains(reference))
            continue;
        const QDateTime at = localMoment(sale.value("datePaiement").toString());
        if (!at.isValid())
            continue;
        const double montant = sale.value("montant").toDouble();
        if (at >= previous && at < from)
            totalPrecedent += montant;
        if (at < from || at >= to)
            continue;
        total += montant;
        ++nbVentes;
        addTo(serveurs, serveurOf(sale), montant);
        addTo(modes, modeLabel(sale.value("modePaiement").toString()), montant);
    }
    sortLines(serveurs);
    sortLines(modes);
    QJsonArray parServeur;
    for (const BilanLine &line : serveurs)
        parServeur.append(QJsonObject{{"nom", line.key}, {"total", line.total}, {"nb", line.nb}});
    QJsonArray parMode;
    for (const BilanLine &line : modes)
        parMode.append(QJsonObject{{"label", line.key}, {"montant", line.total}});
    return jsonResponse(200, QJsonObject{{"total", total},
                                         {"nbVentes", nbVentes},
                                         {"totalPrecedent", totalPrecedent},
                                         {"parServeur", parServeur},
                                         {"parMode", parMode}});
}

QFuture<HttpResponse> bilanPos(RequestContext &ctx) {
    const QUrlQuery &query = ctx.request.query;
    const QDateTime from = localMoment(query.queryItemValue(QStringLiteral("from"), QUrl::FullyDecoded));
    const QDateTime to = localMoment(query.queryItemValue(QStringLiteral("to"), QUrl::FullyDecoded));
    if (!from.isValid() || !to.isValid() || to < from)
        return QtFuture::makeReadyFuture(
            errors::validation(QStringLiteral("« from » et « to » : dates ISO 8601, « from » avant « to »")));
    const SliceQuery sales{
        QStringLiteral("finance_transactions"),
        QStringLiteral("data"),
        QStringLiteral("organization_id = ? AND json_extract(data, '$.categorie') = 'vente_pos'"),
        {ctx.member().organizationId}};
    return answerFromRows(ctx.services.db, ctx.services.loop, {sales},
                          [from, to](const QList<Rows> &rows) { return bilanOf(rows.value(0), from, to); });
}

} // namespace

void registerBilanRoutes(Router &router) {
    RouteOptions readers;
    readers.access = financeReaders();
    router.addDeferred(QStringLiteral("GET"), QStringLiteral("/vovad/finance/bilan-pos"), bilanPos, readers);
}

} // namespace zelka::server
