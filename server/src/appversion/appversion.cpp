/*
 * Answers the update check from the server's configuration alone, without a bearer or the
 * database.
 */
#include "appversion/appversion.h"

#include "http/router.h"
#include "routes.h"

#include <QUrl>

namespace zelka::server {

// Strict parsing rejects malformed addresses instead of repairing them.
bool isServableDownloadUrl(const QString &text) {
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && url.scheme() == u"https" && !url.host().isEmpty();
}

// "forced" compares build numbers: with latest 12, a minimum of 12 gives true and a minimum of 10
// gives false.
QJsonObject appVersionRecord(const ServerConfig &config) {
    return QJsonObject{
        {"app", "event"},
        {"latestName", config.appVersionName},
        {"latestCode", config.appBuildNumber},
        {"minCode", config.appMinBuildNumber},
        {"forced", config.appMinBuildNumber >= config.appBuildNumber},
        {"notes", config.appNotes},
        {"downloads", QJsonObject{{"linux", config.appDownloadUrl}}},
        {"macUrl", config.appDownloadUrl},
    };
}

namespace {

// Leaving out "app" means "event"; any other name gets a 404.
HttpResponse currentVersion(RequestContext &ctx) {
    const QString app = ctx.request.query.queryItemValue(QStringLiteral("app"));
    if (!app.isEmpty() && app != u"event")
        return errorResponse(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Application inconnue"));
    return jsonResponse(200, appVersionRecord(ctx.services.config));
}

} // namespace

void registerAppVersionRoutes(Router &router) {
    RouteOptions open;
    open.requiresAuth = false;
    router.add(QStringLiteral("GET"), QStringLiteral("/app-version"), currentVersion, open);
}

} // namespace zelka::server
