// /vovad/espaces: the organisation's spaces, of two channels: "app" for a
// space run in the app, "zelka" for a listing on the marketplace.
//   GET    /vovad/espaces        every member: the records
//   POST   /vovad/espaces        management: {nom, canal?, photos?: [data URL], tarifs?, ...} -> 201
//   GET    /vovad/espaces/{id}   every member: the record, 404 for another organisation's
//   PUT    /vovad/espaces/{id}   management: the given keys replace the stored ones -> 200
//   PATCH  /vovad/espaces/{id}   the same as PUT
//   DELETE /vovad/espaces/{id}   management -> 200 {}; 409 while reservations to come, a menu,
//                                its unpaid orders or open booking links name it
// The photos, tariffs, equipment and calendar live under the same path
// (espace_item_routes.cpp, espace_calendar_routes.cpp).
#include "core/crypto.h"
#include "core/imagestore.h"
#include "core/recordbounds.h"
#include "core/recordfields.h"
#include "espaces/espaceroutes.h"
#include "espaces/espacerules.h"
#include "espaces/espacestore.h"
#include "http/router.h"
#include "http/slicedread.h"
#include "http/workpool.h"
#include "routes.h"
#include "serverconfig.h"

#include <QJsonArray>
#include <QSqlQuery>

#include <numeric>

namespace zelka::server {

namespace espaces {

namespace {

// Kept by the server: a client's copy of these is ignored.
const QStringList &serverKeys() {
    static const QStringList keys{"id", "createdAt", "_count"};
    return keys;
}

// Changed through their own paths only, so that every photo, tariff and item
// is checked and gets its id.
const QStringList &listKeys() {
    static const QStringList keys{"photos", "tarifs", "equipements"};
    return keys;
}

const QString kUploadsPrefix = QStringLiteral("/uploads/");

// A cancelled booking no longer occupies the space.
bool occupies(const QVariant &statut) {
    return !records::isCancelled(QJsonObject{{"statut", statut.toString()}});
}

int reservationCount(Database &db, const QString &organizationId, const QString &espaceId) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT statut FROM reservations WHERE organization_id = ?"
                                         " AND json_extract(data, '$.espaceId') = ?"),
                          {organizationId, espaceId});
    int count = 0;
    while (q.next())
        count += occupies(q.value(0)) ? 1 : 0;
    return count;
}

QJsonObject withoutKeys(QJsonObject body, const QStringList &keys) {
    for (const QString &key : keys)
        body.remove(key);
    return body;
}

// The defaults the app assumes for a space that does not say.
QJsonObject withDefaults(QJsonObject record) {
    const QList<QPair<QString, QJsonValue>> defaults{
        {"canal", kCanalApp},          {"visibleSurZelka", false},    {"acomptePourcentage", 50},
        {"delaiAnnulationHeures", 48}, {"cautionMontant", 0},         {"photos", QJsonArray()},
        {"tarifs", QJsonArray()},      {"equipements", QJsonArray()},
    };
    for (const auto &[key, value] : defaults) {
        if (!record.contains(key))
            record.insert(key, value);
    }
    return record;
}

struct ListResult {
    QJsonArray items;
    QString problem;
};

ListResult normalisedList(const QJsonObject &body, const QString &key,
                          std::optional<QString> (*normalise)(QJsonObject &)) {
    if (!body.contains(key))
        return {};
    if (!body.value(key).isArray())
        return {{}, QStringLiteral("« %1 » doit être une liste").arg(key)};
    ListResult result;
    const QJsonArray items = body.value(key).toArray();
    for (qsizetype i = 0; i < items.size(); ++i) {
        QJsonObject item = items[i].toObject();
        if (!items[i].isObject())
            return {{}, QStringLiteral("« %1 » n° %2 : objet attendu").arg(key).arg(i + 1)};
        if (auto problem = normalise(item))
            return {{}, QStringLiteral("« %1 » n° %2 : %3").arg(key).arg(i + 1).arg(*problem)};
        item.insert("id", crypto::newId());
        result.items.append(item);
    }
    return result;
}

std::optional<QString> checkCreation(QJsonObject &body) {
    if (auto problem = fieldProblem(body))
        return problem;
    if (!body.value("nom").isString())
        return QStringLiteral("Le nom de l'espace est requis");
    return std::nullopt;
}

// Read a slice at a time with the reservations that occupy each space, and
// shaped on a worker thread: an organisation's spaces never hold the others.
QFuture<HttpResponse> listEspaces(RequestContext &ctx) {
    const QString org = ctx.member().organizationId;
    const QString origin = ctx.services.origin;
    const QList<SliceQuery> queries{
        {QStringLiteral("espaces"), QStringLiteral("data"), QStringLiteral("organization_id = ?"), {org}},
        {QStringLiteral("reservations"),
         QStringLiteral("json_extract(data, '$.espaceId'), statut"),
         QStringLiteral("organization_id = ?"),
         {org}}};
    return answerFromRows(ctx.services.db, ctx.services.loop, queries, [origin](const QList<Rows> &rows) {
        QHash<QString, int> occupied;
        for (const QVariantList &reservation : rows.value(1)) {
            if (occupies(reservation.value(1)))
                ++occupied[reservation.value(0).toString()];
        }
        QJsonArray out;
        for (const QJsonValue &value : objectsOf(rows.value(0))) {
            const QJsonObject record = value.toObject();
            out.append(presented(origin, record, occupied.value(record.value("id").toString())));
        }
        return jsonResponse(200, out);
    });
}

HttpResponse getEspace(RequestContext &ctx) {
    const auto record = spaceOf(ctx);
    return record ? jsonResponse(200, present(ctx, *record)) : errors::resourceNotFound();
}

// The space stored with the photos a worker stored for it; a refusal takes
// them back from the store.
HttpResponse storeSpace(Services &services, const Caller &caller, QJsonObject record,
                        const StoredPhotos &photos) {
    if (photos.refused >= 0)
        return errors::validation(
            QStringLiteral("Photo n° %1 : %2").arg(photos.refused + 1).arg(photos.problem));
    if (photos.writeFailed)
        return errors::internal();
    const QString org = caller.organizationId;
    const auto refuse = [&](const HttpResponse &refusal) {
        services.images->remove(photos.names);
        return refusal;
    };
    if (auto refused = photoQuotaRefusal(*services.images, org, int(photos.names.size()), photos.bytes()))
        return refuse(*refused);
    QJsonArray photoObjects;
    for (const QString &name : photos.names)
        photoObjects.append(photoObject(name, QJsonValue()));
    electMainPhoto(photoObjects);
    record.insert("photos", photoObjects);
    if (record.value("visibleSurZelka").toBool()) {
        if (auto problem = publicationProblem(record))
            return refuse(errors::validation(*problem));
    }
    if (auto problem = bounds::recordProblem(record))
        return refuse(errors::validation(*problem));
    recordInQuota(*services.images, org, photos);
    const QJsonObject created = insert(services.db, org, caller.accountId, record);
    return jsonResponse(201, present(services, org, created));
}

// The photos are decoded and encoded anew on a worker; the space is stored
// once they are.
Offload createEspace(RequestContext &ctx) {
    QJsonObject body = ctx.body();
    if (auto problem = checkCreation(body))
        return Offload::answer(errors::validation(*problem));
    QJsonObject record = withDefaults(withoutKeys(body, serverKeys() + listKeys()));
    record.insert("nom", body.value("nom").toString().trimmed());
    const ListResult tarifs = normalisedList(body, "tarifs", normaliseTarif);
    const ListResult equipements = normalisedList(body, "equipements", normaliseEquipement);
    for (const QString &problem : {tarifs.problem, equipements.problem}) {
        if (!problem.isEmpty())
            return Offload::answer(errors::validation(problem));
    }
    record.insert("tarifs", tarifs.items);
    record.insert("equipements", equipements.items);
    const QJsonValue photos = body.value("photos");
    if (!photos.isUndefined() && !photos.isArray())
        return Offload::answer(
            errors::validation(QStringLiteral("« photos » doit être une liste de data URL")));
    const QJsonArray dataUrls = photos.toArray();
    if (dataUrls.size() > photoLimit(record))
        return Offload::answer(errors::validation(photoLimitMessage(record)));

    Services *services = &ctx.services;
    const Caller caller = ctx.member();
    if (dataUrls.isEmpty())
        return Offload::at(
            [services, caller, record]() { return storeSpace(*services, caller, record, {}); });
    if (auto refused = photoQuotaRefusal(*services->images, caller.organizationId, int(dataUrls.size()), 0))
        return Offload::answer(*refused);
    const qint64 maxBytes = services->config.maxImageBytes;
    // The worker touches the image store alone; the rest waits for the event loop.
    ImageStore *store = services->images;
    auto work = services->imageWork->tryRun([dataUrls, maxBytes, store, services, caller,
                                             record]() -> FinishStep {
        const StoredPhotos stored = storePhotos(dataUrls, maxBytes, store);
        return [services, caller, record, stored]() { return storeSpace(*services, caller, record, stored); };
    });
    if (!work)
        return Offload::answer(WorkPool::busy());
    return Offload::later(*work);
}

std::optional<QString> checkUpdate(const QJsonObject &stored, QJsonObject &body) {
    for (const QString &key : listKeys()) {
        if (body.contains(key))
            return QStringLiteral("« %1 » se modifie par /vovad/espaces/<id>/%1").arg(key);
    }
    if (auto problem = fieldProblem(body))
        return problem;
    if (body.contains("canal") && body.value("canal") != stored.value("canal"))
        return QStringLiteral("Le canal d'un espace ne change pas après sa création");
    return std::nullopt;
}

// The app sends only what changes (a listing's visibility, say), so the given
// keys replace the stored ones and the others stay.
HttpResponse updateEspace(RequestContext &ctx) {
    auto record = spaceOf(ctx);
    if (!record)
        return errors::resourceNotFound();
    QJsonObject body = withoutKeys(ctx.body(), serverKeys());
    if (auto problem = checkUpdate(*record, body))
        return errors::validation(*problem);
    for (auto it = body.begin(); it != body.end(); ++it)
        record->insert(it.key(), it.key() == u"nom" ? QJsonValue(it->toString().trimmed()) : *it);
    if (record->value("visibleSurZelka").toBool()) {
        if (auto problem = publicationProblem(*record))
            return errors::validation(*problem);
    }
    if (auto problem = bounds::recordProblem(*record))
        return errors::validation(*problem);
    save(ctx.services.db, ctx.member().organizationId, *record);
    return jsonResponse(200, present(ctx, *record));
}

// Refused while anything still names the space and would be left open
// without it; whatever client asks, the records stay whole.
HttpResponse deleteEspace(RequestContext &ctx) {
    const QString org = ctx.member().organizationId;
    const QString id = ctx.param("id");
    if (!find(ctx.services.db, org, id))
        return errors::resourceNotFound();
    if (const auto refusal = deletionRefusal(attachesOf(ctx.services.db, org, id, nowMs())))
        return errorResponse(409, QStringLiteral("CONFLICT"), *refusal);
    if (!remove(ctx.services.db, org, id))
        return errors::resourceNotFound();
    return jsonResponse(200, QJsonObject());
}

} // namespace

std::optional<QJsonObject> spaceOf(RequestContext &ctx) {
    return find(ctx.services.db, ctx.member().organizationId, ctx.param("id"));
}

QJsonObject presentPhoto(const QString &origin, QJsonObject photo) {
    const QString url = photo.value("url").toString();
    if (url.startsWith(kUploadsPrefix))
        photo.insert("url", origin + url);
    return photo;
}

QJsonObject presented(const QString &origin, QJsonObject record, int reservations) {
    QJsonArray photos;
    for (const QJsonValue &photo : record.value("photos").toArray())
        photos.append(presentPhoto(origin, photo.toObject()));
    record.insert("photos", photos);
    record.insert("_count", QJsonObject{{"reservations", reservations}});
    return record;
}

QJsonObject present(Services &services, const QString &organizationId, QJsonObject record) {
    const int reservations = reservationCount(services.db, organizationId, record.value("id").toString());
    return presented(services.origin, std::move(record), reservations);
}

QJsonObject present(RequestContext &ctx, QJsonObject record) {
    return present(ctx.services, ctx.member().organizationId, std::move(record));
}

qint64 StoredPhotos::bytes() const {
    return std::accumulate(sizes.begin(), sizes.end(), qint64(0));
}

StoredPhotos storePhotos(const QJsonArray &dataUrls, qint64 maxBytes, ImageStore *store) {
    StoredPhotos stored;
    // Every photo is checked before any is stored, so a refused one leaves nothing behind.
    QList<DecodedPhoto> decoded;
    for (qsizetype i = 0; i < dataUrls.size(); ++i) {
        PhotoDecoding decoding = decodePhotoDataUrl(dataUrls[i], maxBytes);
        if (!decoding.photo) {
            stored.refused = int(i);
            stored.problem = decoding.problem;
            return stored;
        }
        decoded.append(*decoding.photo);
    }
    for (const DecodedPhoto &photo : decoded) {
        const QString name = store->write(photo.bytes, photo.info);
        if (name.isEmpty()) {
            store->remove(stored.names);
            return StoredPhotos{{}, {}, -1, QString(), true};
        }
        stored.names.append(name);
        stored.sizes.append(photo.bytes.size());
    }
    return stored;
}

namespace {
QString quotaOwner(const QString &organizationId) {
    return QStringLiteral("organization:") + organizationId;
}
} // namespace

std::optional<HttpResponse> photoQuotaRefusal(ImageStore &images, const QString &organizationId, int count,
                                              qint64 bytes) {
    const auto wait = images.quota().exceededBy(quotaOwner(organizationId), count, bytes);
    if (!wait || count == 0)
        return std::nullopt;
    HttpResponse r = errorResponse(
        429, QStringLiteral("IMAGE_QUOTA_EXCEEDED"),
        QStringLiteral("Quota de photos atteint pour votre organisation : réessayez plus tard"));
    r.addHeader("Retry-After", QByteArray::number(*wait));
    return r;
}

void recordInQuota(ImageStore &images, const QString &organizationId, const StoredPhotos &photos) {
    for (const qint64 size : photos.sizes)
        images.quota().record(quotaOwner(organizationId), size);
}

// The stored address is relative: the server's port may change between runs
// while the database stays.
QJsonObject photoObject(const QString &name, const QJsonValue &caption) {
    QJsonObject object{{"id", crypto::newId()}, {"url", kUploadsPrefix + name}, {"estPrincipale", false}};
    if (caption.isString() && !caption.toString().trimmed().isEmpty())
        object.insert("caption", caption.toString().trimmed());
    return object;
}

void electMainPhoto(QJsonArray &photos) {
    const bool hasMain = std::any_of(photos.begin(), photos.end(), [](const QJsonValue &p) {
        return p.toObject().value("estPrincipale").toBool();
    });
    if (hasMain || photos.isEmpty())
        return;
    QJsonObject first = photos.first().toObject();
    first.insert("estPrincipale", true);
    photos.replace(0, first);
}

} // namespace espaces

void registerEspaceRoutes(Router &router) {
    using namespace espaces;
    RouteOptions management;
    management.access = Access::management();
    router.addDeferred(QStringLiteral("GET"), QStringLiteral("/vovad/espaces"), listEspaces);
    RouteOptions withPhotos = management; // the creation may carry photos as data URLs
    withPhotos.carriesPhoto = true;
    router.addOffloaded(QStringLiteral("POST"), QStringLiteral("/vovad/espaces"), createEspace, withPhotos);
    router.add(QStringLiteral("GET"), QStringLiteral("/vovad/espaces/{id}"), getEspace);
    router.add(QStringLiteral("PUT"), QStringLiteral("/vovad/espaces/{id}"), updateEspace, management);
    router.add(QStringLiteral("PATCH"), QStringLiteral("/vovad/espaces/{id}"), updateEspace, management);
    router.add(QStringLiteral("DELETE"), QStringLiteral("/vovad/espaces/{id}"), deleteEspace, management);
    registerItemRoutes(router);
    registerCalendarRoutes(router);
}

} // namespace zelka::server
