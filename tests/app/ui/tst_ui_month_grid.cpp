/*
 * Tests the calendar page behind the date picker as plain C++, without a window. The static
 * functions are checked first: the cells of a page, their bounds and the French names. Then come
 * grid objects, which hold the bounds, the month shown and the selected day, and whose navigation,
 * selection and model rows must agree with each other. Bounds are set before moving or selecting,
 * because they decide how far both can go.
 */
#include <QSignalSpy>
#include <QTest>

#include "core/ui/month_grid.h"

namespace {
QDate d(int y, int m, int day) {
    return QDate(y, m, day);
}
} // namespace

class TestMonthGrid : public QObject {
    Q_OBJECT

  private slots:
    // Six whole weeks from the Monday on or before the 1st, whatever day
    // the month starts on and however long it is.
    void pageLayout_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QDate>("firstCell");
        QTest::addColumn<int>("daysInMonth");

        // 1 June 2026 is itself a Monday, so the page starts on the 1st with no days of May.
        QTest::newRow("starts on a Monday") << 2026 << 6 << d(2026, 6, 1) << 30;
        // 1 February 2026 is a Sunday, the case with the most days before it: six from January,
        // then 28, then eight from March to fill the 42 cells.
        QTest::newRow("starts on a Sunday, 28 days") << 2026 << 2 << d(2026, 1, 26) << 28;
        QTest::newRow("leap February") << 2028 << 2 << d(2028, 1, 31) << 29;
        // Six days of February and 31 of March make 37 cells, two more than five rows can hold.
        QTest::newRow("31 days from a Sunday fills six rows") << 2026 << 3 << d(2026, 2, 23) << 31;
        QTest::newRow("December into January") << 2026 << 12 << d(2026, 11, 30) << 31;
    }

    void pageLayout() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QDate, firstCell);
        QFETCH(int, daysInMonth);

        const QList<MonthCell> cells = MonthGrid::cells(year, month);
        QCOMPARE(cells.size(), MonthGrid::kCells);
        QCOMPARE(cells.first().date, firstCell);
        int inMonth = 0;
        for (int i = 0; i < cells.size(); ++i) {
            // Counting each date from the first cell rules out gaps and repeats, including across
            // the end of a month or year.
            QCOMPARE(cells[i].date, firstCell.addDays(i));
            // Qt numbers the days from 1 for Monday to 7 for Sunday: cell 13 gives 13 % 7 + 1 = 7,
            // the Sunday that ends the second row.
            QCOMPARE(cells[i].date.dayOfWeek(), i % 7 + 1);
            // Comparing the month without the year is enough, as 42 days cannot reach the same
            // month of another year.
            QCOMPARE(cells[i].inMonth, cells[i].date.month() == month);
            // No bounds were passed, so days of the neighbouring months are enabled as well.
            QVERIFY(cells[i].enabled);
            inMonth += cells[i].inMonth;
        }
        QCOMPARE(inMonth, daysInMonth);
    }

    void boundsDisableDaysOutside_data() {
        QTest::addColumn<QDate>("minimum");
        QTest::addColumn<QDate>("maximum");
        QTest::addColumn<QDate>("firstEnabled");
        QTest::addColumn<QDate>("lastEnabled");

        // December 2026 shows 30 Nov .. 10 Jan.
        QTest::newRow("both bounds") << d(2026, 12, 10) << d(2026, 12, 20) << d(2026, 12, 10)
                                     << d(2026, 12, 20);
        // A null date leaves that side open, so the last enabled day is simply the last one on the
        // page.
        QTest::newRow("minimum only") << d(2026, 12, 31) << QDate() << d(2026, 12, 31) << d(2027, 1, 10);
        QTest::newRow("maximum only") << QDate() << d(2026, 12, 1) << d(2026, 11, 30) << d(2026, 12, 1);
        QTest::newRow("single day") << d(2026, 12, 14) << d(2026, 12, 14) << d(2026, 12, 14)
                                    << d(2026, 12, 14);
    }

    void boundsDisableDaysOutside() {
        QFETCH(QDate, minimum);
        QFETCH(QDate, maximum);
        QFETCH(QDate, firstEnabled);
        QFETCH(QDate, lastEnabled);

        // Both bounds are included, and equality checks both directions: with a minimum of 10
        // December, the 10th must be enabled and the 9th must not.
        for (const MonthCell &cell : MonthGrid::cells(2026, 12, minimum, maximum))
            QCOMPARE(cell.enabled, cell.date >= firstEnabled && cell.date <= lastEnabled);
    }

    void frenchNames() {
        QCOMPARE(MonthGrid::titleOf(2026, 12), QStringLiteral("décembre 2026"));
        QCOMPARE(MonthGrid::titleOf(2027, 8), QStringLiteral("août 2027"));
        const QStringList days = MonthGrid::weekdayNames();
        QCOMPARE(days.size(), 7);
        QCOMPARE(days.first(), QStringLiteral("lun."));
        QCOMPARE(days.last(), QStringLiteral("dim."));
    }

    // The arrows stop at the months holding the bounds.
    void navigationStopsAtTheBounds() {
        MonthGrid grid;
        // The bounds fall inside their months, yet November 2026 and January 2027 can both be
        // shown: navigation goes by month, not by day.
        grid.setBounds(d(2026, 11, 20), d(2027, 1, 5));
        grid.showMonth(2026, 12);
        QVERIFY(grid.canShowPrevious());
        QVERIFY(grid.canShowNext());

        grid.showPrevious();
        QCOMPARE(grid.month(), 11);
        QVERIFY(!grid.canShowPrevious());
        // At the limit a further step changes nothing; it neither fails nor wraps round.
        grid.showPrevious();
        QCOMPARE(grid.month(), 11);

        // Two steps from November 2026 pass December and land in January, so the year has to
        // advance too.
        grid.showNext();
        grid.showNext();
        QCOMPARE(grid.year(), 2027);
        QCOMPARE(grid.month(), 1);
        QVERIFY(!grid.canShowNext());
        grid.showNext();
        QCOMPARE(grid.month(), 1);
    }

    // What the picker's arrow keys do: the page follows the day, and the
    // day never leaves the bounds.
    void movingTheSelection_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<int>("days");
        QTest::addColumn<QDate>("expected");

        QTest::newRow("next day") << d(2026, 12, 14) << 1 << d(2026, 12, 15);
        QTest::newRow("week back into November") << d(2026, 12, 3) << -7 << d(2026, 11, 26);
        QTest::newRow("into the next year") << d(2026, 12, 31) << 1 << d(2027, 1, 1);
        // 28 January plus 7 would be 4 February, so the move stops at the maximum and is not
        // dropped.
        QTest::newRow("held at the maximum") << d(2027, 1, 28) << 7 << d(2027, 1, 31);
        QTest::newRow("held at the minimum") << d(2026, 11, 3) << -7 << d(2026, 11, 1);
        // Even a move of 0 days applies the bounds, which brings a day from before the minimum
        // onto it.
        QTest::newRow("outside start is pulled in") << d(2026, 6, 1) << 0 << d(2026, 11, 1);
    }

    void movingTheSelection() {
        QFETCH(QDate, from);
        QFETCH(int, days);
        QFETCH(QDate, expected);

        MonthGrid grid;
        grid.setBounds(d(2026, 11, 1), d(2027, 1, 31));
        QSignalSpy selected(&grid, &MonthGrid::selectedDateChanged);
        // The day goes in through forQml and comes back as a QDateTime, while selectedDate() gives
        // a plain date; both must name the same day.
        const QDateTime result = grid.selectMoved(MonthGrid::forQml(from), days);
        QCOMPARE(result.date(), expected);
        QCOMPARE(grid.selectedDate(), expected);
        QCOMPARE(grid.year(), expected.year());
        QCOMPARE(grid.month(), expected.month());
        // One move gives one signal, also when the day was held at a bound: the day beyond it is
        // never announced.
        QCOMPARE(selected.size(), 1);
    }

    // The model QML reads: one row per cell, the chosen day marked, days
    // outside the bounds not selectable.
    void modelRows() {
        MonthGrid grid;
        // Only the minimum is set, so rows from 10 December on are enabled and the earlier ones
        // are not.
        grid.setBounds(d(2026, 12, 10), QDate());
        grid.showMonth(2026, 12);
        grid.setSelectedDate(d(2026, 12, 14));
        QCOMPARE(grid.rowCount(), MonthGrid::kCells);

        const auto at = [&](int row, MonthGrid::Role role) { return grid.data(grid.index(row), role); };
        // 30 Nov opens the page, so 14 Dec is row 14 and 9 Dec row 9.
        QCOMPARE(at(14, MonthGrid::IsoRole).toString(), QStringLiteral("2026-12-14"));
        QCOMPARE(at(14, MonthGrid::SelectedRole).toBool(), true);
        QCOMPARE(at(13, MonthGrid::SelectedRole).toBool(), false);
        QCOMPARE(at(9, MonthGrid::EnabledRole).toBool(), false);
        QCOMPARE(at(10, MonthGrid::EnabledRole).toBool(), true);
        QCOMPARE(at(0, MonthGrid::InMonthRole).toBool(), false);
        // The role holds a moment in time, so it is turned to local time before its date is taken;
        // read in another zone, it could fall on the day before or after.
        QCOMPARE(at(14, MonthGrid::DateRole).toDateTime().toLocalTime().date(), d(2026, 12, 14));
    }
};

QTEST_GUILESS_MAIN(TestMonthGrid)
#include "tst_ui_month_grid.moc"
