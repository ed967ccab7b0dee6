// Pieces of the back end that need no HTTP: password hashing, tokens,
// sign-in identifiers, roles, routing, command line, the request gate's
// clock and what it takes for a WebSocket handshake.
#include "accounts/auth.h"
#include "core/crypto.h"
#include "core/database.h"
#include "core/recordbounds.h"
#include "http/permissions.h"
#include "http/requestgate.h"
#include "http/router.h"
#include "serverconfig.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace zelka::server;

// Calls the server's building blocks directly and compares what they return, with no socket opened
// and no real waiting: moments reach the request gate as plain millisecond arguments. Qt Test runs
// the private slots as tests, except that a slot ending in _data only fills a table, and its
// namesake then runs once per row. Rows are read back with QFETCH by column name and type, so both
// must match the addColumn calls. The tests share no fixture: each builds the router, gate,
// configuration or database it needs, so one can be run alone.
class TestServerUnits : public QObject {
    Q_OBJECT
  private slots:
    void pbkdf2Vectors_data();
    void pbkdf2Vectors();
    void passwordHashRoundTrip();
    void tokensAreRandomBase64Url();
    void sha256Hex();
    void normaliseLogin_data();
    void normaliseLogin();
    void access_data();
    void access();
    void routerMatching();
    void arguments_data();
    void failureLimitArguments_data();
    void failureLimitArguments();
    void pacingAndWorkArguments_data();
    void pacingAndWorkArguments();
    void arguments();
    void schemaVersion();
    void upgradeKeepsAccountsAndTheirTokens();
    void gateTimesHeadersAndBodies();
    void gateBoundsTheChunksOfABody();
    void gateBoundsChunkSizeLines_data();
    void gateBoundsChunkSizeLines();
    void controlCharactersByKindOfText_data();
    void controlCharactersByKindOfText();
    void webSocketHandshakes_data();
    void webSocketHandshakes();
};

void TestServerUnits::pbkdf2Vectors_data() {
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<int>("iterations");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("expectedHex");
    // Published PBKDF2-HMAC-SHA256 test vectors.
    QTest::newRow("c=1") << QByteArray("password") << QByteArray("salt") << 1 << 32
                         << QByteArray("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    // With the same password, salt and length as the row above, only the iteration count differs,
    // so a loop that runs one round too few or too many fails here or at c=1.
    QTest::newRow("c=2") << QByteArray("password") << QByteArray("salt") << 2 << 32
                         << QByteArray("ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43");
    QTest::newRow("c=4096") << QByteArray("password") << QByteArray("salt") << 4096 << 32
                            << QByteArray("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
    // 40 bytes is more than one SHA-256 output of 32, so the key needs a second block, of which 8
    // bytes are kept. The rows of 32 bytes never reach that step.
    QTest::newRow("long, 40 bytes")
        << QByteArray("passwordPASSWORDpassword") << QByteArray("saltSALTsaltSALTsaltSALTsaltSALTsalt")
        << 4096 << 40
        << QByteArray("348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9");
}

void TestServerUnits::pbkdf2Vectors() {
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, salt);
    QFETCH(int, iterations);
    QFETCH(int, length);
    QFETCH(QByteArray, expectedHex);
    QCOMPARE(crypto::pbkdf2Sha256(password, salt, iterations, length).toHex(), expectedHex);
}

// The stored text carries its algorithm and iteration count in front, which is how verifyPassword
// can be called with nothing but the password and that text.
void TestServerUnits::passwordHashRoundTrip() {
    const QString hash = crypto::hashPassword(QStringLiteral("Motdepasse é 1"), 1000);
    QVERIFY(hash.startsWith(u"pbkdf2_sha256$1000$"));
    QVERIFY(!hash.contains(u"Motdepasse"));
    QVERIFY(crypto::verifyPassword(QStringLiteral("Motdepasse é 1"), hash));
    // One accent is the whole difference: é must not be folded to e before hashing, or two
    // different passwords would open the same account.
    QVERIFY(!crypto::verifyPassword(QStringLiteral("Motdepasse e 1"), hash));
    // Text that is not in the stored format must give a plain false, just like a wrong password.
    QVERIFY(!crypto::verifyPassword(QStringLiteral("Motdepasse é 1"), QStringLiteral("garbage")));
    // A fresh salt each time.
    QVERIFY(crypto::hashPassword(QStringLiteral("x"), 10) != crypto::hashPassword(QStringLiteral("x"), 10));
}

void TestServerUnits::tokensAreRandomBase64Url() {
    // 43 characters of 6 bits are what 32 bytes take in base64url without padding. The anchors
    // matter: they rule out a trailing "=" and the "+" and "/" of ordinary base64.
    const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString token = crypto::newToken();
        QVERIFY2(shape.match(token).hasMatch(), qPrintable(token));
        seen.insert(token);
    }
    // A set drops duplicates, so a single repeated token would bring the size below the 50 rounds
    // of the loop.
    QCOMPARE(seen.size(), 50);
}

void TestServerUnits::sha256Hex() {
    QCOMPARE(crypto::sha256Hex(QStringLiteral("abc")),
             QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

void TestServerUnits::normaliseLogin_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // An e-mail address is trimmed and lower-cased but keeps its dots, whereas the rows for phone
    // numbers lose every separator.
    QTest::newRow("email lower-cased") << "  Awa.Kone@Exemple.CI "
                                       << "awa.kone@exemple.ci";
    QTest::newRow("phone with spaces") << "+225 07 08 09 10 11"
                                       << "+2250708091011";
    QTest::newRow("phone with dashes and dots") << "07-08.09 10/11"
                                                << "0708091011";
    // A plus counts only while no digit has come before it: here it follows 00225 and is dropped.
    // In the next row just a blank and a parenthesis precede it, so it stays.
    QTest::newRow("plus only at the start") << "00225+0708"
                                            << "002250708";
    QTest::newRow("parentheses") << " (+225) 0708 "
                                 << "+2250708";
    QTest::newRow("nothing usable") << "abc"
                                    << "";
}

void TestServerUnits::normaliseLogin() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(AuthService::normaliseLogin(input), expected);
}

// Each row gives one role and what three access rules answer for it. The comptable row tells the
// last two rules apart: refused by management alone, let in once that role is added to it.
void TestServerUnits::access_data() {
    QTest::addColumn<QString>("role"); // "" = owner
    QTest::addColumn<bool>("anyMember");
    QTest::addColumn<bool>("management");
    QTest::addColumn<bool>("managementAndComptable");
    QTest::newRow("owner") << "" << true << true << true;
    QTest::newRow("gerant") << "gerant" << true << true << true;
    QTest::newRow("manager") << "manager" << true << true << true;
    QTest::newRow("comptable") << "comptable" << true << false << true;
    QTest::newRow("serveur") << "serveur" << true << false << false;
    QTest::newRow("caissier") << "caissier" << true << false << false;
}

void TestServerUnits::access() {
    QFETCH(QString, role);
    QFETCH(bool, anyMember);
    QFETCH(bool, management);
    QFETCH(bool, managementAndComptable);
    // A Caller whose role is left unset is the owner, the one with the widest access. Code that
    // builds a Caller for a team member must therefore set the role, and the test sets it only for
    // rows that name one.
    Caller caller;
    if (!role.isEmpty())
        caller.role = role;
    QCOMPARE(caller.isOwner(), role.isEmpty());
    QCOMPARE(Access::anyMember().allows(caller), anyMember);
    QCOMPARE(Access::management().allows(caller), management);
    QCOMPARE(Access::managementAnd({roles::comptable}).allows(caller), managementAndComptable);
}

void TestServerUnits::routerMatching() {
    // The pattern with {id} is registered before the literal "dashboard", so the later match on
    // "dashboard" shows that a literal segment wins over a parameter whatever the order of
    // registration.
    Router router;
    router.add("GET", "/vovad/reservations/{id}", [](RequestContext &) {
        return jsonResponse(200, QJsonObject{{"r", "id"}});
    });
    router.add("GET", "/vovad/reservations/dashboard",
               [](RequestContext &) { return jsonResponse(200, QJsonObject{}); });
    router.add("POST", "/vovad/reservations",
               [](RequestContext &) { return jsonResponse(201, QJsonObject{}); });

    auto m = router.match("GET", "/api/v1/vovad/reservations/abc");
    QCOMPARE(m.outcome, Router::Outcome::Found);
    QCOMPARE(m.params.value("id"), QStringLiteral("abc"));
    // Routes are added without "/api/v1" and stored with it: the prefix shows in the pattern and
    // is required of the path, as the match on "/vovad/reservations/abc" further down confirms by
    // finding nothing.
    QCOMPARE(m.route->pattern, QStringLiteral("/api/v1/vovad/reservations/{id}"));

    m = router.match("GET", "/api/v1/vovad/reservations/dashboard");
    QCOMPARE(m.outcome, Router::Outcome::Found);
    QCOMPARE(m.route->pattern, QStringLiteral("/api/v1/vovad/reservations/dashboard"));

    // The path exists for POST only, which gives WrongMethod; a path that fits no pattern gives
    // NotFound. The two outcomes have to stay distinct for a caller to tell one case from the
    // other.
    QCOMPARE(router.match("GET", "/api/v1/vovad/reservations").outcome, Router::Outcome::WrongMethod);
    QCOMPARE(router.match("GET", "/api/v1/vovad").outcome, Router::Outcome::NotFound);
    QCOMPARE(router.match("GET", "/vovad/reservations/abc").outcome, Router::Outcome::NotFound);

    // A segment is what lies between two slashes, decoded after the cut: an
    // encoded slash is part of an identifier, and an empty segment is one.
    m = router.match("GET", "/api/v1/vovad/reservations/a%2Fb%20c%C3%A9");
    QCOMPARE(m.outcome, Router::Outcome::Found);
    QCOMPARE(m.params.value("id"), QStringLiteral("a/b cé"));
    // %64 is the letter d. Literal segments are compared after decoding, so an encoded spelling
    // reaches the "dashboard" route and does not slip into {id}.
    m = router.match("GET", "/api/v1/vovad/reservations/%64ashboard");
    QCOMPARE(m.route->pattern, QStringLiteral("/api/v1/vovad/reservations/dashboard"));
    // The trailing slash adds an empty fourth segment after "vovad" and "reservations" are
    // matched, so the path no longer has the shape of the POST route. A doubled slash fails for
    // the same reason two lines below.
    QCOMPARE(router.match("POST", "/api/v1/vovad/reservations/").outcome, Router::Outcome::NotFound);
    // Were the path decoded before being cut, %2F would become a separator and this would match
    // the POST route. Cut first, it is one segment that reads "vovad/reservations" and fits
    // nothing.
    QCOMPARE(router.match("POST", "/api/v1/vovad%2Freservations").outcome, Router::Outcome::NotFound);
    QCOMPARE(router.match("POST", "/api/v1//vovad/reservations").outcome, Router::Outcome::NotFound);
    QCOMPARE(router.match("GET", "/api/v1/vovad/reservations/%2F").params.value("id"), QStringLiteral("/"));
    QCOMPARE(router.match("GET", "api/v1/vovad/reservations/abc").outcome, Router::Outcome::NotFound);
}

// Rows with ok = false carry filler in the remaining columns: arguments() returns before it reads
// them.
void TestServerUnits::arguments_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("testRoutes");
    QTest::addColumn<qint64>("accessTtl");
    QTest::newRow("defaults") << QStringList{} << true << 0 << "127.0.0.1" << false << qint64(3600);
    QTest::newRow("all flags") << QStringList{"--port",        "8081",         "--host",
                                              "127.0.0.1",     "--db",         "/tmp/x.db",
                                              "--test-routes", "--access-ttl", "5"}
                               << true << 8081 << "127.0.0.1" << true << qint64(5);
    QTest::newRow("inline values") << QStringList{"--port=0", "--access-ttl=2"} << true << 0 << "127.0.0.1"
                                   << false << qint64(2);
    QTest::newRow("ipv6 loopback") << QStringList{"--host", "::1"} << true << 0 << "::1" << false
                                   << qint64(3600);
    QTest::newRow("localhost") << QStringList{"--host", "localhost"} << true << 0 << "127.0.0.1" << false
                               << qint64(3600);
    QTest::newRow("any address refused")
        << QStringList{"--host", "0.0.0.0"} << false << 0 << "" << false << qint64(0);
    QTest::newRow("lan address refused")
        << QStringList{"--host", "192.168.1.10"} << false << 0 << "" << false << qint64(0);
    // 70000 is above 65535, the highest port. It must be refused and not cut down to 16 bits,
    // which would quietly give 4464.
    QTest::newRow("bad port") << QStringList{"--port", "70000"} << false << 0 << "" << false << qint64(0);
    QTest::newRow("missing value") << QStringList{"--db"} << false << 0 << "" << false << qint64(0);
    QTest::newRow("zero ttl") << QStringList{"--access-ttl", "0"} << false << 0 << "" << false << qint64(0);
    QTest::newRow("unknown flag") << QStringList{"--verbose"} << false << 0 << "" << false << qint64(0);
}

void TestServerUnits::failureLimitArguments_data() {
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("expected"); // 0: refused
    // Three rows for each flag: a valid 7, a zero and a word that is no number. Zero is refused
    // like the word, so none of these limits can be switched off from the command line.
    for (const char *flag : {"--login-max-failures", "--login-address-max-failures", "--join-max-failures",
                             "--join-overall-max-failures"}) {
        QTest::addRow("%s 7", flag) << flag << "7" << 7;
        QTest::addRow("%s 0", flag) << flag << "0" << 0;
        QTest::addRow("%s word", flag) << flag << "dix" << 0;
    }
}

void TestServerUnits::failureLimitArguments() {
    QFETCH(QString, flag);
    QFETCH(QString, value);
    QFETCH(int, expected);
    const ParsedArgs parsed = parseArguments({QStringLiteral("ZelkaServer"), flag, value});
    // Both sides come from the same column: a positive expected value also means that parsing must
    // succeed, and 0 that it must fail.
    QCOMPARE(parsed.ok, expected > 0);
    if (!parsed.ok)
        return;
    const ServerConfig &c = parsed.config;
    // A default-constructed configuration gives the reference values, so changing a default in
    // ServerConfig does not call for a change here.
    const ServerConfig defaults;
    // The named limit changed, and only it.
    const QList<QPair<QString, QPair<int, int>>> limits{
        {"--login-max-failures", {c.loginMaxFailures, defaults.loginMaxFailures}},
        {"--login-address-max-failures", {c.loginAddressMaxFailures, defaults.loginAddressMaxFailures}},
        {"--join-max-failures", {c.joinMaxFailures, defaults.joinMaxFailures}},
        {"--join-overall-max-failures", {c.joinOverallMaxFailures, defaults.joinOverallMaxFailures}}};
    // For "--join-max-failures 7", joinMaxFailures must be 7 and the other three must equal their
    // defaults. A flag wired to a neighbour's field fails twice: its own field has not moved and
    // the neighbour's has.
    for (const auto &[name, values] : limits)
        QCOMPARE(values.first, name == flag ? expected : values.second);
}

// The limits of slow clients, image work and sign-in pacing: each flag sets
// its own field, in milliseconds where the flag counts seconds.
void TestServerUnits::pacingAndWorkArguments_data() {
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("value");
    QTest::addColumn<qint64>("expected"); // 0: refused
    // The second number is what the field must hold after "7" is given: 7000 for the three flags
    // that count seconds, 7 for rates, worker and queue sizes and the number of failures.
    const QList<QPair<const char *, qint64>> flags{
        {"--header-timeout", 7000}, {"--min-body-rate", 7},  {"--image-workers", 7},     {"--image-queue", 7},
        {"--login-slow-after", 7},  {"--login-delay", 7000}, {"--login-max-delay", 7000}, {"--min-body-average", 7}};
    for (const auto &[flag, seven] : flags) {
        QTest::addRow("%s 7", flag) << flag << "7" << seven;
        QTest::addRow("%s 0", flag) << flag << "0" << qint64(0);
    }
}

void TestServerUnits::pacingAndWorkArguments() {
    QFETCH(QString, flag);
    QFETCH(QString, value);
    QFETCH(qint64, expected);
    const ParsedArgs parsed = parseArguments({QStringLiteral("ZelkaServer"), flag, value});
    QCOMPARE(parsed.ok, expected > 0);
    if (!parsed.ok)
        return;
    const ServerConfig &c = parsed.config;
    const ServerConfig defaults;
    // The pairs are qint64 because the fields mix durations, rates and counts; one common type
    // lets a single loop compare them all with the expected column.
    const QList<QPair<QString, QPair<qint64, qint64>>> limits{
        {"--header-timeout", {c.headerTimeoutMs, defaults.headerTimeoutMs}},
        {"--min-body-rate", {c.minBodyBytesPerSecond, defaults.minBodyBytesPerSecond}},
        {"--min-body-average", {c.minBodyAverageBytesPerSecond, defaults.minBodyAverageBytesPerSecond}},
        {"--image-workers", {c.imageWorkers, defaults.imageWorkers}},
        {"--image-queue", {c.imageQueue, defaults.imageQueue}},
        {"--login-slow-after", {c.loginSlowAfterFailures, defaults.loginSlowAfterFailures}},
        {"--login-delay", {c.loginDelayMs, defaults.loginDelayMs}},
        {"--login-max-delay", {c.loginMaxDelayMs, defaults.loginMaxDelayMs}}};
    for (const auto &[name, values] : limits)
        QCOMPARE(values.first, name == flag ? expected : values.second);
}

void TestServerUnits::arguments() {
    QFETCH(QStringList, args);
    QFETCH(bool, ok);
    // The program's own name comes first, as in argv, and is not read as an option. Without it the
    // first real flag would take that place.
    args.prepend(QStringLiteral("ZelkaServer"));
    const ParsedArgs parsed = parseArguments(args);
    QCOMPARE(parsed.ok, ok);
    if (!ok) {
        // A refusal has to come with a message, since ok alone would not say which argument was
        // wrong.
        QVERIFY(!parsed.error.isEmpty());
        return;
    }
    QFETCH(int, port);
    QFETCH(QString, host);
    QFETCH(bool, testRoutes);
    QFETCH(qint64, accessTtl);
    QCOMPARE(int(parsed.config.port), port);
    QCOMPARE(parsed.config.host, host);
    QCOMPARE(parsed.config.testRoutes, testRoutes);
    QCOMPARE(parsed.config.accessTtlSeconds, accessTtl);
}

void TestServerUnits::schemaVersion() {
    // open() does the whole work: no separate call creates or upgrades the tables before the
    // version is read.
    Database db;
    QVERIFY2(db.open({}), qPrintable(db.errorString()));
    QCOMPARE(db.currentVersion(), Database::schemaVersion());
    // A matching version number alone would not prove that any table was made, so SQLite's own
    // catalogue is asked for one of them.
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"),
                {QStringLiteral("accounts")});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

// A database written by the first release: accounts all had an e-mail and a
// password, and tokens are deleted with their account. Upgrading rebuilds the
// accounts table; it must not take the tokens along with the old table.
void TestServerUnits::upgradeKeepsAccountsAndTheirTokens() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("ancienne.db");
    {
        // The inner block matters: removeDatabase may only be called once no QSqlDatabase or
        // QSqlQuery object still uses the connection, so both must go out of scope first. The
        // connection has a name of its own to stay apart from the one that Database opens.
        QSqlDatabase old =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("first-release"));
        old.setDatabaseName(path);
        QVERIFY(old.open());
        QSqlQuery q(old);
        // Order counts, because foreign keys are on from the first statement: the organization
        // goes in before the account that refers to it, and the account before its token.
        // owner_account_id is plain text with no reference, so it may name acc-1 early. The last
        // statement marks the file as version 1, from which the upgrade starts.
        const QStringList statements = {
            "PRAGMA foreign_keys = ON",
            "CREATE TABLE organizations (id TEXT PRIMARY KEY, name TEXT NOT NULL, owner_account_id TEXT,"
            " created_at INTEGER NOT NULL)",
            "CREATE TABLE accounts (id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE, phone TEXT UNIQUE,"
            " password_hash TEXT NOT NULL, first_name TEXT NOT NULL, last_name TEXT NOT NULL DEFAULT '',"
            " organization_id TEXT NOT NULL REFERENCES organizations(id), role TEXT, created_at INTEGER NOT "
            "NULL)",
            "CREATE TABLE tokens (id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE, kind TEXT NOT NULL,"
            " token_hash TEXT NOT NULL UNIQUE, pair_id INTEGER, created_at INTEGER NOT NULL,"
            " expires_at INTEGER NOT NULL, used_at INTEGER, revoked_at INTEGER)",
            "CREATE TABLE idempotency_keys (scope TEXT NOT NULL, key TEXT NOT NULL, method TEXT NOT NULL,"
            " path TEXT NOT NULL, status INTEGER NOT NULL, content_type TEXT NOT NULL, body BLOB NOT NULL,"
            " created_at INTEGER NOT NULL, PRIMARY KEY (scope, key))",
            "CREATE TABLE reservations (id TEXT PRIMARY KEY, organization_id TEXT NOT NULL REFERENCES"
            " organizations(id), statut TEXT, data TEXT NOT NULL, created_by TEXT, created_at INTEGER NOT "
            "NULL,"
            " updated_at INTEGER NOT NULL)",
            "CREATE TABLE finance_transactions (id TEXT PRIMARY KEY, organization_id TEXT NOT NULL REFERENCES"
            " organizations(id), statut TEXT, data TEXT NOT NULL, created_by TEXT, created_at INTEGER NOT "
            "NULL,"
            " updated_at INTEGER NOT NULL)",
            "INSERT INTO organizations VALUES ('org-1', 'Chez Awa', 'acc-1', 1)",
            "INSERT INTO accounts VALUES ('acc-1', 'awa@x.ci', NULL, 'h', 'Awa', '', 'org-1', NULL, 1)",
            "INSERT INTO tokens (account_id, kind, token_hash, created_at, expires_at)"
            " VALUES ('acc-1', 'access', 'hash-1', 1, 9999999999999)",
            "PRAGMA user_version = 1",
        };
        // The SQLite driver runs one statement per exec, hence a list and not a single script. A
        // failing statement is printed, so a broken fixture is not mistaken for a broken upgrade.
        for (const QString &statement : statements)
            QVERIFY2(q.exec(statement), qPrintable(statement));
        // Ends the last statement before the connection closes, so that nothing keeps the file in
        // use when Database opens it.
        q.finish();
        old.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("first-release"));

    Database db;
    QVERIFY2(db.open(path), qPrintable(db.errorString()));
    QCOMPARE(db.currentVersion(), Database::schemaVersion());
    QSqlQuery q = db.exec(QStringLiteral("SELECT email FROM accounts WHERE id = 'acc-1'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("awa@x.ci"));
    // The token is the row at risk. With foreign keys on, SQLite's DROP TABLE first deletes the
    // table's rows, and ON DELETE CASCADE would then empty tokens without any error. A count of 1
    // shows that the rebuild avoided this.
    q = db.exec(QStringLiteral("SELECT count(*) FROM tokens WHERE account_id = 'acc-1'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    // References are checked again once the upgrade is done.
    q = db.exec(QStringLiteral("PRAGMA foreign_keys"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    // A team member's account has neither e-mail nor password.
    db.exec(QStringLiteral("INSERT INTO accounts (id, first_name, organization_id, role, created_at)"
                           " VALUES ('acc-2', 'Koffi', 'org-1', 'serveur', 2)"));
}

namespace {
// Body limit and host check let through all that these tests send, so a refusal comes from timing,
// chunk rules or the handshake. The header time also serves as the length of a body's period: 1000
// bytes per second over 10 s makes the 10 000 bytes that each period asks for.
RequestGate testGate() {
    RequestGate::Rules rules;
    rules.bodyLimit = [](const QByteArray &, const QByteArray &) { return qint64(1'000'000); };
    rules.hostAllowed = [](const QByteArray &) { return true; };
    rules.headerTimeoutMs = 10'000;
    rules.minBodyBytesPerSecond = 1000; // 10 000 bytes each 10 s
    rules.minBodyAverageBytesPerSecond = 0; // each period alone; the average is tested apart
    return RequestGate(rules);
}
} // namespace

// Bytes never buy time: the headers have 10 s from the request's first byte,
// and a body must bring its 10 000 bytes in every 10 s that it takes.
void TestServerUnits::gateTimesHeadersAndBodies() {
    // One byte arrives each second from 0 to 9 s, and the deadline still stands at 10 000: it is
    // counted from the first byte and later ones do not move it.
    RequestGate trickled = testGate();
    QVERIFY(!trickled.midRequest());
    for (qint64 at = 0; at < 10'000; at += 1000)
        QVERIFY(!trickled.feed("G", at).refusal);
    QCOMPARE(trickled.deadlineMs(), 10'000);
    QVERIFY(!trickled.checkTime(9'999));
    // The deadline itself is already too late: 9 999 passes and 10 000 is refused. Whoever sets a
    // timer from deadlineMs() can therefore check at exactly that moment.
    const auto late = trickled.checkTime(10'000);
    QVERIFY(late);
    QCOMPARE(late->status, 408);

    RequestGate body = testGate();
    QVERIFY(!body.feed("POST /x HTTP/1.1\r\nHost: h\r\nContent-Length: 50000\r\n\r\n", 4'000).refusal);
    QCOMPARE(body.deadlineMs(), 14'000); // the body's first period starts with it
    QVERIFY(!body.feed(QByteArray(12'000, 'a'), 5'000).refusal);
    QVERIFY(!body.checkTime(14'000)); // enough came: a new period
    QCOMPARE(body.deadlineMs(), 24'000);
    // The first period had 2 000 bytes to spare, and they do not carry over: 9 999 new bytes leave
    // this one short by a single byte, although 21 999 have come in all.
    QVERIFY(!body.feed(QByteArray(9'999, 'a'), 23'999).refusal);
    QCOMPARE(body.deadlineMs(), 24'000);
    QCOMPARE(body.checkTime(24'000)->status, 408);

    // Over its whole length a body keeps its average too, from the end of the
    // grace (the headers' time) on: a pace that passes every period is cut
    // when it falls below it, and only a floor of 0 lets it go on.
    const auto paced = [](qint64 average) {
        RequestGate::Rules rules;
        rules.bodyLimit = [](const QByteArray &, const QByteArray &) { return qint64(1'000'000); };
        rules.hostAllowed = [](const QByteArray &) { return true; };
        rules.headerTimeoutMs = 10'000;
        rules.minBodyBytesPerSecond = 1000;
        rules.minBodyAverageBytesPerSecond = average;
        RequestGate gate(rules);
        static_cast<void>(gate.feed("POST /x HTTP/1.1\r\nHost: h\r\nContent-Length: 900000\r\n\r\n", 0));
        return gate;
    };
    // 22 000 bytes by 9 s are more than twice what the period wants, but at 10 s an average of
    // 4000 per second calls for 40 000. The grace ends there, and so does the request.
    RequestGate trickling = paced(4000);
    QVERIFY(!trickling.feed(QByteArray(11'000, 'a'), 0).refusal);
    QVERIFY(!trickling.feed(QByteArray(11'000, 'a'), 9'000).refusal);
    QCOMPARE(trickling.deadlineMs(), 10'000);
    QCOMPARE(trickling.checkTime(10'000)->status, 408);
    // Pieces of 11 000 bytes come 9 s apart, so no period of 10 s goes without one and each has
    // its 10 000. The pace is about 1 222 bytes per second, far below the 4000 that cut the gate
    // above.
    RequestGate unbounded = paced(0);
    for (qint64 at = 0; at <= 90'000; at += 9'000) {
        QVERIFY(!unbounded.feed(QByteArray(11'000, 'a'), at).refusal);
        QVERIFY(!unbounded.checkTime(at + 1'000));
    }
    // At the average's pace, however it comes: early bytes carry it on past
    // the grace, until the average falls below.
    RequestGate steady = paced(4000);
    QVERIFY(!steady.feed(QByteArray(60'000, 'a'), 0).refusal);
    QCOMPARE(steady.deadlineMs(), 10'000); // the period still asks for its own bytes
    QVERIFY(!steady.checkTime(10'000));
    QVERIFY(!steady.feed(QByteArray(10'000, 'a'), 12'000).refusal);
    QCOMPARE(steady.deadlineMs(), 17'501); // 70 000 bytes cover 17.5 s
    QVERIFY(!steady.checkTime(17'500));
    // At 17 500 ms, 70 000 bytes are exactly 4000 per second, which still passes. One millisecond
    // later the average is below the floor, hence a deadline of 17 501.
    QCOMPARE(steady.checkTime(17'501)->status, 408);

    // A whole request ends its clock; the next one starts its own.
    RequestGate quick = testGate();
    const RequestGate::Outcome done = quick.feed("GET / HTTP/1.1\r\nHost: h\r\n\r\n", 0);
    QCOMPARE(done.completed, 1);
    QVERIFY(!quick.midRequest());
    // Between requests no clock runs, so a connection idle for a minute is not refused by this
    // check. The next bytes, at 60 000, open a new header time that ends at 70 000.
    QVERIFY(!quick.checkTime(60'000));
    QVERIFY(!quick.feed("GET", 60'000).refusal);
    QCOMPARE(quick.deadlineMs(), 70'000);
}

// A chunked body may come in a few hundred small pieces, then in one more
// per kilobyte it carries: one-byte chunks are refused long before the body
// ends, while the same chunks behind a large one pass.
void TestServerUnits::gateBoundsTheChunksOfABody() {
    const QByteArray head = "POST /x HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n";
    // 300 complete chunks of one byte, without the closing chunk of size 0: the refusal has to
    // come while the body is still open.
    QByteArray tiny;
    for (int i = 0; i < 300; ++i)
        tiny += "1\r\nx\r\n";

    RequestGate small = testGate();
    const auto refused = small.feed(head + tiny, 0).refusal;
    QVERIFY(refused);
    QCOMPARE(refused->status, 400);

    RequestGate large = testGate();
    // c800 is 51 200 bytes, or 50 kilobytes, which earns room for 50 more pieces. That is enough
    // for the same 300 small chunks to pass behind it.
    const RequestGate::Outcome passed =
        large.feed(head + "c800\r\n" + QByteArray(0xc800, 'a') + "\r\n" + tiny + "0\r\n\r\n", 0);
    QVERIFY(!passed.refusal);
    QCOMPARE(passed.completed, 1);

    // The same body split at every byte across reads: a line read in parts
    // counts as one line.
    RequestGate trickled = testGate();
    // The size "a" is 10 in hexadecimal, matching the ten digits of data. A second request follows
    // directly, so the gate must also find the exact byte where the chunked one ends.
    const QByteArray whole = head + "a;ext=1\r\n0123456789\r\n0\r\n\r\nGET / HTTP/1.1\r\nHost: h\r\n\r\n";
    int completed = 0;
    for (const char c : whole) {
        const RequestGate::Outcome step = trickled.feed(QByteArrayView(&c, 1), 0);
        QVERIFY(!step.refusal);
        // completed counts the requests finished by that one feed, so the steps are added up to
        // get the total for the connection.
        completed += step.completed;
    }
    QCOMPARE(completed, 2);
}

// The library reads a chunk's size line a byte at a time: a size has 15
// digits at most, and what else the lines carry (extensions, blanks) has one
// small allowance per body. Each is refused as soon as its bytes are past
// the bound, the line's end unsent; a body within them passes whole.
void TestServerUnits::gateBoundsChunkSizeLines_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("refusal"); // empty: the request passes whole
    // Each line carries only some 60 bytes beyond its size, but 20 of them make over 1200. They
    // pass if the allowance starts afresh at each chunk and fail if it is shared by the whole
    // body.
    QByteArray smallExtensions;
    for (int i = 0; i < 20; ++i)
        smallExtensions += "1;" + QByteArray(60, 'e') + "\r\nx\r\n";
    // Leading zeros count as digits: the value is just 10, but the line is at the limit of 15.
    // Fifteen hexadecimal digits are 60 bits and so always fit a signed 64-bit number.
    QTest::newRow("fifteen digits, leading zeros")
        << QByteArray("00000000000000a\r\n0123456789\r\n0\r\n\r\n") << QString();
    QTest::newRow("extensions within the allowance")
        << QByteArray("a;nom=valeur\r\n0123456789\r\n0;fin\r\n\r\n") << QString();
    // The value is only 1, so it is the length that is refused. No line end follows, which means
    // that the gate cannot wait for one before it answers.
    QTest::newRow("sixteen digits") << QByteArray("0000000000000001") << "mal formée";
    QTest::newRow("a line of zeros") << QByteArray(64 * 1024, '0') << "mal formée";
    QTest::newRow("one long extension") << "1;" + QByteArray(1100, 'e') << "Extensions";
    QTest::newRow("blanks count as well") << "1" + QByteArray(1100, ' ') << "Extensions";
    QTest::newRow("small extensions adding up") << smallExtensions << "Extensions";
    // After a chunk's one byte of data a line end must follow; a y in that place is refused at
    // once and not skipped in search of the next line.
    QTest::newRow("bytes after a chunk's data") << "1\r\nx" + QByteArray(100, 'y') << "mal formée";
}

void TestServerUnits::gateBoundsChunkSizeLines() {
    QFETCH(QByteArray, body);
    QFETCH(QString, refusal);
    const QByteArray head = "POST /x HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n";
    // Whole, and a byte at a time: a line read in parts is bounded as it grows.
    for (const bool trickled : {false, true}) {
        RequestGate gate = testGate();
        std::optional<HttpResponse> refused;
        int completed = 0;
        if (trickled) {
            const QByteArray all = head + body;
            // Stops at the first refusal, because the next step would overwrite it with its own
            // result.
            for (qsizetype at = 0; at < all.size() && !refused; ++at) {
                const RequestGate::Outcome step = gate.feed(QByteArrayView(all).sliced(at, 1), 0);
                refused = step.refusal;
                completed += step.completed;
            }
        } else {
            const RequestGate::Outcome outcome = gate.feed(head + body, 0);
            refused = outcome.refusal;
            completed = outcome.completed;
        }
        if (refusal.isEmpty()) {
            QVERIFY(!refused);
            QCOMPARE(completed, 1);
            // Goes on to the byte-by-byte round; a return here would leave that half untested for
            // the rows that pass.
            continue;
        }
        QVERIFY(refused);
        QCOMPARE(refused->status, 400);
        // The HTTP status is 400 for both kinds of refusal, so only the message, under
        // error.message in the JSON body, tells a malformed size from too many extensions.
        const QString message = QJsonDocument::fromJson(refused->body)
                                    .object()
                                    .value("error")
                                    .toObject()
                                    .value("message")
                                    .toString();
        QVERIFY2(message.contains(refusal), qPrintable(message));
    }
}

void TestServerUnits::controlCharactersByKindOfText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("inAName");
    QTest::addColumn<bool>("inANote");
    QTest::newRow("plain French") << QStringLiteral("Awa Koné, « Maquis » 2 500 FCFA") << false << false;
    QTest::newRow("emoji and no-break spaces") << QStringLiteral("Fête\u00A0🎉\u202F!") << false << false;
    // QStringLiteral takes its length from the array, so the final NUL is part of the text.
    // Converting from a plain char pointer would stop at it and leave a harmless "Awa".
    QTest::newRow("NUL") << QStringLiteral("Awa\u0000") << true << true;
    QTest::newRow("bell") << QStringLiteral("\u0007") << true << true;
    QTest::newRow("escape") << QStringLiteral("\u001b[31m") << true << true;
    QTest::newRow("DEL") << QStringLiteral("a\u007Fb") << true << true;
    // U+0085 is a line break of sorts, but as a C1 control it is refused in notes too, unlike the
    // line feed in the next row.
    QTest::newRow("C1 next line") << QStringLiteral("a\u0085b") << true << true;
    QTest::newRow("line feed") << QStringLiteral("ligne 1\nligne 2") << true << false;
    QTest::newRow("carriage return and tab") << QStringLiteral("a\r\n\tb") << true << false;
    // These two are separators and not control characters in Unicode's categories, so a test by
    // category Cc alone would let them into a name.
    QTest::newRow("line and paragraph separators") << QStringLiteral("a\u2028b\u2029c") << true << false;
}

void TestServerUnits::controlCharactersByKindOfText() {
    QFETCH(QString, text);
    QFETCH(bool, inAName);
    QFETCH(bool, inANote);
    QCOMPARE(bounds::hasControlCharacter(text, bounds::Text::Name), inAName);
    // A code follows the same rule as a name, so it is compared with the same column.
    QCOMPARE(bounds::hasControlCharacter(text, bounds::Text::Code), inAName);
    QCOMPARE(bounds::hasControlCharacter(text, bounds::Text::Note), inANote);
    QCOMPARE(bounds::textProblem(QJsonObject{{"nom", text}}, QStringLiteral("nom"), bounds::Text::Name)
                 .has_value(),
             inAName);
    // Anywhere in a body, under the key that holds it, keys included.
    const QJsonObject body{{"lignes", QJsonArray{QJsonObject{{"nom", "Bière"}, {"note", text}}}}};
    const auto found = bounds::bodyControlProblem(body);
    // A whole body is held to the looser rule for notes: at this level nothing says which field is
    // a name, so line breaks pass here and are left to textProblem.
    QCOMPARE(found.has_value(), inANote);
    if (found)
        QVERIFY2(found->startsWith(QStringLiteral("« note »")), qPrintable(*found));
    QCOMPARE(bounds::bodyControlProblem(QJsonObject{{text, 1}}).has_value(), inANote);
}

void TestServerUnits::webSocketHandshakes_data() {
    QTest::addColumn<QByteArray>("upgrade");
    // One element per Connection header, since a request may send several; each may itself hold a
    // list separated by commas.
    QTest::addColumn<QList<QByteArray>>("connection");
    QTest::addColumn<bool>("handshake");
    QTest::newRow("as a browser sends it") << QByteArray("websocket") << QList<QByteArray>{"Upgrade"} << true;
    QTest::newRow("among other tokens")
        << QByteArray("WebSocket") << QList<QByteArray>{"keep-alive, upgrade"} << true;
    QTest::newRow("in a second Connection header")
        << QByteArray("websocket") << QList<QByteArray>{"keep-alive", "Upgrade"} << true;
    QTest::newRow("Upgrade alone") << QByteArray("websocket") << QList<QByteArray>{} << false;
    QTest::newRow("Upgrade with keep-alive")
        << QByteArray("websocket") << QList<QByteArray>{"keep-alive"} << false;
    // Tokens are compared whole: a search for "upgrade" inside the header would accept "upgraded".
    QTest::newRow("a token that only starts alike")
        << QByteArray("websocket") << QList<QByteArray>{"upgraded"} << false;
    QTest::newRow("another protocol") << QByteArray("h2c") << QList<QByteArray>{"Upgrade"} << false;
    QTest::newRow("nothing") << QByteArray() << QList<QByteArray>{} << false;
}

void TestServerUnits::webSocketHandshakes() {
    QFETCH(QByteArray, upgrade);
    QFETCH(QList<QByteArray>, connection);
    QFETCH(bool, handshake);
    QCOMPARE(RequestGate::isWebSocketHandshake(upgrade, connection), handshake);
    // The gate hands a handshake over without a body, and refuses one that carries a body.
    RequestGate gate = testGate();
    QByteArray head = "GET /api/v1/notifications/stream HTTP/1.1\r\nHost: h\r\nUpgrade: " + upgrade + "\r\n";
    for (const QByteArray &value : connection)
        head += "Connection: " + value + "\r\n";
    // A handshake is reported through upgrade and not counted in completed. The other rows end as
    // ordinary GET requests, so exactly one of the two signals is set.
    const RequestGate::Outcome outcome = gate.feed(head + "\r\n", 0);
    QCOMPARE(outcome.upgrade, handshake);
    QCOMPARE(outcome.completed, handshake ? 0 : 1);
    RequestGate withBody = testGate();
    const RequestGate::Outcome refused = withBody.feed(head + "Content-Length: 4\r\n\r\nabcd", 0);
    // The four bytes of body are refused only when the headers make a handshake; for the other
    // rows the same GET with a body goes through.
    QCOMPARE(refused.refusal.has_value(), handshake);
}

// Creates a QCoreApplication, which the SQL drivers need, but no GUI application, so the tests run
// without a display. The .moc include after it is required because the Q_OBJECT class is defined
// in a .cpp file.
QTEST_GUILESS_MAIN(TestServerUnits)
#include "tst_server_units.moc"
