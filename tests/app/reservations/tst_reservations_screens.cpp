/*
 * Runs as one Qt Test program whose functions share a single signed-in session, window and test
 * server, so what one function creates is still there for the next. Qt Test calls the private
 * slots in the order they are declared, and the code leans on it: the empty list is checked before
 * anything is created, the form function then leaves one confirmed reservation, and the calendar
 * function looks for it. Answers come from the back end unless a function scripts one, which is
 * how refusals, slow replies and incomplete records are produced. Checks on the screen mostly
 * poll, because replies and page changes arrive after the click that causes them.
 */
#include <QFont>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickView>
#include <QTest>

#include "core/navigation/navigator.h"
#include "core/theme/app_colors.h"
#include "core/theme/formats.h"
#include "fake_plugins.h"
#include "features/reservations/data/reservation_form.h"
#include "features/reservations/data/reservations_ui.h"
#include "late_frames.h"
#include "screen_test.h"
#include "test_server.h"

// The reservation screens driven like a user would, against the local back
// end: the list's empty and error states, the form's checks, a creation
// opened in its detail with a status change and a payment, the calendar;
// each looked at as PNGs at two widths in both themes.
class ReservationsScreensTest : public ScreenTest {
    Q_OBJECT
  public:
    ReservationsScreensTest() : ScreenTest(QStringLiteral("reservations")) {}

  private:
    // Gives an invalid QVariant when no item has that name, which then converts to an empty
    // string, false or zero. That lets the polling macros call it again and again while a page is
    // still being built, without touching a null pointer.
    QVariant read(const QString &objectName, const char *property) {
        QQuickItem *item = ui->item(objectName);
        return item ? item->property(property) : QVariant();
    }

    // A finger pulling the content down from `from`, slow enough not to
    // fling, then lifted; whether the pull indicator showed under it.
    bool pull(QPoint from, int dy = 300) {
        // One move is sent for every 10 px, 16 ms apart: the default 300 px makes 30 moves over
        // about half a second, and 40 px makes 4. A dy under 10 would give no move at all, only a
        // press and a release.
        QTest::mousePress(view.get(), Qt::LeftButton, {}, from);
        const int steps = dy / 10;
        for (int i = 1; i <= steps; ++i) {
            QTest::qWait(16);
            // Multiplying before dividing keeps the rounding from adding up, and the last move,
            // where i equals steps, lands exactly on dy: for 45 px in 4 steps the offsets are 11,
            // 22, 33 and 45.
            QTest::mouseMove(view.get(), from + QPoint(0, dy * i / steps));
        }
        QTest::qWait(100);
        // Read while the button is still down: callers check right after the release that the
        // indicator has gone, so a later reading would miss it.
        const bool shown = ui->isShown(QStringLiteral("refreshIndicator"));
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, from + QPoint(0, dy));
        return shown;
    }

    // Counts the GET requests only, so a request by another method recorded for the same path does
    // not pass for a reload. Opening the detail already reads the record, hence callers compare
    // with a count taken beforehand instead of expecting a fixed number.
    int detailReads(const QString &id) {
        int n = 0;
        for (const QJsonObject &r : server.requests(QStringLiteral("/vovad/reservations/") + id))
            n += r.value("method").toString() == u"GET" ? 1 : 0;
        return n;
    }

    // An absent pill gives an empty string, so a polled comparison goes on waiting until the page
    // that holds the pill is there.
    QString pillText(const QString &objectName) {
        QQuickItem *pill = ui->item(objectName);
        return pill ? pill->property("text").toString() : QString();
    }

  private slots:
    // If one of these steps fails, Qt Test runs none of the functions below. The space is added
    // before the application opens, and the form later picks it as the first entry of its list.
    void initTestCase() {
        QVERIFY2(prepareSignedIn(), qPrintable(failure));
        QVERIFY2(!addSpace().isEmpty(), qPrintable(failure));
        QVERIFY2(openApp(QStringLiteral("mainScreen")), qPrintable(failure));
    }

    // The theme flag is static and so belongs to no window; it is put to dark whatever the last
    // function left.
    void cleanupTestCase() { AppColors::setIsDark(true); }

    // Every function starts on the list of every reservation, no page above
    // it, however the one before ended.
    void init() {
        // Pages stacked above the main screen are closed first, and only then is the list chosen.
        // When a check in here fails, Qt Test skips the function that was about to run.
        QVERIFY2(backTo(QStringLiteral("mainScreen")), qPrintable(failure));
        QVERIFY2(showDestination(QStringLiteral("Réservations"), QStringLiteral("reservationsScreen")),
                 qPrintable(failure));
        // The filter has to be on screen before its property is read, since the pointer found
        // returns is used without a check.
        QTRY_VERIFY(ui->isShown(QStringLiteral("filter_all")));
        // The click is made only when another filter was left on, as after a function that stopped
        // halfway.
        if (!ui->found(QStringLiteral("filter_all"))->property("selected").toBool())
            ui->click(QStringLiteral("filter_all"));
    }

    // Needs a back end without reservations, so it has to stay declared before the function that
    // creates one.
    void emptyListAndItsErrorView() {
        ui->click(QStringLiteral("side_Réservations"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationsScreen")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationsEmpty")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Aucune réservation")));
        QTRY_VERIFY(ui->showsText(
            QStringLiteral("Créez votre première réservation pour commencer à gérer vos événements.")));
        grabThemes(QStringLiteral("list-empty"));

        // A refusal shows the error view at once, without the reason.
        server.script("GET", "/vovad/reservations", 403, QJsonObject{{"message", "Interdit"}}, 1);
        // Changing the filter makes the list ask again, and that request takes the scripted 403.
        // The script is good for one answer, so the retry further down reaches the back end and
        // gets an empty list.
        ui->click(QStringLiteral("filter_ANNULE"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationsError")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Erreur de chargement")));
        QVERIFY(!ui->showsText(QStringLiteral("Interdit")));
        grabThemes(QStringLiteral("list-error"));
        ui->click(QStringLiteral("retryButton"));
        // The ANNULE filter is still on here, so this is the empty view of a filtered list; the
        // click that follows goes back to every reservation.
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationsEmpty")));
        ui->click(QStringLiteral("filter_all"));
    }

    // Follows one reservation from an untouched form to a confirmed record with one payment. Each
    // stage builds on the one before, and the reservation it leaves, starting today, is the one
    // the calendar function opens.
    void formChecksThenCreatesAndTheDetailOpens() {
        ui->click(QStringLiteral("reservationsAddButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationFormScreen")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("createReservationButton")));
        // Pressed with nothing filled in, the form has to show the messages of its missing choices
        // and fields together, not one per press.
        ui->click(QStringLiteral("createReservationButton"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Sélectionnez un espace")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Sélectionnez un type")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Champ requis")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Requis")));
        grabThemes(QStringLiteral("form-checks"));

        // The choices are made by setting the index, without opening the drop-down lists. Index 0
        // is the space added in initTestCase, whose name the detail must show later.
        ui->found(QStringLiteral("espaceField"))->setProperty("currentIndex", 0);
        ui->found(QStringLiteral("typeField"))->setProperty("currentIndex", 0);
        ui->type(QStringLiteral("clientNomField"), QStringLiteral("Awa Koné"));
        // Of the five characters typed, the four digits stay.
        ui->type(QStringLiteral("telephoneField"), QStringLiteral("07a07")); // letters do not go in
        QCOMPARE(ui->found(QStringLiteral("telephoneField"))->property("text").toString(),
                 QStringLiteral("0707"));
        ui->type(QStringLiteral("nomEvenementField"), QStringLiteral("Mariage Koné"));
        ui->type(QStringLiteral("invitesField"), QStringLiteral("150"));
        ui->type(QStringLiteral("totalField"), QStringLiteral("350000"));
        // A name past the back end's 200 characters does not go in; refused
        // under their fields, in French: an e-mail that is not one, a deposit
        // above the total.
        ui->clear(QStringLiteral("clientNomField"));
        ui->type(QStringLiteral("clientNomField"), QString(400, u'A'));
        QCOMPARE(ui->found(QStringLiteral("clientNomField"))->property("text").toString(), QString(200, u'A'));
        ui->type(QStringLiteral("emailField"), QStringLiteral("awa.kone"));
        // 1 100 000 is above the 350 000 typed as the total, so the deposit is refused.
        ui->type(QStringLiteral("acompteField"), QStringLiteral("1100000"));
        ui->click(QStringLiteral("createReservationButton"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Adresse e-mail invalide")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("L'acompte ne peut pas dépasser le montant total")));
        // The form itself must have refused, without asking the back end. The list is read on the
        // same path, so requests may well be there; what matters is that the last one is not a
        // POST.
        QVERIFY(server.requests(QStringLiteral("/vovad/reservations")).isEmpty() ||
                server.requests(QStringLiteral("/vovad/reservations")).last().value("method").toString() !=
                    u"POST");
        grabThemes(QStringLiteral("form-refused"));
        // The three fields are emptied before new values are typed, so that nothing of the refused
        // ones stays in them.
        for (const char *name : {"clientNomField", "emailField", "acompteField"})
            ui->clear(QString::fromLatin1(name));
        ui->type(QStringLiteral("clientNomField"), QStringLiteral("Awa Koné"));
        ui->type(QStringLiteral("emailField"), QStringLiteral("awa@kone.ci"));
        ui->type(QStringLiteral("acompteField"), QStringLiteral("100000"));
        ui->click(QStringLiteral("createReservationButton"));
        // With the typed fields now accepted, the missing dates are what holds the creation back.
        QTRY_VERIFY(ui->showsText(QStringLiteral("Veuillez sélectionner les dates de début et de fin.")));
        QTRY_VERIFY(!ui->showsText(QStringLiteral("Adresse e-mail invalide")));
        // Tonight at 23:00; the end follows eight hours later.
        auto *form = view->rootObject()->findChild<ReservationForm *>();
        // The form object is looked up by its type under the root item, so that the dates can be
        // set on it without going through the date pickers.
        QVERIFY(form);
        // The noon in the date gives way to the hour and minute passed after it: start today at
        // 23:00, end tomorrow at 07:00. Starting today matters to the calendar function, which
        // finds the reservation without choosing a day.
        form->setStart(QDateTime(QDate::currentDate(), QTime(12, 0)), 23, 0);
        QTRY_VERIFY(!ui->showsText(QStringLiteral("Sélectionner")));
        // The notes are labelled and marked like the other fields.
        QTRY_VERIFY(ui->showsText(QStringLiteral("Notes internes (optionnel)")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("notesFieldIcon")));
        QCOMPARE(read(QStringLiteral("notesFieldIcon"), "name").toString(), QStringLiteral("notes"));
        grabThemes(QStringLiteral("form-filled"));

        // While the creation is on its way, "Créer" shows an 18 px spinner
        // instead of its text, the bottom button one instead of its check
        // mark; neither takes a second press. The refusal then shows, cleaned.
        server.script("POST", "/vovad/reservations", 409, QJsonObject{{"message", "Créneau déjà pris"}}, 1,
                      1500);
        // The scripted refusal is held back for 1500 ms, which leaves time to check both buttons
        // and grab the images while the request is still running.
        ui->click(QStringLiteral("createReservationButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("createTopButtonSpinner")));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("createTopButtonLabel")));
        QCOMPARE(ui->found(QStringLiteral("createTopButtonSpinner"))->width(), 18.0);
        QVERIFY(!read(QStringLiteral("createTopButtonInner"), "enabled").toBool());
        QTRY_VERIFY(ui->isShown(QStringLiteral("createReservationButtonSpinner")));
        QCOMPARE(ui->found(QStringLiteral("createReservationButtonSpinner"))->width(), 18.0);
        QVERIFY(ui->isShown(QStringLiteral("createReservationButtonLabel")));
        QVERIFY(!read(QStringLiteral("createReservationButtonInner"), "enabled").toBool());
        grabThemes(QStringLiteral("form-sending"));
        // Waits up to 10 s instead of the usual 5, as the answer itself is delayed on purpose.
        QTRY_VERIFY_WITH_TIMEOUT(ui->showsText(QStringLiteral("Créneau déjà pris")), 10000);
        QTRY_VERIFY(ui->isShown(QStringLiteral("createTopButtonLabel")));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("createTopButtonSpinner")));
        // A single POST so far proves two things: the presses refused by the form sent nothing,
        // and the last one was sent only once.
        int creations = 0;
        for (const QJsonObject &r : server.requests(QStringLiteral("/vovad/reservations")))
            creations += r.value("method").toString() == u"POST" ? 1 : 0;
        QCOMPARE(creations, 1);

        // The scripted 409 has been used up, so the same press now reaches the back end and
        // creates the reservation from the values still in the form.
        ui->click(QStringLiteral("createReservationButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationsScreen")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationCard_0")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Mariage Koné")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("150 inv.")));
        grabThemes(QStringLiteral("list"));

        // The id and the reference are given by the back end, so they are read from there to be
        // compared with what the screens show. The list holds a single reservation, which makes
        // the first one the right one.
        const QJsonObject created =
            server.call("GET", "/vovad/reservations", {}, token).body.toArray().first().toObject();
        const QString id = created.value("id").toString();
        const QString reference = created.value("reference").toString();
        QVERIFY(!reference.isEmpty());

        ui->click(QStringLiteral("reservationCard_0"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationDetailScreen")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Reste à payer")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("150 personnes")));
        // The header's title: the reference, 15 pt bold, over the client's
        // name, 11 pt muted; the status pill 16 px from the edge; the space
        // under them.
        QTRY_COMPARE(read(QStringLiteral("headerReference"), "text").toString(), reference);
        QCOMPARE(read(QStringLiteral("headerReference"), "font").value<QFont>().pixelSize(), 15);
        QVERIFY(read(QStringLiteral("headerReference"), "font").value<QFont>().bold());
        QCOMPARE(read(QStringLiteral("headerClient"), "text").toString(), QStringLiteral("Awa Koné"));
        QCOMPARE(read(QStringLiteral("headerClient"), "font").value<QFont>().pixelSize(), 11);
        QTRY_COMPARE(read(QStringLiteral("headerClient"), "color").value<QColor>(), AppColors::textMuted());
        QQuickItem *reference_ = ui->item(QStringLiteral("headerReference"));
        QVERIFY2(reference_, "no item headerReference");
        QQuickItem *client = ui->item(QStringLiteral("headerClient"));
        QVERIFY2(client, "no item headerClient");
        // Both edges are mapped to the scene because the items may have different parents. One
        // pixel of overlap is allowed: under a reference ending at y 30, the name may start at 29.
        QTRY_VERIFY(client->mapToScene(QPointF(0, 0)).y() >=
                    reference_->mapToScene(QPointF(0, reference_->height())).y() - 1);
        QQuickItem *pill = ui->item(QStringLiteral("headerStatut"));
        QVERIFY2(pill, "no item headerStatut");
        QQuickItem *screen = ui->item(QStringLiteral("reservationDetailScreen"));
        QVERIFY2(screen, "no item reservationDetailScreen");
        // The right edge of the pill is expressed in the screen's own coordinates: on a screen
        // 1280 wide it has to fall at 1264.
        QTRY_COMPARE(pill->mapToItem(screen, QPointF(pill->width(), 0)).x(), screen->width() - 16.0);
        // No status was chosen in the form; a new reservation starts as an option.
        QCOMPARE(pillText(QStringLiteral("headerStatut")), QStringLiteral("Option"));
        QCOMPARE(read(QStringLiteral("headerEspace"), "text").toString(), QStringLiteral("Salle Ivoire"));
        QQuickItem *espace = ui->item(QStringLiteral("headerEspace"));
        QVERIFY2(espace, "no item headerEspace");
        QTRY_VERIFY(espace->mapToScene(QPointF(0, 0)).y() >
                    client->mapToScene(QPointF(0, client->height())).y());
        // Said once: the app bar shows no other title beside it.
        QTRY_COMPARE(ui->visibleTexts().count(reference), 1);
        grabThemes(QStringLiteral("detail-infos"));

        // Pulling the Infos down reloads the record; the indicator goes at
        // once, while the new record is still on its way. This one comes
        // back without client, space or status.
        const int reads = detailReads(id);
        const QJsonObject bare{
            {"id", id}, {"reference", reference}, {"nbInvites", 150}, {"montantTotal", 350000}};
        // The answer is delayed so that the checks right after the pull see the old record still
        // in place, and it is given once, so the next reload gets the full record again.
        server.script("GET", "/vovad/reservations/" + id, 200, bare, 1, 1500);
        QVERIFY(pull(QPoint(640, 320)));
        QVERIFY(!ui->isShown(QStringLiteral("refreshIndicator")));
        // Until the reply arrives the former client stays in the header; a reload does not blank
        // the page.
        QCOMPARE(read(QStringLiteral("headerClient"), "text").toString(), QStringLiteral("Awa Koné"));
        QTRY_COMPARE(detailReads(id), reads + 1);
        QTRY_COMPARE_WITH_TIMEOUT(read(QStringLiteral("headerClient"), "text").toString(),
                                  QStringLiteral("—"), 10000);
        // A missing client or space is shown as a dash, while the pill still reads "Option"
        // although this record has no status.
        QCOMPARE(read(QStringLiteral("headerEspace"), "text").toString(), QStringLiteral("—"));
        QCOMPARE(pillText(QStringLiteral("headerStatut")), QStringLiteral("Option"));
        QCOMPARE(read(QStringLiteral("headerReference"), "text").toString(), reference);
        grabThemes(QStringLiteral("detail-bare"));
        // A short pull is no reload.
        pull(QPoint(640, 320), 40);
        // A request that must not happen cannot be polled for, so the test leaves 300 ms for one
        // to arrive before counting again.
        QTest::qWait(300);
        QCOMPARE(detailReads(id), reads + 1);

        // The same on the payments: the whole record comes back.
        ui->click(QStringLiteral("tab_Paiements"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("paiementsTab")));
        // The bare answer was used up by the first pull, so this one brings back the client and
        // the space from the back end, which makes two reads more than at the start.
        QVERIFY(pull(QPoint(640, 320)));
        QVERIFY(!ui->isShown(QStringLiteral("refreshIndicator")));
        QTRY_COMPARE(detailReads(id), reads + 2);
        QTRY_COMPARE(read(QStringLiteral("headerClient"), "text").toString(), QStringLiteral("Awa Koné"));
        QCOMPARE(read(QStringLiteral("headerEspace"), "text").toString(), QStringLiteral("Salle Ivoire"));
        ui->click(QStringLiteral("tab_Infos"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("infosTab")));

        // The status buttons offer only a change: once the reservation is confirmed, the button
        // for that status is gone from the page and the one for going back to an option is there.
        ui->click(QStringLiteral("statut_CONFIRME"));
        QTRY_COMPARE(pillText(QStringLiteral("headerStatut")), QStringLiteral("Confirmé"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("statut_OPTION")));
        QTRY_VERIFY(!ui->item(QStringLiteral("statut_CONFIRME")));

        ui->click(QStringLiteral("tab_Paiements"));
        // The deposit typed in the form is not listed as a payment, so the tab starts empty.
        QTRY_VERIFY(ui->showsText(QStringLiteral("Aucun paiement enregistré")));
        ui->type(QStringLiteral("paiementLibelle"), QStringLiteral("Acompte"));
        ui->type(QStringLiteral("paiementMontant"), QStringLiteral("100000"));
        ui->click(QStringLiteral("paiementSave"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("paiement_0")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Acompte")));
        // The label field is emptied once the payment is saved, ready for another one.
        QTRY_COMPARE(ui->found(QStringLiteral("paiementLibelle"))->property("text").toString(), QString());
        QCOMPARE(server.call("GET", "/vovad/finance/transactions", {}, token).body.toArray().size(), 1);
        grabThemes(QStringLiteral("detail-paiements"));
        // The deposit recorded again as a payment is not paid twice: the
        // balance stays 350 000 − 100 000 deposit, on the detail as on the
        // dashboard's awaited balances.
        ui->click(QStringLiteral("tab_Infos"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("infosTab")));
        // Taking both the deposit and the payment off would give 350 000 − 100 000 − 100 000 = 150
        // 000, which is why that amount must not appear.
        QTRY_VERIFY(ui->showsText(Formats::money(250000)));
        QVERIFY(!ui->showsText(Formats::money(150000)));
        // With a single reservation on the back end, the total awaited in the summary below must
        // equal the balance of this one.
        QCOMPARE(server.call("GET", "/vovad/reservations", {}, token).body.toArray().size(), 1);
        QCOMPARE(server.call("GET", "/vovad/finance/summary", {}, token)
                     .body.toObject()
                     .value("enAttente")
                     .toDouble(),
                 250000.0);

        ui->click(QStringLiteral("tab_Personnel"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Aucun membre assigné")));
        grabThemes(QStringLiteral("detail-personnel"));

        ui->click(QStringLiteral("backButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationsScreen")));
        // The list reloads as the detail closes: the card says it is confirmed.
        QTRY_COMPARE(pillText(QStringLiteral("cardStatut")), QStringLiteral("Confirmé"));
    }

    // Relies on the reservation left by the form function: confirmed, and starting today. The
    // calendar opens with today's events listed, so no day has to be chosen first.
    void calendarShowsTodaysReservation() {
        ui->click(QStringLiteral("reservationsCalendarButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("calendrierScreen")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("dayCard_0")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("1 événement")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Confirmée")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Tous les espaces")));
        grabThemes(QStringLiteral("calendar"));
        ui->click(QStringLiteral("calendarFormat"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Mois")));
        grabThemes(QStringLiteral("calendar-two-weeks"));
        ui->click(QStringLiteral("dayCard_0"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationDetailScreen")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Mariage Koné")));
        ui->click(QStringLiteral("backButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("calendrierScreen")));
        // Waits until the detail is out of the item tree, not merely hidden. Both pages have a
        // button named backButton, and the next click has to reach the calendar's.
        QTRY_VERIFY(!ui->item(QStringLiteral("reservationDetailScreen")));
        ui->click(QStringLiteral("backButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationsScreen")));
    }

    // The next page of the calendar makes its cells anew; the window
    // resized before the next frame lays the page out at once with them.
    void calendarPageTurnedThenResizedBeforeTheNextFrame() {
        ui->click(QStringLiteral("reservationsCalendarButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("calendrierScreen")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("calendarNext")));
        // The title is kept for comparison, so that the turned page is recognised whatever the
        // current month is.
        const QString title = read(QStringLiteral("calendarTitle"), "text").toString();
        {
            // The braces set how long late lives: the page is turned and the window resized while
            // it exists, and the check on the cells comes after it is gone.
            LateFrames late(view.get());
            ui->click(QStringLiteral("calendarNext"));
            QTRY_VERIFY(read(QStringLiteral("calendarTitle"), "text").toString() != title);
            view->resize(400, 800);
            QTRY_COMPARE(ui->item(QStringLiteral("calendrierScreen"))->width(), 400.0);
        }
        QTRY_VERIFY(ui->isShown(QStringLiteral("calendarDay_20")));
        // The window is shared, so it gets its wide size back before the next function runs.
        view->resize(1280, 800);
        ui->click(QStringLiteral("backButton"));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("calendrierScreen")));
    }

    // The record changes while a tab is out of sight, and before the next
    // frame that tab is opened at another size than it had: it is laid
    // out at once with the rows it shows now.
    void tabsLaidOutBeforeTheNextFrame_data() {
        // The hidden tab is the one out of sight while the record changes, the shown one is open
        // meanwhile, and the expected text exists only in the changed record: 120 guests instead
        // of 80, or a payment with a new label.
        QTest::addColumn<QString>("hidden");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("expected");
        QTest::newRow("infos sections") << "Infos" << "Paiements" << "120 personnes";
        QTest::newRow("payments") << "Paiements" << "Infos" << "Solde final";
    }
    void tabsLaidOutBeforeTheNextFrame() {
        QFETCH(QString, hidden);
        QFETCH(QString, shown);
        QFETCH(QString, expected);
        const auto payment = [](const char *libelle, int montant) {
            return QJsonObject{{"libelle", libelle}, {"montant", montant}, {"modePaiement", "ESPECES"}};
        };
        const QJsonObject record{
            {"id", "rl1"},
            {"reference", "VUZ-2026-00042"},
            {"nbInvites", 80},
            {"montantTotal", 400000},
            {"client", QJsonObject{{"nom", "Awa Koné"}, {"telephone", "0700000000"}}},
            {"espace", QJsonObject{{"nom", "Salle Ivoire"}, {"commune", "Cocody"}}},
            {"transactions", QJsonArray{payment("Acompte", 100000), payment("Avance", 50000)}}};
        server.reset();
        // The scripted record is good for 50 answers, enough for every read the page makes. The id
        // rl1 is known only to this script, so the detail is pushed directly instead of being
        // opened from a card.
        server.script("GET", "/vovad/reservations/rl1", 200, record, 50);
        Navigator::instance()->push(QStringLiteral("ReservationDetailScreen"),
                                    {{"reservationId", "rl1"}, {"reference", "VUZ-2026-00042"}});
        QTRY_COMPARE(read(QStringLiteral("headerClient"), "text").toString(), QStringLiteral("Awa Koné"));
        ui->click(QStringLiteral("tab_") + shown);
        QTRY_VERIFY(
            ui->isShown(shown == u"Infos" ? QStringLiteral("infosTab") : QStringLiteral("paiementsTab")));
        // Resized while out of sight, the hidden tab keeps its old size.
        view->resize(400, 800);
        // Wait for the narrow width to reach the page before the record changes; otherwise the tab
        // would not be opened at another size than it had.
        QTRY_COMPARE(ui->item(QStringLiteral("reservationDetailScreen"))->width(), 400.0);
        {
            LateFrames late(view.get());
            QJsonObject changed = record;
            changed.insert("client", QJsonObject{{"nom", "Yao Kouassi"}});
            changed.insert("nbInvites", 120);
            changed.insert("transactions", QJsonArray{payment("Solde final", 250000)});
            // Reset before scripting again, since the first script still has answers left and the
            // page must now receive the changed record.
            server.reset();
            server.script("GET", "/vovad/reservations/rl1", 200, changed, 50);
            ReservationsUi::reloadDetail(QStringLiteral("rl1"));
            // The new client name in the header tells that the changed record has arrived. Only
            // then is the hidden tab opened, still within the life of late, so that its new rows
            // and its new size come together.
            QTRY_COMPARE(read(QStringLiteral("headerClient"), "text").toString(),
                         QStringLiteral("Yao Kouassi"));
            ui->click(QStringLiteral("tab_") + hidden);
        }
        QTRY_VERIFY(ui->showsText(expected));
        view->resize(1280, 800);
        ui->click(QStringLiteral("backButton"));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("reservationDetailScreen")));
    }

    // The list of reservations, as a screen reader finds it: each card
    // named apart from the others.
    void aReaderTellsTheReservationsApart() {
        // The returned id is needed for the two creations below; an empty one means that the space
        // could not be added.
        const QString espace = addSpace();
        QVERIFY2(!espace.isEmpty(), qPrintable(failure));
        // The two evenings are a week apart, each from 19:00 to 23:00 UTC, so they do not overlap
        // in the space they share.
        for (const auto &[client, day] : {std::pair{"Awa Koné", "2027-05-14"}, std::pair{"Koffi Yao", "2027-05-21"}})
            QCOMPARE(server
                         .call("POST", QStringLiteral("/vovad/reservations"),
                               QJsonObject{{"espaceId", espace},
                                           {"clientNom", client},
                                           {"dateDebut", QString::fromLatin1(day) + "T19:00:00.000Z"},
                                           {"dateFin", QString::fromLatin1(day) + "T23:00:00.000Z"},
                                           {"montantTotal", 100000}},
                               token)
                         .status,
                     201);
        // These reservations were created by direct calls, which the application knows nothing
        // about, so its list is told to load again. The key "all" is the list of the filter that
        // init leaves selected.
        ReservationsUi::reloadList(QStringLiteral("all"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Koffi Yao")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Awa Koné")));
        // Read only once both names are on screen, so that the new cards are among those examined.
        // The faults are joined one per line, so a failure reports them all in one go.
        const QStringList faults = readerFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

// Supplies the main function that runs the slots. The moc file has to be included after it because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(ReservationsScreensTest)
#include "tst_reservations_screens.moc"
