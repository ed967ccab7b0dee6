/*
 * Copies the Runner binary into a temporary folder, starts it offscreen as a child process and
 * judges it by its exit code and what it prints. The test slots go through runWith, which returns
 * the results as a Run. The data-driven test expects exit code 2 and a French message when the
 * library is absent or lacks its entry points. The other test uses a probe library whose printed
 * lines reveal the order in which Runner calls it.
 */
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "deadline.h"

// Runs a copy of Runner from a folder of its own, with or without a library
// beside it, and checks how it reacts.
class TestRunner : public QObject {
    Q_OBJECT

  private slots:
    void refusesToStartWithoutAUsableLibrary_data();
    void refusesToStartWithoutAUsableLibrary();
    void registersChannelsBeforeStartingTheApplication();

  private:
    struct Run {
        // Stays at -1 when the copy, the launch or the wait failed, so such a run matches neither
        // 0 nor 2.
        int exitCode = -1;
        QByteArray out;
        QString err;
    };
    static Run runWith(const QString &library);
};

TestRunner::Run TestRunner::runWith(const QString &library) {
    // Removed with its contents when the function returns, so both output streams are read into
    // the Run before that.
    QTemporaryDir folder;
    const QString runner = folder.filePath(QStringLiteral("Runner"));
    if (!QFile::copy(QStringLiteral(RUNNER_BINARY), runner))
        return {};
    // An empty path means the run is meant to have no library, which is not an error. Any source
    // file is renamed to libApp.so, the name that the expected messages quote.
    if (!library.isEmpty() && !QFile::copy(library, folder.filePath(QStringLiteral("libApp.so"))))
        return {};

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("ZELKA_DATA_DIR"), folder.filePath(QStringLiteral("data")));
    process.setProcessEnvironment(environment);
    process.start(runner, {});
    // A timeout or a failed launch makes the wait return false. A crash does finish, so it needs
    // the separate exit status check, or its exit code would be taken for a real one.
    if (!process.waitForFinished(deadline(60000)) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(),
            QString::fromUtf8(process.readAllStandardError())};
}

void TestRunner::refusesToStartWithoutAUsableLibrary_data() {
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("expectedMessage");

    // The null string makes runWith skip the library copy.
    QTest::newRow("no library")
        << QString()
        << QStringLiteral("Impossible de charger la bibliothèque de l'application (libApp.so) : ");
    QTest::newRow("library without entry points")
        << QStringLiteral(FAKE_APP_EMPTY)
        << QStringLiteral(
               "zelka_register_plugin introuvable dans la bibliothèque de l'application (libApp.so)");
}

void TestRunner::refusesToStartWithoutAUsableLibrary() {
    QFETCH(QString, library);
    QFETCH(QString, expectedMessage);
    const Run run = runWith(library);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(expectedMessage), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
}

void TestRunner::registersChannelsBeforeStartingTheApplication() {
    const Run run = runWith(QStringLiteral(FAKE_APP_PROBE));
    const QList<QByteArray> expected{
        "plugin connectivity object",
        "plugin file_selector object",
        "plugin firebase_core object",
        "plugin firebase_messaging object",
        "plugin local_notifications object",
        "plugin secure_storage object",
        "plugin barcode_scan object",
        "plugin package_info object",
        "plugin printing object",
        "plugin share object",
        "plugin shared_preferences object",
        "plugin sqflite object",
        "plugin url_launcher object",
        "start Zelka Ridad 1280x800",
    };
    // Trimming drops the final newline, which would otherwise add an empty fourteenth-plus-one
    // entry to the list. The comparison covers order and count, so a plugin registered twice, or
    // after the start line, fails here.
    QCOMPARE(run.out.trimmed().split('\n'), expected);
    // The stand-in's start fails on purpose: Runner must not go on to show the window.
    QVERIFY(run.exitCode != 0);
    // Code 2 is what the tests above expect for an unusable library, and this one did load.
    QVERIFY(run.exitCode != 2);
}

QTEST_GUILESS_MAIN(TestRunner)
#include "tst_host_runner.moc"
