/*
 * Runs one signed-in session of the app against a test server, with a single window shared by the
 * whole run. Slots go in declaration order and build on each other: writeAQuote stores the one
 * quote that the later functions export, sign, convert, open by route and finally delete. init()
 * brings the window to the screen a function starts from, but it does not create the data, so a
 * function picked alone lacks the quote it relies on. Checks are made at three levels: what the
 * screens show, what DevisStore holds once reloaded, and which requests the server received.
 */
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickView>
#include <QTest>

#include "../documents/fake_launcher.h"
#include "../documents/read_pdf.h"
#include "await.h"
#include "core/services/documents/document_job.h"
#include "core/storage/preferences.h"
#include "core/theme/app_colors.h"
#include "core/theme/formats.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/devis/data/devis_store.h"
#include "features/notifications/data/notification_routes.h"
#include "screen_test.h"
#include "test_server.h"

// The quote screens driven as a user would, from the Plus hub: an empty
// list, a quote written in the form (a figure typed the French way read as
// meant or refused under its field), its detail, its PDF sent through the
// export sheet, its conversion into one reservation, the route of its
// notification, and the option catalogue; each looked at as PNGs at both
// widths in both themes.
class DevisScreensTest : public ScreenTest {
    Q_OBJECT
  public:
    DevisScreensTest() : ScreenTest(QStringLiteral("devis")) {}

  private:
    QString espaceId;

    // Finds the job behind the export sheet on screen. Sheets are looked up by object name in the
    // whole tree, and one may sit there without a job or while closed, so a job counts only while
    // the export title is shown. Null means no open sheet yet, which is why callers wait on it
    // with QTRY_VERIFY before reading the PDF.
    DocumentJob *sheetJob() const {
        for (QObject *sheet : view->rootObject()->findChildren<QObject *>(QStringLiteral("documentExport")))
            if (auto *job = qvariant_cast<DocumentJob *>(sheet->property("job")))
                if (shown(QStringLiteral("exportTitle")))
                    return job;
        return nullptr;
    }

    // Returns the first object in the window's tree whose class, or one of its base classes, has
    // the given name. This reaches a screen's model without including its header. It is null when
    // no such object lives under the root, so the result must be checked.
    QObject *model(const char *type) const {
        for (QObject *o : view->rootObject()->findChildren<QObject *>())
            if (o->inherits(type))
                return o;
        return nullptr;
    }

    // Reloads the quotes of the current account at each call rather than keeping a copy, so a QTRY
    // macro around it sees a save that finishes late. Calling first() on the result requires a
    // stored quote.
    QList<Devis> stored() { return await(DevisStore::loadDevis(Preferences::instance().account())); }

    // Once the page's entrance is over: a back key during it is not taken.
    void back() {
        ui->waitUntilSettled();
        // Alt+Left is the back key here. The second wait lets the leaving page finish, so the
        // caller can press back again or check the screen underneath.
        QTest::keyClick(view.get(), Qt::Key_Left, Qt::AltModifier);
        ui->waitUntilSettled();
    }

  private slots:
    void initTestCase() {
        QVERIFY2(prepareSignedIn(), qPrintable(failure));
        // The account comes first because the space belongs to it, and both exist before the app
        // opens. An empty id means the creation failed; stopping here keeps the test functions
        // from running on a half-prepared session.
        espaceId = addSpace();
        QVERIFY2(!espaceId.isEmpty(), qPrintable(failure));
        // Installed before the app opens, so a document handed to the outside during the run gets
        // the answer "opened" from the fake.
        FakeLauncher::install(FakeLauncher::Answer::Opened);
        QVERIFY2(openApp(QStringLiteral("mainScreen")), qPrintable(failure));
        retryAtOnce();
    }

    // The theme is a static setting, so it is put back to dark whatever the last function left.
    void cleanupTestCase() { AppColors::setIsDark(true); }

    // Every function starts where it expects to, however the one before
    // ended, with no sheet open: on the quote's detail, on the list of
    // quotes, or on the main screen for those that open the hub's items.
    void init() {
        // These names must match the slots below exactly: they are compared with QTest's current
        // function name, and a renamed slot would silently start from the main screen instead.
        static const QList<QByteArray> onTheDetail{"signTheContract", "convertOnce"};
        static const QList<QByteArray> onTheList{"writeAQuote", "detailAndItsPdf",
                                                 "notificationRouteOpensTheQuote"};
        const QByteArray function = QTest::currentTestFunction();
        // The detail left open by the previous function is reused once whatever lies over it is
        // closed. For example, convertOnce starts on the detail that signTheContract ended on.
        // When that page is gone, the path below reopens it through the list.
        if (onTheDetail.contains(function) && ui->item(QStringLiteral("devisDetailScreen"))) {
            QVERIFY2(backTo(QStringLiteral("devisDetailScreen")), qPrintable(failure));
            return;
        }
        const bool onAList = onTheList.contains(function) || onTheDetail.contains(function);
        // The list stays as it was opened (a page once a narrow window made
        // it one, or the hub's pane): only what is above it goes.
        const bool listOpen = ui->item(QStringLiteral("devisListScreen")) != nullptr;
        // Three outcomes are possible: a list function with the list still open goes back to it,
        // one without it goes to the main screen and opens it from the hub below, and a function
        // in neither set stays on the main screen.
        QVERIFY2(
            backTo(onAList && listOpen ? QStringLiteral("devisListScreen") : QStringLiteral("mainScreen")),
            qPrintable(failure));
        if (!onAList)
            return;
        if (!ui->isShown(QStringLiteral("devisListScreen")))
            ui->click(QStringLiteral("hub_Devis & contrats"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("devisListScreen")));
        if (onTheDetail.contains(function)) {
            // Card 0 exists only once a quote is stored, so this wait also checks that writeAQuote
            // has done its work.
            QTRY_VERIFY(shown(QStringLiteral("devisCard_0")));
            ui->click(QStringLiteral("devisCard_0"));
            QTRY_VERIFY(ui->isShown(QStringLiteral("devisDetailScreen")));
        }
    }

    // Has to stay ahead of writeAQuote: the empty state shows only while the account has no quote.
    void plusHubOpensAnEmptyList() {
        ui->click(QStringLiteral("hub_Devis & contrats"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("devisListScreen")));
        QTRY_VERIFY(shown(QStringLiteral("devisEmpty")));
        grabThemes(QStringLiteral("list-empty"));
    }

    void writeAQuote() {
        ui->click(QStringLiteral("devisNewButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("devisFormScreen")));
        // The deposit proposed by default. Waiting for it also makes sure the form is filled in
        // before typing starts.
        QTRY_COMPARE(textOf(QStringLiteral("acompteField")), QStringLiteral("30"));
        // The client's name takes what the back end keeps of a reservation's.
        setField(QStringLiteral("clientNomField"), QString(250, u'A'));
        // 250 characters go in and 200 remain: the excess is cut and the help text under the field
        // says so, instead of the save being refused later.
        QCOMPARE(textOf(QStringLiteral("clientNomField")).size(), 200);
        QCOMPARE(textOf(QStringLiteral("clientNomFieldHelp")), QStringLiteral("200 caractères au plus"));
        setField(QStringLiteral("clientNomField"), QStringLiteral("Awa Koné"));
        setField(QStringLiteral("clientTelField"), QStringLiteral("0707070707"));
        setField(QStringLiteral("nomEvenementField"), QStringLiteral("Mariage Koné"));
        // Options are numbered from 0, so option 1 can be picked only once the field holds at
        // least two entries. The count is awaited before the list is opened.
        QTRY_VERIFY(ui->anyFound(QStringLiteral("espaceField"))->property("count").toInt() >= 2);
        ui->click(QStringLiteral("espaceField"));
        QTRY_VERIFY(shown(QStringLiteral("espaceFieldOption_1")));
        ui->tap(QStringLiteral("espaceFieldOption_1"));
        QObject *form = model("DevisFormModel");
        QVERIFY(form);
        const QDateTime day(QDate::currentDate().addDays(30), QTime(0, 0));
        // The start is set on the model directly instead of through the pickers. The call goes by
        // name, so the argument types have to match the method's signature. The day is counted
        // from today, which keeps it in the future whenever the test runs.
        QMetaObject::invokeMethod(form, "setStart", Q_ARG(QDateTime, day), Q_ARG(int, 15), Q_ARG(int, 0));
        typeInto(QStringLiteral("designation_0"), QStringLiteral("Location salle"));
        // typeInto adds to what the field already holds, here a quantity of "1", whereas setField
        // replaces the content. That is how ",5" gives 1,5, stored as 1.5.
        typeInto(QStringLiteral("quantite_0"), QStringLiteral(",5")); // "1,5"
        typeInto(QStringLiteral("prix_0"), QStringLiteral("150.000"));

        // "150.000" is not taken for 150: it is refused under the field.
        ui->click(QStringLiteral("saveDevisButton"));
        QTRY_VERIFY(!ui->anyFound(QStringLiteral("prix_0"))->property("errorText").toString().isEmpty());
        QVERIFY(ui->isShown(QStringLiteral("devisFormScreen")));
        // The refusal is complete: the form stays open and nothing reaches the store, not even a
        // draft.
        QVERIFY(stored().isEmpty());
        grabThemes(QStringLiteral("form-refused"));

        setField(QStringLiteral("prix_0"), QStringLiteral("150 000"));
        // A space is accepted as the thousands separator: 1.5 × 150 000 = 225 000.
        QTRY_COMPARE(textOf(QStringLiteral("devisFormTotal")), Formats::money(225000));
        ui->click(QStringLiteral("addLigneButton"));
        QTRY_VERIFY(shown(QStringLiteral("designation_1")));
        typeInto(QStringLiteral("designation_1"), QStringLiteral("Décoration"));
        // The quantity of this second line is left as proposed, 1, so the total becomes 225 000 +
        // 75 000 = 300 000, checked on the card after saving.
        setField(QStringLiteral("prix_1"), QStringLiteral("75 000"));
        setField(QStringLiteral("acompteField"), QStringLiteral("12,5"));
        grabThemes(QStringLiteral("form"));
        ui->click(QStringLiteral("saveDevisButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("devisListScreen")));
        QTRY_VERIFY(shown(QStringLiteral("devisCard_0")));
        QCOMPARE(stored().size(), 1);
        // The decimal comma survives the trip through the store: "12,5" comes back as 12.5, not 12
        // or 125.
        QCOMPARE(stored().first().acomptePct, 12.5);
        QCOMPARE(stored().first().lignes.first().quantite, 1.5);
        QTRY_COMPARE(textOf(QStringLiteral("devisCardTotal")), Formats::money(300000));
        grabThemes(QStringLiteral("list"));
    }

    void detailAndItsPdf() {
        ui->click(QStringLiteral("devisCard_0"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("devisDetailScreen")));
        QTRY_COMPARE(textOf(QStringLiteral("devisStatutBadge")), QStringLiteral("Brouillon"));
        QTRY_VERIFY(shown(QStringLiteral("convertirButton")));
        grabThemes(QStringLiteral("detail"));

        ui->click(QStringLiteral("exportDevisButton"));
        QTRY_VERIFY(shown(QStringLiteral("exportShare")));
        // A copy taken once; the title, the file name and the PDF are all compared with its
        // reference.
        const Devis devis = stored().first();
        QCOMPARE(textOf(QStringLiteral("exportTitle")), QStringLiteral("Devis ") + devis.reference);
        QCOMPARE(textOf(QStringLiteral("exportFileName")),
                 QStringLiteral("devis_") + devis.reference.toLower() + ".pdf");
        QTRY_VERIFY(sheetJob());
        ReadPdf pdf(sheetJob()->pdf());
        // flat() gives the PDF's text without its spaces, so the expected string is written
        // without them too.
        QVERIFY(pdf.flat().contains(QStringLiteral("N°") + devis.reference));
        // The PDF itself, as a picture to look at.
        QDir().mkpath(QStringLiteral(ZELKA_TEST_OUTPUT));
        // Pages are counted from 0, so page 0 is saved as page1. The folder is created just before
        // because saving an image does not create it.
        pdf.renderOnWhite(0, 110).save(QStringLiteral(ZELKA_TEST_OUTPUT "/devis-pdf-page1.png"));
        // Sent: the draft is now "Envoyé", once stored.
        QTRY_COMPARE(stored().first().statut, DevisStatut::envoye);
        grabThemes(QStringLiteral("pdf-sheet"));
        // Escape closes the sheet and uncovers the detail, whose badge must have followed the
        // stored status without the page being reopened. No share button was pressed: opening the
        // export was enough to change the status.
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("exportTitle")));
        QTRY_COMPARE(textOf(QStringLiteral("devisStatutBadge")), QStringLiteral("Envoyé"));
    }

    // The client signs on the reservations' own signature screen: the quote
    // keeps the signature and the signed contract's sheet opens over the
    // detail.
    void signTheContract() {
        ui->click(QStringLiteral("contratButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("signatureScreen")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("signaturePad")));
        ui->waitUntilSettled(); // the page's entrance
        // The points below are computed from the pad's position, so a pad still moving would
        // receive the stroke in the wrong place.
        QVERIFY(ui->waitUntilStill(QStringLiteral("signaturePad")));
        QCOMPARE(textOf(QStringLiteral("signatureClient")), QStringLiteral("Awa Koné"));
        QQuickItem *pad = ui->item(QStringLiteral("signaturePad"));
        QVERIFY(pad);
        // Mouse events take window coordinates, while the stroke is written in the pad's own.
        const auto at = [pad](QPointF p) { return pad->mapToScene(p).toPoint(); };
        QTest::mousePress(view.get(), Qt::LeftButton, {}, at(QPointF(40, 60)));
        // Draws a sawtooth in 26 moves, so the signature is a real stroke and not a single dot: x
        // = 50 gives y = 70, x = 70 gives 90, x = 80 falls back to 60. The last move, x = 300,
        // gives y = 80, the very point where the button is released.
        for (int x = 50; x <= 300; x += 10)
            QTest::mouseMove(view.get(), at(QPointF(x, 60 + (x % 40))), 5);
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, at(QPointF(300, 80)), 5);
        ui->click(QStringLiteral("validateSignature"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("devisDetailScreen")));
        QTRY_VERIFY(shown(QStringLiteral("exportShare")));
        QCOMPARE(textOf(QStringLiteral("exportTitle")), QStringLiteral("Contrat signé"));
        QTRY_VERIFY(stored().first().signatureBase64.has_value());
        // Compared once, without waiting: the status is expected in the same stored quote as the
        // signature awaited above.
        QCOMPARE(stored().first().statut, DevisStatut::signe);
        QTRY_VERIFY(sheetJob());
        // The client's name is "Awa Koné"; the space is gone because flat() drops it.
        QVERIFY(ReadPdf(sheetJob()->pdf()).flat().contains(QStringLiteral("AwaKoné")));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("exportTitle")));
        QTRY_COMPARE(textOf(QStringLiteral("devisStatutBadge")), QStringLiteral("Signé"));
    }

    void convertOnce() {
        // The deposit not recorded as received goes as nothing paid.
        ui->click(QStringLiteral("convertirButton"));
        QTRY_COMPARE(textOf(QStringLiteral("devisStatutBadge")), QStringLiteral("Converti"));
        QTRY_COMPARE(textOf(QStringLiteral("snackText")),
                     QStringLiteral("Réservation créée depuis le devis ✓"));
        const QList<QJsonObject> sent = server.requestBodies("POST", "/vovad/reservations");
        QCOMPARE(sent.size(), 1);
        // The quote asks for a deposit of 12.5 %, that is 37 500 of 300 000, but asking is not
        // receiving: the reservation is sent with 0 paid and the full total.
        QCOMPARE(sent.first().value("acompteVerse").toDouble(), 0.0);
        QCOMPARE(sent.first().value("montantTotal").toDouble(), 300000.0);
        // A converted quote can no longer be converted, signed or edited, so its three buttons go.
        QTRY_VERIFY(!shown(QStringLiteral("convertirButton")));
        QTRY_VERIFY(!shown(QStringLiteral("contratButton")));
        QTRY_VERIFY(!shown(QStringLiteral("devisEditButton")));
        QVERIFY(stored().first().reservationId.has_value());

        // Set back to "Envoyé" and converted again: no second reservation.
        ui->click(QStringLiteral("statutMenuButton"));
        QTRY_VERIFY(shown(QStringLiteral("marquer_envoye")));
        ui->tap(QStringLiteral("marquer_envoye"));
        QTRY_VERIFY(shown(QStringLiteral("convertirButton")));
        ui->click(QStringLiteral("convertirButton"));
        QTRY_COMPARE(textOf(QStringLiteral("devisStatutBadge")), QStringLiteral("Converti"));
        // The server's request log has not been reset since the first conversion, so a count of 1
        // covers both. The badge returns to "Converti" although no new request was sent.
        QCOMPARE(server.requestBodies("POST", "/vovad/reservations").size(), 1);
        back();
        QTRY_VERIFY(ui->isShown(QStringLiteral("devisListScreen")));
    }

    void notificationRouteOpensTheQuote() {
        QVERIFY(!stored().isEmpty());
        const Devis devis = stored().first();
        // The route is the prefix "devis:" followed by the quote's id. The target is empty when
        // the text is not recognised, hence the check before it is dereferenced.
        const std::optional<RouteTarget> target =
            NotificationRoutes::target(QStringLiteral("devis:") + devis.id);
        QVERIFY(target);
        NotificationRoutes::open(*target);
        QTRY_VERIFY(ui->isShown(QStringLiteral("devisDetailScreen")));
        QTRY_COMPARE(ui->anyFound(QStringLiteral("devisTitre"))->property("text").toString(),
                     devis.nomEvenement);
        // The detail was opened above the list, so a first back returns to the list and a second
        // one leaves it.
        back();
        QTRY_VERIFY(ui->isShown(QStringLiteral("devisListScreen")));
        back();
        QTRY_VERIFY(!ui->isShown(QStringLiteral("devisListScreen")));
    }

    // Two options ticked in the picker replace the form's untouched line.
    void pickFromTheCatalogue() {
        ui->click(QStringLiteral("hub_Devis & contrats"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("devisListScreen")));
        ui->click(QStringLiteral("devisNewButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("devisFormScreen")));
        ui->click(QStringLiteral("fromCatalogueButton"));
        QTRY_VERIFY(shown(QStringLiteral("pickerOption_3")));
        // The sheet slides in, and a tap aimed at a moving row could land on its neighbour.
        QVERIFY(ui->waitUntilStill(QStringLiteral("pickerOption_3")));
        // The last snack sits over the sheet's button until it goes.
        QTRY_VERIFY_WITH_TIMEOUT(!shown(QStringLiteral("snackText")), 8000);
        ui->tap(QStringLiteral("pickerOption_0"));
        ui->tap(QStringLiteral("pickerOption_2"));
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("designation_1")));
        QTRY_COMPARE(ui->anyFound(QStringLiteral("designation_0"))->property("text").toString(),
                     QStringLiteral("Buffet 3 services"));
        QTRY_COMPARE(ui->anyFound(QStringLiteral("designation_1"))->property("text").toString(),
                     QStringLiteral("DJ + sono (6h)"));
        QVERIFY(!ui->anyItem(QStringLiteral("designation_2")));
        QTRY_COMPARE(textOf(QStringLiteral("devisFormTotal")), Formats::money(700000));
        // Leaving asks first, then leaves nothing stored.
        back();
        QTRY_VERIFY(shown(QStringLiteral("confirmTitle")));
        QCOMPARE(textOf(QStringLiteral("confirmTitle")), QStringLiteral("Abandonner la saisie ?"));
        QVERIFY(ui->waitUntilStill(QStringLiteral("confirmButton")));
        ui->tap(QStringLiteral("confirmButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("devisListScreen")));
        // The one quote left is writeAQuote's: the abandoned form added nothing.
        QCOMPARE(stored().size(), 1);
        QTRY_VERIFY(!ui->isShown(QStringLiteral("devisFormScreen")));
    }

    void optionCatalogue() {
        ui->click(QStringLiteral("hub_Ventes additionnelles"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("optionsCatalogueScreen")));
        QTRY_VERIFY(shown(QStringLiteral("optionCard_3")));
        // The sum of the four options the catalogue starts with, cards 0 to 3. The new option
        // below therefore becomes card 4.
        QTRY_COMPARE(textOf(QStringLiteral("resumeCatalogue")), Formats::money(1070000));
        QTRY_COMPARE(textOf(QStringLiteral("resumeTaux")), QStringLiteral("35%"));
        grabThemes(QStringLiteral("options"));

        ui->click(QStringLiteral("newOptionButton"));
        QTRY_VERIFY(shown(QStringLiteral("optionNomField")));
        setField(QStringLiteral("optionNomField"), QStringLiteral("Photographe (journée)"));
        setField(QStringLiteral("optionPrixField"), QStringLiteral("150.000"));
        grabThemes(QStringLiteral("option-form"));
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        // Prices follow the same rule as in the quote form: "150.000" is refused under the field
        // and the sheet stays open, so the price can be corrected in place.
        QTRY_VERIFY(
            !ui->anyFound(QStringLiteral("optionPrixField"))->property("errorText").toString().isEmpty());
        setField(QStringLiteral("optionPrixField"), QStringLiteral("150 000"));
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        QTRY_VERIFY(shown(QStringLiteral("optionCard_4")));
        QTRY_VERIFY(!shown(QStringLiteral("optionNomField")));
        QTest::qWait(300); // the sheet's exit

        // No option of that category: "Aucune option", the summary still over all.
        ui->click(QStringLiteral("optionFilter_photographe"));
        QTRY_VERIFY(shown(QStringLiteral("optionsEmpty")));
        // 1 070 000 + 150 000 = 1 220 000: the summary counts the whole catalogue even when the
        // filter shows none of it.
        QTRY_COMPARE(textOf(QStringLiteral("resumeCatalogue")), Formats::money(1220000));
        ui->click(QStringLiteral("optionFilter_tous"));
        QTRY_VERIFY(shown(QStringLiteral("optionCard_4")));

        // The bar sells its own "Champagne": the option of that name asks
        // before it touches it. Cancelled, nothing goes; "Ajouter un autre"
        // makes the option's own product beside it.
        const QString bar = server
                                .call("POST", "/vovad/pos/produits",
                                      QJsonObject{{"caisseId", "default"},
                                                  {"nom", "Champagne"},
                                                  {"categorie", "boisson"},
                                                  {"prix", 25000},
                                                  {"stock", 24}},
                                      token)
                                .body.toObject()
                                .value("id")
                                .toString();
        // This option takes the name of the bar's product but another price, 150 000 against 25
        // 000, which lets the message below show whose price it quotes.
        ui->click(QStringLiteral("newOptionButton"));
        QTRY_VERIFY(shown(QStringLiteral("optionNomField")));
        setField(QStringLiteral("optionNomField"), QStringLiteral("Champagne"));
        setField(QStringLiteral("optionPrixField"), QStringLiteral("150 000"));
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        QTRY_VERIFY(shown(QStringLiteral("optionCard_5")));
        QTRY_VERIFY(!shown(QStringLiteral("optionNomField")));
        // Goes from the option's menu to the question about the product of the same name, and
        // leaves that question open for the caller to answer. It must return nothing, because the
        // QVERIFY macros inside leave it with a plain return.
        const auto addToPos = [&] {
            QVERIFY(ui->waitUntilStill(QStringLiteral("optionMenu_5")));
            ui->click(QStringLiteral("optionMenu_5"));
            QTRY_VERIFY(shown(QStringLiteral("optionPos_5")));
            QVERIFY(ui->waitUntilStill(QStringLiteral("optionPos_5")));
            ui->tap(QStringLiteral("optionPos_5"));
            QTRY_VERIFY(shown(QStringLiteral("homonymeRemplacer")));
            QVERIFY(ui->waitUntilStill(QStringLiteral("homonymeRemplacer")));
        };
        // Asks the server itself which products bear the name, so the count does not depend on
        // what the app displays.
        const auto champagnes = [&] {
            QList<QJsonObject> out;
            for (const QJsonValue &p :
                 server.call("GET", "/vovad/pos/produits?caisseId=default", {}, token).body.toArray())
                if (p.toObject().value("nom").toString() == u"Champagne")
                    out.append(p.toObject());
            return out;
        };
        // Clears the requests logged so far, among them the POST made above for the bar's product,
        // so the checks below see only what the app sends. The products themselves remain.
        server.reset();
        addToPos();
        QCOMPARE(textOf(QStringLiteral("confirmMessage")),
                 QStringLiteral(
                     "Le catalogue POS a déjà « Champagne » (Boisson, %1), que cette option n'a pas créé. "
                     "Le remplacer par l'option, ou ajouter un autre produit ?")
                     .arg(Formats::money(25000)));
        grabThemes(QStringLiteral("option-homonyme"));
        ui->tap(QStringLiteral("homonymeAnnuler"));
        QTRY_VERIFY(!shown(QStringLiteral("homonymeRemplacer")));
        // Cancelling sends neither a change to the bar's product nor a new product.
        QVERIFY(server.requestBodies("PATCH", "/vovad/pos/produits/" + bar).isEmpty());
        QVERIFY(server.requestBodies("POST", "/vovad/pos/produits").isEmpty());

        addToPos();
        ui->tap(QStringLiteral("homonymeAjouterAutre"));
        QTRY_COMPARE(textOf(QStringLiteral("snackText")),
                     QStringLiteral("« Champagne » ajouté au catalogue POS ✓"));
        // The bar's own product and the option's. No PATCH went to the first, so it keeps its
        // price and stock.
        QCOMPARE(champagnes().size(), 2);
        QVERIFY(server.requestBodies("PATCH", "/vovad/pos/produits/" + bar).isEmpty());
        back();
        QTRY_VERIFY(!ui->isShown(QStringLiteral("optionsCatalogueScreen")));
    }

    // Removed after its confirmation: the list is empty again.
    void deleteTheQuote() {
        // Comes last because it removes the quote the other functions share; as it is the only
        // one, the list returns to its empty state.
        ui->click(QStringLiteral("hub_Devis & contrats"));
        QTRY_VERIFY(shown(QStringLiteral("devisCard_0")));
        ui->click(QStringLiteral("devisCard_0"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("devisDetailScreen")));
        QTest::qWait(400);
        ui->click(QStringLiteral("devisDeleteButton"));
        QTRY_VERIFY(shown(QStringLiteral("confirmTitle")));
        QCOMPARE(textOf(QStringLiteral("confirmTitle")), QStringLiteral("Supprimer le devis ?"));
        QCOMPARE(textOf(QStringLiteral("confirmMessage")), QStringLiteral("Cette action est irréversible."));
        QVERIFY(ui->waitUntilStill(QStringLiteral("confirmButton")));
        ui->tap(QStringLiteral("confirmButton"));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("devisDetailScreen")));
        QTRY_VERIFY(shown(QStringLiteral("devisEmpty")));
        QVERIFY(stored().isEmpty());
    }
};

// Provides main() and runs the private slots in the order they are declared. The moc file is
// included after the class because a Q_OBJECT class defined in a .cpp needs its generated code in
// the same unit.
QTEST_MAIN(DevisScreensTest)
#include "tst_devis_screens.moc"
