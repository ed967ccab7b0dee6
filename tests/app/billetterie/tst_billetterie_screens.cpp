#include <QJsonArray>
#include <QJsonObject>
#include <QQuickView>
#include <QTest>

#include "core/navigation/navigator.h"
#include "core/providers/provider_container.h"
#include "features/billetterie/data/billetterie_api.h"
#include "screen_test.h"

// The ticketing screens driven like a user would, against the local back
// end: the empty list, the creation sheet's refusals and the event it
// creates, its card, its screen with tickets sold, and closing the sale.
class BilletterieScreensTest : public ScreenTest {
    Q_OBJECT
  public:
    BilletterieScreensTest() : ScreenTest(QStringLiteral("billetterie")) {}

  private:
    void openList() {
        for (const char *screen : {"billetterieVovadScreen", "billetterieScreen"})
            if (ui->isShown(QString::fromLatin1(screen))) {
                Navigator::instance()->pop();
                QTRY_VERIFY(!ui->isShown(QString::fromLatin1(screen)));
            }
        Navigator::instance()->push(QStringLiteral("BilletterieScreen"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("billetterieScreen")));
    }
    int posts() { return server.requestBodies("POST", "/billetterie/events").size(); }
    void create() { ui->tap(QStringLiteral("sheetPrimaryButton")); }

  private slots:
    void initTestCase() { QVERIFY2(startSignedIn(), qPrintable(failure)); }

    // Every function starts with no sheet open and the window as it was
    // made, however the one before ended; the creation goes on in the
    // sheet the empty list opened, opened again when it is not there.
    void init() {
        if (QTest::currentTestFunction() == QByteArrayLiteral("creationRefusalsThenTheEvent")) {
            if (shown(QStringLiteral("billetterieTitre")))
                return;
            QVERIFY2(backTo(), qPrintable(failure));
            openList();
            ui->tap(QStringLiteral("billetterieEmptyCreate"));
            QVERIFY(ui->waitUntilStill(QStringLiteral("billetterieTitre")));
            return;
        }
        QVERIFY2(backTo(), qPrintable(failure));
        if (QTest::currentTestFunction() == QByteArrayLiteral("sharingTheLink") &&
            !ui->isShown(QStringLiteral("billetterieCard_0"))) {
            openList();
            QTRY_VERIFY(ui->isShown(QStringLiteral("billetterieCard_0")));
        }
    }

    void emptyListOpensTheSheet() {
        openList();
        QTRY_VERIFY(ui->isShown(QStringLiteral("billetterieEmpty")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Vendez vos tickets en ligne")));
        grabThemes(QStringLiteral("vide"));
        ui->tap(QStringLiteral("billetterieEmptyCreate"));
        QVERIFY(ui->waitUntilStill(QStringLiteral("billetterieTitre")));
        // One row, without its remove button.
        QTRY_VERIFY(shown(QStringLiteral("billetterieTypeNom_0")));
        QVERIFY(!shown(QStringLiteral("billetterieTypeRemove_0")));
    }

    // What the sheet refuses is never sent; what it sends is what was meant.
    void creationRefusalsThenTheEvent() {
        typeInto(QStringLiteral("billetterieTitre"), QStringLiteral(" A "));
        create();
        QTRY_COMPARE(textOf(QStringLiteral("billetterieCreateError")),
                     QStringLiteral("Titre de l'événement requis."));
        setField(QStringLiteral("billetterieTitre"), QStringLiteral("Nuit du Zouglou"));
        create();
        QTRY_COMPARE(textOf(QStringLiteral("billetterieCreateError")),
                     QStringLiteral("Ajoutez au moins un type de ticket."));
        setField(QStringLiteral("billetterieLieu"), QStringLiteral("   "));
        typeInto(QStringLiteral("billetterieTypeNom_0"), QStringLiteral("VIP"));
        typeInto(QStringLiteral("billetterieTypePrix_0"), QStringLiteral("5 000"));
        typeInto(QStringLiteral("billetterieTypeQuota_0"), QStringLiteral("2"));
        ui->tap(QStringLiteral("billetterieAddType"));
        QTRY_VERIFY(shown(QStringLiteral("billetterieTypeRemove_0")));
        typeInto(QStringLiteral("billetterieTypeNom_1"), QStringLiteral("Standard"));
        typeInto(QStringLiteral("billetterieTypePrix_1"), QStringLiteral("2000"));
        typeInto(QStringLiteral("billetterieTypeQuota_1"), QStringLiteral("1.000"));
        create();
        QTRY_VERIFY(textOf(QStringLiteral("billetterieCreateError"))
                        .startsWith(QStringLiteral("Quota de « Standard » : ")));
        QCOMPARE(posts(), 0);
        grabThemes(QStringLiteral("feuille"));
        setField(QStringLiteral("billetterieTypeQuota_1"), QString());
        create();
        QTRY_VERIFY(!shown(QStringLiteral("billetterieTitre")));
        QCOMPARE(posts(), 1);
        const QJsonObject sent = server.lastBody("POST", "/billetterie/events");
        QCOMPARE(sent,
                 (QJsonObject{
                     {"titre", "Nuit du Zouglou"},
                     {"types", QJsonArray{QJsonObject{{"nom", "VIP"}, {"prix", 5000}, {"quota", 2}},
                                          QJsonObject{{"nom", "Standard"}, {"prix", 2000}, {"quota", 0}}}}}));
        QTRY_VERIFY(ui->isShown(QStringLiteral("billetterieCard_0")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Nuit du Zouglou")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("En vente")));
    }

    void theEventWithItsTicketsAndItsSale() {
        const QJsonObject event = server.call("GET", "/billetterie/events", {}, token)
                                      .body.toObject()
                                      .value("items")
                                      .toArray()
                                      .first()
                                      .toObject();
        const QString id = event.value("id").toString();
        for (const auto &[type, nom] : {std::pair{0, "Awa Koné"}, std::pair{1, "Yao"}})
            QCOMPARE(server
                         .call("POST", "/_test/billetterie/events/" + id + "/tickets",
                               QJsonObject{{"type", type}, {"acheteurNom", nom}}, token)
                         .status,
                     201);
        openList();
        QTRY_VERIFY(ui->isShown(QStringLiteral("billetterieCard_0")));
        grabThemes(QStringLiteral("liste"));
        ui->tap(QStringLiteral("eventDetails"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("billetterieVovadTitre")));
        QTRY_COMPARE(textOf(QStringLiteral("billetterieVovadTicketsTitre")),
                     QStringLiteral("Tickets vendus (2)"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Awa Koné")));
        QTRY_VERIFY(textOf(QStringLiteral("billetterieVovadLien"))
                        .endsWith("/billet/" + event.value("token").toString()));
        // The type without a quota shows its count alone.
        QTRY_VERIFY(ui->anyText(QStringLiteral("1 / 2")));
        grabThemes(QStringLiteral("evenement"));

        ui->tap(QStringLiteral("billetterieVovadBascule"));
        QTRY_COMPARE(textOf(QStringLiteral("billetterieVovadBascule")), QStringLiteral("Rouvrir"));
        QCOMPARE(server.lastBody("PATCH", "/active"), (QJsonObject{{"actif", false}}));
        // The answer takes the event's place: its tickets stay beside the
        // types that count them.
        QCOMPARE(textOf(QStringLiteral("billetterieVovadTicketsTitre")),
                 QStringLiteral("Tickets vendus (2)"));
        QVERIFY(ui->showsText(QStringLiteral("Awa Koné")));
        QVERIFY(ui->anyText(QStringLiteral("1 / 2")));
        grabThemes(QStringLiteral("evenement-ferme"));
        // Back on the list, which was read again.
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(ui->isShown(QStringLiteral("billetterieCard_0")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Fermé")));
    }

    // The share sheet offers WhatsApp, a mail and the clipboard, with the
    // message of the card.
    void sharingTheLink() {
        QVERIFY(ui->waitUntilStill(QStringLiteral("eventShare")));
        ui->tap(QStringLiteral("eventShare"));
        QVERIFY(ui->waitUntilStill(QStringLiteral("textShareMessage")));
        QTRY_VERIFY(textOf(QStringLiteral("textShareMessage"))
                        .startsWith(QStringLiteral("Achetez votre ticket pour « Nuit du Zouglou » : http")));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(QStringLiteral("textShareMessage")));
        QVERIFY(ui->isShown(QStringLiteral("billetterieScreen")));
    }

    void aFailedListCanBeTriedAgain() {
        server.reset();
        server.script("GET", "/billetterie/events", 500, QJsonObject{{"message", "Panne"}}, 100);
        retryAtOnce();
        openList();
        // Read again now, whatever the list screen just closed left behind.
        ProviderContainer::current()->invalidate(billetterieEventsProvider);
        QTRY_VERIFY_WITH_TIMEOUT(ui->isShown(QStringLiteral("billetterieRetry")), 10000);
        QVERIFY(ui->anyText(QStringLiteral("Réessayer")));
        QVERIFY(server.requests(QStringLiteral("/billetterie/events")).size() >= 11);
        server.reset(); // the back end is back
        // A closing sheet's shade may still take the first tap on a loaded
        // machine: tap again, as a user would.
        for (int i = 0; i < 3 && !ui->isShown(QStringLiteral("billetterieCard_0")); ++i) {
            ui->tap(QStringLiteral("billetterieRetry"));
            static_cast<void>(QTest::qWaitFor(
                [&] { return ui->isShown(QStringLiteral("billetterieCard_0")); }, deadline(5000)));
        }
        QVERIFY(ui->isShown(QStringLiteral("billetterieCard_0")));
    }
};

QTEST_MAIN(BilletterieScreensTest)
#include "tst_billetterie_screens.moc"
