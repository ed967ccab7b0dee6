// /vovad/menu/vitrine-config: the presentation video of a space's ordering
// link, one per space; it goes with its space.
//   GET ?espaceId=X            management: {videoUrl} ("" when none)
//   PUT {espaceId, videoUrl}   management: an http(s) address, or "" to
//                              remove the video; 200 {espaceId, videoUrl}
#include "core/database.h"
#include "core/recordbounds.h"
#include "espaces/espacestore.h"
#include "http/router.h"
#include "routes.h"

#include <QSqlQuery>
#include <QUrl>

namespace zelka::server {

// Named: the menu's route files are built as one unit.
namespace menuvitrine {

// Both limits count UTF-16 units, as QString::size() does, and are inclusive: an id of 64 passes,
// one of 65 is refused.
constexpr int kMaxEspaceId = 64;
constexpr int kMaxVideoUrl = 2000;

HttpResponse spaceNotFound() {
    return errorResponse(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Espace introuvable"));
}

// Gives the response to send back, or nullopt when the request may go on. Trimming only detects a
// blank id; the lookup gets the id as it was sent, together with the member's organization.
std::optional<HttpResponse> espaceRefusal(RequestContext &ctx, const QString &espaceId) {
    if (espaceId.trimmed().isEmpty() || espaceId.size() > kMaxEspaceId)
        return errors::validation(
            QStringLiteral("« espaceId » est requis (au plus %1 caractères)").arg(kMaxEspaceId));
    if (!espaces::find(ctx.services.db, ctx.member().organizationId, espaceId))
        return spaceNotFound();
    return std::nullopt;
}

HttpResponse getVitrine(RequestContext &ctx) {
    const QString espaceId = ctx.request.query.queryItemValue(QStringLiteral("espaceId"), QUrl::FullyDecoded);
    if (auto refusal = espaceRefusal(ctx, espaceId))
        return *refusal;
    QSqlQuery q = ctx.services.db.exec(
        QStringLiteral("SELECT video_url FROM menu_vitrines WHERE organization_id = ? AND espace_id = ?"),
        {ctx.member().organizationId, espaceId});
    // next() must run before value(), since the query starts ahead of its first row. A space with
    // no row answers with an empty string, just like one whose video was removed.
    return jsonResponse(200, QJsonObject{{"videoUrl", q.next() ? q.value(0).toString() : QString()}});
}

HttpResponse putVitrine(RequestContext &ctx) {
    const QJsonObject body = ctx.body();
    const QString espaceId = body.value("espaceId").toString();
    // Kept as a QJsonValue because toString() turns a missing key or a number into "", which would
    // otherwise pass for a request to remove the video.
    const QJsonValue video = body.value("videoUrl");
    const QString url = video.toString().trimmed();
    if (!video.isString() || url.size() > kMaxVideoUrl || (!url.isEmpty() && !bounds::isWebAddress(url)))
        return errors::validation(
            QStringLiteral("« videoUrl » doit être une adresse http(s) d'au plus %1 caractères, ou vide")
                .arg(kMaxVideoUrl));
    if (auto refusal = espaceRefusal(ctx, espaceId))
        return *refusal;
    // One statement creates or overwrites, so saving twice leaves a single row per space. Removing
    // the video stores an empty video_url and keeps the row. The address is written trimmed, as
    // the response shows it.
    ctx.services.db.exec(
        QStringLiteral("INSERT INTO menu_vitrines (organization_id, espace_id, video_url, updated_at)"
                       " VALUES (?, ?, ?, ?) ON CONFLICT(espace_id) DO UPDATE SET"
                       " video_url = excluded.video_url, updated_at = excluded.updated_at"),
        {ctx.member().organizationId, espaceId, url, nowMs()});
    return jsonResponse(200, QJsonObject{{"espaceId", espaceId}, {"videoUrl", url}});
}

} // namespace menuvitrine

void registerMenuVitrineRoutes(Router &router) {
    using namespace menuvitrine;
    RouteOptions management;
    management.access = Access::management();
    router.add(QStringLiteral("GET"), QStringLiteral("/vovad/menu/vitrine-config"), getVitrine, management);
    router.add(QStringLiteral("PUT"), QStringLiteral("/vovad/menu/vitrine-config"), putVitrine, management);
}

} // namespace zelka::server
