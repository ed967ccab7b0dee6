// The day report: its figures over several registers, cancelled and mixed
// payment sales, read through the point of sale's own loaders; the back
// end's report as the screen reads it; the WhatsApp message.
#include <QJsonArray>
#include <QTest>

#include "await.h"
#include "core/api/api_exception.h"
#include "core/providers/provider_container.h"
#include "core/storage/device_record_list.h"
#include "core/storage/preferences.h"
#include "core/theme/formats.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/bilan/data/bilan_data.h"
#include "features/bilan/data/bilan_screen.h"
#include "features/pos/data/pos_storage.h"

namespace {
// The window most tests use: 15 hours, start included and end excluded. The window it is compared
// with therefore runs from 09:00 on 13 March to midnight.
const QDateTime kStart(QDate(2026, 3, 14), QTime(0, 0));
const QDateTime kEnd(QDate(2026, 3, 14), QTime(15, 0));

struct Line {
    const char *nom;
    double prix;
    int qte;
};

// Builds a sale whose net total is given by the caller, while totalBrut is summed from the lines.
// The two may differ, which is how a discount is made: b1 has five beers at 1000, so 5000 gross,
// for a total of 4500. Every line gets the same category.
Vente vente(const char *id, const char *caisse, const QDateTime &at, double total, const char *serveur,
            ModePaiement mode, const QList<Line> &lignes, const QList<PaiementLigne> &mixte = {},
            bool annule = false) {
    Vente v;
    v.id = QString::fromLatin1(id);
    v.caisseId = QString::fromLatin1(caisse);
    v.createdAt = at;
    v.total = total;
    v.serveurNom = QString::fromUtf8(serveur);
    v.modePaiement = mode;
    v.paiementsMixtes = mixte;
    v.annule = annule;
    for (const Line &l : lignes) {
        v.lignes.append(LigneVente{QString::fromUtf8(l.nom), CategorieProduit::boisson, l.prix, l.qte, {}});
        v.totalBrut += l.prix * l.qte;
    }
    return v;
}

// A bar with three registers, "default" listed twice and once missing from
// the list: each register is read once.
QList<Vente> kSales() {
    using M = ModePaiement;
    // Five of these ten sales count in the window from kStart to kEnd: d1, d2, b1, b2 and t1. The
    // others are cancelled or lie outside it. The order of sales and lines matters too, because it
    // decides between products of equal quantity.
    return {
        vente("d1", "default", kStart, 3000, "Koffi", M::especes, {{"Bière", 1000, 3}}),
        // A mixed payment: each part to its own mode, none to its own mode.
        vente("d2", "default", kStart.addSecs(3600), 10000, " Koffi ", M::carte, {{"Poulet", 5000, 2}},
              {PaiementLigne{M::especes, 6000}, PaiementLigne{M::wave, 4000}}),
        // Cancelled: in no figure, not even the products.
        vente("d3", "default", kStart.addSecs(7200), 50000, "Awa", M::especes, {{"Champagne", 50000, 1}}, {},
              true),
        // A discount: net to the server and mode, gross to the products.
        vente("b1", "bar", kStart.addSecs(9000), 4500, "", M::carte, {{"Bière", 1000, 5}}),
        vente("b2", "bar", kEnd.addSecs(-1), 800, "Comptoir", M::orangeMoney, {{"Jus", 400, 2}}),
        vente("b3", "bar", kEnd, 9999, "Awa", M::especes, {{"Bière", 1000, 10}}), // at the end: out
        // The previous window (15 h before the start): counted there only.
        vente("p1", "terrasse", kStart.addSecs(-15 * 3600), 2000, "Awa", M::mtnMoney, {{"Eau", 500, 4}}),
        vente("p2", "terrasse", kStart.addSecs(-15 * 3600 - 1), 7777, "Awa", M::especes, {{"Eau", 500, 1}}),
        vente("p3", "terrasse", kStart.addSecs(-60), 5000, "Awa", M::especes, {{"Eau", 500, 1}}, {}, true),
        vente("t1", "terrasse", kStart.addSecs(600), 1200, "Awa", M::mtnMoney,
              {{"Eau", 300, 4}, {"Attiéké", 100, 0}, {"Garba", 1, 1}, {"Alloco", 1, 1}, {"Café", 1, 1}}),
    };
}
} // namespace

class BilanDataTest : public QObject {
    Q_OBJECT
    FakePreferences *prefs = nullptr;
    std::unique_ptr<ProviderContainer> container;

    // Computes the report from the stored registers and sales. The provider is invalidated first,
    // so that a result kept from an earlier read of the same period is not returned after the
    // stored data has changed.
    BilanData deviceReport(const BilanPeriod &period) {
        container->invalidate(bilanProvider, period.toArg());
        return await(container->read(bilanProvider, period.toArg())).value<BilanData>();
    }

  private slots:
    // Runs before each test and stores the registers and sales anew, so a test may change the list
    // of registers. The preferences and the current container are put in place before anything is
    // saved.
    void init() {
        prefs = FakePreferences::install();
        container = std::make_unique<ProviderContainer>();
        ProviderContainer::setCurrent(container.get());
        // "bar" appears twice under different names and "default" is not listed at all, although
        // two of the sales that count belong to it.
        const QString registers =
            QStringLiteral(R"([{"id":"bar","nom":"Bar","createdAt":"2026-03-01T08:00:00.000"},)"
                           R"({"id":"terrasse","nom":"Terrasse","createdAt":"2026-03-01T08:00:00.000"},)"
                           R"({"id":"bar","nom":"Bar bis","createdAt":"2026-03-01T08:00:00.000"}])");
        QList<Caisse> caisses;
        for (const QJsonValue &c : QJsonDocument::fromJson(registers.toUtf8()).array())
            caisses.append(Caisse::fromJson(c.toObject()));
        await(saveCaisses(caisses));
        // Each sale is stored under its own register, so the report has to gather them from three
        // places.
        for (const Vente &v : kSales())
            await(ajouterVente(v.caisseId, v));
    }
    // The next init() destroys the old container when it assigns a new one. Clearing the current
    // pointer first keeps it from pointing to a destroyed object.
    void cleanup() { ProviderContainer::setCurrent(nullptr); }

    void theDeviceReportOverSeveralRegisters() {
        const BilanPeriod period{kStart, kEnd};
        const BilanData bilan = deviceReport(period);
        QCOMPARE(bilan.nbVentes, 5);
        // The sum is 19500 and uses net totals, so b1 adds 4500 and not its 5000 gross.
        QCOMPARE(bilan.total, 3000.0 + 10000 + 4500 + 800 + 1200);
        // Only p1 counts, placed exactly on the first moment of the previous window. p2 is one
        // second too early and p3 is cancelled.
        QCOMPARE(bilan.totalPrecedent, 2000.0);
        // Names are trimmed, so "Koffi" and " Koffi " share one row: 3000 + 10000. The sale
        // without a server joins the one under "Comptoir": 4500 + 800 = 5300. Rows go from the
        // largest amount down.
        const QList<ServeurStat> serveurs{{"Koffi", 13000, 2}, {"Comptoir", 5300, 2}, {"Awa", 1200, 1}};
        QCOMPARE(bilan.parServeur, serveurs);
        // Largest quantity first, the five first met among equals.
        const QList<ProduitStat> produits{
            {"Bière", 8, 8000}, {"Eau", 4, 1200}, {"Poulet", 2, 10000}, {"Jus", 2, 800}, {"Garba", 1, 1}};
        // Beer adds 3 from d1 and 5 from b1, at gross price: 8 for 8000. Poulet and Jus tie at 2,
        // and Poulet was met first because the default register is read before the bar. Garba,
        // Alloco and Café tie at 1 with one place left, which goes to Garba.
        QCOMPARE(bilan.topProduits, produits);
        const QList<ModeStat> modes{
            {"Espèces", 9000}, {"Carte", 4500}, {"Wave", 4000}, {"MTN Money", 1200}, {"Orange Money", 800}};
        // Cash is 3000 from d1 plus the 6000 part of d2. Card has only the 4500 of b1, since d2 is
        // marked as a card sale but its two parts go to cash and Wave. The five rows add up to the
        // same 19500 as the total.
        QCOMPARE(bilan.parMode, modes);
        // The pure reading of the same list agrees with the store's.
        const BilanData fromList = buildBilan(kSales(), period);
        QCOMPARE(fromList.total, bilan.total);
        QCOMPARE(fromList.totalPrecedent, bilan.totalPrecedent);
        QCOMPARE(fromList.parMode, bilan.parMode);
    }

    void anEmptyPeriodAndItsEdges() {
        // Far enough ahead that the window before it is empty as well, so the previous total is
        // also 0.
        const BilanData none = deviceReport({kStart.addDays(30), kStart.addDays(31)});
        QCOMPARE(none.total, 0.0);
        QCOMPARE(none.nbVentes, 0);
        QCOMPARE(none.totalPrecedent, 0.0);
        // No sale means no rows at all, not rows with zero in them.
        QVERIFY(none.parServeur.isEmpty() && none.topProduits.isEmpty() && none.parMode.isEmpty());
        // A sale at the start counts, one at the end does not.
        QCOMPARE(deviceReport({kStart, kStart.addSecs(1)}).nbVentes, 1);
        // The last second before the end holds b2, worth 800. b3 falls exactly on the end, and its
        // 9999 would show in the total if that moment were included.
        QCOMPARE(deviceReport({kEnd.addSecs(-1), kEnd}).total, 800.0);
    }

    void theDefaultRegisterIsReadOnce() {
        // A list that names "default" twice, and the bar again.
        QList<Caisse> caisses = await(loadCaisses());
        caisses.append(Caisse::fromJson(
            QJsonObject{{"id", "default"}, {"nom", "Encore"}, {"createdAt", "2026-03-01T08:00:00.000"}}));
        caisses.append(Caisse::fromJson(
            QJsonObject{{"id", "default"}, {"nom", "Toujours"}, {"createdAt", "2026-03-01T08:00:00.000"}}));
        await(saveCaisses(caisses));
        // The default register comes first although it was appended last; the others keep the
        // order in which they were first listed.
        QCOMPARE(await(caisseIdsWithDefault()), (QStringList{"default", "bar", "terrasse"}));
        // Reading "default" three times would count d1 and d2 three times, giving 9 sales instead
        // of 5.
        QCOMPARE(deviceReport({kStart, kEnd}).nbVentes, 5);
    }

    void theBackEndsReport() {
        const BilanData bilan = bilanFromServer(QJsonDocument::fromJson(R"({"total":8000,"nbVentes":2,
            "parServeur":[{"nom":null,"total":5000,"nb":1},{"nom":"Koffi","total":null,"nb":null}],
            "parMode":[{"label":null,"montant":3000}]})")
                                                    .object());
        QCOMPARE(bilan.nbVentes, 2);
        QCOMPARE(bilan.totalPrecedent, 0.0);
        // A null name becomes "Comptoir", and null figures become 0 without the row being dropped.
        QCOMPARE(bilan.parServeur, (QList<ServeurStat>{{"Comptoir", 5000, 1}, {"Koffi", 0, 0}}));
        // A null label becomes "Autre". Lists missing from the answer, such as the products, come
        // out empty.
        QCOMPARE(bilan.parMode, (QList<ModeStat>{{"Autre", 3000}}));
        QVERIFY(bilan.topProduits.isEmpty());
        // An empty object is a valid report with nothing in it; only a wrong type or a figure out
        // of bounds is refused.
        QVERIFY(bilanFromServer(QJsonObject()).parServeur.isEmpty());
        // A count is whole and within an int, never rounded into another
        // figure; an amount is not negative nor beyond the exact doubles.
        for (const char *bad :
             {R"([])", R"({"total":"8000"})", R"({"parServeur":[3]})", R"({"parMode":{}})",
              R"({"nbVentes":2.7})", R"({"nbVentes":3e9})", R"({"nbVentes":1e19})",
              R"({"parServeur":[{"nb":1e300}]})", R"({"total":1e300})", R"({"totalPrecedent":-5})"}) {
            const QJsonDocument doc = QJsonDocument::fromJson(bad);
            // The array case has to stay an array. Taking object() from it would give an empty
            // object, which is accepted, and the first bad answer would then not be refused.
            const QJsonValue answer = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
            QVERIFY_THROWS_EXCEPTION(FormatError, bilanFromServer(answer));
        }
        // The moment is written in local time with milliseconds and without a zone suffix.
        QCOMPARE(bilanServerMoment(QDateTime(QDate(2025, 3, 14), QTime(0, 0))),
                 QStringLiteral("2025-03-14T00:00:00.000"));
    }

    void theComparisonAndTheMessage() {
        BilanData bilan;
        bilan.total = 13000;
        bilan.nbVentes = 2;
        bilan.totalPrecedent = 10000;
        bilan.parServeur = {{"Koffi", 13000, 2}};
        bilan.topProduits = {{"Bière", 8, 8000}, {"Eau", 4, 1200}};
        // From 10000 to 13000 is +30%, and 13000 over 2 sales gives an average of 6500. The %1
        // mark stands for both the total and Koffi's amount, which are equal here.
        QCOMPARE(bilanWhatsAppText(bilan, "Aujourd'hui"),
                 QStringLiteral("🌙 *Bilan — Aujourd'hui*\n"
                                "💰 Total encaissé : %1\n"
                                "🧾 2 ventes · panier moyen %2\n"
                                "📈 +30% vs période précédente\n"
                                "\n👤 *Par serveur :*\n"
                                "• Koffi : %1 (2)\n"
                                "\n🏆 Top produit : Bière (8)\n"
                                "\n— via Zelka Ridad\n")
                     .arg(Formats::money(13000), Formats::money(6500)));
        BilanData one;
        one.total = 500;
        one.nbVentes = 1;
        // With no previous total, servers or products, those parts vanish along with their blank
        // lines. One sale takes the singular, and its average equals the total, so %1 serves for
        // both.
        QCOMPARE(bilanWhatsAppText(one, "7 jours"),
                 QStringLiteral("🌙 *Bilan — 7 jours*\n💰 Total encaissé : %1\n🧾 1 vente · panier moyen "
                                "%1\n\n— via Zelka Ridad\n")
                     .arg(Formats::money(500)));
        struct Case {
            double total, before;
            QString variation;
        };
        // The sign comes from the difference before rounding: 99.6 against 100 is -0.4%, shown as
        // "-0". There is no percentage when the earlier total is zero or negative, nor for 1e15
        // over 1e-300, whose ratio is too large for a double.
        for (const Case &c :
             {Case{100, 100, "+0"}, Case{99.6, 100, "-0"}, Case{50, 100, "-50"}, Case{150, 100, "+50"},
              Case{100, 0, ""}, Case{100, -5, ""}, Case{1e15, 1e-300, ""}}) {
            BilanData b;
            b.total = c.total;
            b.totalPrecedent = c.before;
            QCOMPARE(bilanVariation(b), c.variation);
        }
    }

    void thePeriodsOfTheChips() {
        // A Wednesday at 10:00.
        const QDateTime now(QDate(2026, 3, 18), QTime(10, 0));
        struct Case {
            QString chip;
            QDateTime start;
        };
        // Today counts as one of the days: 7 days back from 18 March start on the 12th, and 30
        // days on 17 February. Each period starts at local midnight.
        for (const Case &c : {Case{"Aujourd'hui", QDateTime(now.date(), QTime(0, 0))},
                              Case{"7 jours", QDateTime(QDate(2026, 3, 12), QTime(0, 0))},
                              Case{"30 jours", QDateTime(QDate(2026, 2, 17), QTime(0, 0))},
                              Case{"Ce mois", QDateTime(QDate(2026, 3, 1), QTime(0, 0))}}) {
            const BilanPeriod period = BilanScreenModel::periodFor(c.chip, now);
            QCOMPARE(period.start, c.start);
            // The period stops at the present moment and not at the end of the day, so the window
            // before it has the same partial length.
            QCOMPARE(period.end, now);
        }
        // Both chosen days are included. Since the end of a period is excluded, the range has to
        // run to midnight on 6 March.
        const BilanPeriod range = BilanScreenModel::rangeFor(QDate(2026, 3, 3), QDate(2026, 3, 5));
        QCOMPARE(range.start, QDateTime(QDate(2026, 3, 3), QTime(0, 0)));
        QCOMPARE(range.end, QDateTime(QDate(2026, 3, 6), QTime(0, 0)));
        // The label names the last day chosen, 5 March, and not the excluded end of the range.
        QCOMPARE(BilanScreenModel::rangeLabel(QDate(2026, 3, 3), QDate(2026, 3, 5)),
                 QStringLiteral("3 mars – 5 mars"));
        // The previous window of a 15-hour period: 09:00 the day before to midnight.
        const BilanPeriod before = BilanPeriod{kStart, kEnd}.previous();
        QCOMPARE(before.start, QDateTime(QDate(2026, 3, 13), QTime(9, 0)));
        // The earlier window ends exactly where this one starts, so no sale falls in both or
        // between them.
        QCOMPARE(before.end, kStart);
    }
};

QTEST_MAIN(BilanDataTest)
#include "tst_bilan_data.moc"
