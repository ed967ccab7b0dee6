/*
 * Drives three host plugins through callPlugin, which takes a method name and named arguments and
 * returns a PluginAnswer with a value, a code and a message. An empty code stands for success in
 * the tables, and the refused cases name the code they expect. Addresses, document files and
 * database names are plain table rows checked against real folders. The file chooser talks to a
 * shell script put in place of its dialog program, named by an environment variable that must be
 * set before the call and is cleared straight after it.
 */
#include "plugin_call.h"
#include "plugins/file_selector_plugin.h"
#include "plugins/sqflite_plugin.h"
#include "plugins/url_launcher_plugin.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Qt Test runs each slot here as a test and first calls the slot of the same name ending in _data
// to fill its table. The two names must change together, or QFETCH finds no data.
class TestPlugins : public QObject {
    Q_OBJECT

  private slots:
    void onlyWebMailAndPhoneAddressesOpen_data();
    void onlyWebMailAndPhoneAddressesOpen();
    void refusedAddressIsNeverLaunched();
    void onlyViewableFilesOfThePrivateDocumentFolderOpen_data();
    void onlyViewableFilesOfThePrivateDocumentFolderOpen();

    void databaseNamesStayInsideTheDataFolder_data();
    void databaseNamesStayInsideTheDataFolder();

    void filesAreChosenThroughTheDialogProgram_data();
    void filesAreChosenThroughTheDialogProgram();
};

void TestPlugins::onlyWebMailAndPhoneAddressesOpen_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expectedCode");

    QTest::newRow("https") << QStringLiteral("https://zelka.ci/aide") << QString();
    QTest::newRow("http") << QStringLiteral("http://example.com") << QString();
    QTest::newRow("upper-case scheme") << QStringLiteral("HTTPS://zelka.ci") << QString();
    QTest::newRow("mailto") << QStringLiteral("mailto:contact@zelka.ci") << QString();
    QTest::newRow("tel") << QStringLiteral("tel:+2250701020304") << QString();
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << QStringLiteral("refused");
    QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << QStringLiteral("refused");
    QTest::newRow("custom handler") << QStringLiteral("steam://run/1") << QStringLiteral("refused");
    QTest::newRow("no scheme") << QStringLiteral("zelka.ci") << QStringLiteral("refused");
    QTest::newRow("empty") << QString() << QStringLiteral("invalid_argument");
}

// The code is compared on all rows, the value only on accepted ones and the message only on
// refused ones, so the empty address is judged by its code alone.
void TestPlugins::onlyWebMailAndPhoneAddressesOpen() {
    QFETCH(QString, url);
    QFETCH(QString, expectedCode);
    UrlLauncherPlugin launcher;
    const PluginAnswer answer =
        callPlugin(&launcher, QStringLiteral("canLaunch"), {{QStringLiteral("url"), url}});
    QCOMPARE(answer.code, expectedCode);
    if (expectedCode.isEmpty())
        QCOMPARE(answer.value, QVariant(true));
    if (expectedCode == QLatin1String("refused"))
        QVERIFY2(answer.message.startsWith(QStringLiteral("Adresse non autorisée : ")),
                 qPrintable(answer.message));
}

void TestPlugins::refusedAddressIsNeverLaunched() {
    UrlLauncherPlugin launcher;
    const PluginAnswer answer = callPlugin(&launcher, QStringLiteral("launch"),
                                           {{QStringLiteral("url"), QStringLiteral("file:///bin/sh")}});
    QCOMPARE(answer.code, QStringLiteral("refused"));
    QCOMPARE(answer.message, QStringLiteral("Adresse non autorisée : file"));
}

// Each refused row differs from the accepted ones in one condition: the extension, the folder's
// permissions, the folder's name, or a link that leads elsewhere. An empty linkTo makes an
// ordinary file.
void TestPlugins::onlyViewableFilesOfThePrivateDocumentFolderOpen_data() {
    QTest::addColumn<QString>("folderName");
    QTest::addColumn<bool>("privateFolder");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("linkTo");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("poster") << "documents-Ab12Cd" << true << "affiche réservation.pdf" << QString() << true;
    QTest::newRow("picture") << "documents-Ab12Cd" << true << "qr.png" << QString() << true;
    QTest::newRow("launcher file") << "documents-Ab12Cd" << true << "x.desktop" << QString() << false;
    QTest::newRow("script") << "documents-Ab12Cd" << true << "x.sh" << QString() << false;
    QTest::newRow("folder others can read")
        << "documents-Ab12Cd" << false << "affiche.pdf" << QString() << false;
    QTest::newRow("another cache folder") << "images" << true << "affiche.pdf" << QString() << false;
    QTest::newRow("link out of the folder") << "documents-Ab12Cd" << true << "lien.pdf"
                                            << "secret.pdf" << false;
}

void TestPlugins::onlyViewableFilesOfThePrivateDocumentFolderOpen() {
    QFETCH(QString, folderName);
    QFETCH(bool, privateFolder);
    QFETCH(QString, fileName);
    QFETCH(QString, linkTo);
    QFETCH(bool, allowed);
    // Test mode moves the standard locations away from the user's own cache. It must be on before
    // the cache location is read.
    QStandardPaths::setTestModeEnabled(true);
    const QDir cache(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
    QVERIFY(cache.mkpath(folderName));
    const QString folder = cache.filePath(folderName);
    // Runs on a failed check too, since QVERIFY returns early. Rows reuse the same folder name, so
    // a leftover file or link would disturb the next row.
    const auto cleanUp = qScopeGuard([&folder] {
        QDir(folder).removeRecursively();
        QStandardPaths::setTestModeEnabled(false);
    });
    // Set explicitly because mkpath leaves whatever the umask allows. A private folder gets 0700;
    // the other case gets 0705, which lets others list and enter it.
    QFile::setPermissions(folder, privateFolder ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::ReadOther | QFile::ExeOther);
    const QString path = QDir(folder).filePath(fileName);
    // Lives until the end of the test, so the link still has an existing target when the address
    // is judged.
    QTemporaryDir elsewhere;
    if (linkTo.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
        QFile outside(elsewhere.filePath(linkTo));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(outside.fileName(), path));
    }

    UrlLauncherPlugin launcher;
    // The first row's name has a space and an accent: it travels as affiche%20r%C3%A9servation.pdf
    // and must still lead to the file.
    const QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    const PluginAnswer answer =
        callPlugin(&launcher, QStringLiteral("canLaunch"), {{QStringLiteral("url"), url}});
    QCOMPARE(answer.code, allowed ? QString() : QStringLiteral("refused"));
    // The same name reached through ".." from elsewhere is the same file.
    const QString detour = folder + QStringLiteral("/../") + folderName + u'/' + fileName;
    QCOMPARE(UrlLauncherPlugin::isPrivateDocument(QUrl::fromLocalFile(detour)), allowed);
}

// Separators and ".." each become one underscore, so "../../etc/passwd" gives four of them before
// "etc". Control characters are dropped, and an empty name or a single dot falls back to
// default.db.
void TestPlugins::databaseNamesStayInsideTheDataFolder_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expectedFile");

    QTest::newRow("plain") << QStringLiteral("image_cache.db") << QStringLiteral("image_cache.db");
    QTest::newRow("parent folder") << QStringLiteral("../../etc/passwd") << QStringLiteral("____etc_passwd");
    QTest::newRow("absolute path") << QStringLiteral("/tmp/x.db") << QStringLiteral("_tmp_x.db");
    QTest::newRow("backslashes") << QStringLiteral("..\\x.db") << QStringLiteral("__x.db");
    // QStringLiteral takes its length from the literal, so the text goes on past the NUL and
    // "c.db" does reach the plugin.
    QTest::newRow("control characters") << QStringLiteral("a\nb\u0000c.db") << QStringLiteral("abc.db");
    QTest::newRow("dots only") << QStringLiteral("..") << QStringLiteral("_");
    QTest::newRow("single dot") << QStringLiteral(".") << QStringLiteral("default.db");
    QTest::newRow("empty") << QString() << QStringLiteral("default.db");
}

void TestPlugins::databaseNamesStayInsideTheDataFolder() {
    QFETCH(QString, name);
    QFETCH(QString, expectedFile);
    QTemporaryDir data;
    SqflitePlugin sqflite(data.path());

    const PluginAnswer answer =
        callPlugin(&sqflite, QStringLiteral("databasePath"), {{QStringLiteral("name"), name}});
    QVERIFY(answer.ok);
    const QDir databases(data.filePath(QStringLiteral("databases")));
    QVERIFY(databases.exists());
    QCOMPARE(answer.value.toString(), databases.absoluteFilePath(expectedFile));
}

void TestPlugins::filesAreChosenThroughTheDialogProgram_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("two photos") << R"({"paths":["/a.png","/b.png"]})"
                                << QVariant(QStringList{QStringLiteral("/a.png"), QStringLiteral("/b.png")})
                                << QString() << QString();
    // Cancelling is a success with an empty list, not an error.
    QTest::newRow("cancelled") << R"({"paths":[]})" << QVariant(QStringList()) << QString() << QString();
    QTest::newRow("no dialog program") << QString() << QVariant() << QStringLiteral("unavailable")
                                       << QStringLiteral("Sélection de fichiers indisponible");
}

void TestPlugins::filesAreChosenThroughTheDialogProgram() {
    QFETCH(QString, answer);
    QFETCH(QVariant, value);
    QFETCH(QString, code);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("zelka-dialogs"));
    if (!answer.isEmpty()) {
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script saves its input beside itself as "request", then prints the row's answer. cat
        // ends only at the end of its input, so the caller has to close that side before any
        // answer comes. The single quotes mean an answer must not contain an apostrophe.
        script.write("#!/bin/sh\ncat > \"$(dirname \"$0\")/request\"\necho '" + answer.toUtf8() + "'\n");
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    // Set even when no script was written: the path then names a missing file, which is the
    // "unavailable" case.
    qputenv("ZELKA_DIALOGS_PROGRAM", program.toUtf8());
    FileSelectorPlugin selector;
    const PluginAnswer got = callPlugin(&selector, QStringLiteral("openFiles"),
                                        {{QStringLiteral("title"), QStringLiteral("Photos")},
                                         {QStringLiteral("filters"), QStringList{QStringLiteral("Images (*.png)")}},
                                         {QStringLiteral("multiple"), true}});
    // Cleared before the checks, because a failing one returns at once and would leave the
    // variable set for the next row.
    qunsetenv("ZELKA_DIALOGS_PROGRAM");
    QCOMPARE(got.answerCount, 1);
    QCOMPARE(got.code, code);
    QCOMPARE(got.message, message);
    if (code.isEmpty()) {
        QCOMPARE(got.value.toStringList(), value.toStringList());
        QFile given(dir.filePath(QStringLiteral("request")));
        QVERIFY(given.open(QIODevice::ReadOnly));
        // Compared as JSON objects, so key order and spacing do not matter. The j delimiter is
        // needed because the filter text contains a parenthesis followed by a quote, which would
        // end a plain raw string.
        QCOMPARE(
            QJsonDocument::fromJson(given.readAll()).object(),
            QJsonDocument::fromJson(R"j({"mode":"open-files","title":"Photos","filters":["Images (*.png)"],)j"
                                    R"("multiple":true})")
                .object());
    }
}

QTEST_GUILESS_MAIN(TestPlugins)
#include "tst_host_plugins.moc"
