// /vovad/menu/commandes[?statut=X]: the orders customers placed from the
// table menus of the organisation's spaces, newest last. An order carries
// "table": {numero} (absent for take-away), "clientNom", "espaceId" and
// "statut" ("EN_ATTENTE" until the staff takes it). Orders are created by
// the customer-facing menu, which this server does not run yet; tests create
// them through /_test/menu/commandes.
#include "jsonrecords.h"
#include "router.h"
#include "routes.h"

namespace zelka::server {

namespace {

HttpResponse listCommandes(RequestContext &ctx) {
    const QString statut = ctx.request.query.queryItemValue(QStringLiteral("statut"), QUrl::FullyDecoded);
    return jsonResponse(200, menuCommandes().list(ctx.services.db, ctx.member().organizationId, statut));
}

} // namespace

const JsonRecordTable &menuCommandes() {
    static const JsonRecordTable table(QStringLiteral("menu_commandes"));
    return table;
}

void registerMenuRoutes(Router &router) {
    router.add(QStringLiteral("GET"), QStringLiteral("/vovad/menu/commandes"), listCommandes);
}

} // namespace zelka::server
