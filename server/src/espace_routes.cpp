// /vovad/espaces: the organisation's spaces, of two channels: "app" for a
// space run in the app, "zelka" for a listing on the marketplace.
//   GET    /vovad/espaces        every member: the records
//   POST   /vovad/espaces        management: {nom, canal?, photos?: [data URL], tarifs?, ...} -> 201
//   GET    /vovad/espaces/{id}   every member: the record, 404 for another organisation's
//   PUT    /vovad/espaces/{id}   management: the given keys replace the stored ones -> 200
//   PATCH  /vovad/espaces/{id}   the same as PUT
//   DELETE /vovad/espaces/{id}   management -> 200 {}
// The photos, tariffs, equipment and calendar live under the same path
// (espace_item_routes.cpp, espace_calendar_routes.cpp).
#include "crypto.h"
#include "dashboard.h"
#include "espaceroutes.h"
#include "espacerules.h"
#include "espacestore.h"
#include "imagestore.h"
#include "recordbounds.h"
#include "router.h"
#include "routes.h"
#include "serverconfig.h"

#include <QJsonArray>

namespace zelka::server {

namespace espaces {

namespace {

// Kept by the server: a client's copy of these is ignored.
const QStringList &serverKeys() {
    // "_count" is worked out by present() on each read, so a value sent by a client would go stale
    // as soon as it was stored.
    static const QStringList keys{"id", "createdAt", "_count"};
    return keys;
}

// Changed through their own paths only, so that every photo, tariff and item
// is checked and gets its id.
const QStringList &listKeys() {
    // createEspace validates these lists separately and puts the results back into the record;
    // checkUpdate refuses a body that holds one of them.
    static const QStringList keys{"photos", "tarifs", "equipements"};
    return keys;
}

// savePhoto writes this prefix into the stored address and presentPhoto tests for it. Changing it
// would leave already stored photos without the server's origin in their address.
const QString kUploadsPrefix = QStringLiteral("/uploads/");

// Runs one reservationsOf lookup per call, so listing 20 spaces makes 20 of them.
int reservationCount(RequestContext &ctx, const QString &espaceId) {
    const auto reservations = reservationsOf(ctx.services.db, ctx.member().organizationId, espaceId);
    // A cancelled booking no longer occupies the space.
    return int(std::count_if(reservations.begin(), reservations.end(),
                             [](const QJsonObject &r) { return !dashboard::isCancelled(r); }));
}

// Works on its own copy: createEspace still reads the lists from the body after stripping them
// here.
QJsonObject withoutKeys(QJsonObject body, const QStringList &keys) {
    for (const QString &key : keys)
        body.remove(key);
    return body;
}

// The defaults the app assumes for a space that does not say.
QJsonObject withDefaults(QJsonObject record) {
    // Applied by key presence, not by value: a space sent with "acomptePourcentage": 0 keeps 0,
    // while one without the key gets 50.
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

// An empty problem means success, and then empty items stand for an absent key or an empty list.
struct ListResult {
    QJsonArray items;
    QString problem;
};

// Runs the given rule on each item, which may rewrite it in place, and stops at the first refusal.
// Messages count from 1, so a fault in items[0] is reported as n° 1.
ListResult normalisedList(const QJsonObject &body, const QString &key,
                          std::optional<QString> (*normalise)(QJsonObject &)) {
    // An absent key is fine, but an explicit null counts as present and is refused as not being a
    // list.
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
        // Set after normalising, so it replaces an id the client may have sent.
        item.insert("id", crypto::newId());
        result.items.append(item);
    }
    return result;
}

// Holds decoded bytes in memory; nothing is written until savePhoto is called for each photo.
struct PhotosResult {
    QList<DecodedPhoto> photos;
    QString problem;
};

// Every photo is checked before any is stored, so a refused creation leaves
// nothing behind.
PhotosResult decodedPhotos(RequestContext &ctx, const QJsonObject &record, const QJsonValue &value) {
    // A missing key reads as undefined and means no photos. A JSON null is not undefined, so it
    // falls through to the list check and is refused.
    if (value.isUndefined())
        return {};
    if (!value.isArray())
        return {{}, QStringLiteral("« photos » doit être une liste de data URL")};
    const QJsonArray list = value.toArray();
    // Counted before decoding, so an oversized list costs no decoding work. The limit depends on
    // the record, which is why the caller passes one that already has its defaults.
    if (list.size() > photoLimit(record))
        return {{}, photoLimitMessage(record)};
    PhotosResult result;
    for (qsizetype i = 0; i < list.size(); ++i) {
        PhotoDecoding decoding = decodePhotoDataUrl(list[i], ctx.services.config.maxImageBytes);
        if (!decoding.photo)
            return {{}, QStringLiteral("Photo n° %1 : %2").arg(i + 1).arg(decoding.problem)};
        result.photos.append(*decoding.photo);
    }
    return result;
}

std::optional<QString> checkCreation(QJsonObject &body) {
    if (auto problem = fieldProblem(body))
        return problem;
    // This also catches a missing name, since an absent key does not read as a string.
    if (!body.value("nom").isString())
        return QStringLiteral("Le nom de l'espace est requis");
    return std::nullopt;
}

// Each record goes through present(), so the list and the single read give a space the same shape.
HttpResponse listEspaces(RequestContext &ctx) {
    QJsonArray out;
    for (const QJsonValue &record : list(ctx.services.db, ctx.member().organizationId))
        out.append(present(ctx, record.toObject()));
    return jsonResponse(200, out);
}

HttpResponse getEspace(RequestContext &ctx) {
    const auto record = spaceOf(ctx);
    return record ? jsonResponse(200, present(ctx, *record)) : errors::resourceNotFound();
}

// Validates the fields, builds the record, checks the lists and photos, asks the quota, stores the
// images, then inserts. The quota comes after decoding because it needs the real byte sizes.
HttpResponse createEspace(RequestContext &ctx) {
    QJsonObject body = ctx.body();
    if (auto problem = checkCreation(body))
        return errors::validation(*problem);
    // The lists are dropped here and replaced by empty arrays from the defaults; the checked
    // versions go in further down.
    QJsonObject record = withDefaults(withoutKeys(body, serverKeys() + listKeys()));
    record.insert("nom", body.value("nom").toString().trimmed());
    const ListResult tarifs = normalisedList(body, "tarifs", normaliseTarif);
    const ListResult equipements = normalisedList(body, "equipements", normaliseEquipement);
    const PhotosResult photos = decodedPhotos(ctx, record, body.value("photos"));
    // The three checks have already run; the first problem in this order is the one the client
    // sees.
    for (const QString &problem : {tarifs.problem, equipements.problem, photos.problem}) {
        if (!problem.isEmpty())
            return errors::validation(problem);
    }
    if (auto refused = photoQuotaRefusal(ctx, photos.photos))
        return *refused;
    QJsonArray photoObjects;
    for (const DecodedPhoto &photo : photos.photos) {
        const auto saved = savePhoto(ctx, photo, QJsonValue());
        if (!saved)
            return errors::internal();
        photoObjects.append(*saved);
    }
    // savePhoto marks each photo as not main, so a new space with photos gets its first one as
    // main.
    electMainPhoto(photoObjects);
    record.insert("photos", photoObjects);
    record.insert("tarifs", tarifs.items);
    record.insert("equipements", equipements.items);
    // Must follow the insertion of the three lists, so that the publication rules judge the
    // complete record and not the empty defaults.
    if (record.value("visibleSurZelka").toBool()) {
        if (auto problem = publicationProblem(record))
            return errors::validation(*problem);
    }
    if (auto problem = bounds::recordProblem(record))
        return errors::validation(*problem);
    // The answer is built from what insert returns, not from the local record, which has no id of
    // its own.
    const QJsonObject created =
        insert(ctx.services.db, ctx.member().organizationId, ctx.member().accountId, record);
    return jsonResponse(201, present(ctx, created));
}

// Lists are refused here with the path to use instead, whereas server keys were dropped silently
// before the call.
std::optional<QString> checkUpdate(const QJsonObject &stored, QJsonObject &body) {
    for (const QString &key : listKeys()) {
        // Both %1 marks take the same key: "photos" gives a message ending in
        // /vovad/espaces/<id>/photos.
        if (body.contains(key))
            return QStringLiteral("« %1 » se modifie par /vovad/espaces/<id>/%1").arg(key);
    }
    if (auto problem = fieldProblem(body))
        return problem;
    // Sending the stored value back is accepted: "app" over "app" passes, "zelka" over "app" is
    // refused.
    if (body.contains("canal") && body.value("canal") != stored.value("canal"))
        return QStringLiteral("Le canal d'un espace ne change pas après sa création");
    return std::nullopt;
}

// The app sends only what changes (a listing's visibility, say), so the given
// keys replace the stored ones and the others stay.
HttpResponse updateEspace(RequestContext &ctx) {
    // A copy of the stored record. The merge below changes this copy, so a refusal at any step
    // leaves the database as it was.
    auto record = spaceOf(ctx);
    if (!record)
        return errors::resourceNotFound();
    QJsonObject body = withoutKeys(ctx.body(), serverKeys());
    if (auto problem = checkUpdate(*record, body))
        return errors::validation(*problem);
    // Whole top-level values are replaced, with no merging inside them. A body of {"nom": " B "}
    // sets the name to "B" and leaves the other keys alone.
    for (auto it = body.begin(); it != body.end(); ++it)
        record->insert(it.key(), it.key() == u"nom" ? QJsonValue(it->toString().trimmed()) : *it);
    // Judged on the merged record: a body that just turns visibility on is checked against the
    // stored photos and tariffs, and an edit to a visible space must keep it publishable.
    if (record->value("visibleSurZelka").toBool()) {
        if (auto problem = publicationProblem(*record))
            return errors::validation(*problem);
    }
    if (auto problem = bounds::recordProblem(*record))
        return errors::validation(*problem);
    // Saved before present() runs, so the stored photo addresses stay relative and the computed
    // count is not written.
    save(ctx.services.db, ctx.member().organizationId, *record);
    return jsonResponse(200, present(ctx, *record));
}

HttpResponse deleteEspace(RequestContext &ctx) {
    // No lookup comes first: the result of remove decides between 404 and 200.
    if (!remove(ctx.services.db, ctx.member().organizationId, ctx.param("id")))
        return errors::resourceNotFound();
    return jsonResponse(200, QJsonObject());
}

} // namespace

std::optional<QJsonObject> spaceOf(RequestContext &ctx) {
    return find(ctx.services.db, ctx.member().organizationId, ctx.param("id"));
}

QJsonObject presentPhoto(RequestContext &ctx, QJsonObject photo) {
    const QString url = photo.value("url").toString();
    // The prefix starts with a slash and is joined straight to the origin. An address that does
    // not start with it is passed through unchanged.
    if (url.startsWith(kUploadsPrefix))
        photo.insert("url", ctx.services.origin + url);
    return photo;
}

// Takes the record by value and returns a version for the response. Do not save the result: it
// holds absolute addresses and a count that is true just for this moment.
QJsonObject present(RequestContext &ctx, QJsonObject record) {
    QJsonArray photos;
    for (const QJsonValue &photo : record.value("photos").toArray())
        photos.append(presentPhoto(ctx, photo.toObject()));
    record.insert("photos", photos);
    record.insert("_count",
                  QJsonObject{{"reservations", reservationCount(ctx, record.value("id").toString())}});
    return record;
}

namespace {
// The quota check and the save must name the same owner, so both take the key from here.
QString quotaOwner(const RequestContext &ctx) {
    return QStringLiteral("organization:") + ctx.member().organizationId;
}
} // namespace

// Asks for the whole batch at once: three photos of 2 MB are tested as 3 images and 6 MB, not one
// by one.
std::optional<HttpResponse> photoQuotaRefusal(RequestContext &ctx, const QList<DecodedPhoto> &photos) {
    qint64 bytes = 0;
    for (const DecodedPhoto &photo : photos)
        bytes += photo.bytes.size();
    const auto wait = ctx.services.images->quota().exceededBy(quotaOwner(ctx), int(photos.size()), bytes);
    // An empty batch is not refused, so an organisation over its quota can still create a space
    // without photos.
    if (!wait || photos.isEmpty())
        return std::nullopt;
    HttpResponse r = errorResponse(
        429, QStringLiteral("IMAGE_QUOTA_EXCEEDED"),
        QStringLiteral("Quota de photos atteint pour votre organisation : réessayez plus tard"));
    // HTTP reads a plain number in Retry-After as seconds.
    r.addHeader("Retry-After", QByteArray::number(*wait));
    return r;
}

// The stored address is relative: the server's port may change between runs
// while the database stays.
std::optional<QJsonObject> savePhoto(RequestContext &ctx, const DecodedPhoto &photo,
                                     const QJsonValue &caption) {
    const QString name = ctx.services.images->save(photo.bytes, photo.info, quotaOwner(ctx));
    // An empty name is the store's sign of failure; createEspace turns it into an internal error.
    if (name.isEmpty())
        return std::nullopt;
    QJsonObject object{{"id", crypto::newId()}, {"url", kUploadsPrefix + name}, {"estPrincipale", false}};
    // A null, non-text or blank caption leaves the key out instead of storing an empty text.
    if (caption.isString() && !caption.toString().trimmed().isEmpty())
        object.insert("caption", caption.toString().trimmed());
    return object;
}

void electMainPhoto(QJsonArray &photos) {
    // A marked photo stays the main one wherever it stands in the list.
    const bool hasMain = std::any_of(photos.begin(), photos.end(), [](const QJsonValue &p) {
        return p.toObject().value("estPrincipale").toBool();
    });
    if (hasMain || photos.isEmpty())
        return;
    // first() on a QJsonArray yields a copy here, so the changed object has to be put back with
    // replace.
    QJsonObject first = photos.first().toObject();
    first.insert("estPrincipale", true);
    photos.replace(0, first);
}

} // namespace espaces

void registerEspaceRoutes(Router &router) {
    using namespace espaces;
    // The two GET routes are added without these options, which leaves them open to every member.
    RouteOptions management;
    management.access = Access::management();
    router.add(QStringLiteral("GET"), QStringLiteral("/vovad/espaces"), listEspaces);
    // Being a copy, it leaves carriesPhoto unset for the update and delete routes, whose bodies
    // take no photos.
    RouteOptions withPhotos = management; // the creation may carry photos as data URLs
    withPhotos.carriesPhoto = true;
    router.add(QStringLiteral("POST"), QStringLiteral("/vovad/espaces"), createEspace, withPhotos);
    router.add(QStringLiteral("GET"), QStringLiteral("/vovad/espaces/{id}"), getEspace);
    router.add(QStringLiteral("PUT"), QStringLiteral("/vovad/espaces/{id}"), updateEspace, management);
    router.add(QStringLiteral("PATCH"), QStringLiteral("/vovad/espaces/{id}"), updateEspace, management);
    router.add(QStringLiteral("DELETE"), QStringLiteral("/vovad/espaces/{id}"), deleteEspace, management);
    // Adds the routes below each space too, so one call to this function covers the whole path.
    registerItemRoutes(router);
    registerCalendarRoutes(router);
}

} // namespace zelka::server
