#include "plugin_call.h"
#include "plugins/connectivity_mapping.h"
#include "plugins/connectivity_plugin.h"

#include <QQuickWindow>
#include <QTest>

using Type = QNetworkInterface::InterfaceType;
using Reachability = QNetworkInformation::Reachability;
using Medium = QNetworkInformation::TransportMedium;

class TestConnectivity : public QObject {
    Q_OBJECT

  private slots:
    void interfaceTypeMapsToConnectionType_data();
    void interfaceTypeMapsToConnectionType();
    void activeInterfacesGiveOrderedDistinctTypes_data();
    void activeInterfacesGiveOrderedDistinctTypes();
    void networkServiceWinsWhenItKnowsTheMedium_data();
    void networkServiceWinsWhenItKnowsTheMedium();
    void checkAnswersKnownTypes();
    void checkWaitsForTheWindowsFirstFrame();
};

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
    QTest::newRow("loopback") << QNetworkInterface::Loopback << QStringLiteral("lo") << QString();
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

    const InterfaceState loopback{QNetworkInterface::Loopback, QStringLiteral("lo"), false};
    const InterfaceState wired{QNetworkInterface::Ethernet, QStringLiteral("eth0"), true};
    const InterfaceState wiredDown{QNetworkInterface::Ethernet, QStringLiteral("eth1"), false};
    const InterfaceState wifi{QNetworkInterface::Ethernet, QStringLiteral("wlan0"), true};
    const InterfaceState vpn{QNetworkInterface::Virtual, QStringLiteral("tun0"), true};
    const InterfaceState docker{QNetworkInterface::Ethernet, QStringLiteral("docker0"), true};

    QTest::newRow("nothing") << QList<InterfaceState>{} << QStringList{QStringLiteral("none")};
    QTest::newRow("only loopback and down")
        << QList{loopback, wiredDown} << QStringList{QStringLiteral("none")};
    QTest::newRow("only a container bridge") << QList{docker} << QStringList{QStringLiteral("none")};
    QTest::newRow("wired") << QList{loopback, wired} << QStringList{QStringLiteral("ethernet")};
    QTest::newRow("two wired count once")
        << QList{wired, InterfaceState{QNetworkInterface::Ethernet, QStringLiteral("eth2"), true}}
        << QStringList{QStringLiteral("ethernet")};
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

    const QStringList wired{QStringLiteral("ethernet")};
    const QStringList none{QStringLiteral("none")};
    QTest::newRow("disconnected despite a cable")
        << Reachability::Disconnected << Medium::Unknown << wired << none;
    QTest::newRow("online over wifi")
        << Reachability::Online << Medium::WiFi << wired << QStringList{QStringLiteral("wifi")};
    QTest::newRow("online over cellular")
        << Reachability::Online << Medium::Cellular << none << QStringList{QStringLiteral("mobile")};
    QTest::newRow("medium unknown uses interfaces")
        << Reachability::Online << Medium::Unknown << wired << wired;
    QTest::newRow("reachable through an unnamed link")
        << Reachability::Site << Medium::Unknown << none << QStringList{QStringLiteral("other")};
    QTest::newRow("service unsure") << Reachability::Unknown << Medium::WiFi << wired << wired;
}

void TestConnectivity::networkServiceWinsWhenItKnowsTheMedium() {
    QFETCH(Reachability, reachability);
    QFETCH(Medium, medium);
    QFETCH(QStringList, fromInterfaces);
    QFETCH(QStringList, expected);
    QCOMPARE(connectionTypesFromNetworkInformation(reachability, medium, fromInterfaces), expected);
}

// Whatever network this machine has, the answer uses only the known words.
void TestConnectivity::checkAnswersKnownTypes() {
    const QStringList known{QStringLiteral("wifi"),      QStringLiteral("ethernet"), QStringLiteral("mobile"),
                            QStringLiteral("bluetooth"), QStringLiteral("vpn"),      QStringLiteral("other"),
                            QStringLiteral("none")};
    ConnectivityPlugin connectivity;
    const PluginAnswer answer = callPlugin(&connectivity, QStringLiteral("check"));
    QVERIFY(answer.ok);
    const QStringList types = answer.value.toStringList();
    QVERIFY(!types.isEmpty());
    for (const QString &type : types)
        QVERIFY2(known.contains(type), qPrintable(type));
    QVERIFY(!types.contains(QStringLiteral("none")) || types.size() == 1);
}

// The network service comes up after the window has drawn once; a check
// asked before is answered then, with the same answer as any later check.
void TestConnectivity::checkWaitsForTheWindowsFirstFrame() {
    QQuickWindow window;
    ConnectivityPlugin connectivity;
    RecordingReply early;
    connectivity.handle(QStringLiteral("check"), {}, &early);
    QTest::qWait(50);
    QVERIFY(!early.answer.answered);

    window.resize(40, 40);
    window.show();
    QTRY_VERIFY(early.answer.answered);
    QVERIFY(early.answer.ok);
    QCOMPARE(early.answer.answerCount, 1);
    QCOMPARE(early.answer.value, callPlugin(&connectivity, QStringLiteral("check")).value);
}

QTEST_MAIN(TestConnectivity)
#include "tst_host_connectivity.moc"
