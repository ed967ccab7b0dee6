/*
 * Runs DocumentJob through generation, printing, sharing and the WhatsApp link, with a counting
 * lambda as generator and a callback as printer. A job has to be started and waited for before it
 * can print or share, since both work on the bytes it produced; the WhatsApp message needs
 * neither. Failures are observed as Shell's snackRequested signal, so a spy is placed on the shell
 * before the action whose message is checked. The printer callback and the plugin registry outlive
 * a single test, so cleanup resets both.
 */
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <atomic>

#include "core/platform/plugin_registry.h"
#include "core/services/documents/document_error.h"
#include "core/services/documents/document_folder.h"
#include "core/services/documents/document_job.h"
#include "core/shell.h"
#include "fake_launcher.h"

// A document on its way out: generated once, then shared, printed or sent
// to WhatsApp; every failure of an action told on the screen it belongs to
// (however long after its sheet went), and nothing told once that screen
// has gone.
class TestDocumentExport : public QObject {
    Q_OBJECT

    // Counted on the worker that generates.
    std::atomic<int> generated = 0;

    // An empty pdf picks the failing path: the generator throws instead of returning bytes. The
    // lambda holds its own copy of pdf but reaches the counter through this.
    DocumentJob *job(QObject *screen, const QByteArray &pdf = QByteArray("%PDF-1.4 fake")) {
        return new DocumentJob(
            [this, pdf] {
                // Incremented before the throw, so a failed generation counts as a run too.
                ++generated;
                if (pdf.isEmpty())
                    throw DocumentError(QStringLiteral("« client » n'est pas un objet"));
                return pdf;
            },
            screen);
    }

    // Generation runs off the UI thread: its end comes back through the
    // event loop.
    static void startAndWait(DocumentJob *job) {
        job->start();
        // Loading ends on failure as well as on success, so callers still have to check ready().
        // By default a timeout leaves only this helper, not the test that called it.
        QTRY_VERIFY(!job->loading());
    }

    // Argument 0 of the signal is the message text. Returning the whole list lets one comparison
    // check the wording, the order and the number of messages.
    static QStringList snacks(const QSignalSpy &spy) {
        QStringList texts;
        for (const QList<QVariant> &call : spy)
            texts.append(call.at(0).toString());
        return texts;
    }

  private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // One test object serves all the tests, so the count would otherwise carry over from one to
    // the next.
    void init() { generated = 0; }
    void cleanup() {
        // The callbacks capture locals of their test by reference, so none may stay installed once
        // that test has returned.
        DocumentJob::setPrinter({});
        PluginRegistry::instance().clear();
    }

    void generatesOnceAndKeepsItsFailure() {
        QObject screen;
        DocumentJob *good = job(&screen);
        // A job reports loading even before start(), so waiting for loading to end cannot succeed
        // on a job nobody started.
        QVERIFY(good->loading());
        good->start();
        // The second start must be absorbed: the count below stays at 1 rather than reaching 2.
        good->start();
        QTRY_VERIFY(!good->loading());
        QCOMPARE(generated, 1);
        QVERIFY(good->ready());

        // Empty bytes make the generator throw; the text of its DocumentError has to come out
        // unchanged in error().
        DocumentJob *bad = job(&screen, QByteArray());
        startAndWait(bad);
        QVERIFY(!bad->ready());
        QCOMPARE(bad->error(), QStringLiteral("« client » n'est pas un objet"));
        // Nothing to print or share: the printer is never asked.
        int printed = 0;
        DocumentJob::setPrinter([&](const QByteArray &, const QString &) { return ++printed > 0; });
        bad->print();
        bad->share(QStringLiteral("x.pdf"), QString());
        // A late call would arrive through the event loop, so a count of zero means something only
        // after the loop has run for a while.
        QTest::qWait(20);
        QCOMPARE(printed, 0);
    }

    void printsTheBytesAndTellsItsFailures() {
        QObject screen;
        DocumentJob *document = job(&screen);
        startAndWait(document);
        QByteArray received;
        QString jobName;
        // The arguments are copied before the throw, so they can be checked although printing
        // fails. The return type is spelled out because a lambda that only throws would be deduced
        // as void.
        DocumentJob::setPrinter([&](const QByteArray &pdf, const QString &name) -> bool {
            received = pdf;
            jobName = name;
            throw DocumentError(QStringLiteral("Imprimante hors ligne"));
        });
        QSignalSpy spy(Shell::instance(), &Shell::snackRequested);
        document->print(QStringLiteral("Document"));
        QTRY_COMPARE(snacks(spy), QStringList{QStringLiteral("Erreur impression : Imprimante hors ligne")});
        // Argument 2 is the error flag of the message.
        QCOMPARE(spy.at(0).at(2).toBool(), true);
        QCOMPARE(received, QByteArray("%PDF-1.4 fake"));
        QCOMPARE(jobName, QStringLiteral("Document"));
    }

    void aPrintEndingAfterItsScreenWentTellsNothing() {
        // On the heap, so that the printer callback can delete it halfway through the print.
        auto *screen = new QObject;
        DocumentJob *document = job(screen);
        startAndWait(document);
        DocumentJob::setPrinter([&](const QByteArray &, const QString &) -> bool {
            // The user leaves the screen while the dialog is open.
            delete screen;
            throw DocumentError(QStringLiteral("Imprimante hors ligne"));
        });
        QSignalSpy spy(Shell::instance(), &Shell::snackRequested);
        document->print();
        // There is no signal to wait for when nothing should happen; the fixed delay gives a stray
        // message time to show up.
        QTest::qWait(50);
        QCOMPARE(spy.count(), 0);
    }

    void sharesAFileOfASafeNameAndTellsWhenItCannot() {
        QObject screen;
        DocumentJob *document = job(&screen);
        startAndWait(document);
        QSignalSpy ready(document, &DocumentJob::shareReady);
        document->share(QStringLiteral("contrat_../../vuz-1.pdf"), QStringLiteral("Zelka Ridad — Contrat"));
        QTRY_COMPARE(ready.count(), 1);
        const QString path = ready.at(0).at(0).toString();
        // The parent steps in the requested name must not lead out of the document folder,
        // wherever the cleaned name ends up.
        QVERIFY2(DocumentFolder::instance().contains(path), qPrintable(path));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("%PDF-1.4 fake"));
        QCOMPARE(ready.at(0).at(1).toString(), QStringLiteral("Zelka Ridad — Contrat"));

        // A folder of that name stands in the way of the file.
        const QString blocked = QStringLiteral("facture_vuz-2.pdf");
        // The inner folder keeps the obstacle non-empty, so a plain rmdir could not clear the way
        // for the file either.
        QVERIFY(QDir(DocumentFolder::instance().path()).mkpath(blocked + QStringLiteral("/inside")));
        QSignalSpy spy(Shell::instance(), &Shell::snackRequested);
        document->share(blocked, QString());
        QTRY_COMPARE(spy.count(), 1);
        QVERIFY2(spy.at(0).at(0).toString().startsWith(QStringLiteral("Erreur partage : ")),
                 qPrintable(spy.at(0).at(0).toString()));
        // Still the one signal from the first share: a failed share reports its error and
        // announces no file.
        QCOMPARE(ready.count(), 1);
    }

    void whatsAppCarriesTheSummaryOrSaysItIsMissing_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("told");
        // The enum travels as an int and is cast back in the test.
        QTest::newRow("opened") << int(FakeLauncher::Answer::Opened) << QStringList();
        QTest::newRow("nothing to open it")
            << int(FakeLauncher::Answer::NothingOpened)
            << QStringList{QStringLiteral("WhatsApp non disponible sur cet appareil")};
    }

    void whatsAppCarriesTheSummaryOrSaysItIsMissing() {
        QFETCH(int, answer);
        QFETCH(QStringList, told);
        FakeLauncher *launcher = FakeLauncher::install(FakeLauncher::Answer(answer));
        QObject screen;
        DocumentJob *document = job(&screen);
        QSignalSpy spy(Shell::instance(), &Shell::snackRequested);
        // No PDF needed: the summary goes from the map alone.
        document->whatsApp(QStringLiteral("Bonjour Awa,\nRéférence : VUZ-1"));
        QTRY_COMPARE(launcher->opened.size(), 1);
        // Only the end is compared because the launcher's record puts a word before the address.
        // The comma becomes %2C, the line break %0A, and é its two UTF-8 bytes %C3%A9.
        QVERIFY2(launcher->opened.first().endsWith(
                     QStringLiteral("https://wa.me/?text=Bonjour%20Awa%2C%0AR%C3%A9f%C3%A9rence%20%3A%20VUZ-1")),
                 qPrintable(launcher->opened.first()));
        // Needed for the row that expects silence: a message sent after the launch would otherwise
        // be missed.
        QTest::qWait(20);
        QCOMPARE(snacks(spy), told);
        QCOMPARE(generated, 0);
    }
};

QTEST_MAIN(TestDocumentExport)
#include "tst_document_export.moc"
