#include "api_client.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>
#include <QStringDecoder>
#include <QTimer>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

#include "core/session/view_only.h"
#include "core/storage/preferences.h"
#include "token_storage.h"

namespace {
std::function<void()> g_sessionExpired;

const QString kCachePrefix = QStringLiteral("apicache_");
const bool kCacheDeclared = KeyLifetimes::declarePrefix(
    kCachePrefix, KeyLifetime::Session, "copies of the back end's answers, read again at the next sign-in");
const QString kSessionExpired = QStringLiteral("Session expirée. Veuillez vous reconnecter.");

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

// {"error": {"code": ...}}, or a bare {"code": ...}.
QString codeOf(const QJsonValue &parsed) {
    const QJsonObject root = parsed.toObject();
    const QJsonValue error = root.value(QStringLiteral("error"));
    const QJsonValue code =
        error.isObject() ? error.toObject().value(QStringLiteral("code")) : root.value(QStringLiteral("code"));
    return code.isString() ? code.toString() : QString();
}

// An identifier left empty (or blank) by its caller leaves an empty
// segment in the path: "/vovad/espaces/" + "" would read the whole list, and
// "%20" a record that cannot exist. Refused before anything is sent; the
// refusal is an ApiException, so the offline queue never keeps such a write.
void refuseMissingIdentifiers(const QString &path) {
    const QStringList segments = path.split(QLatin1Char('/'));
    for (qsizetype i = 1; i < segments.size(); ++i)
        if (QUrl::fromPercentEncoding(segments.at(i).toUtf8()).trimmed().isEmpty())
            throw ApiException(400, QStringLiteral("Identifiant manquant : la demande n'a pas été envoyée."));
}

QString jsonText(const QJsonValue &value) {
    // The text of a scalar is the inside of a one-element array.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

// The text a kept answer is stored as. A long list (a month of a ledger is
// thousands of records, most of a megabyte) is written out on a worker: its
// copy is the worker's own, and the UI thread goes on meanwhile.
QCoro::Task<QString> keptText(QJsonValue answer) {
    constexpr qsizetype kWrittenInPlace = 200;
    if (!answer.isArray() || answer.toArray().size() <= kWrittenInPlace)
        co_return jsonText(answer);
    co_return co_await QtConcurrent::run(jsonText, answer);
}

// An answer read as ApiClient::handle reads it, its failure kept to be
// thrown on the caller's thread.
struct ReadAnswer {
    QJsonValue value;
    std::exception_ptr failure;
};

ReadAnswer readAnswer(const RawAnswer &answer) {
    try {
        return {ApiClient::handle(answer), nullptr};
    } catch (...) {
        return {QJsonValue(), std::current_exception()};
    }
}

// The back end took the request: writes that waited may go, and a write
// tells the screens that show figures it may have changed.
void tellAnswered(bool write, const QString &path) {
    emit BackEndReach::instance().answered();
    if (write)
        emit BackEndReach::instance().wrote(path);
}

// Whether an answer is long enough to be read on a worker (a busy month of
// a ledger is most of a megabyte): a short one is read at once, in less time
// than the trip to another thread takes.
bool readAway(const RawAnswer &answer) {
    constexpr qsizetype kReadInPlace = 64 * 1024;
    return answer.body.size() > kReadInPlace;
}

QByteArray jsonBytes(const QJsonObject &body) {
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// Called right after the token is read, with nothing awaited before the
// send: the token read is the one of the session the exchange began in and
// of the account it is for. Nothing of a session goes out once it has
// ended, nor, with nobody signed in, anything but what opens a session.
// A view as another user writes nothing in that user's name (ViewOnly):
// only what opens or ends a session goes.
void refuseOutsideItsSession(const SessionStamp &stamp, const RequestOptions &options,
                             const QString &bearer, bool write) {
    if (!stamp.isCurrent()) {
        // Ended by a refused renewal: what it still had running hears so.
        if (TokenStorage::instance().sessionEnded())
            throw ApiException(401, kSessionExpired);
        throw AccountChangedError();
    }
    if (options.account && *options.account != Preferences::instance().account())
        throw AccountChangedError();
    if (bearer.isEmpty() && !options.opensSession)
        throw AccountChangedError();
    if (write && !options.opensSession)
        ViewOnly::ensureMayWrite();
}
// An answer is handed on only in the session the exchange began in.
void ensureStillItsSession(const SessionStamp &stamp, const RequestOptions &options) {
    if (options.account || stamp.isCurrent())
        return;
    if (TokenStorage::instance().sessionEnded())
        throw ApiException(401, kSessionExpired);
    throw SessionEndedError();
}
} // namespace

ApiClient::ApiClient(QObject *parent) : QObject(parent) {}

QNetworkAccessManager &ApiClient::http() {
    if (!m_http)
        m_http = new QNetworkAccessManager(this);
    return *m_http;
}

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
    refuseMissingIdentifiers(path);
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
    ApiException refusal(answer.status, messageOf(parsed), codeOf(parsed));
    refusal.retryAfter = answer.retryAfter;
    throw refusal;
}

std::optional<std::chrono::seconds> readRetryAfter(const QByteArray &value, const QDateTime &now) {
    const QByteArray text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool isNumber = false;
    const qlonglong seconds = text.toLongLong(&isNumber);
    if (isNumber)
        return seconds >= 0 ? std::optional(std::chrono::seconds(seconds)) : std::nullopt;
    // An HTTP date ("Wed, 21 Oct 2015 07:28:00 GMT") reads as RFC 2822.
    const QDateTime at = QDateTime::fromString(QString::fromLatin1(text), Qt::RFC2822Date);
    if (!at.isValid())
        return std::nullopt;
    return std::chrono::seconds(std::max<qint64>(0, now.secsTo(at)));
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
    RawAnswer answer{status.toInt(), reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(),
                     reply->readAll(), std::nullopt};
    if (reply->hasRawHeader("Retry-After"))
        answer.retryAfter = readRetryAfter(reply->rawHeader("Retry-After"), QDateTime::currentDateTimeUtc());
    co_return answer;
}

// Qt reads a request's TLS settings even for plain http, and the first read
// loads the TLS library (about 4 MiB) and its certificate store. A plain
// request carries settings of its own instead, so an app talking to a local
// http back end never loads the store. A redirect to https still verifies
// the peer against the system's certificates.
namespace {
bool isPlainHttp(const QNetworkRequest &request) {
    return request.url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0;
}

// The first such settings made in the process start Qt's TLS back end, a
// tenth of a second on a small machine: made once, on a worker, so the first
// request (the sign-in's) never holds the window still; copied since.
const QFuture<QSslConfiguration> &plainTlsSettings() {
    static const QFuture<QSslConfiguration> made = QtConcurrent::run([] { return QSslConfiguration(); });
    return made;
}
} // namespace

QCoro::Task<RawAnswer> sendHttp(QNetworkAccessManager &http, QNetworkRequest request, QByteArray method,
                                std::optional<QByteArray> body, std::chrono::milliseconds timeout) {
    if (isPlainHttp(request)) {
        // The client may go while this waits (its container torn down at a
        // sign-out): nothing is sent then.
        const QPointer<QNetworkAccessManager> vivant(&http);
        const QSslConfiguration plain = co_await plainTlsSettings();
        if (!vivant)
            throw NetworkError(QStringLiteral("Requête abandonnée"));
        request.setSslConfiguration(plain);
    }
    QNetworkReply *reply =
        body ? http.sendCustomRequest(request, method, *body) : http.sendCustomRequest(request, method);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(
        reply, [](QNetworkReply *r) { r->deleteLater(); });
    RawAnswer answer = co_await awaitHttpAnswer(reply, timeout);
    if (answer.status > 0)
        emit BackEndReach::instance().heard();
    co_return answer;
}

QCoro::Task<RawAnswer> ApiClient::sendOnce(QByteArray method, QUrl url, std::optional<QByteArray> body,
                                           std::chrono::milliseconds timeout, QString idempotencyKey,
                                           QString bearer) {
    QNetworkRequest req(url);
    req.setRawHeader("Content-Type", "application/json");
    req.setRawHeader("Accept", "application/json");
    if (!bearer.isEmpty())
        req.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    if (!idempotencyKey.isEmpty())
        req.setRawHeader("Idempotency-Key", idempotencyKey.toUtf8());
    co_return co_await sendHttp(http(), req, method, body, timeout);
}

bool ApiClient::refreshRunning() const {
    return SessionRenewal::instance().running();
}

SessionRenewal &SessionRenewal::instance() {
    static SessionRenewal renewal;
    return renewal;
}

QNetworkAccessManager *SessionRenewal::http() {
    // Its own connection: the client whose request met the 401 may be gone
    // before the renewal ends.
    if (!m_http)
        m_http = new QNetworkAccessManager(QCoreApplication::instance());
    return m_http;
}

bool SessionRenewal::running() const {
    return m_running && m_running->isCurrent();
}

QCoro::Task<RenewalOutcome> SessionRenewal::renewAfter(QString staleAccess, SessionStamp stamp) {
    if (!stamp.isCurrent())
        co_return RenewalOutcome::Stale;
    if (running())
        co_return co_await outcomeOfRunning(stamp);
    if (TokenStorage::instance().sessionEnded())
        co_return RenewalOutcome::Invalid;
    std::optional<QString> current;
    try {
        current = co_await TokenStorage::getAccess();
    } catch (...) {
        co_return RenewalOutcome::Transient;
    }
    if (!stamp.isCurrent())
        co_return RenewalOutcome::Stale;
    if (running()) // started while the token was read
        co_return co_await outcomeOfRunning(stamp);
    if (!current || current->isEmpty())
        co_return RenewalOutcome::Invalid; // signed out meanwhile: nothing to renew
    if (*current != staleAccess)
        co_return RenewalOutcome::Ok; // renewed since this request went out
    co_return co_await run(stamp);
}

QCoro::Task<RenewalOutcome> SessionRenewal::outcomeOfRunning(SessionStamp stamp) {
    // A renewal of an ended session may end first: only this session's counts.
    for (;;) {
        const std::tuple<quint64, int> done = co_await qCoro(this, &SessionRenewal::finished);
        if (std::get<0>(done) == stamp.number())
            co_return static_cast<RenewalOutcome>(std::get<1>(done));
        if (!stamp.isCurrent())
            co_return RenewalOutcome::Stale;
    }
}

QCoro::Task<RenewalOutcome> SessionRenewal::run(SessionStamp stamp) {
    m_running = stamp;
    RenewalOutcome outcome = co_await refresh(stamp);
    // Its session ended while it ran: whatever the back end said is that
    // session's, and the one running now is left as it is.
    if (!stamp.isCurrent())
        outcome = RenewalOutcome::Stale;
    if (outcome == RenewalOutcome::Invalid) {
        TokenStorage::instance().markSessionEnded();
        try {
            co_await TokenStorage::clear();
        } catch (...) {
            // The tokens are forgotten in memory whatever the store says.
        }
    }
    if (m_running && m_running->number() == stamp.number())
        m_running.reset();
    emit finished(stamp.number(), int(outcome));
    if (outcome == RenewalOutcome::Invalid && g_sessionExpired)
        g_sessionExpired();
    co_return outcome;
}

QCoro::Task<RenewalOutcome> SessionRenewal::refresh(SessionStamp stamp) {
    try {
        const std::optional<QString> refreshToken = co_await TokenStorage::getRefresh();
        // Read after another session began, the token would be that
        // session's: renewing it here would use it up for nothing.
        if (!stamp.isCurrent())
            co_return RenewalOutcome::Stale;
        if (!refreshToken || refreshToken->isEmpty())
            co_return RenewalOutcome::Invalid;
        QNetworkRequest req(ApiClient::urlFor(QStringLiteral("/auth/refresh"), {}));
        req.setRawHeader("Content-Type", "application/json");
        req.setRawHeader("Accept", "application/json");
        const QJsonObject body{{QStringLiteral("refreshToken"), *refreshToken}};
        const RawAnswer answer =
            co_await sendHttp(*http(), req, "POST", jsonBytes(body), ApiClient::kDefaultTimeout);
        if (!stamp.isCurrent())
            co_return RenewalOutcome::Stale;
        if (answer.status == 401 || answer.status == 403)
            co_return RenewalOutcome::Invalid;
        if (answer.status < 200 || answer.status >= 300)
            co_return RenewalOutcome::Transient;
        const QJsonObject tokens = QJsonDocument::fromJson(answer.body).object();
        const QJsonValue access = tokens.value(QStringLiteral("accessToken"));
        const QJsonValue renewed = tokens.value(QStringLiteral("refreshToken"));
        if (!access.isString() || !renewed.isString() || access.toString().isEmpty())
            co_return RenewalOutcome::Transient;
        const bool kept = co_await TokenStorage::saveRenewed(stamp, access.toString(), renewed.toString());
        if (!kept)
            co_return RenewalOutcome::Stale;
        co_return RenewalOutcome::Ok;
    } catch (...) {
        co_return RenewalOutcome::Transient;
    }
}

QCoro::Task<QJsonValue> ApiClient::request(QByteArray method, QString path, std::optional<QJsonObject> body,
                                           QueryParams query, bool retryOn401, RequestOptions options) {
    const bool write = method != "GET";
    const QString target = path;
    const SessionStamp stamp = SessionStamp::now();
    const bool forItsAccount = options.account.has_value();
    const RawAnswer answer = co_await exchange(std::move(method), std::move(path), std::move(body),
                                               std::move(query), retryOn401, std::move(options), stamp);
    if (!readAway(answer)) {
        QJsonValue result = handle(answer);
        tellAnswered(write, target);
        co_return result;
    }
    const ReadAnswer read = co_await QtConcurrent::run(readAnswer, answer);
    // Read on a worker: the session may have ended meanwhile.
    if (!forItsAccount)
        stamp.ensureCurrent();
    if (read.failure)
        std::rethrow_exception(read.failure);
    tellAnswered(write, target);
    co_return read.value;
}

namespace {
struct ReadAway {
    std::any value;
    std::exception_ptr failure;
    bool answered = false; // a 2xx whose JSON parsed, whatever `read` made of it
};

// (Built outside the coroutine: GCC 12 mishandles lambdas created inside them.)
std::function<ReadAway()> readAwayJob(RawAnswer answer, ApiClient::Reader read) {
    return [answer = std::move(answer), read = std::move(read)] {
        ReadAway out;
        try {
            const QJsonValue parsed = ApiClient::handle(answer);
            out.answered = true;
            out.value = read(parsed);
        } catch (...) {
            out.failure = std::current_exception();
        }
        return out;
    };
}
} // namespace

QCoro::Task<std::any> ApiClient::getOffThread(QString path, QueryParams query, Reader read) {
    const RequestOptions options;
    const SessionStamp stamp = SessionStamp::now();
    const RawAnswer answer =
        co_await exchange("GET", std::move(path), std::nullopt, std::move(query), true, options, stamp);
    const std::function<ReadAway()> job = readAwayJob(answer, std::move(read));
    ReadAway done = co_await QtConcurrent::run(job);
    stamp.ensureCurrent();
    if (done.answered)
        emit BackEndReach::instance().answered();
    if (done.failure)
        std::rethrow_exception(done.failure);
    co_return std::move(done.value);
}

QCoro::Task<RawAnswer> ApiClient::exchange(QByteArray method, QString path, std::optional<QJsonObject> body,
                                           QueryParams query, bool retryOn401, RequestOptions options,
                                           SessionStamp stamp) {
    if (TokenStorage::instance().sessionEnded() && !options.opensSession && !options.bearer)
        throw ApiException(401, kSessionExpired);
    const QUrl url = urlFor(path, query);
    const auto timeout = options.timeout.value_or(kDefaultTimeout);
    const std::optional<QByteArray> bytes = body ? std::optional<QByteArray>(jsonBytes(*body)) : std::nullopt;
    // Read anew for every send, so a repeat after a renewal carries the new token.
    QString bearer;
    if (options.bearer) {
        bearer = *options.bearer;
    } else {
        const std::optional<QString> stored = co_await TokenStorage::getAccess();
        bearer = stored.value_or(QString());
    }
    const bool write = method != "GET";
    refuseOutsideItsSession(stamp, options, bearer, write);

    RawAnswer answer = co_await sendOnce(method, url, bytes, timeout, options.idempotencyKey, bearer);
    // The answer of an ended session is never handed on: nothing of it
    // reaches the session running now. An exchange made for a named account
    // gets its answer still: its caller keeps it in that account's space.
    ensureStillItsSession(stamp, options);
    // Only a request that carried a session can have it renewed: before any
    // sign-in a 401 is the back end's own answer, and never signs anyone out.
    if (answer.status == 401 && retryOn401 && !options.bearer && !bearer.isEmpty()) {
        const RenewalOutcome outcome = co_await SessionRenewal::instance().renewAfter(bearer, stamp);
        switch (outcome) {
        case RenewalOutcome::Ok: {
            const std::optional<QString> renewed = co_await TokenStorage::getAccess();
            refuseOutsideItsSession(stamp, options, renewed.value_or(QString()), write);
            answer = co_await sendOnce(method, url, bytes, timeout, options.idempotencyKey,
                                       renewed.value_or(QString()));
            ensureStillItsSession(stamp, options);
            break;
        }
        case RenewalOutcome::Invalid:
            throw ApiException(401, kSessionExpired);
        case RenewalOutcome::Transient:
            throw ApiException(503, QStringLiteral("Connexion instable. Réessayez dans un instant."));
        case RenewalOutcome::Stale:
            // Refused with the old token and not sent again: nothing was done.
            if (TokenStorage::instance().sessionEnded())
                throw ApiException(401, kSessionExpired);
            throw AccountChangedError();
        }
    }
    co_return answer;
}

BackEndReach &BackEndReach::instance() {
    static BackEndReach reach;
    return reach;
}

QCoro::Task<QJsonValue> ApiClient::get(QString path, QueryParams query) {
    return request("GET", std::move(path), std::nullopt, std::move(query), true, {});
}

QCoro::Task<QJsonValue> ApiClient::post(QString path, std::optional<QJsonObject> body,
                                        RequestOptions options) {
    // Sign-in, registration and the like answer 401 for wrong credentials:
    // renewing a token there would make no sense.
    const bool renew = !path.startsWith(QLatin1String("/auth/"));
    if (!renew)
        options.opensSession = true;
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

// Whether an answer is worth keeping and showing: a 200 that says nothing
// (an empty body, null) or whose JSON is not of the kind the caller reads
// would otherwise replace the last good answer on screen with an error.
bool ApiClient::isUsableAnswer(const QJsonValue &answer, QJsonValue::Type expected) {
    if (answer.isUndefined() || answer.isNull())
        return false;
    return expected == QJsonValue::Undefined || answer.type() == expected;
}

QCoro::Task<QJsonValue> ApiClient::getCached(QString path, QueryParams query, QJsonValue::Type expected) {
    // A copy is kept in the space of the account that asked, and only while
    // its session runs: an answer that comes after a sign-out is no one's
    // to keep, and one that comes after another sign-in is not the new
    // account's. With nobody signed in nothing is kept, nor read.
    const SessionStamp stamp = SessionStamp::now();
    if (stamp.account().isEmpty()) {
        const QJsonValue plain = co_await get(path, query);
        co_return plain;
    }
    const QString key = kCachePrefix + cacheKeyFor(path, query);
    Preferences &prefs = Preferences::instance();
    std::exception_ptr failure;
    QJsonValue answer;
    try {
        answer = co_await get(path, query);
        if (isUsableAnswer(answer, expected)) {
            const QString text = co_await keptText(answer);
            stamp.ensureCurrent();
            co_await prefs.setValueFor(stamp.account(), key, text);
            stamp.ensureCurrent();
            co_return answer;
        }
    } catch (const ApiException &e) {
        if (e.statusCode == 401)
            throw;
        failure = std::current_exception();
    } catch (const SessionEndedError &) {
        throw; // the ended session's copy is not shown to the next one either
    } catch (const AccountChangedError &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure, or an answer that is no good: the stored one, when there is
    // a good one, stands in for it.
    std::optional<QJsonValue> kept;
    try {
        const QVariant stored = co_await prefs.valueFor(stamp.account(), key);
        if (stored.typeId() == QMetaType::QString && !stored.toString().isEmpty())
            kept = parseJson(stored.toString());
    } catch (...) {
        // An unreadable copy is no copy: the failure itself is shown.
    }
    stamp.ensureCurrent();
    if (kept && isUsableAnswer(*kept, expected))
        co_return *kept;
    if (failure)
        std::rethrow_exception(failure);
    // Nothing stored: the caller reads the answer as it came and says what is wrong with it.
    co_return answer;
}
