#include "server.h"

#include "accounts/attemptlimiter.h"
#include "accounts/auth.h"
#include "accounts/pushhub.h"
#include "appversion/appversion.h"
#include "core/activitylog.h"
#include "core/database.h"
#include "core/imagestore.h"
#include "core/recordbounds.h"
#include "http/connectionguard.h"
#include "http/deferred.h"
#include "http/http.h"
#include "http/idempotency.h"
#include "http/router.h"
#include "http/workpool.h"
#include "onelinetexts.h"
#include "routes.h"
#include "testing/testhooks.h"

#include <QAbstractHttpServer>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QFutureWatcher>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLoggingCategory>
#include <QPointer>
#include <QTcpSocket>
#include <QThreadPool>
#include <QTimer>
#include <QWebSocket>

#include <atomic>
#include <memory>

#include <unistd.h>

namespace zelka::server {

Q_LOGGING_CATEGORY(lcServer, "zelka.server")

namespace {

QString methodName(QHttpServerRequest::Method m) {
    switch (m) {
    case QHttpServerRequest::Method::Get:
        return QStringLiteral("GET");
    case QHttpServerRequest::Method::Put:
        return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete:
        return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Post:
        return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head:
        return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options:
        return QStringLiteral("OPTIONS");
    case QHttpServerRequest::Method::Patch:
        return QStringLiteral("PATCH");
    case QHttpServerRequest::Method::Connect:
        return QStringLiteral("CONNECT");
    case QHttpServerRequest::Method::Trace:
        return QStringLiteral("TRACE");
    default:
        return QStringLiteral("UNKNOWN");
    }
}

HttpRequest copyRequest(const QHttpServerRequest &request) {
    HttpRequest r;
    r.method = methodName(request.method());
    r.path = request.url().path(QUrl::FullyDecoded);
    if (r.path.isEmpty())
        r.path = QStringLiteral("/");
    r.rawPath = request.url().path(QUrl::FullyEncoded);
    if (r.rawPath.isEmpty())
        r.rawPath = QStringLiteral("/");
    r.query = request.query();
    for (const auto &h : request.headers())
        r.headers.insert(h.first.toLower(), h.second);
    r.body = request.body();
    r.remoteAddress = request.remoteAddress().toString();
    return r;
}

// The request of a body read apart from the library, as copyRequest reads
// the library's.
HttpRequest detachedRequest(DetachedBody &detached) {
    HttpRequest r;
    r.method = QString::fromLatin1(detached.method).toUpper();
    const QUrl url = QUrl::fromEncoded(detached.target);
    r.path = url.path(QUrl::FullyDecoded);
    if (r.path.isEmpty())
        r.path = QStringLiteral("/");
    r.rawPath = url.path(QUrl::FullyEncoded);
    if (r.rawPath.isEmpty())
        r.rawPath = QStringLiteral("/");
    r.query = QUrlQuery(url);
    for (const auto &[name, value] : std::as_const(detached.headers))
        r.headers.insert(name, value);
    r.body = std::move(detached.body);
    r.remoteAddress = detached.peer.toString();
    return r;
}

// Answers are written straight to the socket rather than through
// QHttpServerResponder: in Qt 6.4 the responder keeps a reference to the
// library's request object (reused for the next request on the connection,
// deleted with the socket) and throws on status codes it has no phrase for,
// so it cannot be kept for a delayed answer nor used for arbitrary scripted
// statuses. The socket is guarded by a QPointer when the answer comes later.
void sendResponse(QTcpSocket *socket, const HttpResponse &response, bool close) {
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    socket->write(serializeResponse(response, close));
    if (close)
        socket->disconnectFromHost();
}

// "application/json" or a "+json" type, any parameters aside.
bool isJsonContentType(const QByteArray &contentType) {
    const QByteArray mediaType = contentType.split(';').first().trimmed().toLower();
    return mediaType == "application/json" ||
           (mediaType.startsWith("application/") && mediaType.endsWith("+json"));
}

HttpResponse unsupportedMediaType() {
    return errorResponse(
        415, QStringLiteral("UNSUPPORTED_MEDIA_TYPE"),
        QStringLiteral("Type de contenu refusé : envoyez du JSON (Content-Type: application/json)"));
}

// The host part of a Host header, lower-cased, and its port (0 when absent);
// nothing when it does not parse.
std::optional<std::pair<QString, int>> splitHost(const QByteArray &header) {
    QString text = QString::fromLatin1(header).trimmed().toLower();
    QString name = text;
    QString port;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0)
            return std::nullopt;
        name = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(u':'))
            return std::nullopt;
        port = rest.mid(1);
    } else if (const qsizetype colon = text.lastIndexOf(u':'); colon >= 0) {
        if (text.count(u':') > 1)
            return std::nullopt;
        name = text.left(colon);
        port = text.mid(colon + 1);
    }
    bool ok = true;
    const int number = port.isEmpty() ? 0 : port.toInt(&ok);
    if (name.isEmpty() || !ok || number < 0 || number > 65535)
        return std::nullopt;
    return std::make_pair(name, number);
}

// A deferred route's answer, sent when its future finishes on the event
// loop's thread; a failure inside the route becomes a 500 like any other.
// `delayMs`: a test's slow link, counted from when the answer is ready.
void answerWhenReady(const QFuture<HttpResponse> &future, QObject *context, QTcpSocket *socket, bool close,
                     int delayMs) {
    auto *watcher = new QFutureWatcher<HttpResponse>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, guard = QPointer<QTcpSocket>(socket), close, context, delayMs]() {
                         HttpResponse response = errors::internal();
                         try {
                             watcher->waitForFinished(); // rethrows what the route threw
                             if (watcher->future().resultCount() > 0)
                                 response = watcher->result();
                         } catch (const std::exception &e) {
                             qCWarning(lcServer) << "deferred request failed:" << e.what();
                         }
                         if (delayMs > 0)
                             QTimer::singleShot(delayMs, context, [guard, response, close]() {
                                 sendResponse(guard.data(), response, close);
                             });
                         else
                             sendResponse(guard.data(), response, close);
                         watcher->deleteLater();
                     });
    watcher->setFuture(future);
}

// The rule the request gate follows, so that both agree on what leaves HTTP.
bool isWebSocketUpgrade(const QHttpServerRequest &request) {
    QByteArray upgrade;
    QList<QByteArray> connection;
    for (const auto &[name, value] : request.headers()) {
        if (name.compare("upgrade", Qt::CaseInsensitive) == 0)
            upgrade = value;
        else if (name.compare("connection", Qt::CaseInsensitive) == 0)
            connection.append(value);
    }
    return RequestGate::isWebSocketHandshake(upgrade, connection);
}

// QAbstractHttpServer parses HTTP and calls handleRequest once per complete
// request; everything else (routing, auth, idempotency) is ours.
class HttpFrontEnd : public QAbstractHttpServer {
  public:
    using Callback = std::function<void(const QHttpServerRequest &, QTcpSocket *)>;
    HttpFrontEnd(Callback callback, QObject *parent)
        : QAbstractHttpServer(parent), m_callback(std::move(callback)) {}

  protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override {
        // In 6.4 the library hands a WebSocket upgrade over after this call,
        // and only when it returns true: answer nothing here, or the answer
        // would land in front of the handshake.
        if (!isWebSocketUpgrade(request))
            m_callback(request, socket);
        return true;
    }
    void missingHandler(const QHttpServerRequest &, QTcpSocket *socket) override {
        sendResponse(socket, errors::notFound(), false);
    }

  private:
    Callback m_callback;
};

} // namespace

struct Server::Impl {
    explicit Impl(ServerConfig c)
        : config(std::move(c)), auth(db, config), idempotency(db, config.idempotencyTtlSeconds),
          joinAttempts(config.joinMaxFailures, config.joinOverallMaxFailures, config.joinWindowSeconds),
          services{db, auth, idempotency, config, joinAttempts, nullptr} {}

    using Later = std::optional<QFuture<HttpResponse>>;
    // What a write's Idempotency-Key binds it to; no scope: no key.
    struct KeyedWrite {
        QString scope;
        QString key;
        QString method;
        QString path;
        QString bodyHash;
        bool secret = false;
    };
    std::optional<HttpResponse> keptAnswer(const KeyedWrite &write);
    // Runs the write and keeps its answer under its key: both land together
    // or not at all. A key seen before gets the first answer instead.
    HttpResponse writeOnce(const KeyedWrite &write, const std::function<HttpResponse()> &work);
    // `loseAnswer`: a test script asks that the answer never leaves.
    // `hold`: a test script asks that the answer wait until it is released.
    HttpResponse handle(const HttpRequest &request, int *delayMs, Later *later, bool *loseAnswer, bool *hold);
    qint64 bodyLimit(const Route *route) const;
    qint64 bodyLimit(const QByteArray &method, const QByteArray &target) const;
    bool hostAllowed(const QByteArray &header) const;
    HttpResponse handleRoute(const Router::Match &match, const HttpRequest &request, Later *later);
    void onRequest(const QHttpServerRequest &request, QTcpSocket *socket);
    // `close`: the connection closes after the answer, whatever the request asked.
    void serve(const HttpRequest &request, QTcpSocket *socket, bool close);
    // A large body taken from the library: read on a worker, then served.
    void takeBody(DetachedBody detached);
    void finishBody(DetachedBody &detached, BodyEnd end, const std::optional<HttpResponse> &late);

    ~Impl() {
        stopping = true;
        bodyReaders.waitForDone();
        // The front end and its connections go first, while what their
        // handlers reach (this object, its services, its hooks) is still
        // here: a connection torn down on the way out still calls them.
        // Left to the Server's own teardown, they went after it all.
        delete front;
        front = nullptr;
    }

    ServerConfig config;
    Database db;
    AuthService auth;
    IdempotencyStore idempotency;
    GuessLimiter joinAttempts;
    std::unique_ptr<TestHooks> testHooks;
    std::unique_ptr<PushHub> push;
    std::unique_ptr<ImageStore> images;
    std::unique_ptr<WorkPool> imageWork; // after the store: its jobs write to it, so it goes first
    QObject loopContext;
    Services services;
    Router router;
    QList<std::function<void(Router &)>> extraRoutes;
    HttpFrontEnd *front = nullptr;
    // Reads large bodies, one blocking thread each (the connection caps bound them).
    QThreadPool bodyReaders;
    std::atomic_bool stopping{false};
    quint16 port = 0;
    QString error;
};

void Server::Impl::takeBody(DetachedBody detached) {
    auto body = std::make_shared<DetachedBody>(std::move(detached));
    bodyReaders.start([this, body]() {
        auto late = std::make_shared<std::optional<HttpResponse>>();
        const BodyEnd end = readDetachedBody(*body, late.get(), stopping);
        QMetaObject::invokeMethod(&loopContext, [this, body, end, late]() { finishBody(*body, end, *late); });
    });
}

void Server::Impl::finishBody(DetachedBody &detached, BodyEnd end, const std::optional<HttpResponse> &late) {
    detached.givePlace();
    auto *socket = new QTcpSocket(front);
    const int descriptor = std::exchange(detached.descriptor, -1);
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(descriptor);
        delete socket;
        detached.release();
        return;
    }
    QObject::connect(socket, &QObject::destroyed, [release = detached.release]() { release(); });
    QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    if (end == BodyEnd::Gone) {
        socket->abort();
        socket->deleteLater();
    } else if (end == BodyEnd::Late) {
        refuseAndLinger(socket, late.value_or(errors::requestTimeout()));
    } else {
        serve(detachedRequest(detached), socket, true);
    }
}

void Server::Impl::onRequest(const QHttpServerRequest &qtRequest, QTcpSocket *socket) {
    serve(copyRequest(qtRequest), socket, false);
}

void Server::Impl::serve(const HttpRequest &request, QTcpSocket *socket, bool closeAfter) {
    const bool close = closeAfter || request.header("connection").trimmed().toLower() == "close";
    int delayMs = 0;
    Later later;
    bool loseAnswer = false;
    bool hold = false;
    const HttpResponse response = handle(request, &delayMs, &later, &loseAnswer, &hold);
    if (hold) {
        const QPointer<QTcpSocket> guard(socket);
        const auto send = [this, guard, response, later, close] {
            if (later)
                answerWhenReady(*later, front, guard.data(), close, 0);
            else
                sendResponse(guard.data(), response, close);
        };
        const auto cut = [guard] {
            if (guard)
                guard->disconnectFromHost();
        };
        testHooks->holdAnswer(request.method, request.path, send, cut);
        return;
    }
    if (loseAnswer) {
        // A first few bytes, so the client knows the request arrived and
        // cannot just send it again on its own, then the connection goes.
        socket->write("HTTP/1.1 2");
        socket->disconnectFromHost();
        return;
    }
    if (later) {
        answerWhenReady(*later, front, socket, close, delayMs);
        return;
    }
    if (delayMs <= 0) {
        sendResponse(socket, response, close);
        return;
    }
    // A delayed answer must not block the event loop: keep what is needed and
    // answer from a timer, if the client is still there by then.
    QTimer::singleShot(delayMs, front, [guard = QPointer<QTcpSocket>(socket), response, close]() {
        sendResponse(guard.data(), response, close);
    });
}

HttpResponse Server::Impl::handle(const HttpRequest &request, int *delayMs, Later *later, bool *loseAnswer,
                                  bool *hold) {
    if (testHooks && !TestHooks::isTestPath(request.path)) {
        testHooks->logRequest(request);
        if (auto scripted = testHooks->take(request.method, request.path)) {
            *loseAnswer = scripted->loseAnswer;
            *hold = scripted->hold;
            *delayMs = scripted->delayMs;
            if (!scripted->loseAnswer && !scripted->answerLate && !scripted->handledAsUsual)
                return scripted->response;
        }
    }

    const Router::Match match = router.match(request.method, request.rawPath);
    switch (match.outcome) {
    case Router::Outcome::NotFound:
        return errors::notFound();
    case Router::Outcome::WrongMethod:
        return errors::methodNotAllowed();
    case Router::Outcome::Found:
        break;
    }

    try {
        return handleRoute(match, request, later);
    } catch (const std::exception &e) {
        qCWarning(lcServer) << "request failed:" << request.method << request.path << e.what();
        return errors::internal();
    }
}

qint64 Server::Impl::bodyLimit(const Route *route) const {
    return route && route->options.carriesPhoto ? photoBodyLimit(config) : config.maxJsonBodyBytes;
}

qint64 Server::Impl::bodyLimit(const QByteArray &method, const QByteArray &target) const {
    const QString path = QUrl(QString::fromLatin1(target)).path(QUrl::FullyEncoded);
    return bodyLimit(router.match(QString::fromLatin1(method).toUpper(), path).route);
}

// Only names of this server: a page on another site that resolves its own
// name to the loopback address (DNS rebinding) still sends that name.
bool Server::Impl::hostAllowed(const QByteArray &header) const {
    const auto host = splitHost(header);
    if (!host)
        return false;
    const auto &[name, hostPort] = *host;
    if (config.publicHosts.contains(name))
        return true;
    const bool local =
        name == u"localhost" || name == u"127.0.0.1" || name == u"::1" || name == config.host.toLower();
    return local && (hostPort == 0 || hostPort == port);
}

HttpResponse Server::Impl::handleRoute(const Router::Match &match, const HttpRequest &request, Later *later) {
    const Route &route = *match.route;
    RequestContext ctx{request, services, match.params, std::nullopt, QJsonValue(QJsonValue::Undefined)};

    // The front end refuses these before reading them; this holds for any
    // other way a request comes in.
    if (request.body.size() > bodyLimit(&route))
        return errors::payloadTooLarge(bodyLimit(&route));
    // A JSON route takes JSON only: a page on another site can send a
    // "simple" text/plain POST without asking first, never an application/json one.
    if (route.options.jsonBody && request.isWrite() && !request.body.trimmed().isEmpty() &&
        !isJsonContentType(request.header("content-type")))
        return unsupportedMediaType();

    if (route.options.requiresAuth) {
        ctx.caller = auth.authenticate(request.header("authorization"));
        if (!ctx.caller)
            return errors::unauthorized();
        if (!route.options.access.allows(*ctx.caller))
            return errors::forbidden(route.options.access.deniedMessage());
        // An administrator viewing the app as a user sees what the user sees
        // and changes nothing in the user's name: the attempt is kept in the
        // log, with the administrator who made it.
        if (ctx.caller->isViewing() && request.isWrite() && !route.options.allowedWhileViewing) {
            activity::record(db, ctx.caller->organizationId, ctx.caller->viewingAdminId,
                             activity::kViewWriteRefused, request.method + u' ' + request.path,
                             ctx.caller->accountId);
            return errorResponse(403, QStringLiteral("VIEW_ONLY"),
                                 QStringLiteral("« Voir comme » est une consultation : aucune modification "
                                                "n'est possible au nom de cet utilisateur"));
        }
    }

    if (route.options.jsonBody && request.isWrite() && !request.body.trimmed().isEmpty()) {
        QJsonParseError parseError{};
        const QJsonDocument doc = QJsonDocument::fromJson(request.body, &parseError);
        if (parseError.error != QJsonParseError::NoError)
            return errors::invalidJson();
        if (route.options.bodyMustBeObject && !doc.isObject())
            return errors::bodyMustBeObject();
        ctx.json = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
        // Every text as it will be stored and sent back: a lone half of a
        // surrogate pair, which the JSON reader keeps, is no text at all.
        if (auto problem = bounds::bodyUnicodeProblem(ctx.json))
            return errors::validation(*problem);
        // Whatever a route keeps of it, it stays readable in every list.
        if (bounds::depthOf(ctx.json) > bounds::kMaxDepth)
            return errors::validation(bounds::tooDeepMessage());
        // No text is kept with a NUL or another control character, whatever
        // route reads it.
        if (auto problem = bounds::bodyControlProblem(ctx.json);
            problem && !TestHooks::isTestPath(request.path))
            return errors::validation(*problem);
        // The one-line texts of every route, one rule for all (onelinetexts.h).
        if (auto problem = onelinetexts::problem(route.method, route.pattern, ctx.json))
            return errors::validation(*problem);
    }

    if (route.deferred) {
        *later = route.deferred(ctx);
        return {};
    }
    if (!request.isWrite())
        return route.handler(ctx);

    const QString key = QString::fromUtf8(request.header("idempotency-key")).trimmed();
    if (key.size() > 255)
        return errors::validation(QStringLiteral("Clé d'idempotence trop longue"));
    // The path as sent: "/x/a%2Fb" and "/x/a/b" are different requests.
    KeyedWrite write{QString(),       key,       request.method,
                     request.rawPath, QString(), route.options.secretResponse};
    if (!key.isEmpty()) {
        if (ctx.caller)
            write.scope = QStringLiteral("account:") + ctx.caller->accountId;
        else if (route.options.anonymousIdempotencyScope)
            write.scope = route.options.anonymousIdempotencyScope(ctx);
    }
    if (!write.scope.isEmpty())
        write.bodyHash = IdempotencyStore::bodyHash(ctx.json, request.body);

    if (!route.offloaded)
        return writeOnce(write, [&]() { return route.handler(ctx); });
    // A write sent again gets its first answer without the slow work.
    if (auto kept = keptAnswer(write))
        return *kept;
    const Offload started = route.offloaded(ctx);
    if (started.now)
        return writeOnce(write, started.now);
    *later = continueOn(&loopContext, started.work,
                        [this, write](const FinishStep &finish) { return writeOnce(write, finish); });
    return {};
}

std::optional<HttpResponse> Server::Impl::keptAnswer(const KeyedWrite &write) {
    if (write.scope.isEmpty())
        return std::nullopt;
    const auto previous = idempotency.find(write.scope, write.key);
    if (!previous)
        return std::nullopt;
    if (!previous->isSameRequest(write.method, write.path, write.bodyHash))
        return IdempotencyStore::mismatch();
    HttpResponse replay = previous->response;
    replay.addHeader("Idempotent-Replayed", "true");
    return replay;
}

HttpResponse Server::Impl::writeOnce(const KeyedWrite &write, const std::function<HttpResponse()> &work) {
    Transaction tx(db);
    if (auto kept = keptAnswer(write)) {
        tx.commit();
        return *kept;
    }
    HttpResponse response = work();
    if (!write.scope.isEmpty() && IdempotencyStore::isWorthKeeping(response.status))
        idempotency.save(write.scope, write.key,
                         IdempotencyRecord{write.method, write.path, write.bodyHash, response, nowMs()},
                         write.secret);
    tx.commit();
    return response;
}

Server::Server(ServerConfig config, QObject *parent)
    : QObject(parent), d(std::make_unique<Impl>(std::move(config))) {}

Server::~Server() = default;

bool Server::start() {
    QHostAddress address;
    if (!address.setAddress(d->config.host) || !address.isLoopback()) {
        d->error = QStringLiteral("Le serveur n'écoute que sur une adresse de boucle locale (%1 refusée)")
                       .arg(d->config.host);
        return false;
    }
    if (!isServableDownloadUrl(d->config.appDownloadUrl)) {
        d->error = QStringLiteral("Adresse de téléchargement refusée (https uniquement) : %1")
                       .arg(d->config.appDownloadUrl);
        return false;
    }
    if (!d->db.open(d->config.dbPath)) {
        d->error = QStringLiteral("Base de données : %1").arg(d->db.errorString());
        return false;
    }
    d->push = std::make_unique<PushHub>(d->db);
    d->services.push = d->push.get();
    // Uploaded images live beside the database file, or in memory with it.
    d->images = std::make_unique<ImageStore>(
        d->config.dbPath.isEmpty()
            ? QString()
            : QFileInfo(d->config.dbPath).absoluteDir().filePath(QStringLiteral("uploads")),
        ImageQuota(d->config.imageQuotaCount, d->config.imageQuotaBytes, d->config.imageQuotaWindowSeconds));
    d->services.images = d->images.get();
    d->imageWork = std::make_unique<WorkPool>(d->config.imageWorkers, d->config.imageQueue);
    d->services.imageWork = d->imageWork.get();
    d->services.loop = &d->loopContext;

    registerAuthRoutes(d->router);
    registerAccountRoutes(d->router);
    registerReservationRoutes(d->router);
    registerBadgeRoutes(d->router);
    registerFinanceRoutes(d->router);
    registerMarketplaceRoutes(d->router);
    registerOrganizationRoutes(d->router);
    registerTeamRoutes(d->router);
    registerDashboardRoutes(d->router);
    registerEspaceRoutes(d->router);
    registerBookingLinkRoutes(d->router);
    registerPromotionRoutes(d->router);
    registerMenuRoutes(d->router);
    registerMenuReglagesRoutes(d->router);
    registerMenuVitrineRoutes(d->router);
    registerPosProduitRoutes(d->router);
    registerNotificationRoutes(d->router);
    registerAppVersionRoutes(d->router);
    registerUploadRoutes(d->router);
    registerBlogRoutes(d->router);
    registerBilletterieRoutes(d->router);
    registerDocumentRoutes(d->router);
    registerAdminRoutes(d->router);
    registerWalletRoutes(d->router);
    registerBilanRoutes(d->router);
    registerDisputeRoutes(d->router);
    if (d->config.testRoutes) {
        d->testHooks = std::make_unique<TestHooks>();
        d->services.testHooks = d->testHooks.get();
        registerTestRoutes(d->router);
    }
    for (const auto &registrar : std::as_const(d->extraRoutes))
        registrar(d->router);

    Impl *impl = d.get();
    d->front = new HttpFrontEnd(
        [impl](const QHttpServerRequest &request, QTcpSocket *socket) { impl->onRequest(request, socket); },
        this);
    RequestGate::Rules rules;
    rules.bodyLimit = [impl](const QByteArray &method, const QByteArray &target) {
        return impl->bodyLimit(method, target);
    };
    rules.hostAllowed = [impl](const QByteArray &host) { return impl->hostAllowed(host); };
    rules.headerTimeoutMs = d->config.headerTimeoutMs;
    rules.minBodyBytesPerSecond = d->config.minBodyBytesPerSecond;
    rules.minBodyAverageBytesPerSecond = d->config.minBodyAverageBytesPerSecond;
    const ConnectionLimits limits{d->config.maxConnectionsPerAddress, d->config.maxConnections,
                                  d->config.idleTimeoutMs, d->config.maxJsonBodyBytes,
                                  d->config.maxUploadsPerAddress};
    auto *tcp = new GuardedTcpServer(limits, std::move(rules), d->front);
    d->bodyReaders.setMaxThreadCount(std::max(1, d->config.maxConnections));
    tcp->setBodyTaker([impl](DetachedBody body) { impl->takeBody(std::move(body)); });
    // Qt hands WebSocket upgrades over before any routing; the hub checks
    // the path and the device token itself. A stream announced here has
    // completed its handshake: only then does it leave the gate.
    QAbstractHttpServer *front = d->front;
    PushHub *push = d->push.get();
    connect(front, &QAbstractHttpServer::newWebSocketConnection, push, [front, push, tcp]() {
        while (front->hasPendingWebSocketConnections()) {
            std::unique_ptr<QWebSocket> stream = front->nextPendingWebSocketConnection();
            tcp->releaseStream(stream->peerAddress(), stream->peerPort());
            push->accept(std::move(stream));
        }
    });
    if (!tcp->listen(address, d->config.port)) {
        d->error = QStringLiteral("Impossible d'écouter sur %1:%2").arg(d->config.host).arg(d->config.port);
        delete tcp;
        return false;
    }
    d->front->bind(tcp);
    d->port = tcp->serverPort();
    d->services.origin = baseUrl().toString();
    return true;
}

void Server::addRoutes(std::function<void(Router &)> registrar) {
    d->extraRoutes.append(std::move(registrar));
}

quint16 Server::port() const {
    return d->port;
}

QUrl Server::baseUrl() const {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(d->config.host);
    url.setPort(d->port);
    return url;
}

QString Server::errorString() const {
    return d->error;
}

const ServerConfig &Server::config() const {
    return d->config;
}

QList<Router::Signature> Server::routes() const {
    return d->router.signatures();
}

} // namespace zelka::server
