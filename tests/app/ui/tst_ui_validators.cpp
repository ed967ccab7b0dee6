#include <QTest>

#include "core/ui/validators.h"

// The rules fields chain in their validators; "" means the text passes.
class TestValidators : public QObject {
    Q_OBJECT

    enum Rule { Required, Email, MinLength6, Phone };

  private slots:
    void rules_data() {
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");

        const QString ok;
        QTest::newRow("required: text") << int(Required) << "Awa" << ok;
        QTest::newRow("required: empty") << int(Required) << ""
                                         << "Requis";
        QTest::newRow("required: spaces only") << int(Required) << "   "
                                               << "Requis";

        QTest::newRow("email: plain") << int(Email) << "awa@maquis.ci" << ok;
        QTest::newRow("email: padded") << int(Email) << "  awa@maquis.ci " << ok;
        QTest::newRow("email: empty") << int(Email) << ""
                                      << "Email invalide";
        QTest::newRow("email: no at") << int(Email) << "awa.maquis.ci"
                                      << "Email invalide";
        QTest::newRow("email: no dot") << int(Email) << "awa@maquis"
                                       << "Email invalide";
        QTest::newRow("email: dot only before at") << int(Email) << "awa.k@maquis"
                                                   << "Email invalide";
        QTest::newRow("email: nothing before at") << int(Email) << "@maquis.ci"
                                                  << "Email invalide";
        QTest::newRow("email: ends with dot") << int(Email) << "awa@maquis."
                                              << "Email invalide";
        QTest::newRow("email: inner space") << int(Email) << "awa k@maquis.ci"
                                            << "Email invalide";

        QTest::newRow("minLength: exactly n") << int(MinLength6) << "abcdef" << ok;
        QTest::newRow("minLength: one short") << int(MinLength6) << "abcde"
                                              << "6 caractères minimum";
        QTest::newRow("minLength: spaces count") << int(MinLength6) << "ab  cd" << ok;

        QTest::newRow("phone: empty is allowed") << int(Phone) << "" << ok;
        QTest::newRow("phone: local grouped") << int(Phone) << "07 08 09 10 11" << ok;
        QTest::newRow("phone: international") << int(Phone) << "+225 0708091011" << ok;
        QTest::newRow("phone: letters") << int(Phone) << "07 08 AB 10"
                                        << "Numéro invalide";
        QTest::newRow("phone: plus inside") << int(Phone) << "0708+091011"
                                            << "Numéro invalide";
        QTest::newRow("phone: dashes") << int(Phone) << "07-08-09-10-11"
                                       << "Numéro invalide";
        QTest::newRow("phone: too short") << int(Phone) << "+225 07"
                                          << "Numéro invalide";
    }

    void rules() {
        QFETCH(int, rule);
        QFETCH(QString, text);
        QFETCH(QString, message);
        switch (Rule(rule)) {
        case Required:
            QCOMPARE(Validators::required(text), message);
            break;
        case Email:
            QCOMPARE(Validators::email(text), message);
            break;
        case MinLength6:
            QCOMPARE(Validators::minLength(text, 6), message);
            break;
        case Phone:
            QCOMPARE(Validators::phone(text), message);
            break;
        }
    }

    // Amounts as French users type them: every text either reads as the
    // amount meant, or is refused with its reason; none reads as another.
    void amounts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value"); // -1: refused
        QTest::addColumn<QString>("problemPart");

        const QString centimes = QStringLiteral("n'a pas de centimes");
        const QString groups = QStringLiteral("groupez les chiffres par trois");
        const QString digits = QStringLiteral("chiffres uniquement");
        QTest::newRow("plain") << "12500" << qint64(12500) << "";
        QTest::newRow("space groups") << "12 500" << qint64(12500) << "";
        QTest::newRow("non-breaking space groups") << "1\u00A0250\u202F000" << qint64(1250000) << "";
        QTest::newRow("padded") << "  12 500 " << qint64(12500) << "";
        QTest::newRow("dot groups") << "12.500" << qint64(12500) << "";
        QTest::newRow("dot groups, millions") << "1.250.000" << qint64(1250000) << "";
        QTest::newRow("dot groups and zero decimals") << "12.500,00" << qint64(12500) << "";
        QTest::newRow("zero decimals after comma") << "12,00" << qint64(12) << "";
        QTest::newRow("zero decimals after dot") << "12.00" << qint64(12) << "";
        QTest::newRow("zero") << "0" << qint64(0) << "";
        QTest::newRow("ceiling") << "100 000 000 000" << qint64(100'000'000'000) << "";

        QTest::newRow("comma decimals") << "12,5" << qint64(-1) << centimes;
        QTest::newRow("comma read as decimals, not thousands") << "12,500" << qint64(-1) << centimes;
        QTest::newRow("dot decimals") << "12.5" << qint64(-1) << centimes;
        QTest::newRow("grouped with decimals") << "12 500,50" << qint64(-1) << centimes;
        QTest::newRow("space groups of two") << "1 25 00" << qint64(-1) << groups;
        QTest::newRow("double space") << "12  500" << qint64(-1) << groups;
        QTest::newRow("dot groups of two") << "1.25.000" << qint64(-1) << groups;
        QTest::newRow("spaces and dots mixed") << "1 250.000" << qint64(-1) << groups;
        QTest::newRow("dot before the comma not grouping") << "12.5,00" << qint64(-1) << groups;
        QTest::newRow("two commas") << "1,250,000" << qint64(-1) << digits;
        QTest::newRow("letters") << "12 5OO" << qint64(-1) << digits;
        QTest::newRow("currency written") << "12 500 FCFA" << qint64(-1) << digits;
        QTest::newRow("comma without decimals") << "12," << qint64(-1) << digits;
        QTest::newRow("negative") << "-500" << qint64(-1) << "négatif";
        QTest::newRow("above the ceiling") << "100 000 000 001" << qint64(-1) << "trop élevé";
        QTest::newRow("far above") << "99999999999999999999" << qint64(-1) << "trop élevé";
        QTest::newRow("blank") << "   " << qint64(-1) << "requis";
    }

    void amounts() {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        QFETCH(QString, problemPart);
        const Validators::AmountReading reading = Validators::readAmount(text);
        QCOMPARE(reading.value.value_or(-1), value);
        QCOMPARE(Validators::amountValue(text), double(value));
        if (value >= 0) {
            QVERIFY(reading.problem.isEmpty());
            QCOMPARE(Validators::amount(text), QString());
        } else {
            QVERIFY2(reading.problem.contains(problemPart, Qt::CaseInsensitive), qPrintable(reading.problem));
        }
    }

    // A blank field is the "required" rule's to judge, so the rules chain.
    void blankAmountIsLeftToRequired() {
        QCOMPARE(Validators::amount(QStringLiteral(" ")), QString());
        QCOMPARE(Validators::required(QStringLiteral(" ")) + Validators::amount(QStringLiteral(" ")),
                 QStringLiteral("Requis"));
    }

    void requiredTakesTheCallersMessage() {
        QCOMPARE(Validators::required(QString(), QStringLiteral("Nom requis")), QStringLiteral("Nom requis"));
        QCOMPARE(Validators::required(QStringLiteral("x"), QStringLiteral("Nom requis")), QString());
    }
};

QTEST_GUILESS_MAIN(TestValidators)
#include "tst_ui_validators.moc"
