/*
 * Tests how typed text becomes a whole number, a refusal with a French message, or neither when
 * the field is blank. The rows feed lireMontantSaisi with its built-in limit and lireNombreSaisi
 * with limits given by the caller. Each result is read through valeur and erreur, with -1 standing
 * in the tables for no value.
 */
#include <QLocale>
#include <QTest>

#include "core/ui/nombre_saisi.h"

// The one reading of a figure a person types, which every amount, price
// and quantity field goes through: what is read is what the user meant,
// or it is refused in French under the field; never another figure.
class TestNombreSaisi : public QObject {
    Q_OBJECT

  private slots:
    void frenchInputs_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<qint64>("valeur"); // -1: none
        QTest::addColumn<QString>("erreur");

        // Messages are compared word for word, so rewording one in the tested code means changing
        // it here too.
        const QString decimal = QStringLiteral("Nombre entier sans point ni virgule (ex. 12 500)");
        const QString chiffres = QStringLiteral("Chiffres seulement (ex. 12 500)");
        const QString groupes = QStringLiteral("Groupez les chiffres par trois (ex. 12 500)");
        const QString auPlus = QStringLiteral("Au plus 100 000 000 000");
        const QString ok;

        QTest::newRow("digits") << "12500" << qint64(12500) << ok;
        QTest::newRow("grouped by a space") << "12 500" << qint64(12500) << ok;
        QTest::newRow("grouped by a no-break space") << QStringLiteral("12\u00a0500") << qint64(12500) << ok;
        QTest::newRow("grouped by a narrow no-break space")
            << QStringLiteral("1\u202f000\u202f000") << qint64(1000000) << ok;
        // The text comes from Qt's French locale, so whichever space Qt groups digits with must be
        // read back.
        QTest::newRow("as the app writes it")
            << QLocale(QLocale::French).toString(qint64(2500000)) << qint64(2500000) << ok;
        QTest::newRow("spaces around") << "  500 " << qint64(500) << ok;
        QTest::newRow("zero") << "0" << qint64(0) << ok;
        // A field left empty or blank has no value but is not an error either.
        QTest::newRow("empty") << "" << qint64(-1) << ok;
        QTest::newRow("blank") << "   " << qint64(-1) << ok;
        // 12.500 might mean 12 500 or twelve and a half, so it is refused rather than guessed.
        // "12,00" is refused as well, though its value is whole.
        QTest::newRow("dot as thousands") << "12.500" << qint64(-1) << decimal;
        QTest::newRow("decimal comma") << "12,5" << qint64(-1) << decimal;
        QTest::newRow("zero centimes") << "12,00" << qint64(-1) << decimal;
        // The last group here has two digits; in the next row the first has five, where three is
        // the most allowed.
        QTest::newRow("groups not of three") << "1 25" << qint64(-1) << groupes;
        QTest::newRow("long first group") << "12500 000" << qint64(-1) << groupes;
        QTest::newRow("negative") << "-5" << qint64(-1) << chiffres;
        QTest::newRow("letters") << "cinq mille" << qint64(-1) << chiffres;
        QTest::newRow("digits and letters") << "12a500" << qint64(-1) << chiffres;
        QTest::newRow("exponent") << "5e3" << qint64(-1) << chiffres;
        // These are digits in Unicode, yet only 0 to 9 are accepted.
        QTest::newRow("other script's digits") << QStringLiteral("١٢") << qint64(-1) << chiffres;
        QTest::newRow("the bound itself") << "100 000 000 000" << qint64(100'000'000'000) << ok;
        QTest::newRow("one past the bound") << "100000000001" << qint64(-1) << auPlus;
        QTest::newRow("13 digits") << "1234567890123" << qint64(-1) << auPlus;
        // Twenty digits do not fit in a qint64, whose largest value has 19. The answer must still
        // be "too large", not a wrapped number or the message about digits.
        QTest::newRow("past 64 bits") << "99999999999999999999" << qint64(-1) << auPlus;
        QTest::newRow("400 digits") << QString(400, u'9') << qint64(-1) << auPlus;
    }

    void frenchInputs() {
        QFETCH(QString, texte);
        QFETCH(qint64, valeur);
        QFETCH(QString, erreur);
        const NombreSaisi lu = lireMontantSaisi(texte);
        // -1 can safely mark a missing value, since a minus sign is refused and no typed text
        // yields a negative number.
        QCOMPARE(lu.valeur.value_or(-1), valeur);
        QCOMPARE(lu.erreur, erreur);
        // vide() needs both a missing value and no message: true for "   ", false for "12a500" and
        // for "0".
        QCOMPARE(lu.vide(), valeur < 0 && erreur.isEmpty());
    }

    // A field's own bounds, e.g. a percentage from 1 to 99.
    void bounds_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<qint64>("valeur");
        QTest::addColumn<QString>("erreur");
        QTest::newRow("inside") << "15" << qint64(15) << QString();
        QTest::newRow("the floor") << "1" << qint64(1) << QString();
        QTest::newRow("under the floor") << "0" << qint64(-1) << QStringLiteral("Au moins 1");
        QTest::newRow("over the top") << "150" << qint64(-1) << QStringLiteral("Au plus 99");
        // Nothing typed is not treated as 0, so the floor of 1 raises no message.
        QTest::newRow("empty is no figure") << "" << qint64(-1) << QString();
    }

    void bounds() {
        QFETCH(QString, texte);
        QFETCH(qint64, valeur);
        QFETCH(QString, erreur);
        // The upper limit comes first and the floor second; both are allowed values.
        const NombreSaisi lu = lireNombreSaisi(texte, 99, 1);
        QCOMPARE(lu.valeur.value_or(-1), valeur);
        QCOMPARE(lu.erreur, erreur);
    }
};

QTEST_GUILESS_MAIN(TestNombreSaisi)
#include "tst_ui_nombre_saisi.moc"
