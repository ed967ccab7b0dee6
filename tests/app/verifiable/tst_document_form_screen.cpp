#include <QDir>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include "core/navigation/navigator.h"
#include "core/services/documents/document_job.h"
#include "core/services/image_upload/image_upload_service.h"
#include "read_pdf.h"
#include "screen_test.h"

// The waiver form from the Plus hub: a template filled from the fields,
// the document registered with the back end and offered in its sheet, with
// the verification block, and without it when the back end fails.
class DocumentFormScreenTest : public ScreenTest {
    Q_OBJECT
  public:
    DocumentFormScreenTest() : ScreenTest(QStringLiteral("waiver")) {}

  private:
    DocumentJob *latestJob() const {
        QQuickItem *page = ui->anyItem(QStringLiteral("documentFormScreen"));
        if (!page)
            return nullptr;
        const QList<DocumentJob *> jobs = page->findChildren<DocumentJob *>(Qt::FindDirectChildrenOnly);
        return jobs.isEmpty() ? nullptr : jobs.last();
    }
    // The document's pages as printed, beside the screens' pictures.
    void savePages(const QByteArray &pdf, const QString &name, int pages) {
        ReadPdf read(pdf);
        QVERIFY(read.ok());
        QCOMPARE(read.pages(), pages);
        QDir().mkpath(QStringLiteral(ZELKA_TEST_OUTPUT));
        for (int page = 0; page < pages; ++page)
            QVERIFY(read.renderOnWhite(page, 110).save(
                QStringLiteral(ZELKA_TEST_OUTPUT "/%1%2.png")
                    .arg(name, page > 0 ? QStringLiteral("-%1").arg(page + 1) : QString())));
    }
    void grabStill(const QString &shot) {
        // The pointer off every control, so no tooltip shows in the pictures.
        QTest::mouseMove(view.get(), QPoint(view->width() - 2, view->height() / 2));
        QTest::qWait(300);
        grabThemes(shot);
    }
    void generate(QByteArray &pdf) {
        QPointer<DocumentJob> before = latestJob();
        ui->click(QStringLiteral("documentGenerer"));
        QTRY_VERIFY(latestJob() && latestJob() != before.data());
        DocumentJob *job = latestJob();
        QTRY_VERIFY(job->ready());
        QTRY_VERIFY(shown(QStringLiteral("exportShare")));
        pdf = job->pdf();
    }

  private slots:
    void initTestCase() { QVERIFY2(startSignedIn(), qPrintable(failure)); }

    // Every function starts with no sheet open, on the form once it was
    // opened, however the one before ended.
    void init() {
        const bool open = ui->item(QStringLiteral("documentFormScreen")) != nullptr;
        QVERIFY2(backTo(open ? QStringLiteral("documentFormScreen") : QStringLiteral("mainScreen")),
                 qPrintable(failure));
        if (!open && QTest::currentTestFunction() == QByteArrayLiteral("identityPhotoWithoutACamera"))
            Navigator::instance()->push(QStringLiteral("DocumentFormScreen"), {{"type", "decharge"}});
    }

    void aWaiverRegisteredThenOneWithoutTheBackEnd() {
        // As the hub's "Décharge" card opens it.
        Navigator::instance()->push(QStringLiteral("DocumentFormScreen"), {{"type", "decharge"}});
        QTRY_VERIFY(shown(QStringLiteral("documentFormScreen")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Nouveau — Décharge")));
        QVERIFY(!shown(QStringLiteral("mode_Wave")));
        grabStill(QStringLiteral("form"));

        // Required fields first.
        ui->click(QStringLiteral("documentGenerer"));
        QTRY_COMPARE(ui->anyFound(QStringLiteral("docNom"))->property("errorText").toString(),
                     QStringLiteral("Champ requis"));
        QVERIFY(server.requestBodies("POST", "/documents").isEmpty());

        typeInto(QStringLiteral("docNom"), QStringLiteral("Awa Koné"));
        typeInto(QStringLiteral("docObjet"), QStringLiteral("Salle A, clés et sono"));
        typeInto(QStringLiteral("docMontant"), QStringLiteral("50 000"));
        ui->click(QStringLiteral("modele_1"));
        QTRY_VERIFY(textOf(QStringLiteral("docTexte"))
                        .startsWith(QStringLiteral(
                            "Je soussigné(e) Awa Koné reconnais avoir reçu la somme de 50 000 FCFA")));

        // A name takes what the back end registers, no more; the waiver's
        // text says what it takes, and one past it is refused before
        // anything is sent.
        setField(QStringLiteral("docNom"), QString(130, u'A'));
        QCOMPARE(textOf(QStringLiteral("docNom")).size(), 120);
        setField(QStringLiteral("docNom"), QStringLiteral("Awa Koné"));
        QCOMPARE(textOf(QStringLiteral("docTexteAide")), QStringLiteral("10000 caractères au plus"));
        const QString modele = textOf(QStringLiteral("docTexte"));
        setField(QStringLiteral("docTexte"),
                 QStringLiteral("Une clause qui se répète encore. ").repeated(310));
        ui->click(QStringLiteral("documentGenerer"));
        QTRY_VERIFY(ui->anyFound(QStringLiteral("docTexteAide"))->property("errorText").toString() ==
                    QStringLiteral("10000 caractères au plus"));
        QVERIFY(server.requestBodies("POST", "/documents").isEmpty());

        // A text longer than a page goes on over the next ones.
        setField(QStringLiteral("docTexte"),
                 QStringLiteral("Une clause qui se répète encore. ").repeated(120));
        QByteArray longer;
        generate(longer);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(ui->anyFound(QStringLiteral("docTexteAide"))->property("errorText").toString().isEmpty());
        savePages(longer, QStringLiteral("waiver-pdf-two-pages"), 2);
        QVERIFY(withoutSpaces(ReadPdf(longer).text(1)).contains(QStringLiteral("Page2/2")));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("exportShare")));
        setField(QStringLiteral("docTexte"), modele);

        QByteArray registered;
        generate(registered);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(textOf(QStringLiteral("exportTitle")), QStringLiteral("Décharge prêt"));
        QVERIFY(!shown(QStringLiteral("exportWhatsApp")));
        const QJsonObject sent = server.lastBody("POST", "/documents");
        QCOMPARE(sent.value("type").toString(), QStringLiteral("DECHARGE"));
        QCOMPARE(sent.value("amount").toDouble(), 50000.0);
        QVERIFY(withoutSpaces(ReadPdf(registered).allText()).contains(QStringLiteral("Documentauthentique")));
        grabStill(QStringLiteral("sheet"));
        savePages(registered, QStringLiteral("waiver-pdf-verified"), 1);
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("exportShare")));

        // The back end fails: the document comes out all the same, silently,
        // without the block.
        server.script("POST", "/documents", 500, QJsonObject{{"message", "Panne"}});
        QByteArray unregistered;
        generate(unregistered);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(
            !withoutSpaces(ReadPdf(unregistered).allText()).contains(QStringLiteral("Documentauthentique")));
        savePages(unregistered, QStringLiteral("waiver-pdf-unverified"), 1);
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("exportShare")));
    }

    // The identity photo's sheet on a computer without a camera says so
    // and stays open on "Appareil photo", the gallery still offered.
    void identityPhotoWithoutACamera() {
        if (ImageUploadService().cameraAvailable())
            QSKIP("this computer has a camera");
        QTRY_VERIFY(shown(QStringLiteral("documentFormScreen")));
        ui->click(QStringLiteral("docRecto"));
        QVERIFY(ui->waitUntilStill(QStringLiteral("pieceCamera")));
        QTRY_VERIFY(shown(QStringLiteral("pieceGallery")));
        QTRY_VERIFY(shown(QStringLiteral("pieceNoCamera")));
        QTRY_VERIFY(textOf(QStringLiteral("pieceNoCamera"))
                        .startsWith(QStringLiteral("Aucune caméra sur cet ordinateur")));
        grabStill(QStringLiteral("piece-sans-camera"));
        // The sheet as a popup: closing starts at once, however long it slides.
        QObject *sheet = ui->anyItem(QStringLiteral("pieceGallery"));
        while (sheet && !sheet->inherits("QQuickPopupItem"))
            sheet = static_cast<QQuickItem *>(sheet)->parentItem();
        QVERIFY(sheet && sheet->parent());
        sheet = sheet->parent();
        QVERIFY(sheet->property("opened").toBool());
        ui->tap(QStringLiteral("pieceCamera"));
        QVERIFY(sheet->property("opened").toBool());
        QVERIFY(!ui->anyItem(QStringLiteral("pieceCameraDialog")));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("pieceGallery")));
        QVERIFY(shown(QStringLiteral("documentFormScreen")));
    }
};

QTEST_MAIN(DocumentFormScreenTest)
#include "tst_document_form_screen.moc"
