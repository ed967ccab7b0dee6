// The current desktop release, as the app's update check reads it from
// GET /api/v1/app-version?app=event (no bearer). The values are settings of
// this server (--app-version, --app-build, --app-min-build,
// --app-download-url, --app-notes).
#pragma once

#include "serverconfig.h"

#include <QJsonObject>
#include <QString>

namespace zelka::server {

// Only https addresses are ever offered for download: an update fetched in
// clear could be swapped on the way.
bool isServableDownloadUrl(const QString &url);

// {"app", "latestName", "latestCode", "minCode", "forced", "notes",
//  "downloads": {"linux": url}, "macUrl": url}. The app reads the desktop
// download under "macUrl" whatever the desktop system is; "forced" says every
// older build must update.
QJsonObject appVersionRecord(const ServerConfig &config);

} // namespace zelka::server
