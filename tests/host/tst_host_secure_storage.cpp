/*
 * Exercises the secure storage plugin through callPlugin, against the keyring on the session bus
 * when there is one. Each test works on a random key under a service name reserved for tests, and
 * cleanup deletes that key afterwards. The round trip is skipped without a keyring, while the
 * refusal test runs either way. The case with no backend needs a different bus address, so it runs
 * in a helper process.
 */
#include "plugin_call.h"
#include "plugins/secure_storage_plugin.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTest>
#include <QUuid>

namespace {

bool secretServiceRunning() {
    // The interface pointer is tested first because there may be no session bus. Only a service
    // already registered counts: asking does not start one.
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    return bus && bus->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
}

} // namespace

class TestSecureStorage : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void secretsRoundTrip();
    void missingKeyIsRefused();
    void withoutKeyringReportsNoBackend();

  private:
    QVariantMap keyArgs() const { return {{QStringLiteral("key"), m_key}}; }
    QVariantMap writeArgs(const QString &value) const {
        return {{QStringLiteral("key"), m_key}, {QStringLiteral("value"), value}};
    }

    // A service of its own so the tests never touch the application's secrets.
    const QString m_service = QStringLiteral("Zelka Ridad (tests)");
    QString m_key;
};

void TestSecureStorage::init() {
    // Runs before each test function, so a value left behind by an interrupted run can't be read
    // back by a later one.
    m_key = QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void TestSecureStorage::cleanup() {
    // Runs after a failed or skipped test too, hence the second check for a keyring. The answer is
    // ignored, since the test may already have deleted the key.
    if (secretServiceRunning()) {
        SecureStoragePlugin storage(m_service);
        callPlugin(&storage, QStringLiteral("delete"), keyArgs());
    }
}

void TestSecureStorage::secretsRoundTrip() {
    if (!secretServiceRunning())
        QSKIP("Aucun Secret Service sur le bus de session : lancer ce test sous scripts/with-keyring.sh");
    SecureStoragePlugin storage(m_service);

    const PluginAnswer absent = callPlugin(&storage, QStringLiteral("read"), keyArgs());
    QVERIFY2(absent.ok, qPrintable(absent.code));
    // An absent key is a successful answer holding an invalid QVariant, not an error.
    QVERIFY(!absent.value.isValid());

    // Both values go under the same key, so the second pass also proves that a write replaces the
    // old value. Its accents, euro sign and emoji check that text outside ASCII survives.
    for (const QString &value : {QStringLiteral("jeton-1"), QStringLiteral("mot de passe àéç € 🔑")}) {
        const PluginAnswer write = callPlugin(&storage, QStringLiteral("write"), writeArgs(value));
        QVERIFY2(write.ok, qPrintable(write.code));
        QCOMPARE(write.value, QVariant(true));
        QCOMPARE(callPlugin(&storage, QStringLiteral("read"), keyArgs()).value, QVariant(value));
    }

    // Another service never sees these secrets.
    SecureStoragePlugin otherService(m_service + QStringLiteral(" autre"));
    // The key is the same and still holds the second value, so only the service name can keep the
    // two apart.
    QVERIFY(!callPlugin(&otherService, QStringLiteral("read"), keyArgs()).value.isValid());

    QCOMPARE(callPlugin(&storage, QStringLiteral("delete"), keyArgs()).value, QVariant(true));
    QVERIFY(!callPlugin(&storage, QStringLiteral("read"), keyArgs()).value.isValid());
    // Deleting a key that is already gone still answers true.
    QCOMPARE(callPlugin(&storage, QStringLiteral("delete"), keyArgs()).value, QVariant(true));
}

void TestSecureStorage::missingKeyIsRefused() {
    SecureStoragePlugin storage(m_service);
    // There is no skip here: the missing argument must be reported as invalid_argument whether or
    // not a keyring is running.
    for (const char *method : {"read", "write", "delete"}) {
        const PluginAnswer answer = callPlugin(&storage, QString::fromLatin1(method), {});
        QCOMPARE(answer.code, QStringLiteral("invalid_argument"));
    }
}

// Runs in a child whose session bus does not exist, as on a server or a
// desktop without any keyring.
void TestSecureStorage::withoutKeyringReportsNoBackend() {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=/nonexistent/bus"));
    // D-Bus clients can use the X display to find or launch a session bus, so that route is closed
    // as well.
    environment.remove(QStringLiteral("DISPLAY"));
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral(HOST_TEST_HELPER), {QStringLiteral("secure-read"), m_service, m_key});
    QVERIFY(child.waitForFinished(deadline(60000)));
    // The helper reports the error code on its standard output, and trimming removes the line
    // ending.
    QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("no_backend"));
}

QTEST_GUILESS_MAIN(TestSecureStorage)
#include "tst_host_secure_storage.moc"
