/*
 * Generates quote PDFs and reads them back as text to check what is printed. Every test starts
 * from full(), a quote with fixed dates and round sums, and changes it before calling
 * DevisPdfGenerator. Texts are compared without white space, because the spacing and line breaks
 * of extracted text depend on the layout. Expected amounts go through Formats::money and flat, so
 * they follow the app's own format.
 */
#include <QTest>

#include "../documents/read_pdf.h"
#include "core/theme/formats.h"
#include "features/devis/data/devis_pdf_generator.h"

namespace {
// The sums the tests expect come from here: 2.5 × 150000 = 375000, plus 500000 makes 875000; 30 %
// of it is a deposit of 262500, which leaves 612500. Changing a line or the percentage means
// changing those figures too.
Devis full() {
    // The fixed creation date gives the printed 5 March and, with the default validity of 15 days,
    // the 20 March.
    Devis d = Devis::nouveau(QDateTime(QDate(2026, 3, 5), QTime(14, 30)));
    // Set by hand because nouveau ends its references with three digits of its own choosing, and
    // the test needs a known text.
    d.reference = QStringLiteral("DEV-20260305-417");
    d.clientNom = QStringLiteral("Awa Koné");
    d.clientTel = QStringLiteral("0707070707");
    d.clientEmail = QStringLiteral("awa@exemple.ci");
    d.espaceNom = QStringLiteral("Salle Ivoire");
    d.nomEvenement = QStringLiteral("Mariage Koné");
    d.dateDebut = QDateTime(QDate(2026, 4, 11), QTime(14, 0));
    // The end falls on the day after the start, so a printed end date could be told from the start
    // date.
    d.dateFin = QDateTime(QDate(2026, 4, 12), QTime(2, 0));
    d.nbInvites = 180;
    d.lignes = {{QStringLiteral("Location salle"), 2.5, 150000},
                {QStringLiteral("Buffet 3 services"), 1, 500000}};
    d.acomptePct = 30;
    return d;
}

// QChar::isSpace also holds for no-break spaces, so amounts grouped with them are flattened as
// well.
QString flat(const QString &text) {
    QString out;
    for (const QChar c : text)
        if (!c.isSpace())
            out.append(c);
    return out;
}
} // namespace

// The quote's PDF, read back: what it says for a full quote and for the
// quotes that leave parts out, and a long quote going on over pages.
class DevisPdfTest : public QObject {
    Q_OBJECT

  private slots:
    void fullQuote() {
        ReadPdf pdf(DevisPdfGenerator::generateDevis(full(), QStringLiteral("Koffi Traoré")));
        QVERIFY(pdf.ok());
        QCOMPARE(pdf.pages(), 1);
        const QString text = pdf.flat();
        // Written without spaces to match pdf.flat(). The decimal comma in 2,5 is part of what is
        // checked: the quantity is stored as 2.5.
        for (const QString &expected : {QStringLiteral("ZELKAVOVAD"),
                                        QStringLiteral("DEVIS"),
                                        QStringLiteral("N°DEV-20260305-417"),
                                        QStringLiteral("FaitàAbidjanle05mars2026"),
                                        QStringLiteral("Valablejusqu'au20mars2026"),
                                        QStringLiteral("PRESTATAIRE"),
                                        QStringLiteral("KoffiTraoré"),
                                        QStringLiteral("Propriétaire/Gérant"),
                                        QStringLiteral("CLIENT"),
                                        QStringLiteral("AwaKoné"),
                                        QStringLiteral("awa@exemple.ci"),
                                        QStringLiteral("Intitulé:MariageKoné"),
                                        QStringLiteral("Type:Mariage"),
                                        QStringLiteral("Espace:SalleIvoire"),
                                        QStringLiteral("Date:11/04/2026à14:00"),
                                        QStringLiteral("Nombred'invités:180personnes"),
                                        QStringLiteral("Désignation"),
                                        QStringLiteral("Locationsalle"),
                                        QStringLiteral("2,5"),
                                        flat(Formats::money(375000)),
                                        flat(Formats::money(875000)),
                                        QStringLiteral("Acompte(30%)"),
                                        flat(Formats::money(262500)),
                                        QStringLiteral("Soldeàrégler"),
                                        flat(Formats::money(612500)),
                                        QStringLiteral("CONDITIONS"),
                                        QStringLiteral("Mercidevotreconfiance—ZELKAVOVAD")})
            QVERIFY2(text.contains(expected), qPrintable(expected));
        QVERIFY(!text.contains(QStringLiteral("12/04/2026"))); // the end is never printed
    }

    // Each row names one change to the full quote, a text that must still be printed and one that
    // must be gone. An empty "absent" means there is nothing to look for.
    void partsLeftOut_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("present");
        QTest::addColumn<QString>("absent");
        // Without lines the table keeps its heading.
        QTest::newRow("no lines") << "lignes" << QStringLiteral("Désignation")
                                  << QStringLiteral("Locationsalle");
        // A deposit of 0 % keeps its row instead of being left out.
        QTest::newRow("no deposit") << "acompte" << QStringLiteral("Acompte(0%)") << QString();
        QTest::newRow("no conditions")
            << "conditions" << QStringLiteral("Mercidevotreconfiance") << QStringLiteral("CONDITIONS");
        QTest::newRow("no e-mail") << "email" << QStringLiteral("CLIENT") << QStringLiteral("Email:");
        QTest::newRow("no space") << "espace" << QStringLiteral("Type:") << QStringLiteral("Espace:");
        QTest::newRow("no start") << "date" << QStringLiteral("Type:") << QStringLiteral("Date:");
        QTest::newRow("no names") << "noms" << QStringLiteral("Intitulé:—") << QString();
        // A type the generator has no label for is printed as stored.
        QTest::newRow("type outside the table") << "type" << QStringLiteral("Type:kermesse") << QString();
    }
    void partsLeftOut() {
        QFETCH(QString, change);
        QFETCH(QString, present);
        QFETCH(QString, absent);
        Devis d = full();
        // One branch per word in the "change" column: a new row with a new word needs its own
        // branch here, or it would test the full quote.
        if (change == "lignes")
            d.lignes.clear();
        if (change == "acompte")
            d.acomptePct = 0;
        if (change == "conditions")
            d.conditions.clear();
        if (change == "email")
            d.clientEmail.clear();
        if (change == "espace")
            d.espaceNom.reset();
        if (change == "date")
            d.dateDebut.reset();
        if (change == "noms") {
            d.clientNom.clear();
            d.clientTel.clear();
            d.nomEvenement.clear();
        }
        if (change == "type")
            d.typeEvenement = QStringLiteral("kermesse");
        ReadPdf pdf(DevisPdfGenerator::generateDevis(d, QStringLiteral("Propriétaire")));
        QVERIFY(pdf.ok());
        const QString text = pdf.flat();
        QVERIFY2(text.contains(present), qPrintable(present));
        // Every string contains the empty one, so without this guard the rows with no "absent"
        // text would fail.
        if (!absent.isEmpty())
            QVERIFY2(!text.contains(absent), qPrintable(absent));
        // Label and amount are joined in one text, so the amount must come right after its label.
        // No lines give a total of 0, and so a balance of 0.
        if (change == "lignes")
            QVERIFY(text.contains(QStringLiteral("Soldeàrégler") + flat(Formats::money(0))));
        // With no deposit the balance is the whole total, 875000.
        if (change == "acompte")
            QVERIFY(text.contains(QStringLiteral("Soldeàrégler") + flat(Formats::money(875000))));
        // The client's name and phone get a dash when empty, as the title does, so their labels
        // stay.
        if (change == "noms")
            QVERIFY(text.contains(QStringLiteral("Nom:—")) && text.contains(QStringLiteral("Téléphone:—")));
    }

    // Forty lines go on over a second page; every line, the totals and the
    // closing line are there.
    void longQuoteGoesOnOverPages() {
        Devis d = full();
        d.lignes.clear();
        // Forty lines at 10000 each make the total of 400000 looked for below.
        for (int i = 1; i <= 40; ++i)
            d.lignes.append({QStringLiteral("Prestation n°%1").arg(i), 1, 10000});
        ReadPdf pdf(DevisPdfGenerator::generateDevis(d, QStringLiteral("Koffi")));
        QVERIFY(pdf.ok());
        QVERIFY(pdf.pages() >= 2);
        const QString text = pdf.flat();
        for (int i = 1; i <= 40; ++i)
            QVERIFY2(text.contains(QStringLiteral("Prestationn°%1").arg(i)), qPrintable(QString::number(i)));
        QVERIFY(text.contains(flat(Formats::money(400000))));
        // Pages count from 0, so pages() - 1 is the last one. The closing line must be there, not
        // merely somewhere in the document. pdf.text gives one page's text, which is flattened
        // here like the expected one.
        QVERIFY(flat(pdf.text(pdf.pages() - 1)).contains(QStringLiteral("Mercidevotreconfiance")));
    }
};

QTEST_MAIN(DevisPdfTest)
#include "tst_devis_pdf.moc"
