/*
 * Checks the functions of ProfileRules one by one, passing them load states and maps made up here,
 * so no server, container or screen takes part. Most cases are tables: Qt Test runs the slot
 * ending in "_data" first, then calls its namesake once per row, which fetches the columns by name
 * and compares. The helpers build the inputs and flatten the section tree into short texts that a
 * table can hold. No state is shared between the slots, so they can run in any order or alone.
 */
#include <QTest>

#include "features/profile/data/profile_rules.h"

namespace {
using K = LoadState::Kind;

// The value defaults to an invalid QVariant, which is what the loading and failed cases pass
// along.
LoadState state(K kind, const QVariant &value = {}) {
    return {kind, value};
}

// "Section: tile, tile" for every visible section, in screen order.
QStringList outline(const QVariantList &sections) {
    // Reads titles and tile keys alone, so a changed subtitle does not break the gate cases. A
    // section titled "Aide" with two tiles gives "Aide: academie, premiersPas".
    QStringList out;
    for (const QVariant &s : sections) {
        QStringList keys;
        for (const QVariant &t : s.toMap().value("tiles").toList())
            keys.append(t.toMap().value("key").toString());
        out.append(s.toMap().value("title").toString() + ": " + keys.join(", "));
    }
    return out;
}

// A member as the team list gives it: joined ("ACTIVE") unless told.
QVariantMap member(const QString &nom, const QString &role, bool actif, const QString &statut = "ACTIVE") {
    // Writes "actif" in every map; the case where that key is absent is built by hand in
    // teamPreview.
    return {{"nom", nom}, {"role", role}, {"actif", actif}, {"statut", statut}};
}
} // namespace

// The hub's texts and gates, apart from the screen.
class ProfileRulesTest : public QObject {
    Q_OBJECT
  private slots:
    void headerFromTheProfile_data() {
        // The values streamed into a row must follow the order and types of these columns; a plain
        // literal fits a QString column.
        QTest::addColumn<QVariantMap>("profile");
        QTest::addColumn<QString>("initials");
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("avatar");

        QTest::newRow("both names") << QVariantMap{{"firstName", "awa"}, {"lastName", "koné"}} << "AK"
                                    << "awa koné"
                                    << "";
        // The initial is upper-cased beyond ASCII, "é" to "É", while the full name keeps its case.
        // The empty last name adds neither an initial nor a trailing space.
        QTest::newRow("first only, lower case")
            << QVariantMap{{"firstName", "élodie"}, {"lastName", ""}} << "É"
            << "élodie"
            << "";
        QTest::newRow("last only") << QVariantMap{{"lastName", "Traoré"}} << "T"
                                   << "Traoré"
                                   << "";
        QTest::newRow("nothing") << QVariantMap{} << "?"
                                 << ""
                                 << "";
        // A number is not turned into text: 12 counts as no name, so the initial is "?" rather
        // than "1".
        QTest::newRow("not texts") << QVariantMap{{"firstName", 12}, {"lastName", QVariant()}} << "?"
                                   << ""
                                   << "";
        QTest::newRow("blank avatar") << QVariantMap{{"firstName", "A"}, {"avatarUrl", "   "}} << "A"
                                      << "A"
                                      << "";
        // The address is trimmed before use. With no name in the map, the initial still falls back
        // to "?".
        QTest::newRow("web avatar") << QVariantMap{{"avatarUrl", " https://img.ci/a.jpg "}} << "?"
                                    << ""
                                    << "https://img.ci/a.jpg";
        // A file or script address gives the same empty source as no avatar, so a value in the
        // profile cannot make the screen open a local path or a script.
        QTest::newRow("local file avatar") << QVariantMap{{"avatarUrl", "file:///home/x/.ssh/id"}} << "?"
                                           << ""
                                           << "";
        QTest::newRow("script avatar") << QVariantMap{{"avatarUrl", "javascript:alert(1)"}} << "?"
                                       << ""
                                       << "";
    }
    void headerFromTheProfile() {
        QFETCH(QVariantMap, profile);
        QFETCH(QString, initials);
        QFETCH(QString, fullName);
        QFETCH(QString, avatar);
        QCOMPARE(ProfileRules::initials(profile), initials);
        QCOMPARE(ProfileRules::fullName(profile), fullName);
        QCOMPARE(ProfileRules::avatarSource(profile), avatar);
    }

    void statusTexts_data() {
        QTest::addColumn<QString>("which");
        // The kind travels as an int and is cast back in the test slot, which spares the table a
        // meta-type for the enum.
        QTest::addColumn<int>("kind");
        // Each value below is wrapped in QVariant by hand, because the streamed type has to match
        // the column's type.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");

        QTest::newRow("spaces loading") << "spaces" << int(K::Loading) << QVariant() << "…";
        QTest::newRow("spaces failed") << "spaces" << int(K::Failed) << QVariant() << "—";
        // Zero takes the plural form; of the three counts tried, 1 alone drops the "s".
        QTest::newRow("no space") << "spaces" << int(K::Loaded) << QVariant(0) << "0 espaces";
        QTest::newRow("one space") << "spaces" << int(K::Loaded) << QVariant(1) << "1 espace";
        QTest::newRow("three spaces") << "spaces" << int(K::Loaded) << QVariant(3) << "3 espaces";

        const QString invite = QStringLiteral("Mettez vos espaces en avant sur Zelka");
        QTest::newRow("promotions loading") << "promotions" << int(K::Loading) << QVariant() << "…";
        // A failed read shows the same invitation as an empty list, whereas the spaces tile shows
        // a dash for a failure.
        QTest::newRow("promotions failed") << "promotions" << int(K::Failed) << QVariant() << invite;
        QTest::newRow("no items") << "promotions" << int(K::Loaded) << QVariant(QVariantMap{}) << invite;
        // Five items: the first and the last hold a boolean true. The false one, the text "true"
        // and the item without the key are left out, which gives 2.
        const QVariantList items{QVariantMap{{"live", true}}, QVariantMap{{"live", false}},
                                 QVariantMap{{"live", "true"}}, QVariantMap{}, QVariantMap{{"live", true}}};
        QTest::newRow("only boolean true counts")
            << "promotions" << int(K::Loaded) << QVariant(QVariantMap{{"items", items}})
            << "2 promotion(s) en cours";

        QTest::newRow("disputes loading") << "disputes" << int(K::Loading) << QVariant() << "…";
        QTest::newRow("disputes failed")
            << "disputes" << int(K::Failed) << QVariant() << "Réclamations sur les réservations du site";
        // Replies awaited come before open disputes: with 2 and 5 the text speaks of the 2. The
        // counts are doubles, as JSON numbers are, and must print without decimals.
        QTest::newRow("awaiting first")
            << "disputes" << int(K::Loaded) << QVariant(QVariantMap{{"awaitingReply", 2.0}, {"open", 5.0}})
            << "2 réponse(s) attendue(s)";
        // With no "awaitingReply" key the text falls back to the open count.
        QTest::newRow("open only") << "disputes" << int(K::Loaded) << QVariant(QVariantMap{{"open", 5.0}})
                                   << "5 en cours";
        // A zero and an absent "open" both count as nothing to report.
        QTest::newRow("none") << "disputes" << int(K::Loaded) << QVariant(QVariantMap{{"awaitingReply", 0}})
                              << "Aucun litige en cours";

        const QString added = QStringLiteral("Ajouté — apparaît sur vos affiches QR");
        const QString add = QStringLiteral("Ajouter votre logo (affiches QR)");
        QTest::newRow("logo set") << "logo" << int(K::Loaded)
                                  << QVariant(QVariantMap{{"logoUrl", "https://img.ci/l.png"}}) << added;
        QTest::newRow("logo empty") << "logo" << int(K::Loaded) << QVariant(QVariantMap{{"logoUrl", ""}})
                                    << add;
        QTest::newRow("logo null") << "logo" << int(K::Loaded)
                                   << QVariant(QVariantMap{{"logoUrl", QVariant()}}) << add;
        // Unlike the other three tiles, the logo shows no "…" while loading: it offers to add one
        // until an address is known.
        QTest::newRow("logo loading") << "logo" << int(K::Loading) << QVariant() << add;
    }
    void statusTexts() {
        QFETCH(QString, which);
        QFETCH(int, kind);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        const LoadState s = state(K(kind), value);
        // Any name other than the first three ends in logoText, so a misspelt "which" in a row
        // would be checked against the logo's text.
        const QString shown = which == "spaces"       ? ProfileRules::spacesText(s)
                              : which == "promotions" ? ProfileRules::promotionsText(s)
                              : which == "disputes"   ? ProfileRules::disputesText(s)
                                                      : ProfileRules::logoText(s);
        QCOMPARE(shown, text);
    }

    // Who sees which sections and tiles.
    void visibilityGates_data() {
        // The role and the admin flag each carry their own load kind, since a gate depends on
        // whether its value has arrived as well as on the value.
        QTest::addColumn<int>("roleKind");
        QTest::addColumn<QVariant>("role");
        QTest::addColumn<int>("adminKind");
        QTest::addColumn<QVariant>("admin");
        QTest::addColumn<QStringList>("expected");

        const QString account = "Mon compte: name, phone, email, logo";
        const QString spaces = "Mes espaces: espaces, promotions, disputes";
        const QString team = "Mon équipe: team";
        const QString ownerPay = "Paiements: wallet, compteReception, mesMontants";
        const QString adminPay = "Paiements: compteReception, walletAdmin, montantsAReverser";
        const QString console = "Administration: console";
        const QString config = "Configuration: monActivite, modules";
        const QString tail1 = "Aide: academie, premiersPas";
        const QString tail2 = "Réglages: notifications, theme, langue, about";
        const QString tail3 = "Sécurité: password";
        const QString tail4 = "Légal: privacy, terms";
        const QStringList manager{account, spaces, team, ownerPay, config, tail1, tail2, tail3, tail4};
        // An admin who is also a manager gets the console between payments and configuration, and
        // other payment tiles: "wallet" and "mesMontants" give way to "walletAdmin" and
        // "montantsAReverser".
        const QStringList managerAdmin{account, spaces, team,  adminPay, console,
                                       config,  tail1,  tail2, tail3,    tail4};
        // Staff lose the team, payments and configuration sections. Being an admin gives them the
        // console but no payments, as the next list shows.
        const QStringList staff{account, spaces, tail1, tail2, tail3, tail4};
        const QStringList staffAdmin{account, spaces, console, tail1, tail2, tail3, tail4};

        const int L = int(K::Loaded);
        // A role that is loaded but null means the owner, who gets the manager's view.
        QTest::newRow("owner") << L << QVariant() << L << QVariant(false) << manager;
        QTest::newRow("gerant") << L << QVariant("gerant") << L << QVariant(false) << manager;
        QTest::newRow("manager, admin") << L << QVariant("manager") << L << QVariant(true) << managerAdmin;
        QTest::newRow("caissier") << L << QVariant("caissier") << L << QVariant(false) << staff;
        QTest::newRow("comptable") << L << QVariant("comptable") << L << QVariant(false) << staff;
        QTest::newRow("securite, admin") << L << QVariant("securite") << L << QVariant(true) << staffAdmin;
        // A role still loading or failed gives the manager's view, so an owner's sections do not
        // vanish while it is read.
        QTest::newRow("role loading") << int(K::Loading) << QVariant() << L << QVariant(false) << manager;
        QTest::newRow("role failed") << int(K::Failed) << QVariant() << L << QVariant(false) << manager;
        // The admin flag goes the other way: until it is loaded as true, the console stays hidden.
        QTest::newRow("admin loading") << L << QVariant() << int(K::Loading) << QVariant() << manager;
        QTest::newRow("admin failed") << L << QVariant() << int(K::Failed) << QVariant() << manager;
        // The text "true" is not taken for the boolean.
        QTest::newRow("admin as text") << L << QVariant() << L << QVariant("true") << manager;
    }
    void visibilityGates() {
        QFETCH(int, roleKind);
        QFETCH(QVariant, role);
        QFETCH(int, adminKind);
        QFETCH(QVariant, admin);
        QFETCH(QStringList, expected);
        const bool manager = ProfileRules::managerView(state(K(roleKind), role));
        const bool isAdmin = ProfileRules::platformAdmin(state(K(adminKind), admin));
        QCOMPARE(outline(ProfileRules::sections(manager, isAdmin, {})), expected);
    }

    void teamPreview() {
        QCOMPARE(ProfileRules::teamPreview(state(K::Loading)).value("state").toString(),
                 QStringLiteral("loading"));
        QCOMPARE(ProfileRules::teamPreview(state(K::Failed)).value("state").toString(),
                 QStringLiteral("error"));
        QCOMPARE(ProfileRules::teamPreview(state(K::Loaded, QVariantList{})).value("state").toString(),
                 QStringLiteral("empty"));

        // Awa, the nameless one, Ali and Bintou are active, Koffi and Zoé are not: 4 and 2 of 6.
        // The card lists four rows, so "more" is 6 - 4 = 2.
        const QVariantList six{member("awa", "gerant", true),     member("", "caissier", true),
                               member("Koffi", "serveur", false), member("Ali", "securite", true),
                               member("Bintou", "inconnu", true), member("Zoé", "comptable", false)};
        const QVariantMap card = ProfileRules::teamPreview(state(K::Loaded, six));
        QCOMPARE(card.value("state").toString(), QStringLiteral("list"));
        QCOMPARE(card.value("total").toInt(), 6);
        QCOMPARE(card.value("actifs").toInt(), 4);
        QCOMPARE(card.value("inactifs").toInt(), 2);
        QCOMPARE(card.value("more").toInt(), 2);
        const QVariantList rows = card.value("rows").toList();
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(0).toMap().value("initial").toString(), QStringLiteral("A"));
        QCOMPARE(rows.at(0).toMap().value("role").toString(), QStringLiteral("👑 Gérant"));
        QCOMPARE(rows.at(0).toMap().value("color").value<QColor>(), QColor(0xF5, 0x9E, 0x0B));
        QCOMPARE(rows.at(1).toMap().value("initial").toString(), QStringLiteral("?"));
        // Koffi keeps his third place although inactive: rows follow the list's order and are not
        // sorted by activity.
        QCOMPARE(rows.at(2).toMap().value("actif").toBool(), false);
        QCOMPARE(rows.at(2).toMap().value("etat").toString(), QStringLiteral("Inactif"));

        const QVariantMap allActive =
            ProfileRules::teamPreview(state(K::Loaded, QVariantList{member("A", "manager", true)}));
        QCOMPARE(allActive.value("inactifs").toInt(), 0);
        QCOMPARE(allActive.value("rows").toList().at(0).toMap().value("etat").toString(),
                 QStringLiteral("Actif"));

        // An invitee who has not joined is active nowhere, as on the team
        // screen, even when the list says nothing of "actif".
        const QVariantMap withInvitee = ProfileRules::teamPreview(state(
            K::Loaded, QVariantList{member("A", "manager", true), member("Issa", "serveur", true, "PENDING"),
                                    QVariantMap{{"nom", "Zoé"}, {"role", "caissier"}}}));
        // "A" alone counts as active. Issa is pending despite "actif" being true, and Zoé, with
        // neither "actif" nor "statut", is treated as not joined. Both fall into the inactive
        // total, yet their rows read "En attente" rather than "Inactif".
        QCOMPARE(withInvitee.value("actifs").toInt(), 1);
        QCOMPARE(withInvitee.value("inactifs").toInt(), 2);
        const QVariantList inviteeRows = withInvitee.value("rows").toList();
        QCOMPARE(inviteeRows.at(1).toMap().value("etat").toString(), QStringLiteral("En attente"));
        QCOMPARE(inviteeRows.at(1).toMap().value("actif").toBool(), false);
        QCOMPARE(inviteeRows.at(2).toMap().value("etat").toString(), QStringLiteral("En attente"));
        // One member is fewer than the four rows, and the remainder stays at 0 instead of going
        // negative.
        QCOMPARE(allActive.value("more").toInt(), 0);
        QCOMPARE(ProfileRules::roleColor("inconnu"), QColor(0x88, 0x88, 0x99));
    }

    // What each account edit sends.
    void editBodies_data() {
        // The bodies are built while the table is filled, so the ProfileRules calls run in this
        // function and the slot below merely compares. QJsonObject equality ignores the order in
        // which keys were written.
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QJsonObject>("expected");
        QTest::newRow("name trimmed") << ProfileRules::nameBody("  Awa ", " Koné ")
                                      << QJsonObject{{"firstName", "Awa"}, {"lastName", "Koné"}};
        // Emptied fields are sent as empty texts, not left out, so the request still names what is
        // to be cleared.
        QTest::newRow("empty names") << ProfileRules::nameBody("", "")
                                     << QJsonObject{{"firstName", ""}, {"lastName", ""}};
        QTest::newRow("phone cleared")
            << ProfileRules::fieldBody("phone", "  ") << QJsonObject{{"phone", ""}};
        // The format is not checked at this stage: text that is no email address goes through,
        // trimmed.
        QTest::newRow("email as typed, trimmed")
            << ProfileRules::fieldBody("email", " pas un email ") << QJsonObject{{"email", "pas un email"}};
        QTest::newRow("avatar") << ProfileRules::avatarBody("https://img.ci/a.jpg")
                                << QJsonObject{{"avatarUrl", "https://img.ci/a.jpg"}};
        // Blanks are part of a password, so both values must pass untouched; trimming them would
        // send a different password from the one typed.
        QTest::newRow("password untrimmed")
            << ProfileRules::passwordBody(" ancien ", "nouveau ")
            << QJsonObject{{"currentPassword", " ancien "}, {"newPassword", "nouveau "}};
    }
    void editBodies() {
        QFETCH(QJsonObject, body);
        QFETCH(QJsonObject, expected);
        QCOMPARE(body, expected);
    }

    void errorMessages() {
        // The second argument is the piece cut from the message before "Erreur : " is put in
        // front. Cutting "ApiException" leaves the status, "(400): …", visible.
        QCOMPARE(
            ProfileRules::errorMessage("ApiException(400): Mot de passe actuel incorrect", "ApiException"),
            QStringLiteral("Erreur : (400): Mot de passe actuel incorrect"));
        // Here the piece includes the colon and the space; cutting "Exception" alone would leave
        // "Erreur : : Échec…".
        QCOMPARE(ProfileRules::errorMessage("Exception: Échec de l'envoi de l'image (500).", "Exception: "),
                 QStringLiteral("Erreur : Échec de l'envoi de l'image (500)."));
        // Only the first occurrence goes.
        QCOMPARE(ProfileRules::errorMessage("ApiException(409): ApiException", "ApiException"),
                 QStringLiteral("Erreur : (409): ApiException"));
    }
};

// The class is declared in a .cpp file, so its moc output is included at the end, after the
// declaration it needs; without it the class would lack the meta-object through which Qt Test
// finds the slots.
QTEST_MAIN(ProfileRulesTest)
#include "tst_profile_rules.moc"
