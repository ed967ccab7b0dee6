// The academy's guides, the same for every organisation.
//   GET /blog/posts/list?type=guide&site=event&limit=N   every member:
//       {items: [{slug, title, excerpt, category, readingMinutes}], total}
//       type "guide" and site "event" when given, limit 1 to 50 (50 when absent)
//   GET /blog/posts/guide/{slug}?site=event               every member:
//       {slug, title, excerpt, category, readingMinutes, contentHtml}; 404 for an unknown slug
#include "academie/blogguides.h"
#include "http/router.h"
#include "routes.h"

#include <QJsonArray>

namespace zelka::server {

namespace {

constexpr int kMaxLimit = 50;

QJsonObject summaryOf(const blog::Guide &guide) {
    return {{"slug", guide.slug},
            {"title", guide.title},
            {"excerpt", guide.excerpt},
            {"category", guide.category},
            {"readingMinutes", guide.readingMinutes}};
}

// Only this app's site and its guides are published here: anything else
// asked for is a mistake of the caller, not an empty list.
std::optional<HttpResponse> refusedSite(const QUrlQuery &query) {
    if (query.hasQueryItem(QStringLiteral("site")) && query.queryItemValue(QStringLiteral("site")) != u"event")
        return errors::validation(QStringLiteral("« site » inconnu : seul « event » est publié ici."));
    return std::nullopt;
}

HttpResponse listPosts(RequestContext &ctx) {
    const QUrlQuery &query = ctx.request.query;
    if (auto refused = refusedSite(query))
        return *refused;
    if (query.hasQueryItem(QStringLiteral("type")) && query.queryItemValue(QStringLiteral("type")) != u"guide")
        return errors::validation(QStringLiteral("« type » inconnu : seuls les guides sont publiés."));
    int limit = kMaxLimit;
    if (query.hasQueryItem(QStringLiteral("limit"))) {
        bool ok = false;
        limit = query.queryItemValue(QStringLiteral("limit")).toInt(&ok);
        if (!ok || limit < 1 || limit > kMaxLimit)
            return errors::validation(QStringLiteral("« limit » doit être un entier de 1 à 50."));
    }
    QJsonArray items;
    for (const blog::Guide &guide : blog::guides()) {
        if (items.size() >= limit)
            break;
        items.append(summaryOf(guide));
    }
    return jsonResponse(200, QJsonObject{{"items", items}, {"total", int(blog::guides().size())}});
}

HttpResponse showGuide(RequestContext &ctx) {
    if (auto refused = refusedSite(ctx.request.query))
        return *refused;
    const blog::Guide *guide = blog::findGuide(ctx.param(QStringLiteral("slug")));
    if (!guide)
        return errorResponse(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Guide introuvable"));
    QJsonObject out = summaryOf(*guide);
    out.insert("contentHtml", guide->contentHtml);
    return jsonResponse(200, out);
}

} // namespace

void registerBlogRoutes(Router &router) {
    router.add(QStringLiteral("GET"), QStringLiteral("/blog/posts/list"), listPosts);
    router.add(QStringLiteral("GET"), QStringLiteral("/blog/posts/guide/{slug}"), showGuide);
}

} // namespace zelka::server
