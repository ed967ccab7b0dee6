/*
 * Compares the French texts, tints and shortcut lists that DashboardTexts works out from raw
 * values, and drives DashboardLoading by hand through its captions and its time-out, with no
 * window opened. Where a rule has several cases, a function ending in _data fills a table and Qt
 * runs the function of the same name once per row, fetching the columns by their names. The
 * helpers at the top reduce shortcuts to their labels and build flag maps. No state passes from
 * one test function to the next, so each can be run alone.
 */
#include <QSignalSpy>
#include <QTest>

#include "core/features/module_flags.h"
#include "core/theme/formats.h"
#include "features/dashboard/data/dashboard_data.h"
#include "features/dashboard/data/dashboard_loading.h"
#include "features/dashboard/data/dashboard_texts.h"

namespace {
// Order is kept, so a comparison also checks the sequence of the shortcuts. An entry without a
// label gives an empty string and is not skipped, which makes it show up as a mismatch.
QStringList labelsOf(const QVariantList &shortcuts) {
    QStringList labels;
    for (const QVariant &s : shortcuts)
        labels.append(s.toMap().value("label").toString());
    return labels;
}

// Takes its keys from knownFeatureKeys(), so a module added there is switched here too, and the
// row with every module off goes on covering the whole set.
QVariantMap allFlags(bool on) {
    QVariantMap flags;
    for (const QString &key : knownFeatureKeys())
        flags.insert(key, on);
    return flags;
}
} // namespace

// The dashboard's texts, colours and timers, worked out without a screen.
class DashboardRulesTest : public QObject {
    Q_OBJECT
  private slots:
    // The same status arrives in several spellings: upper or lower case, with or without accents,
    // with a space or an underscore. Rows that differ only in spelling expect the same text and
    // tint, so "CONFIRMÉE" and "confirmee" both give "Confirmée" in success.
    void statusBadges_data() {
        QTest::addColumn<QVariant>("statut");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tint");
        QTest::newRow("confirmee") << QVariant("confirmee") << "Confirmée"
                                   << "success";
        QTest::newRow("CONFIRMÉE") << QVariant("CONFIRMÉE") << "Confirmée"
                                   << "success";
        QTest::newRow("Confirmee") << QVariant("Confirmee") << "Confirmée"
                                   << "success";
        QTest::newRow("EN_ATTENTE") << QVariant("EN_ATTENTE") << "En attente"
                                    << "warning";
        QTest::newRow("en attente") << QVariant("en attente") << "En attente"
                                    << "warning";
        QTest::newRow("Annulée") << QVariant("Annulée") << "Annulée"
                                 << "error";
        QTest::newRow("ANNULEE") << QVariant("ANNULEE") << "Annulée"
                                 << "error";
        // A status outside the known ones keeps its own text, case included, and takes the muted
        // tint. Only a missing status is replaced, by "inconnu".
        QTest::newRow("other shown as received") << QVariant("OPTION") << "OPTION"
                                                 << "textMuted";
        QTest::newRow("absent") << QVariant() << "inconnu"
                                << "textMuted";
    }

    void statusBadges() {
        QFETCH(QVariant, statut);
        QFETCH(QString, text);
        QFETCH(QString, tint);
        const QVariantMap badge = DashboardTexts::statusBadge(statut);
        QCOMPARE(badge.value("text").toString(), text);
        QCOMPARE(badge.value("tint").toString(), tint);
    }

    void reservationCards() {
        // The date is built as local time, written as UTC, and expected back as local time. 20:30
        // must therefore read 20:30 whatever zone the machine is in; a card that printed the UTC
        // hour would fail wherever the two differ.
        const QVariantMap full = DashboardTexts::reservationCard(
            {{"client", QVariantMap{{"nom", "Awa Koné"}}},
             {"espace", QVariantMap{{"nom", "Salle Ivoire"}}},
             {"statut", "confirmee"},
             {"dateDebut", QDateTime(QDate(2026, 12, 19), QTime(20, 30)).toUTC().toString(Qt::ISODateWithMs)},
             {"montantTotal", 350000}});
        QCOMPARE(full.value("client").toString(), QStringLiteral("Awa Koné"));
        QCOMPARE(full.value("espace").toString(), QStringLiteral("Salle Ivoire"));
        QCOMPARE(full.value("date").toString(), QStringLiteral("19 déc. 2026 • 20:30"));
        QCOMPARE(full.value("amount").toString(), Formats::money(350000));
        QCOMPARE(full.value("badge").toString(), QStringLiteral("Confirmée"));

        const QVariantMap bare = DashboardTexts::reservationCard({{"dateDebut", "demain soir"}});
        QCOMPARE(bare.value("client").toString(), QStringLiteral("Client inconnu"));
        QCOMPARE(bare.value("espace").toString(), QStringLiteral("Espace non précisé"));
        QCOMPARE(bare.value("date").toString(), QString());
        QCOMPARE(bare.value("amount").toString(), QString());
        QCOMPARE(bare.value("badge").toString(), QStringLiteral("inconnu"));
    }

    // The preview is a place, then " · " and the client's name when one is left after trimming: "
    // Awa " at table 4 gives "Table 4 · Awa", and a name of blanks drops the separator too. The
    // table number may be a number or a text. With neither a table nor a mode the order counts as
    // take-away.
    void orderPreviews_data() {
        QTest::addColumn<QVariantMap>("order");
        QTest::addColumn<QString>("preview");
        QTest::newRow("table and client")
            << QVariantMap{{"table", QVariantMap{{"numero", 4}}}, {"clientNom", " Awa "}} << "Table 4 · Awa";
        QTest::newRow("table alone") << QVariantMap{{"table", QVariantMap{{"numero", "B2"}}}} << "Table B2";
        QTest::newRow("take-away, blank name") << QVariantMap{{"clientNom", "   "}} << "À emporter";
        QTest::newRow("take-away with name") << QVariantMap{{"clientNom", "Issa"}} << "À emporter · Issa";
        QTest::newRow("delivery") << QVariantMap{{"modeRetrait", "LIVRAISON"}, {"clientNom", "Issa"}}
                                  << "Livraison · Issa";
        QTest::newRow("served at its table")
            << QVariantMap{{"modeRetrait", "SUR_PLACE"}, {"table", QVariantMap{{"numero", 7}}}} << "Table 7";
    }

    void orderPreviews() {
        QFETCH(QVariantMap, order);
        QFETCH(QString, preview);
        QCOMPARE(DashboardTexts::apercuCommande(order), preview);
    }

    // One row holds five texts joined by "|", in the order in which the test function below builds
    // its list. A text added to one must be added at the same place in the other.
    void pluralsTurnAtTwo_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("texts");
        // Zero takes the singular in French, hence "0 réservation" and "0 vente". The unit of the
        // events is the exception and reads "événements" at zero; only a count of 1 gives its
        // singular.
        QTest::newRow("0") << 0
                           << "0 réservation à confirmer|Reçue via vos liens de réservation|"
                              "0 commande menu en attente|0 vente aujourd'hui — voir le détail|événements";
        QTest::newRow("1") << 1
                           << "1 réservation à confirmer|Reçue via vos liens de réservation|"
                              "1 commande menu en attente|1 vente aujourd'hui — voir le détail|événement";
        QTest::newRow("3") << 3
                           << "3 réservations à confirmer|Reçues via vos liens de réservation|"
                              "3 commandes menu en attente|3 ventes aujourd'hui — voir le détail|événements";
    }

    void pluralsTurnAtTwo() {
        QFETCH(int, count);
        QFETCH(QString, texts);
        const QStringList got{DashboardTexts::reservationsAConfirmer(count),
                              DashboardTexts::reservationsAConfirmerOrigine(count),
                              DashboardTexts::commandesEnAttente(count), DashboardTexts::ventesDuJour(count),
                              DashboardTexts::evenementsUnit(count)};
        // Joined into one string so that a failure prints the five texts of the count side by
        // side.
        QCOMPARE(got.join('|'), texts);
    }

    void figures() {
        // Fields not set here keep the defaults of DashboardData, and the awaited balance is one
        // of them: the first look at the fourth card relies on that default giving the muted tint.
        // The cards are read by position, so their order is part of what is checked.
        DashboardData data;
        data.revenusMois = 1250000;
        data.nbAujourdhui = 1;
        data.totalReservations = 12;
        const QVariantList cards = DashboardTexts::figureCards(data);
        QCOMPARE(cards.size(), 4);
        QCOMPARE(cards.at(0).toMap().value("value").toString(), Formats::money(1250000));
        QCOMPARE(cards.at(1).toMap().value("unit").toString(), QStringLiteral("événement"));
        QCOMPARE(cards.at(2).toMap().value("unit").toString(), QStringLiteral("au total"));
        // Nothing awaited: the balance is muted; something awaited: a warning.
        QCOMPARE(cards.at(3).toMap().value("tint").toString(), QStringLiteral("textMuted"));
        // The smallest whole amount is enough to turn the tint. The cards are built again from the
        // changed data, since the list made earlier holds the old values.
        data.soldesEnAttente = 1;
        QCOMPARE(DashboardTexts::figureCards(data).at(3).toMap().value("tint").toString(),
                 QStringLiteral("warning"));
    }

    void errorTitles() {
        // The message of an expired session, code 401, gets a title of its own; the other message,
        // a plain time-out text, falls back to the general one.
        QCOMPARE(DashboardTexts::errorTitle("ApiException(401): Session expirée"),
                 QStringLiteral("Session expirée"));
        QCOMPARE(DashboardTexts::errorTitle("Délai d'attente dépassé"),
                 QStringLiteral("Erreur de chargement"));
    }

    void greetingAndDay() {
        QCOMPARE(DashboardTexts::greeting("Awa"), QStringLiteral("Bonjour, Awa 👋"));
        QCOMPARE(DashboardTexts::welcome("Awa"), QStringLiteral("Bienvenue, Awa !"));
        QCOMPARE(DashboardTexts::dayLine(QDateTime(QDate(2026, 12, 12), QTime(9, 0))),
                 QStringLiteral("samedi 12 décembre"));
        // Both sides of the limit: 17:59:59 is still day, 18:00 sharp is already evening.
        QVERIFY(!DashboardTexts::isEvening(QDateTime(QDate(2026, 12, 12), QTime(17, 59, 59))));
        QVERIFY(DashboardTexts::isEvening(QDateTime(QDate(2026, 12, 12), QTime(18, 0))));
    }

    // The flags come as a QVariant so that "not loaded yet" (an invalid value) can be told from
    // "loaded and empty". Both show every module, so shortcuts do not vanish while the flags load.
    void shortcutsFollowTheModuleFlags_data() {
        QTest::addColumn<QVariant>("flags");
        QTest::addColumn<QStringList>("labels");
        const QStringList all{
            "Caisse",      "Menu & commandes", "Réservations",  "Lien de réservation", "Devis & contrats",
            "Billetterie", "Contrôle d'accès", "Bilan du jour", "Calendrier partagé"};
        QTest::newRow("still loading: every module") << QVariant() << all;
        QTest::newRow("nothing stored: every module") << QVariant(QVariantMap()) << all;
        QTest::newRow("every module off") << QVariant(allFlags(false)) << QStringList{"Bilan du jour"};
        // One flag governs several shortcuts: without "reservations" the bookings, the booking
        // link and the shared calendar go together, which leaves six of the nine.
        QVariantMap noBookings = allFlags(true);
        noBookings.insert("reservations", false);
        QTest::newRow("reservations off")
            << QVariant(noBookings) << QStringList{"Caisse",      "Menu & commandes", "Devis & contrats",
                                                   "Billetterie", "Contrôle d'accès", "Bilan du jour"};
        // The day's report hangs on no flag, so it stays beside the till here and stands alone
        // when every module is off.
        QTest::newRow("only the till") << QVariant(QVariantMap{{"caisse", true},
                                                               {"commandeTable", false},
                                                               {"reservations", false},
                                                               {"devis", false},
                                                               {"billetterie", false},
                                                               {"controleAcces", false}})
                                       << QStringList{"Caisse", "Bilan du jour"};
    }

    void shortcutsFollowTheModuleFlags() {
        QFETCH(QVariant, flags);
        QFETCH(QStringList, labels);
        QCOMPARE(labelsOf(DashboardTexts::shortcuts(flags)), labels);
    }

    // Nothing in this function runs the event loop, so neither timer can fire while it works. The
    // timers are only inspected, and their effects are brought about by calling advanceCaption()
    // and timeOut() directly.
    void loadingCaptionsCycleAndTimeOutOnce() {
        DashboardLoading loading;
        QVERIFY(loading.captionTimer().isActive());
        QCOMPARE(loading.captionTimer().interval(), 3000);
        QVERIFY(!loading.captionTimer().isSingleShot());
        QVERIFY(loading.timeoutTimer().isActive());
        QCOMPARE(loading.timeoutTimer().interval(), 30000);
        QVERIFY(loading.timeoutTimer().isSingleShot());

        // There are three captions, so three advances from the first one pass through the others
        // and land on the first again: four texts seen, the last equal to the first.
        QStringList seen{loading.caption()};
        for (int i = 0; i < 3; ++i) {
            loading.advanceCaption();
            seen.append(loading.caption());
        }
        QCOMPARE(seen, (QStringList{"Connexion au serveur...", "Chargement de vos données...",
                                    "Presque prêt...", "Connexion au serveur..."}));
        QVERIFY(!loading.timedOut());
        // The spy is set up after the captions have turned, so it counts only what timeOut()
        // emits. The second call changes nothing and must stay silent, hence one signal for two
        // calls.
        QSignalSpy changes(&loading, &DashboardLoading::changed);
        loading.timeOut();
        QVERIFY(loading.timedOut());
        loading.timeOut();
        QCOMPARE(changes.size(), 1);
        // Captions keep turning behind the time-out view, which stays.
        loading.advanceCaption();
        QVERIFY(loading.timedOut());
        QCOMPARE(loading.timeoutTitle(),
                 QStringLiteral(
                     "Le serveur met trop de temps à répondre.\nRender se réveille, veuillez réessayer."));
    }
};

QTEST_MAIN(DashboardRulesTest)
#include "tst_dashboard_rules.moc"
