/*
 * Checks how network descriptions become the connection type words the application receives, first
 * through the mapping functions and then through the plug-in itself. The table tests follow the
 * data from either end: interfaces give types, and NetworkManager's numbers and names give a
 * reachability and a medium, which give types in turn. The last two tests send "check" to a
 * ConnectivityPlugin and look at what its reply object recorded, including when the answer comes.
 */
#include "plugin_call.h"
#include "plugins/connectivity_mapping.h"
#include "plugins/connectivity_plugin.h"

#include <QQuickWindow>
#include <QTest>

using Type = QNetworkInterface::InterfaceType;
using Reachability = QNetworkInformation::Reachability;
using Medium = QNetworkInformation::TransportMedium;

// Before running a test slot, Qt Test calls the slot of the same name ending in _data, then runs
// the test once per row. QFETCH finds a column by its name and type, so both slots of a pair must
// change together.
class TestConnectivity : public QObject {
    Q_OBJECT

  private slots:
    void interfaceTypeMapsToConnectionType_data();
    void interfaceTypeMapsToConnectionType();
    void activeInterfacesGiveOrderedDistinctTypes_data();
    void activeInterfacesGiveOrderedDistinctTypes();
    void networkServiceWinsWhenItKnowsTheMedium_data();
    void networkServiceWinsWhenItKnowsTheMedium();
    void networkManagerStateGivesReachability_data();
    void networkManagerStateGivesReachability();
    void networkManagerConnectionTypeGivesMedium_data();
    void networkManagerConnectionTypeGivesMedium();
    void checkAnswersKnownTypes();
    void checkWaitsForTheWindowsFirstFrame();
};

// Many rows have type Ethernet and differ only in name, because the name must then decide: enp3s0
// gives ethernet, wlp2s0 wifi, wwan0 mobile, bnep0 bluetooth and tap0 vpn.
void TestConnectivity::interfaceTypeMapsToConnectionType_data() {
    QTest::addColumn<Type>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("wired") << QNetworkInterface::Ethernet << QStringLiteral("enp3s0")
                           << QStringLiteral("ethernet");
    QTest::newRow("old wired name") << QNetworkInterface::Ethernet << QStringLiteral("eth0")
                                    << QStringLiteral("ethernet");
    QTest::newRow("wifi seen as ethernet")
        << QNetworkInterface::Ethernet << QStringLiteral("wlp2s0") << QStringLiteral("wifi");
    QTest::newRow("wifi type") << QNetworkInterface::Wifi << QStringLiteral("wlan0")
                               << QStringLiteral("wifi");
    QTest::newRow("mobile broadband")
        << QNetworkInterface::Ethernet << QStringLiteral("wwan0") << QStringLiteral("mobile");
    QTest::newRow("phone tethering") << QNetworkInterface::Ethernet << QStringLiteral("usb0")
                                     << QStringLiteral("mobile");
    QTest::newRow("ppp modem") << QNetworkInterface::Ppp << QStringLiteral("ppp0")
                               << QStringLiteral("mobile");
    QTest::newRow("bluetooth tethering")
        << QNetworkInterface::Ethernet << QStringLiteral("bnep0") << QStringLiteral("bluetooth");
    QTest::newRow("tunnel") << QNetworkInterface::Virtual << QStringLiteral("tun0") << QStringLiteral("vpn");
    QTest::newRow("wireguard") << QNetworkInterface::Virtual << QStringLiteral("wg0")
                               << QStringLiteral("vpn");
    QTest::newRow("tap vpn") << QNetworkInterface::Ethernet << QStringLiteral("tap0")
                             << QStringLiteral("vpn");
    QTest::newRow("firewire") << QNetworkInterface::Ieee1394 << QStringLiteral("fw0")
                              << QStringLiteral("other");
    QTest::newRow("unknown") << QNetworkInterface::Unknown << QStringLiteral("x0") << QStringLiteral("other");
    // An empty expected word means that the interface does not count as a connection.
    QTest::newRow("loopback") << QNetworkInterface::Loopback << QStringLiteral("lo") << QString();
    // From here on the type is Ethernet, as for eth0, so the name alone must keep these out. Note
    // that veth1a2b contains "eth" and must still not count as wired.
    QTest::newRow("docker bridge") << QNetworkInterface::Ethernet << QStringLiteral("docker0") << QString();
    QTest::newRow("container pair") << QNetworkInterface::Ethernet << QStringLiteral("veth1a2b") << QString();
    QTest::newRow("libvirt bridge") << QNetworkInterface::Ethernet << QStringLiteral("virbr0") << QString();
}

void TestConnectivity::interfaceTypeMapsToConnectionType() {
    QFETCH(Type, type);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(connectionTypeForInterface(type, name), expected);
}

void TestConnectivity::activeInterfacesGiveOrderedDistinctTypes_data() {
    QTest::addColumn<QList<InterfaceState>>("interfaces");
    QTest::addColumn<QStringList>("expected");

    // The last field says whether the interface is active. wiredDown has the same type as wired
    // and a wired name, so this flag is what must keep it out of the answer.
    const InterfaceState loopback{QNetworkInterface::Loopback, QStringLiteral("lo"), false};
    const InterfaceState wired{QNetworkInterface::Ethernet, QStringLiteral("eth0"), true};
    const InterfaceState wiredDown{QNetworkInterface::Ethernet, QStringLiteral("eth1"), false};
    const InterfaceState wifi{QNetworkInterface::Ethernet, QStringLiteral("wlan0"), true};
    const InterfaceState vpn{QNetworkInterface::Virtual, QStringLiteral("tun0"), true};
    const InterfaceState docker{QNetworkInterface::Ethernet, QStringLiteral("docker0"), true};

    // The answer is not an empty list when there is nothing to report, but the single word "none".
    QTest::newRow("nothing") << QList<InterfaceState>{} << QStringList{QStringLiteral("none")};
    QTest::newRow("only loopback and down")
        << QList{loopback, wiredDown} << QStringList{QStringLiteral("none")};
    // docker is active, so here it is the empty word for its name that must lead to "none".
    QTest::newRow("only a container bridge") << QList{docker} << QStringList{QStringLiteral("none")};
    QTest::newRow("wired") << QList{loopback, wired} << QStringList{QStringLiteral("ethernet")};
    // eth0 and eth2 both map to "ethernet", which must appear once.
    QTest::newRow("two wired count once")
        << QList{wired, InterfaceState{QNetworkInterface::Ethernet, QStringLiteral("eth2"), true}}
        << QStringList{QStringLiteral("ethernet")};
    // The input order is vpn, wired, wifi and the expected order is wifi, ethernet, vpn, so the
    // result cannot simply follow the interfaces.
    QTest::newRow("fixed order") << QList{vpn, wired, wifi}
                                 << QStringList{QStringLiteral("wifi"), QStringLiteral("ethernet"),
                                                QStringLiteral("vpn")};
}

void TestConnectivity::activeInterfacesGiveOrderedDistinctTypes() {
    QFETCH(QList<InterfaceState>, interfaces);
    QFETCH(QStringList, expected);
    QCOMPARE(connectionTypesFromInterfaces(interfaces), expected);
}

void TestConnectivity::networkServiceWinsWhenItKnowsTheMedium_data() {
    QTest::addColumn<Reachability>("reachability");
    QTest::addColumn<Medium>("medium");
    QTest::addColumn<QStringList>("fromInterfaces");
    QTest::addColumn<QStringList>("expected");
    // True in the rows where the service does not settle the answer by itself, so that a change in
    // the interfaces could change it.
    QTest::addColumn<bool>("usesInterfaces");

    const QStringList wired{QStringLiteral("ethernet")};
    const QStringList none{QStringLiteral("none")};
    // Disconnected settles the answer even though the medium is unknown and the interfaces say
    // "ethernet", so nothing needs to be taken from them.
    QTest::newRow("disconnected despite a cable")
        << Reachability::Disconnected << Medium::Unknown << wired << none << false;
    QTest::newRow("online over wifi")
        << Reachability::Online << Medium::WiFi << wired << QStringList{QStringLiteral("wifi")} << false;
    QTest::newRow("online over cellular")
        << Reachability::Online << Medium::Cellular << none << QStringList{QStringLiteral("mobile")} << false;
    // The service knows that the machine is online but not through what, so the interfaces'
    // "ethernet" is passed on as it is.
    QTest::newRow("medium unknown uses interfaces")
        << Reachability::Online << Medium::Unknown << wired << wired << true;
    // Site means that something is reachable, which contradicts the "none" found from the
    // interfaces; the answer becomes "other".
    QTest::newRow("reachable through an unnamed link")
        << Reachability::Site << Medium::Unknown << none << QStringList{QStringLiteral("other")} << true;
    // With an unknown reachability the medium is not believed either: WiFi is ignored and the
    // interfaces' "ethernet" wins.
    QTest::newRow("service unsure") << Reachability::Unknown << Medium::WiFi << wired << wired << true;
}

void TestConnectivity::networkServiceWinsWhenItKnowsTheMedium() {
    QFETCH(Reachability, reachability);
    QFETCH(Medium, medium);
    QFETCH(QStringList, fromInterfaces);
    QFETCH(QStringList, expected);
    QFETCH(bool, usesInterfaces);
    QCOMPARE(connectionTypesFromNetworkInformation(reachability, medium, fromInterfaces), expected);
    // Whether the interface list must be polled for changes to this answer.
    QCOMPARE(connectionTypesUseInterfaces(reachability, medium), usesInterfaces);
}

// NetworkManager's NMConnectivityState (0 unknown, 1 none, 2 portal, 3 limited,
// 4 full) and NMState (10 asleep, 20 disconnected, 30 disconnecting,
// 40 connecting, 50/60/70 connected local/site/global).
void TestConnectivity::networkManagerStateGivesReachability_data() {
    // Qt Test checks that each value has exactly the column's type, hence the u suffix on the
    // numbers below.
    QTest::addColumn<uint>("connectivity");
    QTest::addColumn<uint>("state");
    QTest::addColumn<Reachability>("expected");

    QTest::newRow("full, connected") << 4u << 70u << Reachability::Online;
    // State 30 does not count as disconnected yet, so the full check still gives Online.
    QTest::newRow("full while disconnecting") << 4u << 30u << Reachability::Online;
    // Here the state outranks the check: 10 gives Disconnected although connectivity is 4.
    QTest::newRow("asleep with a stale full check") << 4u << 10u << Reachability::Disconnected;
    QTest::newRow("disconnected") << 0u << 20u << Reachability::Disconnected;
    // And here the check outranks the state: connectivity 1 gives Disconnected although the state
    // is 70.
    QTest::newRow("check reached nothing") << 1u << 70u << Reachability::Disconnected;
    QTest::newRow("captive portal") << 2u << 60u << Reachability::Site;
    // With limited connectivity the state decides how far the machine reaches: 70 gives Site,
    // while 50 in the next row gives only Local.
    QTest::newRow("limited, routed") << 3u << 70u << Reachability::Site;
    QTest::newRow("limited, link only") << 3u << 50u << Reachability::Local;
    QTest::newRow("no check, link only") << 0u << 50u << Reachability::Local;
    QTest::newRow("no check, site") << 0u << 60u << Reachability::Site;
    // Without a check, state 70 is not enough for Online. Unknown then sends the answer back to
    // the interface list, as the "service unsure" row above shows.
    QTest::newRow("no check, connected") << 0u << 70u << Reachability::Unknown;
    QTest::newRow("no check, connecting") << 0u << 40u << Reachability::Unknown;
    QTest::newRow("nothing known") << 0u << 0u << Reachability::Unknown;
}

void TestConnectivity::networkManagerStateGivesReachability() {
    QFETCH(uint, connectivity);
    QFETCH(uint, state);
    QFETCH(Reachability, expected);
    QCOMPARE(reachabilityFromNetworkManager(connectivity, state), expected);
}

// These strings are NetworkManager's own connection type names, not the words the plug-in answers
// with: "802-11-wireless" becomes WiFi here, and WiFi becomes "wifi" in a later step.
void TestConnectivity::networkManagerConnectionTypeGivesMedium_data() {
    QTest::addColumn<QString>("primaryConnectionType");
    QTest::addColumn<Medium>("expected");

    QTest::newRow("wired") << QStringLiteral("802-3-ethernet") << Medium::Ethernet;
    QTest::newRow("wifi") << QStringLiteral("802-11-wireless") << Medium::WiFi;
    QTest::newRow("gsm") << QStringLiteral("gsm") << Medium::Cellular;
    QTest::newRow("cdma") << QStringLiteral("cdma") << Medium::Cellular;
    QTest::newRow("bluetooth") << QStringLiteral("bluetooth") << Medium::Bluetooth;
    // A vpn or a bridge does not tell which medium carries it, so both give Unknown, and the types
    // then come from the interfaces.
    QTest::newRow("vpn") << QStringLiteral("vpn") << Medium::Unknown;
    QTest::newRow("bridge") << QStringLiteral("bridge") << Medium::Unknown;
    // No primary connection gives an empty name, which must be accepted like any other unknown
    // one.
    QTest::newRow("none") << QString() << Medium::Unknown;
}

void TestConnectivity::networkManagerConnectionTypeGivesMedium() {
    QFETCH(QString, primaryConnectionType);
    QFETCH(Medium, expected);
    QCOMPARE(transportMediumFromNetworkManager(primaryConnectionType), expected);
}

// Whatever network this machine has, the answer uses only the known words.
void TestConnectivity::checkAnswersKnownTypes() {
    const QStringList known{QStringLiteral("wifi"),      QStringLiteral("ethernet"), QStringLiteral("mobile"),
                            QStringLiteral("bluetooth"), QStringLiteral("vpn"),      QStringLiteral("other"),
                            QStringLiteral("none")};
    ConnectivityPlugin connectivity;
    const PluginAnswer answer = callPlugin(&connectivity, QStringLiteral("check"));
    // ok starts out false, so this also fails when the wait ended without an answer.
    QVERIFY(answer.ok);
    const QStringList types = answer.value.toStringList();
    QVERIFY(!types.isEmpty());
    for (const QString &type : types)
        QVERIFY2(known.contains(type), qPrintable(type));
    // "none" must stand alone: a list with "none" passes, one with "none" and "wifi" does not.
    QVERIFY(!types.contains(QStringLiteral("none")) || types.size() == 1);
}

// The network service comes up after the window has drawn once; a check
// asked before is answered then, with the same answer as any later check.
void TestConnectivity::checkWaitsForTheWindowsFirstFrame() {
    // The window is created but not shown, so it has not drawn a frame when the check is asked.
    // With no window at all, a check is answered anyway, as the test before this one relies on.
    QQuickWindow window;
    ConnectivityPlugin connectivity;
    RecordingReply early;
    // The call is made directly because callPlugin would spin until its deadline, waiting for an
    // answer that cannot come before the window is shown.
    connectivity.handle(QStringLiteral("check"), {}, &early);
    // Lets the event loop run for a while, so that an answer sent too early would have arrived
    // before the next line looks for it.
    QTest::qWait(50);
    QVERIFY(!early.answer.answered);

    window.resize(40, 40);
    window.show();
    QTRY_VERIFY(early.answer.answered);
    QVERIFY(early.answer.ok);
    // A second answer would leave answered and ok unchanged; only the count shows it.
    QCOMPARE(early.answer.answerCount, 1);
    QCOMPARE(early.answer.value, callPlugin(&connectivity, QStringLiteral("check")).value);
}

// This main creates a GUI application, which QQuickWindow needs.
QTEST_MAIN(TestConnectivity)
#include "tst_host_connectivity.moc"
