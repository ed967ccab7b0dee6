/*
 * Drives the detail page of one reservation through its export sheets and its signature page, and
 * checks both what is on screen and the text inside the PDFs. A signed-in app, a space and the
 * reservation are made in initTestCase and shared by the tests, while init brings the app back to
 * the detail page before each of them. The tests find items by object name, act by simulated
 * mouse, touch or key, wait for the new state, then read the PDF from the job held by the sheet. A
 * check that fails inside a helper leaves the helper only, not the test that called it.
 */
#include <QBuffer>
#include <QJsonObject>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include "../documents/fake_launcher.h"
#include "../documents/read_pdf.h"
#include "core/services/documents/document_error.h"
#include "core/services/documents/document_job.h"
#include "core/shell.h"
#include "core/theme/app_colors.h"
#include "fake_plugins.h"
#include "kit_looks.h"
#include "screen_test.h"
#include "test_server.h"

// A reservation's paper, driven like a user would from its detail: the
// invoice's export sheet and its three actions (a print that fails after
// the sheet has gone is still told), the contract naming the signed-in
// user, and the signature page from an empty pad to the signed contract;
// each looked at as PNGs at two widths in both themes.
class ReservationDocumentsScreensTest : public ScreenTest {
    Q_OBJECT
  public:
    ReservationDocumentsScreensTest() : ScreenTest(QStringLiteral("resa-documents")) {}

  private:
    FakeLauncher *launcher = nullptr;
    // Given by the back end when the reservation is created. The expected file names are built
    // from its lower-case form, so "VUZ-1" would give "facture_vuz-1.pdf".
    QString reference;
    QString ownerName;

    // The document of the export sheet shown over the Infos tab.
    DocumentJob *sheetJob() const {
        // A sheet object can be in the tree without being on screen, so a job is returned only
        // while the export title is shown. Otherwise the result is null, and since the tests
        // dereference it directly they first wait for the sheet's share button.
        for (QObject *sheet : view->rootObject()->findChildren<QObject *>(QStringLiteral("documentExport")))
            if (auto *job = qvariant_cast<DocumentJob *>(sheet->property("job")))
                if (shown(QStringLiteral("exportTitle")))
                    return job;
        return nullptr;
    }

    void closeSheets() {
        QTest::keyClick(view.get(), Qt::Key_Escape);
        // Waits for the title to go, so that the next click meets the page and not a sheet that is
        // still closing.
        QTRY_VERIFY(!shown(QStringLiteral("exportTitle")));
    }

    // Draws one mouse stroke through the points, given in the pad's own coordinates. The list must
    // hold at least one point, as its first and last are read without a check.
    void draw(const QList<QPointF> &points) {
        QQuickItem *pad = ui->item(QStringLiteral("signaturePad"));
        QVERIFY(pad);
        // Simulated events take window coordinates, so each point is mapped at the moment it is
        // sent.
        auto at = [pad](QPointF p) { return pad->mapToScene(p).toPoint(); };
        QTest::mousePress(view.get(), Qt::LeftButton, {}, at(points.first()));
        for (const QPointF &p : points.mid(1)) {
            QTest::mouseMove(view.get(), at(p), 5);
        }
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, at(points.last()), 5);
    }

    // The same stroke with a finger on a touch screen.
    void drawByTouch(const QList<QPointF> &points) {
        // Static, so the touch device is registered once for the process however many strokes are
        // drawn.
        static QPointingDevice *touchScreen = QTest::createTouchDevice();
        QQuickItem *pad = ui->item(QStringLiteral("signaturePad"));
        QVERIFY(pad);
        auto at = [pad](QPointF p) { return pad->mapToScene(p).toPoint(); };
        // The temporary touch sequence sends its event when it is destroyed, at the end of the
        // statement; press, move and release therefore arrive as three separate events. They share
        // touch point 0, which makes them one finger.
        QTest::touchEvent(view.get(), touchScreen).press(0, at(points.first()), view.get());
        for (const QPointF &p : points.mid(1)) {
            // Runs the event loop between two moves, so the pad can handle the points one after
            // the other.
            QTest::qWait(5);
            QTest::touchEvent(view.get(), touchScreen).move(0, at(p), view.get());
        }
        QTest::touchEvent(view.get(), touchScreen).release(0, at(points.last()), view.get());
    }

    // A wave of 24 points, with x from 40 to 316 by steps of 12 and y within 40 of 90, so between
    // 50 and 130. The pad must be larger than that for the whole stroke to land on it.
    QList<QPointF> scribble() const {
        QList<QPointF> points;
        for (int x = 40; x <= 320; x += 12)
            points.append(QPointF(x, 90 + 40 * std::sin(x / 30.0)));
        return points;
    }

    void openSignaturePage() {
        ui->click(QStringLiteral("signatureTile"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("signatureScreen")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("signaturePad")));
        // The stroke is mapped from the pad's position, so drawing while the page still slides in
        // would send points to places the pad has already left.
        ui->waitUntilSettled(); // the page's entrance
        QVERIFY(ui->waitUntilStill(QStringLiteral("signaturePad")));
    }

  private slots:
    void initTestCase() {
        QVERIFY2(prepareSignedIn(), qPrintable(failure));
        // The contract must carry this name, so it is read from the back end rather than written
        // here, and an empty one is refused because every text contains it.
        ownerName = server.call("GET", "/auth/me", {}, token).body.toObject().value("nom").toString();
        QVERIFY(!ownerName.isEmpty());
        const QString espaceId = addSpace();
        QVERIFY2(!espaceId.isEmpty(), qPrintable(failure));
        // The client's and the event's names are looked for again later in the contract, in the
        // message to the client and on the signature page; changing them here means changing them
        // there.
        const auto created = server.call("POST", "/vovad/reservations",
                                         QJsonObject{{"espaceId", espaceId},
                                                     {"clientNom", "Awa Koné"},
                                                     {"clientTelephone", "0707070707"},
                                                     {"typeEvenement", "mariage"},
                                                     {"nomEvenement", "Mariage Koné"},
                                                     {"dateDebut", "2026-12-20T18:00:00.000Z"},
                                                     {"dateFin", "2026-12-21T02:00:00.000Z"},
                                                     {"nbInvites", 150},
                                                     {"montantTotal", 350000},
                                                     {"acompteVerse", 100000}},
                                         token);
        QCOMPARE(created.status, 201);
        reference = created.body.toObject().value("reference").toString();
        QVERIFY(reference.startsWith("VUZ-"));
        // Installed before the app opens, so that links opened by the app are recorded in its list
        // from the start.
        launcher = FakeLauncher::install(FakeLauncher::Answer::Opened);
        QVERIFY2(openApp(QStringLiteral("mainScreen")), qPrintable(failure));
        ui->click(QStringLiteral("side_Réservations"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationCard_0")));
        ui->click(QStringLiteral("reservationCard_0"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationDetailScreen")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("factureTile")));
    }

    void cleanupTestCase() {
        AppColors::setIsDark(true);
        // The printer is a static setting that outlives the test which set it; an empty one
        // removes it.
        DocumentJob::setPrinter({});
    }

    // Every function starts on the reservation's Infos, no sheet open and
    // no page above it, however the one before ended.
    void init() {
        QVERIFY2(backTo(QStringLiteral("reservationDetailScreen")), qPrintable(failure));
        QTRY_VERIFY(ui->isShown(QStringLiteral("factureTile")));
    }

    void invoiceSheetPrintsSharesAndSummarises() {
        ui->click(QStringLiteral("factureTile"));
        QTRY_VERIFY(shown(QStringLiteral("exportShare")));
        QCOMPARE(textOf(QStringLiteral("exportTitle")), QStringLiteral("Facture"));
        QCOMPARE(textOf(QStringLiteral("exportFileName")), QStringLiteral("facture_") + reference.toLower() + ".pdf");
        QVERIFY(shown(QStringLiteral("exportPrint")));
        QVERIFY(shown(QStringLiteral("exportWhatsApp")));
        QVERIFY(ReadPdf(sheetJob()->pdf()).allText().contains(QStringLiteral("NET À PAYER")));
        grabThemes(QStringLiteral("export-sheet"));

        // The print dialog outlives the sheet; its failure is still told.
        bool sheetGoneAtFailure = false;
        // Stands in for the print dialog. It runs the event loop until the export title has gone,
        // and only then throws, so the failure comes when no sheet is left to show it. Data that
        // does not start as a PDF returns false instead, and the printer's own message would then
        // be missing from the snack checked below.
        DocumentJob::setPrinter([&](const QByteArray &pdf, const QString &) -> bool {
            sheetGoneAtFailure =
                QTest::qWaitFor([&] { return !shown(QStringLiteral("exportTitle")); }, deadline(3000));
            if (!pdf.startsWith("%PDF"))
                return false;
            throw DocumentError(QStringLiteral("Imprimante hors ligne"));
        });
        // The spy exists before the tap, so a message sent at once is counted too.
        QSignalSpy snacks(Shell::instance(), &Shell::snackRequested);
        ui->tap(QStringLiteral("exportPrint"));
        QTRY_COMPARE(snacks.count(), 1);
        QCOMPARE(snacks.at(0).at(0).toString(), QStringLiteral("Erreur impression : Imprimante hors ligne"));
        // Read after the snack has come, since the printer has set the flag by then. It stays
        // false if the sheet was still up when the wait ran out.
        QVERIFY(sheetGoneAtFailure);

        ui->click(QStringLiteral("factureTile"));
        QTRY_VERIFY(shown(QStringLiteral("exportShare")));
        ui->tap(QStringLiteral("exportShare"));
        QTRY_VERIFY(shown(QStringLiteral("shareFileName")));
        QCOMPARE(textOf(QStringLiteral("shareFileName")), QStringLiteral("facture_") + reference.toLower() + ".pdf");
        QTest::qWait(300);
        grabThemes(QStringLiteral("share-sheet"));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("shareFileName")));

        ui->click(QStringLiteral("factureTile"));
        QTRY_VERIFY(shown(QStringLiteral("exportWhatsApp")));
        // The list keeps what earlier actions opened; emptied here, it must hold exactly one link
        // after the tap.
        launcher->opened.clear();
        ui->tap(QStringLiteral("exportWhatsApp"));
        QTRY_COMPARE(launcher->opened.size(), 1);
        // The text is percent-encoded UTF-8: %20 is a space, %C3%A9 is é, %2C the comma and %0A
        // the line break after the greeting.
        QVERIFY2(launcher->opened.first().contains(QStringLiteral("?text=Bonjour%20Awa%20Kon%C3%A9%2C%0AVeuillez%20"
                                                                  "trouver%20ci-joint%20votre%20facture%20")),
                 qPrintable(launcher->opened.first()));
        QTRY_VERIFY(!shown(QStringLiteral("exportTitle")));
    }

    void contractNamesTheSignedInUser() {
        ui->click(QStringLiteral("contratTile"));
        QTRY_VERIFY(shown(QStringLiteral("exportShare")));
        QCOMPARE(textOf(QStringLiteral("exportTitle")), QStringLiteral("Contrat de location"));
        QCOMPARE(textOf(QStringLiteral("exportFileName")), QStringLiteral("contrat_") + reference.toLower() + ".pdf");
        const QString text = ReadPdf(sheetJob()->pdf()).allText();
        QVERIFY2(text.contains(ownerName), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Awa Koné")));
        closeSheets();

        // Without the user's name the lessor is the owner, silently.
        server.script("GET", "/auth/me", 500, QJsonObject{{"message", "panne"}}, 1);
        // Made before the click, so that a message sent while the name fails to load would be
        // counted in the zero expected once the sheet is up.
        QSignalSpy snacks(Shell::instance(), &Shell::snackRequested);
        ui->click(QStringLiteral("contratTile"));
        QTRY_VERIFY(shown(QStringLiteral("exportShare")));
        QVERIFY(ReadPdf(sheetJob()->pdf()).allText().contains(QStringLiteral("Propriétaire")));
        QCOMPARE(snacks.count(), 0);
        closeSheets();
    }

    void signaturePageSignsTheContract() {
        openSignaturePage();
        QCOMPARE(textOf(QStringLiteral("signatureClient")), QStringLiteral("Awa Koné"));
        QCOMPARE(textOf(QStringLiteral("signatureEvent")), QStringLiteral("Mariage Koné"));
        QVERIFY(ui->isShown(QStringLiteral("signatureHint")));
        // An empty pad cannot be validated: the button is there but disabled.
        QVERIFY(!ui->found(QStringLiteral("validateSignature"))->isEnabled());
        grabThemes(QStringLiteral("signature-empty"));

        draw(scribble());
        QTRY_VERIFY(!ui->isShown(QStringLiteral("signatureHint")));
        // Checked without waiting, so the button must already be enabled by the time the hint has
        // gone.
        QVERIFY(ui->found(QStringLiteral("validateSignature"))->isEnabled());
        // The border is a grouped property, an object of its own reached through the frame; the
        // check for null comes before its width is read.
        const auto *border =
            ui->found(QStringLiteral("signatureFrame"))->property("border").value<QObject *>();
        QVERIFY2(border, "no border on signatureFrame");
        QCOMPARE(border->property("width").toInt(), 2);
        grabThemes(QStringLiteral("signature-drawn"));

        // "Effacer" brings the empty pad back; a finger signs as well as the mouse.
        QVERIFY(KitLooks::kitButton(ui->item(QStringLiteral("clearSignature"))));
        ui->click(QStringLiteral("clearSignature"));
        // Hint and button are waited for separately here, so either may change first.
        QTRY_VERIFY(ui->isShown(QStringLiteral("signatureHint")));
        QTRY_VERIFY(!ui->found(QStringLiteral("validateSignature"))->isEnabled());

        drawByTouch(scribble());
        QTRY_VERIFY(ui->found(QStringLiteral("validateSignature"))->isEnabled());
        QTRY_VERIFY(!ui->isShown(QStringLiteral("signatureHint")));
        ui->click(QStringLiteral("validateSignature"));
        // Waits until the page's item no longer exists, not merely until it is hidden; the signed
        // contract's sheet then opens over the detail page.
        QTRY_VERIFY(!ui->item(QStringLiteral("signatureScreen")));
        QTRY_VERIFY(shown(QStringLiteral("exportShare")));
        QCOMPARE(textOf(QStringLiteral("exportTitle")), QStringLiteral("Contrat signé"));
        QCOMPARE(textOf(QStringLiteral("exportFileName")),
                 QStringLiteral("contrat_signe_") + reference.toLower() + ".pdf");
        QVERIFY(ui->isShown(QStringLiteral("reservationDetailScreen")));
        QVERIFY(ReadPdf(sheetJob()->pdf()).allText().contains(QStringLiteral("Signature du Locataire")));
        grabThemes(QStringLiteral("signed-sheet"));
        closeSheets();
    }

    void leavingTheSignaturePageSignsNothing() {
        openSignaturePage();
        draw(scribble());
        QTRY_VERIFY(ui->found(QStringLiteral("validateSignature"))->isEnabled());
        ui->click(QStringLiteral("backButton"));
        QTRY_VERIFY(!ui->item(QStringLiteral("signatureScreen")));
        // An absence cannot be waited for, so a sheet is given 300 ms to appear before the test
        // states that leaving with a drawn pad opened none.
        QTest::qWait(300);
        QVERIFY(!shown(QStringLiteral("exportTitle")));
        QVERIFY(ui->isShown(QStringLiteral("reservationDetailScreen")));
    }
};

// The class is declared in a .cpp file, so the code moc generates for its slots has to be included
// after it.
QTEST_MAIN(ReservationDocumentsScreensTest)
#include "tst_reservation_documents_screens.moc"
