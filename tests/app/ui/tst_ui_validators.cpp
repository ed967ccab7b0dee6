/*
 * Checks the text validators of the form fields and the key filters of the figure fields against
 * tables of inputs. Qt Test runs each _data slot first, then the slot of the same name once per
 * row, so a row is a case of its own with its own name in the report. The rules table carries a
 * rule number beside the text and the expected message, and rules() turns that number into the
 * matching Validators call. The key filters are compiled here into expressions and tried on whole
 * strings. The cases share no state and can run in any order.
 */
#include <QTest>

#include "core/ui/validators.h"

// The rules fields chain in their validators; "" means the text passes.
class TestValidators : public QObject {
    Q_OBJECT

    enum Rule { Required, Email, MinLength6, Phone, Amount, Count };

  private slots:
    // A row's rule travels as an int because the column is declared that way; rules() casts it
    // back to the enum. A new rule therefore needs an enum value, its rows and a case in that
    // switch, since a value without a case would compare nothing and pass.
    void rules_data() {
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");

        // A null QString, which compares equal to an empty one, so a validator may return either
        // for a text that passes.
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
        // This text does hold a dot and an at sign, so a rule that merely looked for both would
        // accept it. The row pins that the dot has to come after the at sign.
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
        // Two letters, two spaces and two letters make 6, so inner spaces count towards the
        // length.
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
        // The characters are all ones the accepted rows use; it is the length, five digits in all,
        // that gets this refused.
        QTest::newRow("phone: too short") << int(Phone) << "+225 07"
                                          << "Numéro invalide";

        // The figure rules read as the forms do (the reader's own table is
        // in tst_ui_nombre_saisi); only their bounds differ.
        QTest::newRow("amount: grouped") << int(Amount) << "350 000" << ok;
        QTest::newRow("amount: empty is allowed") << int(Amount) << "" << ok;
        QTest::newRow("amount: centimes") << int(Amount) << "12,50"
                                          << "Nombre entier sans point ni virgule (ex. 12 500)";
        // 1 234 567 890 123 is over the bound of 100 000 000 000, so the message names the bound
        // instead of calling the text unreadable.
        QTest::newRow("amount: 13 digits") << int(Amount) << "1234567890123"
                                           << "Au plus 100 000 000 000";
        QTest::newRow("count: a thousand") << int(Count) << "1 000" << ok;
        // One above the bound, so an off-by-one in the comparison shows here.
        QTest::newRow("count: past a million") << int(Count) << "1 000 001"
                                               << "Au plus 1 000 000";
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
            // The 6 has to stay in step with the MinLength6 rows, whose texts of 6 and 5
            // characters sit on both sides of it.
            QCOMPARE(Validators::minLength(text, 6), message);
            break;
        case Phone:
            QCOMPARE(Validators::phone(text), message);
            break;
        case Amount:
            QCOMPARE(Validators::amount(text), message);
            break;
        case Count:
            QCOMPARE(Validators::count(text), message);
            break;
        }
    }

    // The keys a figure field lets through: grouped digits go in whole,
    // letters never; a point only where the reader is to say why not.
    void figureKeys_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("digits");
        QTest::addColumn<bool>("withPoint");
        QTest::newRow("digits") << "12500" << true << true;
        QTest::newRow("grouped by a space") << "12 500" << true << true;
        // Figures can be grouped with a narrow no-break space (U+202F) or a no-break space
        // (U+00A0), as in a pasted amount; this row mixes both in 1 250 000.
        QTest::newRow("grouped by no-break spaces") << QStringLiteral("1\u202f250\u00a0000") << true << true;
        QTest::newRow("a point") << "12.500" << false << true;
        QTest::newRow("a letter") << "12a500" << false << false;
        QTest::newRow("a minus") << "-5" << false << false;
    }

    void figureKeys() {
        QFETCH(QString, typed);
        // Anchoring makes the expression cover the whole text. Without it a search in "12a500"
        // could succeed on the "12" alone and the letter would go unnoticed.
        const QRegularExpression digits(QRegularExpression::anchoredPattern(Validators::figureKeys().pattern()));
        const QRegularExpression withPoint(
            QRegularExpression::anchoredPattern(Validators::figureKeysWithPoint().pattern()));
        // An invalid expression matches nothing, so the rows expecting false would pass for the
        // wrong reason without this check.
        QVERIFY2(digits.isValid() && withPoint.isValid(), qPrintable(digits.errorString()));
        // QTEST compares with the current row's value in the named column, so no QFETCH is needed
        // for it.
        QTEST(digits.match(typed).hasMatch(), "digits");
        QTEST(withPoint.match(typed).hasMatch(), "withPoint");
    }

    // The second argument replaces the default "Requis" when the text is empty, and must not leak
    // out when the text passes.
    void requiredTakesTheCallersMessage() {
        QCOMPARE(Validators::required(QString(), QStringLiteral("Nom requis")), QStringLiteral("Nom requis"));
        QCOMPARE(Validators::required(QStringLiteral("x"), QStringLiteral("Nom requis")), QString());
    }
};

QTEST_GUILESS_MAIN(TestValidators)
#include "tst_ui_validators.moc"
