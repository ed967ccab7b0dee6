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

    void requiredTakesTheCallersMessage() {
        QCOMPARE(Validators::required(QString(), QStringLiteral("Nom requis")), QStringLiteral("Nom requis"));
        QCOMPARE(Validators::required(QStringLiteral("x"), QStringLiteral("Nom requis")), QString());
    }
};

QTEST_GUILESS_MAIN(TestValidators)
#include "tst_ui_validators.moc"
