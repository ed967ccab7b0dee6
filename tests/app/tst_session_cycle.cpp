#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickView>
#include <QTest>

#include "await.h"
#include "core/api/api_client.h"
#include "core/navigation/navigator.h"
#include "fake_plugins.h"
#include "features/pos/data/pos_records.h"
#include "screen_test.h"
#include "test_server.h"

namespace {}

// One run of the program in which a user signs out and in again, several
// times, with screens open each time: nothing the last session built may be
// freed under the QML engine, which still walks over it when it collects.
class SessionCycleTest : public ScreenTest {
    Q_OBJECT
  public:
    SessionCycleTest() : ScreenTest(QStringLiteral("cycle")) {}

  private:
    QString reservationId;

    int depth() const { return ui->found(QStringLiteral("navigator"))->property("depth").toInt(); }
    bool settled() const { return !ui->found(QStringLiteral("navigator"))->property("busy").toBool(); }

    void push(const QString &screen, const QVariantMap &properties, const QString &shown) {
        QTRY_VERIFY(settled());
        Navigator::instance()->push(screen, properties);
        QTRY_VERIFY_WITH_TIMEOUT(ui->isShown(shown), 10000);
        QTRY_VERIFY(settled());
    }

    // What the collector finds is what the last screens left behind.
    void collect() {
        view->engine()->collectGarbage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(50);
        view->engine()->collectGarbage();
    }

    void signIn() {
        QTRY_VERIFY_WITH_TIMEOUT(ui->isShown(QStringLiteral("loginScreen")), 10000);
        QTRY_VERIFY(settled());
        ui->type(QStringLiteral("loginField"), ownerEmail);
        ui->type(QStringLiteral("passwordField"), kPassword);
        ui->click(QStringLiteral("signInButton"));
        QTRY_VERIFY_WITH_TIMEOUT(ui->isShown(QStringLiteral("dashboardScreen")), 10000);
    }

    // What a user has open when leaving: a register with a sheet up, a
    // reservation, the profile.
    void openScreens() {
        const QVariantMap caisse = defaultCaisse(QDateTime::currentDateTime()).toJson().toVariantMap();
        push(QStringLiteral("PosScreen"),
             {{"caisse", caisse}, {"serveur", QVariant()}, {"title", "Caisse principale"}},
             QStringLiteral("posScreen"));
        push(QStringLiteral("ReservationDetailScreen"), {{"reservationId", reservationId}},
             QStringLiteral("reservationDetailScreen"));
        QTRY_VERIFY_WITH_TIMEOUT(ui->showsText(QStringLiteral("Mariage Koné")), 10000);
        push(QStringLiteral("ProfileScreen"), {}, QStringLiteral("profileScreen"));
        collect();
    }

    // The way a user leaves: the profile's button, then its dialog.
    void signOut() {
        ui->click(QStringLiteral("signOutButton"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("confirmButton")));
        ui->tap(QStringLiteral("confirmButton"));
        QTRY_VERIFY_WITH_TIMEOUT(ui->isShown(QStringLiteral("loginScreen")), 10000);
        QTRY_COMPARE(depth(), 1);
        collect();
    }

    // A register with its customer sheet up when the back end refuses to
    // renew the session: the app ends it and goes back to the sign-in.
    void endByRefusedRenewal() {
        const QVariantMap caisse = defaultCaisse(QDateTime::currentDateTime()).toJson().toVariantMap();
        push(QStringLiteral("PosScreen"), {{"caisse", caisse}, {"serveur", QVariant()}, {"title", "Caisse"}},
             QStringLiteral("posScreen"));
        QMetaObject::invokeMethod(ui->item(QStringLiteral("posScreen")), "ouvrirClient");
        QTRY_VERIFY(ui->anyItem(QStringLiteral("clientNom")));
        server.expireAccessTokens();
        server.script("POST", "/auth/refresh", 401, QJsonObject{{"message", "Session invalide"}});
        ApiClient api;
        QVERIFY_THROWS_EXCEPTION(ApiException, await(api.get(QStringLiteral("/auth/me"))));
        QTRY_VERIFY_WITH_TIMEOUT(ui->isShown(QStringLiteral("loginScreen")), 10000);
        QTRY_COMPARE(depth(), 1);
        collect();
    }

  private slots:
    void initTestCase() {
        QVERIFY2(startServer(), qPrintable(failure));
        QVERIFY2(registerOwner(), qPrintable(failure));
        reservationId = server.call("POST", "/vovad/reservations", {{"nomEvenement", "Mariage Koné"}}, token)
                            .body.toObject()
                            .value("id")
                            .toString();
        QVERIFY(!reservationId.isEmpty());
        keepOwnerSignedIn();
        QVERIFY2(openApp(QStringLiteral("dashboardScreen")), qPrintable(failure));
    }

    void signOutAndInAgainWithScreensOpen() {
        for (int round = 0; round < 3; ++round) {
            openScreens();
            signOut();
            signIn();
            // The dashboard's first load is where the last session's
            // leftovers were met: let it end, and the collector run after it.
            QTRY_VERIFY_WITH_TIMEOUT(ui->isShown(QStringLiteral("dashboardWelcome")), 10000);
            collect();
        }
        endByRefusedRenewal();
        signIn();
        QTRY_VERIFY_WITH_TIMEOUT(ui->isShown(QStringLiteral("dashboardWelcome")), 10000);
        collect();
    }

    // The engine is torn down with everything the sessions left.
    void cleanupTestCase() {
        ui.reset();
        view.reset();
    }
};

QTEST_MAIN(SessionCycleTest)
#include "tst_session_cycle.moc"
