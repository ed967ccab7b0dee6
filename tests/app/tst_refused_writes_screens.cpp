// The writes the back end refused, as the user meets them: the pending-sync
// bar says so, its part opens their screen, where each is corrected and
// sent again or discarded after a question.
#include <QJsonObject>
#include <QQuickItem>
#include <QTest>

#include "await.h"
#include "core/offline/offline_queue.h"
#include "core/navigation/navigator.h"
#include "core/offline/refused_writes.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences.h"
#include "fake_plugins.h"
#include "screen_test.h"

namespace {
const QString kReservations = QStringLiteral("/vovad/reservations");
const QString kBar = QStringLiteral("1 envoi(s) refusé(s) par le serveur — appuyez pour corriger");
const QString kReason = QStringLiteral("« clientNom » : 200 caractères au plus");
} // namespace

class RefusedWritesScreensTest : public ScreenTest {
    Q_OBJECT
  public:
    RefusedWritesScreensTest() : ScreenTest(QStringLiteral("refus")) {}

  private:
    OfflineQueue *queue() const { return ProviderContainer::current()->notifier<OfflineQueue>(); }

    // A reservation made offline, refused once the device is back online.
    void refusedReservation(const QString &client) {
        network->setTypes({QStringLiteral("none")});
        await(queue()->sendOrQueue(kReservations, {{"clientNom", client}}, QStringLiteral("reservation"),
                                   QStringLiteral("Réservation ") + client));
        server.script("POST", kReservations, 400,
                      QJsonObject{{"error", QJsonObject{{"code", "VALIDATION_ERROR"}, {"message", kReason}}}});
        network->setTypes({QStringLiteral("wifi")}); // the main screen replays by itself
        QTRY_COMPARE(queue()->refusedCount(), 1);
    }

  private slots:
    void initTestCase() { QVERIFY2(startSignedIn(), qPrintable(failure)); }
    void init() { QVERIFY2(backTo(QStringLiteral("mainScreen")), qPrintable(failure)); }

    void aRefusedWriteIsCorrectedFromTheBar() {
        refusedReservation(QStringLiteral("Adjoua"));
        QTRY_VERIFY(ui->showsText(kBar));
        ui->grab(QStringLiteral("bar"));
        // In a narrow window the bar says it in short, within its width.
        view->resize(400, 800);
        QTRY_VERIFY(ui->showsText(QStringLiteral("1 envoi(s) refusé(s) — corriger")));
        QQuickItem *bar = ui->anyItem(QStringLiteral("pendingSyncBar"));
        QQuickItem *said = ui->anyItem(QStringLiteral("refusedSyncText"));
        QVERIFY(bar && said);
        QTRY_VERIFY(bar->width() <= 400);
        const QRectF saidRect = said->mapRectToItem(bar, QRectF(0, 0, said->width(), said->height()));
        QVERIFY2(saidRect.left() >= 0 && saidRect.right() <= bar->width(),
                 qPrintable(QStringLiteral("%1 to %2 in %3").arg(saidRect.left()).arg(saidRect.right()).arg(bar->width())));
        QVERIFY(said->implicitWidth() <= said->width());
        ui->grab(QStringLiteral("bar-400"));
        view->resize(1280, 800);
        QTRY_VERIFY(ui->showsText(kBar));
        ui->click(QStringLiteral("refusedSyncArea"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("refusedWritesScreen")));
        QTRY_VERIFY(ui->showsText(kReason));
        QVERIFY(ui->showsText(QStringLiteral("Réservation Adjoua")));
        grabThemes(QStringLiteral("screen"));

        ui->click(QStringLiteral("refusedCorrect_0"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("refusedField_clientNom")));
        QVERIFY(ui->anyText(QStringLiteral("Signalé par le serveur")));
        grabThemes(QStringLiteral("sheet"));
        setField(QStringLiteral("refusedField_clientNom"), QStringLiteral("Adjoua Koné"));
        ui->tap(QStringLiteral("sheetPrimaryButton"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Envoyé ✓")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("refusedWritesEmpty")));
        QCOMPARE(server.lastBody("POST", kReservations).value("clientNom").toString(),
                 QStringLiteral("Adjoua Koné"));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("pendingSyncBar")));
    }

    // The sign-out says what was refused, and why, and opens it.
    void theSignOutShowsWhatWasRefused() {
        refusedReservation(QStringLiteral("Kouassi"));
        Navigator::instance()->push(QStringLiteral("ProfileScreen"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("profileScreen")));
        ui->click(QStringLiteral("signOutButton"));
        // A popup, not an item of the screen: found as an object.
        const QObject *dialog = ui->found(QStringLiteral("profileScreen"))->findChild<QObject *>(
            QStringLiteral("signOutDialog"));
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QTRY_VERIFY(ui->anyText(QStringLiteral("– Réservation Kouassi — ") + kReason));
        QVERIFY(ui->anyText(QStringLiteral(
            "1 envoi refusé par le serveur, gardé pour votre compte : à corriger ou supprimer")));
        // Nothing else to send: only the way to what was refused is offered.
        const QQuickItem *send = ui->anyItem(QStringLiteral("sendFirstButton"));
        QVERIFY(!send || !send->isVisible());
        ui->grabWidthsAndThemes(QStringLiteral("refus"), QStringLiteral("sign-out"));
        ui->tap(QStringLiteral("seeRefusedButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("refusedWritesScreen")));
        QTRY_VERIFY(ui->showsText(kReason));
        QVERIFY(!Preferences::instance().account().isEmpty()); // still signed in
        QTRY_VERIFY(ui->isShown(QStringLiteral("refusedDiscard_0")));
        ui->click(QStringLiteral("refusedDiscard_0"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Supprimer cet envoi ?")));
        ui->tap(QStringLiteral("confirmButton"));
        QTRY_COMPARE(queue()->refusedCount(), 0);
    }

    void discardingAsksFirst() {
        refusedReservation(QStringLiteral("Yao"));
        QTRY_VERIFY(ui->showsText(kBar));
        ui->click(QStringLiteral("refusedSyncArea"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("refusedDiscard_0")));
        ui->click(QStringLiteral("refusedDiscard_0"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Supprimer cet envoi ?")));
        grabThemes(QStringLiteral("discard"));
        // "Annuler" keeps it.
        ui->tap(QStringLiteral("cancelButton"));
        QTRY_VERIFY(!ui->anyText(QStringLiteral("Supprimer cet envoi ?")));
        QCOMPARE(queue()->refusedCount(), 1);
        ui->click(QStringLiteral("refusedDiscard_0"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Supprimer cet envoi ?")));
        ui->tap(QStringLiteral("confirmButton"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Envoi supprimé : il ne partira pas.")));
        QTRY_COMPARE(queue()->refusedCount(), 0);
        QTRY_VERIFY(ui->isShown(QStringLiteral("refusedWritesEmpty")));
    }
    // Where the user looks for the reservation: the list says it was
    // refused (it no longer waits for the network), and a tap opens it to
    // be corrected.
    void theReservationsListSaysItWasRefused() {
        refusedReservation(QStringLiteral("Aya"));
        Navigator::instance()->push(QStringLiteral("ReservationsScreen"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationCard_0")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Refusée — à corriger")));
        QVERIFY(!ui->showsText(QStringLiteral("À synchroniser")));
        grabThemes(QStringLiteral("reservations"));
        ui->click(QStringLiteral("reservationCard_0"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("refusedWritesScreen")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Réservation Aya")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("refusedDiscard_0")));
        ui->click(QStringLiteral("refusedDiscard_0"));
        QTRY_VERIFY(ui->anyText(QStringLiteral("Supprimer cet envoi ?")));
        ui->tap(QStringLiteral("confirmButton"));
        QTRY_COMPARE(queue()->refusedCount(), 0);
    }
};

QTEST_MAIN(RefusedWritesScreensTest)
#include "tst_refused_writes_screens.moc"
