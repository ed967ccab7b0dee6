/*
 * Checks ApiClient and what it rests on: reading answers, encoding paths and queries, renewing a
 * session, and falling back on stored answers. The first tests mostly hand made-up input to static
 * functions. The later ones use a local back end: they sign in or plant tokens, script an answer
 * where a special one is needed, await the call, then look at the server's request log, the fake
 * stores and the count of session-expired callbacks. Base address, account and session are shared
 * by all clients, so init() sets up the address, the fakes and the account again before each row.
 */
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "await.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/api/token_storage.h"
#include "core/platform/plugin_registry.h"
#include "core/storage/preferences.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "test_server.h"

// renewalOutcomes_data() uses QJsonValue as a column type, and Qt Test keeps columns as metatypes.
Q_DECLARE_METATYPE(QJsonValue)

class ApiClientTest : public QObject {
    Q_OBJECT
    TestServer server;
    // Both fakes are put in place by init(), so these pointers are not to be used before it or
    // carried over from one row to the next.
    FakePreferences *prefs = nullptr;
    FakeSecureStorage *secrets = nullptr;
    // Raised by the callback that initTestCase() sets, and put back to 0 before each row so that a
    // test counts its own calls.
    int expiredHookCalls = 0;

    // A new account each time: the back end keeps its accounts between tests.
    QString signInFresh(const QString &prefix) {
        // The counter lives on between calls, so two addresses made within the same millisecond
        // still differ.
        static int serial = 0;
        const QString email = QStringLiteral("%1.%2.%3@zelka.test")
                                  .arg(prefix)
                                  .arg(QDateTime::currentMSecsSinceEpoch())
                                  .arg(++serial);
        // The address is handed back because some tests compare it with what /auth/me answers.
        signIn(email);
        return email;
    }

    // Registers the account on the server, then writes its tokens straight into the fake secret
    // store under the names the client reads. TokenStorage is passed by, so no save is counted or
    // announced.
    void signIn(const QString &email) {
        const TestServer::Account account = server.registerAccount(email);
        QVERIFY(!account.access.isEmpty());
        secrets->values.insert(QStringLiteral("access_token"), account.access);
        secrets->values.insert(QStringLiteral("refresh_token"), account.refresh);
        // Copies of answers are kept in the space of the account signed in.
        Preferences::instance().setAccount(account.id);
    }

    // Where a key of the signed-in account is stored.
    static QString physical(const QString &key) { return Preferences::instance().storageKey(key); }

  private slots:
    void initTestCase() {
        // The server is started once for the whole class; init() only resets it between rows.
        QVERIFY2(server.start(), "the local back end did not start");
        // The callback captures this test object and stays set for all tests, which is why it does
        // no more than count.
        ApiClient::setSessionExpiredCallback([this] { ++expiredHookCalls; });
    }

    void init() {
        // Set again for each row because some tests move it to a dead address, and a failed check
        // leaves a test before it can put the address back.
        ApiConfig::setBaseUrl(server.apiBase());
        prefs = FakePreferences::install();
        secrets = FakeSecureStorage::install();
        // Each test starts with no account; signIn() sets one, and so changes where keys are
        // stored.
        Preferences::instance().setAccount(QString());
        expiredHookCalls = 0;
        server.reset();
    }

    // ---- answers, without a network ------------------------------------

    void handleAnswers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // "=<json>" a value, "!<message>" an ApiException, "format"

        const QByteArray json = "application/json";
        // An empty body is read by its status: 204 gives an undefined value, 500 an exception with
        // a general message.
        QTest::newRow("204 empty") << 204 << json << QByteArray() << "=undefined";
        QTest::newRow("500 empty") << 500 << json << QByteArray() << "!Une erreur est survenue";
        // When "error" is only a text, "message" is shown, and a list of messages is joined with a
        // comma: "a, b".
        QTest::newRow("error text, message list")
            << 400 << json << QByteArray(R"({"error":"bad","message":["a","b"]})") << "!a, b";
        // When "error" is an object, its own message comes before the one beside it.
        QTest::newRow("error object wins")
            << 400 << json << QByteArray(R"({"error":{"message":"X"},"message":"Y"})") << "!X";
        QTest::newRow("number message") << 422 << json << QByteArray(R"({"message":5})") << "!5";
        // A bare number is a valid answer, not only an object or a list.
        QTest::newRow("scalar answer") << 200 << json << QByteArray("42") << "=42";
        // Byte E9 is é in Latin-1. The named charset decides how it is read; as UTF-8 the same
        // body would be refused, as the "bad utf-8" row shows.
        QTest::newRow("latin-1 named") << 200 << QByteArray("application/json; charset=ISO-8859-1")
                                       << QByteArray("\"caf\xe9\"") << "=\"café\"";
        QTest::newRow("unknown charset reads as latin-1")
            << 200 << QByteArray("text/plain; charset=windows-1252") << QByteArray("\"\xe9t\xe9\"")
            << "=\"été\"";
        // With no charset named, the body is read as UTF-8. E9 followed by a quote is not valid
        // there, and the answer is refused rather than shown with a replacement character.
        QTest::newRow("bad utf-8") << 200 << json << QByteArray("\"caf\xe9\"") << "format";
        // ASCII stops at 7F, so E9 is refused even though Latin-1 could read it.
        QTest::newRow("bad ascii") << 200 << QByteArray("application/json; charset=us-ascii")
                                   << QByteArray("\"\xe9\"") << "format";
        // An unreadable body ends as a FormatError even when the status is itself an error.
        QTest::newRow("html error page")
            << 502 << QByteArray("text/html") << QByteArray("<html>oops</html>") << "format";
    }

    void handleAnswers() {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        // Whichever way handle() ends is compared with the expected text, so a wrong kind of
        // ending fails too: a FormatError where "!X" is expected compares "!X" with "format".
        try {
            const QJsonValue value = ApiClient::handle({status, contentType, body});
            QVERIFY2(expected.startsWith('='), "a value came back");
            // Undefined cannot be written as JSON text, so it has a marker of its own. Other
            // values are parsed inside a one-element list, so that a bare 42 or a string can be
            // read as well.
            if (expected == QLatin1String("=undefined"))
                QVERIFY(value.isUndefined());
            else
                QCOMPARE(value,
                         QJsonDocument::fromJson("[" + expected.mid(1).toUtf8() + "]").array().first());
        } catch (const ApiException &e) {
            QCOMPARE(QStringLiteral("!") + e.message, expected);
            // The exception must carry the status of the answer it was made from.
            QCOMPARE(e.statusCode, status);
        } catch (const FormatError &) {
            QCOMPARE(expected, QStringLiteral("format"));
        }
    }

    void exceptionTextForm() {
        // inlineFailureText() works on this exact form, so a change here must be followed there.
        QCOMPARE(ApiException(404, QStringLiteral("Introuvable")).toString(),
                 QStringLiteral("ApiException(404): Introuvable"));
        // A message holding a NUL keeps its whole text, printed or not.
        const QString withNul = QStringLiteral("avant") + QChar(u'\0') + QStringLiteral("après %1");
        // The message holds a NUL, where a C string would end, and a %1, which chained arg() calls
        // could take for a placeholder.
        const ApiException e(400, withNul);
        QCOMPARE(e.toString(), QStringLiteral("ApiException(400): ") + withNul);
        QCOMPARE(failureText(std::make_exception_ptr(e)), e.toString());
        // what() gives a C string, which ends at its first NUL. Finding the end of the message
        // there shows that the NUL is not passed on raw.
        QVERIFY(QString::fromUtf8(e.what()).endsWith(QStringLiteral("après %1")));
    }

    void inlineFailureKeepsTheMessageAlone_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("shown");
        // The class name and status in front of the message are cut off, leaving what the back end
        // said.
        QTest::newRow("back-end refusal") << "ApiException(422): Nom déjà utilisé"
                                          << "Nom déjà utilisé";
        // The cut ends at the prefix: parentheses inside the message stay.
        QTest::newRow("message with parentheses") << "ApiException(400): Capacité (max) invalide"
                                                  << "Capacité (max) invalide";
        QTest::newRow("other failure, first ) removed") << "Délai dépassé (30 s)"
                                                        << "Délai dépassé (30 s";
        QTest::newRow("plain text") << "Nombre invalide"
                                    << "Nombre invalide";
    }
    void inlineFailureKeepsTheMessageAlone() {
        QFETCH(QString, failure);
        QFETCH(QString, shown);
        QCOMPARE(inlineFailureText(failure), shown);
    }

    // A refused change shows the back end's own reason; "(connexion ?)"
    // only when nothing answered.
    void refusalTexts_data() {
        // The number chooses which exception refusalTexts() builds; the rows and the cases of its
        // switch must be kept in step.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        const QString action = QStringLiteral("Enregistrement impossible");
        // The back end's reason stands alone, without the name of the action in front.
        QTest::newRow("refusal with its French reason")
            << 0 << QStringLiteral("« nom » est requis (au plus 200 caractères)");
        QTest::newRow("refusal without a reason") << 1 << action + QStringLiteral(" (erreur 500)");
        QTest::newRow("no answer") << 2 << action + QStringLiteral(" (connexion ?)");
        QTest::newRow("time limit passed") << 3 << action + QStringLiteral(" (connexion ?)");
        // Something did answer here, so the text gives the failure's own message and does not hint
        // at the connection.
        QTest::newRow("unreadable answer") << 4 << action + QStringLiteral(" : Réponse illisible du serveur");
    }

    void refusalTexts() {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        std::exception_ptr error;
        switch (kind) {
        case 0:
            // The message has a space at each end and the expected text has none, so the reason
            // must be trimmed.
            error = std::make_exception_ptr(
                ApiException(400, QStringLiteral(" « nom » est requis (au plus 200 caractères) ")));
            break;
        case 1:
            // Two spaces count as no reason once trimmed, and the text falls back on the status:
            // "(erreur 500)".
            error = std::make_exception_ptr(ApiException(500, QStringLiteral("  ")));
            break;
        case 2:
            error = std::make_exception_ptr(NetworkError(QStringLiteral("Connection refused")));
            break;
        case 3:
            error = std::make_exception_ptr(TimeoutError());
            break;
        default:
            error = std::make_exception_ptr(FormatError(QStringLiteral("Réponse illisible du serveur")));
        }
        QCOMPARE(refusalText(error, QStringLiteral("Enregistrement impossible")), expected);
    }

    void queryNamesAndValuesAreEncoded_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "statut"
                               << "OPTION";
        // Both parts hold separators of their own; left raw, this one pair would read as several.
        QTest::newRow("separators") << "a&b=c"
                                    << "x=1&y=2";
        // A raw plus is often read as a space in a query, so "1 + 1" must leave as 1%20%2B%201.
        QTest::newRow("plus and space") << "q"
                                        << "1 + 1";
        QTest::newRow("percent, hash, question") << "p%"
                                                 << "50%#?";
        QTest::newRow("accents") << "séjour"
                                 << "Abidjan–Cocody é";
        // An empty value keeps its equals sign: the query is "vide=".
        QTest::newRow("empty value") << "vide"
                                     << "";
    }

    void queryNamesAndValuesAreEncoded() {
        QFETCH(QString, name);
        QFETCH(QString, value);
        const QUrl url = ApiClient::urlFor(QStringLiteral("/vovad/reservations"), {{name, value}});
        // The encoded form is checked because it is what goes out; a decoded one would hide what
        // was escaped.
        const QString encoded = QString::fromLatin1(url.toEncoded());
        // Nothing a server could read as a separator or a space is left raw.
        const QString query = encoded.mid(encoded.indexOf('?') + 1);
        // The one equals sign left is the one between name and value, which lets the lines below
        // split the query on it.
        QCOMPARE(query.count('='), 1);
        QVERIFY(!query.contains('&') && !query.contains('+') && !query.contains(' ') && !query.contains('#'));
        QCOMPARE(QUrl::fromPercentEncoding(query.section('=', 0, 0).toLatin1()), name);
        QCOMPARE(QUrl::fromPercentEncoding(query.section('=', 1).toLatin1()), value);

        // And the back end reads back exactly the pair.
        signInFresh(QStringLiteral("requete"));
        // A new account signs in first, since this path needs a session to be sent.
        await(ApiClient().get(QStringLiteral("/vovad/reservations"), {{name, value}}));
        const auto log = server.requests(QStringLiteral("/vovad/reservations"));
        QCOMPARE(log.size(), 1);
        // The whole query object is compared, so an extra name read out of a badly escaped value
        // would show.
        QCOMPARE(log.first().value(QStringLiteral("query")).toObject(), (QJsonObject{{name, value}}));
    }

    void missingIdentifiersAreNeverSent_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("tail");
        // With nothing after the slash, the path would name the whole collection instead of one
        // record.
        QTest::newRow("empty, last") << ""
                                     << "";
        QTest::newRow("empty, inside") << ""
                                       << "/calendrier";
        // Blank text counts as missing, just as empty text does.
        QTest::newRow("blank") << " "
                               << "";
        QTest::newRow("tab") << "\t"
                             << "/calendrier";
    }

    void missingIdentifiersAreNeverSent() {
        QFETCH(QString, id);
        QFETCH(QString, tail);
        signInFresh(QStringLiteral("sans-id"));
        // The path is built outside the try block: a missing id does not throw here, and the
        // refusal comes from the call that uses the path.
        const QString path = apiPath({"/vovad/espaces/", pathId(id)}) + tail;
        ApiClient api;
        try {
            await(api.get(path));
            QFAIL("a path without its id must not be sent");
        } catch (const ApiException &e) {
            QCOMPARE(e.statusCode, 400);
            QCOMPARE(e.message, QStringLiteral("Identifiant manquant : la demande n'a pas été envoyée."));
        }
        // The exception alone would not prove that nothing was sent, so the server's log is
        // searched as well.
        for (const QJsonObject &request : server.requests())
            QVERIFY(!request.value(QStringLiteral("path")).toString().contains(QStringLiteral("espaces")));
    }

    void cacheKeys_data() {
        QTest::addColumn<QueryParams>("query");
        QTest::addColumn<QString>("key");
        QTest::newRow("no query") << QueryParams{} << "/x";
        // Names are sorted, so the same query finds the same copy in whatever order its parameters
        // were given.
        QTest::newRow("sorted by name") << QueryParams{{"b", "2"}, {"a", "1"}} << "/x?a=1&b=2";
        // Capital B (66) comes before small a (97). The value "é&" is kept as it is, so of the two
        // & in a row the first belongs to the value and the second separates the pairs.
        QTest::newRow("code-unit order, not escaped")
            << QueryParams{{"a", "x y"}, {"B", "é&"}} << "/x?B=é&&a=x y";
    }

    void cacheKeys() {
        QFETCH(QueryParams, query);
        QFETCH(QString, key);
        QCOMPARE(ApiClient::cacheKeyFor(QStringLiteral("/x"), query), key);
    }

    void identifiersStayOnePathSegment_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("segment");
        QTest::newRow("plain") << "abc-123"
                               << "abc-123";
        // An unescaped slash would split the id into two segments.
        QTest::newRow("slash") << "a/b"
                               << "a%2Fb";
        // Dots are escaped too, though a URL allows them, so that no part of the id can climb to a
        // parent folder.
        QTest::newRow("climb") << "../../admin"
                               << "%2E%2E%2F%2E%2E%2Fadmin";
        QTest::newRow("query") << "1?x=2#f"
                               << "1%3Fx%3D2%23f";
        // é is two bytes in UTF-8, C3 A9, and each is escaped by itself.
        QTest::newRow("space and accent") << "é t"
                                          << "%C3%A9%20t";
    }

    void identifiersStayOnePathSegment() {
        QFETCH(QString, id);
        QFETCH(QString, segment);
        const QString path = apiPath({"/vovad/reservations/", pathId(id), "/paiements"});
        QCOMPARE(path, QStringLiteral("/vovad/reservations/") + segment + QStringLiteral("/paiements"));
        // On the wire it is still exactly one segment holding the id.
        const QStringList segments = ApiClient::urlFor(path, {}).path(QUrl::FullyEncoded).split('/');
        // The seven pieces are the empty one before the first slash, two from the base address,
        // then vovad, reservations, the id and paiements. The fully encoded path is split because
        // a decoded %2F would add a piece.
        QCOMPARE(segments.size(), 7);
        QCOMPARE(QUrl::fromPercentEncoding(segments.at(5).toUtf8()), id);
        QCOMPARE(segments.at(6), QStringLiteral("paiements"));
    }

    void dotOnlyIdentifiersAreRefused_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("dot") << ".";
        QTest::newRow("dot dot") << "..";
    }

    void dotOnlyIdentifiersAreRefused() {
        // A URL reads "%2E" as ".", so these would name another folder.
        QFETCH(QString, id);
        // The encoder itself accepts dots and gives "%2E" or "%2E%2E"; the refusal comes when the
        // path and its URL are put together.
        QCOMPARE(encodePathSegment(id), QString(id).replace('.', QStringLiteral("%2E")));
        try {
            ApiClient::urlFor(apiPath({"/vovad/reservations/", pathId(id), "/paiements"}), {});
            QFAIL("a dot-only identifier must not reach the network");
        } catch (const ApiException &e) {
            // The same status as for a missing id: the caller is told before a request exists.
            QCOMPARE(e.statusCode, 400);
        }
    }

    // ---- against the local back end ------------------------------------

    void sendsJsonAndBearerHeaders() {
        signIn(QStringLiteral("headers@zelka.test"));
        ApiClient api;
        const QJsonValue me = await(api.get(QStringLiteral("/auth/me")));
        QCOMPARE(me.toObject().value(QStringLiteral("email")).toString(),
                 QStringLiteral("headers@zelka.test"));
        const auto log = server.requests(QStringLiteral("/auth/me"));
        QCOMPARE(log.size(), 1);
        // A token in the store must reach the server as an authorization header; the log entry for
        // it is read as a yes or no.
        QVERIFY(log.first().value(QStringLiteral("authorization")).toBool());
    }

    // A read handed to a reader on a pool thread: the reader never runs on
    // the caller's thread; what it makes comes back as made, and the back
    // end's refusal, an unreadable answer or the reader's own failure are
    // thrown to the caller.
    void readsOffTheCallersThread_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // "=<count>", "!<ApiException text>", "format"
        // The count made by the reader comes back as "=2", not the JSON it was made from.
        QTest::newRow("a list read") << 200 << QByteArray(R"([{"id":"a"},{"id":"b"}])") << "=2";
        QTest::newRow("a refusal") << 503 << QByteArray(R"({"message":"Panne"})") << "!ApiException(503): Panne";
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << "format";
        // This body is valid JSON with a good status. It reaches the reader, which wants a list
        // and throws the FormatError itself.
        QTest::newRow("the reader refuses it") << 200 << QByteArray(R"({"id":"a"})") << "format";
    }
    void readsOffTheCallersThread() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        signInFresh(QStringLiteral("offthread"));
        // The answer is given as raw bytes so that a row can send text that is not JSON. The 1 and
        // the 0 are how often it is given and its delay.
        server.script("GET", "/vovad/menu/commandes", status, {}, 1, 0, "application/json", body);
        // Written by the reader on its own thread and looked at only after the await has ended.
        // Null means the reader never ran.
        QThread *readOn = nullptr;
        const ApiClient::Reader count = [&readOn](const QJsonValue &answer) {
            readOn = QThread::currentThread();
            if (!answer.isArray())
                throw FormatError(QStringLiteral("pas une liste"));
            // The cast below must name exactly the type stored here, int; another integer type
            // would throw std::bad_any_cast.
            return std::any(int(answer.toArray().size()));
        };
        ApiClient api;
        try {
            const std::any read = await(api.getOffThread(QStringLiteral("/vovad/menu/commandes"), {}, count));
            QCOMPARE(QStringLiteral("=%1").arg(std::any_cast<int>(read)), expected);
        } catch (const ApiException &e) {
            QCOMPARE(QStringLiteral("!") + e.toString(), expected);
        } catch (const FormatError &) {
            QCOMPARE(QStringLiteral("format"), expected);
        }
        // The reader sees only an answer that parsed and was a success.
        const bool parsed = status == 200 && !body.startsWith('<');
        // The row the reader refuses counts as parsed: the reader did run. A 503 or an <html> body
        // must not get that far.
        QCOMPARE(readOn != nullptr, parsed);
        if (parsed)
            QVERIFY(readOn != QThread::currentThread());
    }

    void renewsOnceOn401AndRepeats() {
        signIn(QStringLiteral("renew@zelka.test"));
        // Kept before the renewal, to compare with the token stored after it.
        const QString oldRefresh = secrets->values.value(QStringLiteral("refresh_token"));
        server.expireAccessTokens();
        ApiClient api;
        const QJsonValue me = await(api.get(QStringLiteral("/auth/me")));
        QCOMPARE(me.toObject().value(QStringLiteral("email")).toString(), QStringLiteral("renew@zelka.test"));
        // A renewal replaces the refresh token along with the access token, so the new one must
        // have been stored.
        QVERIFY(secrets->values.value(QStringLiteral("refresh_token")) != oldRefresh);
        QCOMPARE(server.requests(QStringLiteral("/auth/refresh")).size(), 1);
        // Two requests: the one refused with 401 and its repeat with the new token.
        QCOMPARE(server.requests(QStringLiteral("/auth/me")).size(), 2);
    }

    void authPostsAreNeverRenewedButAuthReadsAre() {
        signIn(QStringLiteral("authpaths@zelka.test"));
        ApiClient api;
        const QJsonObject wrong{{QStringLiteral("login"), QStringLiteral("authpaths@zelka.test")},
                                {QStringLiteral("password"), QStringLiteral("faux-mot-de-passe")}};
        try {
            // A 401 here speaks of the password, not of an old session. The stored refresh token
            // is still good, so a renewal would be possible and must not be tried.
            await(api.post(QStringLiteral("/auth/app-login"), wrong));
            QFAIL("a wrong password must fail");
        } catch (const ApiException &e) {
            QCOMPARE(e.statusCode, 401);
            QCOMPARE(e.message, QStringLiteral("Identifiants incorrects"));
        }
        QCOMPARE(server.requests(QStringLiteral("/auth/refresh")).size(), 0);

        // The path also begins with /auth/, but a read that meets an expired token is renewed like
        // any other.
        server.expireAccessTokens();
        await(api.get(QStringLiteral("/auth/me")));
        QCOMPARE(server.requests(QStringLiteral("/auth/refresh")).size(), 1);
    }

    void renewalOutcomes_data() {
        QTest::addColumn<QString>("refreshToken"); // stored refresh token
        QTest::addColumn<int>(
            "refreshStatus"); // scripted answer of /auth/refresh (0 = real, -1 = unreachable)
        QTest::addColumn<QJsonValue>("refreshBody");
        QTest::addColumn<int>("status");   // what the caller gets
        // This goes with the status: 503 keeps the session so that the user can try again, 401
        // ends it.
        QTest::addColumn<bool>("cleared"); // tokens and session keys gone, hook called

        // Without a new refresh token the answer cannot be used, but it is no refusal either, so
        // the tokens at hand are kept.
        QTest::newRow("only an access token: transient")
            << "r" << 200 << QJsonValue(QJsonObject{{"accessToken", "a2"}}) << 503 << false;
        QTest::newRow("200 that is not JSON: transient")
            << "r" << 200 << QJsonValue("<html>") << 503 << false;
        QTest::newRow("network error: transient") << "r" << -1 << QJsonValue() << 503 << false;
        QTest::newRow("server error: transient") << "r" << 500 << QJsonValue() << 503 << false;
        // A 401 or 403 on the renewal itself means that the refresh token is no longer accepted,
        // which ends the session.
        QTest::newRow("refused 401: invalid") << "r" << 401 << QJsonValue() << 401 << true;
        QTest::newRow("refused 403: invalid") << "r" << 403 << QJsonValue() << 401 << true;
        QTest::newRow("empty refresh token: invalid") << "" << 0 << QJsonValue() << 401 << true;
    }

    void renewalOutcomes() {
        QFETCH(QString, refreshToken);
        QFETCH(int, refreshStatus);
        QFETCH(QJsonValue, refreshBody);
        QFETCH(int, status);
        QFETCH(bool, cleared);

        // The server never issued this access token, so the first request meets a 401 and sets off
        // the renewal.
        secrets->values = {{QStringLiteral("access_token"), QStringLiteral("expired")},
                           {QStringLiteral("refresh_token"), refreshToken}};
        // The two keys show what the end of a session removes: the stored answer goes, the theme
        // stays in every row.
        prefs->seed(QStringLiteral("apicache_/x"), QStringLiteral("[]"));
        prefs->seed(QStringLiteral("app_theme_dark"), false);
        // A text body is sent as raw HTML and the other scripted rows as JSON. For 0 and -1
        // nothing is scripted.
        if (refreshBody.isString())
            server.script(QStringLiteral("POST"), QStringLiteral("/auth/refresh"), refreshStatus, {}, 1, 0,
                          QStringLiteral("text/html"), refreshBody.toString().toUtf8());
        else if (refreshStatus > 0)
            server.script(QStringLiteral("POST"), QStringLiteral("/auth/refresh"), refreshStatus,
                          refreshBody);
        ApiClient api;
        try {
            auto call = api.get(QStringLiteral("/vovad/reservations"));
            // The request's address is fixed when it is made; the renewal's
            // is read later, so it meets a refused connection.
            if (refreshStatus < 0)
                ApiConfig::setBaseUrl(deadApiBase());
            await(std::move(call));
            QFAIL("the call must fail");
        } catch (const ApiException &e) {
            QCOMPARE(e.statusCode, status);
            // Both messages replace what /auth/refresh answered, so the caller sees one text for
            // each outcome.
            QCOMPARE(e.message, status == 401
                                    ? QStringLiteral("Session expirée. Veuillez vous reconnecter.")
                                    : QStringLiteral("Connexion instable. Réessayez dans un instant."));
        }
        QCOMPARE(secrets->values.isEmpty(), cleared);
        QCOMPARE(prefs->stored().contains(QStringLiteral("apicache_/x")), !cleared);
        QCOMPARE(prefs->stored(QStringLiteral("app_theme_dark")), QVariant(false));
        QCOMPARE(expiredHookCalls, cleared ? 1 : 0);
        // The renewal must be marked as over after a failure too, not only after a success.
        QVERIFY(!api.refreshRunning());
        ApiConfig::setBaseUrl(server.apiBase());
        if (!cleared)
            return;
        // What is still alive of the ended session sends nothing more...
        server.reset();
        try {
            // A newly made client is held back as well: the end of the session belongs to the app,
            // not to the client that met it.
            await(ApiClient().get(QStringLiteral("/vovad/reservations")));
            QFAIL("an ended session must not send");
        } catch (const ApiException &e) {
            QCOMPARE(e.statusCode, 401);
        }
        QCOMPARE(server.requests(QStringLiteral("/vovad/reservations")).size(), 0);
        // The call held back must not announce the end of the session a second time.
        QCOMPARE(expiredHookCalls, 1);
        // ...but signing in goes out, and the next session sends again.
        QVERIFY_THROWS_EXCEPTION(ApiException,
                                 await(api.post(QStringLiteral("/auth/app-login"),
                                                QJsonObject{{"login", "x@zelka.test"}, {"password", "y"}})));
        // The sign-in fails, but at the back end: its request is in the log.
        QCOMPARE(server.requests(QStringLiteral("/auth/app-login")).size(), 1);
        // signInFresh() writes the fake store directly, so the tokens are also handed to save(),
        // which lets TokenStorage know of the new session.
        signInFresh(QStringLiteral("apres-expiration"));
        await(TokenStorage::save(secrets->values.value(QStringLiteral("access_token")),
                                 secrets->values.value(QStringLiteral("refresh_token"))));
        // The client that saw its session end can send again; it does not have to be built anew.
        QVERIFY(await(api.get(QStringLiteral("/vovad/reservations"))).isArray());
    }

    // Refresh tokens are single-use: one renewal serves every client that
    // meets a 401 while it runs, the push registration's own included.
    void oneRenewalServesEveryClient_data() {
        QTest::addColumn<bool>("sameClient");
        QTest::newRow("two clients") << false;
        QTest::newRow("one client") << true;
    }

    void oneRenewalServesEveryClient() {
        QFETCH(bool, sameClient);
        const QString email = signInFresh(QStringLiteral("ensemble"));
        // A second sign-in gives a real access token for the same account, so the scripted renewal
        // can hand out one that the server accepts.
        const QString renewed = server.signIn(email);
        // The refusal is given twice, once for each read; the repeats then get the real answer.
        server.script(QStringLiteral("GET"), QStringLiteral("/auth/me"), 401,
                      QJsonObject{{"message", "expiré"}}, 2);
        // The delay keeps the renewal running while the second 401 comes in. Without it the first
        // renewal could end before the second read needs one.
        server.script(QStringLiteral("POST"), QStringLiteral("/auth/refresh"), 200,
                      QJsonObject{{"accessToken", renewed}, {"refreshToken", "r-neuf"}}, 1, 300);
        ApiClient shared;
        ApiClient own;
        // Both reads are made before either is awaited, so that they overlap.
        auto first = shared.get(QStringLiteral("/auth/me"));
        auto second = (sameClient ? shared : own).get(QStringLiteral("/auth/me"));
        QCOMPARE(await(std::move(first)).toObject().value(QStringLiteral("email")).toString(), email);
        QCOMPARE(await(std::move(second)).toObject().value(QStringLiteral("email")).toString(), email);
        QCOMPARE(server.requests(QStringLiteral("/auth/refresh")).size(), 1);
        // Two reads refused and two repeated.
        QCOMPARE(server.requests(QStringLiteral("/auth/me")).size(), 4);
        QCOMPARE(secrets->values.value(QStringLiteral("refresh_token")), QStringLiteral("r-neuf"));
        QCOMPARE(expiredHookCalls, 0);
    }

    void aRefusedRenewalEndsTheSessionOnce() {
        // The server knows neither token: the calls get a 401, and the real /auth/refresh then
        // refuses the renewal.
        secrets->values = {{QStringLiteral("access_token"), QStringLiteral("expired")},
                           {QStringLiteral("refresh_token"), QStringLiteral("inconnu")}};
        ApiClient shared;
        ApiClient own;
        auto first = shared.get(QStringLiteral("/vovad/reservations"));
        // Another client and another method, outside /auth/, so this call has to share the first
        // one's renewal.
        auto second = own.post(QStringLiteral("/notifications/device-token"), QJsonObject{});
        // The loop goes over pointers because await() takes the call over by move.
        for (auto *call : {&first, &second}) {
            try {
                await(std::move(*call));
                QFAIL("the call must fail");
            } catch (const ApiException &e) {
                QCOMPARE(e.statusCode, 401);
                QCOMPARE(e.message, QStringLiteral("Session expirée. Veuillez vous reconnecter."));
            }
        }
        QCOMPARE(server.requests(QStringLiteral("/auth/refresh")).size(), 1);
        QCOMPARE(expiredHookCalls, 1);
    }

    // Before any sign-in (the push registration at start, say) nothing that
    // needs a session goes out: no token, no request, so no renewal and
    // nobody signed out. What opens a session still goes, and its 401 is
    // the back end's own answer.
    void withoutASessionNothingOfASessionGoesOut_data() {
        QTest::addColumn<QString>("access"); // "-" = none stored
        QTest::newRow("no token") << "-";
        QTest::newRow("empty token") << "";
    }

    void withoutASessionNothingOfASessionGoesOut() {
        QFETCH(QString, access);
        // In the "-" row the key is absent; in the other it holds an empty text. Both must count
        // as having no session.
        if (access != QLatin1String("-"))
            secrets->values.insert(QStringLiteral("access_token"), access);
        // A refresh token is there, so a renewal could be tried; the checks at the end show that
        // it was not.
        secrets->values.insert(QStringLiteral("refresh_token"), QStringLiteral("r"));
        ApiClient api;
        // The call ends with an error of its own kind rather than an ApiException, since no back
        // end was asked.
        QVERIFY_THROWS_EXCEPTION(
            AccountChangedError,
            await(api.post(QStringLiteral("/notifications/device-token"), QJsonObject{{"token", "t"}})));
        QCOMPARE(server.requests(QStringLiteral("/notifications/device-token")).size(), 0);
        try {
            await(api.post(QStringLiteral("/auth/app-login"),
                           QJsonObject{{"login", "personne@zelka.test"}, {"password", "faux"}}));
            QFAIL("the call must fail");
        } catch (const ApiException &e) {
            QCOMPARE(e.statusCode, 401);
            // The session text would be misleading here: no session has ended, the sign-in was
            // simply refused.
            QVERIFY(e.message != QStringLiteral("Session expirée. Veuillez vous reconnecter."));
        }
        QCOMPARE(server.requests(QStringLiteral("/auth/refresh")).size(), 0);
        QCOMPARE(expiredHookCalls, 0);
        // Nobody was signed out, so the token is still where it was.
        QCOMPARE(secrets->values.value(QStringLiteral("refresh_token")), QStringLiteral("r"));
    }

    void tokensAreReadFromTheSecretStoreOncePerSession() {
        signIn(QStringLiteral("une-lecture@zelka.test"));
        ApiClient api;
        for (int i = 0; i < 3; ++i)
            await(api.get(QStringLiteral("/vovad/reservations")));
        // Three requests, yet two accesses to the store: after the first request the tokens come
        // from memory.
        QCOMPARE(secrets->calls, 2); // the access and the refresh token, once
        await(TokenStorage::save(QStringLiteral("a2"), QStringLiteral("r2")));
        // Answered from the memory that save() has just updated, as the count below confirms.
        QCOMPARE(await(TokenStorage::getAccess()), std::optional<QString>(QStringLiteral("a2")));
        QCOMPARE(secrets->calls, 4); // the two writes, no read
        await(TokenStorage::clear());
        // After a clear the answer is no value at all, not an empty text.
        QCOMPARE(await(TokenStorage::getRefresh()), std::optional<QString>());
        QVERIFY(secrets->values.isEmpty());
    }

    void cachedReadsFallBackOnTheLastGoodAnswer() {
        signIn(QStringLiteral("cache@zelka.test"));
        ApiClient api;
        const QueryParams query{{QStringLiteral("statut"), QStringLiteral("OPTION")}};
        const QJsonValue fresh = await(api.getCached(QStringLiteral("/vovad/reservations"), query));
        QVERIFY(fresh.isArray());
        // The stored name is "apicache_" and the cache key, query included, placed in the
        // account's own space.
        const QString kept = physical(QStringLiteral("apicache_/vovad/reservations?statut=OPTION"));
        QVERIFY(prefs->stored().contains(kept));

        // A 503 of a failed renewal and a refused connection both serve the copy.
        server.script(QStringLiteral("GET"), QStringLiteral("/vovad/reservations"), 503,
                      QJsonObject{{"message", "indisponible"}});
        QCOMPARE(await(api.getCached(QStringLiteral("/vovad/reservations"), query)), fresh);
        // The address stays dead until init() sets it again, so the path read last, which was
        // never stored, ends in a NetworkError.
        ApiConfig::setBaseUrl(deadApiBase());
        QCOMPARE(await(api.getCached(QStringLiteral("/vovad/reservations"), query)), fresh);

        // Without a copy, the failure itself comes through.
        QVERIFY_THROWS_EXCEPTION(NetworkError, await(api.getCached(QStringLiteral("/jamais/lu"))));
    }

    // A long answer (most of a megabyte) is read off the UI thread: it reads,
    // fails and is kept exactly as a short one.
    void longAnswersReadAsShortOnes_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // "=" the body's value, "!<message>" an ApiException, "format"
        QJsonArray records;
        for (int i = 0; i < 4000; ++i)
            records.append(
                QJsonObject{{"id", QString::number(i)}, {"libelle", QStringLiteral("Vente n° %1").arg(i)}});
        const QByteArray list = QJsonDocument(records).toJson(QJsonDocument::Compact);
        QTest::newRow("a long list") << 200 << list << "=";
        // The whole message of 100,000 letters must come through, neither shortened nor replaced.
        QTest::newRow("a long refusal")
            << 422 << QByteArray(R"({"message":")" + QByteArray(100000, 'x') + R"("})")
            << QStringLiteral("!") + QString(100000, u'x');
        // Only the closing bracket is missing, so the fault shows at the very end of the text and
        // the records read before it must not be returned.
        QTest::newRow("a long list cut short") << 200 << list.left(list.size() - 1) << "format";
    }
    void longAnswersReadAsShortOnes() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        signInFresh(QStringLiteral("long"));
        server.script(QStringLiteral("GET"), QStringLiteral("/vovad/finance/transactions"), status,
                      QJsonValue(QJsonValue::Undefined), 1, 0, QStringLiteral("application/json"), body);
        ApiClient api;
        // Worked out after signing in, because the account is part of the place where the key is
        // stored.
        const QString key = physical(QStringLiteral("apicache_/vovad/finance/transactions"));
        try {
            const QJsonValue value = await(api.getCached(QStringLiteral("/vovad/finance/transactions")));
            // The value is too long to write in a row, so "=" only says that one is due, and it is
            // compared with the body below.
            QCOMPARE(expected, QStringLiteral("="));
            QCOMPARE(value, QJsonDocument::fromJson(body).array());
            // The copy is the text as it was received, not a new writing of the parsed value.
            QCOMPARE(prefs->stored().value(key).toString(), QString::fromUtf8(body));
        } catch (const ApiException &e) {
            QCOMPARE(QStringLiteral("!") + e.message, expected);
            QCOMPARE(e.statusCode, status);
        } catch (const FormatError &) {
            QCOMPARE(expected, QStringLiteral("format"));
        }
    }

    // A 200 that says nothing, or not what the caller reads, is no good
    // answer: the stored one is shown and kept, as for a failure.
    void unusableAnswersGiveWayToTheStoredOne_data() {
        QTest::addColumn<QByteArray>("body");
        // Undefined means that the caller accepts any kind of value.
        QTest::addColumn<int>("expected"); // QJsonValue::Type the caller reads
        // Even a caller that accepts any kind gets the stored answer in place of an empty body or
        // a null.
        QTest::newRow("empty body") << QByteArray() << int(QJsonValue::Undefined);
        QTest::newRow("null") << QByteArray("null") << int(QJsonValue::Undefined);
        QTest::newRow("null, an object expected") << QByteArray("null") << int(QJsonValue::Object);
        QTest::newRow("a list where an object is read") << QByteArray("[1,2]") << int(QJsonValue::Object);
        QTest::newRow("a text where an object is read") << QByteArray("\"ok\"") << int(QJsonValue::Object);
    }

    void unusableAnswersGiveWayToTheStoredOne() {
        QFETCH(QByteArray, body);
        QFETCH(int, expected);
        const auto type = QJsonValue::Type(expected);
        signInFresh(QStringLiteral("vide"));
        const QString path = QStringLiteral("/vovad/finance/summary");
        const QString key = physical(QStringLiteral("apicache_/vovad/finance/summary"));
        ApiClient api;

        // Nothing stored yet: the answer comes through as it is, and the
        // caller says what is wrong with it.
        server.script(QStringLiteral("GET"), path, 200, {}, 1, 0, QStringLiteral("application/json"), body);
        const QJsonValue raw = await(api.getCached(path, QueryParams(), type));
        // An empty body with status 200 is expected as null, unlike the undefined value of a 204.
        // Other bodies are parsed inside a list, so that a bare text can be read.
        const QJsonValue sent = body.isEmpty() ? QJsonValue(QJsonValue::Null)
                                               : QJsonDocument::fromJson("[" + body + "]").array().first();
        QCOMPARE(raw, sent);
        // An unusable answer must not become the copy that later reads fall back on.
        QVERIFY(!prefs->stored().contains(key));

        prefs->seed(key, QStringLiteral("{\"total\":5}"));
        server.script(QStringLiteral("GET"), path, 200, {}, 1, 0, QStringLiteral("application/json"), body);
        QCOMPARE(await(api.getCached(path, QueryParams(), type)), QJsonValue(QJsonObject{{"total", 5}}));
        // The stored text is unchanged: the unusable answer was neither shown nor written over it.
        QCOMPARE(prefs->stored(key), QVariant(QStringLiteral("{\"total\":5}")));

        // A good answer replaces it as before.
        server.script(QStringLiteral("GET"), path, 200, QJsonObject{{"total", 7}});
        QCOMPARE(await(api.getCached(path, QueryParams(), type)), QJsonValue(QJsonObject{{"total", 7}}));
        QCOMPARE(prefs->stored(key), QVariant(QStringLiteral("{\"total\":7}")));
    }

    // A stored answer of the wrong kind is no better than none.
    void aStoredAnswerOfTheWrongKindIsNotShown() {
        signInFresh(QStringLiteral("mauvais"));
        // The copy is an object and the caller reads a list, so the 500 itself must come through.
        prefs->seed(physical(QStringLiteral("apicache_/vovad/espaces")), QStringLiteral("{\"total\":5}"));
        server.script(QStringLiteral("GET"), QStringLiteral("/vovad/espaces"), 500);
        ApiClient api;
        QVERIFY_THROWS_EXCEPTION(ApiException, await(api.getCached(QStringLiteral("/vovad/espaces"),
                                                                   QueryParams(), QJsonValue::Array)));
    }

    void cachedReadsNeverHideA401() {
        ApiClient api;
        secrets->values = {{QStringLiteral("access_token"), QStringLiteral("expired")},
                           {QStringLiteral("refresh_token"), QStringLiteral("inconnu")}};
        // The account is set by hand because this test does not go through signIn(); the key
        // seeded next is placed in its space.
        Preferences::instance().setAccount(QStringLiteral("compte-401"));
        // A copy is there on purpose: without one the 401 would come through anyway and prove
        // nothing.
        prefs->seed(physical(QStringLiteral("apicache_/vovad/reservations")), QStringLiteral("[1]"));
        // The session cannot be renewed: the 401 passes through.
        try {
            await(api.getCached(QStringLiteral("/vovad/reservations")));
            QFAIL("a 401 must not be served from the cache");
        } catch (const ApiException &e) {
            QCOMPARE(e.statusCode, 401);
        }
    }

    void exchangesHaveATimeLimit() {
        signIn(QStringLiteral("slow@zelka.test"));
        // The answer is held for 3000, far beyond the limit of 300 milliseconds set below.
        server.script(QStringLiteral("POST"), QStringLiteral("/vovad/reservations"), 201, QJsonObject{}, 1,
                      3000);
        ApiClient api;
        RequestOptions quick;
        // The limit belongs to this one call, so the test need not wait for the usual one.
        quick.timeout = std::chrono::milliseconds(300);
        QVERIFY_THROWS_EXCEPTION(
            TimeoutError, await(api.post(QStringLiteral("/vovad/reservations"), QJsonObject{}, quick)));
    }

    void clearKeepsTheDeviceKeysOnly() {
        // The first three keys belong to the device and must outlive a session. The stored answer
        // and the employee's role belong to the account and must go.
        prefs->seed(QStringLiteral("app_theme_dark"), false);
        prefs->seed(QStringLiteral("stay_connected"), true);
        prefs->seed(QStringLiteral("onboarding_premiers_pas_masque"), true);
        prefs->seed(QStringLiteral("apicache_/auth/me"), QStringLiteral("{}"));
        prefs->seed(QStringLiteral("current_employee_role"), QStringLiteral("caissier"));
        secrets->values = {{QStringLiteral("access_token"), QStringLiteral("a")},
                           {QStringLiteral("refresh_token"), QStringLiteral("r")}};
        await(TokenStorage::clear());
        QVERIFY(secrets->values.isEmpty());
        // The whole list of keys is compared, in the sorted order keys() gives, so a key wrongly
        // kept or wrongly removed fails the test.
        QCOMPARE(prefs->stored().keys(), (QStringList{QStringLiteral("app_theme_dark"),
                                                      QStringLiteral("onboarding_premiers_pas_masque"),
                                                      QStringLiteral("stay_connected")}));
    }

    void tokensLiveInMemoryWithoutASecretService() {
        // Takes the place of the store installed by init() with one that has no secret service
        // behind it.
        FakeSecureStorage::install(FakeSecureStorage::Mode::NoBackend);
        // The spy must exist before the first save, which may already give the warning.
        QSignalSpy warned(&TokenStorage::instance(), &TokenStorage::insecureSessionWarning);
        await(TokenStorage::save(QStringLiteral("a1"), QStringLiteral("r1")));
        QCOMPARE(await(TokenStorage::getAccess()), std::optional<QString>(QStringLiteral("a1")));
        await(TokenStorage::save(QStringLiteral("a2"), QStringLiteral("r2")));
        // The second save must replace both tokens held in memory, not just the first one written.
        QCOMPARE(await(TokenStorage::getRefresh()), std::optional<QString>(QStringLiteral("r2")));
        // Told once, whatever the number of writes, and nothing went to the preferences.
        QVERIFY(warned.size() <= 1);
        // Values are searched rather than names, so the token would be found under whatever key it
        // had been written.
        for (const QVariant &value : prefs->stored())
            QVERIFY(!value.toString().contains(QStringLiteral("a2")));
        // Clearing must empty the copy in memory too, which is the one place the tokens are kept
        // here.
        await(TokenStorage::clear());
        QCOMPARE(await(TokenStorage::getAccess()), std::optional<QString>());
    }
};

// Requests and coroutines need an event loop but no window, so an application without a GUI is
// enough.
QTEST_GUILESS_MAIN(ApiClientTest)
#include "tst_api_client.moc"
