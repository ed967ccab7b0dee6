/*
 * Walks a Qt Quick window through the booking-link pages and checks both what the window shows and
 * what the local server was sent. Qt Test runs the private slots in the order they stand, with
 * init before each function and each data row, so one app, one server and one set of stored
 * notices serve the whole run. What one function creates stays for the next: spaces, deposits and
 * notices add up, and some expected counts rest on that. The usual step is to script an answer,
 * act through ui, wait with a QTRY macro until the page follows, then read the recorded requests.
 * Checks that something did not happen come after a fixed wait, since no event can be waited for.
 */
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include "../documents/fake_launcher.h"
#include "await.h"
#include "core/api/token_storage.h"
#include "core/features/module_flags.h"
#include "core/navigation/navigator.h"
#include "core/providers/provider_container.h"
#include "core/services/documents/document_error.h"
#include "core/services/documents/document_folder.h"
#include "core/services/documents/document_job.h"
#include "core/services/documents/documents.h"
#include "fake_plugins.h"
#include "features/booking_link/data/booking_link_actions.h"
#include "features/espaces/data/espaces_providers.h"
#include "features/notifications/data/notifications_notifier.h"
#include "features/payout/data/org_branding_provider.h"
#include "screen_test.h"
#include "test_server.h"

namespace {
// Refused at once (nothing listens on port 1): the poster comes out without
// a logo and without a wait on a name lookup.
const char *const kLogoUrl = "http://127.0.0.1:1/logo.png";
} // namespace

// The booking-link list and its form driven like a user would, against the
// local back end; pictures of the list at a desktop and a phone width.
class BookingLinkScreensTest : public ScreenTest {
    Q_OBJECT
  public:
    BookingLinkScreensTest() : ScreenTest(QStringLiteral("booking-link")) {}

  private:
    // Id of the "Salle Ivoire" space made in initTestCase. Later functions choose that space by
    // this id and compare it with the one the form sends.
    QString espaceId;

    // A tap above a sheet closes it, as a user would (away from the page's
    // buttons, whose tooltips would show in the pictures).
    void tapOutsideSheet() {
        // The point is worked out from the present size of the window: at 1280 by 800 it is (1272,
        // 200), at 1280 by 1200 it is (1272, 300). A sheet that reached above the top quarter at
        // the right edge would take the tap itself and stay open.
        ui->tapAt(QPoint(view->width() - 8, view->height() / 4));
    }
    bool shownStartingWith(const QString &start) const {
        // Only the head of the text is compared, for messages whose tail is not fixed by the test:
        // "Erreur : ApiException(404)" matches whatever details follow it.
        const QStringList texts = ui->visibleTexts();
        return std::any_of(texts.begin(), texts.end(), [&](const QString &t) { return t.startsWith(start); });
    }
    // The in-app notifications that announce a new link.
    QList<AppNotification> linkNotices() const {
        QList<AppNotification> out;
        // Reads the app's own notifier through the current container, so the list holds the
        // notices of earlier functions too. Callers either count on that total or compare with a
        // number taken before they act. The title is matched whole: a change to its wording in the
        // app makes this list empty.
        const auto all = await(ProviderContainer::current()->notifier<NotificationsNotifier>()->current());
        for (const AppNotification &n : all)
            if (n.titre == QStringLiteral("Lien de réservation créé"))
                out.append(n);
        return out;
    }
    // Sheets open anywhere in the window, told by an item of their own.
    static int countShown(QQuickItem *item, const QString &name) {
        // The item itself counts for 1 when its name matches and it is visible, and each child
        // adds its own total. The walk goes through every child, matched or not, so two sheets in
        // different branches give 2 where a plain search by name would stop at the first.
        int count = item->isVisible() && item->objectName() == name ? 1 : 0;
        for (QQuickItem *child : item->childItems())
            count += countShown(child, name);
        return count;
    }
    // Chooses a space in the open form, as the drop-down would.
    void pickSpace(const QString &id) {
        QQuickItem *choice = ui->item(QStringLiteral("espaceChoice"));
        QVERIFY2(choice, "no item espaceChoice");
        // The spaces are loaded in the background, so the drop-down can still be empty when the
        // form is already in view; looking up the id before they arrive would find nothing.
        QTRY_VERIFY(choice->property("count").toInt() > 0);
        int index = -1;
        // The lookup goes by value, not by position, so a caller need not know the order of the
        // spaces. An id that is not in the list gives -1, and the check below then fails with that
        // id as its message.
        QMetaObject::invokeMethod(choice, "indexOfValue", Q_RETURN_ARG(int, index), Q_ARG(QVariant, id));
        QVERIFY2(index >= 0, qPrintable(id));
        choice->setProperty("currentIndex", index);
        // Setting currentIndex from code does not emit activated, which a ComboBox keeps for
        // choices made by the user. Without this call the field would show the space while a
        // handler of activated never heard of it.
        QMetaObject::invokeMethod(choice, "activated", Q_ARG(int, index));
    }
    static QJsonArray sampleLinks() {
        // Each entry brings another case. The first has no status and is expected as "Actif"; the
        // second is used, with counts of 1 for the singular words and a long name for the narrow
        // picture; the third has neither name nor mode, and "Espace" is expected in place of the
        // name. The last is a plain string, not a record, and must give no card.
        return {QJsonObject{{"id", "l1"},
                            {"espaceNom", "Salle Ivoire"},
                            {"mode", "REUSABLE"},
                            {"viewCount", 12},
                            {"usageCount", 3}},
                QJsonObject{{"id", "l2"},
                            {"espaceNom", "Jardin Lagune — grande terrasse couverte au bord de l'eau"},
                            {"status", "USED"},
                            {"mode", "SINGLE_USE"},
                            {"viewCount", 1},
                            {"usageCount", 1}},
                QJsonObject{{"id", "l3"}, {"status", "DISABLED"}, {"viewCount", 0}}, "pas un lien"};
    }

  private slots:
    void initTestCase() {
        // Comes first because the calls below need the token that signing in provides. The space
        // is made before the app opens, so the form has one to offer from the start.
        QVERIFY2(prepareSignedIn(), qPrintable(failure));
        espaceId = server.call("POST", "/vovad/espaces", {{"nom", "Salle Ivoire"}}, token)
                       .body.toObject()
                       .value("id")
                       .toString();
        // Read once, when the first booking screen opens, and kept.
        server.script("GET", "/organization/branding", 200, QJsonObject{{"logoUrl", kLogoUrl}}, 1);
        QVERIFY2(openApp(QStringLiteral("mainScreen")), qPrintable(failure));
    }

    // Every function but the first (which opens it) starts on the list of
    // links, no sheet open and no page above it, however the one before
    // ended.
    void init() {
        const bool open = ui->item(QStringLiteral("bookingLinkScreen")) != nullptr;
        // The way back stops at the list if it is in the window, else at the main screen. A
        // failure here makes Qt Test skip the function that was about to run.
        QVERIFY2(backTo(open ? QStringLiteral("bookingLinkScreen") : QStringLiteral("mainScreen")),
                 qPrintable(failure));
        // The first function is known by its name, so renaming it means changing this text as
        // well; otherwise the list would be opened here, before that function has scripted its
        // answer. The comparison with a QByteArray goes by content, where two plain C strings
        // would be compared by address. A function that runs alone finds no list and gets one
        // here.
        if (!open && QTest::currentTestFunction() != QByteArrayLiteral("listShowsEachStatusAndItsButtons")) {
            Navigator::instance()->push(QStringLiteral("BookingLinkScreen"));
            QTRY_VERIFY(ui->isShown(QStringLiteral("bookingLinkScreen")));
        }
    }

    void listShowsEachStatusAndItsButtons() {
        // Scripted before the page is pushed, since opening the page starts the read.
        server.script("GET", "/vovad/booking-links", 200, sampleLinks(), 20);
        Navigator::instance()->push(QStringLiteral("BookingLinkScreen"));
        // Waiting for the third card shows that the list has arrived, which gives the next check
        // its meaning: a missing fourth card before that would prove nothing. Cards count from 0,
        // so linkCard_3 would be the plain string.
        QTRY_VERIFY(ui->isShown(QStringLiteral("linkCard_2")));
        QVERIFY(!ui->isShown(QStringLiteral("linkCard_3")));
        for (const char *text : {"Salle Ivoire", "Actif", "12 vues", "3 réservations", "Réutilisable",
                                 "Utilisé", "1 vue", "1 réservation", "Usage unique", "Désactivé", "Espace"})
            QTRY_VERIFY2(ui->showsText(QString::fromUtf8(text)), text);
        QTRY_VERIFY(ui->isShown(QStringLiteral("linkCard_0_share")));
        // The used link may not be shared and the disabled one may not be disabled again. The wait
        // for the first card's share button just above makes sure the buttons are laid out before
        // their absence is checked.
        QVERIFY(!ui->isShown(QStringLiteral("linkCard_1_share")));
        QVERIFY(!ui->isShown(QStringLiteral("linkCard_2_disable")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("depositsButton")));
        for (int width : {1280, 400}) {
            view->resize(width, 800);
            // Gives the page time to lay itself out at the new width before the picture is taken.
            QTest::qWait(300);
            ui->grab(QStringLiteral("booking-links-%1").arg(width));
        }
        // The window is shared by all functions, so the desktop size is put back for the next one.
        view->resize(1280, 800);
    }

    void disablingAsksFirst() {
        server.reset();
        // Nothing asks for a reload here: the card clicked below comes from the list the page
        // already holds, the one loaded by the function before. The script answers reads made from
        // now on.
        server.script("GET", "/vovad/booking-links", 200, sampleLinks(), 20);
        ui->click(QStringLiteral("linkCard_0_disable"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("confirmButton")));
        ui->tap(QStringLiteral("cancelButton"));
        // Leaves time for a request sent in spite of the cancel to reach the server; checked at
        // once, the empty record would prove little.
        QTest::qWait(200);
        QVERIFY(server.requestBodies("PATCH", "/vovad/booking-links/l1/disable").isEmpty());
        ui->click(QStringLiteral("linkCard_0_disable"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("confirmButton")));
        QTest::qWait(200);
        ui->tap(QStringLiteral("confirmButton"));
        // Exactly one call for two openings of the dialog: the cancelled one adds nothing and the
        // confirmed one is not sent twice.
        QTRY_COMPARE(server.requestBodies("PATCH", "/vovad/booking-links/l1/disable").size(), 1);
        // The scripted link is not the organisation's: the refusal shows.
        QTRY_VERIFY(shownStartingWith(QStringLiteral("Erreur : ApiException(404)")));
    }

    void formRefusesThenCreatesAndShares() {
        server.reset();
        // Tall enough for the whole form: the driver taps what it sees.
        view->resize(1280, 1200);
        QTest::qWait(300);
        ui->click(QStringLiteral("newLinkButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("bookingLinkFormScreen")));
        // Pressed with nothing chosen, to see the first refusal. The form must stay open with its
        // message, as the steps below go on in it.
        ui->click(QStringLiteral("generateButton"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Choisissez un espace.")));

        QQuickItem *choice = ui->item(QStringLiteral("espaceChoice"));
        QVERIFY2(choice, "no item espaceChoice");
        // One space is expected, the one made in initTestCase. A function placed before this one
        // that adds a space would break this count and the choice of index 0 below.
        QTRY_COMPARE(choice->property("count").toInt(), 1);
        choice->setProperty("currentIndex", 0);
        QMetaObject::invokeMethod(choice, "activated", Q_ARG(int, 0));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Acompte obligatoire pour cet espace")));
        ui->click(QStringLiteral("mode_SINGLE_USE"));
        ui->type(QStringLiteral("clientNom"), QStringLiteral("Awa Koné"));
        ui->click(QStringLiteral("depositSwitch"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("depositAmount")));
        // The deposit is switched on but no amount is typed yet, so this second attempt must be
        // refused as well.
        ui->click(QStringLiteral("generateButton"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Indiquez le montant de l'acompte.")));
        ui->type(QStringLiteral("depositAmount"), QStringLiteral("5000"));
        // Fixed: the refusal goes as the amount is typed.
        QTRY_VERIFY(!ui->showsText(QStringLiteral("Indiquez le montant de l'acompte.")));
        ui->grab(QStringLiteral("booking-link-form-1280"));
        view->resize(400, 800);
        QTest::qWait(300);
        ui->grab(QStringLiteral("booking-link-form-400"));
        // Back to the tall window before the button is clicked again, as at 400 by 800 it may lie
        // below what is in view.
        view->resize(1280, 1200);
        QTest::qWait(300);
        ui->click(QStringLiteral("generateButton"));

        // The list comes back with the new link and the share sheet opens.
        QTRY_VERIFY(ui->anyText(QStringLiteral("Envoyer sur WhatsApp")));
        // The notice is stored beside the sheet: it may come a moment later.
        QTRY_COMPARE(linkNotices().size(), 1);
        const QList<AppNotification> notices = linkNotices();
        // The type and the route are checked beside the wording. A notice without a route reads as
        // an empty string here and fails the comparison instead of stopping the run.
        QVERIFY(notices.first().type == NotifType::lien);
        QCOMPARE(notices.first().route.value_or(QString()), QStringLiteral("lien"));
        QCOMPARE(notices.first().message,
                 QStringLiteral("Partagez le lien pour Salle Ivoire et recevez des réservations en ligne."));
        // Taking the first body also covers the two refusals above: had one of them been sent, it
        // would stand first, without a space or without an amount, and the comparisons below would
        // fail.
        const QJsonObject body = server.requestBodies("POST", "/vovad/booking-links").first();
        QCOMPARE(body.value("espaceId").toString(), espaceId);
        QCOMPARE(body.value("mode").toString(), QStringLiteral("SINGLE_USE"));
        QCOMPARE(body.value("prefillClientNom").toString(), QStringLiteral("Awa Koné"));
        QCOMPARE(body.value("depositAmount").toDouble(), 5000.0);
        // One read since the reset: the list is loaded again after the creation, and not twice.
        QCOMPARE(server.requestBodies("GET", "/vovad/booking-links").size(), 1);
        tapOutsideSheet();
        QTRY_VERIFY(!ui->anyItem(QStringLiteral("shareLink_copy")));
        view->resize(1280, 800);
        QTRY_VERIFY(ui->isShown(QStringLiteral("linkCard_0")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Usage unique")));
    }

    void leavingTheFormReloadsWithoutSharing() {
        server.reset();
        ui->click(QStringLiteral("newLinkButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("bookingLinkFormScreen")));
        ui->click(QStringLiteral("backButton"));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("bookingLinkFormScreen")));
        // Leaving by the back button still reloads the list, once, though nothing was created.
        QTRY_COMPARE(server.requestBodies("GET", "/vovad/booking-links").size(), 1);
        QTest::qWait(300);
        QVERIFY(!ui->anyText(QStringLiteral("Envoyer sur WhatsApp")));
        // The one notice is that of the link made in the function before. The count must not move,
        // since no link was created here.
        QCOMPARE(linkNotices().size(), 1);
    }

    void occupationAndDepositsOpenFromTheList() {
        // The deposit is put straight into the back end, as no client pays one in this run. It has
        // to exist before the deposits page is opened further down.
        server.call("POST", "/_test/booking-links/deposits", {{"amount", 25000}, {"clientNom", "Awa Koné"}},
                    token);
        ui->click(QStringLiteral("occupationButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("occupationScreen")));
        // Both empty messages are checked before anything is added, so that the anomaly expected
        // below is known to come from the sheet.
        QTRY_VERIFY(ui->showsText(QStringLiteral("Aucune anomalie détectée.")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Aucune date enregistrée.")));
        ui->click(QStringLiteral("addOccupationButton"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("occupationEspace")));
        QTest::qWait(300);
        ui->grab(QStringLiteral("occupation-sheet-1280"));
        // The sheet is sent as it opens, with nothing filled in by the test. The day it adds has
        // no reservation behind it, which is why the page then counts one anomaly.
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("1 occupation(s) SANS réservation système — à vérifier.")));
        QTRY_VERIFY(!ui->anyItem(QStringLiteral("occupationEspace")));
        // A covered day beside the anomaly, with the owner's note.
        const QJsonObject covered{{"id", "o1"},
                                  {"espaceNom", "Salle Ivoire"},
                                  {"date", "2026-12-05T11:00:00.000Z"},
                                  {"anomalie", false},
                                  {"reservation", QJsonObject{{"reference", "RES-0042"}}},
                                  {"note", "Mariage Koné"}};
        const QJsonObject missed{{"id", "o2"}, {"espaceNom", "Salle Ivoire"}, {"anomalie", true}};
        // Two records for the two ways a day can show: o1 has a reservation and must give its
        // reference, RES-0042, while o2 is marked as an anomaly and must give the warning. The
        // total of 1 agrees with the single record marked so.
        server.script("GET", "/vovad/booking-links/occupations", 200,
                      QJsonObject{{"anomalies", 1}, {"occupations", QJsonArray{covered, missed}}}, 5);
        // The page is already open and has its list, so it must be told to read again for the
        // scripted answer to appear.
        BookingLinkUi::reloadOccupations();
        QTRY_VERIFY(ui->showsText(QStringLiteral("✅ Réservation RES-0042")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Mariage Koné")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("⚠️ Aucune réservation système")));
        for (int width : {1280, 400}) {
            view->resize(width, 800);
            QTest::qWait(300);
            ui->grab(QStringLiteral("occupation-%1").arg(width));
        }
        view->resize(1280, 800);
        Navigator::instance()->pop();

        QTRY_VERIFY(ui->isShown(QStringLiteral("depositsButton")));
        ui->click(QStringLiteral("depositsButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("depositCard_0_release")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Détenu")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Awa Koné")));
        ui->click(QStringLiteral("depositCard_0_release"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Libéré")));
        // A released deposit is settled: its button must go, so that the money cannot be released
        // a second time from the page.
        QTRY_VERIFY(!ui->isShown(QStringLiteral("depositCard_0_release")));
        Navigator::instance()->pop();
        QTRY_VERIFY(ui->isShown(QStringLiteral("bookingLinkScreen")));
    }

    void emptyListInvitesToCreate() {
        server.script("GET", "/vovad/booking-links", 200, QJsonArray{}, 5);
        Navigator::instance()->pop();
        // The old page has to be out of view before the new one is pushed. Both have the same
        // name, so a later check could otherwise be met by the page that is leaving.
        QTRY_VERIFY(!ui->isShown(QStringLiteral("bookingLinkScreen")));
        Navigator::instance()->push(QStringLiteral("BookingLinkScreen"));
        // The popped page may still hold the list while the new one opens.
        BookingLinkUi::reloadLinks();
        QTRY_VERIFY(ui->showsText(QStringLiteral("Aucun lien de réservation")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("emptyCreateButton")));
    }

    void shareSheetSendsCopiesAndMakesThePoster() {
        server.reset();
        const QString url = QStringLiteral("https://zelka.ci/r/AbC123");
        // The first link has a space name and the second has none, which leads to two wordings of
        // the message. Their addresses differ by a final "2", so a message built from the wrong
        // card is noticed.
        const QJsonArray links{
            QJsonObject{{"id", "l1"}, {"espaceNom", "Salle Ivoire"}, {"url", url}, {"mode", "REUSABLE"}},
            QJsonObject{{"id", "l2"}, {"url", url + "2"}}};
        server.script("GET", "/vovad/booking-links", 200, links, 20);
        // Also answers the branding's first read when this runs alone.
        server.script("GET", "/organization/branding", 200, QJsonObject{{"logoUrl", kLogoUrl}}, 1);
        // Stands in for the desktop's opener and keeps each address it is asked to open. It is
        // installed before any share button is tapped, and its list grows through the function:
        // one entry after WhatsApp, two after mail.
        FakeLauncher *launcher = FakeLauncher::install(FakeLauncher::Answer::Opened);
        QTRY_VERIFY(ui->isShown(QStringLiteral("bookingLinkScreen")));
        BookingLinkUi::reloadLinks();
        QTRY_VERIFY(ui->isShown(QStringLiteral("linkCard_1_share")));

        ui->click(QStringLiteral("linkCard_0_share"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("shareLink_copy")));
        QTRY_VERIFY(ui->anyText(url));
        QTest::qWait(300);
        ui->grab(QStringLiteral("booking-link-share-sheet-1280"));
        view->resize(400, 800);
        QTest::qWait(300);
        ui->grab(QStringLiteral("booking-link-share-sheet-400"));
        view->resize(1280, 800);
        QTest::qWait(300);
        ui->tap(QStringLiteral("shareLink_copy"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Lien copié ✓")));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), url);
        // Copying closes the sheet by itself. Waiting for that keeps the next click on the card
        // from landing on a sheet still in view.
        QTRY_VERIFY(!ui->anyItem(QStringLiteral("shareLink_copy")));

        // WhatsApp: no recipient, the prepared message as the only text.
        ui->click(QStringLiteral("linkCard_1_share"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("shareLink_whatsapp")));
        // The sheet needs a moment to come to rest; a tap aimed at a row that is still moving
        // could miss it.
        QTest::qWait(300);
        ui->tap(QStringLiteral("shareLink_whatsapp"));
        QTRY_COMPARE(launcher->opened.size(), 1);
        // An entry is a first word, a space and the address; section from 1 drops the word and
        // keeps all that follows, later spaces included.
        const QUrl wa(launcher->opened.first().section(u' ', 1));
        // A recipient would stand in the path as a number; a bare "/" shows there is none.
        QCOMPARE(wa.path(), QStringLiteral("/"));
        QVERIFY(
            QUrlQuery(wa)
                .queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded)
                .startsWith(QStringLiteral("Bonjour, réservez notre espace en ligne 👉 ") + url + "2\n\n"));
        QTRY_VERIFY(!ui->anyItem(QStringLiteral("shareLink_copy")));

        // Mail and the like: a draft without a recipient that carries the
        // same message, which the desktop's mail program must be given.
        ui->click(QStringLiteral("linkCard_0_share"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("shareLink_mail")));
        QTest::qWait(300);
        ui->tap(QStringLiteral("shareLink_mail"));
        QTRY_COMPARE(launcher->opened.size(), 2);
        // Strict parsing turns down an address with characters that should have been encoded, such
        // as a raw space. The QUrl is then empty and the scheme check below fails, where the
        // tolerant mode would quietly repair it.
        const QUrl mail(launcher->opened.last().section(u' ', 1), QUrl::StrictMode);
        QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
        // In a mailto address the path is the recipient, so an empty path means a draft addressed
        // to nobody.
        QCOMPARE(mail.path(), QString());
        QCOMPARE(QUrlQuery(mail).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
                 QStringLiteral("Bonjour, réservez Salle Ivoire en ligne 👉 ") + url +
                     QStringLiteral("\n\nChoisissez votre date, vérifiez la disponibilité et confirmez en "
                                    "quelques secondes."));
        QTRY_VERIFY(!ui->anyItem(QStringLiteral("shareLink_copy")));

        // The QR sheet starts with the default title and finds the branding
        // read long ago; the poster goes to the share sheet as a PDF file.
        ui->click(QStringLiteral("linkCard_0_share"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("shareLink_qr")));
        QTest::qWait(300);
        ui->tap(QStringLiteral("shareLink_qr"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("posterShareButton")));
        QTRY_VERIFY(ui->anyText(QStringLiteral("QR de réservation — Salle Ivoire")));
        QTRY_COMPARE(ui->anyFound(QStringLiteral("posterTitle"))->property("text").toString(),
                     QStringLiteral("Réservation en ligne"));
        QTRY_COMPARE(currentOrgLogoUrl(ProviderContainer::current()), QString::fromLatin1(kLogoUrl));
        QTest::qWait(300);
        ui->grab(QStringLiteral("booking-link-qr-sheet"));
        ui->tap(QStringLiteral("posterShareButton"));
        // Making the poster includes drawing it and trying to fetch the logo, so this wait is
        // longer than the default of five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(ui->anyItem(QStringLiteral("shareFileName")), 15000);
        QTRY_COMPARE(ui->anyFound(QStringLiteral("shareFileName"))->property("text").toString(),
                     QStringLiteral("reservation_Salle Ivoire.pdf"));
        // Closes the share sheet alone. The QR sheet under it stays open, and the next step taps
        // its save button without opening it again.
        tapOutsideSheet();
        QTRY_VERIFY(!ui->anyItem(QStringLiteral("shareFileName")));

        // "Télécharger": the poster goes to the print dialog, as every
        // document does, under the job name "Document".
        QByteArrayList printed;
        QStringList jobs;
        // The function holds printed and jobs by reference, so it must not remain installed once
        // they are gone; it is replaced below and then cleared with an empty one.
        DocumentJob::setPrinter([&](const QByteArray &pdf, const QString &job) {
            printed.append(pdf);
            jobs.append(job);
            return true;
        });
        ui->tap(QStringLiteral("posterSaveButton"));
        QTRY_COMPARE_WITH_TIMEOUT(printed.size(), 1, 15000);
        QCOMPARE(jobs, QStringList{QStringLiteral("Document")});
        // Every PDF file begins with these characters, so this tells a real document from empty or
        // failed output without comparing its contents.
        QVERIFY(printed.first().startsWith("%PDF-"));

        // A print that fails says why, and the sheet stays for another try.
        DocumentJob::setPrinter([](const QByteArray &, const QString &) -> bool {
            throw DocumentError(QStringLiteral("Aucune imprimante"));
        });
        ui->tap(QStringLiteral("posterSaveButton"));
        QTRY_VERIFY_WITH_TIMEOUT(ui->anyText(QStringLiteral("Erreur : Aucune imprimante")), 15000);
        DocumentJob::setPrinter({});
        QVERIFY(ui->anyItem(QStringLiteral("posterSaveButton")));
        // The button must take taps again after the failure, or the user could not try once more.
        QTRY_VERIFY(ui->anyFound(QStringLiteral("posterSaveButton"))->isEnabled());
        // Kept once read: posters do not ask again.
        QVERIFY(server.requestBodies("GET", "/organization/branding").size() <= 1);
        tapOutsideSheet();
        QTRY_VERIFY(!ui->anyItem(QStringLiteral("posterSaveButton")));
        // The sheets' closing slides end before the next test moves on.
        QTest::qWait(400);
        server.reset();
    }

    void depositButtonsWaitForTheirCall() {
        server.reset();
        // The id is needed to build the paths of the calls checked below, and an empty one would
        // give paths that match nothing, hence the check that follows.
        const QString id = server
                               .call("POST", "/_test/booking-links/deposits",
                                     {{"amount", 40000}, {"clientNom", "Koffi Yao"}}, token)
                               .body.toObject()
                               .value("id")
                               .toString();
        QVERIFY(!id.isEmpty());
        const QString refund = "/vovad/booking-links/deposits/" + id + "/refund";
        // A slow answer: the money is still moving while the user taps on.
        server.script("PATCH", refund, 200, QJsonObject{{"id", id}, {"status", "REFUNDED"}}, 1, 1500);
        Navigator::instance()->push(QStringLiteral("DepositsScreen"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("depositCard_0_refund")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Koffi Yao")));
        for (int width : {1280, 400}) {
            view->resize(width, 800);
            QTest::qWait(300);
            ui->grab(QStringLiteral("deposits-%1").arg(width));
        }
        view->resize(1280, 800);
        QTest::qWait(200);
        ui->click(QStringLiteral("depositCard_0_refund"));
        // Both buttons of the card are locked while one call runs, not just the one tapped: a
        // release sent during a refund would move the same money twice.
        QTRY_VERIFY(!ui->found(QStringLiteral("depositCard_0_refund"))->isEnabled());
        QVERIFY(!ui->found(QStringLiteral("depositCard_0_release"))->isEnabled());
        // Further taps on the locked buttons, made while the answer is held back for 1500 ms. They
        // must send nothing, which the two counts after the success message confirm.
        ui->click(QStringLiteral("depositCard_0_refund"));
        ui->click(QStringLiteral("depositCard_0_release"));
        QTRY_VERIFY_WITH_TIMEOUT(ui->showsText(QStringLiteral("Acompte remboursé ✓")), 5000);
        QCOMPARE(server.requestBodies("PATCH", refund).size(), 1);
        QVERIFY(server.requestBodies("PATCH", "/vovad/booking-links/deposits/" + id + "/release").isEmpty());
        // The scripted answer moved nothing: the deposit is still held and
        // its buttons take taps again.
        QTRY_VERIFY(ui->found(QStringLiteral("depositCard_0_refund"))->isEnabled());
        Navigator::instance()->pop();
        QTRY_VERIFY(ui->isShown(QStringLiteral("bookingLinkScreen")));
    }

    void reservationsLeadToTheLinks() {
        view->resize(400, 800);
        Navigator::instance()->push(QStringLiteral("ReservationsScreen"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationsScreen")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationsLinksButton")));
        QTest::qWait(300);
        ui->grab(QStringLiteral("reservations-entry-400"));
        ui->click(QStringLiteral("reservationsLinksButton"));
        // Either state of the page will do, as what the list holds depends on the functions that
        // ran before.
        QTRY_VERIFY(ui->isShown(QStringLiteral("linksList")) || ui->isShown(QStringLiteral("linksEmpty")));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("reservationsScreen")));
        Navigator::instance()->pop();
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationsScreen")));
        // Pushed as a page, it has its way back.
        QVERIFY(ui->anyItem(QStringLiteral("backButton"), ui->item(QStringLiteral("reservationsScreen"))));
        view->resize(1280, 800);
        Navigator::instance()->pop();
        QTRY_VERIFY(!ui->isShown(QStringLiteral("reservationsScreen")));
        // The popped pages are gone before the next test looks for buttons.
        QTest::qWait(500);
        QTRY_VERIFY(ui->isShown(QStringLiteral("bookingLinkScreen")));
    }

    void advancePaymentOffHidesDepositsUnlessTheSpaceDemandsOne() {
        server.reset();
        const QString strict = server.call("POST", "/vovad/espaces", {{"nom", "Terrasse Akwaba"}}, token)
                                   .body.toObject()
                                   .value("id")
                                   .toString();
        QVERIFY(!strict.isEmpty());
        // Marks the new space as one that demands a deposit. It is set before the spaces are read
        // again below, so that the form learns of it with the space.
        server.call("PATCH", "/vovad/booking-links/espace-config",
                    {{"espaceId", strict}, {"acompteObligatoire", true}}, token);
        QCOMPARE(server.call("PUT", "/organization/features", {{"encaissementAvance", false}}, token).status,
                 200);
        // The changes were made behind the app's back, straight on the server. Without
        // invalidating these two providers it would keep the old features and the old list of
        // spaces.
        ProviderContainer::current()->invalidate(featuresProvider);
        ProviderContainer::current()->invalidate(espacesProvider);
        QTRY_VERIFY(!ui->isShown(QStringLiteral("depositsButton")));
        QVERIFY(ui->isShown(QStringLiteral("occupationButton")));

        view->resize(1280, 1200);
        ui->click(QStringLiteral("newLinkButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("bookingLinkFormScreen")));
        // Two spaces: the one from initTestCase and the one made above. Functions that run earlier
        // must not add others.
        QTRY_COMPARE(ui->found(QStringLiteral("espaceChoice"))->property("count").toInt(), 2);
        pickSpace(espaceId);
        // The block must stay hidden, which no event announces, so it is given time to turn up
        // before the check.
        QTest::qWait(300);
        QVERIFY(!ui->isShown(QStringLiteral("depositBlock")));
        // An ordinary space, then one that demands a deposit: the amount
        // shows to be typed, without it no link could be made for it.
        pickSpace(strict);
        QTRY_VERIFY(ui->isShown(QStringLiteral("depositBlock")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("depositAmount")));
        QTRY_VERIFY(!ui->found(QStringLiteral("depositSwitch"))->isEnabled());
        // And back to the ordinary one: the deposit stays asked, so it
        // stays in view, unlocked, until the user turns it off.
        pickSpace(espaceId);
        QTRY_VERIFY(ui->found(QStringLiteral("depositSwitch"))->isEnabled());
        QTest::qWait(300);
        QVERIFY(ui->isShown(QStringLiteral("depositBlock")));
        QVERIFY(ui->found(QStringLiteral("depositSwitch"))->property("checked").toBool());
        QVERIFY(ui->isShown(QStringLiteral("depositAmount")));
        // With advance payment off and a space that demands nothing, turning the switch off leaves
        // no reason to show the block, so the switch disappears with it.
        ui->click(QStringLiteral("depositSwitch"));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("depositBlock")));
        pickSpace(strict);
        QTRY_VERIFY(ui->isShown(QStringLiteral("depositBlock")));
        QTRY_VERIFY(!ui->found(QStringLiteral("depositSwitch"))->isEnabled());
        ui->type(QStringLiteral("depositAmount"), QStringLiteral("10000"));
        ui->click(QStringLiteral("generateButton"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Envoyer sur WhatsApp")));
        const QJsonObject body = server.requestBodies("POST", "/vovad/booking-links").first();
        QCOMPARE(body.value("espaceId").toString(), strict);
        // Compared as a JSON value, so a missing field or the text "true" fails; only a real
        // boolean passes.
        QCOMPARE(body.value("requireDeposit"), QJsonValue(true));
        QCOMPARE(body.value("depositAmount").toDouble(), 10000.0);
        tapOutsideSheet();
        QTRY_VERIFY(!ui->anyItem(QStringLiteral("shareLink_copy")));
        view->resize(1280, 800);
        // Advance payment is turned on again for the functions that follow. The second space
        // stays, which is why they choose by id and not by position.
        server.call("PUT", "/organization/features", {{"encaissementAvance", true}}, token);
        ProviderContainer::current()->invalidate(featuresProvider);
        QTRY_VERIFY(ui->isShown(QStringLiteral("depositsButton")));
    }

    // With a second list stacked over the first, a creation is told to the
    // list that opened the form alone: one notification, one share sheet,
    // also for a created record that came without an "id".
    void oneCreationIsToldOnceToTheListThatAsked_data() {
        QTest::addColumn<QJsonObject>("answer");
        QTest::newRow("record with an id") << QJsonObject{
            {"id", "l9"}, {"url", "https://zelka.ci/r/Avec9"}, {"espaceNom", "Salle Ivoire"}};
        QTest::newRow("record without an id")
            << QJsonObject{{"url", "https://zelka.ci/r/Sans0"}, {"espaceNom", "Salle Ivoire"}};
    }
    void oneCreationIsToldOnceToTheListThatAsked() {
        QFETCH(QJsonObject, answer);
        server.reset();
        // Notices of earlier functions and of the first data row are still stored, so the check
        // below looks for one more than this number and not for a fixed total.
        const qsizetype noticesBefore = linkNotices().size();
        QTRY_VERIFY(ui->isShown(QStringLiteral("bookingLinkScreen")));
        Navigator::instance()->push(QStringLiteral("BookingLinkScreen"));
        // A fixed wait, because the two lists share one name: isShown is already true for the one
        // underneath and cannot tell when the new one has arrived.
        QTest::qWait(500);
        view->resize(1280, 1200);
        ui->click(QStringLiteral("newLinkButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("bookingLinkFormScreen")));
        pickSpace(espaceId);
        server.script("POST", "/vovad/booking-links", 201, answer);
        ui->click(QStringLiteral("generateButton"));

        QTRY_VERIFY(ui->anyText(QStringLiteral("Envoyer sur WhatsApp")));
        QTRY_VERIFY(ui->anyText(answer.value("url").toString()));
        // Room for a second sheet or notice to turn up.
        QTest::qWait(500);
        // Counted over the whole window: asking whether a sheet is there would also be true with
        // two of them, one on each list.
        QCOMPARE(countShown(view->contentItem(), QStringLiteral("shareLink_copy")), 1);
        QCOMPARE(linkNotices().size(), noticesBefore + 1);
        tapOutsideSheet();
        QTRY_VERIFY(!ui->anyItem(QStringLiteral("shareLink_copy")));
        view->resize(1280, 800);
        // Takes away the second list alone, so that the next row or function starts on the first
        // one.
        Navigator::instance()->pop();
        QTest::qWait(500);
        QTRY_VERIFY(ui->isShown(QStringLiteral("bookingLinkScreen")));
    }

    // The "Espace" field shows the space the form sends, whenever the
    // spaces come in again and whatever their order; a space gone from the
    // list is no longer chosen; "Choisissez un espace." goes once one is.
    void spaceFieldShowsTheSpaceThatGoesOut() {
        server.reset();
        auto spaces = [](const QStringList &ids) {
            QJsonArray list;
            for (const QString &id : ids)
                list.append(QJsonObject{{"id", id}, {"nom", "Salle " + id}});
            return list;
        };
        // Set once the form is open. The functions below hold it by reference, so they may be
        // defined now but not called before that.
        QQuickItem *choice = nullptr;
        // A new list of spaces while the form is open.
        auto spacesComeAgain = [&](const QStringList &ids) {
            server.script("GET", "/vovad/espaces", 200, spaces(ids), 1);
            ProviderContainer::current()->invalidate(espacesProvider);
            const auto first = [&] {
                QString text;
                QMetaObject::invokeMethod(choice, "textAt", Q_RETURN_ARG(QString, text), Q_ARG(int, 0));
                return text;
            };
            // The count alone is not enough: in a full run the back end already has two spaces, so
            // a new list of e1 and e2 also counts 2. The first text, "Salle e1" against "Salle
            // Ivoire", tells that the new list is in.
            QTRY_COMPARE(choice->property("count").toInt(), ids.size());
            QTRY_COMPARE(first(), "Salle " + ids.first());
        };
        auto shown = [&] { return choice->property("displayText").toString(); };
        view->resize(1280, 1200);
        QTRY_VERIFY(ui->isShown(QStringLiteral("bookingLinkScreen")));
        ui->click(QStringLiteral("newLinkButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("bookingLinkFormScreen")));
        choice = ui->found(QStringLiteral("espaceChoice"));

        // Come in with none chosen: none shown, none sent.
        spacesComeAgain({"e1", "e2"});
        QTRY_COMPARE(shown(), QStringLiteral("Choisir un espace"));
        ui->click(QStringLiteral("generateButton"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Choisissez un espace.")));
        pickSpace(QStringLiteral("e2"));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("formError")));

        // Come in again, another space first: still the one chosen.
        spacesComeAgain({"e3", "e1", "e2"});
        QTRY_COMPARE(shown(), QStringLiteral("Salle e2"));
        // A refusal from the server keeps the form open after sending, so the body can be read and
        // the same form used for the next case.
        server.script("POST", "/vovad/booking-links", 422, QJsonObject{{"message", "Refusé pour voir"}});
        ui->click(QStringLiteral("generateButton"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Refusé pour voir")));
        QCOMPARE(server.lastBody("POST", "/vovad/booking-links").value("espaceId").toString(),
                 QStringLiteral("e2"));

        // The chosen space gone: nothing shown, and nothing sent for it.
        spacesComeAgain({"e3", "e1"});
        QTRY_COMPARE(shown(), QStringLiteral("Choisir un espace"));
        ui->click(QStringLiteral("generateButton"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Choisissez un espace.")));
        // The single request is the one refused with 422. Neither attempt without a space reached
        // the server.
        QCOMPARE(server.requestBodies("POST", "/vovad/booking-links").size(), 1);

        server.reset();
        // After the reset the spaces are read again, so the invented ones do not stay in the app.
        ProviderContainer::current()->invalidate(espacesProvider);
        view->resize(1280, 800);
        ui->click(QStringLiteral("backButton"));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("bookingLinkFormScreen")));
    }
};

// Makes the program's main, which creates the application and runs the slots. The .moc include
// after it is needed because the Q_OBJECT class is defined in a source file: without it the
// program has no meta-object code for the class and does not link.
QTEST_MAIN(BookingLinkScreensTest)
#include "tst_booking_link_screens.moc"
