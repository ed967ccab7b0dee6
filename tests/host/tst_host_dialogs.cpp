#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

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
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");

    QTest::newRow("no mode") << QStringList() << 2
                             << QStringLiteral("Arguments invalides : aucun mode (open-files, save-as ou print)");
    QTest::newRow("unknown mode") << QStringList{"scan"} << 2 << QStringLiteral("Arguments invalides : mode inconnu : scan");
    QTest::newRow("two modes") << QStringList{"print", "save-as", "--pdf", "a.pdf"} << 2
                               << QStringLiteral("Arguments invalides : un seul mode à la fois");
    QTest::newRow("print without document") << QStringList{"print"} << 2
                                            << QStringLiteral("Arguments invalides : --pdf manque");
    QTest::newRow("file dialog without title") << QStringList{"open-files", "--multiple"} << 2
                                               << QStringLiteral("Arguments invalides : --title manque");
    QTest::newRow("missing document") << QStringList{"print", "--pdf", "/nulle/part/reçu 12.pdf", "--job", "Reçu"} << 1
                                      << QStringLiteral("Document à imprimer introuvable : reçu 12.pdf");
}

void TestDialogs::refusesWhatItCannotShow() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(DIALOGS_PROGRAM), arguments);
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    // One JSON object on one line, nothing else.
    const QByteArray out = program.readAllStandardOutput();
    QCOMPARE(out.count('\n'), 1);
    const QJsonObject answer = QJsonDocument::fromJson(out).object();
    QCOMPARE(answer.keys(), QStringList{QStringLiteral("error")});
    QCOMPARE(answer.value(QStringLiteral("error")).toString(), error);
}

QTEST_GUILESS_MAIN(TestDialogs)
#include "tst_host_dialogs.moc"
