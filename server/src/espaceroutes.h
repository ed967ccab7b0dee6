// What the route files of the spaces share: finding the caller's space,
// shaping a record the way the app reads it, storing photos.
#pragma once

#include "espacerules.h"
#include "router.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace zelka::server::espaces {

// The caller's space named by the {id} of the path. Another organisation's
// space reads as missing, so ids cannot be probed across organisations.
std::optional<QJsonObject> spaceOf(RequestContext &ctx);

// The record as the app reads it: photo addresses on this server's origin
// and "_count" filled in.
QJsonObject present(RequestContext &ctx, QJsonObject record);
QJsonObject presentPhoto(RequestContext &ctx, QJsonObject photo);

// Keeps the photo's bytes in the image store and returns its photo object;
// nothing when the store cannot write.
std::optional<QJsonObject> savePhoto(RequestContext &ctx, const DecodedPhoto &photo,
                                     const QJsonValue &caption);

// 429 when storing these photos would take the caller's organisation over
// its image quota; nothing when they may be stored.
std::optional<HttpResponse> photoQuotaRefusal(RequestContext &ctx, const QList<DecodedPhoto> &photos);

// The first photo is the main one whenever none is marked.
void electMainPhoto(QJsonArray &photos);

void registerItemRoutes(Router &router);     // espace_item_routes.cpp
void registerCalendarRoutes(Router &router); // espace_calendar_routes.cpp

} // namespace zelka::server::espaces
