/*
 * Drives five menu screens (pick-up settings, promo codes, figures, reviews, loyalty) through the
 * real QML interface and checks both what they show and what reaches the local test server. A test
 * function opens a screen with open(), clicks and types through ui, then compares the server's
 * record of requests with the JSON it expects. Orders, spaces and some promo codes are made by
 * calling the back end directly, so those screens have data to read. The space id in espace is set
 * once in initTestCase() and shared, and back-end data stays from one function to the next. Qt
 * Test runs the slots in declaration order, and some counts below depend on that.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickView>
#include <QTest>

#include "core/navigation/navigator.h"
#include "core/providers/provider_container.h"
#include "core/theme/formats.h"
#include "fake_plugins.h"
#include "features/commande_table/data/menu_api.h"
#include "screen_test.h"
#include "test_server.h"

// The menu's settings and figures driven like the manager would, against the
// local back end: pick-up settings sent whole with "Enregistrer", promo codes
// created once and switched or deleted with a refusal told, the figures of a
// period empty and full, the reviews, and the loyalty card.
class MenuReglagesScreensTest : public ScreenTest {
    Q_OBJECT
    QString espace;

    // Leaves whichever of the five menu screens is showing, then pushes the wanted one and waits
    // until it is visible. The QTRY checks return from this helper alone: after a failure the test
    // is marked failed, but the calling function carries on to its own next check.
    void open(const QString &screen, const QString &objectName, const QString &space = {}) {
        for (const char *shown : {"menuRetraitScreen", "menuPromosScreen", "menuAnalyticsScreen",
                                  "menuAvisScreen", "menuFideliteScreen"}) {
            // The old screen has to be gone before the push. When the same screen is opened twice,
            // as after a save, the final isShown() would otherwise be satisfied by the copy that
            // is leaving.
            if (ui->isShown(QLatin1String(shown))) {
                Navigator::instance()->pop();
                QTRY_VERIFY(!ui->isShown(QLatin1String(shown)));
            }
        }
        QVariantMap properties;
        // With an empty space no espaceId property is passed at all; the promo screen is opened
        // this way.
        if (!space.isEmpty())
            properties.insert("espaceId", space);
        Navigator::instance()->push(screen, properties);
        QTRY_VERIFY(ui->isShown(objectName));
    }
    // Counts creations only. The list is read with GET on the same path, so the method has to be
    // checked as well.
    int promoPosts() {
        int n = 0;
        for (const QJsonObject &request : server.requests("/vovad/menu/promos"))
            n += request.value("method").toString() == u"POST" ? 1 : 0;
        return n;
    }
    // Puts an order straight into the back end. The espaceId is inserted after the copy, so it
    // replaces one given in extra: the order always lands in the shared space, which
    // initTestCase() must have created first.
    QJsonObject place(const QJsonObject &extra) {
        QJsonObject body = extra;
        body.insert("espaceId", espace);
        return server.call("POST", QStringLiteral("/_test/menu/commandes"), body, token).body.toObject();
    }
    // Returns the id of the new space, or an empty string when the answer holds none.
    // initTestCase() stops on an empty id, since open() would take it to mean "no space".
    QString newSpace(const QString &nom) {
        return server.call("POST", QStringLiteral("/vovad/espaces"), {{"nom", nom}}, token)
            .body.toObject()
            .value("id")
            .toString();
    }

    // The pictures without the last screen's snack over them.
    void photographier(const QString &shot) {
        // Starts at the snack's text and climbs through the parents to the first item that has a
        // hide() method, which is called by name through the meta-object. With no snack on screen
        // the loop does not run and the picture is taken straight away.
        for (QQuickItem *item = ui->anyItem(QStringLiteral("snackText")); item; item = item->parentItem()) {
            if (item->metaObject()->indexOfMethod("hide()") >= 0) {
                QMetaObject::invokeMethod(item, "hide");
                // Waits for the snack to be really invisible, as it may take a moment to leave
                // after hide().
                QTRY_VERIFY(!item->isVisible());
                break;
            }
        }
        grabThemes(shot);
    }

  public:
    MenuReglagesScreensTest() : ScreenTest(QStringLiteral("menureglages")) {}

  private slots:
    void initTestCase() {
        // Signing in comes first because newSpace() sends the token. If a check fails here, Qt
        // Test runs none of the test functions.
        QVERIFY2(prepareSignedIn(), qPrintable(failure));
        espace = newSpace(QStringLiteral("Maquis"));
        QVERIFY(!espace.isEmpty());
        QVERIFY2(openApp(QStringLiteral("mainScreen")), qPrintable(failure));
        retryAtOnce();
    }

    // Every function starts on the main screen, no page above it and no
    // sheet or dialog open, however the one before ended.
    void init() { QVERIFY2(backTo(QStringLiteral("mainScreen")), qPrintable(failure)); }

    // Every edit stays on the screen; "Enregistrer" sends the whole record once.
    void pickUpSettingsSentWhole() {
        // The record is built up edit by edit, refused once, saved, then read back and saved again
        // with other modes. The first part counts on a space whose delivery is still off, which is
        // why the delivery block must be hidden at the start.
        open(QStringLiteral("MenuRetraitScreen"), QStringLiteral("menuRetraitScreen"), espace);
        QTRY_VERIFY(ui->isShown(QStringLiteral("modeSwitch_livraison")));
        QVERIFY(!ui->isShown(QStringLiteral("blocLivraison")));
        ui->click(QStringLiteral("modeSwitch_livraison"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("blocLivraison")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("COÛT DE LA LIVRAISON")));
        // Typed with a space between the thousands; the body sent later must hold the number 1000,
        // not this text.
        setField(QStringLiteral("fraisLivraison"), QStringLiteral("1 000"));

        // A zone's fee typed the French way; one that does not read keeps the dialog open.
        ui->click(QStringLiteral("ajouterZone"));
        // The button is tapped by position, so the dialog must have stopped moving first.
        QVERIFY(ui->waitUntilStill(QStringLiteral("zoneDialog_ajouter")));
        // The blanks around the name are deliberate: the zone must be sent as "Cocody".
        setField(QStringLiteral("zoneDialog_premier"), QStringLiteral(" Cocody "));
        // A point is refused rather than taken for a thousands separator or a decimal mark. "1
        // 500" is then accepted and becomes 1500.
        setField(QStringLiteral("zoneDialog_second"), QStringLiteral("1.500"));
        ui->tap(QStringLiteral("zoneDialog_ajouter"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Nombre entier sans point ni virgule (ex. 12 500)")));
        setField(QStringLiteral("zoneDialog_second"), QStringLiteral("1 500"));
        ui->tap(QStringLiteral("zoneDialog_ajouter"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("zone_0")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("1500 FCFA")));
        // The same fee changes its title once a zone exists: it was the cost of delivery, and is
        // now the fallback for addresses outside the zones.
        QTRY_VERIFY(ui->showsText(QStringLiteral("COÛT PAR DÉFAUT (SI HORS ZONE)")));

        QTRY_VERIFY(!ui->anyItem(QStringLiteral("zoneDialog_ajouter"))); // the dialog gone
        ui->click(QStringLiteral("ajouterDestinataire"));
        QVERIFY(ui->waitUntilStill(QStringLiteral("destinataireDialog_ajouter")));
        // The name is left blank on purpose. The row then shows "Commandes" in its place, but the
        // record still carries an empty name, and the number goes out with its spaces as typed.
        setField(QStringLiteral("destinataireDialog_second"), QStringLiteral("07 07 07 07 07"));
        ui->tap(QStringLiteral("destinataireDialog_ajouter"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("destinataire_0")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Commandes")));
        QTRY_VERIFY(!ui->anyItem(QStringLiteral("destinataireDialog_ajouter")));
        ui->click(QStringLiteral("modeSwitch_surPlace"));
        QTRY_COMPARE(ui->found(QStringLiteral("modeSwitch_surPlace"))->property("checked").toBool(), false);
        photographier(QStringLiteral("retrait"));

        // A refusal keeps every edit; the next press sends the same record.
        server.reset();
        // Scripted after reset(), not before: figuresEmptyThenFull() relies on reset() to end a
        // scripted failure, so the other order would lose this one.
        server.script("PUT", "/vovad/menu/retrait-config", 503, QJsonObject{{"message", "Indisponible"}});
        ui->click(QStringLiteral("enregistrerRetrait"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Erreur : ApiException(503): Indisponible")));
        QVERIFY(ui->isShown(QStringLiteral("zone_0")));
        ui->click(QStringLiteral("enregistrerRetrait"));
        // The screen closes by itself only on success; after the 503 it was still open with its
        // zone.
        QTRY_VERIFY(!ui->isShown(QStringLiteral("menuRetraitScreen")));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Modes de retrait enregistrés")));
        const QList<QJsonObject> sent = server.requestBodies("PUT", "/vovad/menu/retrait-config");
        QCOMPARE(sent.size(), 2);
        // The full object is compared, so a missing or extra key fails too. Takeaway was never
        // touched and must be sent with its initial value, true.
        const QJsonObject expected{
            {"espaceId", espace},
            {"surPlaceActive", false},
            {"emporterActive", true},
            {"livraisonActive", true},
            {"fraisLivraison", 1000},
            {"zones", QJsonArray{QJsonObject{{"nom", "Cocody"}, {"frais", 1500}}}},
            {"whatsapps", QJsonArray{QJsonObject{{"nom", ""}, {"tel", "07 07 07 07 07"}}}}};
        QCOMPARE(sent.at(1), expected);
        QCOMPARE(sent.at(0), expected);

        // Read again on the next opening; delivery turned off still sends its fee and zones.
        open(QStringLiteral("MenuRetraitScreen"), QStringLiteral("menuRetraitScreen"), espace);
        QTRY_VERIFY(ui->isShown(QStringLiteral("zone_0")));
        ui->click(QStringLiteral("modeSwitch_livraison"));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("blocLivraison")));
        // Eating in was saved as off and delivery has just been turned off, so takeaway is the
        // last mode left.
        ui->click(QStringLiteral("modeSwitch_emporter"));
        // No mode left: nothing is sent.
        ui->click(QStringLiteral("enregistrerRetrait"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Activez au moins un mode de retrait.")));
        // Still the two requests counted above: the refused press added none.
        QCOMPARE(server.requestBodies("PUT", "/vovad/menu/retrait-config").size(), 2);
        // One active mode is enough for the save to go through.
        ui->click(QStringLiteral("modeSwitch_surPlace"));
        ui->click(QStringLiteral("enregistrerRetrait"));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("menuRetraitScreen")));
        const QJsonObject last = server.lastBody("PUT", "/vovad/menu/retrait-config");
        QCOMPARE(last.value("livraisonActive"), QJsonValue(false));
        // The delivery block is hidden by now, yet its fee and its single zone must survive, so
        // that turning delivery on again finds them.
        QCOMPARE(last.value("fraisLivraison").toInt(), 1000);
        QCOMPARE(last.value("zones").toArray().size(), 1);
    }

    void promoCodes() {
        // The empty state holds because no other function of this class creates a promo code. The
        // codes made here then keep their creation order: promo_0 is BIENVENUE, promo_1 MOINS1000
        // and promo_2 VIP.
        open(QStringLiteral("MenuPromosScreen"), QStringLiteral("menuPromosScreen"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("promosVide")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Aucun code promo")));
        photographier(QStringLiteral("promos-vide"));

        // Empty value: nothing is sent.
        ui->click(QStringLiteral("nouveauCode"));
        QVERIFY(ui->waitUntilStill(QStringLiteral("sheetPrimaryButton")));
        typeInto(QStringLiteral("promoCode"), QStringLiteral("bien venue"));
        // The field keeps lower case; the code read from the back end further down is "BIENVENUE".
        QCOMPARE(textOf(QStringLiteral("promoCode")), QStringLiteral("bienvenue")); // the blank refused
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        // A fixed wait, because something that must not happen cannot be polled for: a QTRY check
        // on zero would pass at once, before a request had time to leave.
        QTest::qWait(300);
        QCOMPARE(promoPosts(), 0);
        setField(QStringLiteral("promoValeur"), QStringLiteral("10"));
        photographier(QStringLiteral("promo-form"));

        // The answer is lost (the network layer may send the request again
        // on its own): every try carries the same key, and the back end
        // makes the code once.
        server.reset();
        server.loseAnswer("POST", "/vovad/menu/promos");
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        // At least one, not exactly one, since the number of tries is not fixed.
        QTRY_VERIFY(promoPosts() >= 1);
        // Either the code shows, or the failure is told and the sheet waits
        // for another try (tapping a sheet that is closing after a success
        // would start a new creation).
        const auto failureTold = [&] {
            // Looks through the whole item tree for a visible text that begins with "Échec". Items
            // without a text property give an empty string and do not match.
            for (QQuickItem *item : view->contentItem()->findChildren<QQuickItem *>())
                if (item->isVisible() && item->property("text").toString().startsWith(QStringLiteral("Échec")))
                    return true;
            return false;
        };
        QTRY_VERIFY(ui->isShown(QStringLiteral("promo_0")) || failureTold());
        if (!ui->isShown(QStringLiteral("promo_0")))
            ui->tap(QStringLiteral("sheetPrimaryButton"));
        QStringList keys;
        for (const QJsonObject &request : server.requests("/vovad/menu/promos"))
            if (request.value("method").toString() == u"POST")
                keys << request.value("idempotencyKey").toString();
        // The list has at least one entry, as promoPosts() reached 1 above; first() must not be
        // called on an empty list.
        QVERIFY(!keys.first().isEmpty());
        QCOMPARE(keys.last(), keys.first());
        QTRY_VERIFY(ui->isShown(QStringLiteral("promo_0")));
        // Asked of the back end itself, because one card on the screen would not prove that a
        // single code was stored.
        const QJsonArray codes =
            server.call("GET", QStringLiteral("/vovad/menu/promos"), {}, token).body.toArray();
        QCOMPARE(codes.size(), 1);
        QCOMPARE(codes.first().toObject().value("code").toString(), QStringLiteral("BIENVENUE"));
        // The sign is U+2212, the true minus, not a hyphen. No type was chosen in the form, so the
        // 10 is shown as a percentage.
        QCOMPARE(textOf(QStringLiteral("promo_0_badge")), QStringLiteral("\u2212 10%"));
        QCOMPARE(textOf(QStringLiteral("promo_0_detail")), QStringLiteral("Utilisé 0"));
        server.call("POST", QStringLiteral("/vovad/menu/promos"),
                    {{"code", "MOINS1000"},
                     {"type", "MONTANT"},
                     {"valeur", 1000},
                     {"minCommande", 5000},
                     {"usageMax", 20}},
                    token);
        server.call("POST", QStringLiteral("/vovad/menu/promos"), {{"code", "VIP"}, {"valeur", 25}}, token);
        open(QStringLiteral("MenuPromosScreen"), QStringLiteral("menuPromosScreen"));
        // Made behind the app's back: read again now, whatever the screen
        // just closed left behind (as a pull on the list would).
        ProviderContainer::current()->invalidate(menuPromosProvider);
        QTRY_VERIFY(ui->isShown(QStringLiteral("promo_2")));
        // The minimum and the usage limit appear only when they are set: this code shows both,
        // while the first one reads just "Utilisé 0".
        QCOMPARE(textOf(QStringLiteral("promo_1_detail")),
                 QStringLiteral("Min ") + Formats::money(5000) + QStringLiteral(" · Utilisé 0/20"));
        photographier(QStringLiteral("promos"));

        // A refused switch comes back and says why.
        const QString first = codes.first().toObject().value("id").toString();
        server.script("PATCH", "/vovad/menu/promos/" + first, 409,
                      QJsonObject{{"message", "Code verrouillé"}}, 1, 300);
        ui->click(QStringLiteral("promo_0_actif"));
        // The message is awaited before the switch is looked at. The switch was already on before
        // the click, so its state alone would not show that the refusal had come back.
        QTRY_VERIFY(
            ui->anyText(QStringLiteral("Désactivation refusée : ApiException(409): Code verrouillé")));
        QTRY_COMPARE(ui->found(QStringLiteral("promo_0_actif"))->property("checked").toBool(), true);
        // Accepted: it stays off.
        ui->click(QStringLiteral("promo_0_actif"));
        // Each retry asks the back end again, so this waits for the change to be stored and not
        // just drawn.
        QTRY_COMPARE(server.call("GET", QStringLiteral("/vovad/menu/promos"), {}, token)
                         .body.toArray()
                         .first()
                         .toObject()
                         .value("actif"),
                     QJsonValue(false));
        QTRY_COMPARE(ui->found(QStringLiteral("promo_0_actif"))->property("checked").toBool(), false);

        // A refused deletion says why; the card stays.
        const QString vip = server.call("GET", QStringLiteral("/vovad/menu/promos"), {}, token)
                                .body.toArray()
                                .at(2)
                                .toObject()
                                .value("id")
                                .toString();
        server.script("DELETE", "/vovad/menu/promos/" + vip, 500, QJsonObject{{"message", "Panne"}});
        ui->click(QStringLiteral("promo_2_supprimer"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Suppression impossible : ApiException(500): Panne")));
        QVERIFY(ui->isShown(QStringLiteral("promo_2")));
        // The scripted 500 was used up by the first press, so this one really deletes and leaves
        // two codes.
        ui->click(QStringLiteral("promo_2_supprimer"));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("promo_2")));
        QCOMPARE(server.call("GET", QStringLiteral("/vovad/menu/promos"), {}, token).body.toArray().size(),
                 2);
    }

    void figuresEmptyThenFull() {
        // A space of its own keeps these figures empty whatever orders the shared space holds.
        const QString salle = newSpace(QStringLiteral("Salle vide"));
        open(QStringLiteral("MenuAnalyticsScreen"), QStringLiteral("menuAnalyticsScreen"), salle);
        QTRY_VERIFY(ui->isShown(QStringLiteral("analyticsVide")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Aucune commande sur la période")));
        // 30 days is the period asked for when nobody has picked one. Query values are compared as
        // strings.
        QCOMPARE(server.requests("/vovad/menu/analytics")
                     .last()
                     .value("query")
                     .toObject()
                     .value("days")
                     .toString(),
                 QStringLiteral("30"));
        photographier(QStringLiteral("pilotage-vide"));

        const QJsonArray garba{QJsonObject{{"nomProduit", "Garba"}, {"quantite", 2}, {"prixUnitaire", 1500}}};
        // These must be the only orders in the shared space when the totals are read. reviews()
        // adds three more there, so it has to stay declared after this function.
        place({{"lignes", garba}});
        place({{"lignes", garba}, {"modeRetrait", "A_EMPORTER"}});
        // No quantity is given, so the line counts as one: 2500 plus the 1000 delivery fee makes
        // 3500.
        place({{"lignes", QJsonArray{QJsonObject{{"nomProduit", "Alloco poulet braisé sauce spéciale"},
                                                 {"prixUnitaire", 2500}}}},
               {"modeRetrait", "LIVRAISON"},
               {"fraisLivraison", 1000}});
        open(QStringLiteral("MenuAnalyticsScreen"), QStringLiteral("menuAnalyticsScreen"), espace);
        QTRY_VERIFY(ui->isShown(QStringLiteral("analyticsSections")));
        // Two orders of 2 × 1500 and one of 3500 give 9500. Over 3 orders the average is 3166.67,
        // shown rounded as 3167.
        QTRY_VERIFY(ui->showsText(Formats::money(9500)));
        QTRY_VERIFY(ui->showsText(QStringLiteral("3")));
        QTRY_VERIFY(ui->showsText(Formats::money(3167)));
        QTRY_VERIFY(ui->showsText(QStringLiteral("À emporter")));
        // The delivery line: one order, with its fee counted in the amount.
        QTRY_VERIFY(ui->showsText(QStringLiteral("1 cmd · ") + Formats::money(3500)));
        // The product is added up across orders: two portions in each of the first two.
        QTRY_VERIFY(ui->showsText(QStringLiteral("× 4")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("CA PAR MODE DE RETRAIT")));
        photographier(QStringLiteral("pilotage"));

        // Another period is asked for, and a failure there says so.
        server.script("GET", "/vovad/menu/analytics", 500, QJsonObject{{"message", "Panne"}}, 20);
        ui->click(QStringLiteral("chip_7"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Erreur : ApiException(500): Panne")));
        QCOMPARE(server.requests("/vovad/menu/analytics")
                     .last()
                     .value("query")
                     .toObject()
                     .value("days")
                     .toString(),
                 QStringLiteral("7"));
        // Ends the scripted failure before the 30-day period is picked again; otherwise the
        // sections could not come back.
        server.reset();
        ui->click(QStringLiteral("chip_30"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("analyticsSections")));
    }

    void reviews() {
        // Three reviews with different gaps: Awa's is complete, Koffi's has no text and the last
        // has no name. The orders left by figuresEmptyThenFull() carry no rating and must not be
        // counted.
        place({{"clientNom", "Awa"},
               {"avisNote", 5},
               {"avisTexte", "Très bon garba, servi chaud."},
               {"avisAt", "2026-03-02T20:00:00.000Z"}});
        place({{"clientNom", "Koffi"}, {"avisNote", 4}, {"avisAt", "2026-03-01T20:00:00.000Z"}});
        place({{"avisNote", 4}, {"avisTexte", "<b>Bien</b>"}});
        open(QStringLiteral("MenuAvisScreen"), QStringLiteral("menuAvisScreen"), espace);
        QTRY_VERIFY(ui->isShown(QStringLiteral("avis_2")));
        // (5 + 4 + 4) / 3 = 4.33, shown with one decimal.
        QTRY_COMPARE(textOf(QStringLiteral("avisMoyenne")), QStringLiteral("4.3"));
        QTRY_COMPARE(textOf(QStringLiteral("avisNombre")), QStringLiteral("3 avis clients"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("DERNIERS AVIS")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("— Awa")));
        // The tags must appear as typed: a customer's text is displayed as plain text, not as
        // markup.
        QTRY_VERIFY(ui->showsText(QStringLiteral("<b>Bien</b>")));
        photographier(QStringLiteral("avis"));

        open(QStringLiteral("MenuAvisScreen"), QStringLiteral("menuAvisScreen"),
             newSpace(QStringLiteral("Neuf")));
        // Without a rating the average is a dash rather than a zero, and the heading of the list
        // is left out.
        QTRY_COMPARE(textOf(QStringLiteral("avisMoyenne")), QStringLiteral("—"));
        QTRY_VERIFY(!ui->showsText(QStringLiteral("DERNIERS AVIS")));
        photographier(QStringLiteral("avis-vide"));
    }

    void loyaltyAndReferral() {
        // Loyalty and referral both start off with their blocks hidden. The summary sentence is
        // followed as the fields change, then the saved record is compared with it.
        open(QStringLiteral("MenuFideliteScreen"), QStringLiteral("menuFideliteScreen"), espace);
        QTRY_VERIFY(ui->isShown(QStringLiteral("switch_fidelite")));
        QVERIFY(!ui->isShown(QStringLiteral("blocFidelite")));
        QVERIFY(!ui->isShown(QStringLiteral("blocParrainage")));
        ui->click(QStringLiteral("switch_fidelite"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("blocFidelite")));
        // The starting values are a threshold of 10 and a free order. The raised "e" is the
        // character U+1D49, so the text must match it exactly.
        QTRY_COMPARE(
            textOf(QStringLiteral("fideliteResume")),
            QStringLiteral("La 10\u1D49 commande sera offerte. La carte s'affiche sur le lien de commande."));
        setField(QStringLiteral("seuil"), QStringLiteral("5"));
        ui->click(QStringLiteral("chip_50"));
        QTRY_COMPARE(textOf(QStringLiteral("fideliteResume")),
                     QStringLiteral(
                         "La 5\u1D49 commande sera \u221250%. La carte s'affiche sur le lien de commande."));
        ui->click(QStringLiteral("switch_parrainage"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("blocParrainage")));
        ui->click(QStringLiteral("chip_15"));
        photographier(QStringLiteral("fidelite"));

        // A threshold that does not read is said, and nothing is sent.
        setField(QStringLiteral("seuil"), QStringLiteral("0"));
        ui->click(QStringLiteral("enregistrerFidelite"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Au moins 1")));
        // Zero without a reset, because no earlier function saves the loyalty settings.
        QCOMPARE(server.requestBodies("PUT", "/vovad/menu/fidelite-config").size(), 0);
        setField(QStringLiteral("seuil"), QStringLiteral("5"));
        ui->click(QStringLiteral("enregistrerFidelite"));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("menuFideliteScreen")));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Fidélité enregistrée")));
        // The two percentages come from chip_50 and chip_15, and the threshold from the value
        // typed after the refusal.
        const QJsonObject expected{
            {"espaceId", espace},  {"active", true},           {"seuil", 5},
            {"recompensePct", 50}, {"parrainageActive", true}, {"parrainageBonusPct", 15}};
        QCOMPARE(server.lastBody("PUT", "/vovad/menu/fidelite-config"), expected);

        // Read back; loyalty off still sends its threshold and reward.
        open(QStringLiteral("MenuFideliteScreen"), QStringLiteral("menuFideliteScreen"), espace);
        QTRY_VERIFY(ui->isShown(QStringLiteral("blocFidelite")));
        QTRY_COMPARE(textOf(QStringLiteral("seuil")), QStringLiteral("5"));
        ui->click(QStringLiteral("switch_fidelite"));
        ui->click(QStringLiteral("enregistrerFidelite"));
        // The closing of the screen shows that the second save was accepted. Reading lastBody()
        // any sooner could still give the first record.
        QTRY_VERIFY(!ui->isShown(QStringLiteral("menuFideliteScreen")));
        // A copy of the first record with one value replaced, so the comparison proves that
        // nothing else changed.
        QJsonObject off = expected;
        off.insert("active", false);
        QCOMPARE(server.lastBody("PUT", "/vovad/menu/fidelite-config"), off);
    }

    // Each screen opens from its tile of the space's hub, and Escape goes back to it.
    void reachedFromTheHub() {
        // open() does not pop the hub, which is not in its list, so the hub stays under the
        // screens opened from it.
        open(QStringLiteral("MenuHubScreen"), QStringLiteral("menuHubScreen"), espace);
        // Tile first, then the screen it must open. The screen's name also serves as the failure
        // message, telling which pair went wrong.
        const QList<std::pair<const char *, const char *>> tiles{{"menuHubTile_4", "menuAnalyticsScreen"},
                                                                 {"menuHubTile_6", "menuRetraitScreen"},
                                                                 {"menuHubTile_7", "menuAvisScreen"},
                                                                 {"menuHubTile_8", "menuPromosScreen"},
                                                                 {"menuHubTile_10", "menuFideliteScreen"}};
        for (const auto &[tile, screen] : tiles) {
            // The hub slides back in after Escape: a click lands once it stands still.
            QVERIFY(ui->waitUntilStill(QLatin1String(tile)));
            ui->click(QLatin1String(tile));
            QTRY_VERIFY2(ui->isShown(QLatin1String(screen)), screen);
            ui->waitUntilSettled(); // Escape during the page's entrance is not taken
            QTest::keyClick(view.get(), Qt::Key_Escape);
            // The hub must be back before the next turn of the loop, which clicks another of its
            // tiles.
            QTRY_VERIFY2(ui->isShown(QStringLiteral("menuHubScreen")), screen);
        }
    }
};

// Supplies main() and runs the slots. The moc file has to be included after it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(MenuReglagesScreensTest)
#include "tst_menu_reglages_screens.moc"
