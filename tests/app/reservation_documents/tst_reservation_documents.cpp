/*
 * Generates contracts and invoices from reservation maps, reopens the PDF bytes and checks text,
 * page count, sizes and ink. Most tests start from fullReservation() and change one key with
 * with() or without(), so a failure points at that key. Text is mostly compared with its spaces
 * removed, because a PDF does not keep the spacing and line breaks reliably. The signature is
 * checked on rendered pages by counting dark pixels in an area. The remaining tests cover refused
 * input, invoice numbers, the message text and file names, which need no PDF to be read.
 */
#include <QBuffer>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPdfWriter>
#include <QTest>
#include <ctime>

#include "../documents/read_pdf.h"
#include "core/services/documents/document_error.h"
#include "core/services/documents/document_fonts.h"
#include "core/theme/formats.h"
#include "core/services/reservation_documents/reservation_pdf_generator.h"
#include "core/services/reservation_documents/signature_pad.h"

// The rental contract and the invoice read back from their PDFs as a viewer
// would, the WhatsApp summary and the file names, for full, bare and
// malformed reservations. Dates are read in UTC.
namespace {
// The initialiser runs before main, so the zone is in place before any date is read; the variable
// exists for that side effect. With UTC, "18:00:00Z" has to print as 18:00.
const bool utc = [] {
    qputenv("TZ", "UTC");
    tzset();
    return true;
}();

// The amounts give a balance of 350000 − 100000 = 250000, which the contract, the invoice and the
// message must all show. The deposit is a double and the others are integers, so both kinds of
// number have to be accepted.
QVariantMap fullReservation() {
    return {
        {"reference", "VUZ-2025-014"},
        {"client", QVariantMap{{"nom", "Awa Koné"}, {"telephone", "07 07 07 07 07"}, {"email", "awa@exemple.ci"}}},
        {"espace", QVariantMap{{"nom", "Salle Ivoire"}, {"adresse", "Rue 12"}, {"commune", "Cocody"}, {"capaciteMax", 300}}},
        {"typeEvenement", "bapteme"},
        {"nomEvenement", "Baptême de Yao"},
        {"dateDebut", "2025-03-14T18:00:00Z"},
        {"dateFin", "2025-03-15T02:00:00Z"},
        {"nbInvites", 150},
        {"montantTotal", 350000},
        {"acompteVerse", 100000.0},
        {"cautionVersee", 50000},
    };
}

// The map is taken by value, so the caller's stays as it was. Only top-level keys are reached:
// passing "client" replaces the whole client, with none of its former fields left.
QVariantMap with(QVariantMap map, const QString &key, const QVariant &value) {
    map.insert(key, value);
    return map;
}

// Gives a reservation in which the key is missing, which is a different case from a key that is
// present but empty or zero.
QVariantMap without(QVariantMap map, const QString &key) {
    map.remove(key);
    return map;
}

// Expected amounts go through the application's own formatter and lose their spaces like the text
// read back, so these tests check which amount is printed and not how money is written.
QString money(double amount) {
    return withoutSpaces(Formats::money(amount));
}

// Draws a wave of 48 points after the starting one, with x from 12 to 200 in steps of 4 and y
// swinging up to 25 either side of 40. The height matters, since inkRows later measures how tall
// the strokes come out.
QByteArray signaturePng() {
    SignaturePad pad;
    pad.beginStroke(QPointF(10, 40));
    for (int x = 12; x <= 200; x += 4)
        pad.addPoint(QPointF(x, 40 + 25 * std::sin(x / 15.0)));
    pad.endStroke();
    return pad.exportPng();
}

// Dark pixels in a part of a rendered page.
int darkPixels(const QImage &page, const QRectF &fraction) {
    // The part is given as shares of the page, which makes it independent of the resolution: x =
    // 0.55 on a page 800 pixels wide starts at pixel 440. It has to lie within the page, as
    // pixel() gives no real colour outside the image.
    const QRect area(int(fraction.x() * page.width()), int(fraction.y() * page.height()),
                     int(fraction.width() * page.width()), int(fraction.height() * page.height()));
    // The alpha test comes first because a fully transparent pixel has a grey value of 0 and would
    // otherwise count as black. QRect's bottom() and right() are the last pixels inside it, hence
    // the <= in both loops.
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAlpha(page.pixel(x, y)) > 128 && qGray(page.pixel(x, y)) < 80)
                ++dark;
    return dark;
}
// How many pixel rows of a part of a rendered page hold dark ink.
int inkRows(const QImage &page, const QRectF &fraction) {
    const QRect area(int(fraction.x() * page.width()), int(fraction.y() * page.height()),
                     int(fraction.width() * page.width()), int(fraction.height() * page.height()));
    int rows = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAlpha(page.pixel(x, y)) > 128 && qGray(page.pixel(x, y)) < 80) {
                // One dark pixel is enough for a row, and the break keeps it from being counted
                // twice. The result is thus the height of the ink and does not grow with its
                // thickness along the row.
                ++rows;
                break;
            }
    return rows;
}
} // namespace

Q_DECLARE_METATYPE(QVariantMap)

class ReservationDocumentsTest : public QObject {
    Q_OBJECT

    // The tenant's column between its caption and its name, as a part of
    // the page: the signature and the line under it.
    static QRectF tenantSignature(ReadPdf &pdf) {
        // Positions found in this text are used as character indexes into the PDF, so it must be
        // the page's text as read, not the version without spaces.
        const QString text = pdf.text(0);
        const QString caption = QStringLiteral("Signature du Locataire");
        const QRectF above = pdf.document.getSelectionAtIndex(0, text.indexOf(caption), int(caption.size()))
                                 .boundingRectangle();
        // The last occurrence is the name under the signature; the same name also stands among the
        // tenant's details higher up. The 8 is the length of "Awa Koné", so this helper fits only
        // reservations with that tenant.
        const QRectF below =
            pdf.document.getSelectionAtIndex(0, text.lastIndexOf("Awa Koné"), 8).boundingRectangle();
        const QSizeF page = pdf.document.pagePointSize(0);
        // Turns points into shares of the page and leaves 1 pt free at top and bottom, so that
        // neither text is counted as ink. With the caption ending at 700 and the name starting at
        // 760, the area runs from 701 to 759. On the right it stops 48 pt before the page's edge.
        return QRectF(above.left() / page.width(), (above.bottom() + 1) / page.height(),
                      (page.width() - 48 - above.left()) / page.width(),
                      (below.top() - above.bottom() - 2) / page.height());
    }

    // Writes each page as a PNG, numbered from 1, so that the result can be looked at.
    // ZELKA_TEST_OUTPUT must be a string literal, as QStringLiteral accepts nothing else.
    static void savePages(const QByteArray &pdf, const QString &name) {
        ReadPdf read(pdf);
        const QString folder = QStringLiteral(ZELKA_TEST_OUTPUT);
        QDir().mkpath(folder);
        for (int page = 0; page < read.pages(); ++page)
            read.render(page, 110).save(QStringLiteral("%1/reservation-pdf-%2-%3.png").arg(folder, name).arg(page + 1));
    }

  private slots:
    void contractCarriesTheWholeReservation() {
        ReadPdf pdf(ReservationPdfGenerator::generateContrat(fullReservation(), QStringLiteral("Koffi Traoré")));
        QVERIFY(pdf.ok());
        QCOMPARE(pdf.pages(), 1);
        QCOMPARE(pdf.document.metaData(QPdfDocument::MetaDataField::Title).toString(),
                 QStringLiteral("Contrat — VUZ-2025-014"));
        const QSizeF a4 = pdf.document.pagePointSize(0);
        // A4 is 210 × 297 mm, which is 595.28 × 841.89 pt; rounding to whole points in the file is
        // allowed for.
        QVERIFY(qAbs(a4.width() - 595.28) < 1 && qAbs(a4.height() - 841.89) < 1);
        const QString text = pdf.flat();
        // Labels and values run together because the spaces are gone, so each entry also proves
        // that a value directly follows its own label. The type "bapteme" has to appear as
        // "Baptême", and the balance is worked out by the generator, as the reservation holds
        // none.
        const QStringList expected{
            "ZELKAVOVAD",
            "CONTRATDELOCATIOND'ESPACEÉVÉNEMENTIEL",
            "Référence:VUZ-2025-014",
            "FaitàAbidjanle" +
                withoutSpaces(Formats::formatDate(QDateTime::currentDateTime(), "dd MMMM yyyy")),
            "BAILLEUR",
            "NomKoffiTraoré",
            "QualitéPropriétaire/Gérant",
            "LOCATAIRE",
            "NomAwaKoné",
            "Téléphone0707070707",
            "Emailawa@exemple.ci",
            "AdresseRue12,Cocody",
            "Capacitémaximale300personnes",
            "TypeBaptême",
            "Nomdel'événementBaptêmedeYao",
            "Datededébut14mars2025·18:00",
            "Datedefin15mars2025·02:00",
            "Nombred'invités150personnes",
            "Montanttotal" + money(350000),
            "Acompteversé" + money(100000),
            "Soldeàrégler" + money(250000),
            "Caution" + money(50000),
            "1.Lelocataires'engageàrespecterlerèglementintérieuretlacapacitéd'accueilmaximaleautorisée.",
            "5.Lebailleurdéclinetouteresponsabilitépourlesdommagescausésauxpersonnesouauxbiensdesinvités"
            "lorsdel'événement.",
            "SignatureduBailleur",
            "SignatureduLocataire"};
        for (const QString &part : expected)
            QVERIFY2(text.contains(part), qPrintable(part + " missing from " + text));
        // The signatures close the page: nothing follows the tenant's name.
        QVERIFY2(text.endsWith("AwaKoné"), qPrintable(text.right(80)));
    }

    void contractRowsFollowTheReservation_data() {
        QTest::addColumn<QVariantMap>("reservation");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        const QVariantMap full = fullReservation();
        // Missing values become a dash, except the reference, which has a fallback of its own. The
        // e-mail, caution and address rows disappear altogether, and the tenant's signature line
        // carries a dash for the name.
        QTest::newRow("nothing at all")
            << QVariantMap() << QStringList{"Référence:REF-???", "NomPropriétaire", "Nom—Téléphone—",
                                            "Nom—Commune—Capacitémaximale—personnes", "Type—Nomdel'événement—",
                                            "Datededébut—Datedefin—Nombred'invités—personnes",
                                            "Soldeàrégler" + money(0), "SignatureduLocataire—"}
            << QStringList{"Email", "Caution", "Adresse"};
        // 350000 − 500000 would be −150000; the balance stops at 0, and no minus sign may follow
        // its label.
        QTest::newRow("deposit above the total")
            << with(full, "acompteVerse", 500000) << QStringList{"Soldeàrégler" + money(0)}
            << QStringList{"Soldeàrégler-"};
        // A caution of zero is treated like a missing one: the row is left out instead of showing
        // a zero amount.
        QTest::newRow("no caution") << with(full, "cautionVersee", 0) << QStringList{"Soldeàrégler"}
                                    << QStringList{"Caution"};
        // A type the generator has no label for is printed as it was given.
        QTest::newRow("type outside the table")
            << with(full, "typeEvenement", "gala") << QStringList{"Typegala"} << QStringList{};
        // With an address the row is called "Adresse" and not "Commune", and the comma after the
        // street stays even though no commune follows.
        QTest::newRow("address without commune")
            << with(full, "espace", QVariantMap{{"nom", "Salle"}, {"adresse", "Rue 12"}})
            << QStringList{"AdresseRue12,Capacitémaximale—personnes"} << QStringList{"Commune"};
        // Text that cannot be read as a date gives the same dash as no date at all, and the
        // contract is still made.
        QTest::newRow("not a date") << with(full, "dateDebut", "demain soir") << QStringList{"Datededébut—"}
                                    << QStringList{};
        // Present but empty differs from missing: the telephone shows nothing instead of a dash,
        // and the e-mail row stays with an empty value instead of disappearing.
        QTest::newRow("empty e-mail, as a quote gives")
            << with(full, "client", QVariantMap{{"nom", "Awa"}, {"telephone", ""}, {"email", ""}})
            << QStringList{"TéléphoneEmailARTICLE2"} << QStringList{};
    }

    void contractRowsFollowTheReservation() {
        QFETCH(QVariantMap, reservation);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        ReadPdf pdf(ReservationPdfGenerator::generateContrat(reservation, QStringLiteral("Propriétaire")));
        QVERIFY(pdf.ok());
        const QString text = pdf.flat();
        for (const QString &part : present)
            QVERIFY2(text.contains(part), qPrintable(part + " missing from " + text));
        // Unwanted texts are searched from ARTICLE 1 on, leaving the heading out. Were that marker
        // absent, indexOf would give -1 and mid(-1) the whole text, so the check would only get
        // stricter.
        const QString rows = text.mid(text.indexOf("ARTICLE1"));
        for (const QString &part : absent)
            QVERIFY2(!rows.contains(part), qPrintable(part + " unexpected in " + rows));
    }

    void aLongContractGoesOnOverPagesWithoutLosingText() {
        QStringList words;
        // Numbered words make every stretch of the text different, so a word lost, repeated or
        // moved at a page break spoils the match. The same 260 words serve as event name, listing
        // name and address, hence the three occurrences expected below.
        for (int i = 1; i <= 260; ++i)
            words.append(QStringLiteral("mot%1").arg(i));
        const QString longName = words.join(u' ');
        QVariantMap reservation = fullReservation();
        reservation.insert("nomEvenement", longName);
        reservation.insert("espace", QVariantMap{{"nom", longName}, {"adresse", longName}, {"commune", "Cocody"}});
        ReadPdf pdf(ReservationPdfGenerator::generateContrat(reservation, QStringLiteral("Koffi Traoré")));
        QVERIFY(pdf.ok());
        QVERIFY2(pdf.pages() >= 2, qPrintable(QString::number(pdf.pages())));
        // The size is rounded to whole points, 595.28 × 841.89 becoming 595 × 842, and is checked
        // on each page, so the extra ones must be A4 too.
        for (int page = 0; page < pdf.pages(); ++page)
            QCOMPARE(pdf.document.pagePointSize(page).toSize(), QSize(595, 842));
        // A name that crosses a page break is found whole only if nothing, such as a heading or a
        // page number, is printed between its two halves.
        const QString text = pdf.flat();
        // Every word, three times over, and the clauses and signatures after them.
        QCOMPARE(text.count(withoutSpaces(longName)), 3);
        QVERIFY(text.contains("5.Lebailleur"));
        // The signature block has to move to the last page with the end of the text instead of
        // staying at the foot of the first.
        QVERIFY(!pdf.text(0).contains("Signature du Locataire"));
        QVERIFY(pdf.text(pdf.pages() - 1).contains("Signature du Locataire"));
        // Read at the contract's own size: a line of it holds as many
        // characters as one of the short contract's rows would.
        const QPdfSelection first = pdf.document.getSelectionAtIndex(0, pdf.text(0).indexOf("mot1 "), 4);
        QVERIFY(first.isValid());
        // The height is in points. A contract shrunk to take fewer pages would keep all its words
        // and still fail here.
        QVERIFY2(first.boundingRectangle().height() >= 5, qPrintable(QString::number(first.boundingRectangle().height())));
        savePages(pdf.bytes, QStringLiteral("contrat-long"));
    }

    void theSignatureStandsAboveTheTenantsLine() {
        // Without a caution, as most are: the signed contract holds on one page.
        const QVariantMap reservation = without(fullReservation(), "cautionVersee");
        ReadPdf signedPdf(ReservationPdfGenerator::generateContrat(reservation, "Koffi", signaturePng()));
        QCOMPARE(signedPdf.pages(), 1);
        savePages(signedPdf.bytes, QStringLiteral("contrat-signe"));
        // The same reservation without a signature serves as the reference, so that text and lines
        // common to both pages cancel out in the comparison.
        QImage unsigned_ = ReadPdf(ReservationPdfGenerator::generateContrat(reservation, "Koffi")).render(0, 100);
        QImage signed_ = signedPdf.render(0, 100);
        // The tenant's column, between its caption and its line.
        const QRectF tenantColumn(0.55, 0.86, 0.35, 0.065);
        // The margin of 300 pixels has to come from the strokes; without it, a small difference in
        // rendering could pass for a signature.
        QVERIFY2(darkPixels(signed_, tenantColumn) > darkPixels(unsigned_, tenantColumn) + 300,
                 qPrintable(QStringLiteral("%1 vs %2").arg(darkPixels(signed_, tenantColumn))
                                .arg(darkPixels(unsigned_, tenantColumn))));
    }

    // A contract as the signature page makes it for a usual reservation:
    // every row filled in, a caution, the tenant's signature. It holds on
    // its one page, with all of its text, its rows at their 8.5 pt and the
    // signature as tall as on a contract without a caution.
    void aSignedContractWithACautionHoldsOnOnePage() {
        ReadPdf pdf(
            ReservationPdfGenerator::generateContrat(fullReservation(), "Koffi Traoré", signaturePng()));
        QVERIFY(pdf.ok());
        // Saved before the checks, so the pages can be looked at even when the page count below is
        // wrong.
        savePages(pdf.bytes, QStringLiteral("contrat-signe-caution"));
        QCOMPARE(pdf.pages(), 1);
        const QString text = pdf.flat();
        for (const QString &part :
             {QStringLiteral("Emailawa@exemple.ci"), QStringLiteral("AdresseRue12,Cocody"),
              QStringLiteral("Nombred'invités150personnes"), "Soldeàrégler" + money(250000),
              "Caution" + money(50000), QStringLiteral("4.L'accèsàl'espace"), QStringLiteral("5.Lebailleur"),
              QStringLiteral("SignatureduBailleurKoffiTraoré"),
              QStringLiteral("SignatureduLocataireAwaKoné")})
            QVERIFY2(text.contains(part), qPrintable(part + " missing from " + text));
        // Nothing may come after the tenant's name, so a line pushed below the signatures would be
        // noticed.
        QVERIFY2(text.endsWith("AwaKoné"), qPrintable(text.right(80)));

        // The caption's glyphs span what 8.5 pt bold spans in the document's font.
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        // Nothing is drawn on this writer. It is there because font metrics depend on the device's
        // resolution, and it needs an open sink to write to.
        QPdfWriter fine(&sink);
        fine.setResolution(1200); // fine enough that no advance is rounded
        const QString caption = QStringLiteral("Signature du Locataire");
        // The advance is in device units of 1/1200 inch, and × 72 / 1200 turns it into points:
        // 1500 units are 90 pt.
        const double expected =
            QFontMetricsF(DocumentFonts::font(8.5, true), &fine).horizontalAdvance(caption) * 72 / 1200;
        const QPdfSelection shown =
            pdf.document.getSelectionAtIndex(0, pdf.text(0).indexOf(caption), int(caption.size()));
        QVERIFY(shown.isValid());
        const double width = shown.boundingRectangle().width();
        // The tolerance of 4 % is tight enough to tell sizes apart: the same caption at 8 pt would
        // be about 6 % narrower than at 8.5 pt and would fail.
        QVERIFY2(qAbs(width - expected) < expected * 0.04,
                 qPrintable(QStringLiteral("%1 pt drawn, %2 pt at 8.5 pt").arg(width).arg(expected)));

        // The signature strokes reach as far down and up as without a caution.
        ReadPdf noCaution(ReservationPdfGenerator::generateContrat(
            without(fullReservation(), "cautionVersee"), "Koffi Traoré", signaturePng()));
        QCOMPARE(noCaution.pages(), 1);
        // Each area is worked out from its own document, because the caution row may shift the
        // signature block. Both pages are rendered at the same resolution, so their row counts can
        // be compared directly.
        const int signatureRows = inkRows(pdf.render(0, 100), tenantSignature(pdf));
        QCOMPARE(signatureRows, inkRows(noCaution.render(0, 100), tenantSignature(noCaution)));
        // 44 pt is 61 pixel rows at 100 dpi: the strokes fill most of it.
        QVERIFY2(signatureRows > 45, qPrintable(QString::number(signatureRows)));
    }

    // A value of the wrong kind is an error, while a missing one is not: here generation must
    // stop, where the bare reservation in the other tables still gives a document.
    void valuesOfTheWrongKindStopTheDocument_data() {
        QTest::addColumn<QVariantMap>("reservation");
        QTest::addColumn<QString>("key");
        const QVariantMap full = fullReservation();
        QTest::newRow("client as text") << with(full, "client", "Awa") << "client";
        QTest::newRow("reference as number") << with(full, "reference", 14) << "reference";
        QTest::newRow("amount as text") << with(full, "montantTotal", "350000") << "montantTotal";
        // The fault lies inside the client, and the message has to name the inner key "email".
        QTest::newRow("email as number")
            << with(full, "client", QVariantMap{{"nom", "Awa"}, {"email", 5}}) << "email";
    }

    void valuesOfTheWrongKindStopTheDocument() {
        QFETCH(QVariantMap, reservation);
        QFETCH(QString, key);
        // Both documents get the same bad reservation, so the contract and the invoice must each
        // check these fields.
        for (bool invoice : {false, true}) {
            try {
                // The conditional only picks which generator to call; its result is dropped
                // because an exception is expected. Reaching the next line means the bad value was
                // accepted.
                invoice ? ReservationPdfGenerator::generateFacture(reservation)
                        : ReservationPdfGenerator::generateContrat(reservation, "Koffi");
                QFAIL("no failure");
            } catch (const DocumentError &error) {
                QVERIFY2(error.message.contains(key), qPrintable(error.message));
            }
        }
    }

    void unreadableSignatureBytesStopTheContract() {
        // A signature that was given but cannot be read must not quietly lead to an unsigned
        // contract. Leaving the argument out, as other tests do, is the way to ask for one.
        QVERIFY_THROWS_EXCEPTION(DocumentError, ReservationPdfGenerator::generateContrat(
                                                    fullReservation(), "Koffi", QByteArray("pas une image")));
    }

    void invoiceLinesAndTotals_data() {
        QTest::addColumn<QVariantMap>("reservation");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        const QVariantMap full = fullReservation();
        // The net to pay is total minus deposit, 350000 − 100000 = 250000. The caution has a line
        // of its own but is not added, or the result would be 300000. The deposit is printed with
        // a minus sign.
        QTest::newRow("deposit and caution")
            << full
            << QStringList{"N°FAC-2025-014", "Réf.réservation:VUZ-2025-014",
                           "FACTURERÀAwaKonéTél:0707070707awa@exemple.ci",
                           "DÉSIGNATIONMONTANTLocationd'espace—SalleIvoireÉvénement:BaptêmedeYao·14mars2025" +
                               money(350000),
                           "Acompteversé(déjàréglé)-" + money(100000), "Cautionversée" + money(50000),
                           "NETÀPAYER" + money(250000), "Wave:Transfertvial'applicationWave",
                           "OrangeMoney:TransfertOrangeMoney(*144#)", "MTNMobileMoney:TransfertMTNMoney(*126#)",
                           "Espèces/Virement:Paiementenliquideouvirementbancaire", "Mercipourvotreconfiance!"}
            << QStringList{};
        // Without a deposit its line disappears and the net is the full total, again without the
        // caution that is still in the reservation.
        QTest::newRow("no deposit")
            << with(full, "acompteVerse", 0) << QStringList{"NETÀPAYER" + money(350000)} << QStringList{"Acompte"};
        // 350000 − 400000 would be negative; the net stops at 0, as the balance does on the
        // contract.
        QTest::newRow("deposit above the total")
            << with(without(full, "cautionVersee"), "acompteVerse", 400000)
            << QStringList{"NETÀPAYER" + money(0)} << QStringList{"Caution", "NETÀPAYER-"};
        // The fallback reference also serves as the invoice number, unchanged, and the other gaps
        // are filled with dashes.
        QTest::newRow("bare reservation")
            << QVariantMap() << QStringList{"N°REF-???", "Réf.réservation:REF-???", "FACTURERÀ—Tél:—DÉSIGNATION",
                                            "Événement:—·—", "NETÀPAYER" + money(0)}
            << QStringList{"Acompte", "Caution"};
    }

    void invoiceLinesAndTotals() {
        QFETCH(QVariantMap, reservation);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        ReadPdf pdf(ReservationPdfGenerator::generateFacture(reservation));
        // One picture is enough, so only the row with every line filled in is saved. The text must
        // match that row's name exactly, or no picture is written.
        if (QString(QTest::currentDataTag()) == u"deposit and caution")
            savePages(pdf.bytes, QStringLiteral("facture"));
        QVERIFY(pdf.ok());
        QCOMPARE(pdf.pages(), 1);
        QVERIFY(pdf.document.metaData(QPdfDocument::MetaDataField::Title).toString().startsWith("Facture — "));
        const QString text = pdf.flat();
        for (const QString &part : present)
            QVERIFY2(text.contains(part), qPrintable(part + " missing from " + text));
        for (const QString &part : absent)
            QVERIFY2(!text.contains(part), qPrintable(part + " unexpected in " + text));
    }

    // Only the leading "VUZ" is exchanged for "FAC", with year and counter kept. A reference with
    // another prefix is its own invoice number.
    void invoiceNumbers_data() {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("number");
        QTest::newRow("reservation") << "VUZ-2025-001" << "FAC-2025-001";
        QTest::newRow("imported") << "IMP-77" << "IMP-77";
        QTest::newRow("fallback") << "REF-???" << "REF-???";
    }

    void invoiceNumbers() {
        QFETCH(QString, reference);
        QFETCH(QString, number);
        QCOMPARE(ReservationPdfGenerator::invoiceNumber(reference), number);
    }

    void whatsAppSummary_data() {
        QTest::addColumn<QVariantMap>("reservation");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        // Ends every expected message, so the rows below differ only in the part that depends on
        // the reservation.
        const QString tail = "\n\nPour toute question, n'hésitez pas à nous contacter.";
        // The title given as "Contrat de location" appears in lower case in the sentence, and the
        // balance is again 350000 − 100000.
        QTest::newRow("contract") << fullReservation() << "Contrat de location"
                                  << "Bonjour Awa Koné,\nVeuillez trouver ci-joint votre contrat de location Zelka "
                                     "Ridad.\n\nRéférence : VUZ-2025-014\nÉvénement : Baptême de Yao\nDate : 14 mars "
                                     "2025\nMontant total : " +
                                         Formats::money(350000) + "\nSolde restant : " + Formats::money(250000) + tail;
        // A missing name leaves nothing after "Bonjour", whereas missing reference, event and date
        // show dashes. The balance of 100 − 300 stops at 0.
        QTest::newRow("nothing known, deposit above the total")
            << QVariantMap{{"montantTotal", 100}, {"acompteVerse", 300}} << "Facture"
            << "Bonjour ,\nVeuillez trouver ci-joint votre facture Zelka Ridad.\n\nRéférence : —\nÉvénement : "
               "—\nDate : —\nMontant total : " +
                   Formats::money(100) + "\nSolde restant : " + Formats::money(0) + tail;
        // Lower case applies to the whole title, so "DEV-9" becomes "dev-9" inside the sentence
        // while the reference line keeps its capitals. A number as name is turned into text here,
        // although the PDFs refuse a number as reference or e-mail.
        QTest::newRow("quote") << QVariantMap{{"reference", "DEV-9"}, {"client", QVariantMap{{"nom", 42}}}}
                               << "Devis DEV-9"
                               << "Bonjour 42,\nVeuillez trouver ci-joint votre devis dev-9 Zelka Ridad.\n\nRéférence "
                                  ": DEV-9\nÉvénement : —\nDate : —\nMontant total : " +
                                      Formats::money(0) + "\nSolde restant : " + Formats::money(0) + tail;
    }

    void whatsAppSummary() {
        QFETCH(QVariantMap, reservation);
        QFETCH(QString, title);
        QFETCH(QString, expected);
        QCOMPARE(ReservationPdfGenerator::whatsAppSummary(reservation, title), expected);
    }

    void fileNamesAreSafeWhateverTheReference_data() {
        // The column is a QVariant rather than a text so that a row can also stand for no
        // reference at all or for one of another type.
        QTest::addColumn<QVariant>("reference");
        QTest::addColumn<QString>("expected");
        QTest::newRow("reference") << QVariant("VUZ-2025-014") << "contrat_vuz-2025-014.pdf";
        QTest::newRow("none") << QVariant() << "contrat_resa.pdf";
        // A number is treated as no reference, not converted: the name is "contrat_resa.pdf" and
        // not "contrat_12.pdf".
        QTest::newRow("not a text") << QVariant(12) << "contrat_resa.pdf";
        // Each ".." shrinks to one dot and each slash becomes an underscore, so "../../VUZ/../x"
        // turns into "._._vuz_._x" and can no longer lead out of a folder.
        QTest::newRow("path in it") << QVariant("../../VUZ/../x") << "contrat_._._vuz_._x.pdf";
        // Each reserved character becomes an underscore, but the question mark and the line break
        // at the end leave a single one between them.
        QTest::newRow("reserved characters") << QVariant("A:B*C?\n") << "contrat_a_b_c_.pdf";
    }

    void fileNamesAreSafeWhateverTheReference() {
        QFETCH(QVariant, reference);
        QFETCH(QString, expected);
        QVariantMap reservation;
        // An invalid QVariant means the key is left out altogether, which is how the row "none"
        // differs from one holding an unusable value.
        if (reference.isValid())
            reservation.insert("reference", reference);
        const QString name = ReservationPdfGenerator::fileName("contrat_", reservation);
        QCOMPARE(name, expected);
        // Holds for every row whatever its expected text says, so a new row with a slash in its
        // expectation would still fail.
        QVERIFY(!name.contains(u'/'));
    }
};

QTEST_MAIN(ReservationDocumentsTest)
#include "tst_reservation_documents.moc"
