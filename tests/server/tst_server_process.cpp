// The ZelkaServer program itself: the "Listening on" line, the flags, the
// database file and its schema, refusing what it must refuse, and sign-ins
// at their real cost not holding other requests up.
#include "core/database.h"
#include "testsupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <vector>

using namespace zelka::server;
using namespace zelka::server::test;

namespace {

// Runs the real server executable as a child process and checks it from outside: its first stdout
// line, its exit codes, its HTTP answers and the SQLite file it leaves. startServer launches it
// and turns the printed line into a base URL, which the tests give to ApiClient or, for raw
// sockets, to sendFrom and readAnswer. An invalid base is how a failed start shows. Each test
// starts its own process, and stopServer ends it, which must come before the database file is
// opened for inspection.
struct Running {
    std::unique_ptr<QProcess> process;
    QUrl base;
    QByteArray firstLine;
};

// Starts the program and waits for its "Listening on" line.
Running startServer(const QStringList &args) {
    Running r;
    r.process = std::make_unique<QProcess>();
    r.process->setProgram(QStringLiteral(ZELKA_SERVER_BIN));
    r.process->setArguments(args);
    r.process->setProcessChannelMode(QProcess::SeparateChannels);
    r.process->start();
    // Returning here leaves base invalid, which callers test instead of an error code.
    if (!r.process->waitForStarted(deadline(10000)))
        return r;
    QElapsedTimer clock;
    clock.start();
    // Waiting in slices of 200 ms lets the loop look at the clock and the process state again, so
    // a program that exits early ends the wait. canReadLine needs the newline, so half a line is
    // never taken.
    while (!r.process->canReadLine() && clock.elapsed() < deadline(15000) &&
           r.process->state() == QProcess::Running)
        r.process->waitForReadyRead(200);
    if (!r.process->canReadLine())
        return r;
    r.firstLine = r.process->readLine();
    // The full line has to match, newline included. Another host, or text after the port, leaves
    // base invalid.
    const QRegularExpression re(QStringLiteral("^Listening on (http://127\\.0\\.0\\.1:(\\d+))\n$"));
    const auto m = re.match(QString::fromUtf8(r.firstLine));
    if (m.hasMatch())
        r.base = QUrl(m.captured(1));
    return r;
}

// Asks the process to end and kills it only if it has not done so in time. Waiting again after
// kill makes sure it is gone before the caller goes on.
void stopServer(Running &r) {
    if (!r.process)
        return;
    r.process->terminate();
    if (!r.process->waitForFinished(deadline(5000))) {
        r.process->kill();
        r.process->waitForFinished(deadline(5000));
    }
}

// A request on a connection of its own, from a chosen loopback address.
std::unique_ptr<QTcpSocket> sendFrom(const QString &sourceAddress, const QUrl &base, const QByteArray &method,
                                     const QByteArray &path, const QByteArray &body = {}) {
    auto socket = std::make_unique<QTcpSocket>();
    if (!socket->bind(QHostAddress(sourceAddress)))
        return nullptr;
    socket->connectToHost(base.host(), quint16(base.port()));
    if (!socket->waitForConnected(deadline(10000)))
        return nullptr;
    // "Connection: close" makes the server hang up after answering, which is the end mark
    // readAnswer waits for.
    socket->write(method + ' ' + path + " HTTP/1.1\r\nHost: " + base.authority().toLatin1() +
                  "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                  "\r\nConnection: close\r\n\r\n" + body);
    if (!socket->waitForBytesWritten(deadline(10000)))
        return nullptr;
    return socket;
}

// The whole answer, once the server has closed the connection.
QByteArray readAnswer(QTcpSocket &socket) {
    // Nothing is read inside the loop, so readAll returns all that was buffered. Silence past the
    // deadline also ends it, and the answer may then be partial.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(deadline(60000))) {
    }
    return socket.readAll();
}

// Port 0 asks the system for a free port. The probe gives it back before returning, since the
// server must be able to bind it; 0 means failure.
quint16 freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

class TestServerProcess : public QObject {
    Q_OBJECT
  private slots:
    void listeningLineAndDatabase();
    void fixedPort();
    void accessTtlFlag();
    void testRoutesOnlyWithFlag();
    void refusedArguments_data();
    void refusedArguments();
    void signInsDoNotHoldOtherRequests();
};

void TestServerProcess::listeningLineAndDatabase() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString dbPath = dir.filePath("zelka.db");
    // Both starts share these arguments, so the second run opens the same file. The low iteration
    // count keeps hashing short.
    const QStringList args{"--db", dbPath, "--test-routes", "--pbkdf2-iterations", "1000"};

    Running first = startServer(args);
    QVERIFY2(first.base.isValid(), first.firstLine.constData());
    {
        ApiClient api(first.base);
        QVERIFY(registerAccount(api, "fichier@x.ci").ok());
        QCOMPARE(api.get("/_test/requests").status, 200);
        // Exactly one line on stdout.
        QTest::qWait(100);
        // startServer has already read the first line, so whatever is left here would be a second
        // one.
        QCOMPARE(first.process->readAllStandardOutput(), QByteArray());
    }
    stopServer(first);

    // The file is a WAL database at the current schema version.
    {
        // The inner scope matters: the connection and its query must be destroyed before
        // removeDatabase, or Qt warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspect"));
        db.setDatabaseName(dbPath);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("PRAGMA user_version")) && q.next());
        QCOMPARE(q.value(0).toInt(), Database::schemaVersion());
        // WAL mode is stored in the file itself, so a new connection still sees it after the
        // server has stopped.
        QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM accounts")) && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("inspect"));

    // Started again on the same file, the account is still there.
    Running second = startServer(args);
    QVERIFY2(second.base.isValid(), second.firstLine.constData());
    ApiClient api(second.base);
    QCOMPARE(api.post("/auth/app-login", QJsonObject{{"login", "fichier@x.ci"}, {"password", "motdepasse1"}})
                 .status,
             200);
    stopServer(second);
}

void TestServerProcess::fixedPort() {
    const quint16 port = freePort();
    QVERIFY(port != 0);
    Running r = startServer({"--port", QString::number(port), "--host", "127.0.0.1"});
    // The port was chosen beforehand, so the line can be compared byte for byte.
    QCOMPARE(r.firstLine, QByteArray("Listening on http://127.0.0.1:" + QByteArray::number(port) + "\n"));
    ApiClient api(r.base);
    QCOMPARE(api.get("/auth/me").status, 401);

    // A second server cannot take the same port.
    QProcess clash;
    clash.start(QStringLiteral(ZELKA_SERVER_BIN), {"--port", QString::number(port)});
    QVERIFY(clash.waitForFinished(deadline(10000)));
    // Code 1 is a failure to listen; refused arguments give 2, as refusedArguments checks.
    QCOMPARE(clash.exitCode(), 1);
    QVERIFY(clash.readAllStandardOutput().isEmpty());
    stopServer(r);
}

void TestServerProcess::accessTtlFlag() {
    Running r = startServer({"--access-ttl", "1", "--pbkdf2-iterations", "1000"});
    QVERIFY(r.base.isValid());
    ApiClient api(r.base);
    const Session s = registerAccount(api, "ttl@x.ci");
    QVERIFY(s.ok());
    api.bearer = s.accessToken;
    QCOMPARE(api.get("/auth/me").status, 200);
    // 1200 ms outlasts the one-second token with 200 ms to spare. The server is another process,
    // so blocking this thread does not stop its clock.
    QThread::msleep(1200);
    QCOMPARE(api.get("/auth/me").status, 401);
    stopServer(r);
}

void TestServerProcess::testRoutesOnlyWithFlag() {
    Running r = startServer({});
    QVERIFY(r.base.isValid());
    ApiClient api(r.base);
    QCOMPARE(api.get("/_test/requests").status, 404);
    QCOMPARE(api.post("/_test/expire-access", QJsonObject{}).status, 404);
    stopServer(r);
}

void TestServerProcess::refusedArguments_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("any address") << QStringList{"--host", "0.0.0.0"};
    QTest::newRow("ipv6 any") << QStringList{"--host", "::"};
    QTest::newRow("port not a number") << QStringList{"--port", "abc"};
    QTest::newRow("ttl not a number") << QStringList{"--access-ttl", "bientot"};
    QTest::newRow("unknown option") << QStringList{"--public"};
    QTest::newRow("download address in clear")
        << QStringList{"--app-download-url", "http://zelka.ci/app.tar.gz"};
    QTest::newRow("negative build") << QStringList{"--app-build", "-1"};
}

void TestServerProcess::refusedArguments() {
    QFETCH(QStringList, args);
    QProcess p;
    p.start(QStringLiteral(ZELKA_SERVER_BIN), args);
    QVERIFY(p.waitForFinished(deadline(10000)));
    // Checked before the code, because exitCode means nothing after a crash.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 2);
    QVERIFY(p.readAllStandardOutput().isEmpty());
    QVERIFY(!p.readAllStandardError().isEmpty());
}

void TestServerProcess::signInsDoNotHoldOtherRequests() {
    // The default password cost; each client from an address of its own.
    Running server = startServer({"--test-routes"});
    QVERIFY2(server.base.isValid(), server.firstLine.constData());
    const int signIns = 20;
    std::vector<std::unique_ptr<QTcpSocket>> pending;
    for (int i = 0; i < signIns; ++i) {
        const QByteArray body =
            QStringLiteral(R"({"login":"inconnu%1@x.ci","password":"devine!!"})").arg(i).toUtf8();
        pending.push_back(sendFrom(QStringLiteral("127.0.0.%1").arg(10 + i), server.base, "POST",
                                   "/api/v1/auth/app-login", body));
        QVERIFY(pending.back());
    }
    // Until the server has taken every sign-in in, as its request log says. A
    // server that checked passwords one after the other would have answered
    // each logged sign-in before answering this.
    const auto signInsTaken = [&server] {
        // Counts how often the sign-in path occurs in the raw log answer. A failed connection
        // gives -1, which ends the polling loop.
        auto log = sendFrom(QStringLiteral("127.0.0.8"), server.base, "GET", "/api/v1/_test/requests");
        return log ? int(readAnswer(*log).count("/auth/app-login")) : -1;
    };
    QElapsedTimer clock;
    clock.start();
    int taken = 0;
    while ((taken = signInsTaken()) < signIns && taken >= 0 && clock.elapsed() < deadline(60000)) {
    }
    QCOMPARE(taken, signIns);

    // Waiting on the version alone: its answer comes while every sign-in is
    // still checking its password.
    auto version = sendFrom(QStringLiteral("127.0.0.9"), server.base, "GET", "/api/v1/app-version");
    QVERIFY(version);
    QByteArray answer;
    // The blank line ends the headers, and the status line is all this check needs.
    while (!answer.contains("\r\n\r\n") && version->waitForReadyRead(deadline(60000)))
        answer += version->readAll();
    QVERIFY2(answer.startsWith("HTTP/1.1 200 "), answer.constData());
    for (const auto &socket : pending) {
        // A zero timeout takes in what has already arrived without waiting for more. This must run
        // before readAnswer, which would wait for the answers.
        socket->waitForReadyRead(0);
        QCOMPARE(socket->bytesAvailable(), qint64(0));
    }
    for (const auto &socket : pending) {
        const QByteArray refused = readAnswer(*socket);
        QVERIFY2(refused.startsWith("HTTP/1.1 401 "), refused.constData());
    }
    stopServer(server);
}

QTEST_GUILESS_MAIN(TestServerProcess)
#include "tst_server_process.moc"
