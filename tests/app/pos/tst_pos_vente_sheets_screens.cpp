// The selling screen's sheets (discount, customer, reservation) driven the
// way a user would, from a small page that holds one order's values the way
// the selling screen does and keeps what the sheets hand back.
#include <QJsonArray>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QTest>

#include "await.h"
#include "core/api/api_client.h"
#include "core/storage/preferences.h"
#include "core/theme/formats.h"
#include "fake_plugins.h"
#include "features/pos/data/pos_storage.h"
#include "screen_test.h"
#include "test_server.h"

namespace {
const QString kReservations = QStringLiteral("/vovad/reservations");
} // namespace

class PosVenteSheetsScreensTest : public ScreenTest {
    Q_OBJECT
  public:
    PosVenteSheetsScreensTest() : ScreenTest(QStringLiteral("pos")) {}

  private:
    QQuickItem *host = nullptr;

    // A sheet of the page is on screen, rising and leaving included.
    bool sheetShown(const QString &name) const {
        QObject *sheet = host->findChild<QObject *>(name);
        return sheet && sheet->property("visible").toBool();
    }

    void tap(const QString &name) {
        QTRY_VERIFY2(shown(name), qPrintable(name));
        ui->tap(name);
    }

    // Opens a sheet from the page and waits until it has risen.
    void openSheet(const QString &button, const QString &sheet) {
        QTRY_VERIFY(!sheetShown(sheet)); // a sheet still leaving would take the tap
        ui->tap(button);
        QTRY_VERIFY(sheetShown(sheet));
        QTest::qWait(300);
    }

    void typePin(const QString &digits) {
        for (const QChar digit : digits)
            ui->tap(QStringLiteral("remiseKey_") + digit);
    }

    bool checked(const QString &chip) const { return ui->anyFound(chip)->property("checked").toBool(); }
    QVariant hostValue(const char *name) const { return host->property(name); }
    QVariantMap remise() const { return hostValue("remise").toMap(); }

  private slots:
    void initTestCase() {
        QVERIFY2(startAndSignIn(), qPrintable(failure));

        // The page goes over the app, in its window, before its bindings run.
        QQmlComponent component(view->engine(), QUrl::fromLocalFile(QStringLiteral(POS_SHEETS_HOST_QML)));
        QObject *object = component.beginCreate(view->engine()->rootContext());
        QVERIFY2(object, qPrintable(component.errorString()));
        host = qobject_cast<QQuickItem *>(object);
        host->setParentItem(view->contentItem());
        component.completeCreate();
        QTRY_VERIFY(shown(QStringLiteral("ouvrirRemise")));
    }

    // Waiters and nobody at the register: a plain waiter's PIN is refused,
    // a manager's unlocks; the chosen discount goes back to the page.
    void discountNeedsAManagersPin() {
        await(saveServeurs({Serveur::nouveau("s1", "Awa", "1111"), Serveur::nouveau("s2", "Koné", "2222", true)}));
        openSheet("ouvrirRemise", "remiseSheet");
        QVERIFY(shown("remiseKeypad"));
        QVERIFY(!shown("appliquerRemise"));
        QVERIFY(!shown("supprimerRemise"));
        QVERIFY(checked("remisePct_10"));
        QVERIFY(checked("remiseMotif_0"));
        QVERIFY(ui->anyText(QStringLiteral("Économie : ") + Formats::money(1500)));
        typePin("1111");
        QTRY_VERIFY(shown("remiseKey_error"));
        QVERIFY(ui->anyText(QStringLiteral("PIN incorrect")));
        grabThemes("remise-pin");
        typePin("2222");
        QTRY_VERIFY(shown("appliquerRemise"));
        QVERIFY(!shown("remiseKeypad"));
        tap("remisePct_25");
        tap("remiseMotif_1");
        QVERIFY(checked("remisePct_25") && !checked("remisePct_10"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("→ ") + Formats::money(11250)));
        grabThemes("remise");
        tap("appliquerRemise");
        QTRY_VERIFY(!sheetShown("remiseSheet"));
        QCOMPARE(remise(), (QVariantMap{{"estPourcentage", true}, {"valeur", 25.0}, {"motif", "promotion"}}));
    }

    // Reopened on the order's discount: its chip chosen, locked again, and
    // the removal needs no PIN. A fixed amount above the total (15 000)
    // takes off the total, never more.
    void discountReopensLockedAndRemovesWithoutPin() {
        openSheet("ouvrirRemise", "remiseSheet");
        QVERIFY(shown("supprimerRemise"));
        QVERIFY(checked("remisePct_25"));
        QVERIFY(checked("remiseMotif_1"));
        QVERIFY(shown("remiseKeypad"));
        tap("remiseMontantBox");
        QTRY_VERIFY(!checked("remisePct_25"));
        typeInto("remiseMontant", "20000");
        QTRY_VERIFY(ui->anyText(QStringLiteral("Économie : ") + Formats::money(15000)));
        QVERIFY(ui->anyText(QStringLiteral("→ ") + Formats::money(0)));
        grabThemes("remise-fixe");
        tap("supprimerRemise");
        QTRY_VERIFY(!sheetShown("remiseSheet"));
        QVERIFY(remise().isEmpty());
    }

    // A manager who opened the register grants without a PIN.
    void discountOpenForTheManagerAtTheRegister() {
        host->setProperty("serveurId", "s2");
        openSheet("ouvrirRemise", "remiseSheet");
        QVERIFY(shown("appliquerRemise"));
        QVERIFY(!shown("remiseKeypad"));
        tap("remiseMontantBox");
        tap("appliquerRemise"); // nothing typed: nothing applied
        QTest::qWait(100);
        QVERIFY(sheetShown("remiseSheet"));
        typeInto("remiseMontant", "2000");
        tap("appliquerRemise");
        QTRY_VERIFY(!sheetShown("remiseSheet"));
        QCOMPARE(remise(), (QVariantMap{{"estPourcentage", false}, {"valeur", 2000.0}, {"motif", "fidelite"}}));
        host->setProperty("serveurId", "");
    }

    // A fixed amount typed the French way is the amount meant: "5 000" once
    // read as nothing, so the discount could not be granted. A dot is
    // refused under the field, and nothing is applied.
    void discountReadsAFrenchAmount() {
        host->setProperty("serveurId", "s2");
        openSheet("ouvrirRemise", "remiseSheet");
        tap("remiseMontantBox");
        typeInto("remiseMontant", "5.000");
        QTRY_VERIFY(ui->anyText(QStringLiteral("Nombre entier sans point ni virgule (ex. 12 500)")));
        QVERIFY(!shown("remiseApercu"));
        tap("appliquerRemise");
        QTest::qWait(100);
        QVERIFY(sheetShown("remiseSheet"));
        ui->anyFound("remiseMontant")->setProperty("text", QString());
        typeInto("remiseMontant", "5 000");
        QTRY_VERIFY(ui->anyText(QStringLiteral("Économie : ") + Formats::money(5000)));
        QVERIFY(!ui->anyText(QStringLiteral("Nombre entier sans point ni virgule (ex. 12 500)")));
        tap("appliquerRemise");
        QTRY_VERIFY(!sheetShown("remiseSheet"));
        QCOMPARE(remise(),
                 (QVariantMap{{"estPourcentage", false}, {"valeur", 5000.0}, {"motif", "fidelite"}}));
        host->setProperty("serveurId", "");
    }

    // A remembered customer picked by search, a new one typed, then removed.
    void clientSheetPicksTypesAndRemoves() {
        await(upsertClient("Awa Koné", "0707 12 34"));
        await(upsertClient("Kouassi Jean", "0102"));
        await(upsertClient("", "0550"));
        openSheet("ouvrirClient", "clientSheet");
        QVERIFY(!shown("retirerClient"));
        QTRY_VERIFY(shown("client_2"));
        QVERIFY(!ui->anyFound("utiliserClient")->isEnabled());
        QVERIFY(ui->anyText(QStringLiteral("?")));
        grabThemes("client");
        typeInto("rechercheClient", " AWA");
        QTRY_VERIFY(!shown("client_1"));
        tap("client_0");
        QTRY_VERIFY(!sheetShown("clientSheet"));
        QCOMPARE(hostValue("clientNom").toString(), QStringLiteral("Awa Koné"));
        QCOMPARE(hostValue("clientTel").toString(), QStringLiteral("0707 12 34"));

        openSheet("ouvrirClient", "clientSheet");
        QVERIFY(shown("retirerClient"));
        typeInto("clientNom", "   ");
        QVERIFY(!ui->anyFound("utiliserClient")->isEnabled());
        typeInto("clientTel", " 0909 ");
        QTRY_VERIFY(ui->anyFound("utiliserClient")->isEnabled());
        tap("utiliserClient");
        QTRY_VERIFY(!sheetShown("clientSheet"));
        QCOMPARE(hostValue("clientNom").toString(), QString());
        QVERIFY(!hostValue("clientNom").isNull());
        QCOMPARE(hostValue("clientTel").toString(), QStringLiteral("0909"));

        // A customer without a name is still one: "Retirer" is offered.
        openSheet("ouvrirClient", "clientSheet");
        tap("retirerClient");
        QTRY_VERIFY(!sheetShown("clientSheet"));
        QVERIFY(hostValue("clientNom").isNull());
    }

    // Linked from the back end's list, marked when reopened, then unlinked;
    // a refusal is said in the sheet.
    void reservationSheetLinksAndUnlinks() {
        const QJsonObject created = server.call("POST", kReservations,
                                                QJsonObject{{"clientNom", "Awa"}, {"nomEvenement", "Gala"}}, token)
                                        .body.toObject();
        const QString label = created.value("reference").toString() + QStringLiteral(" — Awa");
        openSheet("ouvrirReservation", "reservationSheet");
        QTRY_VERIFY(shown("reservation_0"));
        QVERIFY(!shown("dissocierReservation"));
        QVERIFY(!shown("reservationLiee_0"));
        tap("reservation_0");
        QTRY_VERIFY(!sheetShown("reservationSheet"));
        QCOMPARE(hostValue("reservationId").toString(), created.value("id").toString());
        QCOMPARE(hostValue("reservationLabel").toString(), label);

        openSheet("ouvrirReservation", "reservationSheet");
        QTRY_VERIFY(shown("reservationLiee_0"));
        grabThemes("reservation");
        tap("dissocierReservation");
        QTRY_VERIFY(!sheetShown("reservationSheet"));
        QVERIFY(hostValue("reservationId").toString().isEmpty());

        // Without a kept answer, which would stand in for the refused one.
        await(Preferences::instance().remove(QStringLiteral("apicache_") + ApiClient::cacheKeyFor(kReservations, {})));
        server.script("GET", kReservations, 403, QJsonObject{{"message", "Interdit"}}, 4);
        openSheet("ouvrirReservation", "reservationSheet");
        QTRY_VERIFY(shown("reservationsErreur"));
        QVERIFY(ui->anyText(QStringLiteral("Erreur : ApiException(403): Interdit")));
        grabThemes("reservation-erreur");
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!sheetShown("reservationSheet"));
    }
};

QTEST_MAIN(PosVenteSheetsScreensTest)
#include "tst_pos_vente_sheets_screens.moc"
