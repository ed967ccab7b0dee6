// Every place a total is shared between two amounts read side by side (a
// quote's deposit and balance, a reservation's deposit and what is left, an
// invoice's net, the providers' paid and unpaid, a mixed payment's parts,
// a discount at the register):
// the two amounts printed add up to the total printed, for odd totals,
// totals with a fraction and any percentage.
#include <QRegularExpression>
#include <QTest>

#include "../documents/read_pdf.h"
#include "core/event_day/event_day_records.h"
#include "core/money/money_split.h"
#include "core/services/reservation_documents/reservation_pdf_generator.h"
#include "core/theme/formats.h"
#include "features/devis/data/devis_models.h"
#include "features/devis/data/devis_pdf_generator.h"
#include "features/devis/data/devis_record.h"
#include "features/pos/data/pos_checkout.h"
#include "features/pos/data/pos_sessions.h"
#include "features/reservations/data/event_day_tabs.h"
#include "features/reservations/data/reservations_ui.h"

namespace {

// The three amounts as a place prints them: the total, the share taken
// from it, and what is left.
struct Printed {
    // Kept as text, so the check judges what is printed and not the numbers behind it. A label
    // that is not found leaves an empty string here, which later counts as unread.
    QString total;
    QString part;
    QString rest;
};

// A place that shares `total`: `percent` of it asked as a deposit, or, where
// a deposit is recorded as an amount, that share of it unrounded (what a
// back end keeping fractions holds).
using Place = std::function<Printed(double total, double percent)>;

// A fixed moment, so the quotes and the detail screen built from them do not depend on the day the
// test runs.
const QDateTime kNow(QDate(2025, 1, 14), QTime(10, 0));

// An amount as written ("1 001 FCFA", "- 500 FCFA", "1 001"): its digits;
// none when it holds none.
std::optional<qint64> francsOf(const QString &printed) {
    // Digits are gathered from the whole string, so grouping spaces of any kind and the currency
    // drop out: "1 001 FCFA" gives 1001. The string must hold one amount only, as two would run
    // together into one number.
    QString digits;
    for (const QChar c : printed)
        if (c.isDigit())
            digits.append(c);
    // With no digits the conversion fails, so an empty string or "refusé" gives none and not a
    // zero that could pass as an amount.
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // Either the ASCII hyphen or the Unicode minus sign makes the amount negative, wherever it
    // stands. Without this, an overpaid balance would read as money still owed.
    return printed.contains(u'-') || printed.contains(QChar(0x2212)) ? -value : value;
}

// The amount after `label` in a PDF's text read back without spaces.
QString after(const QString &flat, const QString &label) {
    // The label loses its spaces because the text has none, and is escaped because some labels
    // hold parentheses. The amount must follow it directly, so an occurrence of the label with
    // other words behind it is passed over. With no match the captured text is empty.
    const QRegularExpression amount(QRegularExpression::escape(withoutSpaces(label)) +
                                    QStringLiteral("(-?[0-9]+)FCFA"));
    return amount.match(flat).captured(1);
}

// Builds a quote whose single line comes to `total`: for 1000.5, half a unit at 2001. The deposit
// is marked as received because the reservation and the contract made from the quote are read for
// a deposit already paid.
Devis quote(double total, double percent) {
    Devis d = Devis::nouveau(kNow);
    d.reference = QStringLiteral("DEV-20250114-482");
    d.clientNom = QStringLiteral("Aïcha Koné");
    d.nomEvenement = QStringLiteral("Mariage Koné");
    // A fraction of a franc comes from a fractional quantity.
    d.lignes = {{QStringLiteral("Location"), 0.5, 2 * total}};
    d.acomptePct = percent;
    d.acompteEncaisse = true;
    return d;
}

// Holds both amounts unrounded, so 1000.5 at 50 % records a deposit of 500.25 and the rounding is
// left to the place under test. The invoice's total is found by the month and year of `dateDebut`,
// so changing that date means changing the label there.
QVariantMap reservation(double total, double deposit) {
    return {{"reference", "VUZ-2025-0042"},
            {"client", QVariantMap{{"nom", "Aïcha Koné"}, {"telephone", "0708091011"}}},
            {"espace", QVariantMap{{"nom", "Salle Prestige"}}},
            {"nomEvenement", "Mariage Koné"},
            {"dateDebut", "2025-03-14T18:00:00Z"},
            {"montantTotal", total},
            {"acompteVerse", deposit}};
}

// Returns the first row with exactly this label, in whichever section it stands. A missing or
// renamed row gives an empty string, and so a fault in the test.
QString rowValue(const QVariantMap &infos, const QString &label) {
    for (const QVariant &section : infos.value("sections").toList())
        for (const QVariant &row : section.toMap().value("rows").toList())
            if (row.toMap().value("label").toString() == label)
                return row.toMap().value("value").toString();
    return {};
}

// Takes what stands between the label and the end of its line, so the label has to include its " :
// ".
QString lineAfter(const QString &text, const QString &label) {
    const qsizetype at = text.indexOf(label);
    return at < 0 ? QString() : text.mid(at + label.size()).section(u'\n', 0, 0);
}
} // namespace

// Lets a Place be stored in a test column and fetched back. The macro has to stand at global
// scope, hence after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Place)

class MoneySplitsTest : public QObject {
    Q_OBJECT

  private slots:
    // Each row holds a function and not a result: the place is only called in the test itself,
    // once for each total and percentage.
    void partsAddUpToTheTotal_data() {
        QTest::addColumn<Place>("place");
        // Says which rounding the share must follow. For 1000.5 at 50 %, a percentage is taken of
        // the printed 1001, giving 501 and 500; a recorded 500.25 rounds to 500 and leaves 501.
        QTest::addColumn<bool>("byPercent");
        QTest::addColumn<bool>("pdf");

        QTest::newRow("quote's figures") << Place([](double total, double percent) {
            const Devis d = quote(total, percent);
            return Printed{Formats::money(d.montantTotal()), Formats::money(d.acompteMontant()),
                           Formats::money(d.solde())};
        }) << true << false;
        QTest::newRow("quote's detail screen") << Place([](double total, double percent) {
            const QVariantMap vue = DevisDetailModel::vueDe(quote(total, percent), kNow);
            return Printed{vue.value("total").toString(), vue.value("acompte").toString(),
                           vue.value("solde").toString()};
        }) << true << false;
        QTest::newRow("quote's PDF") << Place([](double total, double percent) {
            const Devis d = quote(total, percent);
            // The label read below includes the percentage, written by the same helper the app's
            // texts use, so that 12.5 is looked for in the app's own notation.
            ReadPdf pdf(DevisPdfGenerator::generateDevis(d, QStringLiteral("Kouassi Yao")));
            const QString flat = pdf.flat();
            return Printed{after(flat, QStringLiteral("Montant total")),
                           after(flat, QStringLiteral("Acompte (") + DevisTextes::pourcentage(percent) +
                                           QStringLiteral("%)")),
                           after(flat, QStringLiteral("Solde à régler"))};
        }) << true << true;
        // The reservation a quote becomes carries the deposit the client read.
        QTest::newRow("quote's reservation") << Place([](double total, double percent) {
            // Total and deposit come from the request body but the balance from the quote itself,
            // so a body that rounds differently from the quote no longer adds up.
            const Devis d = quote(total, percent);
            const QJsonObject body = d.conversionBody();
            return Printed{Formats::money(body.value("montantTotal").toDouble()),
                           Formats::money(body.value("acompteVerse").toDouble()), Formats::money(d.solde())};
        }) << true << false;
        QTest::newRow("quote's signed contract") << Place([](double total, double percent) {
            // The same contract as for a recorded reservation, but fed by the quote's own map; its
            // deposit must therefore still be the percentage of the printed total.
            ReadPdf pdf(ReservationPdfGenerator::generateContrat(quote(total, percent).toReservationMap(),
                                                                 QStringLiteral("Kouassi Yao"), {}));
            const QString flat = pdf.flat();
            return Printed{after(flat, QStringLiteral("Montant total")),
                           after(flat, QStringLiteral("Acompte versé")),
                           after(flat, QStringLiteral("Solde à régler"))};
        }) << true << true;

        QTest::newRow("reservation's finances") << Place([](double total, double percent) {
            const QVariantMap infos = ReservationsUi::infos(reservation(total, total * percent / 100));
            return Printed{rowValue(infos, QStringLiteral("Total")),
                           rowValue(infos, QStringLiteral("Acompte versé")),
                           rowValue(infos, QStringLiteral("Reste à payer"))};
        }) << false << false;
        QTest::newRow("contract") << Place([](double total, double percent) {
            ReadPdf pdf(ReservationPdfGenerator::generateContrat(reservation(total, total * percent / 100),
                                                                 QStringLiteral("Kouassi Yao"), {}));
            const QString flat = pdf.flat();
            return Printed{after(flat, QStringLiteral("Montant total")),
                           after(flat, QStringLiteral("Acompte versé")),
                           after(flat, QStringLiteral("Solde à régler"))};
        }) << false << true;
        QTest::newRow("invoice") << Place([](double total, double percent) {
            ReadPdf pdf(ReservationPdfGenerator::generateFacture(reservation(total, total * percent / 100)));
            const QString flat = pdf.flat();
            // The amount follows the event's date. Matching the year as part of the label keeps it
            // out of the amount: "mars20251001FCFA" reads as 1001. The next label ends with the
            // minus sign for a like reason, so the deposit is read as positive.
            return Printed{after(flat, QStringLiteral("mars 2025")),
                           after(flat, QStringLiteral("Acompte versé (déjà réglé) -")),
                           after(flat, QStringLiteral("NET À PAYER"))};
        }) << false << true;
        // The message names the total and the balance; the deposit is the
        // one the documents print beside them.
        QTest::newRow("reservation's WhatsApp summary") << Place([](double total, double percent) {
            const QVariantMap map = reservation(total, total * percent / 100);
            const QString text = ReservationPdfGenerator::whatsAppSummary(map, QStringLiteral("Facture"));
            return Printed{lineAfter(text, QStringLiteral("Montant total : ")),
                           Formats::money(map.value("acompteVerse").toDouble()),
                           lineAfter(text, QStringLiteral("Solde restant : "))};
        }) << false << false;
        QTest::newRow("event's providers") << Place([](double total, double percent) {
            // One provider paid and one owed, together worth `total`. With 1000.5 at 50 % each is
            // 500.25: rounded apart they would give 500 and 500 beside a total of 1001, so what is
            // left has to be 501.
            Prestataire paid;
            paid.montantDevis = total * percent / 100;
            paid.statutPaiement = StatutPaiement::solde;
            Prestataire owed;
            owed.montantDevis = total - paid.montantDevis;
            const QVariantMap figures = EventDayTabModel::prestatairesFigures({paid, owed});
            return Printed{figures.value("totalDevis").toString(), figures.value("totalPaye").toString(),
                           figures.value("reste").toString()};
        }) << false << false;
        // The cashier types the first part, then what "Reste à payer" says:
        // the two meet the total.
        QTest::newRow("mixed payment") << Place([](double total, double percent) {
            // The order matters: the total first, then the first part, and `reste` read before the
            // second part is typed. For 1 at 99 % the first part is 1 and the second 0, which must
            // still be accepted.
            PaiementMixteModel mixte;
            mixte.setTotal(total);
            const qint64 part = MoneySplit::francs(total * percent / 100);
            mixte.saisir(0, QString::number(part));
            const qint64 rest = qint64(mixte.reste());
            mixte.saisir(1, QString::number(rest));
            // A refused payment prints a word without digits, so it is reported as unread even if
            // its parts would add up.
            return Printed{Formats::money(total), Formats::money(double(part)),
                           mixte.valide() ? Formats::money(double(rest)) : QStringLiteral("refusé")};
        }) << false << false;
        // A discount at the register: what it takes off and what is charged.
        QTest::newRow("register's discount") << Place([](double total, double percent) {
            // One product priced at `total`. The discount is expected from the unrounded price:
            // 1000.5 at 50 % takes off 500 and charges 501.
            PosTicket ticket;
            ticket.ajouter(Produit{QStringLiteral("p1"), QStringLiteral("Buffet"), CategorieProduit::nourriture,
                                   total, std::nullopt, {}});
            ticket.remise = Remise{true, percent, MotifRemise::fidelite, {}};
            return Printed{Formats::money(ticket.totalBrut()), Formats::money(ticket.montantRemise()),
                           Formats::money(ticket.totalNet())};
        }) << false << false;
    }

    void partsAddUpToTheTotal() {
        QFETCH(Place, place);
        QFETCH(bool, byPercent);
        QFETCH(bool, pdf);
        // Odd totals leave half a franc at 50 %, while 1000.5 rounds up to 1001 and 1000.4 down to
        // 1000. Without a PDF that makes 54 pairs for each place, with one 12.
        QList<double> totals{1, 3, 999, 1001, 2501, 400001, 1000.5, 1000.4, 7777.5};
        QList<double> percents{50, 30, 12.5, 33, 1, 99};
        if (pdf) { // each a document read back: fewer of them
            totals = {1001, 400001, 1000.5, 7777.5};
            percents = {50, 12.5, 33};
        }
        // Faults are collected and shown together at the end, so one run lists each failing pair
        // of the place.
        QStringList faults;
        for (const double total : totals)
            for (const double percent : percents) {
                const Printed printed = place(total, percent);
                const auto whole = francsOf(printed.total);
                const auto part = francsOf(printed.part);
                const auto rest = francsOf(printed.rest);
                const QString seen = QStringLiteral("%1 at %2 %: %3 = %4 + %5")
                                         .arg(QString::number(total, 'f', 1), QString::number(percent),
                                              printed.total, printed.part, printed.rest);
                // Has to come before the amounts are used: an empty optional must not be
                // dereferenced, and an amount that cannot be read is a fault, not a pair to skip.
                if (!whole || !part || !rest) {
                    faults.append(seen + QStringLiteral(" (unread)"));
                    continue;
                }
                // The share asked: whole francs of the total as printed, or
                // of the amount recorded.
                const qint64 asked = byPercent ? MoneySplit::francs(double(*whole) * percent / 100)
                                               : MoneySplit::francs(total * percent / 100);
                // The sum alone would not do: a place printing a deposit of 0 and the whole total
                // as balance would pass it. The sum in turn catches halves rounded up on both
                // sides, as 501 and 501 for 1001.
                if (*whole != MoneySplit::francs(total) || *part != asked || *part + *rest != *whole)
                    faults.append(seen);
            }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // The helper every place shares, at its edges.
    void splitsAtTheirEdges_data() {
        QTest::addColumn<double>("total");
        // A percentage or an amount in francs, depending on `byPercent`.
        QTest::addColumn<double>("share");
        QTest::addColumn<bool>("byPercent");
        QTest::addColumn<qint64>("part");
        QTest::addColumn<qint64>("rest");
        // 500.5 rounds up to 501, and the rest is what remains of 1001, not a second rounding.
        QTest::newRow("1 001 at 50 %") << 1001.0 << 50.0 << true << qint64(501) << qint64(500);
        QTest::newRow("1 at 50 %") << 1.0 << 50.0 << true << qint64(1) << qint64(0);
        QTest::newRow("0 at 30 %") << 0.0 << 30.0 << true << qint64(0) << qint64(0);
        QTest::newRow("100 %") << 2501.0 << 100.0 << true << qint64(2501) << qint64(0);
        // 1000.5 becomes 1001 first, and half of that rounds to 501; half of the raw total,
        // 500.25, would give 500.
        QTest::newRow("of the total as printed") << 1000.5 << 50.0 << true << qint64(501) << qint64(500);
        // A total that is not a number counts as zero on both sides.
        QTest::newRow("not a number") << qQNaN() << 50.0 << true << qint64(0) << qint64(0);
        // The rest goes below zero and is not held at 0, so the two parts still add up to 1000.
        QTest::newRow("deposit above the total") << 1000.0 << 1200.4 << false << qint64(1200) << qint64(-200);
        // The deposit rounds to 1 and the total to 1000, leaving 999. Rounding the difference,
        // 999.9, would give 1000 and a sum of 1001.
        QTest::newRow("fractions on both sides") << 1000.4 << 0.5 << false << qint64(1) << qint64(999);
        // An infinite deposit counts as none, so the whole total is left.
        QTest::newRow("an infinite deposit") << 1000.0 << qInf() << false << qint64(0) << qint64(1000);
    }
    void splitsAtTheirEdges() {
        QFETCH(double, total);
        QFETCH(double, share);
        QFETCH(bool, byPercent);
        QFETCH(qint64, part);
        QFETCH(qint64, rest);
        const MoneySplit::Parts parts =
            byPercent ? MoneySplit::byPercent(total, share) : MoneySplit::byAmount(total, share);
        QCOMPARE(parts.part, part);
        QCOMPARE(parts.rest, rest);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the code moc generates for it is included
// below, after the class is complete.
QTEST_MAIN(MoneySplitsTest)
#include "tst_money_splits.moc"
