/*
 * Drives the badges tab of one reservation from an empty list to a revoked badge, checking both
 * what the window shows and what the local server holds. The reservation is created over HTTP
 * before the window opens, and its id then serves in the badge paths and the expected file names.
 * Window, server and badges are shared by the slots, which Qt Test runs in declaration order, so
 * each one starts from what the previous left behind. Waiting checks (QTRY_) stand where the
 * interface needs time, plain ones where the state must already hold.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickView>
#include <QTest>

#include "core/theme/app_colors.h"
#include "fake_plugins.h"
#include "screen_test.h"
#include "test_server.h"

// The badges tab of a reservation driven like a user would, against the
// local back end: issuing badges, the QR dialog, the badge sheet, the export
// sheet and its failures, revocation; each looked at as PNGs at two widths
// in both themes.
class BadgesScreensTest : public ScreenTest {
    Q_OBJECT
  public:
    BadgesScreensTest() : ScreenTest(QStringLiteral("badges")) {}

  private:
    // Filled in initTestCase from the server's answer; every badge path and the name of the full
    // export are built from it.
    QString reservationId;

    // A button further down a sheet than the window shows: pressed as the
    // user would after scrolling to it.
    void press(const QString &objectName) {
        // A missing button fails with its object name, but the check returns from this helper
        // alone: the calling slot runs on to its next check.
        QQuickItem *button = ui->anyItem(objectName);
        QVERIFY2(button, qPrintable(objectName));
        // Emits the signal without any pointer event, so whether the button is visible or enabled
        // is not tested here; the slot checks separately that the revoke button is shown.
        QMetaObject::invokeMethod(button, "clicked");
    }

    // Asks the server rather than the screen. The value returned is the guest's name, nomInvite,
    // of the first badge whose statut is REVOQUE, or an empty string when none is revoked.
    QString revokedId() {
        for (const QJsonValue &badge :
             server.call("GET", "/vovad/qr/badges/" + reservationId, {}, token).body.toArray())
            if (badge.toObject().value("statut").toString() == u"REVOQUE")
                return badge.toObject().value("nomInvite").toString();
        return {};
    }

  private slots:
    void initTestCase() {
        QVERIFY2(prepareSignedIn(), qPrintable(failure));
        const QString espaceId = addSpace();
        QVERIFY2(!espaceId.isEmpty(), qPrintable(failure));
        // Needs the space's id from the step before. The event name given here is looked for again
        // on the badge sheet.
        const auto reservation = server.call("POST", "/vovad/reservations",
                                             QJsonObject{{"espaceId", espaceId},
                                                         {"clientNom", "Awa Koné"},
                                                         {"nomEvenement", "Mariage Koné"},
                                                         {"dateDebut", "2026-12-19T18:30:00.000Z"},
                                                         {"dateFin", "2026-12-20T02:00:00.000Z"},
                                                         {"montantTotal", 350000}},
                                             token);
        // Checked before the id is read: a refused request would leave an empty id, and the later
        // paths would point at no reservation.
        QCOMPARE(reservation.status, 201);
        reservationId = reservation.body.toObject().value("id").toString();
        // Opened last, so that the reservation already exists when the tests look for it as card
        // 0.
        QVERIFY2(openApp(QStringLiteral("mainScreen")), qPrintable(failure));
    }

    // Runs even after a failed slot, so dark is the theme set at the end wherever the captures
    // stopped.
    void cleanupTestCase() { AppColors::setIsDark(true); }

    void issueShowExportAndRevoke() {
        ui->click(QStringLiteral("side_Réservations"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationCard_0")));
        QVERIFY(server.requests("/vovad/qr/badges/" + reservationId).isEmpty());
        ui->click(QStringLiteral("reservationCard_0"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationDetailScreen")));
        // The badges are asked for only once their tab is opened.
        QTest::qWait(300);
        // An absence cannot be waited for: without the 300 ms pause this check could pass merely
        // because an early request had not arrived yet.
        QVERIFY(server.requests("/vovad/qr/badges/" + reservationId).isEmpty());
        ui->click(QStringLiteral("tab_Badges QR"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("badgesEmpty")));
        QTRY_COMPARE(textOf("figure_total"), QStringLiteral("0"));
        QTRY_COMPARE(textOf("figure_rate"), QStringLiteral("0%"));
        // With no badge there is nothing to export, so the button stays hidden until the list has
        // rows.
        QVERIFY(!ui->isShown(QStringLiteral("badgesExportAll")));
        grabThemes(QStringLiteral("tab-empty"));

        // A badge issued: its QR code shows at once, the fields empty.
        ui->type(QStringLiteral("badgeNameField"), QStringLiteral("  Awa Koné "));
        ui->type(QStringLiteral("badgeTableField"), QStringLiteral("12"));
        ui->click(QStringLiteral("badgeType_VIP"));
        ui->click(QStringLiteral("badgeCreate"));
        QTRY_VERIFY(shown(QStringLiteral("badgeQrTitle")));
        QCOMPARE(textOf("badgeQrTitle"), QStringLiteral("Awa Koné"));
        QTRY_COMPARE(ui->anyFound(QStringLiteral("badgeQrImage"))->property("status").toInt(),
                     1); // Image.Ready
        // Read without waiting: the form must already be cleared while the dialog is up, ready for
        // the next guest.
        QCOMPARE(textOf("badgeNameField"), QString());
        QCOMPARE(textOf("badgeTableField"), QString());
        grabThemes(QStringLiteral("qr-dialog"));
        ui->tap(QStringLiteral("badgeQrClose"));
        QTRY_VERIFY(!shown(QStringLiteral("badgeQrTitle")));

        ui->type(QStringLiteral("badgeNameField"), QStringLiteral("Yao Kouassi"));
        ui->click(QStringLiteral("badgeCreate"));
        QTRY_VERIFY(shown(QStringLiteral("badgeQrTitle")));
        ui->tap(QStringLiteral("badgeQrClose"));
        // Rows count from 0 and the new badge comes after the old one: Awa Koné stays at row 0 and
        // Yao Kouassi takes row 1, which the sheet and revocation steps rely on.
        QTRY_VERIFY(ui->isShown(QStringLiteral("badgeRow_1")));
        QTRY_COMPARE(textOf("figure_total"), QStringLiteral("2"));
        QCOMPARE(textOf("badgeState_0"), QStringLiteral("Non scanné"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Table 12")));
        grabThemes(QStringLiteral("tab-list"));

        // The sheet of the first badge, then its PDF.
        ui->click(QStringLiteral("badgeRow_0"));
        QTRY_VERIFY(shown(QStringLiteral("badgeSheetName")));
        QCOMPARE(textOf("badgeSheetName"), QStringLiteral("Awa Koné"));
        QVERIFY(ui->anyText(QStringLiteral("Mariage Koné")));
        QVERIFY(shown(QStringLiteral("badgeSheetRevoke")));
        QVERIFY(!shown(QStringLiteral("badgeRevokedCover")));
        grabThemes(QStringLiteral("sheet"));
        ui->tap(QStringLiteral("badgeSheetPdf"));
        // The export sheet takes the badge sheet's place, so the test waits for the one to appear
        // and the other to go.
        QTRY_VERIFY(shown(QStringLiteral("badgeExportFileName")));
        QTRY_VERIFY(shown(QStringLiteral("badgeExport_print")));
        QTRY_VERIFY(!shown(QStringLiteral("badgeSheetName")));
        // The file name comes from the guest's: lower case, the space turned into an underscore,
        // the accent kept, so "Awa Koné" gives "badge_awa_koné.pdf".
        QCOMPARE(textOf("badgeExportFileName"), QStringLiteral("badge_awa_koné.pdf"));
        grabThemes(QStringLiteral("export-sheet"));

        // Printing starts once the sheet has closed; its failure is still
        // told while the screen is on view.
        ui->tap(QStringLiteral("badgeExport_print"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Erreur impression : L'impression n'est pas disponible ici")));
        // The next step clicks a row of the tab, so the export sheet has to be gone first.
        QTRY_VERIFY(!shown(QStringLiteral("badgeExportFileName")));

        // Revoking the second badge, after the confirmation.
        ui->click(QStringLiteral("badgeRow_1"));
        QTRY_VERIFY(shown(QStringLiteral("badgeSheetName")));
        press(QStringLiteral("badgeSheetRevoke"));
        QTRY_VERIFY(shown(QStringLiteral("confirmTitle")));
        ui->tap(QStringLiteral("cancelButton"));
        QTRY_VERIFY(!shown(QStringLiteral("confirmTitle")));
        QVERIFY(shown(QStringLiteral("badgeSheetName")));
        // Cancelling must leave the server untouched and the sheet open; the second press below
        // depends on that open sheet.
        QVERIFY(revokedId().isEmpty());
        press(QStringLiteral("badgeSheetRevoke"));
        QTRY_VERIFY(shown(QStringLiteral("confirmTitle")));
        ui->tap(QStringLiteral("confirmButton"));
        QTRY_COMPARE(textOf("badgeState_1"), QStringLiteral("Révoqué"));
        QTRY_VERIFY(!shown(QStringLiteral("badgeSheetName")));
        // The row's new label could be the screen's doing alone; this confirms that the server
        // revoked the right badge.
        QCOMPARE(revokedId(), QStringLiteral("Yao Kouassi"));
        // Revoking changes a badge's state without removing it, so the total stays at 2.
        QCOMPARE(textOf("figure_total"), QStringLiteral("2"));

        // Reopened to see the revoked form of the sheet: the cover is drawn and revoking is no
        // longer offered, while the PDF still is.
        ui->click(QStringLiteral("badgeRow_1"));
        QTRY_VERIFY(shown(QStringLiteral("badgeRevokedCover")));
        QVERIFY(!shown(QStringLiteral("badgeSheetRevoke")));
        QVERIFY(shown(QStringLiteral("badgeSheetPdf")));
        grabThemes(QStringLiteral("sheet-revoked"));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("badgeSheetName")));

        // Every badge, revoked ones included, to share as a file.
        grabThemes(QStringLiteral("tab-revoked"));
        ui->click(QStringLiteral("badgesExportAll"));
        QTRY_VERIFY(shown(QStringLiteral("badgeExport_share")));
        // Named after the first eight characters of the reservation's id: an id starting
        // "1a2b3c4d-" would give "badges_1a2b3c4d.pdf". The share sheet must carry the same name.
        QCOMPARE(textOf("badgeExportFileName"), QStringLiteral("badges_") + reservationId.left(8) + ".pdf");
        ui->tap(QStringLiteral("badgeExport_share"));
        QTRY_VERIFY(shown(QStringLiteral("shareFileName")));
        QCOMPARE(textOf("shareFileName"), QStringLiteral("badges_") + reservationId.left(8) + ".pdf");
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("shareFileName")));

        // Leaves the window on the reservation list, where the next slot begins.
        ui->click(QStringLiteral("backButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationsScreen")));
    }

    // A new badge's code is the guest's to receive: a tap beside it, however
    // late, leaves it on screen; "Fermer" closes it.
    void aNewBadgesCodeClosesOnlyByItsButton() {
        // Expects the reservation list to be on view already, since nothing here opens it from the
        // side menu.
        ui->click(QStringLiteral("reservationCard_0"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationDetailScreen")));
        ui->click(QStringLiteral("tab_Badges QR"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("badgeCreate")));
        ui->type(QStringLiteral("badgeNameField"), QStringLiteral("Aya Kouamé"));
        ui->click(QStringLiteral("badgeCreate"));
        QTRY_VERIFY(shown(QStringLiteral("badgeQrTitle")));
        // Fetched as a plain QObject because the test reads the dialog's own "opened" property,
        // not just whether its title can be seen.
        QObject *dialog = ui->found("reservationDetailScreen")->findChild<QObject *>(QStringLiteral("badgeQrDialog"));
        QVERIFY(dialog);
        // The title may show before the dialog counts as opened; waiting here makes the check
        // after the tap start from a dialog known to be open.
        QTRY_VERIFY(dialog->property("opened").toBool());
        // Eight pixels from the left edge at mid-height, for instance (8, 400) in a window 800
        // high: beside the dialog, not on it.
        ui->tapAt(QPoint(8, view->height() / 2));
        QVERIFY2(dialog->property("opened").toBool(), "a tap beside the new badge's code closed it");
        ui->tap(QStringLiteral("badgeQrClose"));
        QTRY_VERIFY(!shown(QStringLiteral("badgeQrTitle")));
        ui->click(QStringLiteral("backButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationsScreen")));
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(BadgesScreensTest)
#include "tst_badges_screens.moc"
