#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QNetworkAccessManager>
#include <QObject>
#include <chrono>
#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

#include "api_config.h"
#include "api_exception.h"
#include "app_export.h"

using QueryParams = QMap<QString, QString>;

struct RequestOptions {
    // The time limit of one exchange (30 s unless a caller passes its own).
    std::optional<std::chrono::milliseconds> timeout;
    // Sent as "Idempotency-Key": a write sent again with the same key is
    // answered with the first answer instead of being done twice.
    QString idempotencyKey;
};

// What came back from one HTTP exchange, before any interpretation.
struct RawAnswer {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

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
    QCoro::Task<QJsonValue> getCached(QString path, QueryParams query = {});
    QCoro::Task<QJsonValue> post(QString path, std::optional<QJsonObject> body = std::nullopt,
                                 RequestOptions options = {});
    QCoro::Task<QJsonValue> put(QString path, QJsonObject body, RequestOptions options = {});
    QCoro::Task<QJsonValue> patch(QString path, std::optional<QJsonObject> body = std::nullopt,
                                  RequestOptions options = {});
    QCoro::Task<QJsonValue> del(QString path, RequestOptions options = {});

    // The request path shared by the verbs and by the offline queue's replay.
    QCoro::Task<QJsonValue> request(QByteArray method, QString path, std::optional<QJsonObject> body,
                                    QueryParams query, bool retryOn401, RequestOptions options);

    static void setSessionExpiredCallback(std::function<void()> callback);

    // Pieces with rules of their own, public so they can be checked alone.
    static QString cacheKeyFor(const QString &path, const QueryParams &query);
    static QJsonValue handle(const RawAnswer &answer);
    static QString decodeBody(const QByteArray &body, const QByteArray &contentType);
    static QUrl urlFor(const QString &path, const QueryParams &query);

    bool refreshRunning() const { return m_refreshRunning; }

  private:
    enum class RefreshResult { Ok, Invalid, Transient };
    QCoro::Task<RawAnswer> sendOnce(QByteArray method, QUrl url, std::optional<QByteArray> body,
                                    std::chrono::milliseconds timeout, QString idempotencyKey,
                                    bool withBearer);
    QCoro::Task<RefreshResult> tryRefresh();

    QNetworkAccessManager m_http;
    bool m_refreshRunning = false;
};

// Waits for an exchange already sent, aborting it at the time limit
// (TimeoutError); NetworkError when no answer came at all.
APP_EXPORT QCoro::Task<RawAnswer> awaitHttpAnswer(QNetworkReply *reply, std::chrono::milliseconds timeout);

// Sends one exchange with a time limit; shared with the few calls that do
// not go through the REST client (marketplace sign-in, update check).
APP_EXPORT QCoro::Task<RawAnswer> sendHttp(QNetworkAccessManager &http, QNetworkRequest request,
                                           QByteArray method, std::optional<QByteArray> body,
                                           std::chrono::milliseconds timeout);
