// Desktop notifications against a stand-in notification service registered
// on the session bus under a name of its own, so that a real desktop's
// service is never disturbed.
#include "plugin_call.h"
#include "plugins/local_notifications_plugin.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QTest>

namespace {

// One Notify call as the service received it, in the order of its arguments. The icon is not kept.
struct Shown {
    QString appName;
    uint replacesId;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int timeout;
};

// Plays the service's side. QtDBus finds a slot by its name and argument types, so the signatures
// must stay those of the desktop notification interface.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

  public:
    QList<Shown> shown;
    QList<uint> closed;

  public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout) {
        shown.append({appName, replacesId, summary, body, actions, hints, timeout});
        // A replaced notification keeps its number and a new one takes the next: the first two
        // calls with 0 give 41 and 42, and a call replacing 41 gives 41 again.
        return replacesId ? replacesId : m_nextId++;
    }
    void CloseNotification(uint id) { closed.append(id); }
    QStringList GetCapabilities() {
        return {QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("sound")};
    }

  signals:
    // The signals are exported too, so emitting one in a test sends it over the bus to the
    // plug-in.
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);

  private:
    // Starts at a number that the tests do not use as an application id, so that mixing up the two
    // kinds of id shows.
    uint m_nextId = 41;
};

// A full request as the application makes it. Only the id varies, so tests can show several alerts
// or the same one again.
QVariantMap bookingAlert(int id) {
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("title"), QStringLiteral("Nouvelle demande de réservation")},
        {QStringLiteral("body"), QStringLiteral("Mariage, samedi 14 juin")},
        {QStringLiteral("urgency"), QStringLiteral("critical")},
        {QStringLiteral("sound"), true},
        {QStringLiteral("actions"),
         QVariantList{QVariantMap{{QStringLiteral("key"), QStringLiteral("open")},
                                  {QStringLiteral("label"), QStringLiteral("Voir la demande")}},
                      QVariantMap{{QStringLiteral("key"), QStringLiteral("later")},
                                  {QStringLiteral("label"), QStringLiteral("Plus tard")}}}},
    };
}

} // namespace

// init() and cleanup() run around every test and every table row, so each begins with nothing
// shown, service numbers starting at 41 and a plug-in that remembers nothing.
class TestHostNotifications : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showHandsTheNotificationToTheService();
    void urgencyAndSound_data();
    void urgencyAndSound();
    void showingAnIdAgainReplacesIt();
    void clickedActionsComeBackWithTheAppsId();
    void closedNotificationsAreForgotten();
    void cancelWithdrawsIt();
    void withoutAServiceShowIsUnavailable_data();
    void withoutAServiceShowIsUnavailable();

  private:
    QString m_service;
    // The bus connection holds only a plain pointer to this object, so it must be unregistered
    // before it is destroyed.
    std::unique_ptr<FakeNotifications> m_fake;
    std::unique_ptr<LocalNotificationsPlugin> m_plugin;
};

void TestHostNotifications::initTestCase() {
    // Skipping here skips all the tests of the class.
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("Pas de bus de session (lancer avec scripts/with-keyring.sh)");
    // The process id keeps two runs on the same bus from asking for the same name.
    m_service = QStringLiteral("ci.zelka.test.Notifications.p%1").arg(QCoreApplication::applicationPid());
}

void TestHostNotifications::init() {
    // The service lives on a connection of its own, as another program would.
    QDBusConnection serviceBus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake"));
    QVERIFY(serviceBus.isConnected());
    m_fake = std::make_unique<FakeNotifications>();
    QVERIFY(serviceBus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), m_fake.get(),
                                      QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    // The name is taken once the object is in place, so that whoever finds the name can also call
    // it.
    QVERIFY(serviceBus.registerService(m_service));
    // The plug-in uses the shared session connection and not the fake's, so calls and signals
    // really cross the bus.
    m_plugin = std::make_unique<LocalNotificationsPlugin>(QDBusConnection::sessionBus(), m_service);
}

void TestHostNotifications::cleanup() {
    // Undoes init() in reverse: first the plug-in that uses the service, then the name and the
    // object, and only then the fake itself.
    m_plugin.reset();
    QDBusConnection serviceBus(QStringLiteral("fake"));
    serviceBus.unregisterService(m_service);
    serviceBus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    m_fake.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("fake"));
}

void TestHostNotifications::showHandsTheNotificationToTheService() {
    QCOMPARE(callPlugin(m_plugin.get(), QStringLiteral("isAvailable")).value, QVariant(true));
    const PluginAnswer answer = callPlugin(m_plugin.get(), QStringLiteral("show"), bookingAlert(7700));
    QVERIFY2(answer.ok, qPrintable(answer.message));
    QCOMPARE(answer.value.toLongLong(), 41);
    QCOMPARE(m_fake->shown.size(), 1);
    const Shown &shown = m_fake->shown.first();
    QCOMPARE(shown.appName, QStringLiteral("Zelka Ridad"));
    // 0 asks for a new notification instead of replacing one.
    QCOMPARE(shown.replacesId, 0u);
    QCOMPARE(shown.summary, QStringLiteral("Nouvelle demande de réservation"));
    QCOMPARE(shown.body, QStringLiteral("Mariage, samedi 14 juin"));
    // The list of key and label maps arrives flattened, each key followed by its label.
    QCOMPARE(shown.actions, (QStringList{"open", "Voir la demande", "later", "Plus tard"}));
    // -1 leaves the duration to the service.
    QCOMPARE(shown.timeout, -1);
}

void TestHostNotifications::urgencyAndSound_data() {
    QTest::addColumn<QVariant>("urgency");
    QTest::addColumn<bool>("sound");
    QTest::addColumn<int>("level");
    QTest::newRow("booking alert") << QVariant(QStringLiteral("critical")) << true << 2;
    QTest::newRow("normal") << QVariant(QStringLiteral("normal")) << false << 1;
    QTest::newRow("low") << QVariant(QStringLiteral("low")) << false << 0;
    // An invalid value stands for an argument that is left out altogether; like the unknown word
    // in the next row, it must give the normal level 1.
    QTest::newRow("not said") << QVariant() << false << 1;
    QTest::newRow("unknown word") << QVariant(QStringLiteral("urgent")) << true << 1;
}

void TestHostNotifications::urgencyAndSound() {
    QFETCH(QVariant, urgency);
    QFETCH(bool, sound);
    QFETCH(int, level);
    QVariantMap args{{QStringLiteral("id"), 1},
                     {QStringLiteral("title"), QStringLiteral("t")},
                     {QStringLiteral("sound"), sound}};
    // Inserting the invalid value would test an empty urgency, not a missing one.
    if (urgency.isValid())
        args.insert(QStringLiteral("urgency"), urgency);
    QVERIFY(callPlugin(m_plugin.get(), QStringLiteral("show"), args).ok);
    const QVariantMap hints = m_fake->shown.first().hints;
    // The interface wants urgency as a single byte. The type is checked separately because toInt()
    // would accept an ordinary int just as well.
    QCOMPARE(hints.value(QStringLiteral("urgency")).userType(), QMetaType::UChar);
    QCOMPARE(hints.value(QStringLiteral("urgency")).toInt(), level);
    QCOMPARE(hints.contains(QStringLiteral("sound-name")), sound);
    // The two hints are opposites: with sound there is a sound name and nothing is suppressed,
    // without it there is no name and suppress-sound is true. A missing hint reads as false here.
    QCOMPARE(hints.value(QStringLiteral("suppress-sound")).toBool(), !sound);
}

void TestHostNotifications::showingAnIdAgainReplacesIt() {
    QCOMPARE(callPlugin(m_plugin.get(), QStringLiteral("show"), bookingAlert(7700)).value.toLongLong(), 41);
    QCOMPARE(callPlugin(m_plugin.get(), QStringLiteral("show"), bookingAlert(12)).value.toLongLong(), 42);
    // 7700 was given number 41, so showing it again must send 41 as the one to replace and get 41
    // back, although 12 has taken 42 in between.
    QCOMPARE(callPlugin(m_plugin.get(), QStringLiteral("show"), bookingAlert(7700)).value.toLongLong(), 41);
    QCOMPARE(m_fake->shown.size(), 3);
    QCOMPARE(m_fake->shown[1].replacesId, 0u);
    QCOMPARE(m_fake->shown[2].replacesId, 41u);
}

void TestHostNotifications::clickedActionsComeBackWithTheAppsId() {
    QSignalSpy events(m_plugin.get(), &PluginBase::event);
    QSignalSpy opened(m_plugin.get(), &LocalNotificationsPlugin::messageOpened);
    const QVariantMap message{
        {QStringLiteral("messageId"), QStringLiteral("m1")},
        {QStringLiteral("data"), QVariantMap{{QStringLiteral("reservationId"), QStringLiteral("r2")}}}};
    QVariantMap alert = bookingAlert(7700);
    alert.insert(QStringLiteral("message"), message);
    // This alert becomes number 41 at the service and the next one 42. The signals below carry
    // those numbers, and the events must carry 7700 and 5.
    QVERIFY(callPlugin(m_plugin.get(), QStringLiteral("show"), alert).ok);
    QVERIFY(callPlugin(m_plugin.get(), QStringLiteral("show"), bookingAlert(5)).ok); // no message attached

    // A service's signals reach every listener on the bus, so numbers the plug-in did not get
    // itself must be ignored. This one is sent first: an event for it would be among those
    // compared below.
    emit m_fake->ActionInvoked(999, QStringLiteral("open")); // another program's notification
    emit m_fake->ActionInvoked(42, QStringLiteral("later"));
    emit m_fake->ActionInvoked(41, QStringLiteral("open"));
    QTRY_COMPARE(events.size(), 2);
    QCOMPARE(events[0].at(0).toString(), QStringLiteral("action"));
    QCOMPARE(events[0].at(1).toMap(), (QVariantMap{{QStringLiteral("id"), 5},
                                                   {QStringLiteral("actionKey"), QStringLiteral("later")}}));
    QCOMPARE(events[1].at(1).toMap(), (QVariantMap{{QStringLiteral("id"), 7700},
                                                   {QStringLiteral("actionKey"), QStringLiteral("open")}}));
    // Both clicks give an action event, but only the alert that carries a message opens one, and
    // it comes back unchanged.
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0].at(0).toMap(), message);
}

void TestHostNotifications::closedNotificationsAreForgotten() {
    QSignalSpy events(m_plugin.get(), &PluginBase::event);
    QVERIFY(callPlugin(m_plugin.get(), QStringLiteral("show"), bookingAlert(7700)).ok);
    // The number 41 is translated back to 7700 in the event, while the reason is passed on as it
    // came.
    emit m_fake->NotificationClosed(41, 2);
    QTRY_COMPARE(events.size(), 1);
    QCOMPARE(events[0].at(0).toString(), QStringLiteral("closed"));
    QCOMPARE(events[0].at(1).toMap(),
             (QVariantMap{{QStringLiteral("id"), 7700}, {QStringLiteral("reason"), 2u}}));

    // Nothing left to withdraw, and the next one is a new notification.
    QCOMPARE(callPlugin(m_plugin.get(), QStringLiteral("cancel"), {{QStringLiteral("id"), 7700}}).value,
             QVariant(false));
    // The service must not be asked to close a notification that has already gone.
    QVERIFY(m_fake->closed.isEmpty());
    QVERIFY(callPlugin(m_plugin.get(), QStringLiteral("show"), bookingAlert(7700)).ok);
    // Had the link from 7700 to 41 been kept, this would be 41 and the service would be asked to
    // replace a closed notification.
    QCOMPARE(m_fake->shown.last().replacesId, 0u);
}

void TestHostNotifications::cancelWithdrawsIt() {
    QVERIFY(callPlugin(m_plugin.get(), QStringLiteral("show"), bookingAlert(7700)).ok);
    QCOMPARE(callPlugin(m_plugin.get(), QStringLiteral("cancel"), {{QStringLiteral("id"), 7700}}).value,
             QVariant(true));
    // The service is given its own number, not the application's 7700.
    QCOMPARE(m_fake->closed, QList<uint>{41});
    // Cancelling what was never shown does nothing.
    QCOMPARE(callPlugin(m_plugin.get(), QStringLiteral("cancel"), {{QStringLiteral("id"), 3}}).value,
             QVariant(false));
    // Still the single call from before: the unknown id did not reach the service.
    QCOMPARE(m_fake->closed.size(), 1);
}

void TestHostNotifications::withoutAServiceShowIsUnavailable_data() {
    QTest::addColumn<bool>("onTheBus");
    QTest::newRow("no such service on the bus") << true;
    QTest::newRow("no bus at all") << false;
}

void TestHostNotifications::withoutAServiceShowIsUnavailable() {
    QFETCH(bool, onTheBus);
    // "aucun" is a connection name that has not been opened, so the plug-in gets a connection that
    // is not connected.
    const QDBusConnection bus =
        onTheBus ? QDBusConnection::sessionBus() : QDBusConnection(QStringLiteral("aucun"));
    // The fake from init() is running meanwhile, but under another name, so it must not be found
    // here.
    LocalNotificationsPlugin plugin(bus, QStringLiteral("ci.zelka.test.Absent"));
    QCOMPARE(callPlugin(&plugin, QStringLiteral("isAvailable")).value, QVariant(false));
    const PluginAnswer answer = callPlugin(&plugin, QStringLiteral("show"), bookingAlert(7700));
    QVERIFY(!answer.ok);
    // The code is compared exactly, while for the message it is enough that there is one.
    QCOMPARE(answer.code, QStringLiteral("unavailable"));
    QVERIFY(!answer.message.isEmpty());
}

QTEST_MAIN(TestHostNotifications)
#include "tst_host_notifications.moc"
