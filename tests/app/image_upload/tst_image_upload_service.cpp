/*
 * Drives ImageUploadService from the file dialog to the service's answer, with FakeFileSelector in
 * place of the dialog and StubImageService at the other end of the connection. Tests either await
 * pickAndUpload(), pickAndUploadSeveral() or uploadBytes(), which give a result or throw, or call
 * pickFromFiles() and uploadCameraPhoto() as a screen does and watch signals and state. The
 * service address is static configuration that init() points at the stub before each test, so a
 * test wanting another address sets it in its own body. A test that sets no answer gets the stub's
 * default picture address.
 */
#include <QBuffer>
#include <QScopeGuard>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "await.h"
#include "core/api/api_exception.h"
#include "core/platform/plugin_channel.h"
#include "core/services/image_upload/image_service_config.h"
#include "core/services/image_upload/image_upload_service.h"
#include "core/services/image_upload/retry_after.h"
#include "fake_file_selector.h"
#include "stub_image_service.h"
#include "test_server.h"

namespace {
using namespace std::chrono_literals;

QString photo(const QTemporaryDir &dir, const QString &name, QSize size) {
    // One flat colour is enough here, since these tests look at sizes and names, not at picture
    // content. The suffix of the name decides the file format.
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    const QString path = dir.filePath(name);
    return image.save(path) ? path : QString();
}

QSize jpegSize(const QByteArray &bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "jpeg");
    return reader.size();
}

// The French text a failed upload shows, or "" when it went through.
QString failureOf(ImageUploadService &service, const QByteArray &bytes) {
    // Every exception type is caught, because messageFor() takes whatever is in flight;
    // std::current_exception() holds it only while the handler runs. An empty result means
    // success, so it can never equal an expected message.
    try {
        await(service.uploadBytes(bytes, QStringLiteral("a.jpg")));
        return QString();
    } catch (...) {
        return ImageUploadService::messageFor(std::current_exception());
    }
}
} // namespace

// Picking and uploading, against a stand-in image service whose answers the
// test chooses, then against the local back end's own stand-in.
class ImageUploadServiceTest : public QObject {
    Q_OBJECT
    StubImageService stub;
    // Shared by all tests, so names such as a.png and b.png are written again by each test that
    // needs them, and none may count on what an earlier one left there.
    QTemporaryDir dir;
    FakeFileSelector *picker = nullptr;

  private slots:
    void initTestCase() {
        QVERIFY(stub.start());
        QVERIFY(dir.isValid());
    }

    void init() {
        // Runs before every test and data row. The address and cloud name are set again because
        // some tests change them; the upload preset is not, so a test that changes it has to put
        // it back itself.
        stub.reset();
        ImageServiceConfig::setServiceUrl(stub.origin());
        ImageServiceConfig::setCloudName(QStringLiteral("zelka-test"));
        picker = FakeFileSelector::install();
    }

    void pickedPhotoIsScaledAndPosted() {
        stub.answerUrl(QStringLiteral("https://images.test/v1/menu/abc.jpg"));
        // 4000 wide is over the usual 1200 maximum, so the posted picture must be 3000 * 1200 /
        // 4000 = 900 high.
        picker->chosen = {photo(dir, QStringLiteral("IMG_1.jpg"), {4000, 3000})};
        ImageUploadService service;

        const std::optional<QString> url = await(service.pickAndUpload());

        QCOMPARE(url.value_or(QString()), QStringLiteral("https://images.test/v1/menu/abc.jpg"));
        QCOMPARE(stub.requests().size(), 1);
        const StubImageService::Request request = stub.requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/v1_1/zelka-test/image/upload"));
        // The upload is identified by its preset alone, so no credentials may go along.
        QVERIFY(!request.headers.contains("authorization"));
        QVERIFY(request.headers.value("content-type").startsWith("multipart/form-data; boundary="));
        const auto parts = StubImageService::formParts(request);
        // QMap sorts its keys, so this shows which parts are there, not the order in which they
        // were sent.
        QCOMPARE(parts.keys(), QStringList({"file", "upload_preset"}));
        QCOMPARE(parts["upload_preset"].data, QByteArray("zelka_menu"));
        QCOMPARE(parts["file"].headers.value("content-disposition"),
                 QByteArray("form-data; name=\"file\"; filename=\"IMG_1.jpg\""));
        QCOMPARE(parts["file"].headers.value("content-type"), QByteArray("application/octet-stream"));
        QCOMPARE(jpegSize(parts["file"].data), QSize(1200, 900));
    }

    void pickerIsAskedForImages() {
        // An empty choice is a cancelled dialog: the arguments can be checked without uploading
        // anything. The count of 4 must turn up in the title and switch on multiple selection.
        picker->chosen = {};
        ImageUploadService service;
        await(service.pickAndUploadSeveral(4));
        QCOMPARE(picker->calls.size(), 1);
        const QVariantMap args = picker->calls.first();
        QCOMPARE(args.value("multiple").toBool(), true);
        QCOMPARE(args.value("title").toString(), QStringLiteral("Choisir jusqu'à 4 images"));
        QVERIFY(args.value("filters").toStringList().value(0).startsWith("Images (*.jpg *.jpeg *.png"));
    }

    void cancelledPickSendsNothing() {
        picker->chosen = {};
        ImageUploadService service;
        QSignalSpy cancelled(&service, &ImageUploadService::cancelled);

        // The two entry points tell of a cancelled pick differently: the awaited call gives an
        // empty optional, the screen's call emits cancelled(). Neither counts as an error, and
        // busy() must be off again.
        QCOMPARE(await(service.pickAndUpload()), std::optional<QString>());
        service.pickFromFiles();
        QTRY_COMPARE(cancelled.count(), 1);

        QVERIFY(stub.requests().isEmpty());
        QVERIFY(!service.busy());
        QVERIFY(service.error().isEmpty());
    }

    void atMostTheMaximumCountIsUploaded() {
        // Five pictures are chosen against a limit of three, so the fake dialog goes over the
        // limit and the service itself has to cut the list.
        for (int i = 1; i <= 5; ++i)
            picker->chosen.append(photo(dir, QStringLiteral("p%1.png").arg(i), {300, 200}));
        ImageUploadService service;

        const QStringList urls = await(service.pickAndUploadSeveral(3));

        QCOMPARE(urls.size(), 3);
        QStringList names;
        for (const auto &request : stub.requests())
            names.append(QString::fromUtf8(
                StubImageService::formParts(request)["file"].headers.value("content-disposition")));
        // The first three go in the order picked, and their names end in .jpg because the PNGs
        // were encoded again.
        QCOMPARE(names, QStringList({"form-data; name=\"file\"; filename=\"p1.jpg\"",
                                     "form-data; name=\"file\"; filename=\"p2.jpg\"",
                                     "form-data; name=\"file\"; filename=\"p3.jpg\""}));
    }

    void pickerFailuresPassUnchanged() {
        picker->failureCode = QStringLiteral("unavailable");
        ImageUploadService service;
        try {
            await(service.pickAndUpload());
            QFAIL("the dialog's failure was swallowed");
        } catch (const PluginError &e) {
            // The dialog's own exception type and code must reach the caller, not be turned into
            // an upload failure.
            QCOMPARE(e.code, QStringLiteral("unavailable"));
        }
    }

    void failuresShowInFrench_data() {
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        const int answer = int(StubImageService::Behaviour::Answer);
        // The service's own reason stays out of the displayed text, which gives the status only.
        QTest::newRow("refused with the service's reason")
            << answer << 400 << QByteArray(R"({"error":{"message":"Upload preset not found"}})")
            << "Échec de l'envoi de l'image (400).";
        // The status is judged before the body: the same kind of unreadable body gives a different
        // message under 200.
        QTest::newRow("server error, not JSON") << answer << 502 << QByteArray("<html>Bad gateway</html>")
                                                << "Échec de l'envoi de l'image (502).";
        // A 200 is not enough for success; the answer must also be JSON with a secure_url that is
        // not empty.
        QTest::newRow("no secure_url") << answer << 200 << QByteArray(R"({"public_id":"abc"})")
                                       << "Réponse Cloudinary sans URL d'image.";
        QTest::newRow("empty secure_url")
            << answer << 200 << QByteArray(R"({"secure_url":""})") << "Réponse Cloudinary sans URL d'image.";
        QTest::newRow("not JSON") << answer << 200 << QByteArray("OK")
                                  << "Réponse illisible du service d'images.";
        // Status and body are placeholders in the last two rows, because the stub sends no answer
        // when it hangs up or stays silent.
        QTest::newRow("connection dropped")
            << int(StubImageService::Behaviour::HangUp) << 0 << QByteArray()
            << "Impossible de joindre le service d'images. Vérifiez la connexion.";
        QTest::newRow("no answer in time") << int(StubImageService::Behaviour::Silent) << 0 << QByteArray()
                                           << "L'envoi de l'image a pris trop de temps. Réessayez.";
    }

    void failuresShowInFrench() {
        QFETCH(int, behaviour);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        stub.answer(status, body);
        stub.setBehaviour(StubImageService::Behaviour(behaviour));
        ImageUploadService service;
        // Only the silent row waits this long; it keeps that row from taking the service's normal
        // time limit.
        service.setTimeout(300ms);

        // Three bytes are no complete picture, but uploadBytes() sends what it is given without
        // decoding it.
        QCOMPARE(failureOf(service, "\xFF\xD8\xFF"), message);
    }

    void refusalKeepsTheServiceReason() {
        stub.refuse(400, QStringLiteral("Upload preset not found"));
        ImageUploadService service;
        try {
            await(service.uploadBytes("\xFF\xD8\xFF", QStringLiteral("a.jpg")));
            QFAIL("a refusal went through");
        } catch (const ImageUploadException &e) {
            // The reason hidden from the displayed text is still carried by the exception.
            QCOMPARE(e.detail, QStringLiteral("Upload preset not found"));
        }
    }

    void networkFailuresAreNotWrapped_data() {
        QTest::addColumn<int>("behaviour");
        QTest::newRow("dropped") << int(StubImageService::Behaviour::HangUp);
        QTest::newRow("silent") << int(StubImageService::Behaviour::Silent);
    }

    void networkFailuresAreNotWrapped() {
        QFETCH(int, behaviour);
        stub.setBehaviour(StubImageService::Behaviour(behaviour));
        ImageUploadService service;
        service.setTimeout(300ms);
        try {
            await(service.uploadBytes("\xFF\xD8\xFF", QStringLiteral("a.jpg")));
            QFAIL("the upload went through");
        } catch (const ImageUploadException &) {
            QFAIL("a network failure was reported as a refusal");
        } catch (const NetworkError &) {
            // Each behaviour must arrive as its own type: a dropped connection as NetworkError,
            // silence as TimeoutError. Swapping them fails the comparison in either handler.
            QCOMPARE(behaviour, int(StubImageService::Behaviour::HangUp));
        } catch (const TimeoutError &) {
            QCOMPARE(behaviour, int(StubImageService::Behaviour::Silent));
        }
    }

    void onlySafeAddressesReceivePictures_data() {
        QTest::addColumn<QString>("service");
        QTest::addColumn<bool>("safe");
        // With https any host will do; plain http is accepted for loopback only.
        QTest::newRow("https") << "https://api.cloudinary.com" << true;
        QTest::newRow("http loopback v4") << "http://127.0.0.1:9000" << true;
        QTest::newRow("http localhost") << "http://localhost:9000" << true;
        QTest::newRow("http loopback v6") << "http://[::1]:9000" << true;
        QTest::newRow("http elsewhere") << "http://api.cloudinary.com" << false;
        QTest::newRow("http on the local network") << "http://192.168.1.10" << false;
        // The host has to match as a whole, since this one merely begins like a loopback address.
        QTest::newRow("http name posing as loopback") << "http://127.0.0.1.example.com" << false;
        // A loopback host does not help when the scheme is neither http nor https.
        QTest::newRow("other scheme") << "ftp://127.0.0.1" << false;
    }

    void onlySafeAddressesReceivePictures() {
        QFETCH(QString, service);
        QFETCH(bool, safe);
        QCOMPARE(ImageServiceConfig::isSafe(QUrl(service)), safe);
    }

    void httpAddressIsRefusedBeforeSending() {
        // The stub listens on loopback; reached through a non-loopback name
        // over http, the picture must not leave at all.
        ImageServiceConfig::setServiceUrl(QStringLiteral("http://images.example.com"));
        ImageUploadService service;
        QCOMPARE(failureOf(service, "\xFF\xD8\xFF"),
                 QStringLiteral("Envoi refusé : le service d'images doit être joint en https."));
        QVERIFY(stub.requests().isEmpty());
    }

    void screenSideReportsEveryUpload() {
        picker->chosen = {photo(dir, QStringLiteral("a.png"), {300, 200}),
                          photo(dir, QStringLiteral("b.png"), {300, 200})};
        ImageUploadService service;
        service.setMaxCount(2);
        QSignalSpy uploaded(&service, &ImageUploadService::uploaded);

        service.pickFromFiles();
        // Checked before the event loop runs again, so busy() has to be set within the call
        // itself.
        QVERIFY(service.busy());
        QVERIFY(uploaded.wait(deadline(5000)));

        // One signal carries both addresses, rather than one signal per picture.
        QCOMPARE(uploaded.first().first().toStringList().size(), 2);
        QCOMPARE(service.resultUrl(), QStringLiteral("https://images.test/a.jpg"));
        QCOMPARE(service.progress(), 1.0);
        QVERIFY(!service.busy());
    }

    void screenSideReportsFailure() {
        picker->chosen = {photo(dir, QStringLiteral("a.png"), {300, 200})};
        stub.refuse(413, QStringLiteral("File size too large"));
        ImageUploadService service;
        QSignalSpy failed(&service, &ImageUploadService::failed);

        service.pickFromFiles();
        QVERIFY(failed.wait(deadline(5000)));

        QCOMPARE(failed.first().first().toString(), QStringLiteral("Échec de l'envoi de l'image (413)."));
        QCOMPARE(service.error(), QStringLiteral("Échec de l'envoi de l'image (413)."));
        QVERIFY(!service.busy());
    }

    void laterFailureKeepsEarlierUploads() {
        const QString unreadable = dir.filePath(QStringLiteral("b.png"));
        QFile broken(unreadable);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("pas une image");
        // Closing flushes the text to disk before the service reads the file.
        broken.close();
        picker->chosen = {photo(dir, QStringLiteral("a.png"), {300, 200}), unreadable};
        ImageUploadService service;
        service.setMaxCount(2);
        QSignalSpy uploaded(&service, &ImageUploadService::uploaded);
        QSignalSpy failed(&service, &ImageUploadService::failed);

        service.pickFromFiles();
        QVERIFY(failed.wait(deadline(5000)));

        QCOMPARE(failed.first().first().toString(),
                 QStringLiteral("1 photo sur 2 envoyée — Impossible de lire l'image « b.png »."));
        // The picture already stored is still announced although the second failed. That one
        // failed while being prepared, so only one request reached the stub.
        QCOMPARE(uploaded.size(), 1);
        QCOMPARE(service.resultUrls(), QStringList({"https://images.test/a.jpg"}));
        QCOMPARE(stub.requests().size(), 1);
    }

    // Three pictures picked, the first refused as `refusals` say (each with
    // "Retry-After: <wait>"): a refusal that asks to wait is waited, the wait
    // shown, and tried again, three tries at most; any other refusal, and a
    // wait too long to sit through, is not. The others go whatever the
    // first did, and only the end is told, saying how many went.
    void refusalsThatAskToWait_data() {
        QTest::addColumn<QList<int>>("refusals");
        QTest::addColumn<QByteArray>("wait");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("failure");
        // Three pictures take three requests and the repeated first one a fourth.
        QTest::newRow("429 once, then taken") << QList<int>{429} << QByteArray("1") << 4 << QString();
        QTest::newRow("503 once, then taken") << QList<int>{503} << QByteArray("1") << 4 << QString();
        // The first picture uses up its three tries and the other two need one each: 3 + 2 = 5.
        QTest::newRow("429 at each of three tries")
            << QList<int>{429, 429, 429} << QByteArray("1") << 5
            << "2 photos sur 3 envoyées — Échec de l'envoi de l'image (429). Réessayez dans 1 s.";
        // An hour is too long to wait, so there is one try per picture and the message passes the
        // delay on.
        QTest::newRow("429 asking for an hour")
            << QList<int>{429} << QByteArray("3600") << 3
            << "2 photos sur 3 envoyées — Échec de l'envoi de l'image (429). Réessayez dans 1 h.";
        QTest::newRow("413 is not tried again") << QList<int>{413} << QByteArray("1") << 3
                                                << "2 photos sur 3 envoyées — Échec de l'envoi de l'image (413).";
    }

    void refusalsThatAskToWait() {
        QFETCH(QList<int>, refusals);
        QFETCH(QByteArray, wait);
        QFETCH(int, requests);
        QFETCH(QString, failure);
        // A counted second lasts 20 ms here, so a wait of 1 is short while the texts still say 1
        // s. The setting is static, so the guard restores it even when a comparison fails and
        // returns early.
        RetryAfter::setSecondForTests(20ms);
        const auto restore = qScopeGuard([] { RetryAfter::setSecondForTests(1000ms); });
        // The stub uses these up in order, one per request, so they all fall on the first picture
        // only if its tries are finished before the second is sent.
        for (int status : refusals)
            stub.refuseNext(status, QStringLiteral("Too many uploads"), wait);
        picker->chosen = {photo(dir, QStringLiteral("a.png"), {300, 200}),
                          photo(dir, QStringLiteral("b.png"), {300, 200}),
                          photo(dir, QStringLiteral("c.png"), {300, 200})};
        ImageUploadService service;
        service.setMaxCount(3);
        QStringList statuses;
        connect(&service, &ImageUploadService::stateChanged, this, [&] {
            // stateChanged can come without a new status, so repeats are skipped. On an empty list
            // value(-1) gives an empty string instead of failing.
            if (statuses.value(statuses.size() - 1) != service.status())
                statuses.append(service.status());
        });
        QSignalSpy uploaded(&service, &ImageUploadService::uploaded);
        QSignalSpy failed(&service, &ImageUploadService::failed);

        service.pickFromFiles();
        // Which signals come depends on the row, so the end is seen from busy(), which
        // pickFromFiles() has already set.
        QTRY_VERIFY(!service.busy());

        QCOMPARE(stub.requests().size(), requests);
        QCOMPARE(failed.size(), failure.isEmpty() ? 0 : 1);
        if (!failure.isEmpty())
            QCOMPARE(failed.first().first().toString(), failure);
        QCOMPARE(service.resultUrls().size(), failure.isEmpty() ? 3 : 2);
        // Two or three pictures are stored in every row, and they are announced together, once.
        QCOMPARE(uploaded.size(), 1);
        // More than three requests means that something was tried again, and only then may the
        // waiting text have been shown. It names the coming try, 2 of 3, and the picture, 1 of 3.
        const bool waited = requests > 3;
        QCOMPARE(statuses.contains(QStringLiteral("Serveur occupé : nouvel essai dans 1 s (essai 2/3)… (1 sur 3)")),
                 waited);
    }

    void cameraShotIsUploadedThenDeleted() {
        const QString shot = photo(dir, QStringLiteral("shot.jpg"), {2400, 1800});
        ImageUploadService service;
        QSignalSpy uploaded(&service, &ImageUploadService::uploaded);

        service.uploadCameraPhoto(shot);
        QVERIFY(uploaded.wait(deadline(5000)));

        // 2400 by 1800 is halved to 1200 by 900, the same limit as for picked files.
        QCOMPARE(jpegSize(StubImageService::formParts(stub.requests().first())["file"].data),
                 QSize(1200, 900));
        // Checked without a further wait, so the shot must be gone by the time uploaded() arrives.
        QVERIFY(!QFile::exists(shot));
    }

    void closingTheScreenMidUploadIsHarmless() {
        stub.setBehaviour(StubImageService::Behaviour::Silent);
        picker->chosen = {photo(dir, QStringLiteral("a.png"), {300, 200})};
        auto *service = new ImageUploadService;
        service->setTimeout(300ms);
        service->pickFromFiles();
        // Waiting until the request has arrived makes sure that the service is deleted in the
        // middle of an exchange, not before it begins.
        QTRY_COMPARE(stub.requests().size(), 1);
        // Taken before the delete, so that a connection closed at any moment after it counts as an
        // increase.
        const int closedBefore = stub.closedConnections();
        delete service;
        // The exchange runs to its time limit on its own and touches
        // nothing of the deleted service on the way.
        QTRY_VERIFY(stub.closedConnections() > closedBefore);
    }

    void localBackEndStoresTheUpload() {
        TestServer server;
        QVERIFY2(server.start(), "the local back end did not start");
        // Replaces the stub's address for this test; init() sets it back before the next one.
        ImageServiceConfig::setServiceUrl(server.origin());
        picker->chosen = {photo(dir, QStringLiteral("menu.png"), {1800, 1200})};
        ImageUploadService service;

        const QString url = await(service.pickAndUpload()).value_or(QString());
        QVERIFY2(url.startsWith(server.origin() + QStringLiteral("/uploads/")), qPrintable(url));

        ImageServiceConfig::setUploadPreset(QStringLiteral("inconnu"));
        const QString refusal = failureOf(service, "\xFF\xD8\xFF");
        // Restored before the comparison, because a failed QCOMPARE returns at once and init()
        // does not reset the preset.
        ImageServiceConfig::setUploadPreset({});
        QCOMPARE(refusal, QStringLiteral("Échec de l'envoi de l'image (400)."));
    }
};

QTEST_MAIN(ImageUploadServiceTest)
#include "tst_image_upload_service.moc"
