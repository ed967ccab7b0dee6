/*
 * Runs the separate dialog program once per data row and talks to it through its pipes: one JSON
 * request on standard input, one JSON answer on standard output. The window is found from outside
 * by its title and sent Escape, after which the program must exit with code 0 and give the row's
 * cancelled answer. The rows share only the temporary directory, which is checked before any row
 * is built.
 */
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "x11_session.h"

// The dialog program on a real X server, under Qt's X11 platform, as the
// app starts it: each kind of dialog opens with its title whole (X11 takes
// "-title" and "-display" from a command line as options of its own), takes
// the keyboard, and Escape cancels it.
class TestX11Dialogs : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void eachDialogOpensAndEscapeCancelsIt_data();
    void eachDialogOpensAndEscapeCancelsIt();

  private:
    QTemporaryDir m_dir;
};

void TestX11Dialogs::initTestCase() {
    QString why;
    QVERIFY2(X11Session::active(&why), qPrintable(why));
    QVERIFY(m_dir.isValid());
}

void TestX11Dialogs::eachDialogOpensAndEscapeCancelsIt_data() {
    QTest::addColumn<QJsonObject>("request");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QJsonObject>("cancelled");

    // The name starts like an option and holds a space and a non-ASCII letter; it reaches the
    // program inside the JSON, not as an argument.
    const QString pdf = m_dir.filePath(QStringLiteral("-display reçu.pdf"));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n");
    file.close();

    QTest::newRow("open one image") << QJsonObject{{"mode", "open-files"},
                                                   {"title", "Ouvrir une image"},
                                                   {"filters", QJsonArray{"Images (*.png *.jpg)"}}}
                                    << QStringLiteral("Ouvrir une image")
                                    << QJsonObject{{"paths", QJsonArray()}};
    // A title that is an X11 option, and that option's value after it.
    QTest::newRow("title an X11 option")
        << QJsonObject{{"mode", "open-files"}, {"title", "-title"}, {"multiple", true}}
        << QStringLiteral("-title") << QJsonObject{{"paths", QJsonArray()}};
    // A cancelled save answers with an empty string, where the open rows expect an empty array.
    // The suggested file is never created here.
    QTest::newRow("save as") << QJsonObject{{"mode", "save-as"},
                                            {"title", "Enregistrer sous…"},
                                            {"path", m_dir.filePath(QStringLiteral("--title reçu 12.pdf"))},
                                            {"filter", "PDF (*.pdf)"}}
                             << QStringLiteral("Enregistrer sous…") << QJsonObject{{"path", ""}};
    // This request carries no title, so "Imprimer" has to come from the program itself.
    QTest::newRow("print") << QJsonObject{{"mode", "print"},
                                          {"pdf", pdf},
                                          {"job", "Reçu 12"},
                                          {"paper", "A4"}}
                           << QStringLiteral("Imprimer") << QJsonObject{{"printed", false}};
}

void TestX11Dialogs::eachDialogOpensAndEscapeCancelsIt() {
    QFETCH(QJsonObject, request);
    QFETCH(QString, title);
    QFETCH(QJsonObject, cancelled);

    QProcess program;
    // Errors go straight to the test's own error stream, which keeps standard output for the JSON
    // answer alone.
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(DIALOGS_PROGRAM), QStringList());
    program.write(QJsonDocument(request).toJson(QJsonDocument::Compact));
    // Pending data is still written before the channel closes, so the program sees the whole
    // request and then end of input.
    program.closeWriteChannel();

    const QString window = X11Session::waitForWindow(title, 60000, &program);
    if (window.isEmpty()) {
        program.kill();
        // The exit code and last output used in the message are settled only once the process has
        // ended.
        program.waitForFinished(deadline(30000));
        QFAIL(qPrintable(
            QStringLiteral("no window titled \"%1\" showed; the program ended with %2 and said: %3")
                .arg(title)
                .arg(program.exitCode())
                .arg(QString::fromUtf8(program.readAllStandardOutput()))));
    }
    QTest::qWait(500);
    // The row "save as" gives "x11-dialog-save-as".
    X11Session::shoot(QStringLiteral("x11-dialog-") +
                      QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    QVERIFY(X11Session::pressKeys(window, {QStringLiteral("Escape")}));
    QVERIFY2(program.waitForFinished(deadline(30000)), "Escape left the dialog open");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // Comparing parsed objects ignores spacing and key order. Output that is not JSON parses to an
    // empty object, which matches no row.
    QCOMPARE(QJsonDocument::fromJson(program.readAllStandardOutput()).object(), cancelled);
    QVERIFY(X11Session::windowsTitled(title).isEmpty());
}

QTEST_GUILESS_MAIN(TestX11Dialogs)
#include "tst_x11_dialogs.moc"
