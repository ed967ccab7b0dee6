#include <QSignalSpy>
#include <QTest>
#include <ctime>

#include "core/time/app_clock.h"
#include "core/time/back_end_time.h"
#include "core/time/day_watcher.h"
#include "core/time/instant_text.h"

// Days and instants: the moments the day watcher announces, on whatever
// clock the app reads, and picked days as the back end reads them, on a
// device one hour east of UTC so that local days and UTC instants differ.
class CoreTimeTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        qputenv("TZ", "Africa/Lagos");
        tzset();
    }

    void cleanup() { AppClock::set({}); }

    // Records keep instants in local time or UTC, four-digit years: an
    // instant whose local form leaves years 1 to 9999 would be written back
    // in a form no reader takes.
    void instantsAreReadOnlyWhenTheyWriteBack_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("read");
        QTest::newRow("local, milliseconds") << "2026-12-15T19:05:07.250" << true;
        QTest::newRow("UTC") << "2026-12-15T18:05:07Z" << true;
        QTest::newRow("an offset") << "2026-12-15T19:05:07+02:00" << true;
        QTest::newRow("the last local millisecond") << "9999-12-31T23:59:59.999" << true;
        QTest::newRow("the first local day") << "0001-01-01T00:00:00" << true;
        QTest::newRow("UTC an hour before year 1 ends locally") << "0001-01-01T00:30:00Z" << true;
        QTest::newRow("an offset past 9999 in every zone") << "9999-12-31T23:00:00-14:00" << false;
        QTest::newRow("UTC past 9999 here") << "9999-12-31T23:30:00Z" << false;
        QTest::newRow("an offset before year 1") << "0001-01-01T00:00:00+14:00" << false;
        QTest::newRow("not a date") << "hier soir" << false;
        QTest::newRow("no such day") << "2026-02-30T12:00:00" << false;
        QTest::newRow("empty") << "" << false;
    }
    void instantsAreReadOnlyWhenTheyWriteBack() {
        QFETCH(QString, text);
        QFETCH(bool, read);
        const std::optional<QDateTime> at = InstantText::read(text);
        QCOMPARE(at.has_value(), read);
        if (!at)
            return;
        // Written back as a record keeps it, the text reads again the same instant.
        const QString local = at->toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        QCOMPARE(InstantText::read(local).value_or(QDateTime()), at->toLocalTime());
        QVERIFY(InstantText::writable(*at));
    }

    void dayMoments_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("next");
        const QDate d(2026, 12, 31);
        QTest::newRow("morning: the evening") << QDateTime(d, QTime(9, 0)) << QDateTime(d, QTime(18, 0));
        QTest::newRow("17:59:59") << QDateTime(d, QTime(17, 59, 59)) << QDateTime(d, QTime(18, 0));
        QTest::newRow("18:00: midnight")
            << QDateTime(d, QTime(18, 0)) << QDateTime(d.addDays(1), QTime(0, 0));
        QTest::newRow("across the year")
            << QDateTime(d, QTime(23, 0)) << QDateTime(QDate(2027, 1, 1), QTime(0, 0));
    }

    void dayMoments() {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, next);
        QCOMPARE(DayWatcher::nextMoment(now), next);
    }

    void pickedDaysAreAnchoredLocally() {
        const QDate lastDay(2026, 12, 31);
        QCOMPARE(BackEndTime::dayStartUtc(lastDay), QStringLiteral("2026-12-30T23:00:00.000Z"));
        QCOMPARE(BackEndTime::dayNoonUtc(lastDay), QStringLiteral("2026-12-31T11:00:00.000Z"));
        QCOMPARE(BackEndTime::dayEndUtc(lastDay), QStringLiteral("2026-12-31T22:59:00.000Z"));
        QCOMPARE(BackEndTime::dayLastMomentUtc(lastDay), QStringLiteral("2026-12-31T22:59:59.999Z"));
    }

    // The watcher's own timer announces the moment once it has passed, and
    // is armed again for the next one: a screen left open overnight sees
    // both the evening and the new day.
    void theTimerAnnouncesEachMomentInTurn() {
        const QDate d(2026, 7, 14);
        AppClock::set([d] { return QDateTime(d, QTime(17, 59, 59, 800)); });
        DayWatcher watcher;
        QSignalSpy changed(&watcher, &DayWatcher::changed);
        QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 1, 5000);

        AppClock::set([d] { return QDateTime(d, QTime(23, 59, 59, 800)); });
        watcher.pass(); // arms from the new time
        QCOMPARE(changed.size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 3, 5000);
    }
};

QTEST_GUILESS_MAIN(CoreTimeTest)
#include "tst_core_time.moc"
