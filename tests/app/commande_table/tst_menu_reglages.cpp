/*
 * Feeds hand-made back-end answers to five menu models and checks the texts, figures and flags
 * they prepare for the screens. Analytics, reviews and promotions go through static functions that
 * turn one map into another, so they need no model object. The pick-up and loyalty models are
 * loaded with appliquer() and then edited, and their later checks depend on the earlier edits.
 * Expected amounts are mostly written with Formats::money(), so those checks are about which
 * figure was chosen, not how money is formatted.
 */
#include <QTest>
#include <QTimeZone>

#include "core/theme/formats.h"
#include "features/commande_table/data/menu_analytics_model.h"
#include "features/commande_table/data/menu_avis_model.h"
#include "features/commande_table/data/menu_fidelite_model.h"
#include "features/commande_table/data/menu_promos_model.h"
#include "features/commande_table/data/menu_retrait_model.h"

// What the menu's settings and figures screens make of the back end's
// answers: records with keys missing or of odd kinds, and the edges the
// screens must get right (ties at the peak, halves of a star, a threshold
// left empty).
class MenuReglagesTest : public QObject {
    Q_OBJECT
    static QVariantMap heures(const QList<int> &counts) {
        // The place in the list is the hour, starting at 0. A list of five counts covers hours 0
        // to 4 and leaves the model to fill in the others.
        QVariantList out;
        for (int n : counts)
            out.append(QVariantMap{{"nb", n}});
        return QVariantMap{{"heures", out}};
    }

  private slots:
    void analyticsOfAnEmptyAnswer() {
        // No orders: the empty view, whatever else the answer carries.
        QVariantMap answer{{"nbCommandes", 0}, {"caTotal", 5000}};
        QCOMPARE(MenuAnalyticsModel::vueDe(answer).value("vide").toBool(), true);
        // An answer with no keys at all must read like one with zero orders.
        const QVariantMap vide = MenuAnalyticsModel::vueDe(QVariantMap());
        QCOMPARE(vide.value("vide").toBool(), true);
        // The chart still has its 24 bars, none highlighted, on a scale of 1.2.
        const QVariantList bars = vide.value("heures").toList();
        QCOMPARE(bars.size(), 24);
        for (const QVariant &bar : bars) {
            // Each hour's count of 0 equals the peak of 0, so the highlight needs more than a
            // comparison with the peak. Otherwise all 24 bars would light up on an empty day.
            QCOMPARE(bar.toMap().value("pic").toBool(), false);
            QCOMPARE(bar.toMap().value("part").toDouble(), 0.0);
        }
    }

    void analyticsOfAFullAnswer() {
        // Hours 2 and 3 tie at 5, and nothing is given from hour 5 on.
        QVariantMap answer = heures({0, 2, 5, 5, 1});
        answer.insert("caTotal", 12000);
        answer.insert("nbCommandes", 4);
        answer.insert("panierMoyen", 3000.7);
        answer.insert("parMode", QVariantList{QVariantMap{{"mode", "A_EMPORTER"}, {"nb", 3}, {"ca", 9000}},
                                              QVariantMap{{"mode", "SUR_PLACE"}, {"nb", 1}},
                                              QVariantMap{{"mode", "DRIVE"}, {"nb", 0}, {"ca", 3000}}});
        answer.insert("bestSellers", QVariantList{QVariantMap{{"nom", "Garba"}, {"qte", 7}, {"ca", 10500}},
                                                  QVariantMap{{"qte", 2}, {"ca", 1000}}});
        const QVariantMap vue = MenuAnalyticsModel::vueDe(answer);
        QCOMPARE(vue.value("vide").toBool(), false);
        QCOMPARE(vue.value("ca").toString(), Formats::money(12000));
        QCOMPARE(vue.value("nb").toString(), QStringLiteral("4"));
        QCOMPARE(vue.value("panier").toString(), Formats::money(3000)); // cut, not rounded
        const QVariantList modes = vue.value("modes").toList();
        QCOMPARE(modes.at(0).toMap().value("label").toString(), QStringLiteral("À emporter"));
        QCOMPARE(modes.at(0).toMap().value("detail").toString(),
                 QStringLiteral("3 cmd · ") + Formats::money(9000));
        // The share is of the revenue: 9000 / 12000 = 0.75. The orders would give 3 / 4, the same
        // figure, so it is the next mode that tells the two apart, with one order out of four and
        // a share of 0.
        QCOMPARE(modes.at(0).toMap().value("part").toDouble(), 0.75);
        QCOMPARE(modes.at(1).toMap().value("label").toString(), QStringLiteral("Sur place"));
        QCOMPARE(modes.at(1).toMap().value("part").toDouble(), 0.0); // no "ca": none of the revenue
        // A mode without a label of its own is shown by its code instead of being dropped.
        QCOMPARE(modes.at(2).toMap().value("label").toString(), QStringLiteral("DRIVE"));
        // Hours: missing ones empty, both hours at the peak highlighted, the
        // scale 1.2 times the peak.
        const QVariantList bars = vue.value("heures").toList();
        QCOMPARE(bars.size(), 24);
        QCOMPARE(bars.at(2).toMap().value("pic").toBool(), true);
        QCOMPARE(bars.at(3).toMap().value("pic").toBool(), true);
        QCOMPARE(bars.at(1).toMap().value("pic").toBool(), false);
        // The scale is 1.2 * 5 = 6, so the peak's bar reaches 5 / 6 of the height and leaves some
        // room above it. QCOMPARE allows for rounding when it compares doubles.
        QCOMPARE(bars.at(2).toMap().value("part").toDouble(), 5 / 6.0);
        // The answer stops at hour 4, and the last hour is still there with a count of 0.
        QCOMPARE(bars.at(23).toMap().value("nb").toInt(), 0);
        const QVariantList best = vue.value("bestSellers").toList();
        // Ranks count from 1, not from the list's index of 0.
        QCOMPARE(best.at(0).toMap().value("rang").toInt(), 1);
        QCOMPARE(best.at(0).toMap().value("qte").toString(), QStringLiteral("× 7"));
        // A best seller without a name keeps its row and its figures, with the name blank.
        QCOMPARE(best.at(1).toMap().value("nom").toString(), QString());
        QCOMPARE(best.at(1).toMap().value("ca").toString(), Formats::money(1000));

        // With no revenue, every mode's bar stays empty.
        answer.insert("caTotal", 0);
        // The modes still carry 9000 and 3000 here, so a plain division by the total of 0 would
        // give infinity. The order count is still 4, so this is the full view and not the empty
        // one.
        for (const QVariant &mode : MenuAnalyticsModel::vueDe(answer).value("modes").toList())
            QCOMPARE(mode.toMap().value("part").toDouble(), 0.0);
        // Both arguments go into the key, so a change in either one gives another key.
        QCOMPARE(MenuAnalyticsModel::cle("e1", 7), QStringLiteral("e1|7"));
    }

    // Figures out of their range read as missing ones: never converted past
    // the integers, nor a count with a fraction taken as another.
    void analyticsOfFiguresOutOfRange() {
        // Each figure fails in its own way: 1e19 is past a signed 64-bit integer (about 9.2e18),
        // 2.5 has a fraction and -4 is negative. 3e9 is past 32 bits but fits in 64, so it is a
        // valid count.
        const QVariantMap answer{
            {"nbCommandes", 3},
            {"caTotal", 1e300},
            {"panierMoyen", 1e19},
            {"heures", QVariantList{QVariantMap{{"nb", 1e19}}, QVariantMap{{"nb", 2.5}},
                                    QVariantMap{{"nb", 3e9}}, QVariantMap{{"nb", -4}}}},
            {"parMode", QVariantList{QVariantMap{{"mode", "SUR_PLACE"}, {"nb", 1e300}, {"ca", 500}}}},
            {"bestSellers", QVariantList{QVariantMap{{"nom", "Garba"}, {"qte", 1e19}, {"ca", -1e300}}}}};
        const QVariantMap vue = MenuAnalyticsModel::vueDe(answer);
        QCOMPARE(vue.value("nb").toString(), QStringLiteral("3"));
        QCOMPARE(vue.value("ca").toString(), Formats::money(0));
        QCOMPARE(vue.value("panier").toString(), Formats::money(0));
        const QVariantList bars = vue.value("heures").toList();
        QCOMPARE(bars.at(0).toMap().value("nb").toLongLong(), 0);
        QCOMPARE(bars.at(1).toMap().value("nb").toLongLong(), 0);
        // Kept whole, so counts must be carried in 64 bits; a 32-bit integer ends at
        // 2,147,483,647.
        QCOMPARE(bars.at(2).toMap().value("nb").toLongLong(), 3'000'000'000);
        // The peak is taken from the counts that were accepted. Had 1e19 been let in, hour 0 would
        // be highlighted instead.
        QCOMPARE(bars.at(2).toMap().value("pic").toBool(), true);
        QCOMPARE(bars.at(3).toMap().value("nb").toLongLong(), 0);
        // Figures are judged one by one: the impossible count reads as 0, and the revenue of 500
        // in the same record is still shown.
        QCOMPARE(vue.value("modes").toList().at(0).toMap().value("detail").toString(),
                 QStringLiteral("0 cmd · ") + Formats::money(500));
        const QVariantMap best = vue.value("bestSellers").toList().at(0).toMap();
        QCOMPARE(best.value("qte").toString(), QStringLiteral("× 0"));
        // Far below zero is out of range just as far above it is.
        QCOMPARE(best.value("ca").toString(), Formats::money(0));
    }

    void reviews_data() {
        QTest::addColumn<QVariantMap>("answer");
        QTest::addColumn<QString>("moyenne");
        QTest::addColumn<int>("etoiles");
        QTest::addColumn<QString>("resume");
        // Shared by the first two rows, because an answer with missing keys must look the same as
        // one with no reviews.
        const QString aucun = QStringLiteral(
            "Aucun avis pour l'instant. Les clients notent depuis le lien de suivi après leur commande.");
        // Without reviews the average is a dash, not 0.0, which would look like a very bad rating.
        QTest::newRow("none") << QVariantMap{{"moyenne", 0}, {"nombre", 0}} << "—" << 0 << aucun;
        QTest::newRow("missing keys") << QVariantMap() << "—" << 0 << aucun;
        // The text keeps one decimal and the stars go to the nearest whole: 4.33 gives 4.3 and 4
        // stars.
        QTest::newRow("three") << QVariantMap{{"moyenne", 4.33}, {"nombre", 3}} << "4.3" << 4
                               << "3 avis clients";
        QTest::newRow("a half fills the star")
            << QVariantMap{{"moyenne", 4.5}, {"nombre", 12}} << "4.5" << 5 << "12 avis clients";
        // A whole average still shows its decimal, 2.0, and a single review takes the singular.
        QTest::newRow("one") << QVariantMap{{"moyenne", 2}, {"nombre", 1}} << "2.0" << 2 << "1 avis client";
    }

    void reviews() {
        QFETCH(QVariantMap, answer);
        QFETCH(QString, moyenne);
        QFETCH(int, etoiles);
        QFETCH(QString, resume);
        const QVariantMap vue = MenuAvisModel::vueDe(answer);
        QCOMPARE(vue.value("moyenne").toString(), moyenne);
        QCOMPARE(vue.value("etoiles").toInt(), etoiles);
        QCOMPARE(vue.value("resume").toString(), resume);
    }

    void reviewTiles() {
        // Five reviews, each with something missing or odd: no text, a rating above 5, a text that
        // is a number, a rating past the integers and a rating with a fraction.
        const QVariantMap answer{
            {"moyenne", 3},
            {"nombre", 3},
            {"avis", QVariantList{QVariantMap{{"avisNote", 5}, {"avisAt", "2026-03-01T12:00:00Z"}},
                                  QVariantMap{{"avisNote", 9},
                                              {"avisTexte", "Super"},
                                              {"clientNom", "Awa"},
                                              {"avisAt", "hier"}},
                                  QVariantMap{{"avisTexte", 42}}, QVariantMap{{"avisNote", 1e19}},
                                  QVariantMap{{"avisNote", 4.5}}}}};
        const QVariantList tiles = MenuAvisModel::vueDe(answer).value("avis").toList();
        QCOMPARE(tiles.at(0).toMap().value("etoiles").toInt(), 5);
        // The tile shows the local day. Noon UTC already falls on the next day in a zone thirteen
        // hours ahead, so the expected date is converted in the same way and the test holds in any
        // time zone.
        QCOMPARE(tiles.at(0).toMap().value("date").toString(),
                 QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc())
                     .toLocalTime()
                     .toString("dd/MM/yyyy"));
        QCOMPARE(tiles.at(0).toMap().value("texte").toString(), QString());
        QCOMPARE(tiles.at(1).toMap().value("etoiles").toInt(), 0);         // 9 is no rating
        QCOMPARE(tiles.at(1).toMap().value("date").toString(), QString()); // not a date: left out
        QCOMPARE(tiles.at(1).toMap().value("nom").toString(), QStringLiteral("Awa"));
        QCOMPARE(tiles.at(2).toMap().value("etoiles").toInt(), 0); // no rating: five outlined stars
        // The text sent is the number 42. It is left out, not shown as the words of a customer.
        QCOMPARE(tiles.at(2).toMap().value("texte").toString(), QString());
        // Never converted past the integers, nor rounded into another rating.
        QCOMPARE(tiles.at(3).toMap().value("etoiles").toInt(), 0);
        QCOMPARE(tiles.at(4).toMap().value("etoiles").toInt(), 0);
    }

    void promoCards_data() {
        QTest::addColumn<QVariantMap>("promo");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("actif");
        // The badge starts with the true minus sign U+2212 and a space, not with a hyphen, so the
        // two must not be swapped in the model.
        const QString moins = QStringLiteral("\u2212 ");
        // No limit is given, so the use count stands alone, and a promotion without the actif key
        // counts as on.
        QTest::newRow("amount") << QVariantMap{{"id", "p"},
                                               {"type", "MONTANT"},
                                               {"valeur", 1000},
                                               {"usageCount", 3}}
                                << moins + Formats::money(1000) << "Utilisé 3" << true;
        // The minimum order comes first in the detail, then the uses. With a limit of 20 the count
        // becomes 5/20.
        QTest::newRow("percentage, limited, minimum")
            << QVariantMap{{"id", "p"},       {"type", "POURCENT"}, {"valeur", 10},  {"minCommande", 5000},
                           {"usageCount", 5}, {"usageMax", 20},     {"actif", false}}
            << moins + "10%" << QStringLiteral("Min ") + Formats::money(5000) + " · Utilisé 5/20" << false;
        // Without a type the value reads as a percentage, cut from 15.9 to 15. A null switch
        // counts as on, like a missing one.
        QTest::newRow("no type, no switch")
            << QVariantMap{{"id", "p"}, {"valeur", 15.9}, {"actif", QVariant()}} << moins + "15%"
            << "Utilisé 0" << true;
        // A use count of 3e9 reads as 0 here, while the analytics above accept it, so the range is
        // narrower for promotions. The limit of -1 also reads as 0, but since the key is there it
        // still shows, giving 0/0.
        QTest::newRow("figures beyond their range read as none")
            << QVariantMap{{"id", "p"}, {"valeur", 1e19}, {"usageCount", 3e9}, {"usageMax", -1}}
            << moins + "0%"
            << "Utilisé 0/0" << true;
    }

    void promoCards() {
        QFETCH(QVariantMap, promo);
        QFETCH(QString, badge);
        QFETCH(QString, detail);
        QFETCH(bool, actif);
        const QVariantMap tuile = MenuPromosModel::tuile(promo);
        QCOMPARE(tuile.value("badge").toString(), badge);
        QCOMPARE(tuile.value("detail").toString(), detail);
        QCOMPARE(tuile.value("actif").toBool(), actif);
    }

    // The pick-up record read by its defaults: both counter modes on unless
    // exactly false, delivery only when exactly true, fees cut to francs.
    void pickUpRecordRead() {
        MenuRetraitModel model;
        // The three switches are left out of the record, as are the first zone's name, the second
        // zone's fee and the recipient's name, so that each default can be checked.
        model.appliquer(
            QVariantMap{{"fraisLivraison", 1500.9},
                        {"zones", QVariantList{QVariantMap{{"frais", 700}}, QVariantMap{{"nom", "Cocody"}}}},
                        {"whatsapps", QVariantList{QVariantMap{{"tel", "0707"}}}}});
        QCOMPARE(model.property("surPlace").toBool(), true);
        QCOMPARE(model.property("emporter").toBool(), true);
        QCOMPARE(model.property("livraison").toBool(), false);
        QCOMPARE(model.frais(), QStringLiteral("1500"));
        QCOMPARE(model.zones().at(0).toMap().value("nom").toString(), QString());
        QCOMPARE(model.zones().at(1).toMap().value("frais").toString(), QStringLiteral("0 FCFA"));
        // A recipient without a name gets a stock one, unlike the nameless zone above, which stays
        // blank.
        QCOMPARE(model.whatsapps().at(0).toMap().value("nom").toString(), QStringLiteral("Commandes"));
        QCOMPARE(model.legendeFrais(), QStringLiteral("COÛT PAR DÉFAUT (SI HORS ZONE)"));
        // Removal is by position, so the last zone goes first. Taking out 0 first would move the
        // other zone down and leave position 1 empty. With no zone left, the fee's caption changes
        // from a default cost to the cost of delivery.
        model.retirerZone(1);
        model.retirerZone(0);
        QCOMPARE(model.legendeFrais(), QStringLiteral("COÛT DE LA LIVRAISON"));
        // A zone needs a name; its fee is read the French way, or refused.
        QCOMPARE(model.ajouterZone("  ", "500"), QString());
        // A blank name adds nothing and gives no message either, so an empty answer alone does not
        // prove that a zone was added.
        QVERIFY(model.zones().isEmpty());
        // The text returned is the error to show. The refused zone must not be in the list.
        QVERIFY(!model.ajouterZone("Plateau", "1.500").isEmpty());
        QVERIFY(model.zones().isEmpty());
        QCOMPARE(model.ajouterZone(" Plateau ", "1 500"), QString());
        // The name is trimmed, and the fee typed as 1 500 is held in the zone as ready-made text
        // with its currency.
        QCOMPARE(model.zones().at(0).toMap(), (QVariantMap{{"nom", "Plateau"}, {"frais", "1500 FCFA"}}));
        // A blank number is ignored, so the one recipient from the loaded record stays alone.
        model.ajouterDestinataire("Cuisine", "  ");
        QCOMPARE(model.whatsapps().size(), 1);
    }

    void loyaltySummary() {
        MenuFideliteModel model;
        // An empty record gives the defaults: off, a threshold of 10, and a reward worded as a
        // free order.
        model.appliquer(QVariantMap());
        QCOMPARE(model.property("active").toBool(), false);
        QCOMPARE(model.seuil(), QStringLiteral("10"));
        QCOMPARE(
            model.resume(),
            QStringLiteral("La 10\u1D49 commande sera offerte. La carte s'affiche sur le lien de commande."));
        // With the field cleared the summary falls back on 10, so the sentence never lacks its
        // number while someone is typing.
        model.setSeuil(QString());
        QVERIFY(model.resume().startsWith(QStringLiteral("La 10\u1D49 ")));
        model.setSeuil(QStringLiteral("5"));
        // Set by name, as a property. Any reward below a free order is worded as a discount, here
        // minus 50%.
        model.setProperty("recompensePct", 50);
        QCOMPARE(model.resume(),
                 QStringLiteral(
                     "La 5\u1D49 commande sera \u221250%. La carte s'affiche sur le lien de commande."));
        // Loading again must replace the 5 and the 50 set by hand above.
        model.appliquer(QVariantMap{{"recompensePct", 30}, {"seuil", 3}, {"active", "oui"}});
        QCOMPARE(model.property("recompensePct").toInt(), 30);
        QCOMPARE(model.seuil(), QStringLiteral("3"));
        QCOMPARE(model.property("active").toBool(), false); // on only when exactly true
        QVERIFY(model.resume().contains(QStringLiteral("\u221230%")));
        // A threshold is a whole count: any other value gives the default.
        for (const double seuil : {3.9, 1e19, 3e9 * 1e3}) {
            // 3.9 has a fraction, 1e19 is past 64 bits, and 3e9 * 1e3 is a whole number but too
            // large for a 32-bit count. The reward of 1e300 falls back on 100. The first pass
            // starts from 3 and 30, so it also shows that a bad value resets the old one instead
            // of leaving it in place.
            model.appliquer(QVariantMap{{"seuil", seuil}, {"recompensePct", 1e300}});
            QCOMPARE(model.seuil(), QStringLiteral("10"));
            QCOMPARE(model.property("recompensePct").toInt(), 100);
        }
    }
};

QTEST_MAIN(MenuReglagesTest)
#include "tst_menu_reglages.moc"
