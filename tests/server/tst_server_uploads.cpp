// The image service stand-in (multipart upload, then the stored file served
// back) and the release record of the update check.
#include "testsupport.h"

#include <QDir>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>

using namespace zelka::server;
using namespace zelka::server::test;

namespace {

const QString kUploadPath = QStringLiteral("/v1_1/zelka/image/upload");

QByteArray pngBytes() {
    QByteArray bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x02\x80\0\0\x01\xE0\x08\x02\0\0\0", 29);
    return bytes + QByteArray(64, '\x11');
}

QByteArray jpegBytes() {
    return QByteArray("\xFF\xD8\xFF\xC0\x00\x11\x08\x00\x10\x00\x20\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01",
                      21) +
           QByteArray(32, '\x22') + QByteArray("\xFF\xD9", 2);
}

QUrl uploadUrl(const ServerFixture &server) {
    return QUrl(server.baseUrl().toString() + kUploadPath);
}

struct Field {
    QByteArray name;
    QByteArray value;
    QString fileName; // null: a plain field
};

// Sends the form the way the app's upload does: QHttpMultiPart, the file as
// application/octet-stream.
ApiReply postForm(const QUrl &url, const QList<Field> &fields) {
    QNetworkAccessManager nam;
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const Field &field : fields) {
        QHttpPart part;
        QByteArray disposition = "form-data; name=\"" + field.name + "\"";
        if (!field.fileName.isNull()) {
            disposition += "; filename=\"" + field.fileName.toUtf8() + "\"";
            part.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
        }
        part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
        part.setBody(field.value);
        form->append(part);
    }
    QNetworkReply *reply = nam.post(QNetworkRequest(url), form);
    form->setParent(reply);
    ApiReply out;
    if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 15000))
        return out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    out.headers.insert("content-type", reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
    out.json = QJsonDocument::fromJson(out.body).object();
    reply->deleteLater();
    return out;
}

QList<Field> upload(const QByteArray &bytes, const QByteArray &preset = "zelka_menu") {
    return {{"upload_preset", preset, QString()}, {"file", bytes, QStringLiteral("IMG_1.jpg")}};
}

} // namespace

class TestServerUploads : public QObject {
    Q_OBJECT
  private slots:
    void uploadedImageIsServedBack_data();
    void uploadedImageIsServedBack();
    void refusedUploads_data();
    void refusedUploads();
    void onlyStoredNamesAreServed_data();
    void onlyStoredNamesAreServed();
    void imagesOutliveTheServerWithADatabaseFile();
    void releaseRecord();
    void downloadAddressInClearIsRefusedAtStart();
};

void TestServerUploads::uploadedImageIsServedBack_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QByteArray>("mimeType");
    QTest::newRow("png") << pngBytes() << "png" << 640 << 480 << QByteArray("image/png");
    QTest::newRow("jpeg") << jpegBytes() << "jpg" << 32 << 16 << QByteArray("image/jpeg");
}

void TestServerUploads::uploadedImageIsServedBack() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, format);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QByteArray, mimeType);
    ServerFixture server;
    QVERIFY(server.started());
    const ApiReply reply = postForm(uploadUrl(server), upload(bytes));
    QCOMPARE(reply.status, 200);
    const QJsonObject answer = reply.object();
    const QString url = answer.value("secure_url").toString();
    QVERIFY2(url.startsWith(server.baseUrl().toString() + "/uploads/"), qPrintable(url));
    QVERIFY(url.endsWith("." + format));
    QCOMPARE(answer.value("format").toString(), format);
    QCOMPARE(answer.value("width").toInt(), width);
    QCOMPARE(answer.value("height").toInt(), height);
    QCOMPARE(answer.value("bytes").toInt(), bytes.size());
    QVERIFY(url.contains(answer.value("public_id").toString()));

    ApiClient api = server.client();
    const ApiReply served = api.send("GET", url);
    QCOMPARE(served.status, 200);
    QCOMPARE(served.body, bytes);
    QCOMPARE(served.header("content-type"), mimeType);

    // The request log shows what an upload carried, not its bytes.
    const QJsonObject logged = api.get("/_test/requests").array().first().toObject();
    QCOMPARE(logged.value("path").toString(), kUploadPath);
    QCOMPARE(logged.value("body").toObject(),
             (QJsonObject{{"fields", QJsonObject{{"upload_preset", "zelka_menu"}}},
                          {"files", QJsonArray{QJsonObject{{"name", "file"},
                                                           {"fileName", "IMG_1.jpg"},
                                                           {"contentType", "application/octet-stream"},
                                                           {"size", bytes.size()}}}}}));

    // Every upload gets a name of its own.
    const ApiReply again = postForm(uploadUrl(server), upload(bytes));
    QVERIFY(again.object().value("secure_url") != answer.value("secure_url"));
}

void TestServerUploads::refusedUploads_data() {
    QTest::addColumn<QList<Field>>("fields");
    QTest::addColumn<QString>("messagePart");
    QTest::newRow("no file") << QList<Field>{{"upload_preset", "zelka_menu", QString()}} << "file";
    QTest::newRow("empty file") << upload(QByteArray()) << "file";
    QTest::newRow("no preset") << QList<Field>{{"file", pngBytes(), QStringLiteral("a.png")}}
                               << "upload_preset";
    QTest::newRow("another preset") << upload(pngBytes(), "ml_default") << "ml_default";
    QTest::newRow("not an image") << upload("<html>bonjour</html>") << "JPEG ou PNG";
    QTest::newRow("gif") << upload("GIF89a\x01\x00\x01\x00") << "JPEG ou PNG";
    QTest::newRow("too large") << upload(pngBytes() + QByteArray(2048, 'x')) << "volumineux";
}

void TestServerUploads::refusedUploads() {
    QFETCH(QList<Field>, fields);
    QFETCH(QString, messagePart);
    ServerConfig config = ServerFixture::defaultConfig();
    config.maxImageBytes = 1024;
    ServerFixture server(config);
    QVERIFY(server.started());
    const ApiReply reply = postForm(uploadUrl(server), fields);
    QCOMPARE(reply.status, 400);
    const QJsonObject error = reply.object().value("error").toObject();
    QVERIFY2(error.value("message").toString().contains(messagePart), reply.body.constData());
}

void TestServerUploads::onlyStoredNamesAreServed_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("well-formed but never stored") << "/uploads/0123456789abcdef0123456789abcdef.jpg";
    QTest::newRow("the database beside the uploads") << "/uploads/..%2Fzelka.db";
    QTest::newRow("parent folder") << "/uploads/../zelka.db";
    QTest::newRow("folder itself") << "/uploads/";
    QTest::newRow("system file") << "/uploads/%2Fetc%2Fpasswd";
}

void TestServerUploads::onlyStoredNamesAreServed() {
    QFETCH(QString, path);
    QTemporaryDir dir;
    ServerConfig config = ServerFixture::defaultConfig();
    config.dbPath = dir.filePath("zelka.db");
    ServerFixture server(config);
    QVERIFY(server.started());
    QVERIFY(postForm(uploadUrl(server), upload(pngBytes())).status == 200);
    QNetworkAccessManager nam;
    QNetworkRequest request(QUrl(server.baseUrl().toString() + path, QUrl::TolerantMode));
    QNetworkReply *reply = nam.get(request);
    QVERIFY(QTest::qWaitFor([reply] { return reply->isFinished(); }, 15000));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    QVERIFY(!reply->readAll().contains("SQLite"));
    delete reply;
}

void TestServerUploads::imagesOutliveTheServerWithADatabaseFile() {
    QTemporaryDir dir;
    ServerConfig config = ServerFixture::defaultConfig();
    config.dbPath = dir.filePath("zelka.db");
    QString url;
    {
        ServerFixture first(config);
        QVERIFY(first.started());
        url = postForm(uploadUrl(first), upload(jpegBytes())).object().value("secure_url").toString();
        QVERIFY(!url.isEmpty());
    }
    QCOMPARE(QDir(dir.filePath("uploads")).entryList(QDir::Files).size(), 1);
    ServerFixture second(config);
    QVERIFY(second.started());
    ApiClient api = second.client();
    const QString path = QUrl(url).path();
    QCOMPARE(api.send("GET", second.baseUrl().toString() + path).body, jpegBytes());
}

void TestServerUploads::releaseRecord() {
    ServerConfig config = ServerFixture::defaultConfig();
    config.appVersionName = QStringLiteral("1.4.0");
    config.appBuildNumber = 42;
    config.appMinBuildNumber = 40;
    config.appNotes = QStringLiteral("Caisse plus rapide");
    ServerFixture server(config);
    QVERIFY(server.started());
    ApiClient api = server.client(); // no bearer: the check runs before any sign-in
    const ApiReply reply = api.get("/app-version?app=event");
    QCOMPARE(reply.status, 200);
    const QJsonObject record = reply.object();
    QCOMPARE(record.value("latestName").toString(), QStringLiteral("1.4.0"));
    QCOMPARE(record.value("latestCode").toInt(), 42);
    QCOMPARE(record.value("minCode").toInt(), 40);
    QCOMPARE(record.value("forced").toBool(), false);
    QCOMPARE(record.value("notes").toString(), QStringLiteral("Caisse plus rapide"));
    const QString linux = record.value("downloads").toObject().value("linux").toString();
    QVERIFY(linux.startsWith("https://"));
    QCOMPARE(record.value("macUrl").toString(), linux);
    QCOMPARE(api.get("/app-version").status, 200);
    QCOMPARE(api.get("/app-version?app=autre").status, 404);
}

void TestServerUploads::downloadAddressInClearIsRefusedAtStart() {
    ServerConfig config = ServerFixture::defaultConfig();
    config.appDownloadUrl = QStringLiteral("http://zelka.ci/zelka.tar.gz");
    ServerFixture server(config);
    QVERIFY(!server.started());
    QVERIFY(server.errorString().contains("https"));
}

QTEST_GUILESS_MAIN(TestServerUploads)
#include "tst_server_uploads.moc"
