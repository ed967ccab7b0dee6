// Helpers for the back-end tests: an in-process server on a free port and a
// small blocking HTTP client built on QNetworkAccessManager. Every time-out
// here is what a quiet machine needs, and is waited as deadline(ms).
#pragma once

#include "deadline.h"
#include "server.h"
#include "serverconfig.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QString>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

#include <memory>

namespace zelka::server::test {

struct ApiReply {
    int status = 0; // 0: no answer (network error or time-out)
    bool timedOut = false;
    QByteArray body;
    QHash<QByteArray, QByteArray> headers; // names lower-cased
    QJsonValue json;                       // undefined when the body is not JSON

    QJsonObject object() const { return json.toObject(); }
    QJsonArray array() const { return json.toArray(); }
    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    QString errorCode() const { return object().value("error").toObject().value("code").toString(); }
    QString errorMessage() const { return object().value("error").toObject().value("message").toString(); }
};

using Headers = QList<QPair<QByteArray, QByteArray>>;

class ApiClient {
  public:
    explicit ApiClient(QUrl base) : m_base(std::move(base)) {}

    // path is relative to /api/v1 unless it starts with "/api/" or is a full URL.
    ApiReply send(const QByteArray &method, const QString &path, const QByteArray &body = {},
                  const Headers &headers = {}, int timeoutMs = 15000);
    ApiReply sendJson(const QByteArray &method, const QString &path, const QJsonValue &body,
                      const Headers &headers = {}, int timeoutMs = 15000);

    ApiReply get(const QString &path, const Headers &headers = {}) { return send("GET", path, {}, headers); }
    ApiReply post(const QString &path, const QJsonValue &body, const Headers &headers = {}) {
        return sendJson("POST", path, body, headers);
    }

    // Adds "Authorization: Bearer <token>" to every request while set.
    QString bearer;

    QUrl url(const QString &path) const;

  private:
    QUrl m_base;
    QNetworkAccessManager m_nam;
};

struct Session {
    QString accessToken;
    QString refreshToken;
    QJsonObject user;
    bool ok() const { return !accessToken.isEmpty() && !refreshToken.isEmpty(); }
};

// A server started in this process; stops when destroyed.
class ServerFixture {
  public:
    explicit ServerFixture(ServerConfig config = defaultConfig());
    // Use before start() for extra routes.
    explicit ServerFixture(ServerConfig config, const std::function<void(Router &)> &extraRoutes);
    ~ServerFixture();

    // Test routes on, few PBKDF2 rounds so that tests stay quick.
    static ServerConfig defaultConfig();

    bool started() const { return m_started; }
    QString errorString() const;
    QUrl baseUrl() const;
    ApiClient client() const { return ApiClient(baseUrl()); }
    std::unique_ptr<ApiClient> newClient() const { return std::make_unique<ApiClient>(baseUrl()); }
    QList<Router::Signature> routes() const { return m_server->routes(); }

  private:
    std::unique_ptr<Server> m_server;
    bool m_started = false;
};

// A server started on a thread of its own, so that a test can watch it
// answer one client while it works for another: a test that shares the
// server's thread waits whenever the server does. Stops when destroyed.
class ServerThread {
  public:
    explicit ServerThread(ServerConfig config = ServerFixture::defaultConfig(),
                          const std::function<void(Router &)> &extraRoutes = {});
    ~ServerThread();

    bool started() const { return m_started; }
    QUrl baseUrl() const { return m_baseUrl; }
    std::unique_ptr<ApiClient> newClient() const { return std::make_unique<ApiClient>(m_baseUrl); }

  private:
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<QObject> m_onThread; // what runs there is queued to it
    Server *m_server = nullptr;          // lives on m_thread
    bool m_started = false;
    QUrl m_baseUrl;
};

// A request sent on a socket of its own and left to run while the test goes
// on. With the server on its own thread (ServerThread), whether any of its
// answer has come yet shows whether another request was answered while the
// server still worked on this one: the server writes answers in the order it
// finishes them.
class PendingRequest {
  public:
    // from: the loopback address to send from (the whole 127/8 block is local).
    PendingRequest(const QUrl &base, const QByteArray &method, const QString &path,
                   const QByteArray &body = {}, const QByteArray &contentType = {},
                   const QString &bearer = {}, const QString &from = {});

    // Whether the first bytes of the answer have arrived, looking now.
    bool answerStarted();
    // The answer's status once its head has come; 0 when it did not in time.
    int waitForStatus(int quietMs = 30000);
    // What came of the answer so far.
    const QByteArray &received() const { return m_received; }

  private:
    QTcpSocket m_socket;
    QByteArray m_received;
};

// Registers an owner account; the session is empty (ok() false) on failure.
Session registerAccount(ApiClient &client, const QString &email,
                        const QString &password = QStringLiteral("motdepasse1"),
                        const QString &firstName = QStringLiteral("Awa"), const QString &phone = {});

Headers idempotencyKey(const QByteArray &key);

// An answer read off the socket: the status line and headers, then the body.
struct RawReply {
    int status = 0; // 0: no answer
    QByteArray head;
    QByteArray body;
    QJsonObject object() const { return QJsonDocument::fromJson(body).object(); }
};

// A POST sent from a chosen loopback address (the whole 127/8 block is local
// on Linux), to tell clients apart the way the server does.
RawReply postFrom(const QString &sourceAddress, const QUrl &base, const QString &path,
                  const QJsonObject &body);

// Invites a member with the owner's (or a manager's) token and redeems the
// code: the member's session, empty on failure.
Session inviteAndJoin(ApiClient &client, const QString &inviterToken, const QString &role,
                      const QString &nom = QStringLiteral("Koffi"));

} // namespace zelka::server::test
