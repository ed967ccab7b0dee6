// The NetworkManager watch and the connectivity channel against a stand-in
// NetworkManager on the session bus (the private one scripts/with-keyring.sh
// starts), so the machine's own network service is never involved.
#include "plugin_call.h"
#include "plugins/bus_presence.h"
#include "plugins/connectivity_plugin.h"
#include "plugins/network_manager_watch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/NetworkManager");
// Used both as the interface name in the announcements and as the bus name that startFake() takes.
const QString kInterface = QStringLiteral("org.freedesktop.NetworkManager");
// Qt's local name for the fake's connection, by which announce() and stopFake() find it again. It
// is not a name on the bus.
const QString kFakeConnection = QStringLiteral("fake-network-manager");

const QString kWireless = QStringLiteral("802-11-wireless");
const QString kWired = QStringLiteral("802-3-ethernet");
constexpr uint kConnectivityNone = 1;
constexpr uint kConnectivityFull = 4;
constexpr uint kStateDisconnected = 20;
constexpr uint kStateConnectedGlobal = 70;

// Exposes NetworkManager's properties the way it does; QtDBus provides the
// Properties interface (Get, GetAll) but not its change signal.
class FakeNetworkManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager")
    Q_PROPERTY(uint Connectivity MEMBER connectivity)
    Q_PROPERTY(uint State MEMBER state)
    Q_PROPERTY(QString PrimaryConnectionType MEMBER primaryConnectionType)

  public:
    // Public, so that a test can set the starting values before a watch reads them, without
    // announcing anything.
    uint connectivity = kConnectivityFull;
    uint state = kStateConnectedGlobal;
    QString primaryConnectionType = kWireless;

    // Takes the new values and announces them, as NetworkManager does.
    void announce(const QVariantMap &changed, const QString &interface = kInterface) {
        // A change meant for another interface is sent but not stored, as it does not concern this
        // object. A name that is not declared above, such as WirelessEnabled, only becomes a
        // dynamic property.
        if (interface == kInterface)
            for (auto it = changed.cbegin(); it != changed.cend(); ++it)
                setProperty(it.key().toLatin1(), it.value());
        QDBusMessage signal = QDBusMessage::createSignal(
            kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
        // The signal carries the interface, the new values and the names of properties whose value
        // is not given; that last list is empty because the values are all included.
        signal << interface << changed << QStringList{};
        QVERIFY(QDBusConnection(kFakeConnection).send(signal));
    }
};

// The three values go out in one announcement, so that losing the network counts as a single
// change for the watch.
QVariantMap disconnected() {
    return {{QStringLiteral("State"), kStateDisconnected},
            {QStringLiteral("Connectivity"), kConnectivityNone},
            {QStringLiteral("PrimaryConnectionType"), QString()}};
}

} // namespace

// Each test starts the fake it needs. cleanup() runs after every test and every table row, failed
// ones included, so the next one finds the name and the connection free.
class TestNetworkManagerWatch : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanup();

    void readsTheServicesProperties();
    void followsAnnouncedChanges();
    void withoutTheServiceItIsUnavailable_data();
    void withoutTheServiceItIsUnavailable();
    void followsTheServiceLeavingAndComingBack();
    void channelAnswersWithWhatNetworkManagerSays();
    void busIsFoundByAddressOrSocket_data();
    void busIsFoundByAddressOrSocket();
    void channelAnswersWithoutAnyBus();

  private:
    // The service lives on a connection of its own, as another program would.
    void startFake(bool withObject = true, const QString &primaryConnectionType = kWireless);
    void stopFake();

    // Owned here, while the bus connection only holds a plain pointer to it. Null when no fake
    // runs, or when it was started without an object.
    std::unique_ptr<FakeNetworkManager> m_fake;
};

void TestNetworkManagerWatch::initTestCase() {
    // Skipping here skips all the tests of the class.
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("Pas de bus de session (lancer avec scripts/with-keyring.sh)");
}

void TestNetworkManagerWatch::cleanup() {
    stopFake();
}

void TestNetworkManagerWatch::startFake(bool withObject, const QString &primaryConnectionType) {
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kFakeConnection);
    QVERIFY(bus.isConnected());
    // Without the object the name has an owner, but a request for the properties is answered with
    // an error.
    if (withObject) {
        m_fake = std::make_unique<FakeNetworkManager>();
        m_fake->primaryConnectionType = primaryConnectionType;
        QVERIFY(bus.registerObject(kPath, m_fake.get(), QDBusConnection::ExportAllProperties));
    }
    // The name is taken last, so that a watch reacting to its arrival already finds the properties
    // to read.
    QVERIFY(bus.registerService(kInterface));
}

void TestNetworkManagerWatch::stopFake() {
    // cleanup() also comes here when no fake was started or when the test has stopped it already;
    // the connection is then not connected and there is nothing to withdraw. The variable ends
    // with this block, so it does not keep the connection open when it is closed below.
    if (QDBusConnection bus(kFakeConnection); bus.isConnected()) {
        bus.unregisterService(kInterface);
        bus.unregisterObject(kPath);
    }
    // Only now that the object is off the bus can it be destroyed.
    m_fake.reset();
    QDBusConnection::disconnectFromBus(kFakeConnection);
}

void TestNetworkManagerWatch::readsTheServicesProperties() {
    // gsm, 3 and 60 all differ from the fake's defaults, so the values checked below must have
    // been read from this object.
    startFake(true, QStringLiteral("gsm"));
    m_fake->connectivity = 3;
    m_fake->state = 60;
    NetworkManagerWatch watch(QDBusConnection::sessionBus());
    QSignalSpy changed(&watch, &NetworkManagerWatch::changed);
    // The properties are not there yet when the constructor returns; the answer comes in through
    // the event loop.
    QVERIFY(!watch.hasAnswered());

    QTRY_VERIFY(watch.hasAnswered());
    QVERIFY(watch.isAvailable());
    QCOMPARE(watch.state().connectivity, 3u);
    QCOMPARE(watch.state().state, 60u);
    QCOMPARE(watch.state().primaryConnectionType, QStringLiteral("gsm"));
    // The first answer counts as a change, and its three values together as one.
    QCOMPARE(changed.count(), 1);
}

// The bus keeps one sender's messages in order: once the last announcement
// has been taken in, the ones before it have been too.
void TestNetworkManagerWatch::followsAnnouncedChanges() {
    startFake();
    NetworkManagerWatch watch(QDBusConnection::sessionBus());
    // Waiting before the spy is created keeps the first answer out of its count.
    QTRY_VERIFY(watch.isAvailable());
    QSignalSpy changed(&watch, &NetworkManagerWatch::changed);

    // None of these three announcements may count as a change: the first names a property that is
    // not followed, the second repeats the current value 4, and the third belongs to another
    // interface. Only disconnected() is left, hence the count of 1 below.
    m_fake->announce({{QStringLiteral("WirelessEnabled"), true}});
    m_fake->announce({{QStringLiteral("Connectivity"), kConnectivityFull}});
    m_fake->announce({{QStringLiteral("State"), kStateDisconnected}},
                     QStringLiteral("org.freedesktop.NetworkManager.Other"));
    m_fake->announce(disconnected());
    QTRY_COMPARE(watch.state().state, kStateDisconnected);
    QCOMPARE(watch.state().connectivity, kConnectivityNone);
    QCOMPARE(watch.state().primaryConnectionType, QString());
    QCOMPARE(changed.count(), 1);

    m_fake->announce({{QStringLiteral("PrimaryConnectionType"), kWired}});
    QTRY_COMPARE(watch.state().primaryConnectionType, kWired);
    // An announcement that names one property leaves the others as they were.
    QCOMPARE(watch.state().state, kStateDisconnected);
    QCOMPARE(changed.count(), 2);
}

void TestNetworkManagerWatch::withoutTheServiceItIsUnavailable_data() {
    // Chooses the connection the watch gets: empty for the session bus, "-" for a connection
    // without a name, anything else for a connection of that name, which has not been opened.
    QTest::addColumn<QString>("bus");
    QTest::addColumn<bool>("nameOwned");
    QTest::newRow("name not owned") << QString() << false;
    QTest::newRow("name owned, nothing at the path") << QString() << true;
    QTest::newRow("bus not connected") << QStringLiteral("aucun") << false;
    QTest::newRow("no bus on the machine") << QStringLiteral("-") << false;
}

void TestNetworkManagerWatch::withoutTheServiceItIsUnavailable() {
    QFETCH(QString, bus);
    QFETCH(bool, nameOwned);
    if (nameOwned)
        startFake(false);
    // "-": what systemBusIfPresent gives on a machine without a bus.
    NetworkManagerWatch watch(bus.isEmpty()                ? QDBusConnection::sessionBus()
                              : bus == QStringLiteral("-") ? QDBusConnection(QString())
                                                           : QDBusConnection(bus));
    // hasAnswered() must become true in these cases too: it says that the question is settled, not
    // that the service exists. A caller waiting for it would otherwise wait for nothing.
    QTRY_VERIFY(watch.hasAnswered());
    QVERIFY(!watch.isAvailable());
}

void TestNetworkManagerWatch::followsTheServiceLeavingAndComingBack() {
    startFake();
    NetworkManagerWatch watch(QDBusConnection::sessionBus());
    QTRY_VERIFY(watch.isAvailable());
    QSignalSpy changed(&watch, &NetworkManagerWatch::changed);

    stopFake();
    QTRY_VERIFY(!watch.isAvailable());
    QCOMPARE(changed.count(), 1);

    // A new connection, and so a new owner of the name. The type is wired this time, so a value
    // kept from before the stop would show.
    startFake(true, kWired);
    QTRY_VERIFY(watch.isAvailable());
    QCOMPARE(watch.state().primaryConnectionType, kWired);
    QCOMPARE(changed.count(), 2);

    // Changes are followed from the new owner of the name.
    m_fake->announce(disconnected());
    QTRY_COMPARE(watch.state().state, kStateDisconnected);
    QCOMPARE(changed.count(), 3);
}

// The first check waits for NetworkManager's answer, and an event goes out
// only when the list of types changes.
void TestNetworkManagerWatch::channelAnswersWithWhatNetworkManagerSays() {
    // The defaults are connectivity 4, state 70 and a wireless connection: online over WiFi, hence
    // "wifi" below.
    startFake();
    // The plug-in takes a function that opens its bus, which is how the fake's bus replaces the
    // machine's own.
    ConnectivityPlugin connectivity([] { return QDBusConnection::sessionBus(); });
    QSignalSpy events(&connectivity, &PluginBase::event);
    RecordingReply first;
    connectivity.handle(QStringLiteral("check"), {}, &first);
    QTRY_VERIFY(first.answer.answered);
    QCOMPARE(first.answer.value.toStringList(), QStringList{QStringLiteral("wifi")});

    // Connectivity 1 and state 20 give Disconnected, so the list changes from "wifi" to "none" and
    // one event goes out.
    m_fake->announce(disconnected());
    QTRY_COMPARE(events.count(), 1);
    QCOMPARE(events.at(0).at(0).toString(), QStringLiteral("changed"));
    QCOMPARE(events.at(0).at(1).toStringList(), QStringList{QStringLiteral("none")});
    QCOMPARE(callPlugin(&connectivity, QStringLiteral("check")).value.toStringList(),
             QStringList{QStringLiteral("none")});

    m_fake->announce({{QStringLiteral("PrimaryConnectionType"), kWireless}}); // still disconnected
    m_fake->announce({{QStringLiteral("State"), kStateConnectedGlobal},
                      {QStringLiteral("Connectivity"), kConnectivityFull},
                      {QStringLiteral("PrimaryConnectionType"), kWired}});
    // The type change announced alone leaves the answer at "none". Had it sent an event, that one
    // would be second in the list and the check for "ethernet" would fail.
    QTRY_COMPARE(events.count(), 2);
    QCOMPARE(events.at(1).at(1).toStringList(), QStringList{QStringLiteral("ethernet")});
}

void TestNetworkManagerWatch::busIsFoundByAddressOrSocket_data() {
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<bool>("socketExists");
    QTest::addColumn<bool>("expected");
    QTest::newRow("address set") << QByteArray("unix:path=/ailleurs") << false << true;
    QTest::newRow("socket in place") << QByteArray() << true << true;
    QTest::newRow("neither") << QByteArray() << false << false;
}

void TestNetworkManagerWatch::busIsFoundByAddressOrSocket() {
    QFETCH(QByteArray, address);
    QFETCH(bool, socketExists);
    QFETCH(bool, expected);
    // A variable of the test's own, so that the real bus addresses in the environment stay as they
    // are.
    constexpr char kVariable[] = "ZELKA_TEST_BUS_ADDRESS";
    // With an empty address the variable exists but is empty, which must count the same as no
    // address.
    qputenv(kVariable, address);
    QTemporaryDir folder;
    const QString socket = folder.filePath(QStringLiteral("bus_socket"));
    if (socketExists) {
        // An ordinary file takes the place of the socket: that it exists has to be enough.
        QFile file(socket);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The missing path comes first, so the search has to go on to the second one.
    const bool present = busIsPresent(kVariable, {folder.filePath(QStringLiteral("absent")), socket});
    // Removed before the comparison, because a failing QCOMPARE returns at once and would leave
    // the variable set.
    qunsetenv(kVariable);
    QCOMPARE(present, expected);
}

// Without a bus the channel answers from the interface list, as soon as the
// service is started.
void TestNetworkManagerWatch::channelAnswersWithoutAnyBus() {
    // Counts how often the plug-in asks for its bus; once must be enough, even when the bus turns
    // out not to be connected.
    int opened = 0;
    ConnectivityPlugin connectivity([&opened] {
        ++opened;
        return QDBusConnection(QString());
    });
    RecordingReply reply;
    connectivity.handle(QStringLiteral("check"), {}, &reply);
    QTRY_VERIFY(reply.answer.answered);
    QVERIFY(reply.answer.ok);
    // The machine's interfaces are not known here, so the answer is compared with the plug-in's
    // own current list instead of fixed words.
    QCOMPARE(reply.answer.value.toStringList(), connectivity.currentConnectionTypes());
    QCOMPARE(opened, 1);
}

QTEST_MAIN(TestNetworkManagerWatch)
#include "tst_host_network_manager.moc"
