/*
 * Checks the French text that Formats makes of amounts, plain numbers, dates and pattern-formatted
 * moments, first through direct C++ calls and at the end through QML bindings. Qt Test runs a slot
 * once per row of the _data slot that bears its name, and the slot fetches its columns by name.
 * Expected numbers are put together from the two separator constants, because the special spaces
 * could not be told from ordinary ones in the rows.
 */
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include "core/theme/formats.h"

namespace {
// The separators the French locales use: a narrow no-break space between
// groups of digits, a no-break space before the currency.
const QString kGroup = QStringLiteral("\u202F");
// The no-break space is part of the constant, so a row adds it straight after the digits.
const QString kCurrency = QStringLiteral("\u00A0FCFA");

// Joins groups of digits with the narrow space: {"12", "500"} gives "12", U+202F, "500". A minus
// sign or the currency is added by the row itself.
QString grouped(std::initializer_list<const char *> groups) {
    QStringList parts;
    for (const char *group : groups)
        parts << QString::fromLatin1(group);
    return parts.join(kGroup);
}
} // namespace

class TestThemeFormats : public QObject {
    Q_OBJECT

  private slots:
    void money_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0") + kCurrency;
        QTest::newRow("no group") << 500.0 << QStringLiteral("500") + kCurrency;
        QTest::newRow("one group") << 12500.0 << grouped({"12", "500"}) + kCurrency;
        // Rounding comes before grouping: 1234567.6 becomes 1234568, then 1 234 568.
        QTest::newRow("rounded up") << 1234567.6 << grouped({"1", "234", "568"}) + kCurrency;
        QTest::newRow("negative") << -12500.0 << QStringLiteral("-") + grouped({"12", "500"}) + kCurrency;
        // Rounding half up, or half to even, would give -2 here.
        QTest::newRow("half rounds away from zero") << -2.5 << QStringLiteral("-3") + kCurrency;
        // The sign goes when the rounded amount is zero, so -0.4 does not read "-0".
        QTest::newRow("no negative zero") << -0.4 << QStringLiteral("0") + kCurrency;
    }

    void money() {
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QCOMPARE(Formats::money(amount), expected);
    }

    void number_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0");
        QTest::newRow("millions") << 1234567.0 << grouped({"1", "234", "567"});
        // 999.5 has three whole digits but rounds to 1000, so a separator must appear.
        QTest::newRow("rounded into a new group") << 999.5 << grouped({"1", "000"});
        QTest::newRow("negative") << -1500.0 << QStringLiteral("-") + grouped({"1", "500"});
    }

    void number() {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(Formats::number(value), expected);
    }

    void dates() {
        // Day, month, hour and minute mostly have one digit, which shows the zero padding, and day
        // 5 differs from month 1, which shows their order.
        const QDateTime morning(QDate(2026, 1, 5), QTime(9, 5));
        QCOMPARE(Formats::dateTime(morning), QStringLiteral("05/01/2026 · 09:05"));
        QCOMPARE(Formats::date(QDate(2026, 1, 5)), QStringLiteral("05/01/2026"));
        // A default-constructed date is invalid, and its text must be empty.
        QCOMPARE(Formats::dateTime(QDateTime()), QString());
        QCOMPARE(Formats::date(QDate()), QString());
    }

    void formatDate_data() {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        const QDateTime monday(QDate(2026, 12, 14), QTime(9, 5));
        const QDateTime evening(QDate(2026, 12, 14), QTime(21, 30));
        QTest::newRow("long day") << monday << "EEEE d MMMM" << QStringLiteral("lundi 14 décembre");
        QTest::newRow("short month") << monday << "d MMM yyyy" << QStringLiteral("14 déc. 2026");
        QTest::newRow("time") << monday << "HH:mm" << QStringLiteral("09:05");
        QTest::newRow("short day") << monday << "EEE" << QStringLiteral("lun.");
        QTest::newRow("one-letter day") << monday << "E" << QStringLiteral("lun.");
        QTest::newRow("month and year") << monday << "MMMM yyyy" << QStringLiteral("décembre 2026");
        QTest::newRow("stand-alone month") << monday << "LLLL" << QStringLiteral("décembre");
        QTest::newRow("stand-alone short month") << monday << "LLL" << QStringLiteral("déc.");
        QTest::newRow("morning marker") << monday << "a" << QStringLiteral("AM");
        QTest::newRow("12-hour clock") << evening << "h:mm a" << QStringLiteral("9:30 PM");
        QTest::newRow("two-digit year") << monday << "dd/MM/yy" << QStringLiteral("14/12/26");
        // The d and the a inside the quotes would otherwise be read as the day and the morning
        // marker.
        QTest::newRow("quoted letters kept")
            << evening << "'Semaine du' d" << QStringLiteral("Semaine du 14");
        QTest::newRow("quoted word inside")
            << evening << "d MMMM 'à' HH:mm" << QStringLiteral("14 décembre à 21:30");
        // Inside a quoted part, a doubled quote stands for one quote: 09, then h, then '.
        QTest::newRow("escaped quote") << monday << "HH'h'''" << QStringLiteral("09h'");
    }

    void formatDate() {
        QFETCH(QDateTime, value);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(Formats::formatDate(value, pattern), expected);
    }

    void fromQml() {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        // JavaScript counts months from 0, so month 11 is December and the day is the same Monday
        // as in the C++ rows.
        component.setData(R"(
            import QtQml
            import Zelka.App
            QtObject {
                property string amount: Formats.money(12500)
                property string day: Formats.formatDate(new Date(2026, 11, 14, 9, 5), "EEEE d MMMM")
                property string count: Formats.number(1500)
            })",
                          QUrl());
        // create() returns null when the QML does not load, so the errors are printed before a
        // property is read.
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QCOMPARE(root->property("amount").toString(), grouped({"12", "500"}) + kCurrency);
        QCOMPARE(root->property("day").toString(), QStringLiteral("lundi 14 décembre"));
        QCOMPARE(root->property("count").toString(), grouped({"1", "500"}));
    }
};

QTEST_MAIN(TestThemeFormats)
#include "tst_theme_formats.moc"
