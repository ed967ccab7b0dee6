#include <QElapsedTimer>
#include <QTest>

#include "await.h"
#include "core/api/token_storage.h"
#include "core/session/session.h"
#include "core/storage/preferences.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "main/splash_controller.h"

// Where the app opens, from what the device holds at start.
class SplashTest : public QObject {
    Q_OBJECT
  private slots:
    void decides_data() {
        QTest::addColumn<int>("store");       // FakeSecureStorage::Mode
        QTest::addColumn<QString>("token");   // stored access token ("-" = none)
        QTest::addColumn<QVariant>("stay");   // "stay_connected" (invalid = never written)
        QTest::addColumn<QString>("account"); // the stored session's account
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("cleared");    // the whole session, cached answers included
        QTest::addColumn<bool>("tokensLeft");

        using M = FakeSecureStorage::Mode;
        const QString a = QStringLiteral("compte-1");
        QTest::newRow("token, stay true")
            << int(M::Normal) << "jeton" << QVariant(true) << a << "MainScreen" << false << true;
        QTest::newRow("token, stay never written")
            << int(M::Normal) << "jeton" << QVariant() << a << "MainScreen" << false << true;
        QTest::newRow("token, stay false: everything cleared")
            << int(M::Normal) << "jeton" << QVariant(false) << a << "LoginScreen" << true << false;
        QTest::newRow("empty token: nothing cleared")
            << int(M::Normal) << "" << QVariant(false) << a << "LoginScreen" << false << true;
        QTest::newRow("no token") << int(M::Normal) << "-" << QVariant(true) << a << "LoginScreen" << false
                                  << false;
        QTest::newRow("store never answers: given up on")
            << int(M::Never) << "jeton" << QVariant(false) << a << "LoginScreen" << false << true;
        QTest::newRow("store fails") << int(M::Failing) << "jeton" << QVariant(true) << a << "LoginScreen"
                                     << false << true;
        // A session is never run outside its account: its tokens go, the
        // records stay where they are.
        QTest::newRow("token without its account")
            << int(M::Normal) << "jeton" << QVariant(true) << "" << "LoginScreen" << false << false;
    }

    void decides() {
        QFETCH(int, store);
        QFETCH(QString, token);
        QFETCH(QVariant, stay);
        QFETCH(QString, account);
        QFETCH(QString, screen);
        QFETCH(bool, cleared);
        QFETCH(bool, tokensLeft);

        Preferences::instance().setAccount(account);
        const QString cacheKey = Preferences::instance().storageKey(QStringLiteral("apicache_/auth/me"));
        FakePreferences *prefs = FakePreferences::install();
        prefs->seed(cacheKey, QStringLiteral("{}"));
        if (stay.isValid())
            prefs->seed(QStringLiteral("stay_connected"), stay);
        FakeSecureStorage *secrets = FakeSecureStorage::install(FakeSecureStorage::Mode(store));
        if (token != QLatin1String("-"))
            secrets->values.insert(QStringLiteral("access_token"), token);

        SplashController splash;
        splash.setProperty("waitMs", 0);
        splash.setProperty("tokenTimeoutMs", 300);
        QCOMPARE(await(splash.checkSession()), screen);
        QCOMPARE(!prefs->stored().contains(cacheKey), cleared);
        QCOMPARE(!secrets->values.isEmpty(), tokensLeft);
        // The user's own choice survives the clearing.
        QCOMPARE(prefs->stored(QStringLiteral("stay_connected")), stay);
    }

    // As the app starts: no session account stored means nobody is signed
    // in, whatever the secure store still holds; the store is not opened
    // (nor its service started) for a start that ends on the sign-in screen.
    void withoutAnAccountTheSecureStoreIsNeverOpened() {
        Preferences::instance().setAccount(QStringLiteral("compte-precedent"));
        FakePreferences::install();
        FakeSecureStorage *secrets = FakeSecureStorage::install();
        secrets->values.insert(QStringLiteral("access_token"), QStringLiteral("jeton-orphelin"));
        await(Session::restore());
        QVERIFY(!Session::hasAccount());

        SplashController splash;
        splash.setProperty("waitMs", 0);
        QCOMPARE(await(splash.checkSession()), QStringLiteral("LoginScreen"));
        QCOMPARE(await(TokenStorage::getAccess()), std::nullopt);
        QCOMPARE(secrets->calls, 0);
    }

    void theMonogramShowsAtLeast800Ms() {
        Preferences::instance().setAccount(QStringLiteral("compte-1"));
        FakePreferences::install();
        FakeSecureStorage *secrets = FakeSecureStorage::install();
        secrets->values.insert(QStringLiteral("access_token"), QStringLiteral("jeton"));
        SplashController splash; // its own wait, not a test's
        QElapsedTimer shown;
        shown.start();
        QCOMPARE(await(splash.checkSession()), QStringLiteral("MainScreen"));
        // A lower bound only (timers may fire up to 5 % early): a slow machine
        // cannot make it fail, a missing wait does.
        QVERIFY2(shown.elapsed() >= 760, qPrintable(QString::number(shown.elapsed())));
    }
};

QTEST_GUILESS_MAIN(SplashTest)
#include "tst_splash.moc"
