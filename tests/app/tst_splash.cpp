#include <QTest>

#include "await.h"
#include "core/storage/preferences.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "main/splash_controller.h"

// Where the app opens, from what the device holds at start.
class SplashTest : public QObject {
    Q_OBJECT
  private slots:
    void decides_data() {
        QTest::addColumn<int>("store");     // FakeSecureStorage::Mode
        QTest::addColumn<QString>("token"); // stored access token ("-" = none)
        QTest::addColumn<QVariant>("stay"); // "stay_connected" (invalid = never written)
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("cleared");

        using M = FakeSecureStorage::Mode;
        QTest::newRow("token, stay true")
            << int(M::Normal) << "jeton" << QVariant(true) << "MainScreen" << false;
        QTest::newRow("token, stay never written")
            << int(M::Normal) << "jeton" << QVariant() << "MainScreen" << false;
        QTest::newRow("token, stay false: everything cleared")
            << int(M::Normal) << "jeton" << QVariant(false) << "LoginScreen" << true;
        QTest::newRow("empty token: nothing cleared")
            << int(M::Normal) << "" << QVariant(false) << "LoginScreen" << false;
        QTest::newRow("no token") << int(M::Normal) << "-" << QVariant(true) << "LoginScreen" << false;
        QTest::newRow("store never answers: given up on")
            << int(M::Never) << "jeton" << QVariant(false) << "LoginScreen" << false;
        QTest::newRow("store fails") << int(M::Failing) << "jeton" << QVariant(true) << "LoginScreen"
                                     << false;
    }

    void decides() {
        QFETCH(int, store);
        QFETCH(QString, token);
        QFETCH(QVariant, stay);
        QFETCH(QString, screen);
        QFETCH(bool, cleared);

        Preferences::instance().setAccount(QString());
        FakePreferences *prefs = FakePreferences::install();
        prefs->seed(QStringLiteral("apicache_/auth/me"), QStringLiteral("{}"));
        if (stay.isValid())
            prefs->seed(QStringLiteral("stay_connected"), stay);
        FakeSecureStorage *secrets = FakeSecureStorage::install(FakeSecureStorage::Mode(store));
        if (token != QLatin1String("-"))
            secrets->values.insert(QStringLiteral("access_token"), token);

        SplashController splash;
        splash.setProperty("waitMs", 0);
        splash.setProperty("tokenTimeoutMs", 300);
        QCOMPARE(await(splash.checkSession()), screen);
        QCOMPARE(!prefs->stored().contains(QStringLiteral("apicache_/auth/me")), cleared);
        QCOMPARE(secrets->values.isEmpty(), cleared || token == QLatin1String("-"));
        // The user's own choice survives the clearing.
        QCOMPARE(prefs->stored(QStringLiteral("stay_connected")), stay);
    }
};

QTEST_GUILESS_MAIN(SplashTest)
#include "tst_splash.moc"
