// The day's figures of the point of sale: the home's card, the dashboard
// over every register, and the WhatsApp report built from them.
#include <QTest>

#include "core/theme/formats.h"
#include "features/pos/data/pos_backoffice.h"
#include "features/pos/data/pos_jour.h"

Q_DECLARE_METATYPE(QList<CaisseDuJour>)

namespace {
const QDate kJour(2026, 7, 14); // a Tuesday

LigneVente ligne(const QString &nom, int quantite, CategorieProduit categorie = CategorieProduit::boisson) {
    return LigneVente{nom, categorie, 1000, quantite, {}};
}

Vente vente(const QString &id, const QDateTime &at, double total, QList<LigneVente> lignes = {},
            ModePaiement mode = ModePaiement::especes) {
    Vente v;
    v.id = id;
    v.createdAt = at;
    v.total = v.totalBrut = total;
    v.modePaiement = mode;
    v.lignes = std::move(lignes);
    return v;
}

Vente annulee(Vente v) {
    v.annule = true;
    return v;
}

QDateTime aujourdhui(int heure, int minute = 0) {
    return QDateTime(kJour, QTime(heure, minute));
}

Produit produit(const QString &nom, std::optional<int> stock) {
    return Produit{nom, nom, CategorieProduit::boisson, 1000, stock, {}};
}

CaisseDuJour caisse(const QString &id, const QString &nom, QList<Vente> ventes, QList<Produit> produits = {}) {
    return CaisseDuJour{Caisse{id, nom, aujourdhui(6)}, std::move(ventes), std::move(produits)};
}

// Two registers named alike, a third without sales; a cancelled sale and
// one from yesterday evening; a mixed payment; a ticket line.
QList<CaisseDuJour> journee() {
    Vente mixte = vente("b1", aujourdhui(12), 10000, {ligne("Ticket concert", 3, CategorieProduit::ticket), ligne("Bière", 1)},
                        ModePaiement::carte);
    mixte.paiementsMixtes = {PaiementLigne{ModePaiement::especes, 6000}, PaiementLigne{ModePaiement::wave, 4000}};
    return {caisse("a", "Bar",
                   {vente("a1", aujourdhui(10), 5000, {ligne("Bière", 2)}),
                    annulee(vente("a2", aujourdhui(11), 3000, {ligne("Whisky", 1)})),
                    vente("a0", QDateTime(kJour.addDays(-1), QTime(23, 59)), 7000, {ligne("Whisky", 9)})},
                   {produit("Coca", 4), produit("Bière", 10)}),
            caisse("b", "Bar", {mixte}, {produit("Eau", 0), produit("Glace", std::nullopt)}),
            caisse("c", "Terrasse", {})};
}

QString fcfa(double amount) {
    return Formats::money(amount);
}
} // namespace

class PosJourTest : public QObject {
    Q_OBJECT

  private slots:
    // Rows are the registers themselves: two named alike never merge, and
    // only today's valid sales count, the cancelled ones apart.
    void dashboardKeepsRegistersApart() {
        const PosDashData data = posDashData(journee(), kJour);
        QCOMPARE(data.parCaisse.size(), 3);
        const QList<std::tuple<QString, QString, double>> attendu{{"a", "Bar", 5000}, {"b", "Bar", 10000}, {"c", "Terrasse", 0}};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(data.parCaisse.at(i).caisseId, std::get<0>(attendu.at(i)));
            QCOMPARE(data.parCaisse.at(i).nom, std::get<1>(attendu.at(i)));
            QCOMPARE(data.parCaisse.at(i).chiffreAffaires, std::get<2>(attendu.at(i)));
        }
        QCOMPARE(data.total, 15000.0);
        QCOMPARE(data.nbValides, 2);
        QCOMPARE(data.nbAnnulees, 1); // yesterday's sale is not even counted as cancelled
        QCOMPARE(data.tickets, 3);
        // The mixed payment goes to its parts, not to the sale's own mode.
        const QList<QPair<ModePaiement, double>> modes{{ModePaiement::especes, 11000}, {ModePaiement::wave, 4000}};
        QCOMPARE(data.parMode, modes);
        // Counted by name over the registers; a tie keeps the first met first.
        QCOMPARE(data.topProduits.size(), 2);
        QCOMPARE(data.topProduits.at(0).nom, QStringLiteral("Bière"));
        QCOMPARE(data.topProduits.at(0).quantite, 3);
        QCOMPARE(data.topProduits.at(1).nom, QStringLiteral("Ticket concert"));
        QCOMPARE(data.topProduits.at(1).quantite, 3);

        // Shown the same way: one row per register, each with its own amount.
        const QVariantList rows = posDashView(data, kJour).value("caisses").toList();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).toMap().value("montant").toString(), fcfa(5000));
        QCOMPARE(rows.at(1).toMap().value("montant").toString(), fcfa(10000));
        QVERIFY(!rows.at(2).toMap().value("actif").toBool());
    }

    // The history names every part of a mixed payment with its amount, as
    // the dashboard counts them: 5 000 cash + 1 700 Orange Money is not
    // "Espèces".
    void historyShowsEveryPartOfAMixedPayment() {
        Vente mixte = vente("m", aujourdhui(20), 6700, {ligne("Bière", 2)}, ModePaiement::especes);
        mixte.paiementsMixtes = {PaiementLigne{ModePaiement::especes, 5000},
                                 PaiementLigne{ModePaiement::orangeMoney, 1700}};
        QString cinqMille = fcfa(5000), milleSept = fcfa(1700);
        cinqMille.replace(QStringLiteral("FCFA"), QStringLiteral("F"));
        milleSept.replace(QStringLiteral("FCFA"), QStringLiteral("F"));
        QCOMPARE(PosHistoriqueModel::carte(mixte).value("mode").toString(),
                 QStringLiteral("Espèces ") + cinqMille + QStringLiteral(" + Orange Money ") + milleSept);
        const Vente simple = vente("s", aujourdhui(20), 500, {ligne("Eau", 1)}, ModePaiement::wave);
        QCOMPARE(PosHistoriqueModel::carte(simple).value("mode").toString(), QStringLiteral("Wave"));

        const PosDashData data = posDashData({caisse("a", "Bar", {mixte, simple})}, kJour);
        const QList<QPair<ModePaiement, double>> modes{
            {ModePaiement::especes, 5000}, {ModePaiement::orangeMoney, 1700}, {ModePaiement::wave, 500}};
        QCOMPARE(data.parMode, modes);
    }

    // Six products sold: five rank, most sold first, ties in the order met.
    void topKeepsFiveWithTiesInOrderMet() {
        const QList<CaisseDuJour> caisses{
            caisse("a", "Bar", {vente("1", aujourdhui(9), 1, {ligne("P1", 1), ligne("P2", 4), ligne("P3", 2)})}),
            caisse("b", "Salle", {vente("2", aujourdhui(9), 1, {ligne("P4", 4), ligne("P5", 3), ligne("P6", 2)})})};
        QStringList noms;
        for (const PosDashData::TopProduit &top : posDashData(caisses, kJour).topProduits)
            noms << top.nom + u'=' + QString::number(top.quantite);
        QCOMPARE(noms, (QStringList{"P2=4", "P4=4", "P5=3", "P3=2", "P6=2"}));
    }

    // Below 10 is critical, 0 and less is out of stock, uncounted never shows;
    // the same name low on two registers gives a row under each.
    void stockCritiqueByRegister() {
        const QList<CaisseDuJour> caisses{
            caisse("a", "Bar", {}, {produit("Coca", 9), produit("Fanta", 10), produit("Eau", std::nullopt)}),
            caisse("b", "Salle", {}, {produit("Coca", 0), produit("Jus", -2)})};
        const PosDashData data = posDashData(caisses, kJour);
        QStringList lignes;
        for (const QVariant &row : posDashView(data, kJour).value("stock").toList())
            lignes << row.toMap().value("caisse").toString() + u'/' + row.toMap().value("nom").toString() + u'/' +
                          row.toMap().value("badge").toString();
        QCOMPARE(lignes, (QStringList{"Bar/Coca/Stock: 9", "Salle/Coca/Rupture", "Salle/Jus/Rupture"}));
    }

    void reportText_data() {
        QTest::addColumn<QList<CaisseDuJour>>("caisses");
        QTest::addColumn<QString>("rapport");

        const QString titre = QStringLiteral("*📊 Rapport POS — mardi 14 juillet 2026*\n\n");
        QTest::newRow("full day") << journee()
                                  << titre + "*CA Total : " + fcfa(15000) + "*\n"
                                         "Transactions : 2 (+1 annulée(s))\n"
                                         "🎫 Tickets vendus : 3\n"
                                         "\n*Par caisse :*\n"
                                         "  • Bar : " + fcfa(5000) + "\n"
                                         "  • Bar : " + fcfa(10000) + "\n"
                                         "  • Terrasse : " + fcfa(0) + "\n"
                                         "\n*Par mode de paiement :*\n"
                                         "  • Espèces : " + fcfa(11000) + "\n"
                                         "  • Wave : " + fcfa(4000) + "\n"
                                         "\n*Top ventes :*\n"
                                         "  1. Bière ×3\n"
                                         "  2. Ticket concert ×3\n"
                                         "\n⚠\uFE0F *Stock critique :*\n"
                                         "  • Coca — Stock: 4\n"
                                         "  • Eau — RUPTURE\n"
                                         "\n_Zelka Vovad_";
        // One register: no "Par caisse" block; no cancellation: no bracket.
        QTest::newRow("single register") << QList<CaisseDuJour>{caisse("a", "Bar", {vente("1", aujourdhui(9), 2500, {ligne("Bière", 1)}, ModePaiement::wave)})}
                                         << titre + "*CA Total : " + fcfa(2500) + "*\n"
                                                "Transactions : 1\n"
                                                "\n*Par mode de paiement :*\n"
                                                "  • Wave : " + fcfa(2500) + "\n"
                                                "\n*Top ventes :*\n"
                                                "  1. Bière ×1\n"
                                                "\n_Zelka Vovad_";
        QTest::newRow("day without sales") << QList<CaisseDuJour>{caisse("a", "Bar", {})}
                                           << titre + "*CA Total : " + fcfa(0) + "*\nTransactions : 0\n\n_Zelka Vovad_";
    }

    void reportText() {
        QFETCH(QList<CaisseDuJour>, caisses);
        QFETCH(QString, rapport);
        QCOMPARE(rapportWhatsApp(posDashData(caisses, kJour), kJour), rapport);
    }

    // The home's card: valid sales of today only, and the average basket.
    void dayCard() {
        const QList<CaisseDuJour> caisses{
            caisse("a", "Bar",
                   {vente("1", aujourdhui(8), 3000), vente("2", aujourdhui(9), 3000),
                    annulee(vente("3", aujourdhui(10), 9000)), vente("0", QDateTime(kJour.addDays(-1), QTime(23, 59)), 8000)}),
            caisse("b", "Bar", {vente("4", aujourdhui(0, 0), 4000)})};
        const ResumeJour resume = resumeJour(caisses, kJour);
        QCOMPARE(resume.chiffreAffaires, 10000.0);
        QCOMPARE(resume.nombreVentes, 3);
        QCOMPARE(resume.panierMoyen(), 10000.0 / 3);
        const QVariantMap view = resumeJourView(resume);
        QCOMPARE(view.value("panierMoyen").toString(), fcfa(3333));
        QCOMPARE(view.value("legende").toString(), QStringLiteral("Ventes"));

        // None: zeros, no division, and the singular caption.
        const QVariantMap vide = resumeJourView(resumeJour({}, kJour));
        QCOMPARE(vide.value("panierMoyen").toString(), fcfa(0));
        QCOMPARE(vide.value("nombreTexte").toString(), QStringLiteral("0"));
        QCOMPARE(vide.value("legende").toString(), QStringLiteral("Vente"));
        QCOMPARE(resumeJourView(ResumeJour{500, 1}).value("legende").toString(), QStringLiteral("Vente"));
    }
};

QTEST_GUILESS_MAIN(PosJourTest)
#include "tst_pos_jour.moc"
