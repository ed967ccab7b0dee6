/*
 * Tests the functions that turn typed text into request bodies, and server records into the texts,
 * tones and flags of a card. No server or event loop is involved: every call answers at once. The
 * larger tests are tables, where each row gives an input with its expected result. Creation bodies
 * are compared whole, so a stray key fails as surely as a missing one. The time zone set in
 * initTestCase must be in place before the tests that handle dates.
 */
#include <QJsonObject>
#include <QTest>
#include <ctime>

#include "features/booking_link/data/booking_link_rules.h"

using namespace BookingLinkRules;

// What the link, deposit and occupation screens read and send, on a device
// one hour east of UTC so that local days and UTC instants differ.
class BookingLinkRulesTest : public QObject {
    Q_OBJECT

  private slots:
    // Africa/Lagos keeps the same hour of difference all year, so the March and December dates
    // need no allowance for summer time.
    void initTestCase() {
        qputenv("TZ", "Africa/Lagos");
        tzset();
    }

    // The deposit reads as every typed amount: whole francs, grouped or
    // not; a decimal is refused rather than rounded one way or the other.
    void typedAmounts_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("amount"); // -1: refused
        QTest::addColumn<QString>("message");
        const QString decimal = QStringLiteral("Nombre entier sans point ni virgule (ex. 12 500)");
        const QString missing = QStringLiteral("Indiquez le montant de l'acompte.");
        // Dropping the comma would turn this into 1 250 050 and cutting there into 12 500, so it
        // is refused.
        QTest::newRow("comma decimal with grouping") << "12 500,50" << -1.0 << decimal;
        QTest::newRow("narrow no-break grouping") << QString::fromUtf8("25\u202F000") << 25000.0 << QString();
        QTest::newRow("point decimal") << "7500.25" << -1.0 << decimal;
        QTest::newRow("plain") << "5000" << 5000.0 << QString();
        QTest::newRow("empty") << "" << -1.0 << missing;
        // Zero gets the message of an empty field: both mean that no deposit amount was given.
        QTest::newRow("zero") << "0" << -1.0 << missing;
        QTest::newRow("two decimal marks") << "1,5,3" << -1.0 << decimal;
        QTest::newRow("letters") << "cinq mille" << -1.0 << QStringLiteral("Chiffres seulement (ex. 12 500)");
        // The limit is 100 000 000 000; this value is a little over twelve times that.
        QTest::newRow("13 digits") << "1234567890123" << -1.0 << QStringLiteral("Au plus 100 000 000 000");
    }
    void typedAmounts() {
        QFETCH(QString, typed);
        QFETCH(double, amount);
        const NombreSaisi read = depositOf(typed);
        // valeur is tested before it is read, since a refused text has none; -1 marks that case in
        // the table.
        QCOMPARE(read.valeur ? double(*read.valeur) : -1.0, amount);
        QTEST(read.erreur, "message");
    }

    void creationBodies_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("tel");
        QTest::addColumn<QDate>("expiry");
        QTest::addColumn<bool>("deposit");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QJsonObject>("expected");
        const QJsonObject base{{"espaceId", "e1"}, {"mode", "SINGLE_USE"}};
        // Works on a copy of base, so one row's extra fields do not reach the next.
        auto with = [&](QJsonObject extra) {
            QJsonObject body = base;
            for (auto it = extra.begin(); it != extra.end(); ++it)
                body.insert(it.key(), it.value());
            return body;
        };
        QTest::newRow("blank details stay out") << "   "
                                                << "" << QDate() << false << 0.0 << base;
        // Outer spaces go, while those between the digits stay: the phone number is otherwise sent
        // as typed.
        QTest::newRow("details trimmed")
            << " Awa Koné "
            << " 0707 00 00 00 " << QDate() << false << 0.0
            << with({{"prefillClientNom", "Awa Koné"}, {"prefillClientTel", "0707 00 00 00"}});
        // The switch decides: an amount of 5000 left in the field with the switch off adds neither
        // deposit key.
        QTest::newRow("amount without the switch is not sent") << ""
                                                               << "" << QDate() << false << 5000.0 << base;
        QTest::newRow("deposit with its amount")
            << ""
            << "" << QDate() << true << 5000.0 << with({{"requireDeposit", true}, {"depositAmount", 5000.0}});
        // The link still works on its last day, up to its last millisecond.
        QTest::newRow("expiry at the end of the local day")
            << ""
            << "" << QDate(2027, 3, 5) << false << 0.0 << with({{"expiresAt", "2027-03-05T22:59:59.999Z"}});
    }
    void creationBodies() {
        QFETCH(QString, nom);
        QFETCH(QString, tel);
        QFETCH(QDate, expiry);
        QFETCH(bool, deposit);
        QFETCH(double, amount);
        QFETCH(QJsonObject, expected);
        LinkDraft draft;
        draft.espaceId = QStringLiteral("e1");
        draft.mode = QStringLiteral("SINGLE_USE");
        draft.clientNom = nom;
        draft.clientTel = tel;
        // 5 March 2027 stands for that whole day: its last millisecond in Lagos, 23:59:59.999, is
        // sent as 22:59:59.999Z. The null QDate of the other rows leaves expiresAt out.
        draft.expiry = expiry;
        draft.depositAsked = deposit;
        draft.depositAmount = amount;
        const QJsonObject body = creationBody(draft);
        QCOMPARE(body, expected);
        // The back end reads the deposit as a number, never as text.
        if (body.contains("depositAmount"))
            QVERIFY(body.value("depositAmount").isDouble());
    }

    // A null date gives the invitation to choose one, not an empty label.
    void expiryReadsWithoutLeadingZeros() {
        QCOMPARE(expiryLabel(QDate(2026, 3, 5)), QStringLiteral("Expire le 5/3/2026"));
        QCOMPARE(expiryLabel(QDate()), QStringLiteral("Expiration (optionnel)"));
    }

    // The plural starts at two, as French has it: 0 vue, 1 réservation, 2 réservations.
    void linkCards_data() {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("views");
        QTest::addColumn<QString>("usages");
        QTest::newRow("no status counts as active")
            << QVariantMap{{"viewCount", 0}, {"usageCount", 1}} << "Actif"
            << "success" << true << "0 vue"
            << "1 réservation";
        // A count that is not whole is no count: never cut, rounded nor
        // converted beyond the integers.
        QTest::newRow("used, a fraction is no count")
            << QVariantMap{{"status", "USED"}, {"viewCount", 2.7}, {"usageCount", 2}} << "Utilisé"
            << "textMuted" << false << "0 vue"
            << "2 réservations";
        // 3e9 is above the 32-bit limit of 2147483647 but fits in 64 bits, so it is shown in full.
        // 1e19 is above even the signed 64-bit limit, about 9.22e18, and falls back to 0.
        QTest::newRow("counts beyond an int, and beyond the integers")
            << QVariantMap{{"viewCount", 3e9}, {"usageCount", 1e19}} << "Actif"
            << "success" << true << "3000000000 vues"
            << "0 réservation";
        QTest::newRow("disabled") << QVariantMap{{"status", "DISABLED"}} << "Désactivé"
                                  << "error" << false << "0 vue"
                                  << "0 réservation";
        QTest::newRow("expired") << QVariantMap{{"status", "EXPIRED"}} << "Expiré"
                                 << "textMuted" << false << "0 vue"
                                 << "0 réservation";
        // An unknown status is shown as received and counts as inactive, unlike a missing one.
        QTest::newRow("unknown status shows itself") << QVariantMap{{"status", "ARCHIVED"}} << "ARCHIVED"
                                                     << "error" << false << "0 vue"
                                                     << "0 réservation";
    }
    void linkCards() {
        QFETCH(QVariantMap, record);
        const QVariantMap card = linkCard(record);
        QTEST(card.value("statusLabel").toString(), "label");
        QTEST(card.value("statusTone").toString(), "tone");
        QTEST(card.value("active").toBool(), "active");
        QTEST(card.value("views").toString(), "views");
        QTEST(card.value("usages").toString(), "usages");
        // No row gives a space name or a mode, so these two checks hold the default texts for all
        // of them.
        QCOMPARE(card.value("nom").toString(), QStringLiteral("Espace"));
        QCOMPARE(card.value("modeLabel").toString(), QStringLiteral("Réutilisable"));
    }

    // held is true for HELD and false for every other status here, including a missing or unknown
    // one.
    void depositCards_data() {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<bool>("held");
        QTest::newRow("no status is pending") << QVariantMap{} << "En attente de paiement"
                                              << "warning" << false;
        QTest::newRow("held") << QVariantMap{{"status", "HELD"}} << "Détenu"
                              << "info" << true;
        QTest::newRow("released") << QVariantMap{{"status", "RELEASED"}} << "Libéré"
                                  << "success" << false;
        QTest::newRow("refunded") << QVariantMap{{"status", "REFUNDED"}} << "Remboursé"
                                  << "textMuted" << false;
        QTest::newRow("failed") << QVariantMap{{"status", "FAILED"}} << "Échoué"
                                << "error" << false;
        QTest::newRow("unknown") << QVariantMap{{"status", "DISPUTED"}} << "DISPUTED"
                                 << "warning" << false;
    }
    void depositCards() {
        QFETCH(QVariantMap, record);
        const QVariantMap card = depositCard(record);
        QTEST(card.value("statusLabel").toString(), "label");
        QTEST(card.value("statusTone").toString(), "tone");
        QTEST(card.value("held").toBool(), "held");
    }

    // Missing values have fallbacks: a dash for the name, 0 for the amount, and no text for a date
    // that is absent or cannot be read.
    void depositCardDefaultsAndDates() {
        QVariantMap card = depositCard({});
        QCOMPARE(card.value("nom").toString(), QStringLiteral("—"));
        QCOMPARE(card.value("amount").toDouble(), 0.0);
        QCOMPARE(card.value("date").toString(), QString());
        card = depositCard({{"createdAt", "pas une date"}});
        QCOMPARE(card.value("date").toString(), QString());
        // 23:30 UTC is already the next day one hour east of UTC.
        card = depositCard({{"createdAt", "2026-12-14T23:30:00.000Z"}, {"amount", 15000.5}});
        QCOMPARE(card.value("date").toString(), QStringLiteral("15/12/2026"));
        // The fraction is kept here: whole francs are demanded of typed amounts, not of those in a
        // received record.
        QCOMPARE(card.value("amount").toDouble(), 15000.5);
    }

    void occupationBannerAndTiles() {
        // The entry is flagged, yet the banner built from it reports nothing: it goes by the
        // anomalies count of the record and does not count the flags in the list.
        const QVariantMap anomaly{{"espaceNom", "Salle Ivoire"}, {"anomalie", true}};
        QCOMPARE(occupationBanner({{"occupations", QVariantList{anomaly}}}).value("text").toString(),
                 QStringLiteral("Aucune anomalie détectée."));
        QCOMPARE(occupationBanner({{"anomalies", 2}}).value("text").toString(),
                 QStringLiteral("2 occupation(s) SANS réservation système — à vérifier."));
        QCOMPARE(occupationBanner({{"anomalies", 3e9}}).value("text").toString(),
                 QStringLiteral("3000000000 occupation(s) SANS réservation système — à vérifier."));
        // With no date the title is the name alone, without the separating dot.
        QVariantMap tile = occupationTile(anomaly);
        QCOMPARE(tile.value("title").toString(), QStringLiteral("Salle Ivoire"));
        QCOMPARE(tile.value("verdict").toString(), QStringLiteral("⚠️ Aucune réservation système"));
        // Without the anomaly flag the tile reads as booked, and the text ends after the space
        // because there is no reference to add.
        tile = occupationTile({{"espaceNom", "Salle Ivoire"}, {"date", "2026-12-31T11:00:00.000Z"}});
        QCOMPARE(tile.value("title").toString(), QStringLiteral("Salle Ivoire · 31/12/2026"));
        QCOMPARE(tile.value("verdict").toString(), QStringLiteral("✅ Réservation "));
        tile = occupationTile({{"reservation", QVariantMap{{"reference", "RES-42"}}}});
        QCOMPARE(tile.value("verdict").toString(), QStringLiteral("✅ Réservation RES-42"));
    }

    void occupationBodies() {
        // Noon keeps the local and UTC dates the same: 12:00 in Lagos is 11:00Z on 31 December,
        // whereas midnight would be 23:00Z on the 30th. The blank note is left out.
        QJsonObject body = occupationBody(QStringLiteral("e1"), QDate(2026, 12, 31), QStringLiteral("   "));
        QCOMPARE(body, (QJsonObject{{"espaceId", "e1"}, {"date", "2026-12-31T11:00:00.000Z"}}));
        body = occupationBody(QStringLiteral("e1"), QDate(2026, 12, 31), QStringLiteral(" mariage "));
        QCOMPARE(body.value("note").toString(), QStringLiteral("mariage"));
    }
};

// No window, font or image is used, so a console application object is enough.
QTEST_GUILESS_MAIN(BookingLinkRulesTest)
#include "tst_booking_link_rules.moc"
