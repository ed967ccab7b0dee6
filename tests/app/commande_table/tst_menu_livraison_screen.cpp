/*
 * Drives the orders desk of the app against a test server, moving deliveries through their steps
 * as staff would and checking both what the screen shows and what was sent. A test creates its own
 * space on the server, places orders there over HTTP, opens the desk on that space, then clicks
 * the card's controls and waits for dialogs and texts to appear. Results are read from two sides:
 * the order as the server now stores it, and the exact JSON body of the last PATCH. The signed-in
 * session, the window and the server are shared by the test functions, so those that count
 * requests after others have run reset the server first.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickView>
#include <QTest>

#include <QTemporaryDir>

#include "core/navigation/navigator.h"
#include "core/services/image_upload/image_service_config.h"
#include "features/commande_table/data/menu_commandes_model.h"
#include "fake_file_selector.h"
#include "screen_test.h"
#include "stub_image_service.h"
#include "test_server.h"

// A delivery moved along from its card on the orders desk as the staff
// would: the preparation time, the courier sheet, the courier's link handed
// to the share sheet, the delivery marked done, and the card of an order
// in each state looked at.
class MenuLivraisonScreenTest : public ScreenTest {
    Q_OBJECT

    QString newSpace(const QString &name) {
        // An answer without an id gives an empty string here rather than a failure, so a refused
        // creation shows up only later, when the desk is opened on it.
        return server.call("POST", QStringLiteral("/vovad/espaces"), {{"nom", name}}, token)
            .body.toObject()
            .value("id")
            .toString();
    }
    // Places an order straight on the server, without the app, and returns the stored order, whose
    // id and link tokens the tests need. The space given here replaces any espaceId in extra.
    QJsonObject place(const QJsonObject &extra, const QString &space) {
        QJsonObject body = extra;
        body.insert("espaceId", space);
        // An order needs no lines from its caller: without them it gets one line of 2 at 3500,
        // 7000 in all. Lines passed in extra are kept as they are.
        if (!body.contains("lignes"))
            body.insert("lignes", QJsonArray{QJsonObject{{"nomProduit", "Poulet braisé"},
                                                         {"quantite", 2},
                                                         {"prixUnitaire", 3500},
                                                         {"optionsTexte", "Attiéké, piment"}}});
        return server.call("POST", QStringLiteral("/_test/menu/commandes"), body, token).body.toObject();
    }
    // Asks the server afresh on each call, so it can be polled inside QTRY_COMPARE. Only the first
    // order is returned, which identifies the order only in a space holding one. An empty list
    // gives an empty object, and the polling simply goes on.
    QJsonObject stored(const QString &space) {
        return server.call("GET", QStringLiteral("/vovad/menu/commandes?espaceId=") + space, {}, token)
            .body.toArray()
            .first()
            .toObject();
    }
    void open(const QString &space) {
        // A desk still open belongs to another space. It must be gone before the new one is
        // pushed, or the wait at the end would be met by the old page.
        if (ui->isShown(QStringLiteral("menuCommandesScreen"))) {
            Navigator::instance()->pop();
            QTRY_VERIFY(!ui->isShown(QStringLiteral("menuCommandesScreen")));
        }
        const QVariantMap properties{{"espaceId", space}};
        Navigator::instance()->push(QStringLiteral("MenuCommandesScreen"), properties);
        QTRY_VERIFY(ui->isShown(QStringLiteral("menuCommandesScreen")));
    }
    // Dialogs and sheets move while they open, and a tap aimed at a moving button can miss it. If
    // the item does not settle, the check returns before the tap and the failure carries the
    // item's name.
    void tapWhenStill(const QString &name) {
        QVERIFY2(ui->waitUntilStill(name), qPrintable(name));
        ui->tap(name);
    }

  public:
    MenuLivraisonScreenTest() : ScreenTest(QStringLiteral("livraison")) {}

  private slots:
    // Signing in comes before the app is opened, which is expected to land on the main screen. A
    // failure here makes Qt Test skip the test functions.
    void initTestCase() {
        QVERIFY2(prepareSignedIn(), qPrintable(failure));
        QVERIFY2(openApp(QStringLiteral("mainScreen")), qPrintable(failure));
    }

    // Every function starts on the main screen, no page above it and no
    // sheet open, the window wide, however the one before ended.
    void init() { QVERIFY2(backTo(QStringLiteral("mainScreen")), qPrintable(failure)); }

    void aDeliveryFromTheKitchenToTheDoor() {
        const QString space = newSpace(QStringLiteral("Maquis Livraison"));
        // The answer is kept because its livreurToken and suiviToken are needed further down to
        // build the expected links.
        const QJsonObject order = place({{"modeRetrait", "LIVRAISON"},
                                         {"fraisLivraison", 1000},
                                         {"zoneLivraison", "Cocody"},
                                         {"adresseLivraison", "Riviera 3, villa 12"},
                                         {"clientTel", "0707070707"},
                                         {"clientNom", "Awa"}},
                                        space);
        // Item names on a card start with its index in the list. The space holds one order, so its
        // card is 0.
        const QString card = QStringLiteral("commandeCard_0_livraison");
        open(space);
        QTRY_VERIFY(ui->isShown(card + "_preparer"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Livraison : Reçue")));
        QTRY_VERIFY(ui->isShown(card + "_enRoute"));
        QTRY_VERIFY(ui->isShown(card + "_point_0_fait"));
        // Checked once, without waiting: the first point is already drawn, so the second would be
        // too. A received order has point 0 done and point 1 not; a delivered one reaches point 3.
        QVERIFY(!ui->isShown(card + "_point_1_fait"));
        grabThemes(QStringLiteral("card-recue"));

        // Closing the time dialog without a button sends nothing.
        ui->click(card + "_preparer");
        QTRY_VERIFY(shown(QStringLiteral("tempsPreparationField")));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("tempsPreparationField")));
        // That nothing was sent cannot be waited for, since a polling check would pass at once.
        // The pause gives a stray request time to arrive before the count.
        QTest::qWait(200);
        QCOMPARE(server.requests("/livraison").size(), 0);

        // "Valider" with 25 minutes.
        ui->click(card + "_preparer");
        QTRY_VERIFY(shown(QStringLiteral("tempsPreparationField")));
        typeInto(QStringLiteral("tempsPreparationField"), QStringLiteral("25"));
        grabThemes(QStringLiteral("temps-preparation"));
        tapWhenStill(QStringLiteral("tempsValider"));
        // Waiting on the server's own state guarantees that the PATCH has arrived before its body
        // is read on the next line.
        QTRY_COMPARE(stored(space).value("statutLivraison").toString(), QStringLiteral("EN_PREPARATION"));
        // The whole body is compared, so an extra key would fail as well. The minutes typed as
        // text must leave as the number 25.
        QCOMPARE(server.lastBody("PATCH", "/livraison"),
                 (QJsonObject{{"statut", "EN_PREPARATION"}, {"tempsPreparationMin", 25}}));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Livraison : Préparation")));
        QTRY_VERIFY(!ui->isShown(card + "_preparer"));
        QTRY_VERIFY(!shown(QStringLiteral("tempsPreparationField")));

        // "En route": the courier sheet, then the courier's link to share.
        ui->click(card + "_enRoute");
        QTRY_VERIFY(shown(QStringLiteral("livreurNom")));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Visibles par le client sur son lien de suivi.")));
        // The padded name and the blank plate test the clean-up of the fields: "  Koffi  " must be
        // sent as "Koffi", and a plate of three spaces must leave no livreurPlaque key at all.
        typeInto(QStringLiteral("livreurNom"), QStringLiteral("  Koffi  "));
        typeInto(QStringLiteral("livreurTel"), QStringLiteral("0505050505"));
        typeInto(QStringLiteral("livreurMoto"), QStringLiteral("Yamaha"));
        typeInto(QStringLiteral("livreurPlaque"), QStringLiteral("   "));
        grabThemes(QStringLiteral("courier-sheet"));
        tapWhenStill(QStringLiteral("livreurDemarrer"));
        QTRY_VERIFY(shown(QStringLiteral("lienPartageTexte")));
        QCOMPARE(server.lastBody("PATCH", "/livraison"), (QJsonObject{{"statut", "EN_ROUTE"},
                                                                      {"livreurNom", "Koffi"},
                                                                      {"livreurTel", "0505050505"},
                                                                      {"livreurMoto", "Yamaha"}}));
        // The link is the server's address followed by the courier token received when the order
        // was placed, so a link made with the customer's token would fail here.
        QCOMPARE(textOf(QStringLiteral("lienPartageTexte")),
                 "Lien de livraison (à ouvrir par le livreur, garder ouvert pendant la course) : " +
                     server.origin() + "/livreur/" + order.value("livreurToken").toString());
        grabThemes(QStringLiteral("courier-link"));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("lienPartageTexte")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Livraison : En route")));
        grabThemes(QStringLiteral("card-en-route"));

        // The customer's tracking link, shared at any time.
        ui->click(card + "_suiviClient");
        QTRY_VERIFY(shown(QStringLiteral("lienPartageTexte")));
        QCOMPARE(textOf(QStringLiteral("lienPartageTexte")),
                 "Suivez votre commande en direct : " + server.origin() + "/suivi/" +
                     order.value("suiviToken").toString());
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("lienPartageTexte")));

        // The button for the last step is waited for, because the card has to take in the new
        // state before it can be clicked.
        QTRY_VERIFY(ui->isShown(card + "_livree"));
        ui->click(card + "_livree");
        QTRY_COMPARE(stored(space).value("statutLivraison").toString(), QStringLiteral("LIVREE"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Livraison : Livrée")));
        QTRY_VERIFY(ui->isShown(card + "_point_3_fait"));
        QTRY_VERIFY(!ui->isShown(card + "_livree"));
        grabThemes(QStringLiteral("card-livree"));

        // Paid on delivery: the controls leave the card.
        ui->click(QStringLiteral("commandeCard_0_encaisser"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("commandePayee")));
        // The legend going away is the sign that the delivery part has left the card once the
        // order is paid.
        QTRY_VERIFY(!ui->isShown(card + "_legende"));
    }

    // Another card's step is answered, and another screen changes a third
    // order, while the courier sheet of this card is open: the list read
    // again changes only that order's card. The sheet keeps what was typed
    // and the list its place.
    void anOpenSheetOutlivesOtherOrdersChanging() {
        // The count at the end must cover this test's steps alone.
        server.reset();
        const QString space = newSpace(QStringLiteral("Grande salle"));
        // The ids are kept in the order of placing, and the test relies on card n showing the
        // order ids.at(n).
        QStringList ids;
        for (int i = 0; i < 6; ++i)
            ids << place({{"modeRetrait", "LIVRAISON"}}, space).value("id").toString();
        open(space);
        QTRY_VERIFY(ui->isShown(QStringLiteral("commandeCard_0_livraison_preparer")));
        QQuickItem *list = ui->item(QStringLiteral("commandesListe"));
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        // The list must be scrolled for the later check to mean anything: at 0, a list thrown back
        // to its top would look unmoved.
        QTRY_VERIFY(list->property("contentY").toReal() > 0);
        const QString slow = QStringLiteral("commandeCard_5_livraison");
        const QString sheet = QStringLiteral("commandeCard_4_livraison");
        QTRY_VERIFY(ui->isShown(sheet + "_enRoute"));

        // The last card's step takes its time.
        server.script("PATCH", "/vovad/menu/commandes/" + ids.at(5) + "/livraison", 200,
                      QJsonObject{{"id", ids.at(5)}, {"statutLivraison", "EN_PREPARATION"}}, 1, 3000);
        ui->click(slow + "_preparer");
        QTRY_VERIFY(shown(QStringLiteral("tempsPreparationField")));
        tapWhenStill(QStringLiteral("tempsValider"));
        QTRY_VERIFY(!shown(QStringLiteral("tempsPreparationField")));
        // Measured once the time dialog is gone and before the sheet opens. From here on the name
        // hides the helper place() in this function, so further orders would have to be placed
        // above.
        const qreal place = list->property("contentY").toReal();
        ui->click(sheet + "_enRoute");
        QTRY_VERIFY(shown(QStringLiteral("livreurNom")));
        typeInto(QStringLiteral("livreurNom"), QStringLiteral("Koffi"));
        // Sent by the test itself, so the app learns of it only by reading the list again. It goes
        // to /statut, which keeps it out of the count of /livraison requests below.
        server.call("PATCH", "/vovad/menu/commandes/" + ids.at(0) + "/statut", {{"statut", "EN_PREPARATION"}},
                    token);

        // The step answered, the list is read again with the other change.
        auto *desk = ui->item(QStringLiteral("menuCommandesScreen"))->findChild<MenuCommandesModel *>();
        const auto *cartes = desk->property("cartes").value<QAbstractItemModel *>();
        QVERIFY(cartes);
        // The role is looked up by name, so the test does not depend on role numbers.
        const auto firstStatut = [cartes] {
            const int role = cartes->roleNames().key("carte");
            return cartes->data(cartes->index(0, 0), role).toMap().value("statut").toString();
        };
        // The usual five seconds of QTRY_COMPARE leave little room after a delayed answer, hence
        // the longer limit.
        QTRY_COMPARE_WITH_TIMEOUT(firstStatut(), QStringLiteral("EN_PREPARATION"), 20000);
        QTRY_VERIFY(ui->showsText(QStringLiteral("Livraison : Préparation")));
        // These checks do not wait: the new list has arrived, and the sheet, its text and the
        // scroll position must have come through it untouched.
        QVERIFY(shown(QStringLiteral("livreurNom")));
        QCOMPARE(textOf(QStringLiteral("livreurNom")), QStringLiteral("Koffi"));
        QCOMPARE(list->property("contentY").toReal(), place);
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("livreurNom")));
        // The one request is the step of card 5. Closing the courier sheet of card 4 added none.
        QCOMPARE(server.requests("/livraison").size(), 1);
    }

    // The courier's link on a narrow window: its words wrap whole; only the
    // link itself, longer than a line, may break anywhere.
    void theCourierLinkWrapsBetweenWords() {
        const QString space = newSpace(QStringLiteral("Étroit"));
        place({{"modeRetrait", "LIVRAISON"}}, space);
        open(space);
        // Narrowed after the desk is open, and widened again at the end.
        view->resize(400, 800);
        const QString card = QStringLiteral("commandeCard_0_livraison");
        QTRY_VERIFY(ui->isShown(card + "_lienLivreur"));
        ui->click(card + "_lienLivreur");
        QTRY_VERIFY(shown(QStringLiteral("lienPartageTexte")));
        // Line positions are read below, so the sheet must have its final size first.
        QVERIFY(ui->waitUntilStill(QStringLiteral("lienPartageTexte")));
        QQuickItem *edit = ui->anyItem(QStringLiteral("lienPartageTexte"));
        const QString text = edit->property("text").toString();
        const qsizetype link = text.indexOf(QStringLiteral("http"));
        // Above 0 means both that a link was found, as a missing one gives -1, and that words
        // stand before it to be wrapped.
        QVERIFY(link > 0);
        // Gives the top edge of the line holding a character. The text item's method is called by
        // name, through Qt's meta-object system, as its C++ class is not public.
        const auto lineTop = [edit](int position) {
            QRectF at;
            QMetaObject::invokeMethod(edit, "positionToRectangle", Q_RETURN_ARG(QRectF, at), Q_ARG(int, position));
            return at.top();
        };
        int lines = 1;
        // Walks the text one character at a time: when character i sits lower than i - 1, a line
        // begins at i. That is accepted after a space or inside the link. A break before the link
        // between "livr" and "eur" fails, and the message marks the place with a bar.
        for (int i = 1; i < text.size(); ++i) {
            if (lineTop(i) <= lineTop(i - 1))
                continue;
            ++lines;
            QVERIFY2(text.at(i - 1).isSpace() || i > link,
                     qPrintable(QStringLiteral("broken at: ") + text.left(i) + u'|' + text.mid(i)));
        }
        // Text left on a single line would pass the loop without a break being tested, so at least
        // three lines are required.
        QVERIFY(lines > 2);
        grabThemes(QStringLiteral("courier-link-wrapped"));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("lienPartageTexte")));
        view->resize(1280, 800);
    }

    // "Passer (sans infos)" sends the step alone; closing the sheet sends nothing.
    void courierSkipped() {
        server.reset();
        const QString space = newSpace(QStringLiteral("Terrasse"));
        place({{"modeRetrait", "LIVRAISON"}}, space);
        const QString card = QStringLiteral("commandeCard_0_livraison");
        open(space);
        QTRY_VERIFY(ui->isShown(card + "_enRoute"));
        ui->click(card + "_enRoute");
        QTRY_VERIFY(shown(QStringLiteral("livreurNom")));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("livreurNom")));
        QTest::qWait(200);
        QCOMPARE(server.requests("/livraison").size(), 0);

        ui->click(card + "_enRoute");
        QTRY_VERIFY(shown(QStringLiteral("livreurNom")));
        tapWhenStill(QStringLiteral("livreurPasser"));
        // The order goes from received to on its way without passing through preparation.
        QTRY_COMPARE(stored(space).value("statutLivraison").toString(), QStringLiteral("EN_ROUTE"));
        // The body holds the status alone: skipped courier fields must not be sent as empty
        // strings.
        QCOMPARE(server.lastBody("PATCH", "/livraison"), (QJsonObject{{"statut", "EN_ROUTE"}}));
        QTRY_VERIFY(shown(QStringLiteral("lienPartageTexte")));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("lienPartageTexte")));
        // The screen still goes back after the sheets.
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!ui->isShown(QStringLiteral("menuCommandesScreen")));
    }

    // The courier's photo (a file on this computer without a camera): a
    // refused upload is told and the sheet stays; an uploaded one goes with
    // the step.
    void courierPhoto() {
        // The stub has to be started before its address is handed to the app's image settings, and
        // it must live until the last upload is answered.
        StubImageService images;
        QVERIFY(images.start());
        ImageServiceConfig::setServiceUrl(images.origin());
        FakeFileSelector *picker = FakeFileSelector::install();
        // The folder and the picture in it are deleted when this object goes, so it is kept for
        // the whole test. Both upload attempts choose the same file.
        QTemporaryDir dir;
        picker->chosen = writeImages(dir, {QStringLiteral("koffi.png")}, Qt::red);
        server.reset();
        const QString space = newSpace(QStringLiteral("Cour"));
        place({{"modeRetrait", "LIVRAISON"}}, space);
        const QString card = QStringLiteral("commandeCard_0_livraison");
        open(space);
        QTRY_VERIFY(ui->isShown(card + "_enRoute"));
        ui->click(card + "_enRoute");
        QTRY_VERIFY(shown(QStringLiteral("livreurNom")));

        // The message shown to staff carries the status code 400, not the English reason given by
        // the image service.
        images.refuse(400, QStringLiteral("Invalid image file"));
        tapWhenStill(QStringLiteral("livreurPhoto"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Photo non envoyée : Échec de l'envoi de l'image (400).")));
        QVERIFY(shown(QStringLiteral("livreurNom")));

        images.answerUrl(QStringLiteral("https://images.test/livreur/koffi.jpg"));
        tapWhenStill(QStringLiteral("livreurPhoto"));
        // The refused upload counts too, so the second attempt makes two.
        QTRY_COMPARE(images.requests().size(), 2);
        // A counted request does not mean that its answer has reached the sheet. The button being
        // enabled is the sign that the step can be sent.
        QTRY_VERIFY(ui->anyFound(QStringLiteral("livreurDemarrerInner"))->isEnabled());
        tapWhenStill(QStringLiteral("livreurDemarrer"));
        QTRY_COMPARE(stored(space).value("livreurPhoto").toString(),
                     QStringLiteral("https://images.test/livreur/koffi.jpg"));
        // The name and the other fields were left empty, so only the photo's address joins the
        // status.
        QCOMPARE(
            server.lastBody("PATCH", "/livraison"),
            (QJsonObject{{"statut", "EN_ROUTE"}, {"livreurPhoto", "https://images.test/livreur/koffi.jpg"}}));
        QTRY_VERIFY(shown(QStringLiteral("lienPartageTexte")));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("lienPartageTexte")));
    }

    // A card in each state, each alone on its desk, looked at.
    void cardsInEachState_data() {
        // The values of a row must follow the order of these columns, while the test fetches them
        // by name.
        QTest::addColumn<QJsonObject>("order");
        QTest::addColumn<QString>("statut"); // set after placing; "" leaves it
        QTest::addColumn<bool>("pay");
        QTest::addColumn<QString>("shows");
        QTest::newRow("en-attente") << QJsonObject{{"table", QJsonObject{{"numero", 7}}},
                                                   {"note", "Sans glaçons"}}
                                    << QString() << false << "En attente";
        QTest::newRow("en-preparation") << QJsonObject{{"modeRetrait", "A_EMPORTER"}, {"clientNom", "Yao"}}
                                        << "EN_PREPARATION" << false << "En préparation";
        QTest::newRow("servie") << QJsonObject{{"table", QJsonObject{{"numero", 3}}}} << "SERVIE" << false
                                << "Servie";
        // Payment has its own flag because it goes through another request than the status does.
        QTest::newRow("payee") << QJsonObject{{"modeRetrait", "LIVRAISON"}, {"adresseLivraison", "Cocody"}}
                               << QString() << true << "Payé";
        // A rental shows its own wording for its state, with no status set beforehand.
        QTest::newRow("location") << QJsonObject{{"estLocation", true},
                                                 {"cautionTotal", 20000},
                                                 {"dateEvenement", "2026-05-01T12:00:00Z"}}
                                  << QString() << false << "Statut : Réservé";
        QTest::newRow("confirmee") << QJsonObject{{"modeRetrait", "LIVRAISON"},
                                                  {"clientConfirmeAt", "2026-05-01T12:00:00Z"},
                                                  {"clientTel", "0707070707"}}
                                   << QString() << false << "Réception confirmée par le client";
    }

    // The order is brought to its state on the server before the desk opens, so the card is drawn
    // in that state from the start and no refresh is involved.
    void cardsInEachState() {
        QFETCH(QJsonObject, order);
        QFETCH(QString, statut);
        QFETCH(bool, pay);
        QFETCH(QString, shows);
        // The row's tag gives each row a space of its own, which is why its order is found on card
        // 0.
        const QString space =
            newSpace(QStringLiteral("Espace ") + QString::fromLatin1(QTest::currentDataTag()));
        const QString id = place(order, space).value("id").toString();
        if (!statut.isEmpty())
            server.call("PATCH", "/vovad/menu/commandes/" + id + "/statut", {{"statut", statut}}, token);
        if (pay)
            server.call("PATCH", "/vovad/menu/commandes/" + id + "/payer", {}, token);
        open(space);
        QTRY_VERIFY(ui->isShown(QStringLiteral("commandeCard_0")));
        QTRY_VERIFY2(ui->showsText(shows), qPrintable(shows));
        // The tag in the name keeps the pictures of one row from replacing those of another.
        grabThemes(QStringLiteral("card-") + QString::fromLatin1(QTest::currentDataTag()));
    }
};

// The class uses Q_OBJECT inside a source file, so the code moc generates for it has to be
// included after the class, or the program does not link.
QTEST_MAIN(MenuLivraisonScreenTest)
#include "tst_menu_livraison_screen.moc"
