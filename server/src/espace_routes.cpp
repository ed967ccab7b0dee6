// /vovad/espaces: the organisation's spaces (venues, rooms, bars). For now a
// space is the JSON the client sent plus "id", "createdAt" and "canal": "app"
// for a space run in the app, "zelka" for one listed on the marketplace.
//   GET  /vovad/espaces  every member
//   POST /vovad/espaces  management: {nom, canal?, ...} -> 201 with "id"
#include "jsonrecords.h"
#include "router.h"
#include "routes.h"

namespace zelka::server {

namespace {

const JsonRecordTable &espaces() {
    static const JsonRecordTable table(QStringLiteral("espaces"));
    return table;
}

HttpResponse listEspaces(RequestContext &ctx) {
    return jsonResponse(200, espaces().list(ctx.services.db, ctx.member().organizationId));
}

HttpResponse createEspace(RequestContext &ctx) {
    QJsonObject body = ctx.body();
    const QString nom = body.value("nom").toString().trimmed();
    if (nom.isEmpty())
        return errors::validation(QStringLiteral("Le nom de l'espace est requis"));
    const QString canal = body.value("canal").toString(QStringLiteral("app"));
    if (canal != u"app" && canal != u"zelka")
        return errors::validation(QStringLiteral("« canal » doit valoir « app » ou « zelka »"));
    body.insert("nom", nom);
    body.insert("canal", canal);
    const QJsonObject created =
        espaces().create(ctx.services.db, ctx.member().organizationId, ctx.member().accountId, body);
    return jsonResponse(201, created);
}

} // namespace

void registerEspaceRoutes(Router &router) {
    router.add(QStringLiteral("GET"), QStringLiteral("/vovad/espaces"), listEspaces);
    RouteOptions management;
    management.access = Access::management();
    router.add(QStringLiteral("POST"), QStringLiteral("/vovad/espaces"), createEspace, management);
}

} // namespace zelka::server
