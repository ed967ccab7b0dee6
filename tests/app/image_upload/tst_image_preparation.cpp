/*
 * Checks how a picked picture becomes the bytes, size and file name sent to the image service:
 * width limit, JPEG quality, transparency, kept PNGs and unreadable files. Apart from the naming
 * test, which works on path strings alone, a test puts a file in a temporary folder, hands its
 * path to the preparation code, directly or in the background, and inspects the bytes that come
 * back. The folder is shared by the whole run, so a later test or row overwrites a file of the
 * same name.
 */
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include "await.h"
#include "core/services/image_upload/image_preparation.h"
#include "core/services/image_upload/image_upload_exception.h"

namespace {
// A picture with some detail, so that scaling and compression have work.
QImage sample(int width, int height, QImage::Format format = QImage::Format_RGB32) {
    QImage image(width, height, format);
    // The channels repeat at different steps, so neighbouring pixels differ: at x = 40, y = 0 red
    // is 280 % 256 = 24 while blue is 120.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256));
    return image;
}

// The first value of the first quantisation table (DQT) of a JPEG: libjpeg
// derives it from the quality, 16 scaled by 5000/q below 50, by 200-2q above.
int firstQuantizer(const QByteArray &jpeg) {
    // The marker takes two bytes, the segment length two, and the precision and table number one,
    // so the first value sits five bytes after the marker starts. With no table the result is -1,
    // which matches no expected quantizer.
    const int dqt = jpeg.indexOf("\xFF\xDB");
    return dqt < 0 ? -1 : quint8(jpeg.at(dqt + 5));
}

QSize sizeOf(const QByteArray &jpeg) {
    // The buffer can stay closed because QImageReader opens its device for reading itself. Bytes
    // that are not JPEG give an invalid QSize, so comparing with a real size fails.
    QBuffer buffer;
    buffer.setData(jpeg);
    QImageReader reader(&buffer);
    return QString::fromLatin1(reader.format()) == QLatin1String("jpeg") ? reader.size() : QSize();
}
} // namespace

// Pictures are made small JPEGs before they leave the computer.
class ImagePreparationTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString saved(const QImage &image, const QString &name) {
        const QString path = dir.filePath(name);
        return image.save(path) ? path : QString();
    }

  private slots:
    void scaledToTheMaximumWidth_data() {
        QTest::addColumn<QSize>("original");
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("large landscape") << QSize(4000, 3000) << 1200 << QSize(1200, 900);
        // Only the width is limited: 3000 by 4000 shrinks by 1200/3000 to 1200 by 1600, although
        // the height is still above 1200.
        QTest::newRow("large portrait") << QSize(3000, 4000) << 1200 << QSize(1200, 1600);
        QTest::newRow("exactly the width") << QSize(1200, 700) << 1200 << QSize(1200, 700);
        QTest::newRow("small not enlarged") << QSize(640, 480) << 1200 << QSize(640, 480);
        // A maximum of 0 means no limit, not a width of nothing.
        QTest::newRow("no maximum") << QSize(1600, 900) << 0 << QSize(1600, 900);
    }

    void scaledToTheMaximumWidth() {
        QFETCH(QSize, original);
        QFETCH(int, maxWidth);
        QFETCH(QSize, expected);
        const QString path = saved(sample(original.width(), original.height()), QStringLiteral("photo.png"));
        QVERIFY(!path.isEmpty());

        const PreparedImage image = await(prepareImageFileInBackground(path, ImageEncoding{70, maxWidth}));

        QCOMPARE(image.size, expected);
        // The reported size and the one in the JPEG header are checked separately, since either
        // could be wrong alone.
        QCOMPARE(sizeOf(image.bytes), expected);
    }

    void qualityIsApplied_data() {
        QTest::addColumn<int>("quality");
        QTest::addColumn<int>("quantizer");
        // The expected values use libjpeg's whole-number rounding, (16 * scale + 50) / 100:
        // quality 30 gives scale 166 and then 27, 70 gives 60 and 10, 95 gives 10 and 2.
        QTest::newRow("30") << 30 << 27;
        QTest::newRow("70 (the usual)") << 70 << 10;
        QTest::newRow("95") << 95 << 2;
    }

    void qualityIsApplied() {
        QFETCH(int, quality);
        QFETCH(int, quantizer);
        const QString path = saved(sample(320, 240), QStringLiteral("q.png"));
        const PreparedImage image = prepareImageFile(path, ImageEncoding{quality, 1200});
        QCOMPARE(firstQuantizer(image.bytes), quantizer);
    }

    void transparentAreasBecomeWhite() {
        QImage clear(40, 40, QImage::Format_ARGB32);
        // Qt::transparent is black with zero alpha, and JPEG has no alpha channel: dropping the
        // alpha without a white ground would leave a grey value near 0. The check below accepts
        // anything above 245 because JPEG is lossy.
        clear.fill(Qt::transparent);
        const PreparedImage image = prepareImageFile(saved(clear, QStringLiteral("logo.png")), {});
        const QImage decoded = QImage::fromData(image.bytes, "JPEG");
        QVERIFY(qGray(decoded.pixel(20, 20)) > 245);
    }

    void uploadedUnderThePickedName_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("jpg kept") << "/tmp/x/IMG_1.jpg"
                                  << "IMG_1.jpg";
        // The suffix is recognised whatever its case, and its spelling is kept.
        QTest::newRow("jpeg kept") << "/home/a/Photo.JPEG"
                                   << "Photo.JPEG";
        QTest::newRow("png re-encoded") << "/tmp/logo.png"
                                        << "logo.jpg";
        // Only the last suffix is replaced, so the inner dot survives.
        QTest::newRow("dots in the name") << "/tmp/menu.v2.webp"
                                          << "menu.v2.jpg";
        QTest::newRow("no folder, no suffix") << "capture"
                                              << "capture.jpg";
    }

    void uploadedUnderThePickedName() {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(uploadFileName(path), name);
    }

    // A PNG kept as PNG is scaled like a JPEG; one that needs no scaling
    // goes with its own bytes.
    void pngKeptAsPngIsScaledLikeJpeg_data() {
        QTest::addColumn<QSize>("original");
        QTest::addColumn<QSize>("expected");
        QTest::addColumn<bool>("ownBytes");
        QTest::newRow("wide") << QSize(2400, 1200) << QSize(1600, 800) << false;
        QTest::newRow("narrow") << QSize(800, 600) << QSize(800, 600) << true;
    }

    void pngKeptAsPngIsScaledLikeJpeg() {
        QFETCH(QSize, original);
        QFETCH(QSize, expected);
        QFETCH(bool, ownBytes);
        const QString path =
            saved(sample(original.width(), original.height(), QImage::Format_ARGB32), QStringLiteral("plan.png"));
        ImageEncoding encoding{75, 1600};
        encoding.keepPng = true;
        const PreparedImage image = await(prepareImageFileInBackground(path, encoding));
        // QBuffer needs a pointer to a modifiable array and image is const, hence the copy.
        QByteArray bytes = image.bytes;
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        QCOMPARE(reader.format(), QByteArray("png"));
        QCOMPARE(reader.size(), expected);
        QCOMPARE(image.fileName, QStringLiteral("plan.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The narrow picture must equal its file byte for byte; the scaled one was encoded anew
        // and must differ.
        QCOMPARE(image.bytes == file.readAll(), ownBytes);
    }

    void unreadableFilesAreRefusedInFrench_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("keepPng");
        QTest::newRow("missing") << "absente.jpg" << QByteArray() << false;
        QTest::newRow("not a picture") << "notes.jpg" << QByteArray("pas une image") << false;
        QTest::newRow("not a picture, named as a PNG") << "plan.png" << QByteArray("pas une image") << true;
    }

    void unreadableFilesAreRefusedInFrench() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, keepPng);
        const QString path = dir.filePath(name);
        // Empty content writes no file, which is what makes the first row's picture missing.
        // WriteOnly truncates, so the valid plan.png left by the PNG test is fully replaced.
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        try {
            ImageEncoding encoding;
            encoding.keepPng = keepPng;
            await(prepareImageFileInBackground(path, encoding));
            QFAIL("an unreadable file was accepted");
        } catch (const ImageUploadException &e) {
            // The message gives the bare file name without its folder, and keeping PNGs must not
            // change it.
            QCOMPARE(e.message, QStringLiteral("Impossible de lire l'image « %1 ».").arg(name));
        }
    }
};

QTEST_MAIN(ImagePreparationTest)
#include "tst_image_preparation.moc"
