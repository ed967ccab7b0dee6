/*
 * Builds answers as HttpResponse values and turns them into the bytes of an HTTP/1.1 message. The
 * JSON helpers fill in status and compact body and leave the content type at the struct's JSON
 * default; errorResponse wraps a code and a message on top of them, and the functions in errors
 * fix both for the usual cases. serializeResponse then writes the status line, using reasonPhrase,
 * the headers and the body. Apart from the clock read in nowMs, nothing here depends on state
 * outside the arguments.
 */
#include "http/http.h"

#include <QDateTime>

namespace zelka::server {

// The content type lives in its own field, so it is answered from there before the extra headers
// are searched. Names match in either case, the first match wins, and an absent name gives an
// empty array.
QByteArray HttpResponse::header(const QByteArray &name) const {
    if (name.compare("content-type", Qt::CaseInsensitive) == 0)
        return contentType;
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

HttpResponse jsonResponse(int status, const QJsonObject &object) {
    HttpResponse r;
    r.status = status;
    r.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return r;
}

HttpResponse jsonResponse(int status, const QJsonArray &array) {
    HttpResponse r;
    r.status = status;
    r.body = QJsonDocument(array).toJson(QJsonDocument::Compact);
    return r;
}

// Sends arrays and objects to the overloads above, so only null, booleans, numbers and strings
// reach the wrapping below.
HttpResponse jsonResponse(int status, const QJsonValue &value) {
    if (value.isArray())
        return jsonResponse(status, value.toArray());
    if (value.isObject())
        return jsonResponse(status, value.toObject());
    // A scalar: QJsonDocument cannot hold one, wrap it in an array and cut.
    QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // The number 42 is written as [42], four bytes; taking two bytes from index 1 leaves 42.
    // Compact output matters here, as indented text would leave line breaks around the value.
    HttpResponse r;
    r.status = status;
    r.body = wrapped.mid(1, wrapped.size() - 2);
    return r;
}

HttpResponse errorResponse(int status, const QString &code, const QString &message) {
    return jsonResponse(status, QJsonObject{{"error", QJsonObject{{"code", code}, {"message", message}}}});
}

namespace errors {
HttpResponse unauthorized() {
    HttpResponse r =
        errorResponse(401, QStringLiteral("UNAUTHORIZED"), QStringLiteral("Session invalide ou expirée"));
    // HTTP requires a 401 to name the scheme the client should authenticate with.
    r.addHeader("WWW-Authenticate", "Bearer");
    return r;
}
HttpResponse forbidden(const QString &message) {
    return errorResponse(403, QStringLiteral("FORBIDDEN"),
                         message.isEmpty() ? QStringLiteral("Accès refusé") : message);
}
HttpResponse notFound() {
    return errorResponse(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Ressource introuvable"));
}
// Same status and code as notFound(); a client can tell the two apart by the message alone.
HttpResponse resourceNotFound() {
    return errorResponse(404, QStringLiteral("NOT_FOUND"), QStringLiteral("Élément introuvable"));
}
HttpResponse methodNotAllowed() {
    return errorResponse(405, QStringLiteral("METHOD_NOT_ALLOWED"), QStringLiteral("Méthode non autorisée"));
}
HttpResponse invalidJson() {
    return errorResponse(400, QStringLiteral("INVALID_JSON"), QStringLiteral("Corps JSON invalide"));
}
// Shares its code with invalidJson(), but is worded for a body that is not a JSON object.
HttpResponse bodyMustBeObject() {
    return errorResponse(400, QStringLiteral("INVALID_JSON"),
                         QStringLiteral("Le corps doit être un objet JSON"));
}
HttpResponse validation(const QString &message) {
    return errorResponse(400, QStringLiteral("VALIDATION_ERROR"), message);
}
HttpResponse internal() {
    return errorResponse(500, QStringLiteral("INTERNAL_ERROR"), QStringLiteral("Erreur interne du serveur"));
}
} // namespace errors

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 402:
        return "Payment Required";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 410:
        return "Gone";
    case 413:
        return "Payload Too Large";
    case 415:
        return "Unsupported Media Type";
    case 421:
        return "Misdirected Request";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        break;
    }
    // Unlisted codes fall back on their class: 206 gives "Success", 418 gives "Client Error".
    if (status >= 200 && status < 300)
        return "Success";
    if (status >= 300 && status < 400)
        return "Redirection";
    if (status >= 400 && status < 500)
        return "Client Error";
    return "Server Error";
}

QByteArray serializeResponse(const HttpResponse &response, bool closeConnection) {
    // HTTP allows no body after 204 or 304: bytes sent there would be read as the start of the
    // next answer on a kept-open connection. The content type is left out with it.
    const bool noBody = response.status == 204 || response.status == 304;
    QByteArray out;
    // 256 bytes is room for a typical head, so that appending a large body seldom reallocates.
    out.reserve(256 + response.body.size());
    out += "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    if (!response.contentType.isEmpty() && !noBody)
        out += "Content-Type: " + response.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(noBody ? 0 : response.body.size()) + "\r\n";
    out += "Cache-Control: no-store\r\n";
    // Every answer is read as the type it states, never as what a browser
    // guesses from its bytes (an image that looks like a page).
    out += "X-Content-Type-Options: nosniff\r\n";
    for (const auto &h : response.headers)
        out += h.first + ": " + h.second + "\r\n";
    // HTTP/1.1 connections stay open by default, so only closing has to be announced.
    if (closeConnection)
        out += "Connection: close\r\n";
    out += "\r\n";
    if (!noBody)
        out += response.body;
    return out;
}

// This is the wall clock, which can jump when the system time is set; it is not a steady timer.
qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// 0 gives "1970-01-01T00:00:00.000Z"; milliseconds are written even when they are zero.
QString isoUtc(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

} // namespace zelka::server
