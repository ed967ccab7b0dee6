/*
 * Starts the dialog program once per table row, writes the request to its standard input and
 * checks how it refuses. A refusal is an exit code together with one line of JSON that holds only
 * an error text. In these rows code 2 goes with a request that is itself invalid, and code 1 with
 * a well-formed request that cannot be carried out.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "deadline.h"

// The dialog program (zelka-dialogs) run as the app runs it, in the cases
// that need no user: what it answers when it cannot show its dialog.
class TestDialogs : public QObject {
    Q_OBJECT

  private slots:
    void refusesWhatItCannotShow_data();
    void refusesWhatItCannotShow();
};

void TestDialogs::refusesWhatItCannotShow_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");

    QTest::newRow("no request") << QStringList() << QByteArray() << 2
                                << QStringLiteral("Demande invalide : aucune demande");
    QTest::newRow("not JSON") << QStringList() << QByteArray("open-files --title Photos") << 2
                              << QStringLiteral("Demande invalide : demande illisible");
    QTest::newRow("no mode") << QStringList() << QByteArray(R"({"title":"Photos"})") << 2
                             << QStringLiteral(
                                    "Demande invalide : aucun mode (open-files, save-as ou print)");
    QTest::newRow("unknown mode") << QStringList() << QByteArray(R"({"mode":"scan"})") << 2
                                  << QStringLiteral("Demande invalide : mode inconnu : scan");
    QTest::newRow("print without document") << QStringList() << QByteArray(R"({"mode":"print"})") << 2
                                            << QStringLiteral("Demande invalide : pdf manque");
    QTest::newRow("file dialog without title")
        << QStringList() << QByteArray(R"({"mode":"open-files","multiple":true})") << 2
        << QStringLiteral("Demande invalide : title manque");
    // The old command line is refused rather than half read by the platform.
    QTest::newRow("arguments") << QStringList{"open-files", "--title", "Photos"}
                               << QByteArray(R"({"mode":"open-files","title":"Photos"})") << 2
                               << QStringLiteral(
                                      "Demande invalide : la demande se lit sur l'entrée standard, "
                                      "pas en arguments");
    // 2 << 20 is 2,097,152 bytes of spaces. That is not JSON either, so the expected error also
    // shows that the length is checked before the content is parsed.
    QTest::newRow("oversized request") << QStringList() << QByteArray(2 << 20, ' ') << 2
                                       << QStringLiteral("Demande invalide : demande trop longue");
    // The error names the file without its folder: /nulle/part/reçu 12.pdf is reported as reçu
    // 12.pdf.
    QTest::newRow("missing document")
        << QStringList() << QByteArray(R"({"mode":"print","pdf":"/nulle/part/reçu 12.pdf","job":"Reçu"})")
        << 1 << QStringLiteral("Document à imprimer introuvable : reçu 12.pdf");
}

void TestDialogs::refusesWhatItCannotShow() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, request);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program start on a machine without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    // DIALOGS_PROGRAM has to be defined by the build as a string literal.
    program.start(QStringLiteral(DIALOGS_PROGRAM), arguments);
    program.write(request);
    // Closing the channel gives the program the end of its input; without it, a program reading to
    // the end would keep waiting. What was written before is still delivered.
    program.closeWriteChannel();
    QVERIFY(program.waitForFinished(deadline(60000)));
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    // One JSON object on one line, nothing else.
    const QByteArray out = program.readAllStandardOutput();
    QCOMPARE(out.count('\n'), 1);
    const QJsonObject answer = QJsonDocument::fromJson(out).object();
    // Output that is not a JSON object gives an empty object here, and so fails on the missing
    // key.
    QCOMPARE(answer.keys(), QStringList{QStringLiteral("error")});
    QCOMPARE(answer.value(QStringLiteral("error")).toString(), error);
}

// The test itself shows nothing; only the child process needs a GUI platform.
QTEST_GUILESS_MAIN(TestDialogs)
#include "tst_host_dialogs.moc"
