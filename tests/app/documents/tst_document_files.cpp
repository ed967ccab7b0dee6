/*
 * Checks how a requested name becomes a single usable file name, and how DocumentFolder keeps what
 * it writes inside one private directory. The name rules are a table run through safeFileName; the
 * folder tests write through the DocumentFolder singleton and inspect the disk afterwards. That
 * singleton is shared state: its path stays the same until remove() is called, so cleanup removes
 * it to give each test a new folder. Test mode is switched on first, which keeps the files out of
 * the user's real cache.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "core/services/documents/document_error.h"
#include "core/services/documents/document_folder.h"
#include "core/services/documents/file_names.h"

class TestDocumentFiles : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Also runs after each row of the name table, where no folder was asked for, so remove() has
    // to cope with having nothing to delete.
    void cleanup() { DocumentFolder::instance().remove(); }

    void hostileNamesBecomeOneSafeFile_data();
    void hostileNamesBecomeOneSafeFile();

    void folderIsPrivateToTheUser();
    void writtenFilesStayInsideTheFolder();
    void onlyFilesInsideTheFolderAreRecognised();
    void removingTheFolderDeletesItsFiles();
};

void TestDocumentFiles::hostileNamesBecomeOneSafeFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << QStringLiteral("reservation_Salle des fêtes.pdf")
                           << QStringLiteral("reservation_Salle des fêtes.pdf");
    QTest::newRow("missing space name")
        << QStringLiteral("reservation_notre espace.pdf") << QStringLiteral("reservation_notre espace.pdf");
    // A separator is replaced, not treated as a path: no part of the name is lost and no subfolder
    // appears.
    QTest::newRow("slash in a space name")
        << QStringLiteral("reservation_Salle A/B.pdf") << QStringLiteral("reservation_Salle A_B.pdf");
    // The leading dots go, each slash becomes an underscore and the remaining pair of dots shrinks
    // to one: ../../etc/passwd gives _._etc_passwd.
    QTest::newRow("parent steps") << QStringLiteral("../../etc/passwd") << QStringLiteral("_._etc_passwd");
    QTest::newRow("backslash steps") << QStringLiteral("..\\..\\boot.ini") << QStringLiteral("_._boot.ini");
    QTest::newRow("absolute path") << QStringLiteral("/tmp/x.pdf") << QStringLiteral("_tmp_x.pdf");
    // When nothing usable is left of the name, the word document takes its place.
    QTest::newRow("dots only") << QStringLiteral("..") << QStringLiteral("document");
    // The extension survives on its own and only the missing stem is filled in.
    QTest::newRow("extension only") << QStringLiteral(".pdf") << QStringLiteral("document.pdf");
    QTest::newRow("empty") << QString() << QStringLiteral("document");
    QTest::newRow("blank") << QStringLiteral(" \t ") << QStringLiteral("document");
    // The line break turns into a space, while the characters 0x07 and 0 become one underscore
    // each, hence two before the extension.
    QTest::newRow("control characters")
        << QStringLiteral("facture\n2024") + QChar(0x07) + QChar(0) + QStringLiteral(".pdf")
        << QStringLiteral("facture 2024__.pdf");
    // U+202E makes the text after it display backwards, so this .exe would be shown as if it ended
    // in .pdf. Replacing the mark leaves the true extension visible.
    QTest::newRow("right-to-left override")
        << QStringLiteral("facture\u202Efdp.exe") << QStringLiteral("facture_fdp.exe");
    // Each forbidden character gets its own underscore: the run >|?* gives four.
    QTest::newRow("windows characters") << QStringLiteral("Devis: \"Mariage\" <Koné>|?*.pdf")
                                        << QStringLiteral("Devis_ _Mariage_ _Koné____.pdf");
    // Windows reserves CON whatever extension follows, so an underscore is put in front.
    QTest::newRow("device name") << QStringLiteral("CON.pdf") << QStringLiteral("_CON.pdf");
    // Case does not matter, and the part before the first dot decides, not the part before the
    // last one.
    QTest::newRow("device name, two extensions")
        << QStringLiteral("com1.tar.gz") << QStringLiteral("_com1.tar.gz");
    // Only the whole word is reserved; a longer word that begins with it stays as it is.
    QTest::newRow("device-like word") << QStringLiteral("console.pdf") << QStringLiteral("console.pdf");
    QTest::newRow("accents and emoji kept") << QStringLiteral("Réservation — Café d'Été 🎉.pdf")
                                            << QStringLiteral("Réservation — Café d'Été 🎉.pdf");
    // An e followed by U+0301 is joined into the single letter é, so both spellings give the same
    // file name.
    QTest::newRow("decomposed accent joined")
        << QStringLiteral("Cafe\u0301.pdf") << QStringLiteral("Café.pdf");
    QTest::newRow("trailing dots and spaces")
        << QStringLiteral("devis. . .pdf") << QStringLiteral("devis.pdf");
    QTest::newRow("runs of spaces") << QStringLiteral("notre    espace.pdf")
                                    << QStringLiteral("notre espace.pdf");
    // With nothing before the dot, bashrc is taken for an extension and the stem is filled in as
    // for .pdf, so the file is not hidden.
    QTest::newRow("hidden file") << QStringLiteral(".bashrc") << QStringLiteral("document.bashrc");
    // The limit counts UTF-8 bytes, and é takes two: 73 × 2 + 4 for .pdf is 150, while a 74th
    // letter would make 152.
    QTest::newRow("long accented name keeps its extension")
        << QString(200, QChar(u'é')) + QStringLiteral(".pdf")
        << QString(73, QChar(u'é')) + QStringLiteral(".pdf");
    // An emoji takes four bytes: 36 × 4 + 4 = 148. A 37th would make 152, so two bytes are left
    // unused rather than cutting the character.
    QTest::newRow("long emoji name never splits a character")
        << QStringLiteral("🎉").repeated(60) + QStringLiteral(".pdf")
        << QStringLiteral("🎉").repeated(36) + QStringLiteral(".pdf");
    // What trails the extension (seen, or not) never costs it.
    QTest::newRow("dot after the extension") << QStringLiteral("facture .pdf.") << QStringLiteral("facture.pdf");
    QTest::newRow("spaces and dots after the extension")
        << QStringLiteral("facture.pdf . .") << QStringLiteral("facture.pdf");
    QTest::newRow("tab after the extension") << QStringLiteral("facture.pdf\t") << QStringLiteral("facture.pdf");
    QTest::newRow("newline after the extension")
        << QStringLiteral("facture.pdf\r\n") << QStringLiteral("facture.pdf");
    // A zero-width space, a byte order mark and a no-break space: none can be seen, yet each would
    // make the name end in something other than .pdf.
    QTest::newRow("invisible marks after the extension")
        << QStringLiteral("facture.pdf\u200B\uFEFF\u00A0") << QStringLiteral("facture.pdf");
    QTest::newRow("lone surrogate after the extension")
        << QStringLiteral("facture.pdf") + QChar(0xDC00) << QStringLiteral("facture.pdf");
    // A surrogate without its partner has no valid UTF-8 form. Inside the name it becomes an
    // underscore; at the very end, as in the row above, it is dropped.
    QTest::newRow("lone surrogate inside")
        << QStringLiteral("fact") + QChar(0xD800) + QStringLiteral("ure.pdf") << QStringLiteral("fact_ure.pdf");
    // The line break is replaced by one space, which counts towards the limit: 100 + 1 + 45 + 4 =
    // 150 bytes.
    QTest::newRow("long name with a newline keeps its extension")
        << QString(100, u'a') + u'\n' + QString(99, u'b') + QStringLiteral(".pdf")
        << QString(100, u'a') + u' ' + QString(45, u'b') + QStringLiteral(".pdf");
    // Cutting at 150 bytes leaves 147 letters, a space and .d, which now looks like an extension.
    // The space before it must go too, giving 149 bytes; otherwise a second cleaning would change
    // the name again.
    QTest::newRow("cut name ending like an extension")
        << QString(147, u'a') + QStringLiteral(" .de-") + QString(20, u'z')
        << QString(147, u'a') + QStringLiteral(".d");
}

void TestDocumentFiles::hostileNamesBecomeOneSafeFile() {
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const QString safe = safeFileName(name);
    QCOMPARE(safe, expected);
    // These rules are checked on each row apart from the expected text, so a wrong expectation in
    // the table cannot let a path through.
    QVERIFY(!safe.contains(u'/') && !safe.contains(u'\\') && !safe.contains(QStringLiteral("..")));
    QVERIFY(!safe.startsWith(u'.'));
    QVERIFY(safe.toUtf8().size() <= kMaxFileNameBytes);
    // Cleaning a clean name changes nothing.
    QCOMPARE(safeFileName(safe), safe);
}

void TestDocumentFiles::folderIsPrivateToTheUser() {
    // Nothing has been written yet, so path() itself must create the directory.
    const QString path = DocumentFolder::instance().path();
    const QFileInfo folder(path);
    QVERIFY(folder.isDir());
    // Qt also reports the current user's rights through the User flags, so they are masked out.
    // What is left must be exactly the owner's three rights: a single group or other bit fails the
    // comparison.
    QCOMPARE(folder.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The absolutePath of a folder is its parent, so the folder must sit directly in the cache
    // location.
    QCOMPARE(folder.absolutePath(), QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
    QVERIFY(folder.fileName().startsWith(DocumentFolder::kPrefix));
    QCOMPARE(DocumentFolder::instance().path(), path);
}

void TestDocumentFiles::writtenFilesStayInsideTheFolder() {
    DocumentFolder &folder = DocumentFolder::instance();
    const QString path = folder.write(QStringLiteral("../../reservation_Salle A/B.pdf"), "%PDF-1.4 un");
    // The parent must be the folder itself: the slashes in the requested name neither climb out of
    // it nor create subfolders.
    QCOMPARE(QFileInfo(path).absolutePath(), folder.path());
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("_._reservation_Salle A_B.pdf"));
    // Read and write for the owner only; unlike the folder, a file carries no execute right.
    QCOMPARE(QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);

    // The same name again replaces the file (the user built it anew).
    QCOMPARE(folder.write(QStringLiteral("../../reservation_Salle A/B.pdf"), "%PDF-1.4 deux"), path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("%PDF-1.4 deux"));
    // One entry after two writes: no second copy and no temporary file is left behind.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 1);
}

void TestDocumentFiles::onlyFilesInsideTheFolderAreRecognised() {
    DocumentFolder &folder = DocumentFolder::instance();
    const QString inside = folder.write(QStringLiteral("affiche.pdf"), "%PDF");
    QTemporaryDir outsideDir;
    const QString outside = outsideDir.filePath(QStringLiteral("secret.pdf"));
    // The outside file is really created, so its refusal below comes from where it is and not from
    // its absence.
    QFile(outside).open(QIODevice::WriteOnly);
    const QString link = QDir(folder.path()).filePath(QStringLiteral("lien.pdf"));
    // The link's own path lies inside the folder but its target does not, so contains() must
    // follow links instead of comparing text.
    QVERIFY(QFile::link(outside, link));

    QVERIFY(folder.contains(inside));
    QVERIFY(!folder.contains(outside));
    QVERIFY(!folder.contains(link));
    // This spelling goes up one level and comes back to the folder itself, so it is refused for
    // the same reason as the plain path below.
    QVERIFY(!folder.contains(folder.path() + QStringLiteral("/../") + QFileInfo(folder.path()).fileName()));
    QVERIFY(!folder.contains(folder.path()));
    QVERIFY(!folder.contains(QStringLiteral("/etc/passwd")));
    QVERIFY(!folder.contains(QString()));
}

void TestDocumentFiles::removingTheFolderDeletesItsFiles() {
    DocumentFolder &folder = DocumentFolder::instance();
    // Both paths are noted before the removal, because asking for the path afterwards gives a new
    // one.
    const QString first = folder.path();
    const QString file = folder.write(QStringLiteral("ticket.pdf"), "%PDF");
    folder.remove();
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(!QFileInfo::exists(first));
    QVERIFY(!folder.contains(file));
    // Asking again after a removal starts a folder under another name, so a path kept from before
    // remove() is no longer valid.
    QVERIFY(folder.path() != first);
}

QTEST_GUILESS_MAIN(TestDocumentFiles)
#include "tst_document_files.moc"
