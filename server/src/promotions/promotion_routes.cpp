// /host/promotions: limited-time offers on the marketplace pages of the
// organisation's listings. The server decides which ones are live: active,
// not yet ended, and on a listing that is online.
//   GET    /host/promotions?app=vovad   every member: {items, targets, titles}
//   POST   /host/promotions             management: {targetType, targetId, title, discountPct?,
//                                        conditions, endsAt} -> 201 the item
//   PATCH  /host/promotions/{id}        management: {active} -> 200 the item
//   DELETE /host/promotions/{id}        management -> 200 {}
#include "core/amounts.h"
#include "core/crypto.h"
#include "core/database.h"
#include "espaces/espacerules.h"
#include "espaces/espacestore.h"
#include "http/router.h"
#include "promotions/promotionrules.h"
#include "routes.h"

#include <QSqlQuery>

namespace zelka::server {

namespace {

const QString kTargetEspace = QStringLiteral("espace");
constexpr int kMaxConditions = 120;
constexpr qint64 kMaxDurationMs = 366LL * 24 * 3600 * 1000;

// Ends inside the WHERE clause so callers can append " AND id = ?" or an ORDER BY; the
// organisation id is therefore the first bound value. The column order is the index order
// promotionFrom() reads, so change both together.
const QString kPromotionSelect =
    QStringLiteral("SELECT id, target_type, target_id, title, discount_pct, conditions,"
                   " ends_at, active, views, created_at FROM promotions"
                   " WHERE organization_id = ?");

// One row of the promotions table. The defaults of active and views also serve createPromotion(),
// which answers from this struct without reading the new row back.
struct Promotion {
    QString id;
    QString targetType;
    QString targetId;
    QString title;
    std::optional<int> discountPct;
    QString conditions;
    qint64 endsAtMs = 0;
    bool active = true;
    qint64 views = 0;
    qint64 createdAtMs = 0;
};

// Expects a query already placed on a row of kPromotionSelect. The NULL test on column 4 matters
// because toInt() turns NULL into 0, and an offer without a discount would then read as "−0 %".
Promotion promotionFrom(const QSqlQuery &q) {
    return {q.value(0).toString(),
            q.value(1).toString(),
            q.value(2).toString(),
            q.value(3).toString(),
            q.value(4).isNull() ? std::nullopt : std::optional<int>(q.value(4).toInt()),
            q.value(5).toString(),
            q.value(6).toLongLong(),
            q.value(7).toBool(),
            q.value(8).toLongLong(),
            q.value(9).toLongLong()};
}

// A commune of blanks counts as missing and falls back to the quartier. The result is empty when
// both are blank.
QString zoneOf(const QJsonObject &space) {
    const QString commune = space.value("commune").toString().trimmed();
    return commune.isEmpty() ? space.value("quartier").toString().trimmed() : commune;
}

// Builds the JSON answer shared by the list, creation and update. An empty target means the
// listing was not found: the promotion is still shown, under a replacement label, but cannot be
// live.
QJsonObject present(const Promotion &p, const std::optional<QJsonObject> &target) {
    // Read once, so that "live" and the countdown agree on the same instant. At the exact end,
    // left is 0 and the offer is no longer live.
    const qint64 left = p.endsAtMs - nowMs();
    const bool online = target && target->value("visibleSurZelka").toBool();
    const bool live = p.active && left > 0 && online;
    QJsonObject out{
        {"id", p.id},
        {"targetType", p.targetType},
        {"targetId", p.targetId},
        {"targetLabel", target ? target->value("nom").toString() : QStringLiteral("Espace supprimé")},
        {"title", p.title},
        {"discountPct", p.discountPct ? QJsonValue(*p.discountPct) : QJsonValue(QJsonValue::Null)},
        {"conditions", p.conditions},
        {"preview", promotions::promotionPreview(p.title, p.discountPct, p.conditions)},
        {"endsAt", isoUtc(p.endsAtMs)},
        {"active", p.active},
        {"live", live},
        {"editable", true},
        {"views", p.views},
        {"createdAt", isoUtc(p.createdAtMs)}};
    // Inside this test left is positive, so the countdown is not asked about an offer that has
    // ended.
    if (live)
        out.insert("countdown", promotions::promotionCountdown(left));
    return out;
}

// Binds the organisation along with the id from the path, so the id of another organisation's
// promotion gives nullopt, just as an unknown one does.
std::optional<Promotion> findPromotion(RequestContext &ctx) {
    QSqlQuery q = ctx.services.db.exec(kPromotionSelect + QStringLiteral(" AND id = ?"),
                                       {ctx.member().organizationId, ctx.param("id")});
    if (!q.next())
        return std::nullopt;
    return promotionFrom(q);
}

// Looks the listing up at each call, so a change of its name or online state shows in the next
// answer. The list pays one lookup per promotion.
QJsonObject presentOne(RequestContext &ctx, const Promotion &p) {
    return present(p, espaces::find(ctx.services.db, ctx.member().organizationId, p.targetId));
}

// Only the listings can be promoted: a management space has no marketplace
// page. Other members than management get no target, so no creation form.
QJsonArray targets(RequestContext &ctx) {
    QJsonArray out;
    if (!ctx.member().isManagement())
        return out;
    for (const QJsonValue &value : espaces::list(ctx.services.db, ctx.member().organizationId)) {
        const QJsonObject space = value.toObject();
        if (!espaces::isListing(space))
            continue;
        QJsonObject target{{"type", kTargetEspace},
                           {"id", space.value("id")},
                           {"label", space.value("nom").toString()},
                           {"online", space.value("visibleSurZelka").toBool()}};
        // The key is left out, not sent empty, when the listing has no zone.
        if (!zoneOf(space).isEmpty())
            target.insert("zone", zoneOf(space));
        out.append(target);
    }
    return out;
}

HttpResponse listPromotions(RequestContext &ctx) {
    // Several promotions can share a created_at millisecond; rowid then keeps the latest inserted
    // first.
    QSqlQuery q =
        ctx.services.db.exec(kPromotionSelect + QStringLiteral(" ORDER BY created_at DESC, rowid DESC"),
                             {ctx.member().organizationId});
    QJsonArray items;
    while (q.next())
        items.append(presentOne(ctx, promotionFrom(q)));
    return jsonResponse(200,
                        QJsonObject{{"items", items},
                                    {"targets", targets(ctx)},
                                    {"titles", QJsonArray::fromStringList(promotions::promotionTitles())}});
}

// An empty problem means the promotion was read in full. Otherwise the promotion holds only
// defaults and must not be used.
struct PromotionInput {
    Promotion promotion;
    QString problem;
};

// A discount of nothing or of everything is no offer.
std::optional<QString> readDiscount(const QJsonObject &body, Promotion &p) {
    // The check must come before toInt() below, which would quietly give 0 for a value that is not
    // a whole number. Absent or null passes and leaves discountPct empty, while 15 is stored as
    // 15.
    if (auto problem =
            amounts::percentProblem(body, QStringLiteral("discountPct"), amounts::Need::Optional, 1, 99))
        return problem;
    const QJsonValue value = body.value("discountPct");
    if (!value.isUndefined() && !value.isNull())
        p.discountPct = value.toInt();
    return std::nullopt;
}

// Checks the fields in turn and stops at the first problem. Whether the target exists and is a
// listing needs the database, so createPromotion() checks that afterwards.
PromotionInput readPromotion(const QJsonObject &body) {
    Promotion p;
    p.targetType = body.value("targetType").toString();
    p.targetId = body.value("targetId").toString();
    if (p.targetType != kTargetEspace || p.targetId.isEmpty())
        return {{}, QStringLiteral("Choisissez un espace à promouvoir.")};
    p.title = body.value("title").toString();
    // The title must match an entry exactly: it is not trimmed, and a change of case is refused.
    if (!promotions::promotionTitles().contains(p.title))
        return {{}, QStringLiteral("Type d'offre inconnu.")};
    if (auto problem = readDiscount(body, p))
        return {{}, *problem};
    // The form always sends its conditions field, empty when there are none.
    const QJsonValue conditions = body.value("conditions");
    if (!conditions.isString())
        return {{}, QStringLiteral("« conditions » est requis : un texte, vide s'il n'y en a pas")};
    // Trimmed before measuring, so surrounding blanks don't count towards the limit. The message
    // below spells out 120 and must follow kMaxConditions.
    p.conditions = conditions.toString().trimmed();
    if (p.conditions.size() > kMaxConditions)
        return {{}, QStringLiteral("Les conditions tiennent en 120 caractères.")};
    const auto endsAt = espaces::parseUtcInstant(body.value("endsAt"));
    if (!endsAt)
        return {{}, QStringLiteral("« endsAt » doit être un instant UTC : « AAAA-MM-JJTHH:MM:SS.mmmZ »")};
    // An end equal to the current time is refused; one exactly 366 days ahead is accepted.
    if (*endsAt <= nowMs() || *endsAt > nowMs() + kMaxDurationMs)
        return {{}, QStringLiteral("La fin de l'offre doit être dans l'année à venir.")};
    p.endsAtMs = *endsAt;
    return {p, QString()};
}

HttpResponse createPromotion(RequestContext &ctx) {
    PromotionInput in = readPromotion(ctx.body());
    if (!in.problem.isEmpty())
        return errors::validation(in.problem);
    Promotion &p = in.promotion;
    const QString org = ctx.member().organizationId;
    // The search is limited to the member's organisation, so another organisation's listing
    // answers 404 and cannot be promoted from here.
    const auto target = espaces::find(ctx.services.db, org, p.targetId);
    if (!target)
        return errorResponse(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Espace introuvable"));
    if (!espaces::isListing(*target))
        return errors::validation(QStringLiteral("Seules les annonces Zelka peuvent être promues."));
    p.id = crypto::newId();
    p.createdAtMs = nowMs();
    // The literal 1 matches the default of Promotion::active, which the 201 answer shows. An empty
    // QVariant stores NULL for a missing discount, which promotionFrom() reads back as nullopt.
    // One timestamp fills both created_at and updated_at.
    ctx.services.db.exec(
        QStringLiteral(
            "INSERT INTO promotions (id, organization_id, target_type, target_id, title, discount_pct,"
            " conditions, ends_at, active, created_by, created_at, updated_at)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?)"),
        {p.id, org, p.targetType, p.targetId, p.title, p.discountPct ? QVariant(*p.discountPct) : QVariant(),
         p.conditions, p.endsAtMs, ctx.member().accountId, p.createdAtMs, p.createdAtMs});
    return jsonResponse(201, present(p, target));
}

HttpResponse setActive(RequestContext &ctx) {
    const QJsonValue active = ctx.body().value("active");
    // Only a JSON boolean passes: 1 or "true" is refused, and so is a missing key.
    if (!active.isBool())
        return errors::validation(QStringLiteral("« active » (booléen) est requis"));
    auto found = findPromotion(ctx);
    if (!found)
        return errors::resourceNotFound();
    ctx.services.db.exec(
        QStringLiteral(
            "UPDATE promotions SET active = ?, updated_at = ? WHERE organization_id = ? AND id = ?"),
        {active.toBool() ? 1 : 0, nowMs(), ctx.member().organizationId, found->id});
    // Brings the copy in memory level with the row, so the answer needs no second read. Setting
    // active on an ended offer succeeds, yet present() still reports it as not live.
    found->active = active.toBool();
    return jsonResponse(200, presentOne(ctx, *found));
}

HttpResponse deletePromotion(RequestContext &ctx) {
    QSqlQuery q =
        ctx.services.db.exec(QStringLiteral("DELETE FROM promotions WHERE organization_id = ? AND id = ?"),
                             {ctx.member().organizationId, ctx.param("id")});
    // No row removed means an unknown id or another organisation's, so deleting the same promotion
    // twice answers 404 the second time.
    if (q.numRowsAffected() == 0)
        return errors::resourceNotFound();
    return jsonResponse(200, QJsonObject());
}

} // namespace

// The GET route is added without the management option, which is why targets() tests the role
// itself.
void registerPromotionRoutes(Router &router) {
    RouteOptions management;
    management.access = Access::management();
    router.add(QStringLiteral("GET"), QStringLiteral("/host/promotions"), listPromotions);
    router.add(QStringLiteral("POST"), QStringLiteral("/host/promotions"), createPromotion, management);
    router.add(QStringLiteral("PATCH"), QStringLiteral("/host/promotions/{id}"), setActive, management);
    router.add(QStringLiteral("DELETE"), QStringLiteral("/host/promotions/{id}"), deletePromotion,
               management);
}

} // namespace zelka::server
