// /vovad/finance/transactions: the organisation's finance transactions, kept
// as the JSON the client sent plus "id" and "createdAt".
//   GET  management and the accountant: the ledger, or with "reservationId"
//        the transactions of one reservation, or with "mois" and "annee" the
//        month's, newest first
//   POST management and the accountant: any transaction; the till staff
//        (caissier, serveur): the point-of-sale sales and their reversals
//        only; the front desk (receptionniste): a reservation's payment only.
//        A transaction sent again (same reference, amount, date, type,
//        category and reservation, stored by someone the caller may read) is
//        answered with the stored one (200) and stores nothing; any other
//        transaction is stored, whatever reference it shares. A reversal
//        ("SORTIE" of a "vente_pos") names its sale and takes back at most
//        what the sale brought in; a reversal of a sale the ledger never had
//        stores nothing (200 {}).
//   DELETE /{id} management and the accountant: the transaction leaves the
//        ledger (and its reference with it); 404 when the organisation has none.
// The monthly summary lives in dashboard_routes.cpp, with the same readers.
#include "core/amounts.h"
#include "core/jsonrecords.h"
#include "core/recordbounds.h"
#include "core/recordfields.h"
#include "core/references.h"
#include "dashboard/dashboard.h"
#include "dashboard/monthledger.h"
#include "http/router.h"
#include "routes.h"

#include <QJsonDocument>
#include <QSqlQuery>

namespace zelka::server {

namespace {

const QString kEntree = QStringLiteral("ENTREE");
const QString kSortie = QStringLiteral("SORTIE");
const QString kVentePos = QStringLiteral("vente_pos");
const QString kReservation = QStringLiteral("reservation");

const JsonRecordTable &transactions() {
    static const JsonRecordTable table(QStringLiteral("finance_transactions"));
    return table;
}

// The month's transactions ("mois" 1-12 and "annee"), newest first, as the
// finance screen lists them: by the day the summary counts each on, its
// deciding date as the ledger's figures keep it (rows read with it, second).
QJsonArray ofMonth(const Rows &rows, const QDate &first) {
    const QJsonArray records = objectsOf(rows);
    QList<std::pair<QDate, QJsonValue>> found;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QVariant moment = rows[i].value(1);
        const auto day = records::dayOf(moment.typeId() == QMetaType::QString ? QJsonValue(moment.toString())
                                                                              : QJsonValue());
        if (day && day->year() == first.year() && day->month() == first.month())
            found.append({*day, records[i]});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    QJsonArray out;
    for (const auto &entry : found)
        out.append(entry.second);
    return out;
}

// "reservationId" narrows the ledger to the payments of one reservation,
// "mois" with "annee" to one month (its rows found by the day index). The
// ledger is read a slice at a time and written out on a worker.
QFuture<HttpResponse> listTransactions(RequestContext &ctx) {
    const QUrlQuery &query = ctx.request.query;
    const QString organizationId = ctx.member().organizationId;
    const QString statut = query.queryItemValue(QStringLiteral("statut"), QUrl::FullyDecoded);
    const bool narrowed = query.hasQueryItem(QStringLiteral("reservationId"));
    const QString reservationId = query.queryItemValue(QStringLiteral("reservationId"), QUrl::FullyDecoded);
    SliceQuery rows = transactions().listQuery(organizationId, statut);
    std::optional<QDate> month;
    if (query.hasQueryItem(QStringLiteral("mois")) || query.hasQueryItem(QStringLiteral("annee"))) {
        bool monthOk = false;
        bool yearOk = false;
        const int mois = query.queryItemValue(QStringLiteral("mois")).toInt(&monthOk);
        const int annee = query.queryItemValue(QStringLiteral("annee")).toInt(&yearOk);
        if (monthOk && yearOk)
            month = dashboard::firstOfMonth(annee, mois);
        if (!month)
            return QtFuture::makeReadyFuture(errors::validation(
                QStringLiteral("« mois » (1 à 12) et « annee » (1 à 9999) vont ensemble")));
        dashboard::narrowToMonth(rows, organizationId, *month);
        rows.columns += QStringLiteral(", (SELECT moment FROM finance_figures"
                                       " WHERE transaction_id = finance_transactions.id)");
    }
    return answerFromRows(ctx.services.db, ctx.services.loop, {rows},
                          [narrowed, reservationId, month](const QList<Rows> &rows) {
                              if (month)
                                  return jsonResponse(200, ofMonth(rows.value(0), *month));
                              const QJsonArray all = objectsOf(rows.value(0));
                              if (!narrowed)
                                  return jsonResponse(200, all);
                              QJsonArray matching;
                              for (const QJsonValue &value : all)
                                  if (value.toObject().value("reservationId").toString() == reservationId)
                                      matching.append(value);
                              return jsonResponse(200, matching);
                          });
}

std::optional<QString> fieldProblem(QJsonObject &body) {
    if (auto problem = amounts::normalise(body, QStringLiteral("montant"), amounts::Need::Required))
        return problem;
    // The ledger reads a transaction without a type as money in.
    const QJsonValue type = body.value("type");
    if (!type.isUndefined() && type != kEntree && type != kSortie)
        return QStringLiteral("« type » doit valoir « ENTREE » ou « SORTIE »");
    return std::nullopt;
}

// What a member who does not keep the books may record: only the money that
// passes through their own hands.
std::optional<QString> roleRefusal(const Caller &caller, const QJsonObject &body) {
    const QString categorie = body.value("categorie").toString();
    if (caller.hasRole(roles::caissier) || caller.hasRole(roles::serveur)) {
        if (categorie != kVentePos)
            return QStringLiteral("La caisse n'enregistre que ses ventes (catégorie « vente_pos »)");
    } else if (caller.hasRole(roles::receptionniste)) {
        const bool payment = categorie == kReservation && body.value("type") == kEntree &&
                             !body.value("reservationId").toString().isEmpty();
        if (!payment)
            return QStringLiteral("La réception n'enregistre que les paiements des réservations");
    }
    return std::nullopt;
}

std::optional<QString> textProblem(const QJsonObject &body) {
    using bounds::Text;
    return bounds::textsProblem(body, {{"reference", Text::Code},
                                       {"libelle", Text::Name},
                                       {"notes", Text::Note},
                                       {"categorie", Text::Code},
                                       {"modePaiement", Text::Code},
                                       {"datePaiement", Text::Code},
                                       {"date", Text::Code},
                                       {"statut", Text::Code},
                                       {"reservationId", Text::Code}});
}

// A transaction falls in the month of its first date key that is set: one
// that is no date would leave it out of every month, and out of the app's
// month list too.
std::optional<QString> dateProblem(const QJsonObject &body) {
    for (const char *key : {"datePaiement", "date"}) {
        const QJsonValue value = body.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isNull() && !records::dayOf(value))
            return QStringLiteral("« %1 » doit être une date (AAAA-MM-JJ, avec ou sans l'heure)")
                .arg(QLatin1String(key));
    }
    return std::nullopt;
}

QString referenceOf(const QJsonObject &body) {
    return body.value("reference").toString();
}

QString typeOf(const QJsonObject &transaction) {
    return transaction.value("type").toString(kEntree);
}

// The day the transaction says it happened, as it was sent.
QJsonValue dateOf(const QJsonObject &transaction) {
    return transaction.contains("datePaiement") ? transaction.value("datePaiement")
                                                : transaction.value("date");
}

const QString kReversalSuffix = QStringLiteral("-annulation");

struct StoredTransaction {
    QJsonObject record;
    QString createdBy; // the account that recorded it
};

// The stored transactions that carry this reference: several registers may
// number their sales alike, and a reference is only what its sender calls it.
QList<StoredTransaction> withReference(Database &db, const QString &org, const QString &reference) {
    QList<StoredTransaction> found;
    if (reference.isEmpty())
        return found;
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT t.data, t.created_by FROM finance_references r"
                               " JOIN finance_transactions t"
                               " ON t.id = r.transaction_id AND t.organization_id = r.organization_id"
                               " WHERE r.organization_id = ? AND r.reference = ? ORDER BY t.rowid"),
                {org, reference});
    while (q.next())
        found.append(
            {QJsonDocument::fromJson(q.value(0).toString().toUtf8()).object(), q.value(1).toString()});
    return found;
}

// A caller is answered with a stored transaction only if it could read it
// anyway: the books' keepers read them all, everyone else what they recorded.
bool mayRead(const Caller &caller, const StoredTransaction &stored) {
    return financeReaders().allows(caller) || stored.createdBy == caller.accountId;
}

// The same money moving: sent again after a lost answer, not another
// transaction that happens to carry the reference.
bool isSameTransaction(const QJsonObject &sent, const QJsonObject &stored) {
    return sent.value("montant").toDouble() == stored.value("montant").toDouble() &&
           typeOf(sent) == typeOf(stored) && dateOf(sent) == dateOf(stored) &&
           sent.value("categorie") == stored.value("categorie") &&
           sent.value("reservationId") == stored.value("reservationId");
}

std::optional<QJsonObject> sameTransaction(Database &db, const Caller &caller, const QJsonObject &body) {
    for (const StoredTransaction &stored : withReference(db, caller.organizationId, referenceOf(body))) {
        if (mayRead(caller, stored) && isSameTransaction(body, stored.record))
            return stored.record;
    }
    return std::nullopt;
}

// What a reversal ("SORTIE" of a "vente_pos") may take back: its sale,
// named by the sale's reference followed by "-annulation", recorded by any
// device of the organisation (staff share the tills). Nothing when the ledger
// never had that sale (sales from before the tills sent them), which leaves
// nothing to take back; else what the sales of that reference brought in,
// less the reversals already recorded for them.
struct ReversalRoom {
    bool saleFound = false;
    double left = 0;
};

bool isReversal(const QJsonObject &body) {
    return typeOf(body) == kSortie && body.value("categorie") == kVentePos;
}

ReversalRoom reversalRoom(Database &db, const QString &org, const QString &reference) {
    ReversalRoom room;
    if (!reference.endsWith(kReversalSuffix))
        return room;
    for (const StoredTransaction &stored :
         withReference(db, org, reference.chopped(kReversalSuffix.size()))) {
        if (typeOf(stored.record) == kEntree && stored.record.value("categorie") == kVentePos) {
            room.saleFound = true;
            room.left += stored.record.value("montant").toDouble();
        }
    }
    for (const StoredTransaction &stored : withReference(db, org, reference)) {
        if (isReversal(stored.record))
            room.left -= stored.record.value("montant").toDouble();
    }
    return room;
}

HttpResponse createTransaction(RequestContext &ctx) {
    QJsonObject body = ctx.body();
    if (auto problem = fieldProblem(body))
        return errors::validation(*problem);
    if (auto refusal = roleRefusal(ctx.member(), body))
        return errors::forbidden(*refusal);
    if (auto problem = textProblem(body))
        return errors::validation(*problem);
    if (auto problem = dateProblem(body))
        return errors::validation(*problem);
    if (auto problem = bounds::recordProblem(body))
        return errors::validation(*problem);
    Database &db = ctx.services.db;
    const QString org = ctx.member().organizationId;
    if (auto refusal = refuseForeignReferences(db, org, body))
        return *refusal;
    if (auto first = sameTransaction(db, ctx.member(), body))
        return jsonResponse(200, *first);
    if (isReversal(body)) {
        const ReversalRoom room = reversalRoom(db, org, referenceOf(body));
        // Nothing to take back; the till is told so, or it would send it again forever.
        if (!room.saleFound)
            return jsonResponse(200, QJsonObject());
        if (body.value("montant").toDouble() > room.left)
            return errors::validation(
                QStringLiteral("Une contre-passation ne reprend pas plus que ce que sa vente a apporté"));
    }
    const QJsonObject created = transactions().create(db, org, ctx.member().accountId, body);
    if (!referenceOf(body).isEmpty())
        db.exec(QStringLiteral("INSERT INTO finance_references (organization_id, reference, transaction_id)"
                               " VALUES (?, ?, ?)"),
                {org, referenceOf(body), created.value("id").toString()});
    return jsonResponse(201, created);
}

HttpResponse deleteTransaction(RequestContext &ctx) {
    Database &db = ctx.services.db;
    const QString org = ctx.member().organizationId;
    const QString id = ctx.param("id");
    QSqlQuery q = db.exec(
        QStringLiteral("DELETE FROM finance_transactions WHERE organization_id = ? AND id = ?"), {org, id});
    if (q.numRowsAffected() == 0)
        return errors::resourceNotFound();
    db.exec(QStringLiteral("DELETE FROM finance_references WHERE organization_id = ? AND transaction_id = ?"),
            {org, id});
    return jsonResponse(200, QJsonObject{{"id", id}, {"deleted", true}});
}

} // namespace

Access financeReaders() {
    return Access::managementAnd({roles::comptable});
}

void registerFinanceRoutes(Router &router) {
    RouteOptions readers;
    readers.access = financeReaders();
    RouteOptions writers;
    writers.access =
        Access::managementAnd({roles::comptable, roles::caissier, roles::serveur, roles::receptionniste});
    router.addDeferred(QStringLiteral("GET"), QStringLiteral("/vovad/finance/transactions"), listTransactions,
                       readers);
    router.add(QStringLiteral("POST"), QStringLiteral("/vovad/finance/transactions"), createTransaction,
               writers);
    router.add(QStringLiteral("DELETE"), QStringLiteral("/vovad/finance/transactions/{id}"),
               deleteTransaction, readers);
}

} // namespace zelka::server
