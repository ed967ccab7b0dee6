/*
 * Builds up ticket types and sales on one reservation, then checks the figures the tab derives
 * from them. The functions form a chain: the empty tab is seen first, two types are then created,
 * and the second of them is sold until none is left. Before each function init() restores the
 * screen but not the data, so their order matters. Links the app opens go to a fake launcher that
 * records them, and stored types are also read back directly to prove that a refused form saved
 * nothing.
 */
#include <QJsonObject>
#include <QQuickView>
#include <QTest>
#include <QUrl>

#include "../documents/fake_launcher.h"
#include "await.h"
#include "core/event_tickets/event_tickets.h"
#include "core/storage/preferences.h"
#include "core/theme/formats.h"
#include "screen_test.h"

// The reservation's "Billetterie" tab driven as an organiser does: types
// made in the add sheet (a quota or price with a dot refused and said why,
// an empty quota read as 999), tickets sold to the end of a quota, the
// ticket sheet sent over WhatsApp; looked at as PNGs.
class BilleterieScreensTest : public ScreenTest {
    Q_OBJECT
  public:
    BilleterieScreensTest() : ScreenTest(QStringLiteral("billetterie")) {}

  private:
    // Installed in initTestCase and not deleted here; its "opened" list holds the links the app
    // asked to open.
    FakeLauncher *launcher = nullptr;
    QString reservationId;

    // Returns once the name field has stopped moving, so that taps and typing do not aim at a
    // sheet still sliding in.
    void openSheet() {
        ui->click(QStringLiteral("billeterieCreer"));
        QVERIFY(ui->waitUntilStill(QStringLiteral("ticketTypeNom")));
    }

  private slots:
    void initTestCase() {
        QVERIFY2(prepareSignedIn(), qPrintable(failure));
        const QString espaceId = addSpace();
        QVERIFY2(!espaceId.isEmpty(), qPrintable(failure));
        const auto reservation = server.call("POST", "/vovad/reservations",
                                             QJsonObject{{"espaceId", espaceId},
                                                         {"clientNom", "Awa Koné"},
                                                         {"nomEvenement", "Concert de Noël"},
                                                         {"dateDebut", "2026-12-24T19:00:00.000Z"},
                                                         {"dateFin", "2026-12-25T01:00:00.000Z"},
                                                         {"montantTotal", 500000}},
                                             token);
        QCOMPARE(reservation.status, 201);
        reservationId = reservation.body.toObject().value("id").toString();
        // Put in place before the app opens, so that no link from the tests reaches a real
        // application.
        launcher = FakeLauncher::install(FakeLauncher::Answer::Opened);
        QVERIFY2(openApp(QStringLiteral("mainScreen")), qPrintable(failure));
        ui->click(QStringLiteral("side_Réservations"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationCard_0")));
        ui->click(QStringLiteral("reservationCard_0"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationDetailScreen")));
        ui->click(QStringLiteral("tab_Billetterie"));
        // The reservation is new, so the tab must open on its "no type" text; emptyTab counts on
        // that.
        QTRY_VERIFY(ui->isShown(QStringLiteral("billeterieAucunType")));
    }

    // Every function starts on the reservation's Billetterie, no sheet open,
    // however the one before ended.
    void init() {
        // Qt Test calls this before every test function, the first included. Types and tickets
        // made earlier remain.
        QVERIFY2(backTo(QStringLiteral("reservationDetailScreen")), qPrintable(failure));
        ui->click(QStringLiteral("tab_Billetterie"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("billeterieCreer")));
    }

    // Nothing stored: no summary, both empty texts.
    void emptyTab() {
        // Holds only while no type exists, so this function has to stay ahead of
        // typesFromTheSheet.
        QTRY_VERIFY(ui->showsText(QStringLiteral("Aucun type de ticket défini.")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Aucun ticket vendu.")));
        QVERIFY(!ui->isShown(QStringLiteral("billeterieResume")));
        grabThemes(QStringLiteral("vide"));
    }

    // A chip names the type; "1.000" is refused under its field rather than
    // read as one franc or as the default quota; "1 000" reads; an empty
    // quota is 999.
    void typesFromTheSheet() {
        openSheet();
        // Tapping the chip must both fill the name field and mark the chip as checked.
        ui->tap(QStringLiteral("ticketSuggestion_Early Bird"));
        QTRY_COMPARE(textOf(QStringLiteral("ticketTypeNom")), QStringLiteral("Early Bird"));
        QVERIFY(ui->anyFound(QStringLiteral("ticketSuggestion_Early Bird"))->property("checked").toBool());
        // Without a price "Créer" does nothing and says nothing.
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        // Gives the sheet time to close or complain; checked at once, the two lines below could
        // pass before anything had happened. The chip has filled in the name, so the price is what
        // is lacking.
        QTest::qWait(200);
        QVERIFY(shown(QStringLiteral("ticketTypeNom")));
        QCOMPARE(textOf(QStringLiteral("ticketTypePrixError")), QString());

        // Both fields get the dotted number so that a single tap must flag both: one error does
        // not hide the other.
        typeInto(QStringLiteral("ticketTypePrix"), QStringLiteral("1.000"));
        typeInto(QStringLiteral("ticketTypeQuota"), QStringLiteral("1.000"));
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        QTRY_VERIFY(textOf(QStringLiteral("ticketTypeQuotaError")).contains(QStringLiteral("sans point")));
        QVERIFY(textOf(QStringLiteral("ticketTypePrixError")).contains(QStringLiteral("sans point")));
        grabThemes(QStringLiteral("feuille-refus"));
        // Read from storage under the account and the reservation, not from the screen: the two
        // refused attempts must have left no type behind.
        QVERIFY(
            await(EventTickets::loadTypesTicket(Preferences::instance().account(), reservationId)).isEmpty());

        // The sheet is still open with the refused "1.000" in both fields, so the price is
        // replaced and the quota emptied.
        setField(QStringLiteral("ticketTypePrix"), QStringLiteral("1 000"));
        setField(QStringLiteral("ticketTypeQuota"), QString());
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        QTRY_VERIFY(!shown(QStringLiteral("ticketTypeNom")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("ticketType_0")));
        // The empty quota became 999; with none sold, 999 - 0 leaves 999.
        QTRY_COMPARE(textOf(QStringLiteral("ticketTypeLigne_0")),
                     QStringLiteral("0 vendus / 999 quota — 999 restants"));

        openSheet();
        // This name is typed rather than picked from a chip. The quota of 2 is small enough for
        // the next function to sell out.
        typeInto(QStringLiteral("ticketTypeNom"), QStringLiteral("Entrée VIP"));
        typeInto(QStringLiteral("ticketTypePrix"), QStringLiteral("5 000"));
        typeInto(QStringLiteral("ticketTypeQuota"), QStringLiteral("2"));
        grabThemes(QStringLiteral("feuille"));
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        // The new type follows "Early Bird" and takes index 1, the card that
        // sellToTheEndOfTheQuota sells from.
        QTRY_VERIFY(ui->isShown(QStringLiteral("ticketType_1")));
        QTRY_VERIFY(!shown(QStringLiteral("ticketTypeNom")));
        // Quotas are added over both types: 999 + 2 = 1001.
        QTRY_COMPARE(textOf(QStringLiteral("billeterieCompte")), QStringLiteral("0 / 1001"));
    }

    // Each sale opens its ticket, whose WhatsApp link carries the code; the
    // last seat turns the card to "Complet"; the summary adds them up.
    void sellToTheEndOfTheQuota() {
        // Two rounds because type 1, made by typesFromTheSheet, has a quota of 2.
        for (int sale = 0; sale < 2; ++sale) {
            // Waits for the button to be enabled, so the second round does not tap while the first
            // sale is still settling.
            QTRY_VERIFY(ui->found(QStringLiteral("ticketVendre_1"))->property("enabled").toBool());
            ui->tap(QStringLiteral("ticketVendre_1"));
            QTRY_VERIFY(shown(QStringLiteral("ticketSheetQr")));
            QVERIFY(ui->waitUntilStill(QStringLiteral("ticketSheetWhatsApp")));
            // The amount goes through Formats::money, so the check follows the app's own way of
            // writing prices.
            QCOMPARE(textOf(QStringLiteral("ticketSheetType")),
                     QStringLiteral("Entrée VIP — ") + Formats::money(5000));
            // One round is enough for the captures and the link; it also keeps the launcher's
            // count at exactly 1.
            if (sale == 0) {
                grabThemes(QStringLiteral("ticket"));
                ui->tap(QStringLiteral("ticketSheetWhatsApp"));
                QTRY_COMPARE(launcher->opened.size(), 1);
                // Decoded first, since a link carries spaces, line breaks and the emoji
                // percent-encoded, a space as %20 for instance. The comparison stops at "TKT_":
                // the rest of the code is left unchecked.
                const QString url = QUrl::fromPercentEncoding(launcher->opened.first().toUtf8());
                QVERIFY2(url.contains(
                             QStringLiteral("wa.me/?text=*🎫 Ticket Entrée VIP*\nÉvénement : Concert de Noël\n"
                                            "Code : TKT_")),
                         qPrintable(url));
            }
            // The ticket sheet must be gone before the next round can tap the sell button again.
            QTest::keyClick(view.get(), Qt::Key_Escape);
            QTRY_VERIFY(!shown(QStringLiteral("ticketSheetQr")));
        }
        // Both seats are taken, 2 - 2 = 0, and the button must change its text and also become
        // disabled.
        QTRY_COMPARE(textOf(QStringLiteral("ticketTypeLigne_1")),
                     QStringLiteral("2 vendus / 2 quota — 0 restants"));
        QTRY_COMPARE(ui->found(QStringLiteral("ticketVendre_1"))->property("text").toString(),
                     QStringLiteral("Complet"));
        QTRY_VERIFY(!ui->found(QStringLiteral("ticketVendre_1"))->property("enabled").toBool());
        // Sales are summed over all types, 0 of 999 plus 2 of 2, and the revenue is 2 x 5000 =
        // 10000.
        QTRY_COMPARE(textOf(QStringLiteral("billeterieCompte")), QStringLiteral("2 / 1001"));
        QTRY_COMPARE(textOf(QStringLiteral("billeterieRevenus")), Formats::money(10000));
        // Sold tickets are numbered from 0, so index 1 is the second sale's row.
        QTRY_VERIFY(ui->isShown(QStringLiteral("ticketVendu_1")));
        grabThemes(QStringLiteral("ventes"));
        // With no sheet open, Escape leaves the reservation itself instead of closing something on
        // top of it.
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!ui->isShown(QStringLiteral("reservationDetailScreen")));
    }
};

QTEST_MAIN(BilleterieScreensTest)
#include "tst_billeterie_screens.moc"
