#include <QJsonArray>
#include <QJsonObject>
#include <QQuickView>
#include <QTest>

#include "core/navigation/navigator.h"
#include "core/theme/app_colors.h"
#include "fake_plugins.h"
#include "features/reservations/data/reservation_form.h"
#include "screen_driver.h"
#include "test_server.h"

// The reservation screens driven like a user would, against the local back
// end: the list's empty and error states, the form's checks, a creation
// opened in its detail with a status change and a payment, the calendar;
// each looked at as PNGs at two widths in both themes.
class ReservationsScreensTest : public QObject {
    Q_OBJECT
    TestServer server;
    std::unique_ptr<QQuickView> view;
    std::unique_ptr<ScreenDriver> ui;
    QString token;

    void shoot(const QString &name) { ui->grabWidthsAndThemes(QStringLiteral("reservations"), name); }

    QString pillText(const QString &objectName) {
        QQuickItem *pill = ui->item(objectName);
        return pill ? pill->property("text").toString() : QString();
    }

  private slots:
    void initTestCase() {
        QVERIFY2(server.start(), "the local back end did not start");
        token = signInFreshOwner(server, QStringLiteral("reservations")).access;
        const auto espace = server.call("POST", "/vovad/espaces",
                                        QJsonObject{{"canal", "app"}, {"nom", "Salle Ivoire"},
                                                    {"type", "salle_mariage"}, {"commune", "Cocody"},
                                                    {"adresse", "Rue 12"}, {"capaciteMax", 300}},
                                        token);
        QCOMPARE(espace.status, 201);
        QString error;
        view = ScreenDriver::startApp(QSize(1280, 800), &error);
        QVERIFY2(view, qPrintable(error));
        ui = std::make_unique<ScreenDriver>(view.get());
        QTRY_VERIFY_WITH_TIMEOUT(ui->isShown(QStringLiteral("mainScreen")), 10000);
    }

    void cleanupTestCase() { AppColors::setIsDark(true); }

    void emptyListAndItsErrorView() {
        ui->click(QStringLiteral("side_Réservations"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationsScreen")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationsEmpty")));
        QVERIFY(ui->showsText(QStringLiteral("Aucune réservation")));
        QVERIFY(ui->showsText(QStringLiteral("Créez votre première réservation pour commencer à gérer vos événements.")));
        shoot(QStringLiteral("list-empty"));

        // A refusal shows the error view at once, without the reason.
        server.script("GET", "/vovad/reservations", 403, QJsonObject{{"message", "Interdit"}}, 1);
        ui->click(QStringLiteral("filter_ANNULE"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationsError")));
        QVERIFY(ui->showsText(QStringLiteral("Erreur de chargement")));
        QVERIFY(!ui->showsText(QStringLiteral("Interdit")));
        shoot(QStringLiteral("list-error"));
        ui->click(QStringLiteral("retryButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationsEmpty")));
        ui->click(QStringLiteral("filter_all"));
    }

    void formChecksThenCreatesAndTheDetailOpens() {
        ui->click(QStringLiteral("reservationsAddButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationFormScreen")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("createReservationButton")));
        ui->click(QStringLiteral("createReservationButton"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Sélectionnez un espace")));
        QVERIFY(ui->showsText(QStringLiteral("Sélectionnez un type")));
        QVERIFY(ui->showsText(QStringLiteral("Champ requis")));
        QVERIFY(ui->showsText(QStringLiteral("Requis")));
        shoot(QStringLiteral("form-checks"));

        ui->item(QStringLiteral("espaceField"))->setProperty("currentIndex", 0);
        ui->item(QStringLiteral("typeField"))->setProperty("currentIndex", 0);
        ui->type(QStringLiteral("clientNomField"), QStringLiteral("Awa Koné"));
        ui->type(QStringLiteral("telephoneField"), QStringLiteral("07a07")); // letters do not go in
        QCOMPARE(ui->item(QStringLiteral("telephoneField"))->property("text").toString(), QStringLiteral("0707"));
        ui->type(QStringLiteral("nomEvenementField"), QStringLiteral("Mariage Koné"));
        ui->type(QStringLiteral("invitesField"), QStringLiteral("150"));
        ui->type(QStringLiteral("totalField"), QStringLiteral("350000"));
        ui->click(QStringLiteral("createReservationButton"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Veuillez sélectionner les dates de début et de fin.")));
        // Tonight at 23:00; the end follows eight hours later.
        auto *form = view->rootObject()->findChild<ReservationForm *>();
        QVERIFY(form);
        form->setStart(QDateTime(QDate::currentDate(), QTime(12, 0)), 23, 0);
        QTRY_VERIFY(!ui->showsText(QStringLiteral("Sélectionner")));
        shoot(QStringLiteral("form-filled"));
        ui->click(QStringLiteral("createReservationButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationsScreen")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationCard_0")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Mariage Koné")));
        QVERIFY(ui->showsText(QStringLiteral("150 inv.")));
        shoot(QStringLiteral("list"));

        ui->click(QStringLiteral("reservationCard_0"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationDetailScreen")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Reste à payer")));
        QVERIFY(ui->showsText(QStringLiteral("Awa Koné")));
        QVERIFY(ui->showsText(QStringLiteral("150 personnes")));
        QCOMPARE(pillText(QStringLiteral("headerStatut")), QStringLiteral("Option"));
        shoot(QStringLiteral("detail-infos"));

        ui->click(QStringLiteral("statut_CONFIRME"));
        QTRY_COMPARE(pillText(QStringLiteral("headerStatut")), QStringLiteral("Confirmé"));
        QVERIFY(ui->isShown(QStringLiteral("statut_OPTION")));
        QVERIFY(!ui->item(QStringLiteral("statut_CONFIRME")));

        ui->click(QStringLiteral("tab_Paiements"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Aucun paiement enregistré")));
        ui->type(QStringLiteral("paiementLibelle"), QStringLiteral("Acompte"));
        ui->type(QStringLiteral("paiementMontant"), QStringLiteral("100000"));
        ui->click(QStringLiteral("paiementSave"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("paiement_0")));
        QVERIFY(ui->showsText(QStringLiteral("Acompte")));
        QCOMPARE(ui->item(QStringLiteral("paiementLibelle"))->property("text").toString(), QString());
        QCOMPARE(server.call("GET", "/vovad/finance/transactions", {}, token).body.toArray().size(), 1);
        shoot(QStringLiteral("detail-paiements"));

        ui->click(QStringLiteral("tab_Personnel"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Bientôt disponible")));
        shoot(QStringLiteral("detail-personnel"));

        ui->click(QStringLiteral("backButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationsScreen")));
        // The list reloads as the detail closes: the card says it is confirmed.
        QTRY_COMPARE(pillText(QStringLiteral("cardStatut")), QStringLiteral("Confirmé"));
    }

    void calendarShowsTodaysReservation() {
        ui->click(QStringLiteral("reservationsCalendarButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("calendrierScreen")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("dayCard_0")));
        QVERIFY(ui->showsText(QStringLiteral("1 événement")));
        QVERIFY(ui->showsText(QStringLiteral("Confirmée")));
        QVERIFY(ui->showsText(QStringLiteral("Tous les espaces")));
        shoot(QStringLiteral("calendar"));
        ui->click(QStringLiteral("calendarFormat"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Mois")));
        shoot(QStringLiteral("calendar-two-weeks"));
        ui->click(QStringLiteral("dayCard_0"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationDetailScreen")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Mariage Koné")));
        ui->click(QStringLiteral("backButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("calendrierScreen")));
        QTRY_VERIFY(!ui->item(QStringLiteral("reservationDetailScreen")));
        ui->click(QStringLiteral("backButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("reservationsScreen")));
    }
};

QTEST_MAIN(ReservationsScreensTest)
#include "tst_reservations_screens.moc"
