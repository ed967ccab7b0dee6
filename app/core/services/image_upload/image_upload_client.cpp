/*
 * Sends one prepared picture and turns the reply into its address or an exception. upload() checks
 * the configured address, builds the form, lets post() run the exchange and gives the answer to
 * secureUrlOf(). Failures thus come from three places: the address check, the network and the
 * reading of the answer.
 */
#include "image_upload_client.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include "image_service_config.h"
#include "image_upload_exception.h"

namespace {
const QByteArray kFileContentType = QByteArrayLiteral("application/octet-stream");

QNetworkRequest uploadRequest(const QUrl &url, const MultipartForm &form) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, form.contentType());
    request.setRawHeader("Accept", "application/json");
    // A redirect must not carry the picture from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

// The service explains a refusal as {"error": {"message": "..."}}.
QString serviceMessageOf(const QByteArray &body) {
    // A body that is not JSON, or has another shape, yields empty objects all the way down, so the
    // result is an empty string and not an error.
    const QJsonObject error =
        QJsonDocument::fromJson(body).object().value(QStringLiteral("error")).toObject();
    return error.value(QStringLiteral("message")).toString();
}

QCoro::Task<RawAnswer> post(QNetworkRequest request, QByteArray body, std::chrono::milliseconds timeout,
                            QPointer<QObject> context, ImageUploadClient::Progress onProgress) {
    // One manager per upload: the exchange stays valid even if the screen
    // that started it is closed meanwhile.
    QNetworkAccessManager http;
    // The manager and the reply live in this coroutine's frame, which stays until the answer is
    // in.
    QNetworkReply *reply = http.post(request, body);
    // With `context` as receiver, Qt drops the connection when that object is destroyed, so the
    // callback cannot run for a closed screen. Without a context no progress is reported, even if
    // a callback was given.
    if (context && onProgress)
        QObject::connect(reply, &QNetworkReply::uploadProgress, context.data(), onProgress);
    try {
        RawAnswer answer = co_await awaitHttpAnswer(reply, timeout);
        co_return answer;
    } catch (const NetworkError &) {
        // Replaces the general network message with one that names the image service.
        throw NetworkError(
            QStringLiteral("Impossible de joindre le service d'images. Vérifiez la connexion."));
    }
}
} // namespace

MultipartForm ImageUploadClient::uploadForm(const QByteArray &bytes, const QString &fileName,
                                            QByteArray boundary) {
    MultipartForm form(std::move(boundary));
    form.addField(QStringLiteral("upload_preset"), ImageServiceConfig::uploadPreset());
    form.addFile(QStringLiteral("file"), fileName, kFileContentType, bytes);
    return form;
}

QString ImageUploadClient::secureUrlOf(const RawAnswer &answer) {
    // The status is judged before the body is parsed, so a refusal with an HTML or empty body is
    // still reported as a refusal and not as an unreadable answer.
    if (answer.status < 200 || answer.status >= 300) {
        ImageUploadException refusal(ImageUploadException::refusedStatus(answer.status),
                                     serviceMessageOf(answer.body));
        // Status and wait travel with the exception, so that a caller can tell a passing refusal
        // from a final one.
        refusal.status = answer.status;
        refusal.retryAfter = answer.retryAfter;
        throw refusal;
    }
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(answer.body, &parse);
    if (parse.error != QJsonParseError::NoError)
        throw FormatError(QStringLiteral("Réponse illisible du service d'images."));
    const QString url = document.object().value(QStringLiteral("secure_url")).toString();
    if (url.isEmpty())
        throw ImageUploadException(ImageUploadException::missingUrl());
    return url;
}

QCoro::Task<QString> ImageUploadClient::upload(QByteArray bytes, QString fileName,
                                               std::chrono::milliseconds timeout, QPointer<QObject> context,
                                               Progress onProgress) {
    const QUrl url = ImageServiceConfig::uploadUrl();
    // Comes before the form is built and anything is sent, so a refused address receives no byte
    // of the picture.
    if (!ImageServiceConfig::isSafe(url))
        throw ImageUploadException(ImageUploadException::unsafeAddress(), url.toString());
    // Header and body must come from this same form: the boundary is random, and the content type
    // has to announce the one the body uses.
    const MultipartForm form = uploadForm(bytes, fileName);
    const RawAnswer answer =
        co_await post(uploadRequest(url, form), form.body(), timeout, context, std::move(onProgress));
    co_return secureUrlOf(answer);
}
