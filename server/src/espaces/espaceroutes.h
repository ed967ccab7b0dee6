// What the route files of the spaces share: finding the caller's space,
// shaping a record the way the app reads it, storing photos.
#pragma once

#include "espaces/espacerules.h"
#include "http/router.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace zelka::server::espaces {

// The caller's space named by the {id} of the path. Another organisation's
// space reads as missing, so ids cannot be probed across organisations.
std::optional<QJsonObject> spaceOf(RequestContext &ctx);

// The record as the app reads it: photo addresses on this server's origin
// and "_count" filled in (the reservations that occupy it).
QJsonObject present(Services &services, const QString &organizationId, QJsonObject record);
QJsonObject present(RequestContext &ctx, QJsonObject record);
// The same from what was read beforehand, on any thread.
QJsonObject presented(const QString &origin, QJsonObject record, int reservations);
QJsonObject presentPhoto(const QString &origin, QJsonObject photo);

// Photos sent as data URLs, as a worker makes them: each decoded, checked,
// encoded anew and written to the image store, or none of them when one is
// refused. Runs on a worker thread.
struct StoredPhotos {
    QStringList names;   // in the store, in the order sent
    QList<qint64> sizes; // their bytes
    int refused = -1;    // the index of the photo refused, with its problem
    QString problem;
    bool writeFailed = false; // the store could not write
    qint64 bytes() const;
};
StoredPhotos storePhotos(const QJsonArray &dataUrls, qint64 maxBytes, ImageStore *store);

// The photo object a record keeps for an image of the store.
QJsonObject photoObject(const QString &name, const QJsonValue &caption);

// 429 when count more photos of that many bytes would take the organisation
// over its image quota; nothing when they may be stored.
std::optional<HttpResponse> photoQuotaRefusal(ImageStore &images, const QString &organizationId, int count,
                                              qint64 bytes);
// Counts stored photos in the organisation's quota, once they are kept.
void recordInQuota(ImageStore &images, const QString &organizationId, const StoredPhotos &photos);

// The first photo is the main one whenever none is marked.
void electMainPhoto(QJsonArray &photos);

void registerItemRoutes(Router &router);     // espace_item_routes.cpp
void registerCalendarRoutes(Router &router); // espace_calendar_routes.cpp

} // namespace zelka::server::espaces
