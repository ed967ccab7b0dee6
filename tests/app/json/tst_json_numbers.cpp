/*
 * Checks how JSON numbers are turned into bounded integers, bounded doubles, francs and text. Most
 * integer cases are rows of one table, and each row is read through several entry points that must
 * agree on the problem and on the value. Refusals are told apart: absent, not a number, not whole,
 * or out of range. The rows gather around the places where a double and a 64-bit integer stop
 * agreeing, 2^53 and 2^63.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <limits>

#include "core/json/json_numbers.h"

using JsonNumbers::Problem;

namespace {
// The value as the back end's JSON text decodes it: Qt keeps a number
// without fraction or exponent that fits 64 bits as an integer, any other
// as a double.
QJsonValue decoded(const char *number) {
    // QJsonDocument parses only an object or an array at the top, so the number is wrapped: 12
    // becomes {"n":12} and is read back from "n".
    return QJsonDocument::fromJson(QByteArray("{\"n\":") + number + '}').object().value(QStringLiteral("n"));
}
} // namespace

// A number from outside reaches an integer only within the bounds its
// record gives it, whatever JSON sends: a double of any size, a fraction,
// an integer beyond 2^53 kept exact.
class JsonNumbersTest : public QObject {
    Q_OBJECT

  private slots:
    void wholeNumbers_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<qint64>("min");
        QTest::addColumn<qint64>("max");
        QTest::addColumn<int>("problem");
        QTest::addColumn<qint64>("value");
        const qint64 big = std::numeric_limits<qint64>::max();
        const qint64 small = std::numeric_limits<qint64>::min();
        // Rows that expect a problem leave value at 0; it is compared only when the read succeeds.
        const auto row = [](const char *name, const char *json, qint64 min, qint64 max, Problem problem,
                            qint64 value = 0) {
            QTest::newRow(name) << QString::fromLatin1(json) << min << max << int(problem) << value;
        };
        row("an integer", "12", 0, 100, Problem::None, 12);
        row("a whole double", "3.0", 0, 100, Problem::None, 3);
        row("an exponent", "1e2", 0, 100, Problem::None, 100);
        // Both bounds are inclusive: 1 and 1000 pass for 1 to 1000, while 0 and 1001 further down
        // do not.
        row("the lower bound", "1", 1, 1000, Problem::None, 1);
        row("the upper bound", "1000", 1, 1000, Problem::None, 1000);
        // 2.7 lies well within 0 to 100, so the fraction alone causes the refusal.
        row("a fraction is never rounded", "2.7", 0, 100, Problem::NotWhole);
        row("a negative fraction", "-2.5", -10, 10, Problem::NotWhole);
        row("below", "0", 1, 1000, Problem::OutOfRange);
        row("above", "1001", 1, 1000, Problem::OutOfRange);
        row("beyond an int, within its bounds", "3000000000", 0, big, Problem::None, 3'000'000'000);
        // 3e9 is whole, so it is refused for its size and not for the way it is written.
        row("beyond an int, above its bounds", "3e9", 1, 1000, Problem::OutOfRange);
        row("beyond 64 bits", "1e19", small, big, Problem::OutOfRange);
        // One above the largest qint64. That maximum becomes 2^63 itself when turned into a
        // double, so a plain comparison between doubles would let this value through.
        row("2^63 exactly", "9223372036854775808", small, big, Problem::OutOfRange);
        // The smallest qint64 is a power of two, which a double holds exactly, so it is accepted
        // in either form.
        row("-2^63", "-9223372036854775808", small, big, Problem::None, small);
        row("the largest double", "1e300", small, big, Problem::OutOfRange);
        // This is 2^53 + 1. Passing through a double would give 9007199254740992, so the integer
        // has to be read as an integer.
        row("beyond 2^53, kept exact", "9007199254740993", 0, big, Problem::None, 9'007'199'254'740'993);
        // The same number is refused once the caller sets kExactMax as its upper bound.
        row("beyond 2^53, past the exact bound", "9007199254740993", 0, JsonNumbers::kExactMax,
            Problem::OutOfRange);
        // Digits inside a string are not converted, even when they spell a number within the
        // bounds.
        row("text", "\"12\"", 0, 100, Problem::NotANumber);
        row("true", "true", 0, 100, Problem::NotANumber);
        row("an object", "{}", 0, 100, Problem::NotANumber);
        // JSON null counts as a missing value, not as one of the wrong type.
        row("null", "null", 0, 100, Problem::Absent);
    }
    void wholeNumbers() {
        QFETCH(QString, json);
        QFETCH(qint64, min);
        QFETCH(qint64, max);
        QFETCH(int, problem);
        QFETCH(qint64, value);
        const QJsonValue number = decoded(json.toLatin1().constData());
        // The same through the JSON value, its QVariant (a QVariantMap of
        // the answer) and, for numbers, the double alone.
        QList<JsonNumbers::Whole> reads{JsonNumbers::whole(number, min, max),
                                        JsonNumbers::whole(number.toVariant(), min, max)};
        if (number.isDouble() && number.toVariant().typeId() == QMetaType::Double)
            reads.append(JsonNumbers::whole(number.toDouble(), min, max));
        for (const JsonNumbers::Whole &read : reads) {
            QCOMPARE(int(read.problem), problem);
            // A value is present exactly when there is no problem, so a caller may test either
            // one.
            QCOMPARE(read.value.has_value(), problem == int(Problem::None));
            if (read)
                QCOMPARE(*read, value);
        }
    }

    void absentValues() {
        QCOMPARE(JsonNumbers::whole(QJsonValue(QJsonValue::Undefined), 0, 1).problem, Problem::Absent);
        // An invalid QVariant and one holding a null pointer are both absent, like an undefined
        // JSON value.
        QCOMPARE(JsonNumbers::whole(QVariant(), 0, 1).problem, Problem::Absent);
        QCOMPARE(JsonNumbers::whole(QVariant::fromValue(nullptr), 0, 1).problem, Problem::Absent);
        QCOMPARE(
            JsonNumbers::whole(QVariant(qulonglong(1) << 63), 0, std::numeric_limits<qint64>::max()).problem,
            Problem::OutOfRange);
        QCOMPARE(JsonNumbers::whole(std::numeric_limits<double>::infinity(), 0, 1).problem,
                 Problem::OutOfRange);
        // NaN is neither below the minimum nor above the maximum when compared, so two plain bound
        // checks would not catch it.
        QCOMPARE(JsonNumbers::whole(std::numeric_limits<double>::quiet_NaN(), 0, 1).problem,
                 Problem::OutOfRange);
    }

    void numbersWithAFraction() {
        // The fallback -1 lies outside 0 to 100, so a refused number cannot be mistaken for the
        // expected one.
        QCOMPARE(JsonNumbers::number(decoded("12.5"), 0, 100).valueOr(-1), 12.5);
        QCOMPARE(JsonNumbers::number(decoded("100"), 0, 100).valueOr(-1), 100.0);
        QCOMPARE(JsonNumbers::number(decoded("1e300"), 0, 100).problem, Problem::OutOfRange);
        QCOMPARE(JsonNumbers::number(decoded("-0.5"), 0, 100).problem, Problem::OutOfRange);
        QCOMPARE(JsonNumbers::number(decoded("\"5\""), 0, 100).problem, Problem::NotANumber);
        QCOMPARE(JsonNumbers::number(QVariant(std::numeric_limits<double>::quiet_NaN()), 0, 100).problem,
                 Problem::OutOfRange);
        // QVariant itself would convert "5" to 5.0, so the type has to be looked at before the
        // value.
        QCOMPARE(JsonNumbers::number(QVariant(QStringLiteral("5")), 0, 100).problem, Problem::NotANumber);
        // Francs: a fraction of a franc cut, nothing beyond the bound.
        QCOMPARE(JsonNumbers::francs(QVariant(1500.9), 100'000).valueOr(-1), qint64(1500));
        // The bound has to be checked before the fraction is cut, because converting a double
        // beyond 64 bits to an integer is undefined in C++.
        QCOMPARE(JsonNumbers::francs(QVariant(1e19), 100'000).problem, Problem::OutOfRange);
        QCOMPARE(JsonNumbers::francs(QVariant(-1), 100'000).problem, Problem::OutOfRange);
    }

    void messagesSayWhy() {
        QCOMPARE(JsonNumbers::problemText(Problem::NotWhole, QStringLiteral("quantite"), 1, 1000),
                 QStringLiteral("« quantite » n'est pas un nombre entier"));
        // The bounds are written the French way, with a narrow no-break space between thousands:
        // 1000 becomes 1 000.
        QCOMPARE(JsonNumbers::problemText(Problem::OutOfRange, QStringLiteral("quantite"), 1, 1000),
                 QStringLiteral("« quantite » hors des bornes (de 1 à 1\u202F000)"));
        QCOMPARE(JsonNumbers::problemText(Problem::NotANumber, QStringLiteral("prix"), 0, 1),
                 QStringLiteral("« prix » n'est pas un nombre"));
    }

    void numbersAsText_data() {
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 12.0 << "12";
        QTest::newRow("negative") << -3.0 << "-3";
        QTest::newRow("beyond an int") << 3e9 << "3000000000";
        // All sixteen digits are kept. Qt's default of six significant digits would give
        // 9.0072e+15 here, and 1.23457e+06 for the last row.
        QTest::newRow("2^53") << 9007199254740992.0 << "9007199254740992";
        QTest::newRow("beyond 64 bits") << 1e19 << "1e+19";
        QTest::newRow("the largest") << 1e300 << "1e+300";
        QTest::newRow("a fraction") << 2.5 << "2.5";
        QTest::newRow("many digits") << 1234567.25 << "1234567.25";
    }
    void numbersAsText() {
        QFETCH(double, number);
        // QTEST compares with the "text" column directly, so only the number is fetched.
        QTEST(JsonNumbers::text(number), "text");
    }
};

// No window is needed, so the test runs on a core application without a display.
QTEST_GUILESS_MAIN(JsonNumbersTest)
#include "tst_json_numbers.moc"
