/*
 * Builds PDFs and QR codes and then reads them back, so the checks bear on what a viewer, a
 * scanner or a sheet of paper would show. buildPdf runs a drawing callback on a PdfCanvas and
 * returns bytes; ReadPdf reopens them for text, page sizes and rendered images, and readQr decodes
 * such an image. The helpers before the class draw a poster and a receipt that several tests
 * share. The printing tests hand finished bytes to PdfPrinting with a QPrinter that writes to a
 * file, so no device is needed.
 */
#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "core/services/documents/document_error.h"
#include "core/services/documents/pdf_canvas.h"
#include "core/services/documents/qr_code.h"
#include "pdf_printing.h"
#include "qr_reader.h"
#include "read_pdf.h"

// Lets the test table store a Level and QFETCH read it back; it has to stand before the first use
// of that column.
Q_DECLARE_METATYPE(QrCode::Level)

namespace {
QImage logo() {
    // Twice as wide as it is tall, while the poster gives it a square of 44 by 44.
    QImage image(60, 30, QImage::Format_RGB32);
    image.fill(QColor(234, 88, 12));
    return image;
}

void posterLike(PdfCanvas &canvas, const QString &link) {
    const QRectF area = canvas.content();
    canvas.text(QStringLiteral("RÉSERVATION EN LIGNE"),
                TextStyle{10, true, false, QColor(234, 88, 12), Qt::AlignHCenter, 1.2});
    canvas.text(QStringLiteral("Maquis Chez Tantie Aïcha"), TextStyle{22, true}.withAlign(Qt::AlignHCenter));
    // The image is placed by rectangle at the current y, so the skip that follows has to move past
    // it: 44 for the image and 6 of gap.
    canvas.image(QRectF(area.left(), canvas.y(), 44, 44), logo());
    canvas.skip(50);
    // The white panel is 204 wide and the code 180, both centred, with the code 12 lower. That
    // leaves a light margin of 12 on each side, which scanners need around a QR code.
    canvas.box(QRectF(area.center().x() - 102, canvas.y(), 204, 204), Qt::white, QColor(229, 231, 235), 1,
               16);
    canvas.qr(QRectF(area.center().x() - 90, canvas.y() + 12, 180, 180), QrCode::encode(link));
    // Moves past the panel's 204 and leaves a gap of 8 before the caption.
    canvas.skip(212);
    canvas.text(QStringLiteral("Visez ce code avec l'appareil photo de votre téléphone"),
                TextStyle{10, false, true, QColor(107, 114, 128), Qt::AlignHCenter});
    canvas.rule(QColor(229, 231, 235));
    canvas.text(QStringLiteral("Total : 12 500 FCFA"), TextStyle{13, true});
}

// The line count drives the height of the page, and the numbered lines and the closing sentence
// let a test see whether the end was cut off.
QByteArray receipt(int lines) {
    return buildPdf(PdfPageFormat::receipt80mm(), [lines](PdfCanvas &canvas) {
        canvas.text(QStringLiteral("Ticket de caisse"), TextStyle{12, true}.withAlign(Qt::AlignHCenter));
        for (int i = 1; i <= lines; ++i)
            canvas.text(QStringLiteral("Ligne %1 — Bière 65 cl × 2").arg(i), TextStyle{8});
        canvas.text(QStringLiteral("Merci de votre visite"), TextStyle{8, false, true});
    });
}
} // namespace

class TestDocumentPdf : public QObject {
    Q_OBJECT

  private slots:
    void qrCodesReadBackAsTheirText_data();
    void qrCodesReadBackAsTheirText();
    void qrCodeHasTheStandardLayout();
    void qrCodeRefusesWhatItCannotHold();

    void pdfCarriesTextInTheEmbeddedFont();
    void pdfQrCodeScans();
    void receiptPageIsAsTallAsItsContent();
    void longTablesRunOntoNewPagesWithTheirHeader();

    void printingKeepsEveryPageUnchanged();
    void printingRefusesWhatIsNoPdf();
};

void TestDocumentPdf::qrCodesReadBackAsTheirText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QrCode::Level>("level");
    // The level as the reader reports it from the image, so the test checks what was really drawn
    // and not just what was asked for.
    QTest::addColumn<QString>("levelRead");

    QTest::newRow("booking link") << QStringLiteral("https://zelka.ci/r/AbC123") << QrCode::Level::M
                                  << QStringLiteral("M");
    // Mixes one-, two-, three- and four-byte UTF-8 characters, so a wrong text encoding would show
    // when it is read back.
    QTest::newRow("accents and emoji")
        << QStringLiteral("Bonjour, réservez Café d'Été en ligne 👉 https://zelka.ci/r/x") << QrCode::Level::M
        << QStringLiteral("M");
    QTest::newRow("staff code, highest level")
        << QStringLiteral("PERS_42_7") << QrCode::Level::H << QStringLiteral("H");
    // 16 × 40 = 640 characters, which calls for a much larger symbol than the other rows.
    QTest::newRow("long text, low level")
        << QStringLiteral("0123456789abcdef").repeated(40) << QrCode::Level::L << QStringLiteral("L");
}

void TestDocumentPdf::qrCodesReadBackAsTheirText() {
    QFETCH(QString, text);
    QFETCH(QrCode::Level, level);
    QFETCH(QString, levelRead);
    const QrCode code = QrCode::encode(text, level);
    // Each version adds four modules per side: version 1 is 21 wide and version 40 is 177.
    QCOMPARE(code.size(), 17 + 4 * code.version());
    const ReadQr read = readQr(code.toImage(4));
    QVERIFY(read.found);
    QCOMPARE(read.text, text);
    QCOMPARE(read.level, levelRead);
}

void TestDocumentPdf::qrCodeHasTheStandardLayout() {
    // "PERS_42_7" fits the smallest symbol: 21 × 21.
    const QrCode code = QrCode::encode(QStringLiteral("PERS_42_7"), QrCode::Level::M);
    QCOMPARE(code.size(), 21);
    // The three finder squares: a dark ring, a light ring, a dark 3 × 3 core.
    for (QPoint corner : {QPoint(0, 0), QPoint(14, 0), QPoint(0, 14)}) {
        // A finder is 7 modules wide, so in a symbol of 21 the far ones start at 21 - 7 = 14.
        // Offsets 0 and 6 fall on the dark ring, 1 on the light ring and 3 on the centre.
        QVERIFY(code.isDark(corner.x(), corner.y()));
        QVERIFY(code.isDark(corner.x() + 6, corner.y() + 6));
        QVERIFY(!code.isDark(corner.x() + 1, corner.y() + 1));
        QVERIFY(code.isDark(corner.x() + 3, corner.y() + 3));
    }
    // The dark module beside the lower-left finder and the timing row.
    QVERIFY(code.isDark(8, 13));
    // Row 6 alternates between the two upper finders, which with their light borders take columns
    // 0 to 7 and 13 to 20. In columns 8 to 12 the even ones are dark.
    for (int x = 8; x <= 12; ++x)
        QCOMPARE(code.isDark(x, 6), x % 2 == 0);
    // Coordinates outside the symbol read as light instead of being an error, on either side.
    QVERIFY(!code.isDark(-1, 0) && !code.isDark(21, 0));
}

void TestDocumentPdf::qrCodeRefusesWhatItCannotHold() {
    QVERIFY_THROWS_EXCEPTION(DocumentError, QrCode::encode(QString()));
    // 2 953 bytes is the most a QR code takes (version 40, level L).
    QVERIFY_THROWS_EXCEPTION(DocumentError, QrCode::encode(QString(1500, QChar(u'é')), QrCode::Level::L));
    // The refused text above has only 1500 letters but 3000 bytes, so the limit is on bytes. With
    // one byte per letter, 2953 letters exactly fill the largest version.
    QCOMPARE(QrCode::encode(QString(2953, QChar(u'a')), QrCode::Level::L).version(), 40);
}

void TestDocumentPdf::pdfCarriesTextInTheEmbeddedFont() {
    ReadPdf pdf(buildPdf(
        PdfPageFormat::a5(),
        [](PdfCanvas &canvas) { posterLike(canvas, QStringLiteral("https://zelka.ci/r/AbC123")); },
        QStringLiteral("Affiche")));
    QVERIFY(pdf.ok());
    QCOMPARE(pdf.document.pageCount(), 1);
    // A5 is 148 × 210 mm, which at 72 points to the inch is 419.5 × 595.3 points; the margin of
    // one point allows for rounding.
    const QSizeF a5 = pdf.document.pagePointSize(0);
    QVERIFY2(qAbs(a5.width() - 419.5) < 1 && qAbs(a5.height() - 595.3) < 1,
             qPrintable(QString::number(a5.width())));

    // Spaces left out: a reader guesses them from the gaps, and the
    // letter-spaced title reads "R É S E R V A T I O N".
    const QString text = withoutSpaces(pdf.text(0));
    // Each expected line loses its spaces in the same way as the page text, or the two could not
    // match.
    for (const QString &line :
         {QStringLiteral("RÉSERVATION EN LIGNE"), QStringLiteral("Chez Tantie Aïcha"),
          QStringLiteral("appareil photo de votre téléphone"), QStringLiteral("12 500 FCFA")})
        QVERIFY2(text.contains(withoutSpaces(line)),
                 qPrintable(line + QStringLiteral(" missing from: ") + text));

    // The faces travel inside the file (as TrueType programs), so a viewer
    // without Noto shows the same letters.
    QVERIFY(pdf.bytes.contains("NotoSans-Bold"));
    QVERIFY(pdf.bytes.contains("NotoSans-Italic"));
    QVERIFY(pdf.bytes.contains("/FontFile2"));
    // The names are searched for in the raw bytes, not through the reader. Helvetica is one of the
    // standard fonts a PDF may name without embedding, so finding it would mean some text had
    // fallen back to it.
    QVERIFY(!pdf.bytes.contains("/Helvetica"));
}

void TestDocumentPdf::pdfQrCodeScans() {
    // Holds an accent, a ready-made %20, an ampersand and a fragment: the link must come back
    // letter for letter, with nothing decoded or encoded again.
    const QString link = QStringLiteral("https://zelka.ci/r/Réservation?espace=Salle%20A&x=1#fin");
    ReadPdf pdf(buildPdf(PdfPageFormat::a5(), [&link](PdfCanvas &canvas) { posterLike(canvas, link); }));
    QVERIFY(pdf.ok());
    // Scans the rendered page and not the code object, so the drawing, the margin and the panel
    // behind it are covered too.
    const ReadQr read = readQr(pdf.render(0, 150));
    QVERIFY(read.found);
    QCOMPARE(read.text, link);
}

void TestDocumentPdf::receiptPageIsAsTallAsItsContent() {
    ReadPdf shortOne(receipt(3));
    ReadPdf longOne(receipt(40));
    QVERIFY(shortOne.ok() && longOne.ok());
    // A receipt grows in height instead of breaking onto a second page, even with 40 lines.
    QCOMPARE(shortOne.document.pageCount(), 1);
    QCOMPARE(longOne.document.pageCount(), 1);
    const QSizeF small = shortOne.document.pagePointSize(0);
    const QSizeF tall = longOne.document.pagePointSize(0);
    // 80 mm × 72 / 25.4 is about 226.8 points.
    QVERIFY(qAbs(small.width() - 80 * 72 / 25.4) < 1);
    QCOMPARE(tall.width(), small.width());
    // The long receipt has 37 more lines, so 300 extra points means a little over 8 points for
    // each.
    QVERIFY2(small.height() < 150 && tall.height() > small.height() + 300,
             qPrintable(QStringLiteral("%1 / %2").arg(small.height()).arg(tall.height())));
    // Nothing is cut off at the bottom.
    QVERIFY(longOne.text(0).contains(QStringLiteral("Ligne 40 — Bière 65 cl × 2")));
    QVERIFY(longOne.text(0).contains(QStringLiteral("Merci de votre visite")));
}

void TestDocumentPdf::longTablesRunOntoNewPagesWithTheirHeader() {
    PdfTable table;
    table.columns = {{QStringLiteral("Désignation"), 3},
                     {QStringLiteral("Qté"), 1, Qt::AlignRight},
                     {QStringLiteral("Montant"), 2, Qt::AlignRight}};
    // An A4 page is 842 points tall, which would leave about 7 points for each of 120 rows, so the
    // table has to break.
    for (int i = 1; i <= 120; ++i)
        table.rows.append({QStringLiteral("Location chaises n° %1").arg(i), QString::number(i),
                           QStringLiteral("%1 FCFA").arg(i * 500)});
    // The long row comes last and must wrap, so finding its final words on the last page shows
    // that its end was not lost.
    table.rows.append({QStringLiteral("Une désignation assez longue pour passer sur plusieurs lignes dans sa "
                                      "colonne sans déborder sur la suivante"),
                       QStringLiteral("1"), QStringLiteral("60 500 FCFA")});
    int pages = 0;
    ReadPdf pdf(buildPdf(PdfPageFormat::a4(), [&](PdfCanvas &canvas) {
        canvas.text(QStringLiteral("Facture"), TextStyle{18, true});
        canvas.table(table);
        // Read inside the callback once everything is drawn, because the canvas is only at hand
        // there.
        pages = canvas.pageCount();
    }));
    QVERIFY(pdf.ok());
    QVERIFY(pages > 1);
    QCOMPARE(pdf.document.pageCount(), pages);
    const QString last = pdf.text(pages - 1);
    // Only the header can match: the long row writes the word with a small d, and the search is
    // case-sensitive.
    QVERIFY(last.contains(QStringLiteral("Désignation")));
    QVERIFY(last.contains(QStringLiteral("sans déborder sur la suivante")));
    QVERIFY(pdf.text(0).contains(QStringLiteral("Facture")));
    QVERIFY(!pdf.text(0).contains(QStringLiteral("sans déborder")));
}

void TestDocumentPdf::printingKeepsEveryPageUnchanged() {
    // Two pages of different content, so a dropped or repeated page would show.
    const QByteArray source = buildPdf(PdfPageFormat::a5(), [](PdfCanvas &canvas) {
        posterLike(canvas, QStringLiteral("https://zelka.ci/r/AbC123"));
        canvas.newPage();
        canvas.text(QStringLiteral("Deuxième page"), TextStyle{14});
    });
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    // With PDF output the printer writes to the named file, which can then be reopened and
    // measured.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("imprime.pdf")));
    printer.setPageSize(QPageSize(QPageSize::A4));
    // An empty string means success; otherwise the returned text is the message of the failure.
    QCOMPARE(PdfPrinting::printPages(source, printer), QString());

    QFile printed(printer.outputFileName());
    QVERIFY(printed.open(QIODevice::ReadOnly));
    ReadPdf pdf(printed.readAll());
    QVERIFY(pdf.ok());
    QCOMPARE(pdf.document.pageCount(), 2);
    // The A5 poster fills the A4 sheet chosen in the dialog, still whole:
    // its QR code scans from the paper.
    QVERIFY(qAbs(pdf.document.pagePointSize(0).width() - 595) < 2);
    // Rendered at 100 instead of the 150 used for the A5 poster: going from A5 to A4 enlarges the
    // code about 1.4 times, which makes up for most of the difference.
    const ReadQr read = readQr(pdf.render(0, 100));
    QVERIFY(read.found);
    QCOMPARE(read.text, QStringLiteral("https://zelka.ci/r/AbC123"));
}

void TestDocumentPdf::printingRefusesWhatIsNoPdf() {
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("rien.pdf")));
    // The output is set up as in the test above, so only the bytes are at fault. The refusal comes
    // back as text to show, not as an exception.
    QCOMPARE(PdfPrinting::printPages("<html>pas un pdf</html>", printer),
             QStringLiteral("Le document à imprimer est illisible"));
}

// Drawing text and rendering pages need the fonts of a GUI application, which the guiless main
// would not set up.
QTEST_MAIN(TestDocumentPdf)
#include "tst_document_pdf.moc"
