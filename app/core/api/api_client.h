#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <any>
#include <chrono>
#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

#include "api_config.h"
#include "api_exception.h"
#include "app_export.h"
#include "core/session/session_stamp.h"

using QueryParams = QMap<QString, QString>;

struct RequestOptions {
    // Not an aggregate: the verbs take it as a defaulted argument of a
    // coroutine, and GCC 12 destroys an aggregate built inside a co_await
    // expression twice (see tests/source).
    RequestOptions() = default;

    // The time limit of one exchange (30 s unless a caller passes its own).
    std::optional<std::chrono::milliseconds> timeout;
    // Sent as "Idempotency-Key": a write sent again with the same key is
    // answered with the first answer instead of being done twice.
    QString idempotencyKey;
    // The request opens a session (sign-in, registration, joining a team):
    // it goes out even after the back end refused to renew the last one.
    bool opensSession = false;
    // Sent as the bearer instead of the stored token, and never renewed: a
    // read made with a session's tokens before they are stored.
    std::optional<QString> bearer;
    // The account the exchange belongs to: it goes out (and after a token
    // renewal, again) only while that account is the signed-in one, so it
    // never carries another account's token; otherwise it is not sent and
    // AccountChangedError is thrown. Its answer is handed on even when the
    // session ended meanwhile: the caller keeps it in that account's space.
    // Without an account, an answer that comes after the session it began
    // in has ended is dropped (SessionEndedError).
    std::optional<QString> account;
};

// What came back from one HTTP exchange, before any interpretation.
struct RawAnswer {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
    // How long the answer asks to wait before trying again ("Retry-After",
    // in seconds or as a date); nothing when it does not say.
    std::optional<std::chrono::seconds> retryAfter;
};

// A "Retry-After" value as a wait from `now`: whole seconds, or an HTTP
// date (a date already past is no wait). Nothing for anything else.
APP_EXPORT std::optional<std::chrono::seconds> readRetryAfter(const QByteArray &value, const QDateTime &now);

// The one road from the app to the REST back end: URL under the API base,
// JSON and bearer headers, a time limit per exchange, one token renewal on a
// 401, JSON decoding, and an ApiException for every status outside 200–299.
class APP_EXPORT ApiClient : public QObject {
    Q_OBJECT
  public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{30000};
    static constexpr std::chrono::milliseconds kLongTimeout{90000};

    explicit ApiClient(QObject *parent = nullptr);

    QCoro::Task<QJsonValue> get(QString path, QueryParams query = {});
    // A GET whose last good answer is kept under "apicache_" and the path
    // with its sorted query; the kept answer stands in for a failure (not a
    // 401) and for a 200 that is empty, null or, when `expected` names a
    // JSON type, of another type.
    QCoro::Task<QJsonValue> getCached(QString path, QueryParams query = {},
                                      QJsonValue::Type expected = QJsonValue::Undefined);
    QCoro::Task<QJsonValue> post(QString path, std::optional<QJsonObject> body = std::nullopt,
                                 RequestOptions options = {});
    QCoro::Task<QJsonValue> put(QString path, QJsonObject body, RequestOptions options = {});
    QCoro::Task<QJsonValue> patch(QString path, std::optional<QJsonObject> body = std::nullopt,
                                  RequestOptions options = {});
    QCoro::Task<QJsonValue> del(QString path, RequestOptions options = {});

    // A GET whose answer is decoded, and then handed to `read`, on a pool
    // thread: a long answer (a kitchen's hundreds of orders, read every few
    // seconds) is never parsed on the UI thread. What `read` returns comes
    // back as is; what it throws, or the back end's refusal, is thrown here.
    using Reader = std::function<std::any(const QJsonValue &)>;
    QCoro::Task<std::any> getOffThread(QString path, QueryParams query, Reader read);

    // The request path shared by the verbs and by the offline queue's replay.
    QCoro::Task<QJsonValue> request(QByteArray method, QString path, std::optional<QJsonObject> body,
                                    QueryParams query, bool retryOn401, RequestOptions options);

    static void setSessionExpiredCallback(std::function<void()> callback);

    // Pieces with rules of their own, public so they can be checked alone.
    static QString cacheKeyFor(const QString &path, const QueryParams &query);
    static bool isUsableAnswer(const QJsonValue &answer, QJsonValue::Type expected);
    static QJsonValue handle(const RawAnswer &answer);
    static QString decodeBody(const QByteArray &body, const QByteArray &contentType);
    static QUrl urlFor(const QString &path, const QueryParams &query);

    // Whether the process's token renewal is under way.
    bool refreshRunning() const;

  private:
    // One exchange with the token renewal it may need, its answer unread.
    // `stamp`: the session the exchange began in; its answer is handed on
    // only while that session runs (SessionEndedError otherwise).
    QCoro::Task<RawAnswer> exchange(QByteArray method, QString path, std::optional<QJsonObject> body,
                                    QueryParams query, bool retryOn401, RequestOptions options,
                                    SessionStamp stamp);
    QCoro::Task<RawAnswer> sendOnce(QByteArray method, QUrl url, std::optional<QByteArray> body,
                                    std::chrono::milliseconds timeout, QString idempotencyKey,
                                    QString bearer);
    QNetworkAccessManager &http();

    // Made by the first exchange: building Qt's network stack costs start-up
    // time and memory that a screen sending nothing need not pay.
    QNetworkAccessManager *m_http = nullptr;
};

// Tells the whole process that the back end answered a request with
// success, whichever ApiClient sent it: writes that waited for the back end
// can go now instead of at their next try.
class APP_EXPORT BackEndReach : public QObject {
    Q_OBJECT
  public:
    static BackEndReach &instance();

  signals:
    void answered();
    // A write (anything but a GET) the back end took: what screens show of
    // the organisation's figures may have changed.
    void wrote(const QString &path);
    // The back end gave an HTTP answer, whatever its status: it can be
    // reached, even when it refused.
    void heard();

  private:
    BackEndReach() = default;
};

// Stale: the session the renewal was for ended before it did; nothing of
// it was kept, and what waited for it belongs to that ended session.
enum class RenewalOutcome { Ok, Invalid, Transient, Stale };

// The one token renewal of the process. The back end's refresh tokens are
// single-use: two clients renewing with the same one would see the second
// refused and the user signed out. So every request that meets a 401, from
// whichever ApiClient, waits for the renewal under way instead of starting
// its own; one that was sent before a renewal ended just goes again with
// the new token. A refused renewal ends the session once: the stored
// session is cleared, the session-expired hook runs, and nothing that was
// still running sends anything more until the next sign-in.
//
// A renewal belongs to the session it renews. One that ends after that
// session did (a sign-out, another sign-in, a view as another user) stores
// no token and ends nothing: the tokens it brings are the old account's,
// and its refusal is the old session's.
class APP_EXPORT SessionRenewal : public QObject {
    Q_OBJECT
  public:
    static SessionRenewal &instance();
    // A renewal of the session running now is under way.
    bool running() const;

    // For a request answered 401 that carried `staleAccess` as its bearer,
    // in the session `stamp` was taken in.
    QCoro::Task<RenewalOutcome> renewAfter(QString staleAccess, SessionStamp stamp);

  signals:
    // `session`: the number of the session the renewal was for.
    void finished(quint64 session, int outcome);

  private:
    SessionRenewal() = default;
    QCoro::Task<RenewalOutcome> run(SessionStamp stamp);
    QCoro::Task<RenewalOutcome> outcomeOfRunning(SessionStamp stamp);
    QCoro::Task<RenewalOutcome> refresh(SessionStamp stamp);
    QNetworkAccessManager *http();

    // The session of the renewal under way, if any.
    std::optional<SessionStamp> m_running;
    QPointer<QNetworkAccessManager> m_http;
};

// Waits for an exchange already sent, aborting it at the time limit
// (TimeoutError); NetworkError when no answer came at all.
APP_EXPORT QCoro::Task<RawAnswer> awaitHttpAnswer(QNetworkReply *reply, std::chrono::milliseconds timeout);

// Sends one exchange with a time limit; shared with the few calls that do
// not go through the REST client (marketplace sign-in, update check).
APP_EXPORT QCoro::Task<RawAnswer> sendHttp(QNetworkAccessManager &http, QNetworkRequest request,
                                           QByteArray method, std::optional<QByteArray> body,
                                           std::chrono::milliseconds timeout);
