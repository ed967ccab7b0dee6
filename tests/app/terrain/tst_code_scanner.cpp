/*
 * Paints QR codes into pictures and hands them to CodeScanner as image files, through the file
 * dialog and as video frames, next to plain text given to submitText. A QSignalSpy on `detected`
 * is attached before the input, and the tests compare the texts it caught with the notice left for
 * the user. Image file reads are awaited directly, while the dialog and the frames are polled with
 * the QTRY macros, which keep the event loop running. The picture files share one temporary
 * directory, removed with the test object.
 */
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QBuffer>
#include <QFile>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include "await.h"
#include "core/services/documents/qr_code.h"
#include "core/services/scanner/code_reader.h"
#include "core/services/scanner/code_scanner.h"
#include "fake_file_selector.h"

namespace {
// A QR code on a larger light background, as a photo of a badge would be.
QImage badgePicture(const QString &text) {
    const QImage code = QrCode::encode(text).toImage(6);
    // The code is drawn at (120, 40), so the extra 200 by 120 pixels leave margins of 120 left, 80
    // right, 40 above and 80 below.
    QImage picture(code.width() + 200, code.height() + 120, QImage::Format_RGB32);
    picture.fill(QColor(0xEE, 0xEE, 0xE6));
    QPainter painter(&picture);
    painter.drawImage(120, 40, code);
    return picture;
}

QVideoFrame frameOf(const QImage &image) {
    // Fixes the layout at four bytes a pixel in the order the frame's format names, so that rows
    // can be copied as raw bytes.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QVideoFrame frame(QVideoFrameFormat(rgba.size(), QVideoFrameFormat::Format_RGBA8888));
    frame.map(QVideoFrame::WriteOnly);
    // Row by row, because a mapped frame may pad its lines: bytesPerLine can exceed width * 4, and
    // one block copy would then slant the picture.
    for (int y = 0; y < rgba.height(); ++y)
        memcpy(frame.bits(0) + y * frame.bytesPerLine(0), rgba.constScanLine(y), rgba.width() * 4);
    frame.unmap();
    return frame;
}
} // namespace

// The app's one code scanner: images and frames decoded with ZXing away
// from the UI thread, and the code a user types or pastes.
class CodeScannerTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

  private slots:
    void readsTheCodeOfAnImageFile_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png") << QStringLiteral("BADGE-INV-0042") << QByteArray("PNG");
        // Text beyond ASCII checks the decoded character set, and JPEG adds lossy compression to
        // the picture.
        QTest::newRow("jpeg, accents") << QStringLiteral("Invitée : Aïcha Kouamé — table 7") << QByteArray("JPG");
    }
    void readsTheCodeOfAnImageFile() {
        QFETCH(QString, text);
        QFETCH(QByteArray, format);
        const QString path = dir.filePath(QStringLiteral("badge.") + QString::fromLatin1(format).toLower());
        QVERIFY(badgePicture(text).save(path, format.constData()));

        CodeScanner scanner;
        QSignalSpy detected(&scanner, &CodeScanner::detected);
        await(scanner.readImageFile(path));
        QCOMPARE(detected.size(), 1);
        // The signal's one argument is a list of texts, so a single code arrives as a list of one.
        QCOMPARE(detected.first().first().toList(), QVariantList{text});
        QCOMPARE(scanner.notice(), QString());
        QVERIFY(!scanner.readingImage());
    }

    // Through the file dialog, as a user without a camera would.
    void opensTheImageChosenInTheFileDialog() {
        const QString path = dir.filePath(QStringLiteral("chosen.png"));
        QVERIFY(badgePicture(QStringLiteral("TABLE-12")).save(path));
        FakeFileSelector *files = FakeFileSelector::install();
        files->chosen = {path};

        CodeScanner scanner;
        QSignalSpy detected(&scanner, &CodeScanner::detected);
        scanner.openImage();
        // openImage is not awaited here, so the test polls until the signal arrives.
        QTRY_COMPARE(detected.size(), 1);
        QCOMPARE(detected.first().first().toList(), QVariantList{QStringLiteral("TABLE-12")});
        QCOMPARE(files->calls.size(), 1);
        QCOMPARE(files->calls.first().value("multiple").toBool(), false);

        files->chosen = {}; // cancelled: nothing happens
        scanner.openImage();
        QTRY_VERIFY(!scanner.readingImage());
        QCOMPARE(detected.size(), 1);
        QCOMPARE(scanner.notice(), QString());
    }

    void anImageWithoutACodeSaysSo_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("notice");
        QImage blank(200, 200, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QByteArray png;
        {
            // The inner scope closes the buffer before `png` is copied into a row.
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            blank.save(&buffer, "PNG");
        }
        QTest::newRow("no code") << png << QStringLiteral("Aucun code lisible dans cette image.");
        QTest::newRow("not an image") << QByteArray("%PDF-1.4 pas une image")
                                      << QStringLiteral("Cette image ne peut pas être ouverte.");
    }
    void anImageWithoutACodeSaysSo() {
        QFETCH(QByteArray, content);
        QFETCH(QString, notice);
        // Both rows are written under a .png name, so only the content tells a blank picture from
        // a file that is no image.
        QFile file(dir.filePath(QStringLiteral("nothing.png")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        CodeScanner scanner;
        QSignalSpy detected(&scanner, &CodeScanner::detected);
        await(scanner.readImageFile(file.fileName()));
        QCOMPARE(detected.size(), 0);
        QCOMPARE(scanner.notice(), notice);
    }

    void aTypedOrPastedCodeIsADetection() {
        CodeScanner scanner;
        QSignalSpy detected(&scanner, &CodeScanner::detected);
        scanner.submitText(QStringLiteral("   \t "));
        QCOMPARE(detected.size(), 0);
        // Surrounding blanks and the newline a paste brings are trimmed; the blank text above
        // trims to nothing and gives no signal.
        scanner.submitText(QStringLiteral("  BADGE-7\n"));
        QCOMPARE(detected.size(), 1);
        QCOMPARE(detected.first().first().toList(), QVariantList{QStringLiteral("BADGE-7")});
    }

    // Camera frames, through the media module's feed, as the preview's sink
    // hands them over: converted and read away from the UI thread, one at a
    // time; a frame that comes while one is being read is dropped, not
    // queued (queued, the second frame would be read too).
    void framesAreReadAwayOneAtATime() {
        QVideoSink sink;
        CodeScanner scanner;
        scanner.setVideoOutput(&sink);
        scanner.setActive(true); // no camera here: only the frames given below
        QSignalSpy detected(&scanner, &CodeScanner::detected);
        // The two frames are set back to back, with no return to the event loop between them, so
        // the second comes while the first is still being read.
        sink.setVideoFrame(frameOf(badgePicture(QStringLiteral("FRAME-1"))));
        sink.setVideoFrame(frameOf(badgePicture(QStringLiteral("FRAME-2"))));
        QTRY_COMPARE(detected.size(), 1);
        sink.setVideoFrame(frameOf(badgePicture(QStringLiteral("FRAME-3"))));
        QTRY_COMPARE(detected.last().first().toList(), QVariantList{QStringLiteral("FRAME-3")});
        QStringList read;
        for (const QList<QVariant> &signal : detected)
            read.append(signal.first().toList().first().toString());
        QCOMPARE(read, (QStringList{QStringLiteral("FRAME-1"), QStringLiteral("FRAME-3")}));

        scanner.setActive(false);
        sink.setVideoFrame(frameOf(badgePicture(QStringLiteral("FRAME-4"))));
        // A signal that must not come cannot be polled for, so a fixed wait gives a frame read by
        // mistake time to show.
        QTest::qWait(200);
        QCOMPARE(detected.size(), 2);
    }
};

QTEST_MAIN(CodeScannerTest)
#include "tst_code_scanner.moc"
