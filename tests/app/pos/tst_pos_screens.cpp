// The point of sale's back-office screens, driven the way a user reaches
// them: from the "Caisse" destination, the waiter PIN sheet, the day's
// history of a register and the cancellation of a sale.
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include "await.h"
#include "core/api/api_client.h"
#include "core/navigation/navigator.h"
#include "core/storage/preferences.h"
#include "core/theme/app_colors.h"
#include "core/theme/formats.h"
#include "core/time/app_clock.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/pos/data/pos_backoffice.h"
#include "features/pos/data/pos_storage.h"
#include "screen_test.h"
#include "test_server.h"

namespace {
const QDateTime kNow(QDate(2026, 7, 14), QTime(21, 0));

Vente vente(int n, const QDateTime &at) {
    Vente v;
    v.id = QStringLiteral("v%1").arg(n);
    v.caisseId = QStringLiteral("default");
    const bool drink = n % 3 != 0;
    v.lignes = {LigneVente{drink ? "Bière Castel" : "Poulet braisé", drink ? CategorieProduit::boisson : CategorieProduit::nourriture,
                           drink ? 1000.0 : 4500.0, 1 + n % 3, {}}};
    v.totalBrut = v.lignes.first().prixUnitaire * v.lignes.first().quantite;
    if (n % 7 == 0)
        v.remise = Remise{true, 10, MotifRemise::fidelite, {}};
    v.total = v.totalBrut - (v.remise ? v.remise->calculer(v.totalBrut) : 0);
    v.modePaiement = ModePaiement(n % 5);
    v.serveurNom = n % 2 ? QStringLiteral("Awa") : QString();
    v.recuWaSent = n % 4 == 0;
    v.createdAt = at;
    v.synced = true;
    return v;
}
} // namespace

class PosScreensTest : public ScreenTest {
    Q_OBJECT
  public:
    PosScreensTest() : ScreenTest(QStringLiteral("pos")) {}

  private:
    void typePin(const QString &digits, const QString &keypad = QStringLiteral("pinKey_")) {
        for (const QChar digit : digits)
            ui->tap(keypad + digit);
    }

    PosHistoriqueModel *historique() {
        return ui->found("posHistoriqueScreen")->findChild<PosHistoriqueModel *>();
    }

  private slots:
    void initTestCase() {
        AppClock::set([] { return kNow; });
        QVERIFY2(startAndSignIn(), qPrintable(failure));
        await(Preferences::instance().setBool("pos_sync_historique_migre", true));
    }

    void cleanupTestCase() { AppClock::set({}); }

    // Every function starts on the "Caisse" home, no sheet open, or, for the
    // cancellations, on the first register's day with every sale shown,
    // however the one before ended.
    void init() {
        static const QList<QByteArray> inTheHistory{"cancellationWithoutWaiters",
                                                    "aCancellationStaysWhileItSaves",
                                                    "cancellationNeedsAManagersPin"};
        const bool history = inTheHistory.contains(QTest::currentTestFunction());
        const bool historyOpen = ui->item(QStringLiteral("posHistoriqueScreen")) != nullptr;
        QVERIFY2(backTo(history && historyOpen ? QStringLiteral("posHistoriqueScreen")
                                               : QStringLiteral("mainScreen")),
                 qPrintable(failure));
        if (!history || !historyOpen)
            QVERIFY2(showDestination(QStringLiteral("Caisse"), QStringLiteral("posHomeScreen")),
                     qPrintable(failure));
        if (!history)
            return;
        if (!historyOpen) {
            ui->click(QStringLiteral("historique_0"));
            QTRY_VERIFY(ui->isShown(QStringLiteral("posHistoriqueScreen")));
        }
        QTRY_VERIFY(historique());
        historique()->setProperty("filtre", -1);
        QTRY_VERIFY(ui->isShown(QStringLiteral("historiqueVentes")));
    }

    // An empty register, then a day of 300 sales with one cancelled.
    void historyShowsTheDayAndItsTotals() {
        ui->click(QStringLiteral("side_Caisse"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("caisse_0")));
        ui->click(QStringLiteral("historique_0"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("historiqueVide")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Aucune vente enregistrée")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Historique — Caisse principale")));

        // Yesterday only: the day card at zero, not "Aucune vente enregistrée".
        // Only the day is read, and the store asked whether any sale
        // exists: never the register's whole history.
        await(ajouterVente("default", vente(0, kNow.addDays(-1))));
        const qsizetype before = prefs->calls().size();
        ui->click(QStringLiteral("refreshHistorique"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("totalDuJour")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Aucune vente pour ce filtre")));
        QCOMPARE(historique()->nbValides(), 0);
        const QString ventes = Preferences::instance().storageKey(QStringLiteral("pos_ventes_default"));
        const QStringList calls = prefs->calls().mid(before);
        QVERIFY(calls.contains(QStringLiteral("recordsBetween:") + ventes));
        QVERIFY(calls.contains(QStringLiteral("hasRecords:") + ventes));
        QVERIFY2(!calls.contains(QStringLiteral("records:") + ventes), qPrintable(calls.join(u' ')));

        double expected = 0;
        for (int n = 1; n <= 300; ++n) {
            const Vente v = vente(n, QDateTime(kNow.date(), QTime(8, 0)).addSecs(n * 120));
            expected += v.total;
            await(ajouterVente("default", v));
        }
        await(annulerVente("default", "v300", MotifAnnulation::doublon, kNow));
        expected -= vente(300, kNow).total;
        ui->click(QStringLiteral("refreshHistorique"));
        QTRY_COMPARE(historique()->nbValides(), 299);
        QCOMPARE(historique()->total(), expected);
        QTRY_VERIFY(ui->showsText(QStringLiteral("1 vente(s) annulée(s)")));
        // Newest first: the cancelled one leads, struck and with its reason.
        const QVariantMap first = historique()->data(historique()->index(0), PosHistoriqueModel::VenteRole).toMap();
        QCOMPARE(first.value("id").toString(), QStringLiteral("v300"));
        // Only the cards in view are built, and no cancellation sheet until
        // a sale is cancelled.
        int cards = 0;
        QList<QQuickItem *> items{ui->item(QStringLiteral("historiqueVentes"))};
        while (!items.isEmpty()) {
            QQuickItem *item = items.takeLast();
            cards += item->objectName().startsWith(QStringLiteral("vente_"));
            items.append(item->childItems());
        }
        QVERIFY2(cards > 0 && cards < 40, qPrintable(QString::number(cards)));
        QQuickItem *screen = ui->item(QStringLiteral("posHistoriqueScreen"));
        QVERIFY(!screen->findChild<QObject *>(QStringLiteral("annulationSheet")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Motif : Doublon")));
        QVERIFY(!ui->isShown(QStringLiteral("annulerVente_v300")));
        grabThemes("historique");
        {
            // A screen reader tells each sale's cancellation from the others'.
            const QStringList faults = readerFaults();
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        }

        // The food chip keeps the sales with a food line, all their lines shown.
        ui->click(QStringLiteral("filtre_3"));
        QTRY_COMPARE(historique()->rowCount(), 100);
        QCOMPARE(historique()->nbValides(), 299); // the figures ignore the filter
        ui->click(QStringLiteral("filtre_1"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Aucune vente pour ce filtre")));
        ui->click(QStringLiteral("filtre_0"));
    }

    // Without waiters the sheet opens unlocked; the cancelled sale's
    // reversal waits for the push, which the history starts.
    void cancellationWithoutWaiters() {
        QTRY_VERIFY(ui->isShown(QStringLiteral("annulerVente_v299")));
        ui->click(QStringLiteral("annulerVente_v299"));
        QVERIFY(ui->waitUntilStill(QStringLiteral("confirmerAnnulation"))); // the sheet rises
        QTRY_VERIFY(ui->anyText(QStringLiteral("1 article(s) — ") + Formats::money(vente(299, kNow).total)));
        QVERIFY(!shown("annulationKeypad"));
        ui->tap(QStringLiteral("motif_1"));
        grabThemes("annulation-ouverte");
        ui->tap(QStringLiteral("confirmerAnnulation"));
        QTRY_COMPARE(historique()->nbValides(), 298);
        const QList<Vente> stored = await(loadVentesCaisse("default"));
        QCOMPARE(stored.at(299).motifAnnulation, std::optional(MotifAnnulation::insatisfaction));
        // The sale had been pushed: its reversal goes out.
        QTRY_VERIFY(!server.requests("/vovad/finance/transactions").isEmpty());
        QTRY_VERIFY(await(loadVentesCaisse("default")).at(299).syncReversed);
        // A click while the sheet is still leaving would be lost.
        QTRY_VERIFY(!shown("annulationSheet"));
        QTest::qWait(300);
    }

    // The sheet is titled with the cancel icon in the error colour. Escape
    // while it saves closes nothing: the sheet stays until the sale is
    // stored as cancelled, then closes and the history reads it again.
    void aCancellationStaysWhileItSaves() {
        server.reset();
        QTRY_VERIFY(ui->isShown(QStringLiteral("annulerVente_v298")));
        ui->click(QStringLiteral("annulerVente_v298"));
        QTRY_VERIFY(shown("confirmerAnnulation"));
        QTest::qWait(300); // the sheet rises
        QQuickItem *icon = nullptr;
        for (QQuickItem *in = ui->anyItem(QStringLiteral("annulationResume")); in && !icon;
             in = in->parentItem())
            icon = ui->anyItem(QStringLiteral("sheetTitleIcon"), in);
        QVERIFY(icon);
        QTRY_VERIFY(icon->isVisible());
        QCOMPARE(icon->property("name").toString(), QStringLiteral("cancel"));
        QTRY_COMPARE(icon->property("color").value<QColor>(), AppColors::error());
        QCOMPARE(ui->anyFound(QStringLiteral("confirmerAnnulation"))->property("iconName").toString(),
                 QStringLiteral("cancel"));

        prefs->hold(true); // the disk is slow
        ui->tap(QStringLiteral("confirmerAnnulation"));
        QTRY_VERIFY(prefs->heldCount() > 0);
        QObject *sheet = view->rootObject()->findChild<QObject *>(QStringLiteral("annulationSheet"));
        QVERIFY(sheet);
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTest::qWait(300);
        QVERIFY(sheet->property("opened").toBool());
        QVERIFY(ui->isShown(QStringLiteral("posHistoriqueScreen")));
        QCOMPARE(historique()->nbValides(), 298);
        prefs->hold(false);
        prefs->releaseHeld();
        QTRY_VERIFY(!sheet->property("visible").toBool());
        QTRY_VERIFY(await(loadVentesCaisse("default")).at(298).annule);
        QTRY_COMPARE(historique()->nbValides(), 297);
        QTRY_VERIFY(!ui->isShown(QStringLiteral("annulerVente_v298")));
        QTest::qWait(300); // the sheet's exit
    }

    // With waiters, only a manager's PIN unlocks, and wrong PINs slow down.
    void cancellationNeedsAManagersPin() {
        await(enregistrerServeur(Serveur::nouveau("s1", "Awa", "1111")));
        await(enregistrerServeur(Serveur::nouveau("s2", "Koné", "2222", true)));
        QTRY_VERIFY(ui->isShown(QStringLiteral("annulerVente_v297")));
        ui->click(QStringLiteral("annulerVente_v297"));
        QVERIFY(ui->waitUntilStill(QStringLiteral("annulationKeypad"))); // the sheet rises
        QVERIFY(!shown("confirmerAnnulation"));
        typePin("1111", "annulationKey_");
        QTRY_VERIFY(shown("annulationKey_error")); // a waiter, not a manager
        grabThemes("annulation-pin");
        typePin("2222", "annulationKey_");
        QTRY_VERIFY(shown("confirmerAnnulation"));
        ui->tap(QStringLiteral("confirmerAnnulation"));
        QTRY_COMPARE(historique()->nbValides(), 296);
        QTRY_VERIFY(!shown("annulationSheet"));
        QTest::qWait(300); // the sheet's exit
        ui->click(QStringLiteral("backButton"));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("posHistoriqueScreen")));
    }

    void pinSheetChecksTheChosenWaiter() {
        QTRY_VERIFY(ui->isShown(QStringLiteral("ouvrir_0")));
        ui->click(QStringLiteral("ouvrir_0"));
        QVERIFY(ui->waitUntilStill(QStringLiteral("serveurChip_1"))); // the sheet rises
        QVERIFY(!shown("serveurPinKeypad")); // nothing before a chip
        ui->tap(QStringLiteral("serveurChip_0"));
        QTRY_VERIFY(shown("serveurPinKeypad"));
        // The keys stay where they are, with or without the message.
        const auto keyAt = [this] {
            return ui->anyFound(QStringLiteral("pinKey_1"))->mapToScene(QPointF()).y();
        };
        QVERIFY(ui->waitUntilStill(QStringLiteral("pinKey_1"))); // the sheet grows to the keypad
        const qreal before = keyAt();
        typePin("2222"); // Koné's PIN is not Awa's
        QTRY_VERIFY(shown("pinKey_error"));
        QCOMPARE(keyAt(), before);
        // Typed on the keyboard too.
        QTest::keyClick(view.get(), Qt::Key_2);
        QTRY_VERIFY(!shown("pinKey_error")); // the next digit hides the message
        QCOMPARE(keyAt(), before);
        ui->tap(QStringLiteral("serveurChip_1"));
        grabThemes("pin-sheet");
        QSignalSpy ouverture(ui->item("posHomeScreen"), SIGNAL(ouverture(QVariant, QVariant)));
        for (const char digit : {'2', '2', '2', '2'})
            QTest::keyClick(view.get(), digit);
        QTRY_COMPARE(ouverture.size(), 1);
        QCOMPARE(ouverture.first().at(1).toMap().value("nom").toString(), QStringLiteral("Koné"));
        QCOMPARE(ouverture.first().at(0).toMap().value("id").toString(), QStringLiteral("default"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Caisse principale")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("posScreen")));
        ui->click(QStringLiteral("backButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("ouvrir_0")));
    }

    // Three wrong PINs in a row and the keypad waits, even for the right one.
    void repeatedWrongPinsMakeTheSheetWait() {
        QVERIFY(ui->waitUntilStill(QStringLiteral("ouvrir_0"))); // back from the register
        ui->click(QStringLiteral("ouvrir_0"));
        QVERIFY(ui->waitUntilStill(QStringLiteral("serveurChip_0"))); // the sheet rises
        ui->tap(QStringLiteral("serveurChip_0"));
        QTRY_VERIFY(shown("serveurPinKeypad"));
        for (int attempt = 0; attempt < 3; ++attempt)
            typePin("9999");
        QTRY_VERIFY(shown("pinKey_wait"));
        grabThemes("pin-attente");
        typePin("1111");
        QVERIFY(shown("serveurPinKeypad"));
        QVERIFY(ui->isShown(QStringLiteral("posHomeScreen")));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown("serveurPinKeypad"));
    }

    // The waiters cannot be read: no PIN-free way to the register.
    void unreadableWaitersKeepTheRegisterClosed() {
        QTRY_VERIFY(ui->isShown(QStringLiteral("ouvrir_0")));
        prefs->seedRecord(Preferences::instance().storageKey("pos_serveurs"), "bad", "{pas un objet");
        ui->click(QStringLiteral("ouvrir_0"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Impossible de lire les serveurs : Liste des serveurs illisible")));
        QVERIFY(!shown("serveurPinKeypad"));
        QVERIFY(ui->isShown(QStringLiteral("posHomeScreen")));
    }
};

QTEST_MAIN(PosScreensTest)
#include "tst_pos_screens.moc"
