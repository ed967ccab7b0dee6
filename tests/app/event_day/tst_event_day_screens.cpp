/*
 * Drives a finished reservation's staff and provider tabs through the app's window, then the
 * gate's screen, and checks both the texts shown and the lists stored. initTestCase signs in,
 * creates the space and the reservation on the test server and opens it; init returns to it before
 * each slot. The slots run in declaration order on that one reservation and build on each other:
 * staffTab leaves Yao as the only member, providersTab leaves Son Plus paid and rated, and the
 * badge and gate slots read those records back. Moving a slot, or running a late one alone,
 * therefore changes what it finds.
 */
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickView>
#include <QTest>

#include "../documents/qr_reader.h"
#include "../documents/read_pdf.h"
#include "await.h"
#include "core/event_day/event_day_store.h"
#include "core/navigation/navigator.h"
#include "core/storage/preferences.h"
#include "core/theme/app_colors.h"
#include "core/theme/formats.h"
#include "fake_preferences.h"
#include "kit_looks.h"
#include "features/qr_gate/data/qr_gate.h"
#include "features/reservations/data/badge_pdf_generator.h"
#include "features/reservations/data/event_day_tabs.h"
#include "screen_test.h"

// A finished reservation's Personnel and Prestataires tabs driven as a user
// would, with the access gate checking people in beside them; the team
// invitation through the back end; a provider's badge read back from its
// PDF as a phone at the door would; and the gate's screen with a code
// typed in. Each looked at as PNGs at two widths in both themes.
class EventDayScreensTest : public ScreenTest {
    Q_OBJECT
  public:
    EventDayScreensTest() : ScreenTest(QStringLiteral("jour-j")) {}

  private:
    // Id given by the server: it selects the device lists and forms the middle part of the staff
    // and provider codes.
    QString reservationId;
    // Kept to check that an invitation is sent for the space this reservation belongs to.
    QString espaceId;
    // The server's whole answer to the creation, handed to the badge generator as the reservation
    // to print.
    QJsonObject record;

    // Emits the button's clicked signal straight away instead of sending a pointer event, so
    // neither the button's position nor what lies over it matters, and nothing here checks that it
    // is enabled. When the button is not found, QVERIFY2 leaves this helper only: the failure is
    // recorded, yet the calling slot carries on to its next line.
    void press(const QString &objectName) {
        QQuickItem *button = ui->anyItem(objectName);
        QVERIFY2(button, qPrintable(objectName));
        QMetaObject::invokeMethod(button, "clicked");
    }
    // Filled and edged from the theme's warning colour, and `title` (when
    // given) written in it, in the palette in force.
    bool warningTinted(QQuickItem *box, const QString &title = {}) const {
        // Read at each call, so the comparison follows the theme in force. QColor::rgb() drops the
        // alpha, so a translucent fill of the same hue passes as well as an opaque one.
        const QRgb warning = AppColors::warning().rgb();
        // The null test comes first: the retrying checks may call this before the item exists, and
        // must get false rather than a crash.
        if (!box || box->property("color").value<QColor>().rgb() != warning ||
            box->property("border").value<QObject *>()->property("color").value<QColor>().rgb() != warning)
            return false;
        // Without a title there is no text to look for and the box alone decides; with one, a
        // label that is not found counts as a failure.
        const QQuickItem *label = title.isEmpty() ? nullptr : KitLooks::drawing(box, title);
        return title.isEmpty() || (label && label->property("color").value<QColor>().rgb() == warning);
    }
    // Reads the list from the store at each call, so a check on it sees what was really written
    // and not what the tab still displays.
    QList<PersonnelMembre> staff() {
        return await(EventDayStore::loadPersonnel(Preferences::instance().account(), reservationId));
    }
    QList<Prestataire> providers() {
        return await(EventDayStore::loadPrestataires(Preferences::instance().account(), reservationId));
    }

  private slots:
    // The reservation exists before the app opens, so the list already holds it as card 0 when the
    // side menu leads there.
    void initTestCase() {
        QVERIFY2(prepareSignedIn(), qPrintable(failure));
        espaceId = addSpace();
        QVERIFY2(!espaceId.isEmpty(), qPrintable(failure));
        // The status TERMINE matters: the providers tab is later expected to show its rating
        // banner with the title "Événement terminé".
        const auto reservation = server.call("POST", "/vovad/reservations",
                                             QJsonObject{{"espaceId", espaceId},
                                                         {"clientNom", "Awa Koné"},
                                                         {"nomEvenement", "Mariage Koné"},
                                                         {"statut", "TERMINE"},
                                                         {"dateDebut", "2026-12-19T18:30:00.000Z"},
                                                         {"dateFin", "2026-12-20T02:00:00.000Z"},
                                                         {"montantTotal", 350000}},
                                             token);
        // Checked before the body is used, since a refused creation would leave the id empty and
        // make the later code comparisons fail far from their cause.
        QCOMPARE(reservation.status, 201);
        record = reservation.body.toObject();
        reservationId = record.value("id").toString();
        QVERIFY2(openApp(QStringLiteral("mainScreen")), qPrintable(failure));
        ui->click(QStringLiteral("side_Réservations"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationCard_0")));
        ui->click(QStringLiteral("reservationCard_0"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationDetailScreen")));
    }

    // The theme is set through a static call and so is not tied to this test's window; dark is put
    // back whatever the slots ended on.
    void cleanupTestCase() { AppColors::setIsDark(true); }

    // Every function starts on the reservation, loaded, its sheets closed,
    // however the one before ended.
    void init() {
        QVERIFY2(backTo(QStringLiteral("reservationDetailScreen")), qPrintable(failure));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationTabs")));
    }

    // Takes the list from empty to two members, Awa Koné then Yao, checks the first one in, then
    // deletes her. Yao stays, planned but not checked in, which is the state gateScreen starts
    // from.
    void staffTab() {
        ui->click(QStringLiteral("tab_Personnel"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("personnelEmpty")));
        QVERIFY(!ui->isShown(QStringLiteral("personnelCounters")));
        grabThemes(QStringLiteral("personnel-empty"));

        ui->click(QStringLiteral("personnelAdd"));
        QTRY_VERIFY(shown(QStringLiteral("personnelNom")));
        // Waits out the sheet's opening movement, so that the taps and the pictures below do not
        // meet a sheet still on its way.
        QVERIFY(ui->waitUntilStill(QStringLiteral("personnelNom")));
        setField(QStringLiteral("personnelNom"), QStringLiteral("   "));
        // Three blanks are no name: the field is not empty, yet the sheet refuses to submit.
        QVERIFY(!ui->anyFound(QStringLiteral("sheetPrimaryButton"))->isEnabled());
        setField(QStringLiteral("personnelNom"), QStringLiteral("  Koné "));
        setField(QStringLiteral("personnelPrenom"), QStringLiteral("Awa"));
        setField(QStringLiteral("personnelTelephone"), QStringLiteral("0707070707"));
        // The role is chosen by its stored tag, securite, and comes back on the card as its label,
        // "Sécurité".
        ui->tap(QStringLiteral("personnelPoste_securite"));
        grabThemes(QStringLiteral("personnel-add"));
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("personnelCard_0")));
        // The card may show while the sheet is still closing; the next click on the tab has to
        // wait for both.
        QTRY_VERIFY(!shown(QStringLiteral("personnelNom")));
        // The blanks typed around "  Koné " are gone, and the first name is put in front.
        QCOMPARE(textOf("personnelName_0"), QStringLiteral("Awa Koné"));
        QCOMPARE(textOf("personnelRole_0"), QStringLiteral("Sécurité"));
        // With no planned arrival the card can only say that nobody was checked in; Yao's card
        // below names the expected time instead.
        QCOMPARE(textOf("personnelAttendance_0"), QStringLiteral("Non pointé"));

        // The planned times typed on the keyboard: refused while one is no
        // time, then kept on the member and shown.
        ui->click(QStringLiteral("personnelAdd"));
        QTRY_VERIFY(shown(QStringLiteral("personnelNom")));
        QVERIFY(ui->waitUntilStill(QStringLiteral("personnelNom")));
        setField(QStringLiteral("personnelNom"), QStringLiteral("Yao"));
        // "8h05" is an accepted spelling, stored further down as 08:05, while "25:00" has no such
        // hour. One bad time is enough to hold back the whole sheet.
        typeInto(QStringLiteral("personnelArrivee"), QStringLiteral("8h05"));
        typeInto(QStringLiteral("personnelDepart"), QStringLiteral("25:00"));
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        QTRY_COMPARE(ui->anyFound(QStringLiteral("personnelDepart"))->property("errorText").toString(),
                     QStringLiteral("Heure au format HH:mm, de 00:00 à 23:59"));
        QVERIFY(shown(QStringLiteral("personnelNom")));
        // Emptied first, so that the keys typed next make up the whole content of the field and do
        // not join the refused 25:00.
        setField(QStringLiteral("personnelDepart"), QString());
        typeInto(QStringLiteral("personnelDepart"), QStringLiteral("17:30"));
        // The message goes as soon as the text reads as a time, before the sheet is submitted
        // again.
        QTRY_COMPARE(ui->anyFound(QStringLiteral("personnelDepart"))->property("errorText").toString(), QString());
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("personnelCard_1")));
        QTRY_VERIFY(!shown(QStringLiteral("personnelNom")));
        // No role was tapped for Yao, so the sheet's default applies: a field agent.
        QCOMPARE(textOf("personnelRole_1"), QStringLiteral("Agent terrain"));
        QCOMPARE(textOf("personnelAttendance_1"), QStringLiteral("Attendu à 08:05"));
        // The list comes back in the order of the additions: index 0 is Awa Koné, index 1 is Yao,
        // matching the card numbers.
        const QList<PersonnelMembre> members = staff();
        QCOMPARE(members.size(), 2);
        // value_or turns an absent time into an empty text, so a time that was not stored shows up
        // as a readable mismatch.
        QCOMPARE(members.at(1).heureArriveePrev.value_or(QString()), QStringLiteral("08:05"));
        QCOMPARE(members.at(1).heureDepartPrev.value_or(QString()), QStringLiteral("17:30"));
        // The code is built from the parts already known: prefix, reservation id, then the
        // member's own id after the last underscore.
        QCOMPARE(members.at(0).codeQr, QStringLiteral("PERS_") + reservationId + u'_' + members.at(0).id);

        // The gate checks the first one in while the tab is on view.
        const QrGate::Verdict verdict = await(
            QrGate::decide(members.at(0).codeQr, QStringLiteral("Agent"), QDateTime::currentDateTime()));
        // "Arrivée à " is ten characters long; the time that follows comes from the clock and is
        // left out of the comparison.
        QCOMPARE(verdict.details.value_or(QString()).left(10), QStringLiteral("Arrivée à "));
        // (The gate's screen tells the tabs; here its decision ran alone.)
        ProviderContainer::current()->invalidate(personnelProvider, reservationId);
        QTRY_VERIFY(textOf("personnelAttendance_0").startsWith(u"Présent depuis "));
        // Two members, one arrived and one still awaited: the check-in moves Awa Koné from one
        // counter to the other and leaves the total alone.
        QTRY_COMPARE(textOf("personnelCount_total"), QStringLiteral("2"));
        QTRY_COMPARE(textOf("personnelCount_presents"), QStringLiteral("1"));
        QTRY_COMPARE(textOf("personnelCount_attendus"), QStringLiteral("1"));
        grabThemes(QStringLiteral("personnel-list"));

        ui->click(QStringLiteral("personnelCard_0"));
        QTRY_VERIFY(shown(QStringLiteral("personnelDetailName")));
        QCOMPARE(textOf("personnelDetailName"), QStringLiteral("Awa Koné"));
        QCOMPARE(textOf("personnelCode"), members.at(0).codeQr);
        // No planned arrival was typed for her, and the sheet shows a dash in its place.
        QCOMPARE(textOf("personnelTime_arriveePrev"), QStringLiteral("—"));
        QVERIFY(shown(QStringLiteral("personnelTime_arrivee")));
        grabThemes(QStringLiteral("personnel-detail"));
        press(QStringLiteral("personnelRemove"));
        QTRY_VERIFY(shown(QStringLiteral("confirmTitle")));
        ui->tap(QStringLiteral("confirmButton"));
        // With Awa Koné gone, Yao moves up from card 1 to card 0, so it is card 1 that disappears
        // and card 0 that changes its name.
        QTRY_VERIFY(!ui->isShown(QStringLiteral("personnelCard_1")));
        QTRY_COMPARE(textOf("personnelName_0"), QStringLiteral("Yao"));
        QCOMPARE(staff().size(), 1);
        QTRY_VERIFY(!shown(QStringLiteral("personnelDetailName")));
    }

    // Unlike the two lists, an invitation goes through the server, so the check reads the body of
    // the request that was sent. The second round scripts a refusal to see what Escape does while
    // an answer is awaited.
    void teamInvitation() {
        ui->click(QStringLiteral("tab_Personnel"));
        ui->click(QStringLiteral("personnelInvite"));
        QTRY_VERIFY(shown(QStringLiteral("inviteNom")));
        setField(QStringLiteral("inviteNom"), QStringLiteral("  Yao Kouassi "));
        grabThemes(QStringLiteral("invite-form"));
        ui->tap(QStringLiteral("inviteGenerate"));
        QTRY_VERIFY(shown(QStringLiteral("inviteCodeText")));
        // Three things the user did not spell out: the name loses its blanks, the role is
        // receptionniste although none was tapped, and the space comes from the reservation on
        // view.
        const QJsonObject sent = server.lastBody("POST", "/vovad/equipe/invitations");
        QCOMPARE(sent.value("nom").toString(), QStringLiteral("Yao Kouassi"));
        QCOMPARE(sent.value("role").toString(), QStringLiteral("receptionniste"));
        QCOMPARE(sent.value("espaceId").toString(), espaceId);
        QVERIFY(!textOf("inviteCodeText").isEmpty());
        QVERIFY(textOf("inviteExpiry").startsWith(u"Expire le "));
        grabThemes(QStringLiteral("invite-code"));
        // Escape while the invitation is made closes nothing: the refusal
        // reaches the sheet, which Escape closes once answered.
        ui->tap(QStringLiteral("inviteAgain"));
        // The form returns ready to send with nothing typed again.
        QTRY_VERIFY(ui->anyFound(QStringLiteral("inviteGenerate"))->isEnabled());
        // The answer is scripted before the tap, so that the next invitation request already meets
        // the 403.
        server.script("POST", "/vovad/equipe/invitations", 403, QJsonObject{{"message", "Rôle refusé"}});
        ui->tap(QStringLiteral("inviteGenerate"));
        // Sent right after the tap, with no wait between them, so that the key arrives while the
        // request is still out.
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(ui->anyText(QStringLiteral("Échec : ApiException(403): Rôle refusé")));
        QVERIFY(shown(QStringLiteral("inviteNom")));
        // An enabled button marks the end of the request; the same key pressed from then on closes
        // the sheet.
        QTRY_VERIFY(ui->anyFound(QStringLiteral("inviteGenerate"))->isEnabled());
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("inviteNom")));
    }

    // Follows one provider through its whole life: added with a deposit, badge exported, marked
    // paid, then rated. It ends with an addition that fails, so Son Plus is the only record left
    // for the badge slot.
    void providersTab() {
        ui->click(QStringLiteral("tab_Prestataires"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("prestatairesEmpty")));
        // The event is over but there is nobody to rate yet, so the banner stays away.
        QVERIFY(!ui->isShown(QStringLiteral("notationBanner")));
        grabThemes(QStringLiteral("prestataires-empty"));

        ui->click(QStringLiteral("prestataireAdd"));
        QTRY_VERIFY(shown(QStringLiteral("prestataireNom")));
        QVERIFY(ui->waitUntilStill(QStringLiteral("prestataireNom")));
        // A name takes what the badge prints whole, and the field says so.
        setField(QStringLiteral("prestataireNom"), QString(200, u'S'));
        // All 200 letters are offered and the field keeps the first ones up to the limit, rather
        // than refusing the text.
        QCOMPARE(textOf(QStringLiteral("prestataireNom")).size(), EventDayUi::kLongestProviderName);
        QVERIFY(ui->anyText(QStringLiteral("%1 caractères au plus").arg(EventDayUi::kLongestProviderName)));
        setField(QStringLiteral("prestataireNom"), QStringLiteral("Son Plus"));
        ui->tap(QStringLiteral("prestataireType_dj"));
        setField(QStringLiteral("prestataireTelephone"), QStringLiteral("0707070707"));
        // A quote that does not read is refused, not stored as 0.
        setField(QStringLiteral("prestataireMontant"), QStringLiteral("12.500"));
        QVERIFY(!ui->anyFound(QStringLiteral("sheetPrimaryButton"))->isEnabled());
        // Here the blank only groups the thousands: the text reads as 150000, the amount expected
        // on the card below.
        setField(QStringLiteral("prestataireMontant"), QStringLiteral("150 000"));
        ui->tap(QStringLiteral("prestataireStatut_acompte"));
        grabThemes(QStringLiteral("prestataire-add"));
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("prestataireCard_0")));
        QTRY_VERIFY(!shown(QStringLiteral("prestataireNom")));
        // Expected amounts go through the same formatter as the screen, so the test does not
        // depend on how the currency or the thousands are written.
        QCOMPARE(textOf("prestataireMontant_0"), Formats::money(150000));
        QCOMPARE(textOf("prestataireStatut_0"), QStringLiteral("Acompte versé"));
        QTRY_COMPARE(textOf("notationCount"), QStringLiteral("1 prestataire(s) à noter"));
        // The theme changes while the banner is on view, so its colours must follow without the
        // tab being opened again; the retry leaves them time to do so. The loop ends on dark, the
        // theme the next checks start with.
        for (const bool dark : {false, true}) {
            AppColors::setIsDark(dark);
            QTRY_VERIFY2(warningTinted(ui->anyItem(QStringLiteral("notationBanner")),
                                       QStringLiteral("Événement terminé")),
                         dark ? "dark" : "light");
        }
        // A deposit counts as nothing paid: the whole quote, 150000, stays due until the status is
        // settled.
        QCOMPARE(textOf("resume_reste"), Formats::money(150000));
        // The summary's figures show whole inside their card, wide and narrow.
        for (int width : {1280, 400}) {
            // The same window is resized rather than reopened, so the summary has to lay itself
            // out again at 400 wide.
            view->resize(width, 800);
            for (const char *figure : {"resume_totalDevis", "resume_totalPaye", "resume_reste"})
                QTRY_VERIFY2(KitLooks::showsWhole(ui->anyItem(QString::fromLatin1(figure)),
                                                  ui->anyItem(QStringLiteral("prestatairesResume"))),
                             figure);
        }
        // Back to the wide window before the clicks that follow.
        view->resize(1280, 800);
        grabThemes(QStringLiteral("prestataires-list"));

        ui->click(QStringLiteral("prestataireCard_0"));
        QTRY_VERIFY(shown(QStringLiteral("prestataireDetailName")));
        QVERIFY(shown(QStringLiteral("prestataireCall")) && shown(QStringLiteral("prestataireRate")));
        grabThemes(QStringLiteral("prestataire-detail"));
        press(QStringLiteral("prestataireBadge"));
        // The detail sheet gives way to the export sheet, so the card has to be clicked again
        // further down to reach the payment button.
        QTRY_VERIFY(!shown(QStringLiteral("prestataireDetailName")));
        QTRY_VERIFY(shown(QStringLiteral("badgeExportFileName")));
        // The file name derives from the provider's: "Son Plus" becomes son_plus, in lower case
        // with an underscore for the blank.
        QCOMPARE(textOf("badgeExportFileName"), QStringLiteral("badge_son_plus.pdf"));
        QTRY_VERIFY(shown(QStringLiteral("badgeExport_print")));
        grabThemes(QStringLiteral("prestataire-badge-sheet"));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("badgeExportFileName")));

        ui->click(QStringLiteral("prestataireCard_0"));
        QTRY_VERIFY(shown(QStringLiteral("prestataireMarkPaid")));
        press(QStringLiteral("prestataireMarkPaid"));
        QTRY_COMPARE(textOf("prestataireStatut_0"), QStringLiteral("Soldé"));
        // Once settled, the full quote counts as paid: 150000 less 150000 leaves 0.
        QTRY_COMPARE(textOf("resume_reste"), Formats::money(0));
        QTRY_VERIFY(!shown(QStringLiteral("prestataireDetailName")));

        ui->click(QStringLiteral("notationOpen"));
        QTRY_VERIFY(shown(QStringLiteral("notationGlobaleCount")));
        QVERIFY(ui->waitUntilStill(QStringLiteral("notationGlobaleCount")));
        // The item's name carries the provider's row, then the star: row 0, fourth star, which is
        // stored as a note of 4.
        ui->tap(QStringLiteral("notationGlobaleStar_0_4"));
        setField(QStringLiteral("notationGlobaleComment_0"), QStringLiteral("  Très bien "));
        grabThemes(QStringLiteral("notation"));
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        // The only provider is now rated, so nothing is left to ask for and the banner goes.
        QTRY_VERIFY(!ui->isShown(QStringLiteral("notationBanner")));
        // value(0) on an empty list gives a default record, so a lost provider fails the
        // comparisons below instead of stopping the program.
        const Prestataire rated = providers().value(0);
        QCOMPARE(rated.note.value_or(0), 4);
        QCOMPARE(rated.commentaireNote.value_or(QString()), QStringLiteral("Très bien"));
        // Saving the rating must leave the payment status set just before as it was.
        QCOMPARE(rated.statutPaiement, StatutPaiement::solde);
        // The provider's own note is framed in the same warning colour.
        QTRY_VERIFY(!shown(QStringLiteral("notationGlobaleCount")));
        ui->click(QStringLiteral("prestataireCard_0"));
        QTRY_VERIFY(shown(QStringLiteral("prestataireRating")));
        for (const bool dark : {false, true}) {
            AppColors::setIsDark(dark);
            QTRY_VERIFY2(warningTinted(ui->anyItem(QStringLiteral("prestataireRating"))),
                         dark ? "dark" : "light");
        }
        grabThemes(QStringLiteral("prestataire-rated"));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("prestataireDetailName")));

        // A write that fails once its sheet has closed is still told.
        QTRY_VERIFY(!shown(QStringLiteral("notationGlobaleCount")));
        ui->click(QStringLiteral("prestataireAdd"));
        QTRY_VERIFY(shown(QStringLiteral("prestataireNom")));
        QVERIFY(ui->waitUntilStill(QStringLiteral("prestataireNom")));
        setField(QStringLiteral("prestataireNom"), QStringLiteral("Déco Plus"));
        // Set before the tap, so that the write started by the sheet is the one that fails.
        prefs->failWith(QStringLiteral("disque plein"));
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Échec : le prestataire n'a pas pu être ajouté.")));
        // Switched off again, since the same fake preferences serve the read below and the slots
        // that follow.
        prefs->failWith(QString());
        QTRY_VERIFY(!shown(QStringLiteral("prestataireNom")));
        // The failed addition left no trace: Son Plus is still alone in the list.
        QCOMPARE(providers().size(), 1);
    }

    // The badge a provider shows at the door carries their code, and the
    // gate reads it back from the printed page.
    void providerBadgeScannedBack() {
        // Son Plus as providersTab left it. The badge is built from the same view map as the tab's
        // own, printed to PDF, drawn as a picture, and its code read from the pixels before being
        // given to the gate.
        const Prestataire p = providers().value(0);
        // This local map hides the inherited window of the same name until the end of the slot.
        const QVariantMap view = EventDayTabModel::prestataireView(p);
        ReadPdf pdf(
            BadgePdfGenerator::generateSingle(EventDayUi::providerBadge(view), record.toVariantMap()));
        QVERIFY(pdf.ok());
        QCOMPARE(pdf.pages(), 1);
        // The text is searched without blanks between words, which is why the name appears as
        // SonPlus.
        const QString text = pdf.flat();
        // What the provider does, where a guest's table stands: "DJ", not "Table DJ".
        QVERIFY2(text.contains(u"SonPlus") && text.contains(u"PRESTATAIRE") && text.contains(u"DJ") &&
                     !text.contains(u"Table"),
                 qPrintable(text));
        const QImage page = pdf.renderOnWhite(0, 150);
        // Kept for looking at only: the result of the save is not checked.
        page.save(
            QDir(QStringLiteral(ZELKA_TEST_OUTPUT)).filePath(QStringLiteral("jour-j-badge-prestataire.png")));
        const ReadQr read = readQr(page);
        QVERIFY(read.found);
        QCOMPARE(read.text, p.codeQr);
        // decide() is called without any gate screen, so this arrival is stored but does not enter
        // the session counters checked in gateScreen.
        const QrGate::Verdict verdict =
            await(QrGate::decide(read.text, QStringLiteral("Agent"), QDateTime::currentDateTime()));
        QCOMPARE(verdict.nom, QStringLiteral("PRESTATAIRE — Son Plus"));
        QVERIFY(verdict.autorise);
    }

    // Opens the gate's screen and types five codes in one session, each verdict leading to the
    // counters checked at the end. It needs Yao not yet checked in, as staffTab left him, for his
    // first code to be an arrival and his second a departure.
    void gateScreen() {
        // A guest's badge is made by the back end, and its scan is sent there too; the staff code
        // further down is looked up in the device's list.
        const QString vip =
            server
                .call("POST", "/vovad/qr/badge",
                      QJsonObject{
                          {"reservationId", reservationId}, {"nomInvite", "Awa Koné"}, {"typeBadge", "VIP"}},
                      token)
                .body.toObject()
                .value("badge")
                .toObject()
                .value("codeQr")
                .toString();
        Navigator::instance()->push(QStringLiteral("QrGateScreen"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("qrGateScreen")));
        // Verdicts stay until told to clear, so each can be looked at.
        auto *gate = view->rootObject()->findChild<QrGate *>(QStringLiteral("qrGate"));
        QVERIFY(gate);
        QList<std::function<void()>> clearings;
        // Takes the place of the gate's timer: each step is put in the list, its delay ignored,
        // and none is run in this slot, so no verdict vanishes between a check and its picture.
        gate->setScheduler(
            [&clearings](int, std::function<void()> step) { clearings.append(std::move(step)); });
        // The session figures belong to a finished session, and none has run yet.
        QVERIFY(!ui->isShown(QStringLiteral("gateStats")));
        grabThemes(QStringLiteral("gate-idle"));

        ui->click(QStringLiteral("gateAgentCard"));
        QTRY_VERIFY(shown(QStringLiteral("gateAgentField")));
        // The blanks around the name are dropped, and the trimmed name must then travel with the
        // scan sent to the server.
        setField(QStringLiteral("gateAgentField"), QStringLiteral(" Tarvio "));
        ui->tap(QStringLiteral("gateAgentValidate"));
        QTRY_COMPARE(textOf("gateAgentName"), QStringLiteral("Tarvio"));
        QTRY_VERIFY(!shown(QStringLiteral("gateAgentField")));

        ui->click(QStringLiteral("gateStart"));
        QTRY_VERIFY(shown(QStringLiteral("scanCodeField")));
        setField(QStringLiteral("scanCodeField"), vip);
        ui->tap(QStringLiteral("scanSubmitButton"));
        QTRY_COMPARE(textOf("gateResultTitle"), QStringLiteral("Accès autorisé"));
        QCOMPARE(textOf("gateResultChip"), QStringLiteral("VIP"));
        QCOMPARE(server.lastBody("POST", "/vovad/qr/scanner").value("agentNom").toString(),
                 QStringLiteral("Tarvio"));
        QTRY_VERIFY(ui->waitUntilStill(QStringLiteral("gateResult")));
        grabThemes(QStringLiteral("gate-granted"));

        // Well formed, and for a reservation that does have a staff list, but no member carries
        // the id 999: the refusal concerns the member.
        setField(QStringLiteral("scanCodeField"),
                 QStringLiteral("PERS_") + reservationId + QStringLiteral("_999"));
        ui->tap(QStringLiteral("scanSubmitButton"));
        // The previous verdict is still on screen, so each wait picks a text that differs from it.
        // Here the name or the title would do; for Yao's departure below only the details change.
        QTRY_COMPARE(textOf("gateResultName"), QStringLiteral("Membre inconnu"));
        QCOMPARE(textOf("gateResultTitle"), QStringLiteral("Accès refusé"));
        QTRY_VERIFY(ui->waitUntilStill(QStringLiteral("gateResult")));
        grabThemes(QStringLiteral("gate-refused"));

        // A staff member checked in: the staff verdict, and its counter.
        setField(QStringLiteral("scanCodeField"), staff().value(0).codeQr);
        ui->tap(QStringLiteral("scanSubmitButton"));
        QTRY_COMPARE(textOf("gateResultTitle"), QStringLiteral("Pointage personnel"));
        QCOMPARE(textOf("gateResultName"), QStringLiteral("Yao"));
        QCOMPARE(textOf("gateResultChip"), QStringLiteral("Agent terrain"));
        QVERIFY(textOf("gateResultDetails").startsWith(u"Arrivée à "));
        QTRY_VERIFY(shown(QStringLiteral("gatePillPersonnel")));
        QTRY_VERIFY(ui->waitUntilStill(QStringLiteral("gateResult")));
        grabThemes(QStringLiteral("gate-staff"));

        // Typed again while its verdict shows, the same badge is checked
        // again: its departure.
        setField(QStringLiteral("scanCodeField"), staff().value(0).codeQr);
        ui->tap(QStringLiteral("scanSubmitButton"));
        QTRY_VERIFY(textOf("gateResultDetails").startsWith(u"Départ à "));
        // An emptied field shows that the code was taken; in the paused case below it keeps its
        // text.
        QCOMPARE(textOf("scanCodeField"), QString());
        // Paused, a typed code stays in its field with the reason, and is
        // checked once the scan resumes.
        ui->click(QStringLiteral("gatePause"));
        setField(QStringLiteral("scanCodeField"), vip);
        ui->tap(QStringLiteral("scanSubmitButton"));
        QTRY_VERIFY(shown(QStringLiteral("scanTypedWait")));
        QCOMPARE(textOf("scanTypedWait"), QStringLiteral("Scan en pause : reprenez le scan pour vérifier ce code."));
        QCOMPARE(textOf("scanCodeField"), vip);
        grabThemes(QStringLiteral("gate-typed-paused"));
        ui->click(QStringLiteral("gatePause"));
        QTRY_VERIFY(!shown(QStringLiteral("scanTypedWait")));
        // The kept code is sent by this second tap, with nothing typed again.
        ui->tap(QStringLiteral("scanSubmitButton"));
        // The VIP badge was let in at the start of the session, so its second entry is refused.
        QTRY_COMPARE(textOf("gateResultDetails"), QStringLiteral("Déjà entré"));
        QCOMPARE(textOf("scanCodeField"), QString());

        ui->click(QStringLiteral("gateStop"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("gateStats")));
        // Five codes were checked: VIP granted, 999 refused, Yao's arrival and departure granted,
        // VIP again refused. That makes 3 and 2, total 5. The code typed during the pause was not
        // counted until it was really checked.
        QCOMPARE(textOf("gateStat_autorises"), QStringLiteral("3"));
        QCOMPARE(textOf("gateStat_refuses"), QStringLiteral("2"));
        QCOMPARE(textOf("gateStat_total"), QStringLiteral("5"));
        // Yao's two scans add one to the staff figure, not two.
        QCOMPARE(textOf("gateStat_personnel"), QStringLiteral("Personnel : 1"));
        grabThemes(QStringLiteral("gate-stats"));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationDetailScreen")));
    }
};

// QTEST_MAIN creates a GUI application, which the QQuickView needs. The moc file is included after
// it because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(EventDayScreensTest)
#include "tst_event_day_screens.moc"
