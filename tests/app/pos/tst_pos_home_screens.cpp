// The point-of-sale home and its day dashboard, driven from the "Caisse"
// destination against the local back end: registers and waiters managed,
// a register opened for selling, the day's figures of every register and
// their WhatsApp report.
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include "../documents/fake_launcher.h"
#include "await.h"
#include "core/api/api_client.h"
#include "core/navigation/navigator.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences.h"
#include "core/theme/formats.h"
#include "core/time/app_clock.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/pos/data/pos_catalogue.h"
#include "features/pos/data/pos_home.h"
#include "features/pos/data/pos_jour.h"
#include "features/pos/data/pos_sessions.h"
#include "features/pos/data/pos_storage.h"
#include "late_frames.h"
#include "screen_test.h"
#include "test_server.h"

namespace {
const QDateTime kNow(QDate(2026, 7, 14), QTime(21, 0));

Vente vente(const QString &id, const QString &caisseId, double total, const QDateTime &at, bool synced = true) {
    Vente v;
    v.id = id;
    v.caisseId = caisseId;
    v.lignes = {LigneVente{QStringLiteral("Bière Castel"), CategorieProduit::boisson, total, 1, {}}};
    v.total = v.totalBrut = total;
    v.createdAt = at;
    v.synced = synced;
    return v;
}
} // namespace

class PosHomeScreensTest : public ScreenTest {
    Q_OBJECT
  public:
    PosHomeScreensTest() : ScreenTest(QStringLiteral("pos")) {}

  private:
    FakeLauncher *launcher = nullptr;

    QStringList storedNames() {
        QStringList noms;
        for (const Caisse &caisse : await(loadCaisses()))
            noms << caisse.nom;
        return noms;
    }

    QString idOf(int index) {
        return await(loadCaisses()).at(index).id;
    }

    QQuickItem *home() { return ui->item(QStringLiteral("posHomeScreen")); }

  private slots:
    void initTestCase() {
        launcher = FakeLauncher::install(FakeLauncher::Answer::Opened);
        AppClock::set([] { return kNow; });
        QVERIFY2(startAndSignIn(), qPrintable(failure));
        await(Preferences::instance().setBool("pos_sync_historique_migre", true));
    }

    void cleanupTestCase() { AppClock::set({}); }

    // Every function starts on the home of the "Caisse" destination, no
    // sheet or dialog open, however the one before ended.
    void init() {
        QVERIFY2(backTo(QStringLiteral("mainScreen")), qPrintable(failure));
        QVERIFY2(showDestination(QStringLiteral("Caisse"), QStringLiteral("posHomeScreen")),
                 qPrintable(failure));
    }

    // The first visit: one register that cannot be deleted, no waiter, a
    // day card at zero.
    void firstVisitShowsTheEmptyStates() {
        ui->click(QStringLiteral("side_Caisse"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("caisse_0")));
        QVERIFY(ui->showsText(QStringLiteral("POS / Caisse")));
        QVERIFY(ui->showsText(QStringLiteral("Caisse principale")));
        QVERIFY(!ui->isShown(QStringLiteral("supprimerCaisse_0")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("aucunServeur")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Chiffre d'affaires")));
        QTRY_COMPARE(ui->found("resumeNombre")->property("value").toString(), QStringLiteral("0"));
        QTRY_COMPARE(ui->found("resumeNombre")->property("caption").toString(), QStringLiteral("Vente"));
        QTRY_COMPARE(ui->found("resumePanierMoyen")->property("value").toString(), Formats::money(0));
        grabThemes("home-vide");

        // The dashboard of a day without sales: zero, every register at zero.
        ui->click(QStringLiteral("posDashboardAction"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("dashCaisse_0")));
        QTRY_COMPARE(ui->found("dashboardTotalMontant")->property("text").toString(), Formats::money(0));
        QTRY_COMPARE(ui->found("dashCaisse_0")->property("amount").toString(), Formats::money(0));
        QTRY_VERIFY(ui->isShown(QStringLiteral("stocksOk")));
        QVERIFY(!ui->isShown(QStringLiteral("dashboardModes")));
        QVERIFY(!ui->isShown(QStringLiteral("dashboardTop")));
        QVERIFY(!ui->showsText(QStringLiteral("transaction(s) valides")));
        grabThemes("dashboard-vide");
        ui->click(QStringLiteral("backButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("caisse_0")));
    }

    // Added, refused when blank, renamed in place (its id, hence its sales,
    // kept), and two of the same name allowed.
    void registersAreAddedAndRenamed() {
        ui->click(QStringLiteral("nouvelleCaisse"));
        QTRY_VERIFY(shown("nomCaisseField"));
        typeInto("nomCaisseField", QStringLiteral("   "));
        ui->tap(QStringLiteral("creerCaisse"));
        QTest::qWait(300);
        QVERIFY(shown("nomCaisseField"));
        QCOMPARE(storedNames().size(), 1);

        setField("nomCaisseField", QStringLiteral("  Bar VIP "));
        ui->tap(QStringLiteral("creerCaisse"));
        QTRY_VERIFY(!shown("nomCaisseField"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("caisse_1")));
        QCOMPARE(storedNames(), (QStringList{"Caisse principale", "Bar VIP"}));
        // Two registers: each may go.
        QTRY_VERIFY(ui->isShown(QStringLiteral("supprimerCaisse_0")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("supprimerCaisse_1")));

        ui->click(QStringLiteral("nouvelleCaisse"));
        QTRY_VERIFY(shown("nomCaisseField"));
        setField("nomCaisseField", QStringLiteral("Terrasse"));
        ui->tap(QStringLiteral("creerCaisse"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("caisse_2")));
        const QString terrasse = idOf(2);
        QTest::qWait(300);
        {
            // A screen reader tells each register's buttons from the others'.
            const QStringList faults = readerFaults();
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        }

        ui->click(QStringLiteral("renommerCaisse_2"));
        QTRY_VERIFY(shown("nomCaisseField"));
        QTRY_COMPARE(ui->anyFound("nomCaisseField")->property("text").toString(), QStringLiteral("Terrasse"));
        setField("nomCaisseField", QStringLiteral("Bar VIP"));
        ui->tap(QStringLiteral("creerCaisse"));
        QTRY_VERIFY(!shown("nomCaisseField"));
        QTRY_COMPARE(storedNames(), (QStringList{"Caisse principale", "Bar VIP", "Bar VIP"}));
        QCOMPARE(idOf(2), terrasse);
        QVERIFY(idOf(1) != idOf(2));
        QTest::qWait(300);
        grabThemes("home-caisses");
    }

    // The registers read again after a rename, and the window resized
    // before the next frame: the page is laid out at once with the tiles it
    // shows now.
    void renamedRegistersLaidOutBeforeTheNextFrame() {
        const auto rename = [this](const QString &name) {
            ui->click(QStringLiteral("renommerCaisse_0"));
            QTRY_VERIFY(shown("nomCaisseField"));
            setField("nomCaisseField", name);
            ui->tap(QStringLiteral("creerCaisse"));
            QTRY_VERIFY(!shown("nomCaisseField"));
            QTRY_COMPARE(storedNames().first(), name);
        };
        {
            LateFrames late(view.get());
            rename(QStringLiteral("Caisse du hall"));
            QTRY_VERIFY(ui->showsText(QStringLiteral("Caisse du hall")));
            view->resize(400, 800);
            QTRY_COMPARE(home()->width(), 400.0);
        }
        QTRY_VERIFY(ui->isShown(QStringLiteral("caisse_2")));
        view->resize(1280, 800);
        rename(QStringLiteral("Caisse principale"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Caisse principale")));
    }

    // A register whose sales have not all reached finance, or with an order
    // left open in the bubble, stays: the dialog says why, with the counts,
    // and offers nothing. Once its orders are gone and its sales pushed it
    // can go, asked first, and its sales stay on the device.
    void deletingARegisterWaitsForItsWorkToBeDone() {
        ui->click(QStringLiteral("nouvelleCaisse"));
        QTRY_VERIFY(shown("nomCaisseField"));
        setField("nomCaisseField", QStringLiteral("Cuisine"));
        ui->tap(QStringLiteral("creerCaisse"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("caisse_3")));
        const QString cuisine = idOf(3);
        // Not pushed: the finance route fails, so the sale keeps waiting.
        server.script("POST", "/vovad/finance/transactions", 500, QJsonObject{{"message", "indisponible"}}, 50);
        await(ajouterVente(cuisine, vente("c1", cuisine, 2000, kNow.addSecs(-600), false)));
        // An order left open on it: the bubble holds it.
        const Produit jus{QStringLiteral("p-jus"), QStringLiteral("Jus"), CategorieProduit::boisson, 500, {}, {}};
        const Caisse caisse = await(loadCaisses()).at(3);
        PosSessions::instance()->ouvrir(caisse, std::nullopt)->selection().ajouter(jus);
        PosSessions::instance()->fermer(cuisine);
        QTest::qWait(300);

        ui->click(QStringLiteral("supprimerCaisse_3"));
        QTRY_VERIFY(shown("refusCompris"));
        QCOMPARE(ui->anyFound("confirmTitle")->property("text").toString(),
                 QStringLiteral("Impossible de supprimer la caisse « Cuisine »"));
        QCOMPARE(ui->anyFound("confirmMessage")->property("text").toString(),
                 QStringLiteral("Elle a 1 commande ouverte : encaissez-la ou abandonnez-la d'abord.\n\n"
                                "1 vente n'est pas encore envoyée à la finance : elle part dès que le "
                                "serveur répond ; supprimez la caisse ensuite."));
        QVERIFY(!shown("confirmButton"));
        QTest::qWait(300);
        grabThemes("refus-suppression-caisse");
        ui->tap(QStringLiteral("refusCompris"));
        QTRY_VERIFY(!shown("refusCompris"));
        QCOMPARE(storedNames().size(), 4);

        // Its order abandoned, its sale pushed: asked, with what goes with it.
        PosSessions::instance()->abandonner({cuisine});
        Vente::Changes pushed;
        pushed.synced = true;
        QVERIFY(await(modifierVente(cuisine, "c1", pushed)));
        QTest::qWait(200); // the dialog's overlay goes with it
        ui->click(QStringLiteral("supprimerCaisse_3"));
        QTRY_VERIFY(shown("confirmButton"));
        QCOMPARE(ui->anyFound("confirmTitle")->property("text").toString(),
                 QStringLiteral("Supprimer la caisse « Cuisine » ?"));
        QCOMPARE(ui->anyFound("confirmMessage")->property("text").toString(),
                 PosHomeModel::messageSuppressionCaisse(1));
        QVERIFY(ui->anyFound("confirmMessage")
                    ->property("text")
                    .toString()
                    .contains(QStringLiteral("disparaîtra de l'historique")));
        QTest::qWait(300);
        grabThemes("confirm-suppression-caisse");
        ui->tap(QStringLiteral("cancelButton"));
        QTRY_VERIFY(!shown("confirmButton"));
        QCOMPARE(storedNames().size(), 4);

        ui->click(QStringLiteral("supprimerCaisse_3"));
        QTRY_VERIFY(shown("confirmButton"));
        ui->tap(QStringLiteral("confirmButton"));
        QTRY_COMPARE(storedNames().size(), 3);
        QTRY_VERIFY(!ui->isShown(QStringLiteral("caisse_3")));
        QCOMPARE(await(loadVentesCaisse(cuisine)).size(), 1);
        QTRY_VERIFY(!shown("confirmButton"));
        QTest::qWait(200); // the dialog's overlay goes with it
        server.reset();
    }

    // Name and four digits, nothing else; the PIN is kept hashed only.
    void waitersAreAddedAndDeleted() {
        ui->click(QStringLiteral("ajouterServeur"));
        QTRY_VERIFY(shown("pinServeurField"));
        QTest::qWait(300); // the sheet rises
        typeInto("nomServeurField", QStringLiteral("Awa"));
        typeInto("pinServeurField", QStringLiteral("12a3"));
        QCOMPARE(ui->anyFound("pinServeurField")->property("text").toString(), QStringLiteral("123"));
        ui->tap(QStringLiteral("ajouterServeurButton"));
        QTest::qWait(300);
        QVERIFY(shown("pinServeurField"));
        QVERIFY(await(loadServeurs()).isEmpty());
        grabThemes("serveur-sheet");

        typeInto("pinServeurField", QStringLiteral("45"));
        QCOMPARE(ui->anyFound("pinServeurField")->property("text").toString(), QStringLiteral("1234"));
        // A manager's PIN is what grants discounts and cancellations.
        QVERIFY(!ui->anyFound("managerServeurSwitch")->property("checked").toBool());
        ui->tap(QStringLiteral("managerServeurSwitch"));
        QVERIFY(ui->anyFound("managerServeurSwitch")->property("checked").toBool());
        ui->tap(QStringLiteral("ajouterServeurButton"));
        QTRY_VERIFY(!shown("pinServeurField"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("serveur_0")));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("aucunServeur")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("PIN : ••••")));
        const QList<Serveur> stored = await(loadServeurs());
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().nom, QStringLiteral("Awa"));
        QVERIFY(stored.first().verifierPin(QStringLiteral("1234")));
        QVERIFY(stored.first().manager);
        QVERIFY(!stored.first().toJson().contains("pin"));
        QTest::qWait(300);
        grabThemes("home-serveurs");

        // Asked first: the manager's rights go with the waiter.
        ui->click(QStringLiteral("supprimerServeur_0"));
        QTRY_VERIFY(shown("confirmButton"));
        QCOMPARE(ui->anyFound("confirmTitle")->property("text").toString(),
                 QStringLiteral("Supprimer le serveur « Awa » ?"));
        QCOMPARE(ui->anyFound("confirmMessage")->property("text").toString(),
                 QStringLiteral("Son code PIN n'ouvrira plus la caisse. Ses ventes passées gardent son nom. "
                                "Il ne pourra plus accorder de remises ni d'annulations."));
        QVERIFY(ui->isShown(QStringLiteral("serveur_0")));
        ui->tap(QStringLiteral("confirmButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("aucunServeur")));
        QTRY_VERIFY(!shown("confirmButton"));
        QTest::qWait(200); // the dialog's overlay goes with it
        QVERIFY(await(loadServeurs()).isEmpty());
    }

    // Without waiters a register opens at once, anonymously, in its stored form.
    void registerOpensWithoutWaiter() {
        QSignalSpy ouverture(home(), SIGNAL(ouverture(QVariant, QVariant)));
        ui->click(QStringLiteral("ouvrir_1"));
        QTRY_COMPARE(ouverture.size(), 1);
        const QVariantMap caisse = ouverture.first().at(0).toMap();
        QCOMPARE(caisse.value("id").toString(), idOf(1));
        QCOMPARE(caisse.value("nom").toString(), QStringLiteral("Bar VIP"));
        QVERIFY(caisse.contains("createdAt"));
        QVERIFY(ouverture.first().at(1).isNull());
        QCOMPARE(Navigator::instance()->lastRequest(), QStringLiteral("push:PosScreen"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("posScreen")));
        ui->click(QStringLiteral("backButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("caisse_0")));
    }

    // However the home was left a moment before (a page popped while it
    // still came in, one pushed again while it went, a sheet closed as soon
    // as it showed, a sheet open under a page pushed by the app), its
    // register card, "Restaurant" and "+ Nouvelle" each act at the first
    // tap once they show: no page, sheet or filter of presses is left up.
    void theHomeTakesTapsAfterPagesAndSheetsCameAndWent_data() {
        QTest::addColumn<QString>("before");
        QTest::newRow("page popped while coming in") << "popWhileComingIn";
        QTest::newRow("page pushed again while going") << "pushWhileGoing";
        QTest::newRow("sheet closed as it showed") << "sheetClosedAtOnce";
        QTest::newRow("sheet open under a pushed page") << "sheetUnderPage";
    }

    void theHomeTakesTapsAfterPagesAndSheetsCameAndWent() {
        QFETCH(QString, before);
        Navigator *navigator = Navigator::instance();
        const QString page = QStringLiteral("PosDashboardPosScreen");
        if (before == u"popWhileComingIn") {
            navigator->push(page);
            navigator->pop();
        } else if (before == u"pushWhileGoing") {
            navigator->push(page);
            QTRY_VERIFY(ui->isShown(QStringLiteral("dashCaisse_0")));
            navigator->pop();
            navigator->push(page);
            navigator->pop();
        } else if (before == u"sheetClosedAtOnce") {
            ui->click(QStringLiteral("nouvelleCaisse"));
            QTest::keyClick(view.get(), Qt::Key_Escape);
        } else {
            ui->click(QStringLiteral("nouvelleCaisse"));
            QTRY_VERIFY(shown("nomCaisseField"));
            navigator->push(page);
            navigator->pop();
            QMetaObject::invokeMethod(home()->findChild<QObject *>(QStringLiteral("nouvelleCaisseDialog")),
                                      "close");
        }
        QTRY_VERIFY(!shown("nomCaisseField"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("caisse_0")));

        const struct {
            const char *control;
            const char *opens;
        } taps[] = {{"ouvrir_0", "posScreen"},
                    {"restaurantTile", "posRestaurantScreen"},
                    {"nouvelleCaisse", "nomCaisseField"}};
        for (const auto &tap : taps) {
            ui->click(QString::fromLatin1(tap.control));
            QTRY_VERIFY2(shown(QString::fromLatin1(tap.opens)), tap.control);
            QVERIFY2(backTo(QStringLiteral("mainScreen")), qPrintable(failure));
            QTRY_VERIFY(ui->isShown(QStringLiteral("caisse_0")));
        }
    }

    // Sales recorded anywhere update the card: today's valid ones only.
    void dayCardFollowsTheSales() {
        await(ajouterVente("default", vente("d1", "default", 3000, kNow.addSecs(-3600))));
        await(ajouterVente(idOf(1), vente("b1", idOf(1), 3000, kNow.addSecs(-1800))));
        await(ajouterVente(idOf(2), vente("t1", idOf(2), 4000, kNow.addSecs(-900))));
        await(ajouterVente(idOf(2), vente("t0", idOf(2), 9000, QDateTime(kNow.date().addDays(-1), QTime(23, 59)))));
        Vente annulee = vente("t2", idOf(2), 7000, kNow.addSecs(-300));
        annulee.annule = true;
        await(ajouterVente(idOf(2), annulee));
        QTRY_COMPARE(ui->found("resumeNombre")->property("value").toString(), QStringLiteral("3"));
        QTRY_COMPARE(ui->found("resumeNombre")->property("caption").toString(), QStringLiteral("Ventes"));
        QTRY_COMPARE(ui->found("resumeChiffreAffaires")->property("value").toString(), Formats::money(10000));
        QTRY_COMPARE(ui->found("resumePanierMoyen")->property("value").toString(), Formats::money(3333));
    }

    // Every register its own row, even two named alike; the report says the
    // same and goes out through WhatsApp's link.
    void dashboardShowsEveryRegisterApart() {
        const TestServer::Answer created = server.call(
            "POST", "/vovad/pos/produits",
            QJsonObject{{"caisseId", idOf(1)}, {"nom", "Coca"}, {"categorie", "boisson"}, {"prix", 500}, {"stock", 0}}, token);
        QCOMPARE(created.status, 201);

        ui->click(QStringLiteral("dashboardTile"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("dashCaisse_2")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("mardi 14 juillet")));
        QTRY_COMPARE(ui->found("dashboardTotalMontant")->property("text").toString(), Formats::money(10000));
        const QList<std::pair<QString, QString>> rows{
            {"Caisse principale", Formats::money(3000)}, {"Bar VIP", Formats::money(3000)}, {"Bar VIP", Formats::money(4000)}};
        for (int i = 0; i < rows.size(); ++i) {
            QQuickItem *row = ui->item(QStringLiteral("dashCaisse_%1").arg(i));
            QVERIFY2(row, qPrintable(QStringLiteral("no item dashCaisse_%1").arg(i)));
            QCOMPARE(row->property("label").toString(), rows.at(i).first);
            QCOMPARE(row->property("amount").toString(), rows.at(i).second);
        }
        QTRY_VERIFY(ui->showsText(QStringLiteral("3 transaction(s) valides")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("1 annulée(s)")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Rupture")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Espèces")));
        grabThemes("dashboard");

        ui->click(QStringLiteral("rapportWhatsAppChip"));
        QTRY_COMPARE(launcher->opened.size(), 1);
        const QUrl url(launcher->opened.first().section(u' ', 1));
        QCOMPARE(url.host(), QStringLiteral("wa.me"));
        QCOMPARE(url.path(), QStringLiteral("/"));
        const QString texte = QUrlQuery(url).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded);
        QVERIFY2(texte.contains(QStringLiteral("*Par caisse :*\n  • Caisse principale : ") + Formats::money(3000) +
                                QStringLiteral("\n  • Bar VIP : ") + Formats::money(3000) +
                                QStringLiteral("\n  • Bar VIP : ") + Formats::money(4000) + u'\n'),
                 qPrintable(texte));
        QVERIFY2(texte.contains(QStringLiteral("  • Coca — RUPTURE\n")), qPrintable(texte));
        QVERIFY(texte.startsWith(QStringLiteral("*📊 Rapport POS — mardi 14 juillet 2026*\n")));

        // Nowhere to send it: said so, and nothing else is opened.
        launcher->answer = FakeLauncher::Answer::NothingOpened;
        ui->click(QStringLiteral("rapportWhatsAppAction"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("WhatsApp non disponible")));
        launcher->answer = FakeLauncher::Answer::Opened;
    }

    // An unreadable register list: the error on both screens; the refresh
    // computes again once it is readable.
    void unreadableRegistersShowTheError() {
        ui->click(QStringLiteral("dashboardTile"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("refreshDashboard")));
        const QString key = Preferences::instance().storageKey("pos_caisses");
        prefs->seedRecord(key, "bad", "{pas un objet");
        ui->click(QStringLiteral("refreshDashboard"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("dashboardErreur")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Erreur : Liste des caisses illisible")));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("rapportWhatsAppAction")));
        grabThemes("dashboard-erreur");

        ui->click(QStringLiteral("backButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("posHomeScreen")));
        // The home reads its list again after any change of it.
        ProviderContainer::current()->invalidate(caissesProvider);
        QTRY_VERIFY(ui->isShown(QStringLiteral("caissesErreur")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Erreur : Liste des caisses illisible")));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("caisse_0")));

        await(supprimerCaisse(QStringLiteral("bad")));
        ProviderContainer::current()->invalidate(caissesProvider);
        QTRY_VERIFY(ui->isShown(QStringLiteral("caisse_2")));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("caissesErreur")));
    }
};

QTEST_MAIN(PosHomeScreensTest)
#include "tst_pos_home_screens.moc"
