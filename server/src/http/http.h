// Value types shared by the whole back end: the request as the handlers see it,
// the answer they give back, and the helpers that build JSON answers and errors.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

namespace zelka::server {

inline constexpr char kJsonContentType[] = "application/json; charset=utf-8";

// One HTTP request, copied out of QHttpServerRequest so that it can outlive
// the library's own request object (which is reused for the next request on
// the same connection).
struct HttpRequest {
    QString method; // upper case: GET, POST, ...
    QString path;   // decoded path, without the query (for logs and test scripts)
    // The path as sent, its escapes kept: routing cuts it at its slashes
    // before decoding each segment, so "%2F" stays inside its segment.
    QString rawPath;
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names lower-cased
    QByteArray body;
    QString remoteAddress; // the client's IP address, for per-client limits

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    bool isWrite() const {
        return method == u"POST" || method == u"PUT" || method == u"PATCH" || method == u"DELETE";
    }
};

// One HTTP answer. The body is sent as-is; JSON answers are built with the
// helpers below so that the content type and the encoding are always the same.
struct HttpResponse {
    int status = 200;
    QByteArray contentType = kJsonContentType;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers; // extra headers

    void addHeader(const QByteArray &name, const QByteArray &value) { headers.append({name, value}); }
    QByteArray header(const QByteArray &name) const;
};

HttpResponse jsonResponse(int status, const QJsonObject &object);
HttpResponse jsonResponse(int status, const QJsonArray &array);
HttpResponse jsonResponse(int status, const QJsonValue &value);

// {"error": {"code": code, "message": message}}
HttpResponse errorResponse(int status, const QString &code, const QString &message);

// The errors every feature uses, with their French messages.
namespace errors {
HttpResponse unauthorized();                         // 401 UNAUTHORIZED
HttpResponse forbidden(const QString &message = {}); // 403 FORBIDDEN
HttpResponse notFound();                             // 404 NOT_FOUND (unknown path)
HttpResponse resourceNotFound();                     // 404 NOT_FOUND (unknown record)
HttpResponse methodNotAllowed();                     // 405 METHOD_NOT_ALLOWED
HttpResponse invalidJson();                          // 400 INVALID_JSON
HttpResponse bodyMustBeObject();                     // 400 INVALID_JSON
HttpResponse validation(const QString &message);     // 400 VALIDATION_ERROR
HttpResponse internal();                             // 500 INTERNAL_ERROR
} // namespace errors

// Reason phrase for a status line; a neutral phrase for codes it does not know.
QByteArray reasonPhrase(int status);

// The bytes of a full HTTP/1.1 answer (status line, headers, body).
QByteArray serializeResponse(const HttpResponse &response, bool closeConnection);

// Current time, in milliseconds since the epoch, and as ISO 8601 UTC text.
qint64 nowMs();
QString isoUtc(qint64 ms);

} // namespace zelka::server
