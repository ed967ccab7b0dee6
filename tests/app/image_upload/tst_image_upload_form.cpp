/*
 * Pins the exact bytes of an upload form and the address it goes to, without opening a connection.
 * The form tests mostly pass a fixed boundary, so that the body can be compared with literal text;
 * the address tests read back what ImageServiceConfig makes of its settings or of environment
 * variables. Those settings are static and shared by the whole process, so they are cleared after
 * each test and each data row.
 */
#include <QRegularExpression>
#include <QTest>

#include "core/services/image_upload/image_service_config.h"
#include "core/services/image_upload/image_upload_client.h"
#include "core/services/image_upload/multipart_form.h"

// What goes on the wire to the image service, byte for byte.
class ImageUploadFormTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() {
        // Qt Test calls cleanup() after a failed test too, so a setting made before a failed
        // comparison does not leak into the next one. Once cleared, values come from the
        // environment or the built-in defaults.
        ImageServiceConfig::setServiceUrl({});
        ImageServiceConfig::setCloudName({});
        ImageServiceConfig::setUploadPreset({});
    }

    void uploadFormIsPresetThenFile() {
        // The explicit length is needed because the data holds a zero byte, where a plain C string
        // would end. The line break and leading dashes inside check that the picture's bytes are
        // passed through untouched.
        const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0 binary\r\n--not-a-boundary\x00\xFF\xD9", 33);
        const MultipartForm form = ImageUploadClient::uploadForm(jpeg, QStringLiteral("IMG_1.jpg"), "XyZ42");

        QCOMPARE(form.contentType(), QByteArray("multipart/form-data; boundary=XyZ42"));
        // An empty line parts the headers from the data, and the last boundary carries two more
        // dashes. The line break after the picture belongs to the boundary that follows, not to
        // the picture.
        const QByteArray expected =
            "--XyZ42\r\n"
            "Content-Disposition: form-data; name=\"upload_preset\"\r\n"
            "\r\n"
            "zelka_menu\r\n"
            "--XyZ42\r\n"
            "Content-Disposition: form-data; name=\"file\"; filename=\"IMG_1.jpg\"\r\n"
            "Content-Type: application/octet-stream\r\n"
            "\r\n" +
            jpeg +
            "\r\n"
            "--XyZ42--\r\n";
        QCOMPARE(form.body(), expected);
    }

    void presetComesFromTheSetting() {
        ImageServiceConfig::setUploadPreset(QStringLiteral("autre_preset"));
        const QByteArray body = ImageUploadClient::uploadForm("x", QStringLiteral("a.jpg"), "B").body();
        // Name, blank line and value are matched as one run, so the value must belong to this very
        // field.
        QVERIFY(body.contains("name=\"upload_preset\"\r\n\r\nautre_preset\r\n"));
    }

    void fileNamesCannotBreakTheHeader_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("disposition");
        QTest::newRow("plain") << "IMG_1.jpg" << QByteArray("filename=\"IMG_1.jpg\"\r\n");
        QTest::newRow("quote") << "le \"menu\".jpg" << QByteArray("filename=\"le %22menu%22.jpg\"\r\n");
        // Left as it is, the line break would end the header and start a second one; written as
        // %0D%0A it stays inside the quoted name.
        QTest::newRow("line break") << "a\r\nX-Injected: 1.jpg"
                                    << QByteArray("filename=\"a%0D%0AX-Injected: 1.jpg\"\r\n");
        QTest::newRow("accents") << "crème brûlée.jpg"
                                 << QString("filename=\"crème brûlée.jpg\"\r\n").toUtf8();
    }

    void fileNamesCannotBreakTheHeader() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, disposition);
        MultipartForm form("B");
        form.addFile(QStringLiteral("file"), fileName, "image/jpeg", "x");
        // The expected text starts right after the field name and runs to the line's end, so
        // nothing may come between or follow.
        QVERIFY2(form.body().contains("name=\"file\"; " + disposition), form.body().constData());
    }

    void boundariesAreFreshAndValid() {
        // Without an argument the form picks its own boundary, and two forms made in a row must
        // not share one.
        const QByteArray first = MultipartForm().boundary();
        const QByteArray second = MultipartForm().boundary();
        QVERIFY(first != second);
        // RFC 2046: 1 to 70 characters, no quoting needed in the header.
        static const QRegularExpression allowed(QStringLiteral("^[0-9A-Za-z'()+_,./:=?-]{1,70}$"));
        QVERIFY2(allowed.match(QString::fromLatin1(first)).hasMatch(), first.constData());
    }

    void uploadAddress_data() {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("cloud");
        QTest::addColumn<QString>("expected");
        QTest::newRow("built-in") << ""
                                  << ""
                                  << "https://api.cloudinary.com/v1_1/zelka-ridad/image/upload";
        QTest::newRow("trailing slash") << "http://127.0.0.1:8080/"
                                        << "demo"
                                        << "http://127.0.0.1:8080/v1_1/demo/image/upload";
        // The slash in the cloud name becomes %2F. As a plain slash it would split the name into
        // two segments, and the leading dots would climb out of the version folder.
        QTest::newRow("cloud stays one segment") << "https://img.test"
                                                 << "../x"
                                                 << "https://img.test/v1_1/..%2Fx/image/upload";
    }

    void uploadAddress() {
        QFETCH(QString, service);
        QFETCH(QString, cloud);
        QFETCH(QString, expected);
        ImageServiceConfig::setServiceUrl(service);
        ImageServiceConfig::setCloudName(cloud);
        // Compared fully encoded, so that an escape such as %2F is seen as it is sent.
        QCOMPARE(ImageServiceConfig::uploadUrl().toString(QUrl::FullyEncoded), expected);
    }

    void addressFromTheEnvironment() {
        qputenv("ZELKA_IMAGE_SERVICE_URL", "https://images.zelka.test");
        qputenv("ZELKA_IMAGE_CLOUD", "maquis");
        qputenv("ZELKA_IMAGE_PRESET", "menu_test");
        // Both values are read before the variables are unset, and compared only afterwards: a
        // failed QCOMPARE returns at once and would leave the variables set for later tests.
        const QString url = ImageServiceConfig::uploadUrl().toString();
        const QString preset = ImageServiceConfig::uploadPreset();
        qunsetenv("ZELKA_IMAGE_SERVICE_URL");
        qunsetenv("ZELKA_IMAGE_CLOUD");
        qunsetenv("ZELKA_IMAGE_PRESET");
        QCOMPARE(url, QStringLiteral("https://images.zelka.test/v1_1/maquis/image/upload"));
        QCOMPARE(preset, QStringLiteral("menu_test"));
    }
};

QTEST_GUILESS_MAIN(ImageUploadFormTest)
#include "tst_image_upload_form.moc"
