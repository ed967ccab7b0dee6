/*
 * Checks, with no server or window, the pure conversions on either side of the ticketing screens:
 * typed rows turned into ticket types, a creation body built from them, and event maps turned into
 * links and display text. Typed input is table driven, Qt Test running typedTypes once for each
 * row that typedTypes_data adds. The other tests pass literal maps straight to static functions
 * and compare the results. The base URL set in readingAnEvent is the one piece of shared state,
 * and it has to be set before a link is derived from it.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include "core/api/api_config.h"
#include "features/billetterie/data/billetterie_api.h"

// How the ticketing screens read what is typed and what the back end sends.
class BilletterieTest : public QObject {
    Q_OBJECT
  private slots:
    // The creation sheet's rows as the back end takes them: nameless rows
    // dropped, French thousands read, anything else refused with a message
    // rather than sent as a free ticket or as no limit.
    void typedTypes_data() {
        QTest::addColumn<QVariantList>("rows");
        QTest::addColumn<QJsonArray>("types");
        QTest::addColumn<QString>("erreur");
        // All three fields stay text, as typed; fromUtf8 keeps accents such as the one in "Entrée
        // libre" intact.
        const auto row = [](const char *nom, const char *prix, const char *quota) {
            return QVariantMap{{"nom", QString::fromUtf8(nom)},
                               {"prix", QString::fromUtf8(prix)},
                               {"quota", QString::fromUtf8(quota)}};
        };
        const auto type = [](const char *nom, double prix, qint64 quota) {
            return QJsonObject{{"nom", nom}, {"prix", prix}, {"quota", quota}};
        };
        QTest::newRow("thousands spaces")
            << QVariantList{row(" VIP ", "5 000", "1 000")} << QJsonArray{type("VIP", 5000, 1000)} << "";
        QTest::newRow("no-break space")
            << QVariantList{row("VIP", "12\u00A0500", "")} << QJsonArray{type("VIP", 12500, 0)} << "";
        QTest::newRow("empty quota: no limit; empty price: free")
            << QVariantList{row("Entrée libre", "", "")} << QJsonArray{type("Entrée libre", 0, 0)} << "";
        // The last row has a blank name and an unreadable price and quota, yet no error is
        // expected: a nameless row is dropped before its numbers can be refused.
        QTest::newRow("nameless rows dropped")
            << QVariantList{row("", "100", "1"), row("Standard", "2000", "50"), row("  ", "x", "y")}
            << QJsonArray{type("Standard", 2000, 50)} << "";
        // Dropping every row leaves nothing to sell, which is an error and not an empty success.
        QTest::newRow("only nameless rows")
            << QVariantList{row("", "5000", "")} << QJsonArray() << "Ajoutez au moins un type de ticket.";
        QTest::newRow("price that is not a number")
            << QVariantList{row("VIP", "abc", "")} << QJsonArray() << "Prix de « VIP » : ";
        // A plain decimal parse would take "5.000" as 5, a thousandth of the likely meaning, so
        // the dot is refused.
        QTest::newRow("price with a dot")
            << QVariantList{row("VIP", "5.000", "")} << QJsonArray() << "Prix de « VIP » : ";
        QTest::newRow("quota with a dot")
            << QVariantList{row("VIP", "5000", "1.000")} << QJsonArray() << "Quota de « VIP » : ";
        QTest::newRow("negative quota")
            << QVariantList{row("VIP", "5000", "-3")} << QJsonArray() << "Quota de « VIP » : ";
    }

    void typedTypes() {
        QFETCH(QVariantList, rows);
        QFETCH(QJsonArray, types);
        QFETCH(QString, erreur);
        const BilletterieTypesLus lus = lireTypesBilletterie(rows);
        // A refused row is expected to yield no types at all, not a partial list.
        QCOMPARE(lus.types, types);
        // Every string starts with an empty one, so the success rows need their own isEmpty check.
        QVERIFY2(erreur.isEmpty() ? lus.erreur.isEmpty() : lus.erreur.startsWith(erreur),
                 qPrintable(lus.erreur));
        if (erreur.endsWith(QStringLiteral(": ")))
            QVERIFY(lus.erreur.size() > erreur.size()); // says why
    }

    void creationBodyLeavesOutWhatIsMissing() {
        const QJsonArray types{QJsonObject{{"nom", "VIP"}, {"prix", 5000.0}, {"quota", 10}}};
        QCOMPARE(BilletterieApi::creationBody("Gala", "", std::nullopt, types),
                 (QJsonObject{{"titre", "Gala"}, {"types", types}}));
        const QJsonObject full = BilletterieApi::creationBody("Gala", "Maquis Le Baobab",
                                                              QStringLiteral("2030-03-14T00:00:00"), types);
        // QJsonObject returns its keys sorted, so the expected list is alphabetical whatever the
        // insertion order.
        QCOMPARE(full.keys(), (QStringList{"dateVovad", "lieu", "titre", "types"}));
        QCOMPARE(full.value("dateVovad").toString(), QStringLiteral("2030-03-14T00:00:00"));
    }

    void readingAnEvent() {
        ApiConfig::setBaseUrl(QStringLiteral("https://api.exemple.ci:8443/api/v1"));
        // Scheme, host and port are kept while the /api/v1 path gives way to /billet/ and the
        // token.
        QCOMPARE(BilletterieRecord::lienPublic({{"token", "abc"}}),
                 QStringLiteral("https://api.exemple.ci:8443/billet/abc"));
        QCOMPARE(BilletterieRecord::lienPublic({{"token", "abc"}, {"url", "https://vente.ci/x"}}),
                 QStringLiteral("https://vente.ci/x"));
        QVERIFY(BilletterieRecord::ouvert({}));
        QVERIFY(BilletterieRecord::ouvert({{"actif", true}}));
        // An invalid QVariant converts to false, so a bare toBool would show this event as closed;
        // only an explicit false closes it.
        QVERIFY(BilletterieRecord::ouvert({{"actif", QVariant()}}));
        QVERIFY(!BilletterieRecord::ouvert({{"actif", false}}));
        QCOMPARE(BilletterieRecord::textePartage({{"titre", "Gala"}, {"url", "https://v.ci/g"}}),
                 QStringLiteral("Achetez votre ticket pour « Gala » : https://v.ci/g"));
        const QVariantMap carte = BilletterieUi::carte({{"id", 42.0}, {"revenu", 12000.0}});
        // JSON numbers arrive as doubles, and the id must still read "42" with no decimals.
        QCOMPARE(carte.value("id").toString(), QStringLiteral("42"));
        QCOMPARE(carte.value("titre").toString(), QStringLiteral("—"));
        const QString revenu = carte.value("revenu").toString();
        // The separator between 12 and 000 is left open; only the no-break space before F is
        // pinned.
        QVERIFY2(revenu.startsWith(QStringLiteral("12")) && revenu.endsWith(QStringLiteral("000\u00A0F")), qPrintable(revenu));
        // With a quota the count reads "sold / quota"; without, the count alone.
        const QVariantList types = BilletterieUi::types(
            {{"types", QVariantList{QVariantMap{{"nom", "VIP"}, {"vendus", 3.0}, {"quota", 10.0}},
                                    QVariantMap{{"vendus", 2.0}, {"quota", 0.0}}}}});
        QCOMPARE(types.at(0).toMap().value("vendus").toString(), QStringLiteral("3 / 10"));
        QCOMPARE(types.at(1).toMap().value("vendus").toString(), QStringLiteral("2"));
        QCOMPARE(types.at(1).toMap().value("nom").toString(), QStringLiteral("—"));
        const QVariantList tickets = BilletterieUi::tickets(
            {{"tickets", QVariantList{QVariantMap{{"codeQr", "BLT-1"}, {"statut", "SCANNE"}},
                                      QVariantMap{{"codeQr", "BLT-2"}, {"statut", "VALIDE"}}}}});
        QCOMPARE(tickets.at(0).toMap().value("etat").toString(), QStringLiteral("entré"));
        QCOMPARE(tickets.at(1).toMap().value("etat").toString(), QStringLiteral("valide"));
    }
};

// The class is declared in a .cpp, so its generated meta-object code must be included after it.
QTEST_MAIN(BilletterieTest)
#include "tst_billetterie.moc"
