/*
 * Runs the back end as a child process and talks to it over HTTP. start() launches it and reads
 * its address from its output; call() sends one request and waits for the answer, and the other
 * requests are built on call(). The scripting methods post a JSON rule to /_test/script saying how
 * a method and path are to be answered, and requests() reads back what the back end recorded.
 * start() must have succeeded before the rest is used. deadApiBase() stands apart and needs no
 * back end.
 */
#include "test_server.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTimer>

#include <csignal>
#include <sys/prctl.h>

#include "deadline.h"

TestServer::TestServer() = default;

TestServer::~TestServer() {
    // kill() does not let the back end finish its work. The wait lets the process end before
    // QProcess is destroyed, which would otherwise warn that it is still running.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(deadline(3000));
    }
}

// False when the process does not start or prints no address in time. Call it once per object:
// `m_origin` is not cleared here, and an address already there skips the reading loop.
bool TestServer::start(const QStringList &extraArgs) {
    // Few hashing rounds: tests sign in often, and strength is not what they check.
    QStringList args{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--test-routes"),
                     QStringLiteral("--pbkdf2-iterations"), QStringLiteral("1000")};
    // Added last, after the defaults above.
    args += extraArgs;
    // The back end is quiet on its error output: what it does write there (a
    // sanitiser's report above all) shows in the test's own output.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that crashes takes its back end with it: left running, the back
    // end would keep the test's output open and ctest would wait on it until
    // its time-out instead of reporting the crash.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // The channel mode and the child modifier act only on a process started after they are set.
    // Linux sends the death signal when the thread that started the child ends, not just the whole
    // test process, so call start() from a thread that outlives the back end's use.
    m_process.start(QStringLiteral(ZELKA_SERVER_BIN), args);
    if (!m_process.waitForStarted(deadline(5000)))
        return false;
    static const QRegularExpression listening(QStringLiteral("Listening on (http://\\S+)"));
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    // Reads in steps of at most 100 ms so that the deadline is still checked while the back end
    // prints nothing.
    while (m_origin.isEmpty() && clock.elapsed() < deadline(10000)) {
        m_process.waitForReadyRead(100);
        out += m_process.readAllStandardOutput();
        const auto match = listening.match(QString::fromUtf8(out));
        if (match.hasMatch())
            m_origin = match.captured(1);
    }
    return !m_origin.isEmpty();
}

// Blocks the caller but runs a nested event loop, so an app in the same thread goes on handling
// its timers and network answers meanwhile. The network manager is new for each call, so no cookie
// or connection passes from one call to the next.
TestServer::Answer TestServer::call(const QByteArray &method, const QString &path, const QJsonObject &body,
                                    const QString &token, const QString &idempotencyKey) {
    QNetworkAccessManager http;
    QNetworkRequest req(QUrl(apiBase() + path));
    req.setRawHeader("Content-Type", "application/json");
    if (!token.isEmpty())
        req.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    if (!idempotencyKey.isEmpty())
        req.setRawHeader("Idempotency-Key", idempotencyKey.toUtf8());
    // An empty object sends no body at all rather than "{}". This is what the calls that pass no
    // body rely on.
    const QByteArray bytes =
        body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
    QNetworkReply *reply = http.sendCustomRequest(req, method, bytes);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Ends the wait when the back end stays silent. With no answer, the status attribute is
    // missing and `status` becomes 0, which callers can tell from any HTTP status.
    QTimer::singleShot(deadline(10000), &loop, &QEventLoop::quit);
    loop.exec();
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray raw = reply->readAll();
    // QJsonDocument takes only an object or an array at the top, so the answer is wrapped in an
    // array and taken out again: a bare 12 is parsed as [12] and gives 12. An empty answer becomes
    // [], and that or text that is not JSON gives an undefined value, which reads as an empty
    // object, array or string.
    answer.body = QJsonDocument::fromJson("[" + raw + "]").array().first();
    reply->deleteLater();
    return answer;
}

// Does not report a refusal itself: missing fields read as empty strings, so a caller checks that
// `access` is not empty, as ScreenTest::registerOwner() does.
TestServer::Account TestServer::registerAccount(const QString &email, const QString &password) {
    const Answer a = call("POST", QStringLiteral("/auth/register"),
                          {{QStringLiteral("email"), email},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("firstName"), QStringLiteral("Awa")}});
    const QJsonObject o = a.body.toObject();
    // Going through toVariant() takes an id sent as a number or as a string: 7 and "7" both give
    // "7", where toString() on a JSON number would give nothing.
    return {o.value(QStringLiteral("accessToken")).toString(),
            o.value(QStringLiteral("refreshToken")).toString(),
            o.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toVariant().toString()};
}

// Returns an empty string when the sign-in is refused or no answer comes.
QString TestServer::signIn(const QString &email, const QString &password) {
    return call("POST", QStringLiteral("/auth/app-login"),
                {{QStringLiteral("login"), email}, {QStringLiteral("password"), password}})
        .body.toObject()
        .value(QStringLiteral("accessToken"))
        .toString();
}

// `path` is given without the API prefix: "/vovad/espaces" is sent as "/api/v1/vovad/espaces". The
// back end's answer to the rule is not looked at, here or in the other scripting methods, except
// by release().
void TestServer::script(const QString &method, const QString &path, int status, const QJsonValue &body,
                        int times, int delayMs, const QString &contentType, const QByteArray &rawBody) {
    QJsonObject s{{QStringLiteral("method"), method},
                  {QStringLiteral("path"), QStringLiteral("/api/v1") + path},
                  {QStringLiteral("status"), status},
                  {QStringLiteral("times"), times},
                  {QStringLiteral("delayMs"), delayMs}};
    // Undefined and null differ here: an undefined body leaves the key out of the rule, while a
    // null one is sent as JSON null.
    if (!body.isUndefined())
        s.insert(QStringLiteral("body"), body);
    if (!contentType.isEmpty())
        s.insert(QStringLiteral("contentType"), contentType);
    // Base64, because a JSON string cannot carry arbitrary bytes. The test is isNull() and not
    // isEmpty(), so an empty but non-null array still asks for an empty raw body.
    if (!rawBody.isNull())
        s.insert(QStringLiteral("rawBodyBase64"), QString::fromLatin1(rawBody.toBase64()));
    call("POST", QStringLiteral("/_test/script"), s);
}

void TestServer::scriptWithHeaders(const QString &method, const QString &path, int status, const QJsonValue &body,
                                   const QJsonObject &headers, int times) {
    QJsonObject s{{QStringLiteral("method"), method},
                  {QStringLiteral("path"), QStringLiteral("/api/v1") + path},
                  {QStringLiteral("status"), status},
                  {QStringLiteral("times"), times},
                  {QStringLiteral("headers"), headers}};
    if (!body.isUndefined())
        s.insert(QStringLiteral("body"), body);
    call("POST", QStringLiteral("/_test/script"), s);
}

// Sends neither a status nor a body, as no answer is meant to reach the app.
void TestServer::loseAnswer(const QString &method, const QString &path, int times) {
    call("POST", QStringLiteral("/_test/script"),
         QJsonObject{{QStringLiteral("method"), method},
                     {QStringLiteral("path"), QStringLiteral("/api/v1") + path},
                     {QStringLiteral("times"), times},
                     {QStringLiteral("loseAnswer"), true}});
}

void TestServer::answerLate(const QString &method, const QString &path, int delayMs, int times) {
    call("POST", QStringLiteral("/_test/script"),
         QJsonObject{{QStringLiteral("method"), method},
                     {QStringLiteral("path"), QStringLiteral("/api/v1") + path},
                     {QStringLiteral("times"), times},
                     {QStringLiteral("delayMs"), delayMs},
                     {QStringLiteral("answerLate"), true}});
}

void TestServer::hold(const QString &method, const QString &path, int times) {
    call("POST", QStringLiteral("/_test/script"),
         QJsonObject{{QStringLiteral("method"), method},
                     {QStringLiteral("path"), QStringLiteral("/api/v1") + path},
                     {QStringLiteral("times"), times},
                     {QStringLiteral("hold"), true}});
}

// Unlike hold(), fixes the status and body of the held answer, and sends no `times`, which leaves
// the count to the back end.
void TestServer::holdWith(const QString &method, const QString &path, int status, const QJsonValue &body) {
    QJsonObject s{{QStringLiteral("method"), method},
                  {QStringLiteral("path"), QStringLiteral("/api/v1") + path},
                  {QStringLiteral("status"), status},
                  {QStringLiteral("hold"), true}};
    if (!body.isUndefined())
        s.insert(QStringLiteral("body"), body);
    call("POST", QStringLiteral("/_test/script"), s);
}

// The path goes as given, without the "/api/v1" that hold() and holdWith() put in front. Returns
// the count the back end reports, or 0 when the answer has none.
int TestServer::release(const QString &method, const QString &path) {
    return call("POST", QStringLiteral("/_test/release"),
                QJsonObject{{QStringLiteral("method"), method}, {QStringLiteral("path"), path}})
        .body.toObject()
        .value(QStringLiteral("released"))
        .toInt();
}

void TestServer::failAfter(const QString &method, const QString &path, int after, int status, int times,
                           const QJsonValue &body) {
    QJsonObject s{{QStringLiteral("method"), method},
                  {QStringLiteral("path"), QStringLiteral("/api/v1") + path},
                  {QStringLiteral("status"), status},
                  {QStringLiteral("times"), times},
                  {QStringLiteral("after"), after}};
    // Here a null body is left out like an undefined one, whereas script() would send it as JSON
    // null.
    if (!body.isUndefined() && !body.isNull())
        s.insert(QStringLiteral("body"), body);
    call("POST", QStringLiteral("/_test/script"), s);
}

// Takes the whole path, with no "/api/v1" added, for addresses directly under the origin, such as
// those reached through the base that ScreenTest gives MarketplaceConfig.
void TestServer::scriptOutsideApi(const QString &method, const QString &fullPath, int status,
                                  const QJsonValue &body, int times) {
    QJsonObject s{{QStringLiteral("method"), method},
                  {QStringLiteral("path"), fullPath},
                  {QStringLiteral("status"), status},
                  {QStringLiteral("times"), times}};
    if (!body.isUndefined())
        s.insert(QStringLiteral("body"), body);
    call("POST", QStringLiteral("/_test/script"), s);
}

// The method must match exactly, capitals included: "post" finds no "POST". A body that is not a
// JSON object comes out as an empty one, so the list still has one entry per request.
QList<QJsonObject> TestServer::requestBodies(const QString &method, const QString &path) {
    QList<QJsonObject> bodies;
    for (const QJsonObject &request : requests(path))
        if (request.value(QStringLiteral("method")).toString() == method)
            bodies.append(request.value(QStringLiteral("body")).toObject());
    return bodies;
}

// An empty object means either that no such request was made or that the last one had no object as
// its body.
QJsonObject TestServer::lastBody(const QString &method, const QString &path) {
    const QList<QJsonObject> bodies = requestBodies(method, path);
    return bodies.isEmpty() ? QJsonObject() : bodies.last();
}

// Fetches the whole record again each time, so a test can call it repeatedly while it waits for a
// request.
QList<QJsonObject> TestServer::requests(const QString &pathFilter) {
    QList<QJsonObject> out;
    for (const QJsonValue &v : call("GET", QStringLiteral("/_test/requests")).body.toArray()) {
        const QJsonObject o = v.toObject();
        // Matches the end of the path, so callers can leave out "/api/v1". A short filter takes in
        // more: "/espaces" matches any path that ends so. An empty one keeps every request.
        if (pathFilter.isEmpty() || o.value(QStringLiteral("path")).toString().endsWith(pathFilter))
            out.append(o);
    }
    return out;
}

void TestServer::reset() {
    call("POST", QStringLiteral("/_test/reset"));
}

void TestServer::expireAccessTokens() {
    call("POST", QStringLiteral("/_test/expire-access"));
}

QString deadApiBase() {
    // Bind a port, then let it go: nothing listens there afterwards.
    QTcpServer probe;
    // Port 0 has the system choose a free port. Connecting to a closed local port is normally
    // refused at once, so a test sees a network failure without waiting for a time-out.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/api/v1").arg(port);
}
