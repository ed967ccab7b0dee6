// The image service stand-in, outside "/api/v1" at the service's own paths:
//   POST /v1_1/{cloud}/image/upload  multipart: "file" (JPEG/PNG) and "upload_preset"
//        -> 200 {secure_url, public_id, width, height, format, bytes, ...}
//        -> 400 {"error": {"message": ...}}, the service's error shape
//   GET  /uploads/{name}             the stored image
// No bearer: the real service takes unsigned uploads authorised by the preset.
#include "core/imagestore.h"
#include "http/multipart.h"
#include "http/router.h"
#include "http/workpool.h"
#include "routes.h"
#include "serverconfig.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QtConcurrent/QtConcurrentRun>

#include <variant>

namespace zelka::server {

namespace {

HttpResponse serviceError(const QString &message) {
    return jsonResponse(400, QJsonObject{{"error", QJsonObject{{"message", message}}}});
}

// What the upload's form must hold, taken from the settings on the event loop.
struct UploadRules {
    QString preset;
    qint64 maxImageBytes = 0;
};

// The image of the form, or the service's answer refusing it.
std::variant<multipart::Part, HttpResponse> imageOfForm(const QByteArray &body, const QByteArray &boundary,
                                                        const UploadRules &rules) {
    const auto parts = multipart::parse(body, boundary);
    if (!parts)
        return serviceError(QStringLiteral("Envoi multipart/form-data attendu"));
    const auto file = multipart::find(*parts, QStringLiteral("file"));
    if (!file || file->data.isEmpty())
        return serviceError(QStringLiteral("Paramètre requis manquant : file"));
    const auto preset = multipart::find(*parts, QStringLiteral("upload_preset"));
    if (!preset || preset->isFile() || preset->data.isEmpty())
        return serviceError(QStringLiteral("Paramètre requis manquant : upload_preset"));
    if (QString::fromUtf8(preset->data) != rules.preset)
        return serviceError(
            QStringLiteral("Preset d'envoi introuvable : %1").arg(QString::fromUtf8(preset->data)));
    if (file->data.size() > rules.maxImageBytes)
        return serviceError(QStringLiteral("Fichier trop volumineux : %1 octets, %2 au maximum")
                                .arg(file->data.size())
                                .arg(rules.maxImageBytes));
    if (!inspectImage(file->data))
        return serviceError(QStringLiteral("Fichier image invalide : JPEG ou PNG attendu"));
    return *file;
}

HttpResponse quotaExceeded(qint64 retryAfterSeconds) {
    HttpResponse r = jsonResponse(
        429, QJsonObject{
                 {"error", QJsonObject{{"message", QStringLiteral("Quota d'envoi d'images atteint pour "
                                                                  "cette adresse : réessayez plus tard")}}}});
    r.addHeader("Retry-After", QByteArray::number(retryAfterSeconds));
    return r;
}

// The image the worker encoded and stored, counted in its address's quota
// as it stands now; past the quota it is taken back.
HttpResponse acceptUpload(ImageStore &store, const QString &owner, const QString &name,
                          const CleanImage &image, const QString &origin, const QString &fileName) {
    if (const auto wait = store.quota().exceededBy(owner, 1, image.bytes.size())) {
        store.remove({name});
        return quotaExceeded(*wait);
    }
    store.quota().record(owner, image.bytes.size());
    return jsonResponse(200, QJsonObject{
                                 {"public_id", QFileInfo(name).completeBaseName()},
                                 {"secure_url", origin + QStringLiteral("/uploads/") + name},
                                 {"width", image.info.width},
                                 {"height", image.info.height},
                                 {"format", image.info.format},
                                 {"bytes", image.bytes.size()},
                                 {"resource_type", "image"},
                                 {"original_filename", QFileInfo(fileName).completeBaseName()},
                             });
}

// The form is read and checked, and the picture decoded and encoded anew, on
// a worker, a few at once: a body of several megabytes copied and searched on
// the event loop held every other request meanwhile.
Offload uploadImage(RequestContext &ctx) {
    const auto boundary = multipart::boundaryOf(ctx.request.header("content-type"));
    if (!boundary)
        return Offload::answer(serviceError(QStringLiteral("Envoi multipart/form-data attendu")));
    // The upload carries no account: its quota is its client address's.
    const QString owner = QStringLiteral("address:") + ctx.request.remoteAddress;
    ImageStore *store = ctx.services.images;
    if (const auto wait = store->quota().exceededBy(owner, 1, 0))
        return Offload::answer(quotaExceeded(*wait));
    const UploadRules rules{ctx.services.config.uploadPreset, ctx.services.config.maxImageBytes};
    const QString origin = ctx.services.origin;
    auto work = ctx.services.imageWork->tryRun([body = ctx.request.body, boundary = *boundary, rules, store,
                                                owner, origin]() -> FinishStep {
        auto form = imageOfForm(body, boundary, rules);
        if (auto *refusal = std::get_if<HttpResponse>(&form))
            return [refusal = *refusal] { return refusal; };
        const multipart::Part file = std::get<multipart::Part>(std::move(form));
        const auto image = reencodeImage(file.data);
        if (!image)
            return [] {
                return serviceError(QStringLiteral("Image illisible : le fichier n'a pas pu être décodé"));
            };
        const QString name = store->write(image->bytes, image->info);
        if (name.isEmpty())
            return [] { return errors::internal(); };
        return [=, image = *image, fileName = file.fileName]() {
            return acceptUpload(*store, owner, name, image, origin, fileName);
        };
    });
    if (!work) {
        // The service's own shape, with the busy answer's status and wait.
        HttpResponse busy = WorkPool::busy();
        const QString message =
            QJsonDocument::fromJson(busy.body).object().value("error").toObject().value("message").toString();
        busy.body = QJsonDocument(QJsonObject{{"error", QJsonObject{{"message", message}}}})
                        .toJson(QJsonDocument::Compact);
        return Offload::answer(busy);
    }
    return Offload::later(*work);
}

// A stored file is read on a worker: a large picture never holds the others.
QFuture<HttpResponse> servedImage(RequestContext &ctx) {
    return QtConcurrent::run([store = ctx.services.images, name = ctx.param("name")]() {
        const auto image = store->load(name);
        if (!image)
            return errors::notFound();
        HttpResponse response;
        response.contentType = image->mimeType;
        response.body = image->bytes; // every answer carries "X-Content-Type-Options: nosniff"
        return response;
    });
}

} // namespace

void registerUploadRoutes(Router &router) {
    RouteOptions upload;
    upload.requiresAuth = false;
    upload.jsonBody = false;
    upload.carriesPhoto = true;
    router.addAbsoluteOffloaded(QStringLiteral("POST"), QStringLiteral("/v1_1/{cloud}/image/upload"),
                                uploadImage, upload);
    RouteOptions open;
    open.requiresAuth = false;
    router.addAbsoluteDeferred(QStringLiteral("GET"), QStringLiteral("/uploads/{name}"), servedImage, open);
}

} // namespace zelka::server
