/*
 * Checks plain functions by value, with no window and no server. Where a rule has several cases, a
 * _data function fills a table and Qt Test runs the function of the same name once for each row.
 * The other tests build one invitation or one listed member and follow it through the conversions.
 * No state passes from one test to another, so the order in which they run does not matter.
 */
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include "core/api/api_exception.h"
#include "core/services/documents/whatsapp.h"
#include "features/employees/data/invitation_message.h"
#include "features/employees/data/team_screen.h"
#include "features/sectors/data/mon_activite.h"

// The rules of the team screen and of the trades that need no screen: the
// WhatsApp number and message, the records made of a listed member, the
// error text, and how a trade is ticked.
class TeamRulesTest : public QObject {
    Q_OBJECT

    static Invitation invitation(const QString &phone, EmployeeRole role = EmployeeRole::manager) {
        // A null phone leaves telephone without a value, which is how the tests ask for an
        // invitation with no number; an empty but non-null string would be set. The code and the
        // name come back in the expected message.
        Invitation i;
        i.code = QStringLiteral("ZEL-AB12");
        i.nom = QStringLiteral("Awa Koné");
        i.role = role;
        if (!phone.isNull())
            i.telephone = phone;
        return i;
    }

  private slots:
    void whatsAppNumber_data() {
        // The rows fix these rules: characters that are not digits go, then a leading 00 goes, and
        // a short number gets 225 in front. Ten digits still count as local, eleven are taken to
        // hold their country code.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("number");
        QTest::newRow("local, with blanks") << "07 07 00 00 00" << "2250707000000";
        QTest::newRow("with +225") << "+225 07 07 00 00 00" << "2250707000000";
        QTest::newRow("with 00225") << "00225 07 07 00 00 00" << "2250707000000";
        // Without its 00 this leaves 33612345678, eleven digits, so no 225 is added.
        QTest::newRow("foreign, 00 33") << "0033612345678" << "33612345678";
        QTest::newRow("five digits") << "12345" << "22512345";
        QTest::newRow("eleven digits") << "12345678901" << "12345678901";
        // With no digit left the result is empty, not a bare 225.
        QTest::newRow("letters only") << "abc-+" << "";
        QTest::newRow("none") << QString() << "";
    }
    void whatsAppNumber() {
        QFETCH(QString, typed);
        QFETCH(QString, number);
        const std::optional<QString> phone = typed.isNull() ? std::nullopt : std::optional<QString>(typed);
        // The leading :: is needed: inside the class the plain name means this test slot, which
        // hides the function under test.
        QCOMPARE(::whatsAppNumber(phone.value_or(QString())), number);
    }

    void messageAndItsLink() {
        const QString expected = QStringLiteral(
            "Bonjour Awa Koné,\n\nVous êtes invité(e) comme *Manager* sur *Zelka Ridad*.\n\n"
            "\U0001F4F1 Téléchargez l'app, ouvrez « Rejoindre une équipe » et entrez le code :\n"
            "*ZEL-AB12*\n\n_Zelka Vovad_");
        QCOMPARE(InvitationMessage::text(invitation(QStringLiteral("07 07 00 00 00"))), expected);

        const QString link = InvitationMessage::whatsAppLink(invitation(QStringLiteral("07 07 00 00 00")));
        // The number is normalised on its way into the link: the ten digits typed with blanks
        // become thirteen, without blanks or plus sign.
        QVERIFY2(link.startsWith(QStringLiteral("https://wa.me/2250707000000?text=")), qPrintable(link));
        // Blanks have to be %20, since QUrlQuery does not turn a plus sign back into a blank and
        // the comparison with the expected text below would fail.
        QVERIFY(link.contains(QStringLiteral("%20")) && link.contains(QStringLiteral("%0A")));
        QVERIFY(!link.contains(u' '));
        QCOMPARE(QUrlQuery(QUrl(link)).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), expected);
        // No number: WhatsApp's own chat picker.
        QVERIFY(InvitationMessage::whatsAppLink(invitation(QString())).startsWith(QStringLiteral("https://wa.me/?text=")));

        // With no number needed, the same text travels as the body of a mail draft, so one
        // expected string serves both links.
        const QUrl draft(InvitationMessage::shareDraft(invitation(QString())));
        QCOMPARE(draft.scheme(), QStringLiteral("mailto"));
        QCOMPARE(QUrlQuery(draft).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
                 QStringLiteral("Invitation Zelka Ridad"));
        QCOMPARE(QUrlQuery(draft).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), expected);
    }

    void listedMemberAsRecords() {
        // Chosen for its edge cases: a role the app does not know, an empty phone, no email, and a
        // member switched off although the status is ACTIVE.
        const QVariantMap member{{"id", "m7"},        {"nom", "Yao"},      {"code", "ZEL-XY34"},
                                 {"statut", "ACTIVE"}, {"role", "patron"}, {"telephone", ""},
                                 {"actif", false}};
        const Employee e = TeamScreenModel::toEmployee(member);
        QCOMPARE(e.id, QStringLiteral("m7"));
        // The unknown role falls back to serveur in both records.
        QCOMPARE(e.role, EmployeeRole::serveur);
        QVERIFY(!e.actif);
        QCOMPARE(e.invitationCode, std::optional<QString>(QStringLiteral("ZEL-XY34")));
        QVERIFY(e.email.isEmpty());

        const Invitation i = TeamScreenModel::toInvitation(member);
        QCOMPARE(i.code, QStringLiteral("ZEL-XY34"));
        QCOMPARE(i.role, EmployeeRole::serveur);
        // The empty string becomes no value at all, so the message link opens without a number.
        QVERIFY(!i.telephone);
        QVERIFY(!i.used);
        // Thirty days, 2,592,000 seconds. Comparing the two dates with each other keeps the clock
        // of the machine out of the test.
        QCOMPARE(i.createdAt.secsTo(i.expiresAt), 30 * 24 * 3600);
    }

    void errorTextDropsTheFirstExceptionPrefix_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "Exception: délai" << "délai";
        QTest::newRow("only the first") << "Exception: a Exception: b" << "a Exception: b";
        QTest::newRow("none") << "Délai d'attente dépassé" << "Délai d'attente dépassé";
    }
    void errorTextDropsTheFirstExceptionPrefix() {
        QFETCH(QString, what);
        QFETCH(QString, shown);
        // toStdString() writes UTF-8, so the accents in the rows also check that what() is read
        // back as UTF-8.
        QCOMPARE(TeamScreenModel::errorText(std::make_exception_ptr(std::runtime_error(what.toStdString()))), shown);
        // Nothing is cut here: in this text "Exception" is followed by the status in brackets, not
        // by a colon and a blank.
        QCOMPARE(TeamScreenModel::errorText(std::make_exception_ptr(ApiException(403, QStringLiteral("Interdit")))),
                 QStringLiteral("ApiException(403): Interdit"));
    }

    void tickingATrade_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("after");
        // General and the trades exclude each other in both directions; this row and the next take
        // one direction each.
        QTest::newRow("a trade while general") << QStringList{"general"} << "traiteur" << QStringList{"traiteur"};
        QTest::newRow("general drops the others")
            << QStringList{"maquis", "restaurant"} << "general" << QStringList{"general"};
        // Tapping general again does not untick it, whereas a trade goes off at the second tap.
        QTest::newRow("general stays ticked") << QStringList{"general"} << "general" << QStringList{"general"};
        QTest::newRow("added at the end") << QStringList{"traiteur"} << "maquis" << QStringList{"traiteur", "maquis"};
        QTest::newRow("unticked") << QStringList{"maquis", "traiteur"} << "maquis" << QStringList{"traiteur"};
        QTest::newRow("unknown keys stay") << QStringList{"restaurant", "x"} << "maquis"
                                           << QStringList{"restaurant", "x", "maquis"};
        QTest::newRow("general drops unknown keys") << QStringList{"restaurant", "x"} << "general"
                                                    << QStringList{"general"};
    }
    void tickingATrade() {
        QFETCH(QStringList, before);
        QFETCH(QString, key);
        QFETCH(QStringList, after);
        // String lists compare in order, so this also checks that a new trade goes last and the
        // remaining ones keep their places.
        QCOMPARE(MonActiviteModel::toggled(before, key), after);
    }
};

QTEST_MAIN(TeamRulesTest)
#include "tst_team_rules.moc"
