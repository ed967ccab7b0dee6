/*
 * Drives the update check from a scripted version answer to the dialog and on to the launched
 * download. Some tests call the decision and parsing functions directly with tables of values. The
 * others script an answer for /app-version, call checkAndPrompt() with the home page item, and
 * watch the prompted signal, the window and the recorded launcher calls. The server, the scripted
 * plugins and the loaded interface are built once in initTestCase() and shared, so a test that
 * opens a dialog has to close it before it ends.
 */
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include "await.h"
#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/services/update/update_service.h"
#include "scripted_plugin.h"
#include "stack_host.h"
#include "test_server.h"

// The once-per-run update check: what the version answer leads to for the
// installed build, the dialog it shows, and where "Mettre à jour" may lead.
class UpdateCheckTest : public QObject {
    Q_OBJECT
    TestServer server;
    ScriptedPlugin *packageInfo = nullptr;
    // init() resets the server alone, so recorded launches pile up from test to test. A test that
    // looks at them must either come before any other launch or clear the list first.
    ScriptedPlugin *launcher = nullptr;
    std::unique_ptr<StackHost> host;

    QQuickItem *context() { return host->ui().item(QStringLiteral("homePage")); }
    void answerVersion(int status, const QJsonObject &body = {}) {
        server.script(QStringLiteral("GET"), QStringLiteral("/app-version"), status, body);
    }
    // The codes are doubles, as JSON numbers are, so a test can pass values an int could not hold,
    // such as 42.9 or 3e9.
    static QJsonObject version(double latest, double minimum, const QString &url) {
        return {{"latestCode", latest},
                {"minCode", minimum},
                {"latestName", "2.4.0"},
                {"notes", "Caisse plus rapide."},
                {"macUrl", url}};
    }

  private slots:
    void initTestCase() {
        QVERIFY2(server.start(), "the local back end did not start");
        ApiConfig::setBaseUrl(server.apiBase());
        packageInfo = ScriptedPlugin::install(QStringLiteral("package_info"));
        // The installed build is given as text and counts as 41. The answers scripted below name
        // 42 as the latest, so a minimum of 40 makes the update optional and a minimum of 42 makes
        // it forced.
        packageInfo->answers[QStringLiteral("get")] = QVariantMap{{"buildNumber", "41"}};
        launcher = ScriptedPlugin::install(QStringLiteral("url_launcher"));
        host = std::make_unique<StackHost>();
        QVERIFY2(host->load(), qPrintable(host->errors()));
    }

    // Runs before each data row as well as each plain test. Without it, a request recorded for one
    // row would still be there in the next, and the checks for exactly one request would fail.
    void init() { server.reset(); }

    void decisions_data() {
        QTest::addColumn<int>("installed");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("forced");
        const QString url = QStringLiteral("https://zelka-ridad.ci/telecharger/ridad.AppImage");
        QTest::newRow("older build") << 41 << version(42, 40, url) << true << false;
        QTest::newRow("below the minimum") << 41 << version(42, 42, url) << true << true;
        QTest::newRow("current build") << 42 << version(42, 40, url) << false << false;
        QTest::newRow("unknown build") << 0 << version(1, 0, url) << true << false;
        QTest::newRow("no address") << 41 << version(42, 42, QString()) << false << false;
        QTest::newRow("nothing known") << 41 << QJsonObject{} << false << false;
    }
    // An offer needs a latest code above the installed one and an address; it is forced when the
    // minimum is also above the installed code. Build 41 against 42 and 40 gets an optional offer,
    // build 42 against 42 gets none, and an unknown build counts as 0, so even a latest code of 1
    // is offered.
    void decisions() {
        QFETCH(int, installed);
        QFETCH(QJsonObject, answer);
        QFETCH(bool, offered);
        const std::optional<UpdateOffer> offer = UpdateCheck::decide(installed, answer);
        QCOMPARE(offer.has_value(), offered);
        // An empty optional has no forced flag to read, so that column has no effect on rows
        // without an offer. In "no address", 41 is below the minimum of 42, yet nothing is offered
        // because there is nothing to download.
        if (offer)
            QTEST(offer->forced, "forced");
    }

    void linuxBuildTakesItsOwnDownload() {
        QJsonObject answer = version(42, 0, QStringLiteral("https://zelka-ridad.ci/mac.dmg"));
        answer.insert("downloads", QJsonObject{{"linux", "https://zelka-ridad.ci/ridad.AppImage"}});
        QCOMPARE(UpdateCheck::decide(41, answer)->downloadUrl,
                 QStringLiteral("https://zelka-ridad.ci/ridad.AppImage"));
    }

    // Text in place of a number, or a number in place of the address, throws instead of passing
    // for "nothing known". Of the codes tried, 42.9 has a fraction, 3e9 is above the int maximum
    // of 2147483647, 1e19 does not even fit a signed 64-bit integer, and -1 is negative.
    void wrongTypesAreRefused() {
        QVERIFY_THROWS_EXCEPTION(FormatError,
                                 UpdateCheck::decide(41, {{"latestCode", "42"}, {"macUrl", "x"}}));
        QVERIFY_THROWS_EXCEPTION(FormatError, UpdateCheck::decide(41, {{"latestCode", 42}, {"macUrl", 3}}));
        // A build number is whole and within an int: never cut nor wrapped.
        for (const double code : {42.9, 3e9, 1e19, -1.0})
            QVERIFY_THROWS_EXCEPTION(FormatError,
                                     UpdateCheck::decide(41, version(code, 0, QStringLiteral("https://x"))));
    }

    void buildNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::newRow("plain") << "41" << 41;
        QTest::newRow("leading zero") << "007" << 7;
        QTest::newRow("version text") << "1.2" << 0;
        QTest::newRow("spaces") << " 41" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("negative") << "-3" << 0;
    }
    // Text made of digits alone gives a number, so "007" is 7. A sign, a dot, a space or an empty
    // text gives 0, the value decisions() treats as an unknown build.
    void buildNumbers() {
        QFETCH(QString, text);
        QTEST(UpdateCheck::parseBuildNumber(text), "number");
    }

    void onlyAnAnswerOf200CanOffer_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("prompted");
        QTest::newRow("200") << 200 << true;
        QTest::newRow("204") << 204 << false;
        QTest::newRow("500") << 500 << false;
    }
    void onlyAnAnswerOf200CanOffer() {
        QFETCH(int, status);
        QFETCH(bool, prompted);
        answerVersion(status, version(42, 40, QStringLiteral("https://zelka-ridad.ci/ridad.AppImage")));
        UpdateCheck check;
        QSignalSpy shown(&check, &UpdateCheck::prompted);
        check.checkAndPrompt(context());
        QTRY_COMPARE(server.requests(QStringLiteral("/app-version")).size(), 1);
        const QJsonObject request = server.requests(QStringLiteral("/app-version")).first();
        QCOMPARE(request.value("query").toObject().value("app").toString(), QStringLiteral("event"));
        // The check goes out without the user's authorization.
        QVERIFY(!request.value("authorization").toBool());
        if (prompted) {
            QTRY_COMPARE(shown.size(), 1);
            // The signal carries the dialog as its first argument. It is closed here because the
            // window is shared, and a dialog left open would still cover it in the next test.
            QMetaObject::invokeMethod(shown.first().first().value<QObject *>(), "close");
        } else {
            // An absent signal cannot be waited for, so the check gets 100 ms after its request
            // arrived to prompt wrongly.
            QTest::qWait(100);
            QCOMPARE(shown.size(), 0);
        }
    }

    void checksOncePerRun() {
        answerVersion(200, version(42, 40, QStringLiteral("https://zelka-ridad.ci/ridad.AppImage")));
        UpdateCheck check;
        QSignalSpy shown(&check, &UpdateCheck::prompted);
        check.checkAndPrompt(context());
        QTRY_COMPARE(shown.size(), 1);
        QTRY_VERIFY(host->shownAnywhere(QStringLiteral("updateLaterButton")));
        QTest::qWait(250);
        host->ui().grab(QStringLiteral("update-dialog"));
        host->clickAnywhere(QStringLiteral("updateLaterButton"));
        QTRY_VERIFY(!host->shownAnywhere(QStringLiteral("updateLaterButton")));
        // The same object is asked again, and neither a request nor a prompt may follow. The
        // memory of having checked belongs to the object: other tests make a new UpdateCheck and
        // do get a request.
        check.checkAndPrompt(context());
        QTest::qWait(100);
        QCOMPARE(server.requests(QStringLiteral("/app-version")).size(), 1);
        QCOMPARE(shown.size(), 1);
    }

    void forcedUpdateCannotBeDismissed() {
        answerVersion(200, version(42, 42, QStringLiteral("https://zelka-ridad.ci/ridad.AppImage")));
        UpdateCheck check;
        QSignalSpy shown(&check, &UpdateCheck::prompted);
        check.checkAndPrompt(context());
        QTRY_COMPARE(shown.size(), 1);
        QObject *dialog = shown.first().first().value<QObject *>();
        QTRY_VERIFY(host->shownAnywhere(QStringLiteral("updateNowButton")));
        QVERIFY(!host->shownAnywhere(QStringLiteral("updateLaterButton")));
        QVERIFY(host->shownAnywhere(QStringLiteral("updateForcedNote")));
        // Escape and a click near the window's corner, outside the dialog, are two usual ways to
        // close a popup. The dialog must survive both.
        QTest::keyClick(&host->view(), Qt::Key_Escape);
        QTest::mouseClick(&host->view(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::qWait(200);
        QVERIFY(dialog->property("visible").toBool());
        host->clickAnywhere(QStringLiteral("updateNowButton"));
        QTRY_COMPARE(launcher->callsOf("launch").size(), 1);
        QCOMPARE(launcher->callsOf("launch").first().value("url").toString(),
                 QStringLiteral("https://zelka-ridad.ci/ridad.AppImage"));
        // Starting the download does not release the user either, so the test has to close the
        // dialog itself.
        QVERIFY(dialog->property("visible").toBool());
        QMetaObject::invokeMethod(dialog, "close");
    }

    void downloadsOpenOnlyOverHttps_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://zelka-ridad.ci/ridad.AppImage" << true;
        QTest::newRow("http") << "http://zelka-ridad.ci/ridad.AppImage" << false;
        QTest::newRow("file") << "file:///tmp/ridad.AppImage" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("no host") << "https:///ridad" << false;
    }
    void downloadsOpenOnlyOverHttps() {
        QFETCH(QString, url);
        // The rows share one launcher. Without this, the launch made by the "https" row would make
        // each refused address after it look opened.
        launcher->calls.clear();
        UpdateService::instance()->openDownload(url);
        QTest::qWait(10);
        QTEST(!launcher->callsOf("launch").isEmpty(), "opened");
    }
};

QTEST_MAIN(UpdateCheckTest)
#include "tst_update_check.moc"
