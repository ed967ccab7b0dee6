// The image service stand-in (multipart upload, then the stored file served
// back), pictures decoded off the event loop a few at once, and the release
// record of the update check.
#include "testsupport.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QHttpMultiPart>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>

using namespace zelka::server;
using namespace zelka::server::test;

namespace {

// The request log test compares the logged path with this same constant, so the address posted to
// and the path expected back can't drift apart.
const QString kUploadPath = QStringLiteral("/v1_1/zelka/image/upload");

// Paints one flat colour and returns the encoded file. A format Qt can't write leaves the array
// empty. The blue of 160 matters: uploadedImageIsServedBack looks for it in the picture that comes
// back.
QByteArray encoded(const QSize &size, const char *format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(30, 90, 160));
    QByteArray bytes;
    // The buffer writes straight into bytes, so there is nothing to copy out after save().
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray pngBytes() {
    return encoded({640, 480}, "PNG");
}

QByteArray jpegBytes() {
    return encoded({32, 16}, "JPEG");
}

// The format is found from the bytes themselves. Undecodable input gives a null image of size 0 ×
// 0, so the size comparisons in the tests also prove that a picture was served.
QImage decoded(const QByteArray &bytes) {
    return QImage::fromData(bytes);
}

// Plain concatenation: the base URL must carry no trailing slash, since the path starts with one.
QUrl uploadUrl(const ServerFixture &server) {
    return QUrl(server.baseUrl().toString() + kUploadPath);
}

struct Field {
    QByteArray name;
    QByteArray value;
    // Null and empty differ here: postForm tests isNull(), so an empty but non-null name would
    // still be sent as a file part.
    QString fileName; // null: a plain field
};

// Sends the form the way the app's upload does: QHttpMultiPart, the file as
// application/octet-stream.
ApiReply postForm(const QUrl &url, const QList<Field> &fields) {
    // Local on purpose: the reply is its child, so a return on timeout still frees the reply, and
    // the form with it.
    QNetworkAccessManager nam;
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const Field &field : fields) {
        QHttpPart part;
        // Names and file names go between the quotes unescaped, so fields must not contain a quote
        // or a line break.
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
    // The form is read while the request is being sent, so it has to live as long as the reply; as
    // its child it is freed with it.
    form->setParent(reply);
    ApiReply out;
    // Waiting this way keeps the event loop running, which the transfer needs. On timeout the
    // caller gets an untouched ApiReply, without status or body.
    if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, deadline(15000)))
        return out;
    // With no HTTP answer at all the attribute is missing and toInt() gives 0, which matches no
    // status expected by the tests.
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    out.headers.insert("content-type", reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
    // A body that isn't a JSON object, such as a picture, gives an empty object here instead of an
    // error.
    out.json = QJsonDocument::fromJson(out.body).object();
    reply->deleteLater();
    return out;
}

// The file is called IMG_1.jpg whatever the bytes are. The PNG rows rely on this: they expect the
// format "png" back, so the answer must follow the content and not the extension.
QList<Field> upload(const QByteArray &bytes, const QByteArray &preset = "zelka_menu") {
    return {{"upload_preset", preset, QString()}, {"file", bytes, QStringLiteral("IMG_1.jpg")}};
}

// A small file whose decoding takes long: 5 000 × 5 000 pixels of one colour.
const QByteArray &slowPicture() {
    // Encoded once and kept for the whole run. One flat colour compresses to little, yet decoding
    // at 4 bytes a pixel fills 5 000 × 5 000 × 4 = 100 000 000 bytes.
    static const QByteArray bytes = encoded({5000, 5000}, "PNG");
    return bytes;
}

// Builds by hand the body that PendingRequest sends raw. The empty line ends each part's headers,
// and the line break before a boundary belongs to the boundary, not to the picture. The bytes must
// not contain that boundary sequence themselves.
QByteArray uploadForm(const QByteArray &bytes) {
    return "--B\r\nContent-Disposition: form-data; name=\"upload_preset\"\r\n\r\nzelka_menu\r\n"
           "--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.png\"\r\n"
           "Content-Type: application/octet-stream\r\n\r\n" +
           bytes + "\r\n--B--\r\n";
}

// The boundary has to match the one written into uploadForm: "B" here, "--B" before each part and
// "--B--" at the end.
const QByteArray kFormType = "multipart/form-data; boundary=B";

// The form in which the JSON routes for spaces receive a photo. The type is fixed to PNG, so only
// PNG bytes belong here.
QString dataUrlOf(const QByteArray &png) {
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

} // namespace

// Qt Test runs each private slot as a test, and one with a matching _data slot once for each row.
// Every test starts its own server, so none depends on what another uploaded or on their order.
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
    void bytesGluedBehindAnImageAreNeverServed();
    void uploadsHaveAQuota_data();
    void uploadsHaveAQuota();
    void decodingHoldsNoOtherRequest_data();
    void decodingHoldsNoOtherRequest();
    void picturesBeyondTheQueueAreTurnedAway();
    void formsAreReadOffTheEventLoop();
    void releaseRecord();
    void downloadAddressInClearIsRefusedAtStart();
};

// Column names and types must match the QFETCH lines of the test, which looks them up by name at
// run time.
void TestServerUploads::uploadedImageIsServedBack_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QByteArray>("mimeType");
    // The sizes repeat those in pngBytes() and jpegBytes(); change them together.
    QTest::newRow("png") << pngBytes() << "png" << 640 << 480 << QByteArray("image/png");
    QTest::newRow("jpeg") << jpegBytes() << "jpg" << 32 << 16 << QByteArray("image/jpeg");
    // Past what a JSON route takes, the body is read apart from Qt HttpServer,
    // off the event loop: the same request comes out of it.
    QTest::newRow("png, 2 MB behind it") << pngBytes() + QByteArray(2'000'000, 'z') << "png" << 640 << 480
                                         << QByteArray("image/png");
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
    // The public id has to be part of the address, so that either one leads to the same stored
    // picture.
    QVERIFY(url.contains(answer.value("public_id").toString()));

    // What is served is the picture, encoded anew by the server, and it is
    // never to be read as anything but its stated type.
    ApiClient api = server.client();
    const ApiReply served = api.send("GET", url);
    QCOMPARE(served.status, 200);
    // The size announced is that of the stored file, not of the upload: in the last row more than
    // 2 000 000 bytes are sent, but only the picture encoded anew counts.
    QCOMPARE(answer.value("bytes").toInt(), served.body.size());
    QCOMPARE(decoded(served.body).size(), QSize(width, height));
    // The fill had a blue of 160. The margin down to 120 leaves room for JPEG loss, while a black
    // or blank-dark picture would fail.
    QCOMPARE(decoded(served.body).pixelColor(0, 0).blue() > 120, true);
    QCOMPARE(served.header("content-type"), mimeType);
    QCOMPARE(served.header("x-content-type-options"), QByteArray("nosniff"));

    // The request log shows what an upload carried, not its bytes.
    const QJsonObject logged = api.get("/_test/requests").array().first().toObject();
    // The upload was the first request this server received, so it is expected at the head of the
    // log, before the fetch of the picture.
    QCOMPARE(logged.value("path").toString(), kUploadPath);
    // Unlike "bytes" in the answer, the size logged is that of the file as sent, including
    // anything behind the picture.
    QCOMPARE(logged.value("body").toObject(),
             (QJsonObject{{"fields", QJsonObject{{"upload_preset", "zelka_menu"}}},
                          {"files", QJsonArray{QJsonObject{{"name", "file"},
                                                           {"fileName", "IMG_1.jpg"},
                                                           {"contentType", "application/octet-stream"},
                                                           {"size", bytes.size()}}}}}));

    // Every upload gets a name of its own.
    const ApiReply again = postForm(uploadUrl(server), upload(bytes));
    // The same bytes are sent twice, so a name derived from the content alone would fail here.
    QVERIFY(again.object().value("secure_url") != answer.value("secure_url"));
}

// Each row pairs a form with a fragment of the message it must produce. The status is 400
// throughout, so only the fragment shows that the form was refused for the intended reason.
void TestServerUploads::refusedUploads_data() {
    QTest::addColumn<QList<Field>>("fields");
    QTest::addColumn<QString>("messagePart");
    QTest::newRow("no file") << QList<Field>{{"upload_preset", "zelka_menu", QString()}} << "file";
    QTest::newRow("empty file") << upload(QByteArray()) << "file";
    QTest::newRow("no preset") << QList<Field>{{"file", pngBytes(), QStringLiteral("a.png")}}
                               << "upload_preset";
    QTest::newRow("another preset") << upload(encoded({8, 8}, "PNG"), "ml_default") << "ml_default";
    QTest::newRow("not an image") << upload("<html>bonjour</html>") << "JPEG ou PNG";
    // The literal converts to a QByteArray up to its first zero byte, so 7 bytes are sent: the GIF
    // signature and one more.
    QTest::newRow("gif") << upload("GIF89a\x01\x00\x01\x00") << "JPEG ou PNG";
    // The signature is right, so the refusal must come from decoding: "illisible", not the "JPEG
    // ou PNG" given to bytes of another type.
    QTest::newRow("a PNG signature before other bytes")
        << upload(QByteArray("\x89PNG\r\n\x1a\n", 8) + "<html><script>alert(1)</script></html>")
        << "illisible";
    QTest::newRow("a JPEG signature before other bytes")
        << upload(QByteArray("\xFF\xD8\xFF\xE0", 4) + "<html><script>alert(1)</script></html>")
        << "illisible";
    // A valid picture with 2 048 bytes behind it is over the 1 024 limit set by the test, however
    // small the picture itself is.
    QTest::newRow("too large") << upload(encoded({8, 8}, "PNG") + QByteArray(2048, 'x')) << "volumineux";
}

void TestServerUploads::refusedUploads() {
    QFETCH(QList<Field>, fields);
    QFETCH(QString, messagePart);
    ServerConfig config = ServerFixture::defaultConfig();
    // Applies to all rows, which is why pictures meant to fail for another reason can be as small
    // as 8 × 8.
    config.maxImageBytes = 1024;
    ServerFixture server(config);
    QVERIFY(server.started());
    const ApiReply reply = postForm(uploadUrl(server), fields);
    QCOMPARE(reply.status, 400);
    const QJsonObject error = reply.object().value("error").toObject();
    QVERIFY2(error.value("message").toString().contains(messagePart), reply.body.constData());
}

// The rows try names that must lead to no file: one of the right shape that was never given out,
// and paths that climb out of the uploads folder, with the slash both plain and encoded.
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
    // The uploads are stored in a folder beside this file, so "../zelka.db" seen from there names
    // a database that really exists.
    config.dbPath = dir.filePath("zelka.db");
    ServerFixture server(config);
    QVERIFY(server.started());
    // A picture is stored first, so the 404 below can't be explained by a server that has nothing
    // to serve.
    QVERIFY(postForm(uploadUrl(server), upload(pngBytes())).status == 200);
    QNetworkAccessManager nam;
    // The address is parsed as a whole and "%2F" stays encoded, so the server receives it as
    // written in the row.
    QNetworkRequest request(QUrl(server.baseUrl().toString() + path, QUrl::TolerantMode));
    QNetworkReply *reply = nam.get(request);
    QVERIFY(QTest::qWaitFor([reply] { return reply->isFinished(); }, deadline(15000)));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    // An SQLite database file begins with "SQLite format 3", so this would catch its content in
    // the body.
    QVERIFY(!reply->readAll().contains("SQLite"));
    delete reply;
}

void TestServerUploads::imagesOutliveTheServerWithADatabaseFile() {
    // Declared before the servers, so the folder is removed only after they are gone.
    QTemporaryDir dir;
    ServerConfig config = ServerFixture::defaultConfig();
    config.dbPath = dir.filePath("zelka.db");
    QString url;
    QByteArray servedBefore;
    {
        // The inner scope destroys the first server before the second opens the same database and
        // folder.
        ServerFixture first(config);
        QVERIFY(first.started());
        url = postForm(uploadUrl(first), upload(jpegBytes())).object().value("secure_url").toString();
        QVERIFY(!url.isEmpty());
        servedBefore = first.client().send("GET", url).body;
        QVERIFY(!servedBefore.isEmpty());
    }
    // One upload leaves exactly one file on disk: no original kept beside the encoded picture, no
    // temporary file left over.
    QCOMPARE(QDir(dir.filePath("uploads")).entryList(QDir::Files).size(), 1);
    ServerFixture second(config);
    QVERIFY(second.started());
    ApiClient api = second.client();
    // The address given by the first server holds its own host and port; only the path carries
    // over to the second.
    const QString path = QUrl(url).path();
    QCOMPARE(api.send("GET", second.baseUrl().toString() + path).body, servedBefore);
}

// A page glued behind a valid picture (a polyglot) goes no further than the
// decoder: the stored file is the picture alone.
void TestServerUploads::bytesGluedBehindAnImageAreNeverServed() {
    ServerFixture server;
    QVERIFY(server.started());
    const QByteArray page = "<html><script>alert(document.cookie)</script></html>";
    const ApiReply reply = postForm(uploadUrl(server), upload(pngBytes() + page));
    QCOMPARE(reply.status, 200);
    ApiClient api = server.client();
    const ApiReply served = api.send("GET", reply.object().value("secure_url").toString());
    QCOMPARE(served.status, 200);
    QVERIFY(!served.body.contains("<script>"));
    QCOMPARE(decoded(served.body).size(), QSize(640, 480));
}

void TestServerUploads::uploadsHaveAQuota_data() {
    QTest::addColumn<bool>("inBytes"); // else in count
    QTest::newRow("in count") << false;
    QTest::newRow("in bytes") << true;
}

// Both rows set a limit that lets two uploads in and stops the third, so the same three posts
// serve for count and bytes.
void TestServerUploads::uploadsHaveAQuota() {
    QFETCH(bool, inBytes);
    ServerConfig config = ServerFixture::defaultConfig();
    if (inBytes) {
        // What one upload weighs once stored: room for two and a half.
        ServerFixture probe;
        QVERIFY(probe.started());
        const qint64 stored =
            postForm(uploadUrl(probe), upload(jpegBytes())).object().value("bytes").toInteger();
        // A failed probe would give 0 and so a quota of 0, which would test something else.
        QVERIFY(stored > 0);
        // Multiplied before dividing to keep the half. If one picture weighs 700 bytes the quota
        // is 1 750: two take 1 400, a third would need 2 100. The same JPEG is sent each time, so
        // the weights are equal.
        config.imageQuotaBytes = stored * 5 / 2;
    } else {
        config.imageQuotaCount = 2;
    }
    ServerFixture server(config);
    QVERIFY(server.started());
    QCOMPARE(postForm(uploadUrl(server), upload(jpegBytes())).status, 200);
    QCOMPARE(postForm(uploadUrl(server), upload(jpegBytes())).status, 200);
    const ApiReply refused = postForm(uploadUrl(server), upload(jpegBytes()));
    // A full quota answers 429, apart from the 400 given to a form that is wrong in itself.
    QCOMPARE(refused.status, 429);
    QVERIFY2(refused.object().value("error").toObject().value("message").toString().contains("Quota"),
             refused.body.constData());
}

void TestServerUploads::decodingHoldsNoOtherRequest_data() {
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("status");
    QTest::newRow("the image service") << "upload" << 200;
    QTest::newRow("a space created with its photo") << "space" << 201;
    QTest::newRow("a photo added to a space") << "photo" << 201;
}

// Each route that takes a picture decodes and encodes it anew on a worker:
// meanwhile the event loop answers everyone else.
void TestServerUploads::decodingHoldsNoOtherRequest() {
    QFETCH(QString, route);
    QFETCH(int, status);
    ServerThread server;
    QVERIFY(server.started());
    ApiClient api(server.baseUrl());
    // The space routes are called with this token; the image service row sends its upload without
    // one.
    api.bearer = registerAccount(api, QStringLiteral("patron@x.ci")).accessToken;
    // The photo row needs an existing space to add to. It is created for every row, before the
    // slow request starts.
    const QString space =
        api.post("/vovad/espaces", QJsonObject{{"nom", "Salle"}}).object().value("id").toString();
    QVERIFY(!space.isEmpty());
    std::unique_ptr<PendingRequest> slow;
    if (route == u"upload") {
        slow = std::make_unique<PendingRequest>(server.baseUrl(), "POST", kUploadPath,
                                                uploadForm(slowPicture()), kFormType);
    } else if (route == u"space") {
        const QJsonObject body{{"nom", "Terrasse"}, {"photos", QJsonArray{dataUrlOf(slowPicture())}}};
        slow = std::make_unique<PendingRequest>(server.baseUrl(), "POST", "/vovad/espaces",
                                                QJsonDocument(body).toJson(), "application/json", api.bearer);
    } else {
        const QJsonObject body{{"image", dataUrlOf(slowPicture())}};
        slow =
            std::make_unique<PendingRequest>(server.baseUrl(), "POST", "/vovad/espaces/" + space + "/photos",
                                             QJsonDocument(body).toJson(), "application/json", api.bearer);
    }
    // The slow picture must still be decoding when this wait and the next request are over, or the
    // check below fails for no good reason. Keep its size in step with this delay.
    QTest::qWait(200); // the picture has arrived and its decoding begun

    ApiClient other(server.baseUrl());
    QCOMPARE(other.get("/app-version?app=event").status, 200);
    // Checked after the other client has its full answer: the slow request still being silent
    // shows that the two overlapped.
    QVERIFY2(!slow->answerStarted(), "the picture's decoding held another client's request");
    QCOMPARE(slow->waitForStatus(), status);
}

// One picture decoded at a time and one waiting: a third is turned away at
// once with a time to come back, and nothing is lost for the others.
void TestServerUploads::picturesBeyondTheQueueAreTurnedAway() {
    // With one worker and one place in the queue, three slow uploads sent together must leave
    // exactly one without a place.
    ServerConfig config = ServerFixture::defaultConfig();
    config.imageWorkers = 1;
    config.imageQueue = 1;
    ServerThread server(config);
    QVERIFY(server.started());
    std::vector<std::unique_ptr<PendingRequest>> uploads;
    for (int i = 0; i < 3; ++i)
        uploads.push_back(std::make_unique<PendingRequest>(server.baseUrl(), "POST", kUploadPath,
                                                           uploadForm(slowPicture()), kFormType));
    QList<int> statuses;
    for (const auto &upload : uploads) {
        statuses.append(upload->waitForStatus());
        // Header names are case-insensitive, hence the lower case before the search.
        if (statuses.last() == 503)
            QVERIFY(upload->received().toLower().contains("retry-after:"));
    }
    // Which of the three is refused depends on the order of arrival, so only the set of statuses
    // is compared.
    std::sort(statuses.begin(), statuses.end());
    QCOMPARE(statuses, (QList<int>{200, 200, 503}));
    // Once the three are answered the worker and the queue must be free again, so an ordinary
    // upload passes.
    QCOMPARE(postForm(QUrl(server.baseUrl().toString() + kUploadPath), upload(jpegBytes())).status, 200);
}

// An upload's form (megabytes of it at most) is read and checked on the image
// workers, never on the event loop: with the one worker decoding a picture,
// a second upload waits its turn there while everyone else is answered.
void TestServerUploads::formsAreReadOffTheEventLoop() {
    ServerConfig config = ServerFixture::defaultConfig();
    config.imageWorkers = 1;
    ServerThread server(config);
    QVERIFY(server.started());
    PendingRequest decoding(server.baseUrl(), "POST", kUploadPath, uploadForm(slowPicture()), kFormType);
    QTest::qWait(200); // the picture has arrived and its decoding begun
    // An unknown preset can be refused from the form alone, without decoding. Read on the event
    // loop, this form would be answered at once, so its silence while the worker is busy shows
    // where it is read.
    const QByteArray unknownPreset = uploadForm(jpegBytes()).replace("zelka_menu", "inconnu");
    PendingRequest waiting(server.baseUrl(), "POST", kUploadPath, unknownPreset, kFormType);

    ApiClient other(server.baseUrl());
    QCOMPARE(other.get("/app-version?app=event").status, 200);
    QVERIFY2(!waiting.answerStarted(), "the form was read on the event loop");
    QCOMPARE(decoding.waitForStatus(), 200);
    // The refusal comes once the worker is free, and names the preset: the form was really read,
    // not turned away for lack of room.
    QCOMPARE(waiting.waitForStatus(), 400);
    QVERIFY(waiting.received().contains("Preset"));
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
    // The minimum of 40 lies below the current build 42, and such a record is not a forced update.
    QCOMPARE(record.value("forced").toBool(), false);
    QCOMPARE(record.value("notes").toString(), QStringLiteral("Caisse plus rapide"));
    const QString linux = record.value("downloads").toObject().value("linux").toString();
    QVERIFY(linux.startsWith("https://"));
    // The Mac address is expected to be the same as the Linux one.
    QCOMPARE(record.value("macUrl").toString(), linux);
    // The app parameter may be left out, but a name the server doesn't know gives 404.
    QCOMPARE(api.get("/app-version").status, 200);
    QCOMPARE(api.get("/app-version?app=autre").status, 404);
}

// The address is checked when the server starts: it must refuse to run rather than hand out a
// download over plain http.
void TestServerUploads::downloadAddressInClearIsRefusedAtStart() {
    ServerConfig config = ServerFixture::defaultConfig();
    config.appDownloadUrl = QStringLiteral("http://zelka.ci/zelka.tar.gz");
    ServerFixture server(config);
    QVERIFY(!server.started());
    // The configured address doesn't contain "https", so the match has to come from the
    // explanation itself.
    QVERIFY(server.errorString().contains("https"));
}

// Needs no display: a core application gives the event loop for the network, and QImage works
// without a GUI one.
QTEST_GUILESS_MAIN(TestServerUploads)
#include "tst_server_uploads.moc"
