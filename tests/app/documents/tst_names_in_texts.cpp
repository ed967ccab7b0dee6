// A name typed by a user, or sent by a back end, goes into the texts people
// receive (WhatsApp messages, receipts, labels, a waiver's text) exactly as
// it was typed, whatever it holds: "%1", "%L1" or "%%" that a text filled in
// several steps takes for its own blanks, or a waiver template's "{date}".
#include <QTest>

#include "core/services/reservation_documents/reservation_pdf_generator.h"
#include "features/bilan/data/bilan_data.h"
#include "features/documents/data/zelka_document.h"
#include "features/pos/data/pos_checkout.h"
#include "features/pos/data/pos_recu.h"
#include "read_pdf.h"

namespace {
// A text built around one name.
using Build = std::function<QString(const QString &name)>;

// A name that no text holds on its own.
const QString kMarker = QStringLiteral("Zq7Marque");

// One line of 2 at 1500, so both totals are 3000. Each builder takes a fresh copy and overwrites
// only the name fields it tests, so two runs differ by nothing but the name.
Vente sale() {
    Vente vente;
    vente.id = QStringLiteral("V-20250114-0001");
    vente.createdAt = QDateTime(QDate(2025, 1, 14), QTime(21, 30));
    vente.serveurNom = QStringLiteral("Awa");
    vente.lignes = {
        {QStringLiteral("Bière Castel"), CategorieProduit::autre, 1500, 2, {}, QStringLiteral("p1")}};
    vente.totalBrut = 3000;
    vente.total = 3000;
    return vente;
}

// Both lists hold one entry because the builders call first() on them, which needs a list that is
// not empty.
BilanData report() {
    BilanData bilan;
    bilan.total = 5000;
    bilan.nbVentes = 3;
    bilan.totalPrecedent = 4000;
    bilan.parServeur = {{QStringLiteral("Awa"), 5000, 3}};
    bilan.topProduits = {{QStringLiteral("Bière Castel"), 4, 6000}};
    return bilan;
}
} // namespace

// Lets a Build travel through a test table column and come back out of QFETCH. It specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Build)

class NamesInTextsTest : public QObject {
    Q_OBJECT

  private slots:
    // Each row carries the function that makes a text, not the text, because the test runs it once
    // with the marker and once more for each name. The explicit Build(...) gives the lambda the
    // exact type of the column.
    void aNameIsPrintedAsTyped_data() {
        QTest::addColumn<Build>("build");
        // A PDF is read back without its spacing (a reader guesses spaces).
        QTest::addColumn<bool>("pdf");

        QTest::newRow("day report on WhatsApp, a waiter") << Build([](const QString &name) {
            BilanData bilan = report();
            bilan.parServeur.first().nom = name;
            return bilanWhatsAppText(bilan, QStringLiteral("Aujourd'hui"));
        }) << false;
        QTest::newRow("day report on WhatsApp, the top product") << Build([](const QString &name) {
            BilanData bilan = report();
            bilan.topProduits.first().nom = name;
            return bilanWhatsAppText(bilan, QStringLiteral("Aujourd'hui"));
        }) << false;
        QTest::newRow("receipt on WhatsApp") << Build([](const QString &name) {
            Vente vente = sale();
            vente.lignes.first().nomProduit = name;
            return texteRecuWhatsApp(vente);
        }) << false;
        QTest::newRow("tickets on WhatsApp") << Build([](const QString &name) {
            return PosTickets::texteWhatsApp({{name, QStringLiteral("TKT_V-1_0")}});
        }) << false;
        // value(0) yields a default entry when the list is empty, so a missing stock write fails
        // on the marker check instead of reading past the end.
        QTest::newRow("stock taken, in the waiting writes") << Build([](const QString &name) {
            Produit produit;
            produit.id = QStringLiteral("p1");
            produit.nom = name;
            produit.stock = 10;
            return PosEncaissement::baissesDeStock(sale(), {{produit, 2}}).value(0).label;
        }) << false;
        QTest::newRow("stock given back, in the waiting writes") << Build([](const QString &name) {
            Vente vente = sale();
            vente.lignes.first().nomProduit = name;
            return PosEncaissement::retoursDeStock(vente).value(0).label;
        }) << false;
        // The name goes in as waiter and as product, and the two fields are joined by a line
        // break, so one comparison covers both.
        QTest::newRow("sale in the ledger") << Build([](const QString &name) {
            Vente vente = sale();
            vente.serveurNom = name;
            vente.lignes.first().nomProduit = name;
            const QJsonObject transaction = vente.toFinanceTransaction();
            return transaction.value("libelle").toString() + u'\n' + transaction.value("notes").toString();
        }) << false;
        QTest::newRow("reservation on WhatsApp") << Build([](const QString &name) {
            const QVariantMap reservation{
                {"reference", "VUZ-2025-0042"}, {"client", QVariantMap{{"nom", name}}},
                {"nomEvenement", name},         {"dateDebut", "2025-03-14T18:00:00Z"},
                {"montantTotal", 1500000},      {"acompteVerse", 450000}};
            return ReservationPdfGenerator::whatsAppSummary(reservation, QStringLiteral("Contrat"));
        }) << false;
        // Two rows for each template, one per typed field. The lambdas capture by value because
        // they run after this function has returned, when references to the loop's locals would
        // dangle.
        for (const DechargeTemplate &modele : DechargeTemplates::all()) {
            const QString texte = modele.texte;
            const QDateTime date(QDate(2025, 1, 14), QTime(15, 30));
            QTest::addRow("waiver \"%s\", the client", qPrintable(modele.titre))
                << Build([=](const QString &name) {
                       return DechargeTemplates::fill(texte, name, date, QStringLiteral("150 000 FCFA"),
                                                      QStringLiteral("la salle"),
                                                      QStringLiteral("Kouassi Yao"));
                   })
                << false;
            QTest::addRow("waiver \"%s\", its purpose", qPrintable(modele.titre))
                << Build([=](const QString &name) {
                       return DechargeTemplates::fill(texte, QStringLiteral("Aïcha Koné"), date, QString(),
                                                      name, QString());
                   })
                << false;
        }
        // The name is set on the sale line and on the client, and the text is read back from the
        // generated PDF rather than taken from the generator.
        QTest::newRow("receipt PDF") << Build([](const QString &name) {
            Vente vente = sale();
            vente.lignes.first().nomProduit = name;
            vente.clientNom = name;
            ReadPdf pdf(PosRecuGenerator::generate(vente));
            return pdf.flat();
        }) << true;
    }

    // The expected text is derived, not written out: the marker in the first build is swapped for
    // the name. A text reading "2 x Zq7Marque" would have to become "2 x Awa %1", so wording can
    // change without touching this test.
    void aNameIsPrintedAsTyped() {
        QFETCH(Build, build);
        QFETCH(bool, pdf);
        const QString around = build(kMarker);
        // Without this check a text that drops the name would come out the same for every name,
        // and the loop below would pass having tested nothing.
        QVERIFY2(around.contains(kMarker), qPrintable(around));
        // QString::arg fills the lowest-numbered marker it finds, so a name holding "%1" that is
        // put in before a later arg() call would swallow the next value.
        const QStringList names{
            QStringLiteral("Awa %1"),         QStringLiteral("Promo %2"),
            QStringLiteral("Chez %L1"),       QStringLiteral("Maquis %3 %9 %99"),
            QStringLiteral("100 %% garanti"), QStringLiteral("{client} le {date} pour {objet}")};
        for (const QString &name : names) {
            // Works on a copy so the marker text serves the next name too. replace() changes every
            // occurrence, which covers texts that print the name more than once.
            QString expected = around;
            expected.replace(kMarker, pdf ? withoutSpaces(name) : name);
            QCOMPARE(build(name), expected);
        }
    }
};

QTEST_MAIN(NamesInTextsTest)
#include "tst_names_in_texts.moc"
