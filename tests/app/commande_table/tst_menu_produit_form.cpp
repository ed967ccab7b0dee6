/*
 * Uses MenuProduitForm as the form screen would: charger() loads a stored record or an empty one,
 * the setters take what is typed, and formulaire() gives the JSON to send. The first test compares
 * whole bodies, the second checks that a bad entry closes peutEnregistrer() and empties the body,
 * and the third covers the categories and the defaults of a sparse record. Tables of cases hold
 * lambdas that do the typing, and each case gets a fresh form. Groups and choices are addressed by
 * a key read back from groupes(), while images are addressed by position.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <functional>

#include "features/commande_table/data/menu_produit_form.h"

// The menu product form's body: what the save sends for what was typed,
// one row per case (options, category, type, deposit, stock), and what
// keeps the save off. Prices and figures go through the app's one reader
// of typed amounts: "2 500" reads, "2.500" is refused rather than guessed.
class MenuProduitFormTest : public QObject {
    Q_OBJECT

    static QJsonObject json(const char *text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

    // A group at the end of the list with these choices ({name, price}).
    static void groupe(MenuProduitForm &f, const QString &nom, bool multi, bool obligatoire,
                       const QList<QPair<QString, QString>> &choix) {
        // Adding a group returns no key here, so the key is read from the last entry of the list,
        // where the new group lands.
        f.ajouterGroupe();
        const QVariantMap g = f.groupes().last().toMap();
        const int cle = g.value("cle").toInt();
        f.setGroupeNom(cle, nom);
        f.setGroupeType(cle, multi ? "multi" : "single");
        f.setGroupeObligatoire(cle, obligatoire);
        // A new group already has one choice, so the loop starts at 1: three choices need two
        // additions.
        for (qsizetype i = 1; i < choix.size(); ++i)
            f.ajouterChoix(cle);
        // The list is read again because g is a copy taken before the choices were added and does
        // not hold their keys.
        const QVariantList lignes = f.groupes().last().toMap().value("choix").toList();
        for (qsizetype i = 0; i < choix.size(); ++i) {
            const int c = lignes.at(i).toMap().value("cle").toInt();
            f.setChoixNom(cle, c, choix.at(i).first);
            f.setChoixPrix(cle, c, choix.at(i).second);
        }
    }

  private slots:
    // Whole bodies are compared, so a key too many or too few fails a case just as a wrong value
    // does.
    void theBodyForWhatWasTyped() {
        struct Case {
            const char *name;
            QVariantMap stored; // {} for a new product
            // Runs after charger(), so a case can also check what the loaded form shows before it
            // types anything.
            std::function<void(MenuProduitForm &)> typed;
            const char *body;
        };
        // Figures are doubles, as numbers parsed from JSON are. There is no category in the
        // record, so the plat expected in the body comes from the form's default.
        const QVariantMap location{
            {"id", "p1"},
            {"nom", "Chaises"},
            {"prix", 500.0},
            {"typeArticle", "LOCATION"},
            {"caution", 0.0},
            {"stock", 40.0},
            {"disponible", false},
            {"images", QVariantList{"https://x/a.jpg"}},
            {"description", "Pliantes"},
        };
        // An awkward record on purpose: prices with fractions, a min of 2 above a max of 1, a
        // choice without a price, and no article type.
        const QVariantMap stored{
            {"id", "p2"},
            {"nom", "Burger"},
            {"prix", 13500.7},
            {"stock", 12.0},
            {"options", QVariantList{QVariantMap{
                            {"nom", "Cuisson"},
                            {"type", "single"},
                            {"min", 2},
                            {"max", 1},
                            {"choix", QVariantList{QVariantMap{{"nom", "Saignant"}},
                                                   QVariantMap{{"nom", "À point"}, {"prix", 250.9}}}}}}},
        };
        const Case cases[] = {
            {"a new product with nothing but a name and a French price",
             {},
             [](MenuProduitForm &f) {
                 // Nothing else but the price is typed, so the rest of the body shows a new
                 // product's defaults: plat, available, a sale, and a null stock for a field left
                 // empty.
                 f.setNom("  Garba  ");
                 f.setPrixTexte("2 500");
             },
             R"({"nom":"Garba","description":null,"categorie":"plat","prix":2500,"images":[],"disponible":true,
                 "options":[],"typeArticle":"VENTE","caution":0,"stock":null})"},
            {"a category, a description and a price of 0",
             {},
             [](MenuProduitForm &f) {
                 f.setNom("Eau");
                 // A price of 0 is a valid price. An empty price is another matter and blocks the
                 // save, as the next test shows.
                 f.setPrixTexte("0");
                 f.setDescription(" 50 cl ");
                 f.setCategorie("boisson");
                 f.setDisponible(false);
                 // Images keep the order in which they were added.
                 f.ajouterImage("photo1.jpg");
                 f.ajouterImage("photo2.jpg");
                 // Two at most: a third is not added.
                 f.ajouterImage("photo3.jpg");
             },
             R"({"nom":"Eau","description":"50 cl","categorie":"boisson","prix":0,
                 "images":["photo1.jpg","photo2.jpg"],"disponible":false,"options":[],
                 "typeArticle":"VENTE","caution":0,"stock":null})"},
            {"a rental with its deposit and stock",
             {},
             [](MenuProduitForm &f) {
                 f.setNom("Tente");
                 f.setPrixTexte("25 000");
                 // The deposit goes into the body for a rental; for a sale the body carries 0,
                 // whatever was typed.
                 f.setTypeArticle("LOCATION");
                 f.setCautionTexte("5 000");
                 f.setStockTexte("10");
             },
             R"({"nom":"Tente","description":null,"categorie":"plat","prix":25000,"images":[],"disponible":true,
                 "options":[],"typeArticle":"LOCATION","caution":5000,"stock":10})"},
            {"back to a sale: no deposit, the stock kept",
             {},
             [](MenuProduitForm &f) {
                 f.setNom("Tente");
                 f.setPrixTexte("25000");
                 f.setTypeArticle("LOCATION");
                 f.setCautionTexte("5000");
                 f.setStockTexte("10");
                 // Going back to a sale after 5000 was typed as deposit sends 0, while the stock
                 // of 10 is kept because it applies to both types.
                 f.setTypeArticle("VENTE");
             },
             R"({"nom":"Tente","description":null,"categorie":"plat","prix":25000,"images":[],"disponible":true,
                 "options":[],"typeArticle":"VENTE","caution":0,"stock":10})"},
            {"a stored rental: a deposit of 0 shows empty and is sent 0, the description cleared is null",
             location,
             [](MenuProduitForm &f) {
                 // A failing QCOMPARE inside a lambda returns from the lambda alone. The failure
                 // is recorded, but the loop still goes on to the body check.
                 QCOMPARE(f.cautionTexte(), QString());
                 QCOMPARE(f.stockTexte(), QStringLiteral("40"));
                 // A description of blanks counts as cleared, so null is sent rather than an empty
                 // text.
                 f.setDescription("   ");
                 f.retirerImage(0);
             },
             R"({"nom":"Chaises","description":null,"categorie":"plat","prix":500,"images":[],"disponible":false,
                 "options":[],"typeArticle":"LOCATION","caution":0,"stock":40})"},
            {"a stored sale keeps its stock and options; min 2 reads as required, prices cut to whole francs",
             stored, [](MenuProduitForm &f) { QCOMPARE(f.prixTexte(), QStringLiteral("13 500")); },
             R"({"nom":"Burger","description":null,"categorie":"plat","prix":13500,"images":[],"disponible":true,
                 "options":[{"nom":"Cuisson","type":"single","min":1,"max":1,
                             "choix":[{"nom":"Saignant","prix":0},{"nom":"À point","prix":250}]}],
                 "typeArticle":"VENTE","caution":0,"stock":12})"},
            {"option groups: blank names and choices dropped, max counted for a multiple group",
             {},
             [](MenuProduitForm &f) {
                 f.setNom("Pizza");
                 f.setPrixTexte("6000");
                 // Three choices, yet max stays 1 because the group is single. The empty price of
                 // S is sent as 0.
                 groupe(f, "  Taille ", false, true, {{"S", ""}, {"M", "500"}, {"L", "1 000"}});
                 groupe(f, "   ", false, false, {{"Sans nom", "100"}});
                 // This group has a name but no choice with one, so nothing would be left to pick
                 // and the whole group is dropped.
                 groupe(f, "Vide", true, false, {{"  ", "100"}, {"", ""}});
                 // Four choices are typed and the blank one is dropped along with its price of 50,
                 // so max is 3: it counts the choices that are sent, not the rows on the form.
                 groupe(f, "Suppléments", true, true,
                        {{"Frites", "500"}, {" Fromage ", "300"}, {"  ", "50"}, {"Oeuf", ""}});
             },
             R"({"nom":"Pizza","description":null,"categorie":"plat","prix":6000,"images":[],"disponible":true,
                 "options":[{"nom":"Taille","type":"single","min":1,"max":1,
                             "choix":[{"nom":"S","prix":0},{"nom":"M","prix":500},{"nom":"L","prix":1000}]},
                            {"nom":"Suppléments","type":"multi","min":1,"max":3,
                             "choix":[{"nom":"Frites","prix":500},{"nom":"Fromage","prix":300},{"nom":"Oeuf","prix":0}]}],
                 "typeArticle":"VENTE","caution":0,"stock":null})"},
            {"a removed group and choice leave the others as typed",
             {},
             [](MenuProduitForm &f) {
                 f.setNom("Poulet");
                 f.setPrixTexte("4000");
                 groupe(f, "Retiré", false, false, {{"X", "1"}});
                 groupe(f, "Sauce", false, false, {{"Piment", ""}, {"Moutarde", "100"}, {"Mayo", "200"}});
                 // The keys are taken before anything is removed. Sauce then moves from second
                 // place to first, and its key still finds it, where a position would not.
                 const QVariantMap sauce = f.groupes().last().toMap();
                 f.retirerGroupe(f.groupes().first().toMap().value("cle").toInt());
                 // Position 1 is Moutarde, so Piment at 0 and Mayo at 200 stay in their order. The
                 // group was not required, hence the min of 0.
                 f.retirerChoix(sauce.value("cle").toInt(),
                                sauce.value("choix").toList().at(1).toMap().value("cle").toInt());
             },
             R"({"nom":"Poulet","description":null,"categorie":"plat","prix":4000,"images":[],"disponible":true,
                 "options":[{"nom":"Sauce","type":"single","min":0,"max":1,
                             "choix":[{"nom":"Piment","prix":0},{"nom":"Mayo","prix":200}]}],
                 "typeArticle":"VENTE","caution":0,"stock":null})"},
        };
        for (const Case &c : cases) {
            MenuProduitForm form;
            form.charger(c.stored);
            c.typed(form);
            // Checked before the body, because a form that cannot be saved gives an empty one and
            // the comparison would hide the real cause.
            QVERIFY2(form.peutEnregistrer(), c.name);
            const QJsonObject body = form.formulaire();
            // Objects compare without regard to the order of their keys, so the rows above can be
            // written freely. Arrays do keep their order, which pins the order of images, groups
            // and choices.
            QVERIFY2(body == json(c.body),
                     qPrintable(QString::fromUtf8(c.name) + ": " +
                                QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))));
        }
    }

    // What keeps the save off, each saying why under its field.
    void whatCannotBeSaved() {
        struct Case {
            const char *name;
            std::function<void(MenuProduitForm &)> typed;
            // The message expected under each of the three figures, with empty text for none. All
            // three can be empty on a blocked form: a blank name, an empty price and a choice's
            // bad price are not reported in these fields.
            const char *prixErreur, *cautionErreur, *stockErreur;
        };
        // The price of twenty digits is past what a signed 64-bit integer holds (about 9.2 *
        // 10^18). It must meet the upper limit's message, not wrap round to some smaller number
        // that would pass.
        const Case cases[] = {
            {"a name of blanks", [](MenuProduitForm &f) { f.setNom("   "); }, "", "", ""},
            {"no price", [](MenuProduitForm &f) { f.setPrixTexte(""); }, "", "", ""},
            {"a price with a dot", [](MenuProduitForm &f) { f.setPrixTexte("2.500"); },
             "Nombre entier sans point ni virgule (ex. 12 500)", "", ""},
            {"twenty digits", [](MenuProduitForm &f) { f.setPrixTexte("12345678901234567890"); },
             "Au plus 100 000 000", "", ""},
            {"a rental deposit in words",
             [](MenuProduitForm &f) {
                 // The type has to be a rental for this case, since a sale ignores the deposit.
                 f.setTypeArticle("LOCATION");
                 f.setCautionTexte("cinq mille");
             },
             "", "Chiffres seulement (ex. 12 500)", ""},
            {"a stock badly grouped", [](MenuProduitForm &f) { f.setStockTexte("1 00"); }, "", "",
             "Groupez les chiffres par trois (ex. 12 500)"},
            {"a choice's price in words",
             [](MenuProduitForm &f) {
                 // The choice that comes with a new group is enough here. Neither it nor the group
                 // is given a name, and its unreadable price blocks the save all the same.
                 f.ajouterGroupe();
                 const QVariantMap g = f.groupes().first().toMap();
                 f.setChoixPrix(g.value("cle").toInt(),
                                g.value("choix").toList().first().toMap().value("cle").toInt(), "cent");
             },
             "", "", ""},
        };
        for (const Case &c : cases) {
            MenuProduitForm form;
            form.charger({});
            // The form is first made savable and checked, so the one thing typed afterwards must
            // be what blocks it.
            form.setNom("Garba");
            form.setPrixTexte("1500");
            QVERIFY2(form.peutEnregistrer(), c.name);
            c.typed(form);
            QVERIFY2(!form.peutEnregistrer(), c.name);
            // A blocked form gives an empty object, so no partly read body can be sent.
            QVERIFY2(form.formulaire().isEmpty(), c.name);
            // The empty messages are compared as well, so an error in one field may not show up
            // under another.
            QCOMPARE(form.prixErreur(), QString::fromUtf8(c.prixErreur));
            QCOMPARE(form.cautionErreur(), QString::fromUtf8(c.cautionErreur));
            QCOMPARE(form.stockErreur(), QString::fromUtf8(c.stockErreur));
        }
        // A deposit that does not read matters only for a rental.
        MenuProduitForm vente;
        vente.charger({});
        vente.setNom("Garba");
        vente.setPrixTexte("1500");
        // The same words block a rental in the cases above.
        vente.setCautionTexte("cinq mille");
        QVERIFY(vente.peutEnregistrer());
        QCOMPARE(vente.formulaire().value("caution").toInt(), 0);
    }

    void theCategoriesAndAStoredRecordsDefaults() {
        // The comparison follows the order too, so moving a category in the list breaks this test.
        const QStringList cles{"entree", "plat", "grillade", "accompagnement", "boisson", "dessert", "autre"};
        QCOMPARE(MenuCategories::cles(), cles);
        // The emoji carries the variation selector U+FE0F, which asks for the coloured form. It is
        // part of the string, so the comparison fails without it.
        QCOMPARE(MenuCategories::emoji("plat"), QStringLiteral("🍽\uFE0F"));
        QCOMPARE(MenuCategories::label("grillade"), QStringLiteral("Grillade"));
        // An unknown key is shown as it stands, so an unexpected category stays readable, but it
        // has no emoji.
        QCOMPARE(MenuCategories::label("pizza"), QStringLiteral("pizza"));
        QCOMPARE(MenuCategories::emoji("pizza"), QString());
        MenuProduitForm form;
        // Just an id and a name, so the values checked below are the form's own defaults. The
        // missing price shows as empty text, not as 0, which would have made the record savable.
        form.charger({{"id", "p"}, {"nom", "Alloco"}});
        QVERIFY(!form.nouveau());
        QCOMPARE(form.categorie(), QStringLiteral("plat"));
        QCOMPARE(form.typeArticle(), QStringLiteral("VENTE"));
        QVERIFY(form.disponible());
        QCOMPARE(form.prixTexte(), QString());
        QVERIFY(!form.peutEnregistrer()); // a stored product without a price needs one
    }
};

// This main starts a core application without the GUI part, so the form's code must not need
// windows, fonts or images here.
QTEST_GUILESS_MAIN(MenuProduitFormTest)
#include "tst_menu_produit_form.moc"
