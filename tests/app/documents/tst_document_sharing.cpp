/*
 * Checks what leaves the app when a document is shared. One test renders a QR code on screen and
 * reads it back from a grab of the window; the others write a PDF through DocumentFolder, share it
 * by the sheet's buttons or by mail, and look at what arrived on the clipboard, at the fake
 * launcher or at a fake mail program. Results that come from another process or from the event
 * loop are waited for with QTRY macros. After each test function or data row, cleanup() empties
 * the plugin registry and removes the document folder.
 */
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "core/platform/plugin_registry.h"
#include "core/services/documents/document_folder.h"
#include "core/services/documents/documents.h"
#include "fake_launcher.h"
#include "kit_view.h"
#include "qr_reader.h"

namespace {
// Puts a stand-in "xdg-email" first on PATH that writes each argument it
// got on a line of its own.
class FakeMailer {
  public:
    // The old PATH is kept before the temporary folder goes in front of it. The destructor's body
    // puts it back before m_dir is destroyed, so PATH never names a deleted folder.
    FakeMailer() : m_path(qEnvironmentVariable("PATH")) {
        QFile script(m_dir.filePath(QStringLiteral("xdg-email")));
        script.open(QIODevice::WriteOnly);
        // "$0" is the path the script was found under, so "$0.args" lands beside it, where
        // argumentsFile() looks. Quoting "$@" keeps an argument with spaces on one line.
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", (m_dir.path() + u':' + m_path).toLocal8Bit());
    }
    ~FakeMailer() { qputenv("PATH", m_path.toLocal8Bit()); }
    QString argumentsFile() const { return m_dir.filePath(QStringLiteral("xdg-email.args")); }
    QString folder() const { return m_dir.path(); }

  private:
    QTemporaryDir m_dir;
    QString m_path;
};

QStringList readLines(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // The script ends each argument with a newline, so "a\nb\n" splits into "a", "b" and an empty
    // entry, which is dropped here.
    lines.removeLast();
    return lines;
}
} // namespace

class TestDocumentSharing : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        KitView::prepareProcess();
    }
    void cleanup() {
        PluginRegistry::instance().clear();
        DocumentFolder::instance().remove();
    }

    void screenQrCodeScansAsItsText_data();
    void screenQrCodeScansAsItsText();

    void shareSheetCopiesAndOpensTheFile();
    void mailGetsTheFileAsOneArgument();
};

void TestDocumentSharing::screenQrCodeScansAsItsText_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("booking link") << QStringLiteral("https://zelka.ci/r/AbC123");
    QTest::newRow("address delimiters") << QStringLiteral("https://zelka.ci/a b/c?d=1&e=2#fin");
    // Decoding on the way would turn "%25" into "%" and "%41" into "A"; both must scan exactly as
    // typed.
    QTest::newRow("encoded percent stays") << QStringLiteral("100%25 réel %41");
    QTest::newRow("accents and emoji") << QStringLiteral("Réservez l'été 👉 ok");
}

void TestDocumentSharing::screenQrCodeScansAsItsText() {
    QFETCH(QString, text);
    KitView kit(
        "Rectangle { color: 'white'; QrImage { objectName: 'qr'; anchors.centerIn: parent; size: 300 } }");
    QVERIFY2(kit.load(), qPrintable(kit.errors()));
    QQuickItem *qr = kit.item(QStringLiteral("qr"));
    QVERIFY2(qr, "no item qr");
    qr->setProperty("text", text);
    QTRY_COMPARE(qr->property("status").toInt(), 1); // Image.Ready
    const ReadQr read = readQr(kit.view().grabWindow());
    QVERIFY(read.found);
    QCOMPARE(read.text, text);
}

void TestDocumentSharing::shareSheetCopiesAndOpensTheFile() {
    FakeLauncher *launcher = FakeLauncher::install(FakeLauncher::Answer::Opened);
    const QString path =
        DocumentFolder::instance().write(QStringLiteral("reservation_notre espace.pdf"), "%PDF");
    KitView kit("Item { ShareSheet { objectName: 'share' } }");
    QVERIFY2(kit.load(), qPrintable(kit.errors()));
    QObject *sheet = kit.object(QStringLiteral("share"));
    QMetaObject::invokeMethod(sheet, "openFor", Q_ARG(QVariant, path), Q_ARG(QVariant, QVariant()));
    QVERIFY(kit.waitOpened(QStringLiteral("share")));
    QCOMPARE(kit.read(QStringLiteral("shareFileName"), "text").toString(),
             QStringLiteral("reservation_notre espace.pdf"));
    QVERIFY(kit.found(QStringLiteral("share_save"))->isVisible());
    QCOMPARE(kit.found(QStringLiteral("share_email"))->isVisible(), Documents::instance()->canEmail());

    kit.click(QStringLiteral("share_copy"));
    QVERIFY(kit.waitOpened(QStringLiteral("share"), false));
    QCOMPARE(QGuiApplication::clipboard()->text(), QUrl::fromLocalFile(path).toString());

    QMetaObject::invokeMethod(sheet, "openFor", Q_ARG(QVariant, path), Q_ARG(QVariant, QVariant()));
    QVERIFY(kit.waitOpened(QStringLiteral("share")));
    QSignalSpy opened(Documents::instance(), &Documents::opened);
    kit.click(QStringLiteral("share_open"));
    QTRY_COMPARE(opened.size(), 1);
    QCOMPARE(opened.first().at(1).toBool(), true);
    QCOMPARE(launcher->opened.size(), 1);
    // Everything after the first space of the launcher's record is the address. toLocalFile()
    // turns its "%20" back into the space of the file name, so it can be compared with the path.
    QCOMPARE(QUrl(launcher->opened.first().section(u' ', 1)).toLocalFile(), path);
}

void TestDocumentSharing::mailGetsTheFileAsOneArgument() {
    FakeMailer mailer;
    QVERIFY(Documents::instance()->canEmail());
    // A name a shell would have cut up or run.
    const QString path =
        DocumentFolder::instance().write(QStringLiteral("devis \"Koné\" $(touch pris) ; rm.pdf"), "%PDF");
    QVERIFY(Documents::instance()->email(path, QStringLiteral("Devis n° 12 & options")));
    QTRY_VERIFY(QFile::exists(mailer.argumentsFile()));
    // The script runs in its own process and its file can exist before all lines are in it, so the
    // whole list is retried until it holds exactly these four arguments.
    QTRY_COMPARE(readLines(mailer.argumentsFile()),
                 (QStringList{QStringLiteral("--subject"), QStringLiteral("Devis n° 12 & options"),
                              QStringLiteral("--attach"), path}));
    QVERIFY(!QFile::exists(QDir(mailer.folder()).filePath(QStringLiteral("pris"))));
    QVERIFY(!QFile::exists(QDir::current().filePath(QStringLiteral("pris"))));
}

QTEST_MAIN(TestDocumentSharing)
#include "tst_document_sharing.moc"
