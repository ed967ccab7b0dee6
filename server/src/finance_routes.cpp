// /vovad/finance/transactions: the organisation's finance transactions, kept
// as the JSON the client sent plus "id" and "createdAt" until later work gives
// them their own columns and rules.
#include "jsonrecords.h"
#include "references.h"
#include "router.h"
#include "routes.h"

namespace zelka::server {

namespace {

const JsonRecordTable &transactions() {
    static const JsonRecordTable table(QStringLiteral("finance_transactions"));
    return table;
}

HttpResponse listTransactions(RequestContext &ctx) {
    const QString statut = ctx.request.query.queryItemValue(QStringLiteral("statut"), QUrl::FullyDecoded);
    return jsonResponse(200, transactions().list(ctx.services.db, ctx.member().organizationId, statut));
}

HttpResponse createTransaction(RequestContext &ctx) {
    if (auto refusal = refuseForeignReferences(ctx.services.db, ctx.member().organizationId, ctx.body()))
        return *refusal;
    const QJsonObject created = transactions().create(ctx.services.db, ctx.member().organizationId,
                                                      ctx.member().accountId, ctx.body());
    return jsonResponse(201, created);
}

} // namespace

void registerFinanceRoutes(Router &router) {
    router.add(QStringLiteral("GET"), QStringLiteral("/vovad/finance/transactions"), listTransactions);
    router.add(QStringLiteral("POST"), QStringLiteral("/vovad/finance/transactions"), createTransaction);
}

} // namespace zelka::server
