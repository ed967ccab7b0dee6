// The selling screen as a cashier uses it: the register's products from the
// back end, lines added to several open orders, the cart beside the grid or
// at its foot, and the bubble that floats over the app once the screen is
// left with orders still open.
#include <QAccessible>
#include <QQuickView>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include "await.h"
#include "core/api/api_client.h"
#include "core/navigation/navigator.h"
#include "core/offline/offline_queue.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences.h"
#include "core/theme/app_colors.h"
#include "core/theme/formats.h"
#include "core/ui/stray_presses.h"
#include "fake_plugins.h"
#include "features/pos/data/pos_catalogue.h"
#include "features/pos/data/pos_checkout.h"
#include "features/pos/data/pos_sessions.h"
#include "features/pos/data/pos_storage.h"
#include "features/pos/data/pos_vente.h"
#include "screen_test.h"
#include "test_server.h"

namespace {} // namespace

class PosVenteScreenTest : public ScreenTest {
    Q_OBJECT
  public:
    PosVenteScreenTest() : ScreenTest(QStringLiteral("vente")) {}

  private:
    QVariantMap caisse;
    // The back end names the products: their ids by the names used here.
    QHash<QString, QString> ids;
    QString nom(const QString &prefix, const QString &key) { return prefix + ids.value(key); }

    PosVenteModel *vente() { return ui->found("posScreen")->findChild<PosVenteModel *>(); }

    void ouvrirCaisse() {
        Navigator::instance()->push(
            QStringLiteral("PosScreen"),
            {{"caisse", caisse}, {"serveur", QVariant()}, {"title", "Caisse principale"}});
        QTRY_VERIFY(ui->isShown(QStringLiteral("posScreen")));
        QTRY_VERIFY(ui->isShown(nom("produit_", "p-biere")));
    }

    // Presses the bubble at its centre and moves it to `to` in steps.
    void drag(QPoint to) {
        const QPoint from = ui->anyFound("posBulle")->mapToScene({31, 31}).toPoint();
        QTest::mousePress(view.get(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= 10; ++i) {
            QTest::mouseMove(view.get(), from + (to - from) * i / 10);
            QTest::qWait(10);
        }
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, to);
    }

  private slots:
    void initTestCase() {
        QVERIFY2(startAndSignIn(), qPrintable(failure));
        QTRY_VERIFY(PosSessions::instance()->connecte());
        await(Preferences::instance().setBool("pos_sync_historique_migre", true));
        await(saveProduitsCaisse({}));
        caisse = defaultCaisse(QDateTime(QDate(2026, 7, 1), QTime(8, 0))).toJson().toVariantMap();
        const QList<Produit> produits{
            {"p-biere", "Bière Castel", CategorieProduit::boisson, 1000, 5, {}},
            {"p-poulet", "Poulet braisé", CategorieProduit::nourriture, 4500, std::nullopt, {}},
            {"p-eau", "Eau minérale", CategorieProduit::boisson, 500, 0, {}},
            {"p-vip", "Entrée VIP", CategorieProduit::ticket, 10000, std::nullopt, {}},
        };
        for (const Produit &p : produits)
            ids.insert(p.id, await(createProduitBackend("default", p)).id);
    }

    // Each function starts from where it expects to be, however the one
    // before ended: on the selling screen with its filters cleared, or on
    // the main screen with the selling screen closed (the first two open
    // it, the last two work on the bubble it leaves).
    void init() {
        static const QList<QByteArray> onTheRegister{"filtersNarrowTheGrid", "addLinesAndSwitchOrders",
                                                     "cartBarOnANarrowWindow", "bubbleFloatsOverTheApp"};
        if (!onTheRegister.contains(QTest::currentTestFunction()) || !ui->item(QStringLiteral("posScreen"))) {
            QVERIFY2(backTo(QStringLiteral("mainScreen")), qPrintable(failure));
            if (onTheRegister.contains(QTest::currentTestFunction()))
                ouvrirCaisse();
            return;
        }
        QVERIFY2(backTo(QStringLiteral("posScreen")), qPrintable(failure));
        QMetaObject::invokeMethod(ui->item(QStringLiteral("posScreen")), "effacerFiltres");
        QTRY_COMPARE(vente()->produits()->rowCount(), 4);
    }

    // The push makes the screen's frame only; its parts come a slice at a
    // time between frames. A sheet asked for before its slice came opens
    // all the same, and every part is there in the end.
    void opensASliceAtATime() {
        Navigator::instance()->push(
            QStringLiteral("PosScreen"),
            {{"caisse", caisse}, {"serveur", QVariant()}, {"title", "Caisse principale"}});
        QQuickItem *screen = ui->found("posScreen");
        QVERIFY(!screen->findChild<QQuickItem *>(QStringLiteral("posGrille")));
        QVERIFY(!screen->findChild<QObject *>(QStringLiteral("clientSheet")));
        QMetaObject::invokeMethod(screen, "ouvrirClient");
        QTRY_VERIFY(shown("clientNom"));
        QTRY_VERIFY(ui->isShown(nom("produit_", "p-biere")));
        QVERIFY(ui->waitUntilStill(QStringLiteral("clientNom")));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown("clientNom"));
        for (const char *part : {"posRecherche", "posPanierPanel", "ticketMenu", "renameDialog",
                                 "remiseSheet", "reservationSheet", "encaisserSheet", "recuSheet"})
            QTRY_VERIFY2(screen->findChild<QObject *>(QLatin1String(part)), part);
        QTRY_VERIFY(ui->isShown(nom("produit_", "p-eau")));
        // The order's chip lies inside its bar, as the frame made them.
        const auto sceneRect = [](QQuickItem *item) {
            return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        };
        QVERIFY(ui->waitUntilStill(QStringLiteral("ticket_0")));
        QTRY_VERIFY(sceneRect(ui->found("posTicketBar")).contains(sceneRect(ui->found("ticket_0"))));
        Navigator::instance()->pop();
        QTRY_VERIFY(!ui->isShown(QStringLiteral("posScreen")));
    }

    void emptyScreen() {
        ouvrirCaisse();
        QTRY_VERIFY(ui->showsText(QStringLiteral("Aucun article")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Cliquez un produit pour l'ajouter")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Stock faible : Bière Castel")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Rupture")));
        QVERIFY(!ui->isShown(QStringLiteral("panierEncaisser")));
        grabThemes("vide");
        // Narrow, with an empty order: no cart bar at all.
        view->resize(899, 800);
        QTRY_VERIFY(!ui->isShown(QStringLiteral("posPanierPanel")));
        QVERIFY(!ui->isShown(QStringLiteral("posPanierBar")));
        view->resize(900, 800);
        QTRY_VERIFY(ui->isShown(QStringLiteral("posPanierPanel")));
        view->resize(1280, 800);
    }

    // Search, category and the filters' reset.
    void filtersNarrowTheGrid() {
        ui->type(QStringLiteral("posRecherche"), QStringLiteral("  BIÈ "));
        QTRY_COMPARE(vente()->produits()->rowCount(), 1);
        // The grid makes the card on a frame after its rows changed.
        QTRY_VERIFY(ui->isShown(nom("produit_", "p-biere")));
        ui->clear(QStringLiteral("posRecherche"));
        QTRY_COMPARE(vente()->produits()->rowCount(), 4);
        ui->click(QStringLiteral("categorie_1"));
        QTRY_COMPARE(vente()->produits()->rowCount(), 2);
        ui->type(QStringLiteral("posRecherche"), QStringLiteral("zzz"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("aucuneCorrespondance")));
        // The low-stock band goes with the grid.
        QVERIFY(!ui->isShown(QStringLiteral("stockFaible")));
        ui->click(QStringLiteral("effacerFiltres"));
        QTRY_COMPARE(vente()->produits()->rowCount(), 4);
        QTRY_COMPARE(ui->found("posRecherche")->property("text").toString(), QString());
        ui->click(QStringLiteral("categorie_1"));
        ui->click(QStringLiteral("categorie_1"));
        QTRY_COMPARE(vente()->produits()->rowCount(), 4);
    }

    // Lines on three orders, each keeping its own; the cart follows the selection.
    void addLinesAndSwitchOrders() {
        ui->click(nom("produit_", "p-biere"));
        ui->click(nom("produit_", "p-biere"));
        ui->click(nom("produit_", "p-eau")); // out of stock
        QTRY_VERIFY(ui->showsText(QStringLiteral("2 article(s)")));
        QCOMPARE(vente()->lignes().size(), 1);
        QTRY_VERIFY(ui->showsText(Formats::number(2000) + QStringLiteral(" F")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("panierEncaisser")));

        ui->click(QStringLiteral("addTicket"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Commande 2")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Aucun article")));
        ui->click(nom("produit_", "p-poulet"));
        ui->click(QStringLiteral("addTicket"));
        ui->click(nom("produit_", "p-vip"));
        ui->click(nom("plus_", "p-vip"));
        QTRY_COMPARE(vente()->totalNet(), 20000.0);
        QCOMPARE(vente()->tickets().size(), 3);

        ui->click(QStringLiteral("ticket_0"));
        QTRY_COMPARE(vente()->idx(), 0);
        QTRY_COMPARE(vente()->totalNet(), 2000.0);
        QTRY_VERIFY(ui->isShown(QStringLiteral("qteBadge")));
        // The selected order's actions: rename it.
        ui->click(QStringLiteral("ticket_0"));
        QTRY_VERIFY(shown("renommerTicket"));
        QTest::qWait(300);
        QTRY_VERIFY(shown("fermerTicket"));
        ui->tap(QStringLiteral("renommerTicket"));
        QTRY_VERIFY(shown("renameField"));
        QTest::qWait(200);
        QTRY_COMPARE(ui->anyFound("renameField")->property("text").toString(), QStringLiteral("Commande 1"));
        ui->anyFound("renameField")->setProperty("text", QStringLiteral(" Table 5 "));
        ui->tap(QStringLiteral("renameOk"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Table 5")));
        QTRY_VERIFY(!shown("renameField"));
        grabThemes("3-commandes");

        // The minus of a line at 1 removes it.
        ui->click(QStringLiteral("ticket_1"));
        QTRY_COMPARE(vente()->idx(), 1);
        ui->click(nom("moins_", "p-poulet"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Aucun article")));
        ui->click(nom("produit_", "p-poulet"));
        QTRY_COMPARE(vente()->nbArticles(), 1);
    }

    // A narrow window: the bar, opened on its lines, and the placeholder
    // that stands for checkout.
    void cartBarOnANarrowWindow() {
        ui->click(QStringLiteral("ticket_0"));
        QTRY_COMPARE(vente()->idx(), 0);
        vente()->setRemise({{"estPourcentage", true}, {"valeur", 10}, {"motif", "fidelite"}});
        vente()->setClient(QStringLiteral("Awa Koné"), QStringLiteral("0707070707"));
        view->resize(400, 800);
        QTRY_VERIFY(ui->isShown(QStringLiteral("posPanierBar")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Économie : ") + Formats::money(200)));
        QTRY_VERIFY(ui->showsText(QStringLiteral("-10%")));
        ui->click(QStringLiteral("panierFleche"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("barLignes")));
        for (const bool dark : {false, true}) {
            AppColors::setIsDark(dark);
            QTest::qWait(400);
            ui->grab(QStringLiteral("vente-panier-ouvert-400-%1").arg(dark ? "dark" : "light"));
        }
        // The panel with a discount and a customer, on a wide window.
        grabThemes("panier");
        view->resize(400, 800);
        QTRY_VERIFY(ui->isShown(QStringLiteral("barEncaisser")));
        ui->click(QStringLiteral("barEncaisser"));
        // Checkout opens on the selected order, and going back leaves it whole.
        QTRY_VERIFY(shown("encaisserTotal"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Confirmer l'encaissement")));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown("encaisserTotal"));
        QTest::qWait(300);
        // The bin keeps the customer, drops lines and discount.
        ui->click(QStringLiteral("barVider"));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("posPanierBar")));
        QVERIFY(vente()->remise().isNull());
        QCOMPARE(vente()->clientNom(), QVariant("Awa Koné"));
        view->resize(1280, 800);
        ui->click(nom("produit_", "p-biere"));
        QTRY_COMPARE(vente()->nbArticles(), 1);

        // Checked out from this screen, the order is sold once, even when
        // "Confirmer l'encaissement" is tapped twice, and then emptied.
        const int before = int(await(loadVentesCaisse(QStringLiteral("default"))).size());
        QMetaObject::invokeMethod(ui->item("posScreen"), "encaisser");
        QTRY_VERIFY(shown("encaisserTotal"));
        QObject *checkout = ui->found("posScreen")->findChild<PosCheckout *>();
        QVERIFY(checkout);
        // Online, the sale's stock change goes out at once: the bar of
        // writes waiting for the network never shows it.
        QQuickItem *pendingBar = ui->item(QStringLiteral("pendingSyncBar"));
        QVERIFY(pendingBar);
        QCOMPARE(pendingBar->height(), 0.0); // under this screen, it still takes its room when shown
        bool barShown = false;
        const auto watchBar = connect(pendingBar, &QQuickItem::heightChanged, this,
                                      [&] { barShown |= pendingBar->height() > 0; });
        auto *queue = ProviderContainer::current()->notifier<OfflineQueue>();
        // The receipt's prompt opens under the finger that tapped twice: the
        // second press, outside it, leaves it open.
        QObject *prompt = ui->found("posScreen")->findChild<QObject *>(QStringLiteral("whatsAppRecuDialog"));
        QVERIFY(prompt);
        bool pressedOutside = false;
        QTimer pressTimer;
        pressTimer.setSingleShot(true);
        pressTimer.setInterval(80);
        const auto secondPress = connect(prompt, SIGNAL(visibleChanged()), &pressTimer, SLOT(start()));
        const auto press = connect(&pressTimer, &QTimer::timeout, this, [&] {
            QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(12, view->height() - 12));
            pressedOutside = true;
        });
        QMetaObject::invokeMethod(checkout, "confirmer");
        QMetaObject::invokeMethod(checkout, "confirmer");
        QTRY_COMPARE(vente()->nbArticles(), 0);
        QCOMPARE(int(await(loadVentesCaisse(QStringLiteral("default"))).size()), before + 1);
        QTRY_COMPARE(queue->count(), 0);
        disconnect(watchBar);
        QVERIFY2(!barShown, "the pending bar showed the stock change sent with the sale");
        QTRY_VERIFY(shown("whatsAppIgnorer"));
        QTRY_VERIFY(pressedOutside);
        disconnect(secondPress);
        disconnect(press);
        QTest::qWait(200);
        QVERIFY2(prompt->property("opened").toBool(),
                 "a double tap's second press closed the receipt's prompt");
        ui->tap(QStringLiteral("whatsAppIgnorer"));
        QTRY_VERIFY(!shown("whatsAppIgnorer"));
        QTRY_VERIFY(shown("recu_print"));
        // The receipt sheet is modal: a click on the till beside it closes
        // it and reaches nothing there.
        const QString lastRequest = Navigator::instance()->lastRequest();
        ui->click(QStringLiteral("posHistorique"));
        QTRY_VERIFY(!shown("recu_print"));
        QTest::qWait(300);
        QCOMPARE(Navigator::instance()->lastRequest(), lastRequest);
        // The sheet gone, the next click on the till acts.
        ui->click(nom("produit_", "p-biere"));
        QTRY_COMPARE(vente()->nbArticles(), 1);

        // The discount sheet hands its discount back to this order, and takes it off again.
        QMetaObject::invokeMethod(ui->item("posScreen"), "ouvrirRemise");
        QTRY_VERIFY(shown("appliquerRemise"));
        QTest::qWait(300);
        ui->tap(QStringLiteral("remisePct_10"));
        ui->tap(QStringLiteral("remiseMotif_0"));
        ui->tap(QStringLiteral("appliquerRemise"));
        QTRY_VERIFY(!vente()->remise().isNull());
        QTRY_VERIFY(!shown("appliquerRemise"));
        QTest::qWait(300);
        QMetaObject::invokeMethod(ui->item("posScreen"), "ouvrirRemise");
        QTRY_VERIFY(shown("supprimerRemise"));
        QTest::qWait(300);
        ui->tap(QStringLiteral("supprimerRemise"));
        QTRY_VERIFY(vente()->remise().isNull());
        QTRY_VERIFY(!shown("supprimerRemise"));
        QTest::qWait(300);
    }

    // Left with open orders, the register floats as the bubble, over the
    // app and within any window; a tap brings the screen back.
    void bubbleFloatsOverTheApp() {
        Navigator::instance()->pop();
        QTRY_VERIFY(!ui->isShown(QStringLiteral("posScreen")));
        QTRY_COMPARE(PosSessions::instance()->bulle().size(), 1);
        QVERIFY(PosSessions::instance()->connecte());
        QTRY_VERIFY(shown("posBulle"));
        QCOMPARE(PosSessions::instance()->bulleCommandes(), 3);
        QTRY_VERIFY(ui->anyText(QStringLiteral("25 500 F")));
        grabThemes("bulle");
        view->resize(400, 500);
        QQuickItem *bulle = ui->anyItem(QStringLiteral("posBulle"));
        QVERIFY2(bulle, "no item posBulle");
        // It moves inside the window once the window's new size is laid out.
        const auto inside = [bulle] {
            const QPointF at = bulle->mapToScene({0, 0});
            return at.x() >= 8 && at.x() + 62 <= 400 && at.y() >= 8 && at.y() + 80 <= 500;
        };
        QTRY_VERIFY(inside());
        QVERIFY(ui->waitUntilStill(QStringLiteral("posBulle")));
        QVERIFY(inside());
        const QPointF at = bulle->mapToScene({0, 0});
        // Narrow, the pages leave the bubble its edge: it covers none of
        // their controls, however they scroll.
        QQuickItem *pages = ui->anyItem(QStringLiteral("navigator"));
        QVERIFY2(pages, "no item navigator");
        const auto pagesRect = [pages] {
            return pages->mapRectToScene(QRectF(0, 0, pages->width(), pages->height()));
        };
        QTRY_VERIFY2(!pagesRect().intersects(QRectF(at, QSizeF(62, 80))), "the bubble lies on the pages");
        QVERIFY(pagesRect().width() >= 400 - 80);
        view->resize(1280, 800);
        QTRY_COMPARE(pagesRect().width(), 1280.0); // wide: the bubble floats beside the side bar
        ui->tap(QStringLiteral("posBulleZone"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("posScreen")));
        QTRY_VERIFY(!shown("posBulle"));
        QTRY_COMPARE(vente()->tickets().size(), 3);
        QCOMPARE(vente()->tickets().at(0).toMap().value("label"), QVariant("Table 5"));
        Navigator::instance()->pop();
        QTRY_VERIFY(shown("posBulle"));
    }

    // The bubble's list of registers changes while its sheet is closed
    // (registers left with orders, one abandoned): the window then resized
    // lays the closed sheet out again without meeting the rows that went.
    void resizingAfterTheBubblesRegistersChanged() {
        const Produit jus{QStringLiteral("p"), QStringLiteral("Jus"), CategorieProduit::boisson, 500, {}, {}};
        for (const char *id : {"bar", "terrasse"}) {
            const Caisse caisse{QString::fromLatin1(id), QString::fromLatin1(id),
                                QDateTime::currentDateTime()};
            PosSessions::instance()->ouvrir(caisse, std::nullopt)->selection().ajouter(jus);
            PosSessions::instance()->fermer(caisse.id);
        }
        QTRY_COMPARE(PosSessions::instance()->bulle().size(), 3);
        QTest::qWait(200);
        PosSessions::instance()->abandonner({QStringLiteral("bar"), QStringLiteral("terrasse")});
        QTRY_COMPARE(PosSessions::instance()->bulle().size(), 1);
        QTest::qWait(200);
        for (int width : {400, 1280, 700, 1280}) {
            view->resize(width, 800);
            QTest::qWait(200);
        }
        QTRY_VERIFY(shown("posBulle"));
    }

    // Dragged, the bubble stays where it is dropped; dropped on the target
    // it offers to hide itself, and hidden it keeps the orders.
    void bubbleIsDraggedAndHidden() {
        QTest::qWait(300);
        QVERIFY(ui->waitUntilStill(QStringLiteral("posBulle")));
        drag(QPoint(600, 300));
        QTRY_VERIFY(PosSessions::instance()->position().has_value());
        const auto droppedAt = [this] {
            const QPointF at = ui->anyFound("posBulle")->mapToScene({31, 31});
            return qAbs(at.x() - 600) < 2 && qAbs(at.y() - 300) < 2;
        };
        QTRY_VERIFY(droppedAt());

        drag(QPoint(640, 744));
        QTRY_VERIFY(shown("bulleMasquer"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Retirer la caisse flottante ?")));
        QTest::qWait(200);
        ui->grab(QStringLiteral("vente-bulle-retirer-1280"));
        ui->tap(QStringLiteral("bulleMasquer"));
        QTRY_VERIFY(!shown("posBulle"));
        QVERIFY(PosSessions::instance()->session("default"));
        QCOMPARE(PosSessions::instance()->session("default")->tickets.size(), 3);
    }

    // A register that no longer exists (deleted, or another account's) with
    // an order kept in the bubble: a tap does not reopen it as if it still
    // sold, but says so and offers to abandon its orders; its selling
    // screen, opened all the same, says so and sells nothing.
    void aRegisterThatNoLongerExistsDoesNotReopen() {
        const Caisse disparue{QStringLiteral("disparue"), QStringLiteral("Bar du fond"),
                              QDateTime(QDate(2026, 7, 1), QTime(8, 0))};
        const Produit jus{QStringLiteral("p-jus"), QStringLiteral("Jus"), CategorieProduit::boisson, 500, {}, {}};
        PosSessions::instance()->masquer({QStringLiteral("default")});
        PosSessions::instance()->ouvrir(disparue, std::nullopt)->selection().ajouter(jus);
        PosSessions::instance()->fermer(disparue.id);
        QTRY_COMPARE(PosSessions::instance()->bulle().size(), 1);
        QTRY_VERIFY(shown("posBulle"));
        QVERIFY(ui->waitUntilStill(QStringLiteral("posBulle")));
        ui->tap(QStringLiteral("posBulleZone"));
        QTRY_VERIFY(shown("bulleDisparueAbandonner"));
        QCOMPARE(ui->anyFound("confirmTitle")->property("text").toString(),
                 QStringLiteral("La caisse « Bar du fond » n'existe plus"));
        QVERIFY(!ui->isShown(QStringLiteral("posScreen")));
        QTest::qWait(300);
        grabThemes("bulle-caisse-disparue");
        ui->tap(QStringLiteral("cancelButton"));
        QTRY_VERIFY(!shown("bulleDisparueAbandonner"));

        Navigator::instance()->push(QStringLiteral("PosScreen"),
                                    {{"caisse", disparue.toJson().toVariantMap()},
                                     {"serveur", QVariant()},
                                     {"title", disparue.nom}});
        QTRY_VERIFY(ui->isShown(QStringLiteral("posScreen")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("caisseIntrouvable")));
        QTRY_VERIFY(vente()->caisseIntrouvable());
        for (const char *encaisser : {"panierEncaisser", "barEncaisser"})
            if (QQuickItem *button = ui->anyItem(QLatin1String(encaisser)))
                QVERIFY2(!button->isEnabled(), encaisser);
        QTest::qWait(300);
        grabThemes("vente-caisse-disparue");
        Navigator::instance()->pop();
        QTRY_VERIFY(!ui->isShown(QStringLiteral("posScreen")));

        QTRY_VERIFY(shown("posBulle"));
        QVERIFY(ui->waitUntilStill(QStringLiteral("posBulle")));
        ui->tap(QStringLiteral("posBulleZone"));
        QTRY_VERIFY(shown("bulleDisparueAbandonner"));
        QVERIFY(ui->waitUntilStill(QStringLiteral("bulleDisparueAbandonner")));
        ui->tap(QStringLiteral("bulleDisparueAbandonner"));
        QTRY_VERIFY(!PosSessions::instance()->session(disparue.id));
        QTRY_VERIFY(!shown("posBulle"));
    }

    // Every card and control of the selling screen gives a screen reader a
    // name: a card its product's name and price.
    void everyControlHasAName() {
        if (!ui->isShown(QStringLiteral("posScreen")))
            ouvrirCaisse();
        QTRY_VERIFY(ui->isShown(nom("produit_", "p-poulet")));
        const QStringList faults = readerFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        const auto *card = QAccessible::queryAccessibleInterface(ui->found(nom("produit_", "p-poulet")));
        QVERIFY(card);
        QCOMPARE(card->text(QAccessible::Name),
                 QStringLiteral("Poulet braisé, ") + Formats::number(4500) + QStringLiteral(" F"));
    }

    // A double tap on "Ignorer" whose second press comes after the prompt
    // has gone: the sheet that follows it keeps that press, and the till
    // behind adds nothing. The ticket codes a guest must receive close only
    // by their own button; the receipt, once settled, closes at a tap on
    // the till, which adds nothing: only the next tap does.
    void aLateSecondTapReachesOnlyTheSheet_data() {
        QTest::addColumn<QString>("produit");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("after");
        QTest::newRow("receipt, 200 ms") << "p-poulet"
                                         << "recuSheet" << 200;
        QTest::newRow("receipt, 300 ms") << "p-poulet"
                                         << "recuSheet" << 300;
        QTest::newRow("tickets, 100 ms") << "p-vip"
                                         << "ticketsSheet" << 100;
    }

    void aLateSecondTapReachesOnlyTheSheet() {
        QFETCH(QString, produit);
        QFETCH(QString, sheet);
        QFETCH(int, after);
        if (!ui->isShown(QStringLiteral("posScreen")))
            ouvrirCaisse();
        ui->click(QStringLiteral("addTicket"));
        QTRY_COMPARE(vente()->nbArticles(), 0);
        ui->click(nom("produit_", produit));
        QTRY_COMPARE(vente()->nbArticles(), 1);
        QMetaObject::invokeMethod(ui->item("posScreen"), "encaisser");
        QTRY_VERIFY(shown("encaisserTotal"));
        QMetaObject::invokeMethod(ui->found("posScreen")->findChild<PosCheckout *>(), "confirmer");
        QTRY_COMPARE(vente()->nbArticles(), 0);
        QTRY_VERIFY(shown("whatsAppIgnorer"));
        QVERIFY(ui->waitUntilStill(QStringLiteral("whatsAppIgnorer")));
        QObject *next = ui->found("posScreen")->findChild<QObject *>(sheet);
        QVERIFY(next);

        // The presses are placed on a clock the test holds.
        qint64 clock = StrayPresses::now();
        StrayPresses::setClock([&clock] { return clock; });
        const auto freeClock = qScopeGuard([] { StrayPresses::setClock({}); });
        QQuickItem *ignorer = ui->anyFound("whatsAppIgnorer");
        const QPoint spot =
            ignorer->mapToScene(QPointF(ignorer->width() / 2, ignorer->height() / 2)).toPoint();
        QObject *prompt = ui->found("posScreen")->findChild<QObject *>(QStringLiteral("whatsAppRecuDialog"));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, spot);
        QTRY_VERIFY(next->property("visible").toBool());
        // As at the till, the prompt has faded out by the second press, and
        // the press lands beside the sheet (above it, if it rose that high).
        QTRY_VERIFY(!prompt->property("visible").toBool());
        QTRY_VERIFY(next->property("opened").toBool());
        const int sheetTop = int(next->property("y").toReal());
        const QPoint second = spot.y() < sheetTop - 8 ? spot : QPoint(spot.x(), sheetTop - 40);
        clock += after;
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, second);
        QVERIFY2(next->property("opened").toBool(), "the second press closed the sheet");
        QCOMPARE(vente()->nbArticles(), 0);

        clock += 10 * StrayPresses::kSettleMs;
        if (sheet == u"ticketsSheet") {
            QTest::mouseClick(view.get(), Qt::LeftButton, {}, second);
            QVERIFY(next->property("opened").toBool());
            QCOMPARE(vente()->nbArticles(), 0);
            ui->tap(QStringLiteral("sheetPrimaryButton"));
            QTRY_VERIFY(!next->property("visible").toBool());
            QObject *recu = ui->found("posScreen")->findChild<QObject *>(QStringLiteral("recuSheet"));
            QTRY_VERIFY(recu->property("opened").toBool());
            QTest::keyClick(view.get(), Qt::Key_Escape);
            QTRY_VERIFY(!recu->property("visible").toBool());
        } else {
            ui->click(nom("produit_", "p-biere"));
            QTRY_VERIFY(!next->property("visible").toBool());
            QTest::qWait(300);
            QCOMPARE(vente()->nbArticles(), 0);
            ui->click(nom("produit_", "p-biere"));
            QTRY_COMPARE(vente()->nbArticles(), 1);
        }
    }
};

QTEST_MAIN(PosVenteScreenTest)
#include "tst_pos_vente_screen.moc"
