// The image service stand-in, outside "/api/v1" at the service's own paths:
//   POST /v1_1/{cloud}/image/upload  multipart: "file" (JPEG/PNG) and "upload_preset"
//        -> 200 {secure_url, public_id, width, height, format, bytes, ...}
//        -> 400 {"error": {"message": ...}}, the service's error shape
//   GET  /uploads/{name}             the stored image
// No bearer: the real service takes unsigned uploads authorised by the preset.
#include "imagestore.h"
#include "multipart.h"
#include "router.h"
#include "routes.h"
#include "serverconfig.h"

#include <QFileInfo>

namespace zelka::server {

namespace {

// Every refusal built here is a 400; the quota refusal needs another status and a header, so it
// has its own builder.
HttpResponse serviceError(const QString &message) {
    return jsonResponse(400, QJsonObject{{"error", QJsonObject{{"message", message}}}});
}

// No value covers both a content type without a boundary and a body that does not parse;
// uploadImage answers the two alike.
std::optional<QList<multipart::Part>> formParts(const HttpRequest &request) {
    const auto boundary = multipart::boundaryOf(request.header("content-type"));
    if (!boundary)
        return std::nullopt;
    return multipart::parse(request.body, *boundary);
}

// What is wrong with the upload, or nothing when it may be stored.
std::optional<HttpResponse> checkUpload(const QList<multipart::Part> &parts, const ServerConfig &config) {
    // Checks run from cheap to costly: presence, preset, size, then the image itself. The first
    // failure decides the answer, so an oversized file with a wrong preset is reported as a preset
    // problem.
    const auto file = multipart::find(parts, QStringLiteral("file"));
    if (!file || file->data.isEmpty())
        return serviceError(QStringLiteral("Paramètre requis manquant : file"));
    const auto preset = multipart::find(parts, QStringLiteral("upload_preset"));
    // The preset must be a plain form field; a file part of that name counts as missing.
    if (!preset || preset->isFile() || preset->data.isEmpty())
        return serviceError(QStringLiteral("Paramètre requis manquant : upload_preset"));
    // The comparison is exact, with no trimming or case folding, so a trailing space in the field
    // is enough to be refused.
    if (QString::fromUtf8(preset->data) != config.uploadPreset)
        return serviceError(
            QStringLiteral("Preset d'envoi introuvable : %1").arg(QString::fromUtf8(preset->data)));
    // The limit applies to the bytes as received, before re-encoding. A file of exactly
    // maxImageBytes passes.
    if (file->data.size() > config.maxImageBytes)
        return serviceError(QStringLiteral("Fichier trop volumineux : %1 octets, %2 au maximum")
                                .arg(file->data.size())
                                .arg(config.maxImageBytes));
    if (!inspectImage(file->data))
        return serviceError(QStringLiteral("Fichier image invalide : JPEG ou PNG attendu"));
    return std::nullopt;
}

// The wait goes into the Retry-After header as a decimal count of seconds: 90 is sent as "90".
HttpResponse quotaExceeded(qint64 retryAfterSeconds) {
    HttpResponse r = jsonResponse(
        429, QJsonObject{{"error", QJsonObject{{"message", QStringLiteral("Quota d'envoi d'images atteint pour "
                                                                         "cette adresse : réessayez plus tard")}}}});
    r.addHeader("Retry-After", QByteArray::number(retryAfterSeconds));
    return r;
}

// Parses the form, checks it, re-encodes the picture, tests the quota and only then saves, so a
// refusal at any earlier step leaves nothing stored. What is saved is the re-encoded picture,
// never the bytes received.
HttpResponse uploadImage(RequestContext &ctx) {
    const auto parts = formParts(ctx.request);
    if (!parts)
        return serviceError(QStringLiteral("Envoi multipart/form-data attendu"));
    if (auto refused = checkUpload(*parts, ctx.services.config))
        return *refused;
    // Dereferenced without a test because checkUpload has already refused a form lacking a "file"
    // part; keep this after that call.
    const multipart::Part file = *multipart::find(*parts, QStringLiteral("file"));
    // Passing inspectImage does not guarantee a full decode, so this step has its own refusal.
    const auto image = reencodeImage(file.data);
    if (!image)
        return serviceError(QStringLiteral("Image illisible : le fichier n'a pas pu être décodé"));
    // The upload carries no account: its quota is its client address's.
    const QString owner = QStringLiteral("address:") + ctx.request.remoteAddress;
    // The quota is asked about one more image at its re-encoded size, which is also the size
    // reported as "bytes" and may differ from the size of the upload. A value here is the wait in
    // seconds.
    if (const auto wait = ctx.services.images->quota().exceededBy(owner, 1, image->bytes.size()))
        return quotaExceeded(*wait);
    const QString name = ctx.services.images->save(image->bytes, image->info, owner);
    // An empty name is how the store reports that saving failed, and it must be caught before a
    // URL is built from it.
    if (name.isEmpty())
        return errors::internal();
    // Only the last extension is dropped: "abc.jpg" gives "abc" and "a.b.jpg" gives "a.b". The URL
    // keeps the full name, which is what servedImage looks up.
    const QString publicId = QFileInfo(name).completeBaseName();
    return jsonResponse(200, QJsonObject{
                                 {"public_id", publicId},
                                 {"secure_url", ctx.services.origin + QStringLiteral("/uploads/") + name},
                                 {"width", image->info.width},
                                 {"height", image->info.height},
                                 {"format", image->info.format},
                                 {"bytes", image->bytes.size()},
                                 {"resource_type", "image"},
                                 {"original_filename", QFileInfo(file.fileName).completeBaseName()},
                             });
}

HttpResponse servedImage(RequestContext &ctx) {
    const auto image = ctx.services.images->load(ctx.param("name"));
    if (!image)
        return errors::notFound();
    HttpResponse response;
    // The content type comes from the stored image, not from anything the uploader declared.
    response.contentType = image->mimeType;
    response.body = image->bytes; // every answer carries "X-Content-Type-Options: nosniff"
    return response;
}

} // namespace

void registerUploadRoutes(Router &router) {
    RouteOptions upload;
    upload.requiresAuth = false;
    // The body is multipart, so it must not be treated as JSON before uploadImage parses it.
    upload.jsonBody = false;
    upload.carriesPhoto = true;
    // Both routes are added as absolute so that they stay outside the API prefix. The {cloud}
    // segment only has to be present; uploadImage does not read it.
    router.addAbsolute(QStringLiteral("POST"), QStringLiteral("/v1_1/{cloud}/image/upload"), uploadImage,
                       upload);
    RouteOptions open;
    open.requiresAuth = false;
    router.addAbsolute(QStringLiteral("GET"), QStringLiteral("/uploads/{name}"), servedImage, open);
}

} // namespace zelka::server
