/*
 * Hands maps shaped like the back end's answers to the functions of AdminRules and AdminApi and
 * compares the texts, colours and query parts they return. Everything is built in the test itself,
 * so no server or window is involved and the slots can run in any order. Much of it is about what
 * is shown when a value is missing, empty or of an unexpected kind. The expected texts are in
 * French and compared mostly character by character, separators included.
 */
#include <QTest>

#include "core/theme/formats.h"
#include "features/admin/data/admin_api.h"
#include "features/admin/data/admin_rules.h"

// What the administration screens make of the back end's answers.
class AdminRulesTest : public QObject {
    Q_OBJECT
  private slots:
    // A number without a country code gets 225 in front, so 07 08 09 10 11 becomes 2250708091011.
    // One that starts with "+" or "00" keeps the code it has, and 225 must not be added a second
    // time.
    void contactLink_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("number");
        QTest::newRow("ten digits in pairs") << "07 08 09 10 11"
                                             << "2250708091011";
        QTest::newRow("plus and country code") << "+225 07 08 09 10 11"
                                               << "2250708091011";
        QTest::newRow("double zero and country code") << "00225 0708091011"
                                                      << "2250708091011";
        QTest::newRow("another country") << "+33 6 12 34 56 78"
                                         << "33612345678";
        // Without a phone number there is still a link, with nothing between the address and the
        // question mark.
        QTest::newRow("none") << ""
                              << "";
    }
    // The WhatsApp answer to an access request: the number as WhatsApp
    // expects it, and a greeting naming the person.
    void contactLink() {
        QFETCH(QString, phone);
        QFETCH(QString, number);
        const QVariantMap request{{"name", "Awa Koné"}, {"phone", phone}};
        const QString url = AdminRules::contactUrl(request);
        // The part before the "?" is compared whole, so a stray blank, plus sign or doubled
        // country code in the number fails.
        QCOMPARE(url.section(u'?', 0, 0), QStringLiteral("https://wa.me/") + number);
        // The greeting is compared after decoding, so the test does not fix which characters are
        // escaped. fromPercentEncoding leaves "+" as it is, so blanks may not be written that way.
        // The blank at the end of the sentence is part of the text.
        QCOMPARE(QUrl::fromPercentEncoding(url.section(QStringLiteral("?text="), 1).toUtf8()),
                 QStringLiteral("Bonjour Awa Koné, merci pour votre demande d'accès à *Zelka Ridad*. "));
    }

    void names() {
        // The name wins over the e-mail as soon as one of its halves has text, and is trimmed, so
        // the empty last name leaves no blank behind. The e-mail comes next, and the caller's own
        // word only when there is neither.
        QCOMPARE(AdminRules::displayName(
                     QVariantMap{{"firstName", " Awa"}, {"lastName", ""}, {"email", "a@x.ci"}}),
                 QStringLiteral("Awa"));
        QCOMPARE(AdminRules::displayName(QVariantMap{{"email", "a@x.ci"}}), QStringLiteral("a@x.ci"));
        QCOMPARE(AdminRules::displayName(QVariantMap{}, QStringLiteral("Membre")), QStringLiteral("Membre"));
    }

    // Groups keep the place of their first item; items without one go last
    // under "Autres" only if that is where they first appear.
    void grouping() {
        // Traced through: a opens "Paiements", b opens "Comptes", c joins a, and d, which has no
        // group, opens "Autres". That makes three groups for four items.
        const QVariantList items{QVariantMap{{"key", "a"}, {"group", "Paiements"}},
                                 QVariantMap{{"key", "b"}, {"group", "Comptes"}},
                                 QVariantMap{{"key", "c"}, {"group", "Paiements"}},
                                 QVariantMap{{"key", "d"}}};
        const QVariantList groups = AdminRules::grouped(items);
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups[0].toMap().value("group").toString(), QStringLiteral("Paiements"));
        QCOMPARE(groups[0].toMap().value("items").toList().size(), 2);
        // Items keep their order inside a group, so c comes second, after a.
        QCOMPARE(groups[0].toMap().value("items").toList()[1].toMap().value("key").toString(),
                 QStringLiteral("c"));
        QCOMPARE(groups[2].toMap().value("group").toString(), QStringLiteral("Autres"));
    }

    // A number setting reads as every amount does; what is not a whole
    // number, or not a number setting, shows as stored.
    void settingValues_data() {
        QTest::addColumn<QVariantMap>("setting");
        QTest::addColumn<QString>("shown");
        // The digits of an amount, without " FCFA".
        const auto digits = [](double n) { return Formats::money(n).chopped(5); };
        // Thousands are parted by U+202F, a narrow no-break space. The escape takes exactly four
        // hexadecimal digits, so the three zeros after it are text.
        QTest::newRow("minimum as text")
            << QVariantMap{{"type", "number"}, {"value", "5000"}} << QStringLiteral("5\u202F000");
        // The expected text is computed by the amounts' own formatter, so this row follows if the
        // format of amounts ever changes, while the row above pins the separator itself.
        QTest::newRow("a number") << QVariantMap{{"type", "number"}, {"value", 10000000}} << digits(1e7);
        QTest::newRow("small") << QVariantMap{{"type", "number"}, {"value", "10"}} << QStringLiteral("10");
        QTest::newRow("not whole") << QVariantMap{{"type", "number"}, {"value", "12,5"}}
                                   << QStringLiteral("12,5");
        // An empty or missing number shows nothing; it must not turn into 0, which would read as a
        // real setting.
        QTest::newRow("empty") << QVariantMap{{"type", "number"}, {"value", ""}} << QString();
        QTest::newRow("missing") << QVariantMap{{"type", "number"}} << QString();
        // The type decides, not the look of the value. Read as a number, this phone number would
        // lose its leading zero and be split by thousands.
        QTest::newRow("a text setting")
            << QVariantMap{{"type", "text"}, {"value", "0707070707"}} << QStringLiteral("0707070707");
    }
    void settingValues() {
        QFETCH(QVariantMap, setting);
        QFETCH(QString, shown);
        QCOMPARE(AdminRules::settingValue(setting), shown);
    }

    void dates_data() {
        QTest::addColumn<QVariant>("iso");
        QTest::addColumn<QString>("dateTime");
        QTest::addColumn<QString>("date");
        // The hour is taken from the text without conversion to local time, so the result is the
        // same on any machine. In a time zone ahead of UTC a conversion would move 23:30 to the
        // next day, 05/03/2026.
        QTest::newRow("utc as written") << QVariant("2026-03-04T23:30:00.000Z") << "04/03/2026 · 23:30"
                                        << "04/03/2026";
        QTest::newRow("without milliseconds") << QVariant("2026-03-04T08:05:00Z") << "04/03/2026 · 08:05"
                                              << "04/03/2026";
        // An unreadable date hides its line; it is never shown as today.
        QTest::newRow("unreadable") << QVariant("hier") << ""
                                    << "";
        QTest::newRow("missing") << QVariant() << ""
                                 << "";
    }
    void dates() {
        QFETCH(QVariant, iso);
        QFETCH(QString, dateTime);
        QFETCH(QString, date);
        QCOMPARE(AdminRules::dateTimeAsWritten(iso), dateTime);
        QCOMPARE(AdminRules::dateAsWritten(iso), date);
    }

    void activityVocabulary() {
        QCOMPARE(AdminRules::actionTitle("LOGIN"), QStringLiteral("Connexion"));
        QCOMPARE(AdminRules::actionTitle("ADMIN_IMPERSONATE"), QStringLiteral("Impersonation admin"));
        // A code without a title of its own is shown as it came, so a new kind of action stays
        // visible. Only a missing one gets the general word "Action".
        QCOMPARE(AdminRules::actionTitle("EXPORT"), QStringLiteral("EXPORT"));
        QCOMPARE(AdminRules::actionTitle(QVariant()), QStringLiteral("Action"));
        // The separator stands only between two parts that both have text. Here the entity type is
        // empty, so the line must not begin with a dot.
        QCOMPARE(AdminRules::activityLine(QVariantMap{
                     {"entityType", ""}, {"user", QVariantMap{{"firstName", "Awa"}, {"lastName", "Koné"}}}}),
                 QStringLiteral("Awa Koné"));
        QCOMPARE(AdminRules::activityLine(QVariantMap{{"entityType", "Espace"}}), QStringLiteral("Espace"));
        QCOMPARE(AdminRules::activityLine(
                     QVariantMap{{"entityType", "Espace"}, {"user", QVariantMap{{"email", "a@x.ci"}}}}),
                 QStringLiteral("Espace · a@x.ci"));
    }

    // The answer is a map with the "text" to show and its "tone". A missing status reads as still
    // to be handled, and an unknown one takes the warning tone.
    void requestStatuses() {
        QCOMPARE(AdminRules::requestStatus("added").value("text").toString(), QStringLiteral("Ajouté"));
        QCOMPARE(AdminRules::requestStatus("rejected").value("tone").toString(), QStringLiteral("error"));
        QCOMPARE(AdminRules::requestStatus(QVariant()).value("text").toString(), QStringLiteral("À traiter"));
        QCOMPARE(AdminRules::requestStatus("autre").value("tone").toString(), QStringLiteral("warning"));
    }

    void organisationChips() {
        // Members and bookings are shown even at 0, as the absent bookings prove, whereas
        // apartments and residences get a chip only above 0.
        const QStringList chips =
            AdminRules::organisationChips(QVariantMap{{"members", 2}, {"apartments", 0}, {"residences", 3}});
        QCOMPARE(chips, (QStringList{"2 membre(s)", "0 réservation(s)", "3 résidence(s)"}));
        // A count is whole, within the integers a double holds: any other
        // value counts as none, never cut, rounded nor converted past them.
        const QStringList odd = AdminRules::organisationChips(
            QVariantMap{{"members", 2.7}, {"bookings", 1e19}, {"apartments", 3e9}, {"residences", -4}});
        // 2.7 is not whole and 1e19 is beyond 2^53, so both count as 0. 3e9 is valid though too
        // large for a 32-bit int, and -4 counts as none, so its chip is left out. The outer
        // parentheses keep the commas in the braces from splitting the macro's arguments.
        QCOMPARE(odd, (QStringList{"0 membre(s)", "0 réservation(s)", "3000000000 logement(s)"}));
    }

    // Missing sections count as empty and missing figures as 0.
    void overviewWithoutFinances() {
        const QVariantList cards =
            AdminRules::overviewCards(QVariantMap{{"totals", QVariantMap{{"users", 1234}}}});
        QCOMPARE(cards.size(), 6);
        // Just the leading digit of 1234 is compared, which leaves the thousands separator to the
        // formatter.
        QVERIFY(cards[1].toMap().value("value").toString().startsWith(u'1'));
        QVERIFY(cards[4].toMap().value("value").toString().contains(QStringLiteral("0")));
        QVERIFY(cards[5].toMap().value("value").toString().endsWith(QStringLiteral("FCFA")));
        QVERIFY(cards[5].toMap().value("highlight").toBool());
    }

    // The organisation goes first when there is one, then the page's size.
    void activityQuery() {
        using Pairs = QList<QPair<QString, QString>>;
        // Without an organisation the "orgId" pair is left out altogether rather than sent empty.
        // The blank in "org 1" is still raw here, so these pairs are not yet encoded.
        QCOMPARE(AdminApi::activityQuery(QString()), (Pairs{{"limit", "200"}}));
        QCOMPARE(AdminApi::activityQuery("org 1"), (Pairs{{"orgId", "org 1"}, {"limit", "200"}}));
        // The slash is escaped, so an id stays one segment of the path. The dots are too, although
        // ordinary percent-encoding leaves them alone.
        QCOMPARE(AdminApi::segment("../x"), QStringLiteral("%2E%2E%2Fx"));
    }

    void landingTrimmed() {
        // Blanks around a text go, and a text made of blanks only comes out empty.
        const QVariantMap content = AdminRules::landingContent({{"a", "  Bonjour "}, {"b", "   "}});
        QCOMPARE(content.value("a").toString(), QStringLiteral("Bonjour"));
        QCOMPARE(content.value("b").toString(), QString());
    }
};

QTEST_GUILESS_MAIN(AdminRulesTest)
#include "tst_admin_rules.moc"
