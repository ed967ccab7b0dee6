#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QString>

#include "deadline.h"

// The local back end, started as its own process on a free loopback port
// with the test routes on. The app under test is pointed at it.
class TestServer {
  public:
    TestServer();
    ~TestServer();
    bool start(const QStringList &extraArgs = {});
    QString apiBase() const { return m_origin + QStringLiteral("/api/v1"); }
    QString origin() const { return m_origin; }

    struct Answer {
        int status = 0;
        QJsonValue body;
    };
    // Synchronous calls for a test's set-up and checks (not the app's client).
    Answer call(const QByteArray &method, const QString &path, const QJsonObject &body = {},
                const QString &token = {}, const QString &idempotencyKey = {});

    // A fresh account; returns its tokens.
    struct Account {
        QString access;
        QString refresh;
        QString id;
    };
    Account registerAccount(const QString &email, const QString &password = QStringLiteral("motdepasse1"));

    // The access token of an existing account (the back end's own sign-in).
    QString signIn(const QString &email, const QString &password = QStringLiteral("motdepasse1"));

    // The next `times` requests to method+path get this answer instead.
    void script(const QString &method, const QString &path, int status, const QJsonValue &body = {},
                int times = 1, int delayMs = 0, const QString &contentType = {},
                const QByteArray &rawBody = {});
    // The same with headers on the answer ({"Retry-After": "2"}).
    void scriptWithHeaders(const QString &method, const QString &path, int status, const QJsonValue &body,
                           const QJsonObject &headers, int times = 1);
    // The next `times` requests to method+path are handled as usual, and the
    // connection is then cut without an answer (a write done, its answer lost).
    void loseAnswer(const QString &method, const QString &path, int times = 1);
    // The next `times` requests to method+path are handled as usual at
    // once, and their answers leave `delayMs` late: a slow link.
    void answerLate(const QString &method, const QString &path, int delayMs, int times = 1);
    // The next `times` requests to method+path are handled as usual (a
    // write is kept), and their answers held until release(): an answer
    // that arrives once the app has moved on.
    void hold(const QString &method, const QString &path, int times = 1);
    // The next request to method+path gets this answer, held until release().
    void holdWith(const QString &method, const QString &path, int status, const QJsonValue &body = {});
    // Sends the answers held for method+path; how many there were.
    int release(const QString &method, const QString &path);
    // The next `times` requests to method+path, once `after` more went
    // through as usual, get this status (with `body`, when given): a run of
    // writes cut short.
    void failAfter(const QString &method, const QString &path, int after, int status, int times = 1,
                   const QJsonValue &body = {});
    // The same for a path outside the API (the marketplace's sign-in).
    void scriptOutsideApi(const QString &method, const QString &fullPath, int status,
                          const QJsonValue &body = {}, int times = 1);
    QList<QJsonObject> requests(const QString &pathFilter = {});
    // The bodies of the requests by `method` to paths ending with `path`,
    // oldest first; the last of them, or an empty object when there is none.
    QList<QJsonObject> requestBodies(const QString &method, const QString &path);
    QJsonObject lastBody(const QString &method, const QString &path);
    void reset();
    void expireAccessTokens();

  private:
    QProcess m_process;
    QString m_origin;
};

// A loopback address where nothing listens: a refused connection.
QString deadApiBase();
