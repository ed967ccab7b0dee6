// What a space holds, each list under the space's path:
//   GET    /vovad/espaces/{id}/photos                  every member: the photo objects
//   POST   /vovad/espaces/{id}/photos                  management: {image: data URL, caption?} -> 201 the
//   space DELETE /vovad/espaces/{id}/photos/{itemId}         management -> 200 the space GET
//   /vovad/espaces/{id}/tarifs                  every member POST   /vovad/espaces/{id}/tarifs management:
//   {libelle, type, prixBase, ...} -> 201 the tariff DELETE /vovad/espaces/{id}/tarifs/{itemId} management ->
//   200 the space GET    /vovad/espaces/{id}/equipements             every member POST
//   /vovad/espaces/{id}/equipements             management: {nom, categorie, quantiteTotale, marque?} DELETE
//   /vovad/espaces/{id}/equipements/{itemId}    management -> 200 the space
#include "core/crypto.h"
#include "core/recordbounds.h"
#include "espaces/espaceroutes.h"
#include "espaces/espacerules.h"
#include "espaces/espacestore.h"
#include "http/router.h"
#include "http/workpool.h"
#include "serverconfig.h"

namespace zelka::server::espaces {

namespace {

using Normaliser = std::optional<QString> (*)(QJsonObject &);

HttpResponse listPhotos(RequestContext &ctx) {
    const auto record = spaceOf(ctx);
    if (!record)
        return errors::resourceNotFound();
    QJsonArray photos;
    for (const QJsonValue &photo : record->value("photos").toArray())
        photos.append(presentPhoto(ctx.services.origin, photo.toObject()));
    return jsonResponse(200, photos);
}

// The photo a worker stored, added to the space as it stands now: the space
// may have gone, or filled up, while the photo was being decoded. A refusal
// takes the photo back from the store.
HttpResponse attachPhoto(Services &services, const Caller &caller, const QString &spaceId,
                         const StoredPhotos &stored, const QJsonValue &caption) {
    if (stored.refused >= 0)
        return errors::validation(stored.problem);
    if (stored.writeFailed)
        return errors::internal();
    const QString org = caller.organizationId;
    const auto refuse = [&](const HttpResponse &refusal) {
        services.images->remove(stored.names);
        return refusal;
    };
    auto record = find(services.db, org, spaceId);
    if (!record)
        return refuse(errors::resourceNotFound());
    QJsonArray photos = record->value("photos").toArray();
    if (photos.size() >= photoLimit(*record))
        return refuse(errors::validation(photoLimitMessage(*record)));
    if (auto refused = photoQuotaRefusal(*services.images, org, 1, stored.bytes()))
        return refuse(*refused);
    photos.append(photoObject(stored.names.value(0), caption));
    electMainPhoto(photos);
    record->insert("photos", photos);
    if (auto problem = bounds::recordProblem(*record))
        return refuse(errors::validation(*problem));
    recordInQuota(*services.images, org, stored);
    save(services.db, org, *record);
    return jsonResponse(201, present(services, org, *record));
}

// The limit is checked against what is stored, whatever the app counted,
// before the photo is decoded on a worker, and again after.
Offload addPhoto(RequestContext &ctx) {
    const auto record = spaceOf(ctx);
    if (!record)
        return Offload::answer(errors::resourceNotFound());
    if (record->value("photos").toArray().size() >= photoLimit(*record))
        return Offload::answer(errors::validation(photoLimitMessage(*record)));
    Services *services = &ctx.services;
    const Caller caller = ctx.member();
    if (auto refused = photoQuotaRefusal(*services->images, caller.organizationId, 1, 0))
        return Offload::answer(*refused);
    const QJsonValue image = ctx.body().value("image");
    const QJsonValue caption = ctx.body().value("caption");
    const QString spaceId = ctx.param("id");
    const qint64 maxBytes = services->config.maxImageBytes;
    // The worker touches the image store alone; the rest waits for the event loop.
    ImageStore *store = services->images;
    auto work = services->imageWork->tryRun([=]() -> FinishStep {
        const StoredPhotos stored = storePhotos(QJsonArray{image}, maxBytes, store);
        return [=]() { return attachPhoto(*services, caller, spaceId, stored, caption); };
    });
    if (!work)
        return Offload::answer(WorkPool::busy());
    return Offload::later(*work);
}

HttpResponse listItems(RequestContext &ctx, const QString &key) {
    const auto record = spaceOf(ctx);
    return record ? jsonResponse(200, record->value(key).toArray()) : errors::resourceNotFound();
}

HttpResponse addItem(RequestContext &ctx, const QString &key, Normaliser normalise) {
    auto record = spaceOf(ctx);
    if (!record)
        return errors::resourceNotFound();
    QJsonObject item = ctx.body();
    if (auto problem = normalise(item))
        return errors::validation(*problem);
    item.insert("id", crypto::newId());
    QJsonArray items = record->value(key).toArray();
    items.append(item);
    record->insert(key, items);
    // Each item makes the space's record longer: it stays a record any list can carry.
    if (auto problem = bounds::recordProblem(*record))
        return errors::validation(*problem);
    save(ctx.services.db, ctx.member().organizationId, *record);
    return jsonResponse(201, item);
}

// A removed main photo hands the star to the next one.
HttpResponse removeItem(RequestContext &ctx, const QString &key) {
    auto record = spaceOf(ctx);
    if (!record)
        return errors::resourceNotFound();
    QJsonArray items = record->value(key).toArray();
    const auto it = std::find_if(items.begin(), items.end(), [&](const QJsonValue &v) {
        return v.toObject().value("id").toString() == ctx.param("itemId");
    });
    if (it == items.end())
        return errors::resourceNotFound();
    items.erase(it);
    if (key == u"photos")
        electMainPhoto(items);
    record->insert(key, items);
    save(ctx.services.db, ctx.member().organizationId, *record);
    return jsonResponse(200, present(ctx, *record));
}

} // namespace

void registerItemRoutes(Router &router) {
    RouteOptions management;
    management.access = Access::management();
    const QString base = QStringLiteral("/vovad/espaces/{id}/");
    router.add(QStringLiteral("GET"), base + QLatin1String("photos"), listPhotos);
    RouteOptions onePhoto = management;
    onePhoto.carriesPhoto = true;
    router.addOffloaded(QStringLiteral("POST"), base + QLatin1String("photos"), addPhoto, onePhoto);
    const QList<QPair<QString, Normaliser>> lists{{"tarifs", normaliseTarif},
                                                  {"equipements", normaliseEquipement}};
    for (const QPair<QString, Normaliser> &list : lists) {
        // Named copies: clang 14 (the fuzzing build) cannot capture the
        // names of a structured binding.
        const QString key = list.first;
        const Normaliser normalise = list.second;
        router.add(QStringLiteral("GET"), base + key,
                   [key](RequestContext &ctx) { return listItems(ctx, key); });
        router.add(
            QStringLiteral("POST"), base + key,
            [key, normalise](RequestContext &ctx) { return addItem(ctx, key, normalise); }, management);
    }
    for (const QString key : {"photos", "tarifs", "equipements"}) {
        router.add(
            QStringLiteral("DELETE"), base + key + QLatin1String("/{itemId}"),
            [key](RequestContext &ctx) { return removeItem(ctx, key); }, management);
    }
}

} // namespace zelka::server::espaces
