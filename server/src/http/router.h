// The route table: method + path pattern ("/vovad/reservations/{id}") ->
// handler, with what the route asks of the caller. Features add their routes
// from their own files (see routes.h).
#pragma once

#include "http/http.h"
#include "http/permissions.h"

#include <QFuture>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace zelka::server {

class GuessLimiter;
class Database;
class AuthService;
class IdempotencyStore;
class ImageStore;
class PushHub;
class TestHooks;
class WorkPool;
struct ServerConfig;

// The services a handler may use.
struct Services {
    Database &db;
    AuthService &auth;
    IdempotencyStore &idempotency;
    const ServerConfig &config;
    GuessLimiter &joinAttempts;     // wrong invitation codes, per client address and overall
    TestHooks *testHooks = nullptr; // only with --test-routes
    PushHub *push = nullptr;        // open device connections
    ImageStore *images = nullptr;   // the image service stand-in
    QString origin = QString();     // http://127.0.0.1:<port>, once listening
    QObject *loop = nullptr;        // lives on the event loop's thread, where the database is
    WorkPool *imageWork = nullptr;  // decoding and encoding images, a few at once
};

struct RequestContext {
    const HttpRequest &request;
    Services &services;
    QHash<QString, QString> params; // from {placeholders}
    std::optional<Caller> caller;   // set on routes that need a bearer
    QJsonValue json;                // parsed body; undefined when the body is empty

    QString param(const QString &name) const { return params.value(name); }
    // The body as an object ({} when the body was empty).
    QJsonObject body() const { return json.toObject(); }
    const Caller &member() const { return *caller; }
};

using Handler = std::function<HttpResponse(RequestContext &)>;
// A handler whose answer comes later: slow work (password hashing) runs on a
// worker thread so that the event loop keeps answering everyone else.
// Whatever touches the database goes on on the event loop's thread, where
// the database lives (continueOn, deferred.h). The request and the
// context are gone by then: capture what the answer needs by value.
using DeferredHandler = std::function<QFuture<HttpResponse>(RequestContext &)>;

// A write whose slow part (decoding an image) runs on a worker thread. The
// handler checks what it can on the event loop and either finishes at once
// (`now`) or starts the work (`work`), which ends with the step to finish
// with. The pipeline runs that step on the event loop, inside the request's
// transaction and with its Idempotency-Key, like any other write; a step that
// comes after the work checks again what may have changed meanwhile (the
// record gone, the quota used).
using FinishStep = std::function<HttpResponse()>;
struct Offload {
    FinishStep now;           // set: nothing slow to do
    QFuture<FinishStep> work; // else: the worker's
    static Offload answer(HttpResponse response) {
        return {[response = std::move(response)]() { return response; }, {}};
    }
    static Offload at(FinishStep step) { return {std::move(step), {}}; }
    static Offload later(QFuture<FinishStep> work) { return {FinishStep(), std::move(work)}; }
};
using OffloadedHandler = std::function<Offload(RequestContext &)>;

struct RouteOptions {
    bool requiresAuth = true;            // "Authorization: Bearer <access>"
    Access access = Access::anyMember(); // checked after the bearer
    bool jsonBody = true;                // false: the handler reads the raw body (uploads)
    bool carriesPhoto = false;           // body limit: one photo's (photoBodyLimit) instead of JSON's
    bool bodyMustBeObject = true;        // for writes with a body
    bool secretResponse = false;         // the answer carries tokens
    bool allowedWhileViewing = false;    // a write an administrator's viewing session may make
    // For writes without a bearer: the scope of an Idempotency-Key, from the
    // request. Empty or unset: the key is ignored. Routes that open a session
    // never set it, so a kept answer can never hand a session to a request
    // that did not earn one.
    std::function<QString(const RequestContext &)> anonymousIdempotencyScope;
};

struct Route {
    QString method;
    QString pattern;
    QStringList segments;
    Handler handler;
    RouteOptions options;
    DeferredHandler deferred;   // set instead of handler for answers that come later
    OffloadedHandler offloaded; // set instead of handler for writes whose slow part runs on a worker
};

class Router {
  public:
    // pattern is relative to "/api/v1" or absolute when it starts with it.
    void add(const QString &method, const QString &pattern, Handler handler, RouteOptions options = {});
    // A route outside "/api/v1", taken as written: the marketplace sign-in
    // lives at the marketplace's own path.
    void addAbsolute(const QString &method, const QString &pattern, Handler handler,
                     RouteOptions options = {});
    // Routes whose answer comes later (see DeferredHandler). They take no
    // Idempotency-Key: they are the sign-in routes, which never replay, and
    // reads.
    void addDeferred(const QString &method, const QString &pattern, DeferredHandler handler,
                     RouteOptions options = {});
    void addAbsoluteDeferred(const QString &method, const QString &pattern, DeferredHandler handler,
                             RouteOptions options = {});
    // Writes whose slow part runs on a worker (see OffloadedHandler). They
    // take an Idempotency-Key like any write.
    void addOffloaded(const QString &method, const QString &pattern, OffloadedHandler handler,
                      RouteOptions options = {});
    void addAbsoluteOffloaded(const QString &method, const QString &pattern, OffloadedHandler handler,
                              RouteOptions options = {});

    // What is registered, in the order it was added: "GET" and the full
    // pattern ("/api/v1/vovad/espaces/{id}").
    struct Signature {
        QString method;
        QString pattern;
    };
    QList<Signature> signatures() const;

    enum class Outcome { Found, WrongMethod, NotFound };
    struct Match {
        Outcome outcome = Outcome::NotFound;
        const Route *route = nullptr;
        QHash<QString, QString> params;
    };
    // path as sent, escapes kept (HttpRequest::rawPath).
    Match match(const QString &method, const QString &encodedPath) const;

    static constexpr char kApiPrefix[] = "/api/v1";

  private:
    static QStringList split(const QString &encodedPath);
    QList<Route> m_routes;
};

} // namespace zelka::server
