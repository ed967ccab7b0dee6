/*
 * Loads the photo field and the camera dialog from short QML snippets in a KitView, clicks their
 * buttons by object name and checks what they show and emit. Uploads go to a local stub service
 * whose address is set before each test, and the chosen file comes from a fake selector. A test
 * therefore sets the stub's answer and the picker's choice before it clicks. Expectations about
 * the camera follow the machine's own list of video inputs, so they hold with or without one.
 */
#include <QCameraDevice>
#include <QDir>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/services/image_upload/image_service_config.h"
#include "fake_file_selector.h"
#include "kit_view.h"
#include "stub_image_service.h"

// The photo field that forms drop in, driven like a user would.
class PhotoPickerButtonTest : public QObject {
    Q_OBJECT
    StubImageService stub;
    // Holds the generated pictures until the test object goes. All tests share it, so two photos
    // of the same name would overwrite each other.
    QTemporaryDir dir;
    FakeFileSelector *picker = nullptr;

    // Writes a real 600 x 400 picture, its format taken from the suffix of the name, and returns
    // its full path. An empty string means the picture could not be saved.
    QString photo(const QString &name) {
        QImage image(600, 400, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString path = dir.filePath(name);
        return image.save(path) ? path : QString();
    }

  private slots:
    void initTestCase() {
        KitView::prepareProcess();
        QVERIFY(stub.start());
    }

    // Qt Test calls this before each test function and each data row. The address can be read here
    // because initTestCase has already started the stub.
    void init() {
        stub.reset();
        ImageServiceConfig::setServiceUrl(stub.origin());
        picker = FakeFileSelector::install();
    }

    void cameraChoiceOnlyWithACamera() {
        KitView kit("Item { PhotoPickerButton { objectName: 'field'; width: 360 } }");
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        QVERIFY(kit.found("photoFilesButton")->isVisible());
        // Offscreen machines have no camera: the choice is not offered at all.
        QCOMPARE(kit.found("photoCameraButton")->isVisible(), !QMediaDevices::videoInputs().isEmpty());
    }

    // Without a camera the shot cannot be taken; the dialog, its preview
    // and its capture session are then torn down closed or still open
    // (the window shut under it) without harm.
    void cameraDialogOpensAndGoesAway_data() {
        QTest::addColumn<bool>("cancelFirst");
        QTest::newRow("Annuler") << true;
        QTest::newRow("window closed while open") << false;
    }

    void cameraDialogOpensAndGoesAway() {
        QFETCH(bool, cancelFirst);
        // Held by pointer so that the window can be destroyed at a chosen moment, with the dialog
        // still open in the second row.
        auto kit = std::make_unique<KitView>("Item { CameraCaptureDialog { objectName: 'camera' } }");
        QVERIFY2(kit->load(), qPrintable(kit->errors()));
        // The signal is declared in QML, so there is no C++ member to point to and the spy needs
        // the string form.
        QSignalSpy captured(kit->object("camera"), SIGNAL(captured(QString)));
        QMetaObject::invokeMethod(kit->object("camera"), "openFor",
                                  Q_ARG(QVariant, dir.filePath("shot.jpg")));
        QVERIFY(kit->waitOpened("camera"));

        QCOMPARE(kit->found("cameraShootButton")->isEnabled(), !QMediaDevices::videoInputs().isEmpty());
        if (cancelFirst) {
            kit->click("cameraCancelButton");
            QVERIFY(kit->waitOpened("camera", false));
        }
        QCOMPARE(captured.count(), 0);
        // Destroys the window and all it holds. In the second row nothing has closed the dialog
        // before this.
        kit.reset();
    }

    void cameraShotsGoToFreshTemporaryFiles() {
        KitView kit("Item { PhotoPickerButton { objectName: 'field'; width: 360 } }");
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        QStringList targets;
        for (int i = 0; i < 2; ++i) {
            QMetaObject::invokeMethod(kit.object("field"), "openCamera");
            QVERIFY(kit.waitOpened("photoCameraDialog"));
            // The path is read while the dialog is open. The dialog must then be seen closed
            // before the next pass opens it again.
            targets.append(kit.read("photoCameraDialog", "targetPath").toString());
            kit.click("cameraCancelButton");
            QVERIFY(kit.waitOpened("photoCameraDialog", false));
        }
        // The added slash makes the file lie inside the temporary folder: a sibling such as
        // /tmpother would not match /tmp/.
        QVERIFY(targets.at(0).startsWith(QDir::tempPath() + QLatin1Char('/')));
        QVERIFY(targets.at(0).endsWith(QLatin1String(".jpg")));
        QVERIFY(targets.at(0) != targets.at(1));
    }

    void chosenFileEndsAsTheFieldsAddress() {
        stub.answerUrl(QStringLiteral("https://images.test/menu/attieke.jpg"));
        picker->chosen = {photo(QStringLiteral("attieke.png"))};
        KitView kit("Item { PhotoPickerButton { objectName: 'field'; width: 360 } }");
        QVERIFY2(kit.load(), qPrintable(kit.errors()));
        QCOMPARE(kit.read("photoFilesButton", "text").toString(), QStringLiteral("Ajouter une photo"));
        // The spy is set up before the click so that no signal can be missed.
        QSignalSpy uploaded(kit.object("field"), SIGNAL(uploaded(QString)));

        kit.click("photoFilesButton");
        // wait() counts only a signal that comes after it starts, so the upload has to end through
        // the event loop and not within the click.
        QVERIFY(uploaded.wait(deadline(5000)));

        QCOMPARE(uploaded.first().first().toString(), QStringLiteral("https://images.test/menu/attieke.jpg"));
        QCOMPARE(kit.read("field", "imageUrl").toString(),
                 QStringLiteral("https://images.test/menu/attieke.jpg"));
        QCOMPARE(kit.read("photoFilesButton", "text").toString(), QStringLiteral("Changer la photo"));
        QVERIFY(!kit.found("photoError")->isVisible());
    }

    // Starts from a field that already has a picture, to show that a refused upload replaces
    // nothing. The message carries the status code, 400, and not the text the service sent.
    void refusalShowsUnderTheButtons() {
        stub.refuse(400, QStringLiteral("Invalid image file"));
        picker->chosen = {photo(QStringLiteral("a.png"))};
        KitView kit("Item { PhotoPickerButton { objectName: 'field'; width: 360; "
                    "imageUrl: 'https://images.test/old.jpg' } }");
        QVERIFY2(kit.load(), qPrintable(kit.errors()));

        kit.click("photoFilesButton");

        // Polled, since the refusal arrives through the event loop some time after the click.
        QTRY_VERIFY(kit.found("photoError")->isVisible());
        QCOMPARE(kit.read("photoError", "text").toString(),
                 QStringLiteral("Échec de l'envoi de l'image (400)."));
        // The field keeps the picture it had.
        QCOMPARE(kit.read("field", "imageUrl").toString(), QStringLiteral("https://images.test/old.jpg"));
    }
};

QTEST_MAIN(PhotoPickerButtonTest)
#include "tst_photo_picker_button.moc"
