// /vovad/finance/transactions: the organisation's finance transactions, kept
// as the JSON the client sent plus "id" and "createdAt".
//   GET  management and the accountant: the ledger, or with "reservationId"
//        the transactions of one reservation
//   POST management and the accountant: any transaction; the till staff
//        (caissier, serveur): the point-of-sale sales and their reversals
//        only; the front desk (receptionniste): a reservation's payment only.
//        A "reference" is unique in the organisation: a transaction sent
//        again with the reference of a stored one is answered with that one
//        (200) and stores nothing.
// The monthly summary lives in dashboard_routes.cpp, with the same readers.
#include "amounts.h"
#include "jsonrecords.h"
#include "recordbounds.h"
#include "references.h"
#include "router.h"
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

// "reservationId" narrows the ledger to the payments of one reservation.
HttpResponse listTransactions(RequestContext &ctx) {
    const QUrlQuery &query = ctx.request.query;
    const QString statut = query.queryItemValue(QStringLiteral("statut"), QUrl::FullyDecoded);
    const QJsonArray all = transactions().list(ctx.services.db, ctx.member().organizationId, statut);
    if (!query.hasQueryItem(QStringLiteral("reservationId")))
        return jsonResponse(200, all);
    const QString reservationId = query.queryItemValue(QStringLiteral("reservationId"), QUrl::FullyDecoded);
    QJsonArray matching;
    for (const QJsonValue &value : all)
        if (value.toObject().value("reservationId").toString() == reservationId)
            matching.append(value);
    return jsonResponse(200, matching);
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

QString referenceOf(const QJsonObject &body) {
    return body.value("reference").toString();
}

std::optional<QJsonObject> transactionWithReference(Database &db, const QString &org, const QString &reference) {
    if (reference.isEmpty())
        return std::nullopt;
    QSqlQuery q = db.exec(QStringLiteral("SELECT t.data FROM finance_references r JOIN finance_transactions t"
                                         " ON t.id = r.transaction_id AND t.organization_id = r.organization_id"
                                         " WHERE r.organization_id = ? AND r.reference = ?"),
                          {org, reference});
    if (!q.next())
        return std::nullopt;
    return QJsonDocument::fromJson(q.value(0).toString().toUtf8()).object();
}

HttpResponse createTransaction(RequestContext &ctx) {
    QJsonObject body = ctx.body();
    if (auto problem = fieldProblem(body))
        return errors::validation(*problem);
    if (auto refusal = roleRefusal(ctx.member(), body))
        return errors::forbidden(*refusal);
    if (auto problem = textProblem(body))
        return errors::validation(*problem);
    if (auto problem = bounds::recordProblem(body))
        return errors::validation(*problem);
    Database &db = ctx.services.db;
    const QString org = ctx.member().organizationId;
    if (auto refusal = refuseForeignReferences(db, org, body))
        return *refusal;
    if (auto first = transactionWithReference(db, org, referenceOf(body)))
        return jsonResponse(200, *first);
    const QJsonObject created = transactions().create(db, org, ctx.member().accountId, body);
    if (!referenceOf(body).isEmpty())
        db.exec(QStringLiteral("INSERT INTO finance_references (organization_id, reference, transaction_id)"
                               " VALUES (?, ?, ?)"),
                {org, referenceOf(body), created.value("id").toString()});
    return jsonResponse(201, created);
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
    router.add(QStringLiteral("GET"), QStringLiteral("/vovad/finance/transactions"), listTransactions,
               readers);
    router.add(QStringLiteral("POST"), QStringLiteral("/vovad/finance/transactions"), createTransaction,
               writers);
}

} // namespace zelka::server
