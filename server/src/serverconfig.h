// Settings of one back-end instance, from the command line or set by tests.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#ifndef ZELKA_SERVER_APP_VERSION
#define ZELKA_SERVER_APP_VERSION "0.1.0"
#endif

namespace zelka::server {

struct ServerConfig {
    QString host = QStringLiteral("127.0.0.1"); // must be a loopback address
    quint16 port = 0;                           // 0: any free port
    QString dbPath;                             // empty: in-memory database
    bool testRoutes = false;                    // /api/v1/_test/* (never on by default)
    qint64 accessTtlSeconds = 3600;
    qint64 refreshTtlSeconds = 30LL * 24 * 3600;
    int passwordIterations = 210000;  // PBKDF2-HMAC-SHA256 rounds for new hashes
    int loginMaxFailures = 5;         // failed sign-ins per login from one client address ...
    int loginAddressMaxFailures = 20; // ... and per client address, whatever the login, ...
    qint64 loginWindowSeconds = 600;  // ... within this window before 429
    // Failed sign-ins for one login from every address together, within the
    // same window, before guesses from addresses that have not signed in to
    // it wait their turn, each at least loginDelayMs after the one before,
    // doubling up to loginMaxDelayMs (a turn further off than that: 429).
    int loginSlowAfterFailures = 10;
    qint64 loginDelayMs = 1000;
    qint64 loginMaxDelayMs = 60'000;
    qint64 idempotencyTtlSeconds = 24 * 3600;
    qint64 marketplaceTokenTtlSeconds = 120; // single-use tokens of the marketplace sign-in
    qint64 invitationTtlSeconds = 30LL * 24 * 3600;
    int joinMaxFailures = 5;         // wrong invitation codes per client address ...
    int joinOverallMaxFailures = 20; // ... and from all addresses together ...
    qint64 joinWindowSeconds = 600;  // ... within this window before 429

    // The desktop release the update check offers (GET /app-version).
    QString appVersionName = QStringLiteral(ZELKA_SERVER_APP_VERSION);
    int appBuildNumber = 1;
    int appMinBuildNumber = 0; // older builds must update
    QString appDownloadUrl = QStringLiteral("https://zelka.ci/telechargement/zelka-ridad-linux.tar.gz");
    QString appNotes;

    // The image upload service stand-in (/v1_1/<cloud>/image/upload).
    QString uploadPreset = QStringLiteral("zelka_menu");
    qint64 maxImageBytes = 10LL * 1024 * 1024; // one photo, upload or data URL
    // Images stored per organisation (per client address for the anonymous
    // upload), in count and bytes, within a sliding window; then 429.
    int imageQuotaCount = 200;
    qint64 imageQuotaBytes = 500LL * 1024 * 1024;
    qint64 imageQuotaWindowSeconds = 24 * 3600;
    // Images are decoded and encoded anew on worker threads, this many at
    // once; this many more may wait their turn, the rest get 503.
    int imageWorkers = 2;
    int imageQueue = 8;

    // The HTTP front end (see "Limits" in server/README.md).
    qint64 maxJsonBodyBytes = 1024 * 1024; // a photo route takes photoBodyLimit() instead
    qint64 idleTimeoutMs = 30000;          // a connection with no request in progress closes then
    qint64 headerTimeoutMs = 10000;        // a request's line and headers, from its first byte
    qint64 minBodyBytesPerSecond = 1024;   // a body brings at least this much over each such period
    // and at least this much a second on average over its whole length, once
    // the header time has passed since it began (0: no such floor)
    qint64 minBodyAverageBytesPerSecond = 16 * 1024;
    int maxConnectionsPerAddress = 64;
    // Bodies larger than a JSON route takes (pictures) read at once from one
    // client address; one more is refused (429) before it is read.
    int maxUploadsPerAddress = 2;
    int maxConnections = 512; // in all, kept well below the process's file limit
    QStringList publicHosts;  // names this server also answers to in "Host" (besides its own address)
    // The scheme and host (and port) under which the public pages are reached
    // from outside, such as a document's verification page
    // ("https://zelka.ci"); empty: the address the server listens on.
    QString publicOrigin;
    // E-mails of the service's platform administrators (--platform-admin,
    // repeatable): the account with that e-mail is an administrator as long
    // as the server runs with the flag, whenever it registers.
    QStringList platformAdmins;
};

// "http(s)://host[:port]" from a text naming an origin (a trailing "/" is
// allowed); nothing for any other address (a path, a query, credentials).
std::optional<QString> publicOriginOf(const QString &text);

// The largest body of a route that carries one photo: the photo in base64
// (a data URL) or in a multipart form, with room for the other fields.
qint64 photoBodyLimit(const ServerConfig &config);

struct ParsedArgs {
    ServerConfig config;
    bool ok = true;
    bool helpRequested = false;
    QString error; // French, for stderr
};

// Reads "ZelkaServer [--port N] [--host 127.0.0.1] [--db PATH] [--test-routes]
// [--access-ttl SECONDS] [--pbkdf2-iterations N]". arguments[0] is the program.
ParsedArgs parseArguments(const QStringList &arguments);

QString usageText();

} // namespace zelka::server
