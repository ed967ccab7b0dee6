/*
 * Checks the exchange between the app and its separate dialog process: one JSON request in, one
 * JSON answer or an exit status out. A test writes a shell script with useProgram, which points an
 * environment variable at it, then waits for a DialogProgram or DocumentPrinter call. It compares
 * what the call returned, or what the script left in the temporary directory for arguments() and
 * request() to read. That variable and that directory are shared by all the tests, so cleanup
 * resets them after each one.
 */
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <QCoro/QCoroTask>

#include "core/platform/dialog_program.h"
#include "core/services/documents/document_error.h"
#include "core/services/documents/document_folder.h"
#include "core/services/documents/document_printer.h"

namespace {
// What printing threw, awaited in full (QCoro::waitFor does not carry
// exceptions).
QCoro::Task<QString> printingFailure(QByteArray pdf) {
    // The exception is caught inside the coroutine and turned into a plain value that waitFor can
    // return. An empty string means that no DocumentError was thrown, whatever print returned.
    try {
        co_await DocumentPrinter::print(pdf, QStringLiteral("Reçu"));
    } catch (const DocumentError &failure) {
        co_return failure.message;
    }
    co_return QString();
}
} // namespace

// The client of the dialog program, against a stand-in program (a shell
// script named by ZELKA_DIALOGS_PROGRAM) that writes down its arguments and
// the request it read on its standard input, and answers as a row says.
class TestDialogProgram : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanup();

    void answersBecomeChosenPathsOrErrors_data();
    void answersBecomeChosenPathsOrErrors();
    void requestCarriesTheDialog_data();
    void requestCarriesTheDialog();
    void dialogStaysAboveTheAppWindow();
    void oneDialogAtATime();
    void programThatCannotStartIsUnavailable();
    void printingHandsThePdfThroughThePrivateFolder();
    void printingFailuresAreDocumentErrors_data();
    void printingFailuresAreDocumentErrors();

  private:
    // Installs a stand-in whose run ends with `body` (shell).
    void useProgram(const QString &body);
    QStringList arguments() const;
    QJsonObject request() const;

    // Holds the script and the files it writes beside itself; removed with the test object.
    QTemporaryDir m_dir;
};

void TestDialogProgram::initTestCase() {
    // Moves the standard writable locations to test ones, so that nothing here touches the user's
    // own files.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    // Qt Test calls cleanup after each test, not before the first, so the variable is given its
    // harmless value here.
    cleanup();
}

void TestDialogProgram::cleanup() {
    // Never the real program: its dialog would wait for a user.
    qputenv(DialogProgram::kProgramVariable, m_dir.filePath(QStringLiteral("absent")).toUtf8());
    // A request left by an earlier test would otherwise pass for this one's if the program never
    // ran. The script itself may stay, since the variable no longer names it.
    QFile::remove(m_dir.filePath(QStringLiteral("arguments")));
    QFile::remove(m_dir.filePath(QStringLiteral("request")));
}

void TestDialogProgram::useProgram(const QString &body) {
    const QString path = m_dir.filePath(QStringLiteral("zelka-dialogs"));
    QFile script(path);
    QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The script finds its directory from its own path, and `body` can use the same $here. With no
    // arguments printf still writes one empty line. cat returns only at the end of the input, so
    // the body answers after the whole request has been received.
    script.write("#!/bin/sh\nhere=$(dirname \"$0\")\nprintf '%s\\n' \"$@\" > \"$here/arguments\"\n"
                 "cat > \"$here/request\"\n");
    script.write(body.toUtf8() + '\n');
    // Closed before it is run: this flushes the text, and Linux refuses to execute a file still
    // open for writing.
    script.close();
    QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    qputenv(DialogProgram::kProgramVariable, path.toUtf8());
}

QStringList TestDialogProgram::arguments() const {
    QFile file(m_dir.filePath(QStringLiteral("arguments")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Empty parts are skipped because a run without arguments leaves a lone newline, which has to
    // read as an empty list.
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QJsonObject TestDialogProgram::request() const {
    QFile file(m_dir.filePath(QStringLiteral("request")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

void TestDialogProgram::answersBecomeChosenPathsOrErrors_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("error");

    // Two different failures: `broken` is a run that ended badly without an answer, `unreadable` a
    // normal end whose output is not the expected answer.
    const QString broken = QStringLiteral("La fenêtre de dialogue s'est arrêtée sur une erreur");
    const QString unreadable = QStringLiteral("Réponse illisible de la fenêtre de dialogue");
    // Cancelling is not an error: both the paths and the error are empty.
    QTest::newRow("cancelled") << R"(echo '{"paths":[]}')" << QStringList() << QString();
    QTest::newRow("one path") << R"(echo '{"paths":["/home/awa/reçu 1.png"]}')"
                              << QStringList{QStringLiteral("/home/awa/reçu 1.png")} << QString();
    QTest::newRow("several paths") << R"(echo '{"paths":["/a.png","/b.jpg"]}')"
                                   << QStringList{QStringLiteral("/a.png"), QStringLiteral("/b.jpg")} << QString();
    // The message in the answer wins over the exit status: status 1 alone would give `broken`, as
    // "exit 3" does below.
    QTest::newRow("error answer") << R"(echo '{"error":"Dossier illisible"}'; exit 1)" << QStringList()
                                  << QStringLiteral("Dossier illisible");
    QTest::newRow("garbage") << "echo 'Segmentation fault (core dumped)'" << QStringList() << unreadable;
    // Valid JSON is not enough: without the key that this dialog answers with, it is refused like
    // garbage.
    QTest::newRow("answer of another dialog") << R"(echo '{"printed":true}')" << QStringList() << unreadable;
    QTest::newRow("failure without answer") << "exit 3" << QStringList() << broken;
    QTest::newRow("crash") << "kill -SEGV $$" << QStringList() << broken;
    // An empty program tells the test to install none and name an absent file instead.
    QTest::newRow("missing program") << QString() << QStringList()
                                     << QStringLiteral("Sélection de fichiers indisponible");
}

void TestDialogProgram::answersBecomeChosenPathsOrErrors() {
    QFETCH(QString, program);
    QFETCH(QStringList, paths);
    QFETCH(QString, error);
    if (program.isEmpty())
        qputenv(DialogProgram::kProgramVariable, m_dir.filePath(QStringLiteral("absent")).toUtf8());
    else
        useProgram(program);
    // Known before any dialog is asked for. The call below is made even when this is false, and
    // has to end with an error rather than wait.
    QCOMPARE(DialogProgram::available(), !program.isEmpty());

    const DialogProgram::Chosen chosen =
        QCoro::waitFor(DialogProgram::openFiles(QStringLiteral("Photos"), {}, true));
    QCOMPARE(chosen.error, error);
    QCOMPARE(chosen.paths, paths);
}

void TestDialogProgram::requestCarriesTheDialog_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("expected");

    // A title an X11 platform would take as its own option ("-title") and
    // a path that reads like one stay inside the request.
    QTest::newRow("one file")
        << "open one"
        << R"j({"mode":"open-files","title":"-title","filters":["Images (*.png *.jpg)"]})j";
    // "multiple" is present only when several files may be chosen, and "filters" only when there
    // are some; compare the row above.
    QTest::newRow("several files") << "open several"
                                   << R"({"mode":"open-files","title":"Photos","multiple":true})";
    // The second literal needs the delimiter j: the text contains )" after *.pdf, which would end
    // a plain raw string.
    QTest::newRow("save as") << "save"
                             << R"({"mode":"save-as","title":"Enregistrer sous…",)"
                                R"j("path":"/home/awa/--display reçu 1.pdf","filter":"PDF (*.pdf)"})j";
    QTest::newRow("print on A4") << "print A4"
                                 << R"({"mode":"print","pdf":"/tmp/x.pdf","job":"Reçu 12","paper":"A4"})";
    // A default QPageSize is not valid, and the request then has no "paper" at all.
    QTest::newRow("print on the printer's paper")
        << "print"
        << R"({"mode":"print","pdf":"/tmp/x.pdf","job":"Document"})";
}

void TestDialogProgram::requestCarriesTheDialog() {
    QFETCH(QString, dialog);
    QFETCH(QString, expected);
    // The answer plays no part here: the results are dropped, and waiting only makes sure that the
    // request has been written.
    useProgram(QStringLiteral("echo '{}'"));
    if (dialog == u"open one")
        QCoro::waitFor(DialogProgram::openFiles(QStringLiteral("-title"),
                                                {QStringLiteral("Images (*.png *.jpg)")}, false));
    else if (dialog == u"open several")
        QCoro::waitFor(DialogProgram::openFiles(QStringLiteral("Photos"), {}, true));
    else if (dialog == u"save")
        QCoro::waitFor(DialogProgram::saveAs(QStringLiteral("/home/awa/--display reçu 1.pdf"),
                                             QStringLiteral("PDF (*.pdf)")));
    else
        QCoro::waitFor(DialogProgram::print(QStringLiteral("/tmp/x.pdf"),
                                            dialog == u"print A4" ? QStringLiteral("Reçu 12") : QStringLiteral("Document"),
                                            dialog == u"print A4" ? QPageSize(QPageSize::A4) : QPageSize()));
    // Nothing on the command line a window system could read.
    QCOMPARE(arguments(), QStringList());
    // Compared as objects, so the order of keys is free but an extra or absent key fails. No
    // window is shown in this test, hence no "parentWindow" in the expected requests.
    QCOMPARE(request(), QJsonDocument::fromJson(expected.toUtf8()).object());
}

void TestDialogProgram::dialogStaysAboveTheAppWindow() {
    // Saving is answered with a single "path"; an empty one is a cancelled dialog and gives no
    // path, not a list holding an empty string.
    useProgram(R"(echo '{"path":""}')");
    QWindow window;
    window.show();
    // The window has to be on screen before the dialog is asked for, as the request names it by
    // its native id, written as a decimal string.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const DialogProgram::Chosen chosen = QCoro::waitFor(DialogProgram::saveAs(QStringLiteral("/tmp/a.pdf"), {}));
    QCOMPARE(chosen.error, QString());
    QVERIFY(chosen.paths.isEmpty());
    QCOMPARE(request().value(QStringLiteral("parentWindow")).toString(), QString::number(window.winId()));
}

// The app stays usable while a dialog is open; a second one asked for then
// is refused rather than stacked over the first.
void TestDialogProgram::oneDialogAtATime() {
    useProgram(R"(echo '{"paths":["/a.png"]}')");
    // A QCoro task starts running when it is called, so the first dialog is already under way,
    // though not awaited, when the second is asked for.
    QCoro::Task<DialogProgram::Chosen> first = DialogProgram::openFiles(QStringLiteral("Photos"), {}, false);
    const DialogProgram::Chosen second = QCoro::waitFor(DialogProgram::saveAs(QStringLiteral("/tmp/a.pdf"), {}));
    QCOMPARE(second.error, QStringLiteral("Une fenêtre de dialogue est déjà ouverte"));
    // The refusal left the first dialog alone: it still gives its own path, and awaiting it lets
    // the next one open.
    QCOMPARE(QCoro::waitFor(first).paths, QStringList{QStringLiteral("/a.png")});
    // Once closed, the next one opens.
    QCOMPARE(QCoro::waitFor(DialogProgram::openFiles(QStringLiteral("Photos"), {}, false)).error, QString());
}

// A program that is there but cannot start (its interpreter is gone) ends
// without "finished": the dialog is unavailable, and the next one may open.
void TestDialogProgram::programThatCannotStartIsUnavailable() {
    // Creates the file with its execute permission, which rewriting the contents below keeps.
    useProgram(QString());
    QFile script(m_dir.filePath(QStringLiteral("zelka-dialogs")));
    QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    script.write("#!/nonexistent/interpreter\n");
    script.close();
    QVERIFY(DialogProgram::available());
    // Tried twice: had the failed start left a dialog counted as open, the second attempt would
    // report one already open instead of this message.
    for (int attempt = 0; attempt < 2; ++attempt)
        QCOMPARE(QCoro::waitFor(DialogProgram::openFiles(QStringLiteral("Photos"), {}, false)).error,
                 QStringLiteral("Sélection de fichiers indisponible"));
}

void TestDialogProgram::printingHandsThePdfThroughThePrivateFolder() {
    // The stand-in keeps a copy of what it was given, and where it was.
    useProgram(R"sh(pdf=$(sed 's/.*"pdf":"\([^"]*\)".*/\1/' "$here/request")
echo "$pdf" > "$here/pdf-path"; cp "$pdf" "$here/received.pdf"; echo '{"printed":true}')sh");
    const QByteArray pdf("%PDF-1.4 reçu");
    QVERIFY(QCoro::waitFor(DocumentPrinter::print(pdf, QStringLiteral("Reçu 12"))));

    QFile received(m_dir.filePath(QStringLiteral("received.pdf")));
    QVERIFY(received.open(QIODevice::ReadOnly));
    QCOMPARE(received.readAll(), pdf);
    QFile pathFile(m_dir.filePath(QStringLiteral("pdf-path")));
    QVERIFY(pathFile.open(QIODevice::ReadOnly));
    // trimmed() drops the newline that echo added to the path.
    const QString handed = QString::fromUtf8(pathFile.readAll()).trimmed();
    QCOMPARE(QFileInfo(handed).absolutePath(), QDir(DocumentFolder::instance().path()).absolutePath());
    // Gone once printed: nothing of the document stays behind.
    QVERIFY(!QFile::exists(handed));
}

void TestDialogProgram::printingFailuresAreDocumentErrors_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("error");

    QTest::newRow("unreadable document") << R"(echo '{"error":"Le document à imprimer est illisible"}'; exit 1)"
                                         << QStringLiteral("Le document à imprimer est illisible");
    // The same absent program as for choosing files, but printing has its own message.
    QTest::newRow("missing program") << QString() << QStringLiteral("L'impression n'est pas disponible ici");
}

void TestDialogProgram::printingFailuresAreDocumentErrors() {
    QFETCH(QString, program);
    QFETCH(QString, error);
    if (program.isEmpty())
        qputenv(DialogProgram::kProgramVariable, m_dir.filePath(QStringLiteral("absent")).toUtf8());
    else
        useProgram(program);
    // Both rows expect a message, so a print that threw no DocumentError would give an empty
    // string and fail here.
    QCOMPARE(QCoro::waitFor(printingFailure("%PDF-1.4")), error);
}

// A QWindow needs a GUI application, which this macro creates when Qt Gui is linked.
QTEST_MAIN(TestDialogProgram)
#include "tst_dialog_program.moc"
