/*
 * Checks what an event earns in three steps: the arithmetic of Rentabilite, the stored expenses
 * and sales it draws on, and the tab that shows the result. initTestCase signs in, creates one
 * reservation worth 350 000 and opens the app; the slots after it share that session, the fake
 * preferences and the reservation's id. Qt Test runs slots in the order they are declared, and
 * theTab needs this: its expected loss includes the sales stored by takingsOfTheLinkedSales. The
 * expense tests use reservation ids of their own, so their rows stay out of the tab.
 */
#include <QJsonObject>
#include <QQuickView>
#include <QTest>

#include "await.h"
#include "core/api/api_exception.h"
#include "core/storage/preferences.h"
#include "fake_preferences.h"
#include "features/pos/data/pos_storage.h"
#include "features/reservations/data/rentabilite.h"
#include "screen_test.h"

// Whether an event pays: the figures as a table, the expenses kept one per
// row, the takings of the sales linked to the reservation (cancelled ones
// left out), and the tab driven like a user would, looked at as PNGs.
class RentabiliteTest : public ScreenTest {
    Q_OBJECT
  public:
    RentabiliteTest() : ScreenTest(QStringLiteral("rentabilite")) {}

  private:
    // Filled by initTestCase from the answer of the back end and empty before that. The linked
    // sales carry it, so they count for the reservation that theTab opens.
    QString reservationId;

    // Builds a sale with a single line. The same amount goes into the line, total and totalBrut,
    // so the expected takings don't depend on which of them is added up.
    static Vente sale(const QString &id, double total, const QString &reservation, bool cancelled = false) {
        Vente v;
        v.id = id;
        v.caisseId = QStringLiteral("default");
        v.lignes = {LigneVente{QStringLiteral("Bière"), CategorieProduit::boisson, total, 1, {}}};
        v.total = total;
        v.totalBrut = total;
        v.createdAt = QDateTime::currentDateTime();
        v.reservationId = reservation;
        v.annule = cancelled;
        return v;
    }

  private slots:
    void initTestCase() {
        QVERIFY2(prepareSignedIn(), qPrintable(failure));
        const QString espaceId = addSpace();
        QVERIFY2(!espaceId.isEmpty(), qPrintable(failure));
        // The only reservation on the server, so it is the card at index 0 in theTab. Its
        // montantTotal is the revenue before any sale is linked.
        const auto reservation = server.call("POST", "/vovad/reservations",
                                             QJsonObject{{"espaceId", espaceId},
                                                         {"clientNom", "Awa Koné"},
                                                         {"nomEvenement", "Mariage Koné"},
                                                         {"dateDebut", "2026-12-19T18:30:00.000Z"},
                                                         {"dateFin", "2026-12-20T02:00:00.000Z"},
                                                         {"montantTotal", 350000}},
                                             token);
        QCOMPARE(reservation.status, 201);
        reservationId = reservation.body.toObject().value("id").toString();
        QVERIFY2(openApp(QStringLiteral("mainScreen")), qPrintable(failure));
    }

    void figures_data() {
        QTest::addColumn<double>("reservation");
        QTest::addColumn<double>("pos");
        QTest::addColumn<double>("depenses");
        QTest::addColumn<double>("net");
        QTest::addColumn<QString>("marge");
        QTest::newRow("the amount alone") << 350000.0 << 0.0 << 0.0 << 350000.0 << "100.0%";
        // Both kinds of revenue add up before the expenses come off: 100 000 + 60 000 - 140 000 =
        // 20 000, and 20 000 / 160 000 = 12.5%.
        QTest::newRow("takings and expenses") << 100000.0 << 60000.0 << 140000.0 << 20000.0 << "12.5%";
        QTest::newRow("expenses above the revenue") << 100000.0 << 0.0 << 120000.0 << -20000.0 << "-20.0%";
        // With no revenue there is nothing to divide by: the net is still a loss, but the margin
        // reads 0.0%.
        QTest::newRow("no revenue") << 0.0 << 0.0 << 5000.0 << -5000.0 << "0.0%";
        // -100 / 200 000 is -0.05%, halfway between two printable values; the expected text is
        // -0.1%, not -0.0%.
        QTest::newRow("a tie goes away from zero") << 200000.0 << 0.0 << 200100.0 << -100.0 << "-0.1%";
    }

    void figures() {
        QFETCH(double, reservation);
        QFETCH(double, pos);
        QFETCH(double, depenses);
        QFETCH(double, net);
        QFETCH(QString, marge);
        const Rentabilite r{reservation, pos, depenses};
        QCOMPARE(r.net(), net);
        QCOMPARE(r.margeTexte(), marge);
    }

    // One row per expense: two typed within one millisecond stay two, one
    // removed leaves the other, and an unreadable row fails the load
    // without being rewritten.
    void expensesAreKeptOnePerRow() {
        // An id no real reservation has, which keeps these expenses out of the figures theTab
        // expects.
        const QString id = QStringLiteral("r-essai");
        const DepenseVovad a = await(ajouterDepense(id, QStringLiteral("Sécurité"), 25000));
        const DepenseVovad b = await(ajouterDepense(id, QStringLiteral("Traiteur"), 80000));
        QVERIFY(a.id != b.id);
        QList<DepenseVovad> stored = await(loadDepenses(id));
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.at(1).label, QStringLiteral("Traiteur"));
        await(supprimerDepense(id, a.id));
        stored = await(loadDepenses(id));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().montant, 80000.0);
        // Seeding writes beneath ajouterDepense, which takes a number, so a text can stand as the
        // amount. The key has to be built for the current account, or loadDepenses would look
        // elsewhere and find no bad row.
        const QString physical = Preferences::storageKeyFor(Preferences::instance().account(), "depenses_" + id);
        prefs->seedRecord(physical, QStringLiteral("x"), QStringLiteral(R"({"id":"x","label":"Son","montant":"beaucoup"})"));
        // The readable Traiteur row is still stored, yet the load throws instead of returning it
        // alone: a partial list would understate the expenses.
        QVERIFY_THROWS_EXCEPTION(FormatError, await(loadDepenses(id)));
        // An amount beyond what the form takes does not read either.
        prefs->seedRecord(physical, QStringLiteral("x"), QStringLiteral(R"({"id":"x","label":"Son","montant":1e300})"));
        QVERIFY_THROWS_EXCEPTION(FormatError, await(loadDepenses(id)));
    }

    // A stored id at the end of the integers (a damaged record) takes no part
    // in the next one: one past it would overflow.
    void anExpenseAfterAnIdAtTheEndOfTheIntegers() {
        const QString id = QStringLiteral("r-bout");
        const QString physical = Preferences::storageKeyFor(Preferences::instance().account(), "depenses_" + id);
        // The largest value a qint64 holds, so taking the highest stored id plus one would wrap.
        prefs->seedRecord(physical, QStringLiteral("9223372036854775807"),
                          QStringLiteral(R"({"id":"9223372036854775807","label":"Son","montant":1000})"));
        // Read before the expense is added, so it is a lower bound for an id drawn from the clock.
        // An id that wrapped to a negative number, or that isn't a number and converts to 0, falls
        // below it.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const DepenseVovad made = await(ajouterDepense(id, QStringLiteral("Traiteur"), 80000));
        QVERIFY2(made.id.toLongLong() >= before, qPrintable(made.id));
    }

    // The takings are the sales linked to the reservation, on every
    // register, counted by the store; a cancelled sale brought nothing.
    void takingsOfTheLinkedSales() {
        await(ajouterVente(QStringLiteral("default"), sale("1", 5000, reservationId)));
        await(ajouterVente(QStringLiteral("default"), sale("2", 2000, reservationId, true)));
        await(ajouterVente(QStringLiteral("default"), sale("3", 7000, QStringLiteral("autre"))));
        await(ajouterVente(QStringLiteral("default"), sale("4", 1500, reservationId)));
        // 5 000 + 1 500: the 2 000 is cancelled and the 7 000 belongs to another reservation.
        QCOMPARE(await(totaliserVentesReservation(reservationId)), 6500.0);
        QCOMPARE(await(totaliserVentesReservation(QStringLiteral("aucune"))), 0.0);
    }

    // Depends on the 6 500 stored by the slot before it. Run alone, the loss would be -50 000 /
    // 350 000, about -14.3%, and the check for -12.2 would fail.
    void theTab() {
        ui->click(QStringLiteral("side_Réservations"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationCard_0")));
        ui->click(QStringLiteral("reservationCard_0"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationDetailScreen")));
        ui->click(QStringLiteral("tab_Rentabilité"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("rentabilitePos")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Aucune dépense saisie")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Ventes POS liées")));
        QTRY_COMPARE(textOf(QStringLiteral("rentabiliteMarge")), QStringLiteral("100.0%"));

        // A chip replaces what was typed; without an amount the sheet stays.
        ui->click(QStringLiteral("rentabiliteAjouter"));
        // The sheet has to stop moving first, or the typing and taps could miss their targets.
        QVERIFY(ui->waitUntilStill(QStringLiteral("depenseLibelle")));
        typeInto(QStringLiteral("depenseLibelle"), QStringLiteral("Sono"));
        ui->tap(QStringLiteral("depenseCategorie_Traiteur"));
        QTRY_COMPARE(textOf(QStringLiteral("depenseLibelle")), QStringLiteral("Traiteur"));
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        // Nothing signals that a sheet stays open, so a fixed wait gives it time to close wrongly
        // before the check.
        QTest::qWait(200);
        QVERIFY(shown(QStringLiteral("depenseLibelle")));
        typeInto(QStringLiteral("depenseMontant"), QStringLiteral("400000"));
        grabThemes(QStringLiteral("feuille"));
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        // The sheet going away shows that the amount was accepted; the new row is looked for after
        // that.
        QTRY_VERIFY(!shown(QStringLiteral("depenseLibelle")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("depense_0")));
        // 356 500 of revenue against 400 000: a loss, in the error colour.
        QTRY_VERIFY(textOf(QStringLiteral("rentabiliteMarge")).startsWith(QStringLiteral("-12.2")));
        grabThemes(QStringLiteral("perte"));
        ui->tap(QStringLiteral("depenseRetirer_0"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Aucune dépense saisie")));
        // Removing the only expense brings the margin back to its starting value, so the tab
        // recomputes on removal as well as on adding.
        QTRY_COMPARE(textOf(QStringLiteral("rentabiliteMarge")), QStringLiteral("100.0%"));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!ui->isShown(QStringLiteral("reservationDetailScreen")));
    }
};

QTEST_MAIN(RentabiliteTest)
#include "tst_rentabilite_screens.moc"
