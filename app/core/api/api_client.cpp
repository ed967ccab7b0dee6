#include "api_client.h"

#include <QCoro/QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QTimer>
#include <QUrlQuery>

#include "core/storage/preferences.h"
#include "token_storage.h"

namespace {
std::function<void()> g_sessionExpired;

const QString kCachePrefix = QStringLiteral("apicache_");

QByteArray charsetOf(const QByteArray &contentType) {
    for (const QByteArray &param : contentType.split(';')) {
        const QByteArray p = param.trimmed();
        if (p.toLower().startsWith("charset="))
            return p.mid(8).trimmed().toLower().replace('"', "");
    }
    return {};
}

QJsonValue parseJson(const QString &text) {
    // Wrapped in an array so that a bare scalar answer ("42", "\"ok\"") parses
    // as well as objects and lists.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + "]", &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        throw FormatError(QStringLiteral("Réponse illisible du serveur"));
    return doc.array().first();
}

QString messageOf(const QJsonValue &parsed) {
    QJsonValue message;
    const QJsonObject root = parsed.toObject();
    if (root.value(QStringLiteral("error")).isObject())
        message = root.value(QStringLiteral("error")).toObject().value(QStringLiteral("message"));
    if (message.isUndefined() || message.isNull())
        message = root.value(QStringLiteral("message"));
    if (message.isUndefined() || message.isNull())
        return QStringLiteral("Une erreur est survenue");
    if (message.isArray()) {
        QStringList parts;
        for (const QJsonValue &item : message.toArray())
            parts.append(item.isString() ? item.toString() : item.toVariant().toString());
        return parts.join(QStringLiteral(", "));
    }
    if (message.isString())
        return message.toString();
    if (message.isObject() || message.isArray())
        return QString::fromUtf8(QJsonDocument(message.toObject()).toJson(QJsonDocument::Compact));
    return message.toVariant().toString();
}

QString jsonText(const QJsonValue &value) {
    // The text of a scalar is the inside of a one-element array.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

QByteArray jsonBytes(const QJsonObject &body) {
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}
} // namespace

ApiClient::ApiClient(QObject *parent) : QObject(parent) {}

void ApiClient::setSessionExpiredCallback(std::function<void()> callback) {
    g_sessionExpired = std::move(callback);
}

QUrl ApiClient::urlFor(const QString &path, const QueryParams &query) {
    // Built from its encoded form so that an identifier's "%2E%2E" or "%2F"
    // reaches the back end as it was encoded, never as "..", or "/".
    QUrl base(ApiConfig::baseUrl());
    QByteArray encoded = base.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash);
    encoded += path.toUtf8();
    if (!query.isEmpty()) {
        QUrlQuery q;
        for (auto it = query.begin(); it != query.end(); ++it)
            q.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(it.key())),
                           QString::fromLatin1(QUrl::toPercentEncoding(it.value())));
        encoded += '?' + q.toString(QUrl::FullyEncoded).toLatin1();
    }
    const QUrl url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    // URLs treat "%2E" as ".", so an identifier that is only dots would name
    // this folder or the one above it. No record has such an id: refuse it
    // rather than send a request somewhere else.
    for (const QString &segment : url.path(QUrl::FullyEncoded).split(QLatin1Char('/')))
        if (segment == QLatin1String(".") || segment == QLatin1String(".."))
            throw ApiException(400, QStringLiteral("Identifiant invalide"));
    return url;
}

QString ApiClient::cacheKeyFor(const QString &path, const QueryParams &query) {
    if (query.isEmpty())
        return path;
    QStringList names = query.keys();
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a < b; });
    QStringList pairs;
    for (const QString &name : names)
        pairs.append(name + QLatin1Char('=') + query.value(name));
    return path + QLatin1Char('?') + pairs.join(QLatin1Char('&'));
}

QString ApiClient::decodeBody(const QByteArray &body, const QByteArray &contentType) {
    const QByteArray charset = charsetOf(contentType);
    const bool isJson = contentType.toLower().contains("application/json");
    if (charset == "utf-8" || charset == "utf8" || (charset.isEmpty() && isJson)) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(body);
        if (decoder.hasError())
            throw FormatError(QStringLiteral("Réponse mal encodée (UTF-8)"));
        return text;
    }
    if (charset == "us-ascii" || charset == "ascii") {
        for (char c : body)
            if (uchar(c) > 0x7F)
                throw FormatError(QStringLiteral("Réponse mal encodée (ASCII)"));
        return QString::fromLatin1(body);
    }
    return QString::fromLatin1(body); // Latin-1, named or not
}

QJsonValue ApiClient::handle(const RawAnswer &answer) {
    const QString text = decodeBody(answer.body, answer.contentType);
    const QJsonValue parsed = text.isEmpty() ? QJsonValue(QJsonValue::Undefined) : parseJson(text);
    if (answer.status >= 200 && answer.status < 300)
        return parsed;
    throw ApiException(answer.status, messageOf(parsed));
}

QCoro::Task<RawAnswer> awaitHttpAnswer(QNetworkReply *reply, std::chrono::milliseconds timeout) {
    bool timedOut = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, reply, [&timedOut, reply] {
        timedOut = true;
        reply->abort();
    });
    limit.start(timeout);
    co_await qCoro(reply).waitForFinished();
    limit.stop();
    if (timedOut)
        throw TimeoutError();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw NetworkError(reply->errorString());
    co_return RawAnswer{status.toInt(), reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(),
                        reply->readAll()};
}

QCoro::Task<RawAnswer> sendHttp(QNetworkAccessManager &http, QNetworkRequest request, QByteArray method,
                                std::optional<QByteArray> body, std::chrono::milliseconds timeout) {
    QNetworkReply *reply =
        body ? http.sendCustomRequest(request, method, *body) : http.sendCustomRequest(request, method);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(
        reply, [](QNetworkReply *r) { r->deleteLater(); });
    RawAnswer answer = co_await awaitHttpAnswer(reply, timeout);
    co_return answer;
}

QCoro::Task<RawAnswer> ApiClient::sendOnce(QByteArray method, QUrl url, std::optional<QByteArray> body,
                                           std::chrono::milliseconds timeout, QString idempotencyKey,
                                           bool withBearer) {
    // Headers are built anew for every send, so a repeat after a renewal
    // carries the new token.
    QNetworkRequest req(url);
    req.setRawHeader("Content-Type", "application/json");
    req.setRawHeader("Accept", "application/json");
    if (withBearer) {
        const std::optional<QString> access = co_await TokenStorage::getAccess();
        if (access)
            req.setRawHeader("Authorization", "Bearer " + access->toUtf8());
    }
    if (!idempotencyKey.isEmpty())
        req.setRawHeader("Idempotency-Key", idempotencyKey.toUtf8());
    co_return co_await sendHttp(m_http, req, method, body, timeout);
}

QCoro::Task<ApiClient::RefreshResult> ApiClient::tryRefresh() {
    m_refreshRunning = true;
    struct ClearFlag {
        bool &flag;
        ~ClearFlag() { flag = false; }
    } clearFlag{m_refreshRunning};

    const std::optional<QString> refresh = co_await TokenStorage::getRefresh();
    if (!refresh || refresh->isEmpty())
        co_return RefreshResult::Invalid;
    try {
        const QJsonObject refreshBody{{QStringLiteral("refreshToken"), *refresh}};
        const QByteArray body = jsonBytes(refreshBody);
        const RawAnswer answer = co_await sendOnce("POST", urlFor(QStringLiteral("/auth/refresh"), {}), body,
                                                   kDefaultTimeout, {}, false);
        if (answer.status == 401 || answer.status == 403)
            co_return RefreshResult::Invalid;
        if (answer.status < 200 || answer.status >= 300)
            co_return RefreshResult::Transient;
        const QJsonObject tokens = QJsonDocument::fromJson(answer.body).object();
        const QJsonValue access = tokens.value(QStringLiteral("accessToken"));
        const QJsonValue renewed = tokens.value(QStringLiteral("refreshToken"));
        if (!access.isString() || !renewed.isString())
            co_return RefreshResult::Transient;
        co_await TokenStorage::save(access.toString(), renewed.toString());
        co_return RefreshResult::Ok;
    } catch (...) {
        co_return RefreshResult::Transient;
    }
}

QCoro::Task<QJsonValue> ApiClient::request(QByteArray method, QString path, std::optional<QJsonObject> body,
                                           QueryParams query, bool retryOn401, RequestOptions options) {
    const QUrl url = urlFor(path, query);
    const auto timeout = options.timeout.value_or(kDefaultTimeout);
    const std::optional<QByteArray> bytes = body ? std::optional<QByteArray>(jsonBytes(*body)) : std::nullopt;

    RawAnswer answer = co_await sendOnce(method, url, bytes, timeout, options.idempotencyKey, true);
    if (answer.status == 401 && retryOn401 && !m_refreshRunning) {
        switch (co_await tryRefresh()) {
        case RefreshResult::Ok:
            answer = co_await sendOnce(method, url, bytes, timeout, options.idempotencyKey, true);
            break;
        case RefreshResult::Invalid:
            co_await TokenStorage::clear();
            if (g_sessionExpired)
                g_sessionExpired();
            throw ApiException(401, QStringLiteral("Session expirée. Veuillez vous reconnecter."));
        case RefreshResult::Transient:
            throw ApiException(503, QStringLiteral("Connexion instable. Réessayez dans un instant."));
        }
    }
    co_return handle(answer);
}

QCoro::Task<QJsonValue> ApiClient::get(QString path, QueryParams query) {
    return request("GET", std::move(path), std::nullopt, std::move(query), true, {});
}

QCoro::Task<QJsonValue> ApiClient::post(QString path, std::optional<QJsonObject> body,
                                        RequestOptions options) {
    // Sign-in, registration and the like answer 401 for wrong credentials:
    // renewing a token there would make no sense.
    const bool renew = !path.startsWith(QLatin1String("/auth/"));
    return request("POST", std::move(path), std::move(body), {}, renew, std::move(options));
}

QCoro::Task<QJsonValue> ApiClient::put(QString path, QJsonObject body, RequestOptions options) {
    return request("PUT", std::move(path), std::move(body), {}, true, std::move(options));
}

QCoro::Task<QJsonValue> ApiClient::patch(QString path, std::optional<QJsonObject> body,
                                         RequestOptions options) {
    return request("PATCH", std::move(path), std::move(body), {}, true, std::move(options));
}

QCoro::Task<QJsonValue> ApiClient::del(QString path, RequestOptions options) {
    return request("DELETE", std::move(path), std::nullopt, {}, true, std::move(options));
}

QCoro::Task<QJsonValue> ApiClient::getCached(QString path, QueryParams query) {
    const QString key = kCachePrefix + cacheKeyFor(path, query);
    std::exception_ptr failure;
    try {
        const QJsonValue answer = co_await get(path, query);
        co_await Preferences::instance().setString(key, jsonText(answer));
        co_return answer;
    } catch (const ApiException &e) {
        if (e.statusCode == 401)
            throw;
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    const std::optional<QString> stored = co_await Preferences::instance().getString(key);
    if (!stored)
        std::rethrow_exception(failure);
    co_return parseJson(*stored);
}
