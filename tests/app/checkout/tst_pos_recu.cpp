// The 80 mm receipt read back as a PDF viewer reads it.
#include <QBuffer>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QTest>

#include "../documents/read_pdf.h"
#include "core/theme/formats.h"
#include "features/pos/data/pos_recu.h"

// Builds sales in memory, has the generator turn each one into PDF bytes, then loads those bytes
// and checks the page and its text. A data-driven test covers the wording, with each row pairing a
// sale with the strings it must and must not print. A second test compares a short receipt with a
// long one. The metatype declaration lets a whole sale travel as a column of the data table.
Q_DECLARE_METATYPE(Vente)

namespace {
// Line i costs 100 × i and has quantity i, so two lines give 100 + 400 = 500. With zero lines the
// totals stay 0 and the caller must set them itself.
Vente sale(const QString &id, int lines) {
    Vente v;
    v.id = id;
    v.createdAt = QDateTime(QDate(2026, 7, 14), QTime(21, 5));
    for (int i = 1; i <= lines; ++i)
        v.lignes.append(LigneVente{QStringLiteral("Produit %1").arg(i), CategorieProduit::boisson, 100.0 * i, i, {}});
    for (const LigneVente &l : v.lignes)
        v.totalBrut += l.prixUnitaire * l.quantite;
    v.total = v.totalBrut;
    return v;
}
} // namespace

class PosRecuTest : public QObject {
    Q_OBJECT
  private slots:
    void receiptReadsAsItWasSold_data();
    void receiptReadsAsItWasSold();
    void longReceiptIsOneLongPage();
};

void PosRecuTest::receiptReadsAsItWasSold_data() {
    QTest::addColumn<Vente>("vente");
    QTest::addColumn<QStringList>("present"); // in this order
    QTest::addColumn<QStringList>("absent");

    Vente discount = sale(QStringLiteral("1765000012345"), 0);
    // Replacing the lines leaves the totals at zero, so they are set by hand: 2 × 300 + 200 = 800,
    // less 10 % (80), gives 720.
    discount.lignes = {LigneVente{"Soda", CategorieProduit::boisson, 300, 2, {}},
                       LigneVente{"Ticket VIP", CategorieProduit::ticket, 200, 1, "TKT_1_0000"}};
    discount.totalBrut = 800;
    discount.total = 720;
    discount.remise = Remise{true, 10, MotifRemise::fidelite, {}};
    discount.clientNom = QStringLiteral("Awa Koné");
    discount.clientTel = QStringLiteral("0701020304");
    discount.modePaiement = ModePaiement::wave;
    // The id is longer than eight characters, so only its last eight are printed; the full id must
    // not appear in the text.
    QTest::newRow("discount, customer, one mode")
        << discount
        << QStringList{"ZELKA VOVAD", "Caisse / POS", "REÇU N° 00012345", "14/07/2026 21:05",
                       "Client : Awa Koné · 0701020304", "2x Soda", Formats::money(600), "1x Ticket VIP",
                       Formats::money(200), "Remise (Fidélité)", "-" + Formats::money(80), "TOTAL",
                       Formats::money(720), "Paiement", "Wave", "Merci pour votre achat !", "Zelka Ridad"}
        << QStringList{"1765000012345", "Mixte"};

    Vente mixed = sale(QStringLiteral("v42"), 2);
    mixed.clientNom = QStringLiteral("Yao");
    // The parts add up to the sale's total of 500. They take precedence over the single mode set
    // below: the receipt must say "Mixte" and list both.
    mixed.paiementsMixtes = {{ModePaiement::especes, 300}, {ModePaiement::mtnMoney, 200}};
    mixed.modePaiement = ModePaiement::especes;
    QTest::newRow("short id, name only, mixed")
        << mixed
        << QStringList{"REÇU N° v42", "Client : Yao", "1x Produit 1", "2x Produit 2", "TOTAL", Formats::money(500),
                       "Paiement", "Mixte", "Espèces", Formats::money(300), "MTN Money", Formats::money(200)}
        << QStringList{"·", "Remise"};

    // An id of exactly eight characters is printed whole. A phone number without a name prints no
    // customer line at all.
    Vente phoneOnly = sale(QStringLiteral("12345678"), 1);
    phoneOnly.clientTel = QStringLiteral("0708090910");
    phoneOnly.modePaiement = ModePaiement::carte;
    QTest::newRow("phone without name, no parts") << phoneOnly << QStringList{"REÇU N° 12345678", "Carte bancaire"}
                                                  << QStringList{"Client", "0708090910", "Mixte"};
}

void PosRecuTest::receiptReadsAsItWasSold() {
    QFETCH(Vente, vente);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    ReadPdf pdf(PosRecuGenerator::generate(vente));
    QVERIFY(pdf.ok());
    QCOMPARE(pdf.document.pageCount(), 1);
    // 80 / 25.4 × 72 = 226.77 points.
    QVERIFY(qAbs(pdf.document.pagePointSize(0).width() - 226.77) < 0.5); // 80 mm
    QCOMPARE(pdf.document.metaData(QPdfDocument::MetaDataField::Title).toString(),
             QStringLiteral("Reçu — ") + vente.id);
    const QString text = pdf.flat();
    qsizetype from = 0;
    for (const QString &piece : present) {
        const qsizetype at = text.indexOf(withoutSpaces(piece), from);
        QVERIFY2(at >= 0, qPrintable(piece + QStringLiteral(" missing, or out of order, in: ") + text));
        // Searching resumes after the last match, so a repeated text needs its own occurrence and
        // the order is checked too.
        from = at + withoutSpaces(piece).size();
    }
    for (const QString &piece : absent)
        QVERIFY2(!text.contains(withoutSpaces(piece)),
                 qPrintable(piece + QStringLiteral(" should not be in: ") + text));
}

void PosRecuTest::longReceiptIsOneLongPage() {
    ReadPdf shortOne(PosRecuGenerator::generate(sale(QStringLiteral("1"), 1)));
    ReadPdf longOne(PosRecuGenerator::generate(sale(QStringLiteral("2"), 60)));
    QCOMPARE(longOne.document.pageCount(), 1);
    // The 59 extra lines must add more than 720 points, a little over 12 each.
    QVERIFY(longOne.document.pagePointSize(0).height() > shortOne.document.pagePointSize(0).height() + 60 * 12);
    const QString text = longOne.flat();
    QVERIFY(text.indexOf(withoutSpaces("59x Produit 59")) < text.indexOf(withoutSpaces("60x Produit 60")));
    // The footer must close the text, so a long list neither cuts it off nor pushes anything after
    // it.
    QVERIFY(text.endsWith(withoutSpaces("Merci pour votre achat ! Zelka Ridad")));
}

QTEST_MAIN(PosRecuTest)
#include "tst_pos_recu.moc"
