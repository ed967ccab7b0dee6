/*
 * Drives the BookingAlert singleton without any window: a scripted plug-in plays the desktop, a
 * hand-moved ticker plays the clock, and Navigator's signals are counted in place of real pages.
 * Each case starts an alert through present(), acts on its session, the ticker or the desktop, and
 * checks the pushes, closes and plug-in calls that result. The singleton outlives the cases, so
 * init() resets the counters and cleanup() ends whatever alert is left.
 */
#include <QSignalSpy>
#include <QTest>

#include "await.h"
#include "core/navigation/navigator.h"
#include "features/booking_alert/data/booking_alert.h"
#include "scripted_plugin.h"

namespace {
// The alert's clock, moved by hand.
class ManualTicker : public AlertTicker {
  public:
    using AlertTicker::AlertTicker;
    void start() override { m_running = true; }
    void stop() override { m_running = false; }
    bool running() const override { return m_running; }
    // The running check sits inside the loop, so a stop() made while handling one tick silences
    // the rest of the batch, and firing a stopped clock does nothing.
    void fire(int times = 1) {
        for (int i = 0; i < times; ++i)
            if (m_running)
                emit ticked();
    }

  private:
    bool m_running = false;
};
} // namespace

// The booking alert: one page at a time, the 30 s ring counted by its own
// clock, the two answers, and the ring on a desktop with or without a
// notification service.
class BookingAlertTest : public QObject {
    Q_OBJECT
    ScriptedPlugin *desktop = nullptr;
    // Set by the factory when an alert asks for its clock; becomes null once that ticker is
    // destroyed.
    QPointer<ManualTicker> ticker;
    // File names of the pages asked for, without their path.
    QStringList pushes;
    // The alert's pages closed by it, each its own (found by its session).
    int closes = 0;
    BookingAlert *alert = BookingAlert::instance();

    // Starts an alert; the returned counter says how often onOpen ran.
    std::shared_ptr<int> present(const QString &title = QStringLiteral("Nouvelle demande")) {
        // The counter is shared with the callback, which may run long after this helper has
        // returned.
        auto opened = std::make_shared<int>(0);
        alert->present(title, QStringLiteral("Mariage, 200 invités"), [opened] { ++*opened; });
        return opened;
    }
    BookingAlertSession *session() const { return alert->session(); }

  private slots:
    void initTestCase() {
        // No StackView exists here, so the flag is set by hand; without it the alert would not
        // show, as withoutScreensNothingShows() checks.
        Navigator::instance()->setAttached(true);
        connect(Navigator::instance(), &Navigator::pushRequested, this,
                [this](const QString &url, const QVariantMap &) { pushes << url.section('/', -1); });
        connect(Navigator::instance(), &Navigator::closeRequested, this, [this](QObject *held) {
            // A close for any other object, or one sent when there is no session, is not counted.
            if (held && held == session())
                ++closes;
        });
        alert->setTickerFactory([this](QObject *parent) -> AlertTicker * {
            ticker = new ManualTicker(parent);
            return ticker;
        });
    }

    void init() {
        // A fresh plug-in for each case starts with no recorded calls and no failures, which lets
        // the cases compare exact call counts.
        desktop = ScriptedPlugin::install(BookingAlert::kChannel);
        desktop->answers[QStringLiteral("isAvailable")] = true;
        desktop->answers[QStringLiteral("show")] = 12;
        pushes.clear();
        closes = 0;
    }

    void cleanup() {
        // Whatever a case left open is answered, so the next one starts idle.
        if (session())
            session()->respond(false);
        QTRY_VERIFY(!alert->showing());
    }

    // Only the text "1" and a number equal to 1 ring. A boolean true does not, although it would
    // convert to 1, and neither do other truthy words.
    void ringValues_data() {
        QTest::addColumn<QVariant>("ring");
        QTest::addColumn<bool>("rings");
        QTest::newRow("text 1") << QVariant(QStringLiteral("1")) << true;
        QTest::newRow("number 1") << QVariant(1) << true;
        QTest::newRow("number 1.0") << QVariant(1.0) << true;
        QTest::newRow("text 0") << QVariant(QStringLiteral("0")) << false;
        QTest::newRow("text true") << QVariant(QStringLiteral("true")) << false;
        QTest::newRow("text yes") << QVariant(QStringLiteral("yes")) << false;
        QTest::newRow("number 2") << QVariant(2) << false;
        QTest::newRow("boolean true") << QVariant(true) << false;
        QTest::newRow("missing") << QVariant() << false;
    }
    void ringValues() {
        QFETCH(QVariant, ring);
        QVariantMap data{{QStringLiteral("type"), QStringLiteral("marketplace_vovad")}};
        // The "missing" row leaves the key out altogether instead of storing an invalid value.
        if (ring.isValid())
            data.insert(QStringLiteral("ring"), ring);
        QTEST(BookingAlert::isRing(data), "rings");
    }

    void countdownSilencesTheRingAndKeepsThePage() {
        present();
        QTRY_VERIFY(alert->desktopNotified());
        QCOMPARE(pushes, QStringList{"BookingAlertScreen.qml"});
        QCOMPARE(session()->chipText(), QStringLiteral("Le client attend votre réponse · sonnerie 30 s"));
        // 30 - 29 leaves 1 second, so the ring must still be on and nothing cancelled; the single
        // tick after it reaches 0 and ends the ring.
        ticker->fire(29);
        QCOMPARE(session()->chipText(), QStringLiteral("Le client attend votre réponse · sonnerie 1 s"));
        QVERIFY(alert->ringing());
        QVERIFY(desktop->callsOf("cancel").isEmpty());
        ticker->fire();
        QCOMPARE(session()->chipText(), QStringLiteral("Le client attend votre réponse"));
        QVERIFY(!ticker->running());
        QTRY_COMPARE(desktop->callsOf("cancel").size(), 1);
        QVERIFY(!alert->ringing());
        // The page waits for the user.
        QVERIFY(alert->showing());
        // The clock has stopped, so these ticks are dropped and the count stays at 0 instead of
        // going negative.
        ticker->fire(5);
        QCOMPARE(session()->remaining(), 0);
        QCOMPARE(closes, 0);
    }

    void desktopNotificationIsCriticalWithItsActions() {
        present(QStringLiteral("Demande de Koffi"));
        QTRY_COMPARE(desktop->callsOf("show").size(), 1);
        const QVariantMap shown = desktop->callsOf("show").first();
        QCOMPARE(shown.value("id").toInt(), BookingAlert::kNotificationId);
        QCOMPARE(shown.value("title").toString(), QStringLiteral("Demande de Koffi"));
        QCOMPARE(shown.value("urgency").toString(), QStringLiteral("critical"));
        QStringList keys;
        // The order of the keys is checked too, not just their presence.
        for (const QVariant &a : shown.value("actions").toList())
            keys << a.toMap().value("key").toString();
        QCOMPARE(keys, (QStringList{"open", "later"}));
    }

    // "how" reads as source:answer. "opened" is how often the callback runs, "closes" how often
    // the alert asks for its own page to be closed: 0 for the back action, where the page has
    // already gone.
    void answers_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("opened");
        QTest::addColumn<int>("closes");
        QTest::newRow("open button") << "page:open" << 1 << 1;
        QTest::newRow("later button") << "page:later" << 0 << 1;
        QTest::newRow("back action") << "page:gone" << 0 << 0;
        QTest::newRow("desktop open") << "desktop:open" << 1 << 1;
        QTest::newRow("desktop later") << "desktop:later" << 0 << 1;
    }
    void answers() {
        QFETCH(QString, how);
        const auto opened = present();
        QTRY_VERIFY(alert->desktopNotified());
        // section(':', 1) keeps what follows the colon, so "desktop:later" sends the key "later".
        const QVariantMap action{{"id", BookingAlert::kNotificationId}, {"actionKey", how.section(':', 1)}};
        if (how == "page:open")
            session()->respond(true);
        else if (how == "page:later")
            session()->respond(false);
        else if (how == "page:gone")
            session()->pageClosed();
        else
            desktop->emitEvent(QStringLiteral("action"), action);
        QTRY_VERIFY(!alert->showing());
        QTEST(*opened, "opened");
        QTEST(closes, "closes");
        QVERIFY(!alert->ringing());
        // Whichever way the alert ends, the desktop notification is withdrawn exactly once.
        QCOMPARE(desktop->callsOf("cancel").size(), 1);
    }

    void secondRingWhileShowingChangesNothing() {
        const auto first = present();
        QTRY_COMPARE(desktop->callsOf("show").size(), 1);
        const auto second = present(QStringLiteral("Autre demande"));
        // Gives a wrongly queued push or notification time to appear before the counts are
        // compared.
        QTest::qWait(20);
        QCOMPARE(pushes.size(), 1);
        QCOMPARE(desktop->callsOf("show").size(), 1);
        QCOMPARE(session()->title(), QStringLiteral("Nouvelle demande"));
        session()->respond(true);
        QTRY_VERIFY(!alert->showing());
        // The answer goes to the first caller alone; the second callback is dropped, not kept for
        // later.
        QCOMPARE(*first, 1);
        QCOMPARE(*second, 0);
    }

    void withoutNotificationServiceTheWindowRingsAlone() {
        // The failure takes precedence over the answer init() gave for "show", so clearing the
        // failures later brings that answer back.
        desktop->failures[QStringLiteral("show")] = QStringLiteral("unavailable");
        present();
        QTRY_COMPARE(desktop->callsOf("show").size(), 1);
        QVERIFY(alert->showing());
        QVERIFY(alert->ringing());
        QVERIFY(!alert->desktopNotified());
        // The next ring asks the desktop again.
        session()->respond(false);
        QTRY_VERIFY(!alert->showing());
        desktop->failures.clear();
        present();
        QTRY_VERIFY(alert->desktopNotified());
    }

    void withoutScreensNothingShows() {
        Navigator::instance()->setAttached(false);
        const auto opened = present();
        QTest::qWait(20);
        // Attached again before the checks, because a failing check leaves the function at once
        // and would otherwise leave later cases without screens.
        Navigator::instance()->setAttached(true);
        QVERIFY(!alert->showing());
        QVERIFY(pushes.isEmpty());
        QVERIFY(desktop->callsOf("show").isEmpty());
    }

    void desktopClosingTheNotificationEndsTheRingOnly() {
        present();
        QTRY_VERIFY(alert->desktopNotified());
        desktop->emitEvent(QStringLiteral("closed"), QVariantMap{{"id", BookingAlert::kNotificationId}});
        // Checked without waiting, so the ring has to stop before emitEvent() returns. The page
        // stays open, and cleanup() answers it.
        QVERIFY(!alert->ringing());
        QVERIFY(alert->showing());
    }
};

// The include after this brings in the meta-object code, needed because a Q_OBJECT class is
// defined in a source file.
QTEST_MAIN(BookingAlertTest)
#include "tst_booking_alert.moc"
