// /vovad/booking-links: public addresses through which customers book one of
// the organisation's spaces, and the per-space rule that makes a deposit
// mandatory on every link of that space.
//   GET   /vovad/booking-links                      every member: the links, newest first
//   POST  /vovad/booking-links                      management: {espaceId, mode?, prefillClientNom?,
//                                                   prefillClientTel?, expiresAt?, requireDeposit?,
//                                                   depositAmount?} -> 201 the link
//   PATCH /vovad/booking-links/{id}/disable         management -> 200 the link, "DISABLED"
//   GET   /vovad/booking-links/espace-config?espaceId=X   every member: {espaceId, acompteObligatoire}
//   PATCH /vovad/booking-links/espace-config        management: {espaceId, acompteObligatoire}
//   GET   /reserver/{code} (outside /api/v1, no bearer)   what a customer's page shows of a link
// Occupations and deposits live under the same path (booking_occupation_routes.cpp,
// booking_deposit_routes.cpp).
#include "booking_link/bookinglinkstore.h"
#include "booking_link/bookingroutes.h"
#include "booking_link/bookingrules.h"
#include "core/amounts.h"
#include "espaces/espacerules.h"
#include "espaces/espacestore.h"
#include "http/router.h"
#include "routes.h"

namespace zelka::server {

namespace booking {

namespace {

struct LinkInput {
    NewLink link;
    QString problem;
};

std::optional<QString> optionalText(const QJsonObject &body, const char *key, QString &out) {
    const QJsonValue value = body.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        return QStringLiteral("« %1 » doit être un texte").arg(QLatin1String(key));
    out = value.toString().trimmed();
    return std::nullopt;
}

std::optional<QString> readMode(const QJsonObject &body, NewLink &link) {
    const QJsonValue mode = body.value("mode");
    link.mode = mode.isUndefined() || mode.isNull() ? kReusable : mode.toString();
    if (link.mode != kReusable && link.mode != kSingleUse)
        return QStringLiteral("« mode » doit valoir « REUSABLE » ou « SINGLE_USE »");
    return std::nullopt;
}

std::optional<QString> readExpiry(const QJsonObject &body, NewLink &link) {
    const QJsonValue value = body.value("expiresAt");
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    link.expiresAtMs = espaces::parseUtcInstant(value);
    if (!link.expiresAtMs)
        return QStringLiteral("« expiresAt » doit être un instant UTC : « AAAA-MM-JJTHH:MM:SS.mmmZ »");
    return std::nullopt;
}

// A deposit is asked only with a positive amount; without the flag any
// amount is ignored, as the form leaves it behind when the switch is off.
std::optional<QString> readDeposit(const QJsonObject &body, NewLink &link) {
    const QJsonValue flag = body.value("requireDeposit");
    if (!flag.isUndefined() && !flag.isNull() && !flag.isBool())
        return QStringLiteral("« requireDeposit » doit être un booléen");
    if (!flag.toBool())
        return std::nullopt;
    // The form's own words when the amount is missing; the shared bounds after.
    const QJsonValue amount = body.value("depositAmount");
    if (!amount.isDouble() || amount.toDouble() <= 0)
        return QStringLiteral("Indiquez le montant de l'acompte.");
    const amounts::Reading deposit =
        amounts::read(amount, QStringLiteral("depositAmount"), amounts::Floor::AboveZero);
    if (!deposit.value)
        return deposit.problem;
    link.depositAmount = double(*deposit.value);
    return std::nullopt;
}

LinkInput readLink(const QJsonObject &body) {
    LinkInput in;
    for (const auto &step : {readMode, readExpiry, readDeposit}) {
        if (auto problem = step(body, in.link))
            return {{}, *problem};
    }
    if (auto problem = optionalText(body, "prefillClientNom", in.link.prefillNom))
        return {{}, *problem};
    if (auto problem = optionalText(body, "prefillClientTel", in.link.prefillTel))
        return {{}, *problem};
    return in;
}

HttpResponse spaceMissing() {
    return errorResponse(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Espace introuvable"));
}

HttpResponse listLinks(RequestContext &ctx) {
    return jsonResponse(200, links(ctx.services.db, ctx.member().organizationId, ctx.services.origin));
}

HttpResponse createLink(RequestContext &ctx) {
    const QJsonObject body = ctx.body();
    const QString espaceId = body.value("espaceId").toString();
    if (espaceId.isEmpty())
        return errors::validation(QStringLiteral("Choisissez un espace."));
    LinkInput in = readLink(body);
    if (!in.problem.isEmpty())
        return errors::validation(in.problem);
    const QString org = ctx.member().organizationId;
    const auto space = espaces::find(ctx.services.db, org, espaceId);
    if (!space)
        return spaceMissing();
    if (!in.link.depositAmount && depositRequired(ctx.services.db, org, espaceId))
        return errors::validation(QStringLiteral("L'acompte en ligne est obligatoire pour cet espace."));
    in.link.espaceId = espaceId;
    in.link.espaceNom = space->value("nom").toString();
    return jsonResponse(
        201, insertLink(ctx.services.db, org, ctx.member().accountId, in.link, ctx.services.origin));
}

// Disabling twice changes nothing; a single-use link already used has
// nothing left to disable.
HttpResponse disableLink(RequestContext &ctx) {
    const QString org = ctx.member().organizationId;
    const auto found = link(ctx.services.db, org, ctx.param("id"), ctx.services.origin);
    if (!found)
        return errors::resourceNotFound();
    const QString status = found->value("status").toString();
    if (status == kUsed)
        return errorResponse(409, QStringLiteral("LINK_NOT_ACTIVE"),
                             QStringLiteral("Ce lien a déjà servi et n'est plus actif"));
    if (status != kDisabled)
        setLinkStatus(ctx.services.db, org, ctx.param("id"), kDisabled);
    return jsonResponse(200, *link(ctx.services.db, org, ctx.param("id"), ctx.services.origin));
}

HttpResponse readConfig(RequestContext &ctx) {
    const QString espaceId = ctx.request.query.queryItemValue(QStringLiteral("espaceId"), QUrl::FullyDecoded);
    if (espaceId.isEmpty())
        return errors::validation(QStringLiteral("« espaceId » est requis"));
    const QString org = ctx.member().organizationId;
    if (!espaces::find(ctx.services.db, org, espaceId))
        return spaceMissing();
    return jsonResponse(200,
                        QJsonObject{{"espaceId", espaceId},
                                    {"acompteObligatoire", depositRequired(ctx.services.db, org, espaceId)}});
}

HttpResponse writeConfig(RequestContext &ctx) {
    const QJsonObject body = ctx.body();
    const QString espaceId = body.value("espaceId").toString();
    if (espaceId.isEmpty() || !body.value("acompteObligatoire").isBool())
        return errors::validation(
            QStringLiteral("« espaceId » et « acompteObligatoire » (booléen) sont requis"));
    const QString org = ctx.member().organizationId;
    if (!espaces::find(ctx.services.db, org, espaceId))
        return spaceMissing();
    const bool required = body.value("acompteObligatoire").toBool();
    setDepositRequired(ctx.services.db, org, espaceId, required);
    return jsonResponse(200, QJsonObject{{"espaceId", espaceId}, {"acompteObligatoire", required}});
}

// A customer's page: only what the customer needs, never the organisation's
// ids or counts. A link that can no longer take bookings answers 410.
HttpResponse publicLink(RequestContext &ctx) {
    const auto found = openPublicLink(ctx.services.db, ctx.param("code").toUpper());
    if (!found)
        return errorResponse(404, QStringLiteral("NOT_FOUND"),
                             QStringLiteral("Lien de réservation introuvable"));
    // An expired link reads "EXPIRED" (shownStatus), as it does in the list.
    if (found->status != kActive)
        return errorResponse(410, QStringLiteral("LINK_NOT_ACTIVE"),
                             QStringLiteral("Ce lien de réservation n'est plus valide"));
    return jsonResponse(200, found->fields);
}

} // namespace

} // namespace booking

void registerBookingLinkRoutes(Router &router) {
    using namespace booking;
    RouteOptions management;
    management.access = Access::management();
    RouteOptions anonymous;
    anonymous.requiresAuth = false;
    router.add(QStringLiteral("GET"), QStringLiteral("/vovad/booking-links"), listLinks);
    router.add(QStringLiteral("POST"), QStringLiteral("/vovad/booking-links"), createLink, management);
    router.add(QStringLiteral("PATCH"), QStringLiteral("/vovad/booking-links/{id}/disable"), disableLink,
               management);
    router.add(QStringLiteral("GET"), QStringLiteral("/vovad/booking-links/espace-config"), readConfig);
    router.add(QStringLiteral("PATCH"), QStringLiteral("/vovad/booking-links/espace-config"), writeConfig,
               management);
    router.addAbsolute(QStringLiteral("GET"), QStringLiteral("/reserver/{code}"), publicLink, anonymous);
    registerOccupationRoutes(router);
    registerDepositRoutes(router);
}

} // namespace zelka::server
