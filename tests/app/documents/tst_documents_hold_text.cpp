/*
 * Builds the app's PDF documents from ordinary and very long texts and reads the files back with a
 * PDF reader and a QR decoder. Most tests are driven by data: a row carries a function that builds
 * a document, kept unrun until the test calls it, together with what its pages must show. One
 * group checks codes, white margins, page marks and the presence of each text; another tries many
 * sizes of one text and checks where the pages break. The rest look at the fonts embedded, at
 * emoji and at line ends. Texts are mostly compared with their spaces removed, since line breaks
 * and spacing depend on the layout.
 */
#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>
#include <QTest>

#include "core/services/documents/document_error.h"
#include "core/services/documents/document_text.h"
#include "core/services/documents/pdf_canvas.h"
#include "core/services/documents/qr_code.h"
#include "core/services/reservation_documents/reservation_pdf_generator.h"
#include "core/theme/formats.h"
#include "features/booking_link/data/booking_poster.h"
#include "features/commande_table/data/menu_qr_poster.h"
#include "features/devis/data/devis_pdf_generator.h"
#include "features/documents/data/zelka_document.h"
#include "features/pos/data/pos_recu.h"
#include "features/pos/data/pos_restaurant.h"
#include "features/reservations/data/badge_pdf_generator.h"
#include "features/reservations/data/event_day_tabs.h"
#include "qr_reader.h"
#include "read_pdf.h"

// Every document built from the longest texts the forms and the back end
// accept, and from ordinary ones, read back as people get it: each page
// printed at 150 dpi, every QR code read by a phone's decoder with the
// white margin around it, every text on its page and none of it lost.
using Build = std::function<QByteArray()>;
Q_DECLARE_METATYPE(Build)
// A document built around one text of the sizes tried.
using BuildAround = std::function<QByteArray(const QString &)>;
Q_DECLARE_METATYPE(BuildAround)

namespace {
// A text of `length` characters made of real words, as a long name is.
QString words(const QString &start, int length) {
    // The words are taken in turn, so the same start and length give the same text each time. A
    // data function can thus call words() again with the same arguments to state what it expects
    // on the page.
    static const QStringList pool = {
        QStringLiteral("Espace"),   QStringLiteral("événementiel"), QStringLiteral("des"),
        QStringLiteral("Jardins"),  QStringLiteral("de"),           QStringLiteral("la"),
        QStringLiteral("Lagune"),   QStringLiteral("Ébrié"),        QStringLiteral("Cocody"),
        QStringLiteral("Riviéra"),  QStringLiteral("Palmeraie"),    QStringLiteral("Salle"),
        QStringLiteral("Prestige"), QStringLiteral("Tantie"),       QStringLiteral("Aïcha")};
    QString text = start;
    for (int i = 0; text.size() < length; ++i)
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + pool[i % pool.size()];
    // The cut may fall inside a word: words(QString(), 10) gives "Espace évé". When it falls just
    // after a space, trimming makes the text one shorter: words("VIP", 4) gives "VIP". The length
    // asked for is thus an upper bound.
    text.truncate(length);
    return text.trimmed();
}

QByteArray png(const QImage &image) {
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    return bytes;
}

QImage logo() {
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(QColor(20, 90, 200));
    return image;
}

QByteArray photo() {
    QImage image(600, 380, QImage::Format_RGB32);
    image.fill(QColor(210, 200, 180));
    QPainter(&image).fillRect(40, 40, 160, 200, QColor(90, 70, 60));
    return png(image);
}

// Three joined strokes on a transparent ground, in a format with an alpha channel, so that the
// image brings no background of its own onto the page.
QByteArray signature() {
    QImage image(360, 120, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 4));
    painter.drawLine(20, 90, 120, 20);
    painter.drawLine(120, 20, 200, 100);
    painter.drawLine(200, 100, 330, 30);
    return png(image);
}

const QString kBookingUrl = QStringLiteral("https://zelka.ci/r/Kp7XmQ2vRtZ9");
const QString kMenuUrl = QStringLiteral("https://menu.zelka.ci/m/3f9a1c0e-7b2d-4e8a-9c51-aa20d4e6b7f3");
const QString kTableUrl = QStringLiteral("https://menu.zelka.ci/t/8d41c2a9b7e54f30a1c6d2e9f0b3a7c5");
const QString kVerifyUrl = QStringLiteral("https://zelka.ci/verifier/K7QX-M2PA-9RTB-WZ4C");

struct Case {
    Build build;
    // Every QR code the document prints, counted with its repeats. The test compares sorted lists,
    // so a code printed on each of five pages must be listed five times, and an unexpected extra
    // code fails as a missing one does.
    QStringList codes;
    // Each is looked for in the text of all pages joined together without spaces, so it may wrap
    // over lines or run from one page to the next.
    QStringList texts;
    // Every page of a document of several says "Page n/N", and this
    // reference when there is one.
    bool numbered = false;
    QString reference;
    // Texts that stay on one page together (a box never split).
    QStringList together;
    // Texts that must not be printed.
    QStringList absent;
    // Texts at the foot of every page (a waiver's verification block).
    QStringList everyPage;
    // Text stays this far inside the page (a poster's frame).
    double inset = 0;
    // Texts of the first page from top to bottom, each in another block:
    // each starts a clear gap below the end of the one before.
    QStringList stacked;
    int pages = 0; // 0: any
};

// ---- Reading the pages back.

struct FoundQr {
    // A code as found on a page image: `symbol` is its box in pixels and `modules` the number of
    // cells along one side. Together they give the width of a cell, from which the white margin is
    // measured.
    QString text;
    QRect symbol;
    int modules = 0;
};

QrCode::Level levelOf(const QString &read) {
    if (read == u"L")
        return QrCode::Level::L;
    if (read == u"Q")
        return QrCode::Level::Q;
    if (read == u"H")
        return QrCode::Level::H;
    return QrCode::Level::M;
}

// Every code of the page. A decoder looking for many codes at once misses
// some on a full sheet, which a phone aimed at one never does: the codes
// found are painted over and the page read again, until nothing is new.
QList<FoundQr> readCodes(const QImage &page) {
    // A copy of its own, because the codes found are painted over in it. The page image passed in
    // stays as printed for darkInQuietZone().
    QImage gray = page.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    // At most 32 codes a round and eight rounds bound the search at 256 codes a page. The loop
    // usually ends sooner, at the first round that finds nothing new.
    hints.setMaxNumberOfSymbols(32);
    QList<FoundQr> found;
    for (int round = 0; round < 8; ++round) {
        // The view does not copy the pixels but looks into `gray`, so it is made anew each round,
        // after the painting. The line length is passed because QImage pads its rows to a multiple
        // of four bytes, which can be more than the width.
        const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                    int(gray.bytesPerLine()));
        qsizetype before = found.size();
        for (const ZXing::Result &result : ZXing::ReadBarcodes(view, hints)) {
            if (!result.isValid())
                continue;
            FoundQr qr;
            qr.text = QString::fromStdString(result.text());
            QPolygon corners;
            for (const ZXing::PointI &p : result.position())
                corners << QPoint(p.x, p.y);
            qr.symbol = corners.boundingRect();
            // The number of cells is worked out by encoding the text read once more at the level
            // the decoder reported. This gives the printed size only if the document drew the code
            // with the same encoder and the same level.
            qr.modules = QrCode::encode(qr.text, levelOf(QString::fromStdString(result.ecLevel()))).size();
            found.append(qr);
        }
        if (found.size() == before)
            break;
        // Only the codes of this round are painted, from index `before` on; the earlier ones are
        // white already.
        QPainter painter(&gray);
        for (qsizetype i = before; i < found.size(); ++i)
            painter.fillRect(found[i].symbol, Qt::white);
    }
    return found;
}

// The dark pixels in the white margin of four modules around the symbol
// (its own edge pixel aside, which smoothing greys).
int darkInQuietZone(const QImage &page, const FoundQr &qr) {
    const QImage gray = page.convertToFormat(QImage::Format_Grayscale8);
    // For a symbol 145 pixels wide with 29 cells a cell is 5 pixels and the band 20. With the
    // rectangles below, the pixels from the 3rd to the 19th outside the symbol are then looked at.
    // Stopping one pixel short of the four cells keeps rounding from reaching into whatever stands
    // right after the margin.
    const double module = double(qr.symbol.width()) / qr.modules;
    const int band = int(4 * module);
    const QRect outer = qr.symbol.adjusted(-band + 1, -band + 1, band - 1, band - 1);
    const QRect inner = qr.symbol.adjusted(-2, -2, 2, 2);
    int dark = 0;
    for (int y = outer.top(); y <= outer.bottom(); ++y)
        for (int x = outer.left(); x <= outer.right(); ++x) {
            if (inner.contains(x, y))
                continue;
            // Off the paper counts as dark: nothing prints there.
            if (!gray.rect().contains(x, y) || qGray(gray.pixel(x, y)) < 160)
                ++dark;
        }
    return dark;
}

QString oneLine(QString text) {
    // Non-breaking and narrow non-breaking spaces become plain ones, one character for one, so a
    // position in the result is also a position in the text given. boundsOf() relies on that. Line
    // breaks are left as they are.
    text.replace(QChar(0x00A0), u' ');
    text.replace(QChar(0x202F), u' ');
    return text;
}

// Where the first `text` of the page is printed; empty when it is not.
QRectF boundsOf(QPdfDocument &document, int page, const QString &text) {
    // The position is found in the text with plain spaces and used on the page's own text, which
    // works because oneLine() keeps the length. Line breaks are not evened out, so a text that
    // wraps is not found: pass a piece that stays on one line.
    const int at = int(oneLine(document.getAllText(page).text()).indexOf(text));
    if (at < 0)
        return {};
    return document.getSelectionAtIndex(page, at, int(text.size())).boundingRectangle();
}

// The least space between two blocks of a poster, glyph to glyph.
constexpr double kBlockGap = 8;

// ---- The documents.

DocumentData waiver(const QString &name, const QString &texte, bool photos) {
    DocumentData d;
    d.type = DocType::decharge;
    d.numero = QStringLiteral("DEC-250114-1530");
    d.date = QDateTime(QDate(2025, 1, 14), QTime(15, 30));
    d.lieu = QStringLiteral("Abidjan");
    d.nom = name;
    d.telephone = QStringLiteral("+225 07 08 09 10 11");
    d.montant = 150000;
    d.objet = QStringLiteral("Restitution de la salle après le mariage");
    d.responsable = QStringLiteral("Kouassi Yao");
    d.numeroPiece = QStringLiteral("CI0012345678");
    // An empty `texte` leaves the field unset and not set to an empty text. The rows that need the
    // wording of the template rely on this and take what they expect from
    // ZelkaDocumentPdf::corps().
    if (!texte.isEmpty())
        d.texte = texte;
    d.signatureClient = signature();
    d.signatureResponsable = signature();
    if (photos) {
        d.pieceRecto = photo();
        d.pieceVerso = photo();
    }
    d.code = QStringLiteral("K7QX-M2PA-9RTB-WZ4C");
    d.url = kVerifyUrl;
    return d;
}

QVariantMap reservation(const QString &client, const QString &space, const QString &address,
                        const QString &event) {
    // The same map feeds the contract and the invoice. Their page marks differ, though: the
    // contract is looked up under "VUZ-2025-0042" as written here, the invoice under
    // "FAC-2025-0042". Change the number here and the references in invoiceParts() and
    // contractParts() must follow.
    return {{"reference", "VUZ-2025-0042"},
            {"client", QVariantMap{{"nom", client},
                                   {"telephone", "+225 07 08 09 10 11"},
                                   {"email", "aicha.kone@exemple.ci"}}},
            {"espace",
             QVariantMap{{"nom", space}, {"adresse", address}, {"commune", "Cocody"}, {"capaciteMax", 300}}},
            {"typeEvenement", "mariage"},
            {"nomEvenement", event},
            {"dateDebut", "2025-03-14T18:00:00Z"},
            {"dateFin", "2025-03-15T02:00:00Z"},
            {"nbInvites", 250},
            {"montantTotal", 1500000},
            {"acompteVerse", 450000},
            {"cautionVersee", 100000}};
}

// The index makes each badge's code its own: 7 gives a code ending in "0007", padded to four
// digits. Without that, a sheet that printed one code twice and left another out could not be told
// apart. Every third badge is a VIP one.
QVariantMap badge(const QString &name, const QString &table, int i) {
    return {{"nomInvite", name},
            {"typeBadge", i % 3 == 0 ? "VIP" : "STANDARD"},
            {"tableAssignee", table},
            {"codeQr", QStringLiteral("BDG-7F3K9Q-%1").arg(i, 4, 10, QLatin1Char('0'))}};
}

// Each line is the designation with its number after it, at a quantity of 2 and a price of 25 000,
// which makes 50 000. quoteParts() takes the string "2 25 000 FCFA 50 000 FCFA" out of the pages,
// so these figures and that string have to change together.
Devis quote(const QString &client, const QString &designation, int lines, const QString &conditions) {
    Devis d = Devis::nouveau(QDateTime(QDate(2025, 1, 14), QTime(10, 0)));
    d.reference = QStringLiteral("DEV-20250114-482");
    d.clientNom = client;
    d.clientTel = QStringLiteral("+225 07 08 09 10 11");
    d.clientEmail = QStringLiteral("aicha.kone@exemple.ci");
    d.espaceNom = QStringLiteral("Salle Prestige");
    d.nomEvenement = QStringLiteral("Mariage Koné");
    d.dateDebut = QDateTime(QDate(2025, 3, 14), QTime(18, 0));
    for (int i = 1; i <= lines; ++i)
        d.lignes.append({designation + QStringLiteral(" n° %1").arg(i), 2, 25000});
    d.conditions = conditions;
    return d;
}

QStringList repeated(const QString &text, int times) {
    QStringList out;
    for (int i = 0; i < times; ++i)
        out.append(text);
    return out;
}

// ---- What a page is never left with.

// How a document that runs over pages keeps its parts together.
struct Parts {
    // The reference its page marks carry, beside "Page 2/3".
    QString reference;
    // Texts that make no page on their own: the band at the top, the
    // closing line at the foot.
    QStringList furniture;
    // Texts never the last of their page: a heading stays with what it
    // heads, a table's header with its first rows.
    QStringList headings;
    // Texts each page repeats (a foot, a table's header), which a text
    // running over pages reads without.
    QStringList repeated;
    // Texts the document holds whole, across its pages.
    QStringList texts;
    // How many times the text tried is printed whole (a tenant's name in
    // its box and under the signature line).
    int times = 1;
};

// A page's text as read, without spacing and without its page marks.
QString pageText(ReadPdf &pdf, int page, const QString &reference) {
    // The spaces go first, so the mark "Page 2/3" is removed as "Page2/3". A document of one page
    // carries no mark and is left alone. The reference is removed just as given, so it must
    // contain no space itself.
    QString text = withoutSpaces(pdf.text(page));
    if (pdf.pages() > 1)
        text.remove(QStringLiteral("Page%1/%2").arg(page + 1).arg(pdf.pages()));
    if (!reference.isEmpty())
        text.remove(reference);
    return text;
}

// What is wrong with the document's pages; empty when nothing is.
QString partsApart(ReadPdf &pdf, const Parts &parts, const QString &tried = {}) {
    // Returns the first fault met: for each page text off the paper, then a page with nothing of
    // its own, then a page ending on a heading; after the pages, a text lost or printed whole too
    // few times. An unreadable file is a fault too.
    if (!pdf.ok())
        return QStringLiteral("unreadable");
    QString all;
    for (int page = 0; page < pdf.pages(); ++page) {
        // Nothing drawn beyond the page's edges, where no reader shows it.
        const QRectF paper =
            QRectF(QPointF(), pdf.document.pagePointSize(page)).adjusted(-0.5, -0.5, 0.5, 0.5);
        for (const QPolygonF &bounds : pdf.document.getAllText(page).bounds())
            if (!paper.contains(bounds.boundingRect()))
                return QStringLiteral("page %1 of %2: text at %3,%4 off the page")
                    .arg(page + 1)
                    .arg(pdf.pages())
                    .arg(bounds.boundingRect().x())
                    .arg(bounds.boundingRect().y());
        const QString text = pageText(pdf, page, parts.reference);
        // The longest first: a closing line may hold the band's words.
        QStringList furniture = parts.furniture;
        std::sort(furniture.begin(), furniture.end(),
                  [](const QString &a, const QString &b) { return a.size() > b.size(); });
        // `rest` is the page without its band and closing line and serves the two checks below.
        // `text` keeps them, because `parts.texts` may ask for the closing line itself. Removing
        // the longest first matters where that line contains the band's words: taken out first,
        // they would leave a tail of the line that counts as content.
        QString rest = text;
        for (const QString &shown : furniture)
            rest.remove(withoutSpaces(shown));
        // This catches a page with only a band or a closing line, and a wholly blank page as well,
        // since its text is empty from the start.
        if (rest.isEmpty())
            return QStringLiteral("page %1 of %2 holds only \"%3\"").arg(page + 1).arg(pdf.pages()).arg(text);
        // The end of `rest` is looked at and not the end of the page's text: with the closing line
        // still there, a heading stranded right above it would go unnoticed.
        for (const QString &heading : parts.headings)
            if (rest.endsWith(withoutSpaces(heading)))
                return QStringLiteral("page %1 of %2 ends with \"%3\"")
                    .arg(page + 1)
                    .arg(pdf.pages())
                    .arg(heading);
        // What every page repeats aside, the pages read as one text.
        QString read = text;
        // A table's header printed again at the top of a page would stand in the middle of a text
        // that runs on from the page before. Taking it out of each page lets the two halves join
        // in `all`.
        for (const QString &shown : parts.repeated)
            read.remove(withoutSpaces(shown));
        all += read;
    }
    for (const QString &text : parts.texts)
        if (!all.contains(withoutSpaces(DocumentText::printable(text))))
            return QStringLiteral("lost: ") + text.left(60);
    if (!tried.isEmpty()) {
        // Counts the unbroken copies across the joined pages. For a contract two are needed, one
        // in the tenant's box and one under the signature line, so a name cut short in only one of
        // the two places is still caught.
        const qsizetype whole = all.count(withoutSpaces(DocumentText::printable(tried)));
        if (whole < parts.times)
            return QStringLiteral("printed whole %1 times of %2").arg(whole).arg(parts.times);
    }
    return {};
}

// A client's name of `count` short lines, as a block pasted from a card.
QString lines(int count) {
    // Numbering the lines makes each one different, so a line lost or moved at a page break shows:
    // lines(2) gives two lines ending in 1 and 2.
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out.append(QStringLiteral("Aïcha Koné %1").arg(i));
    return out.join(u'\n');
}
// The faces a PDF embeds, by their PostScript names.
QStringList embeddedFaces(const QByteArray &pdf) {
    // A subset font is named with six capitals and a plus sign in front, as in
    // "/ABCDEF+NotoSans-Bold"; the second group drops that tag and keeps "NotoSans-Bold". Latin-1
    // maps every byte to one character, so the file's binary parts do no harm to the search. The
    // font names must stand uncompressed in the file to be found.
    const QRegularExpression font(QStringLiteral("/BaseFont\\s*/([A-Z]{6}\\+)?([^\\s/>]+)"));
    QStringList faces;
    for (const QRegularExpressionMatch &match : font.globalMatch(QString::fromLatin1(pdf)))
        faces.append(match.captured(2));
    faces.removeDuplicates();
    return faces;
}

// One row of pagesKeepTheirPartsTogether(): a document is built for each of `texts`, and each is
// held against the same `parts`.
struct Sizes {
    BuildAround build;
    QStringList texts;
    Parts parts;
};

Parts invoiceParts() {
    // The table's header stands in two lists for two reasons: as a heading it must not be the last
    // thing on a page, and as a repeated text it is taken out before the pages are joined. The
    // closing line is also in two: it makes no page on its own, yet has to be printed somewhere.
    Parts parts;
    parts.reference = QStringLiteral("FAC-2025-0042");
    parts.furniture = {QStringLiteral("ZELKA VOVAD"), QStringLiteral("Gestion d'espaces événementiels"),
                       QStringLiteral("Merci pour votre confiance !"),
                       QStringLiteral("ZELKA VOVAD — Gestion d'espaces événementiels en Côte d'Ivoire")};
    parts.headings = {QStringLiteral("DÉSIGNATION MONTANT"), QStringLiteral("FACTURER À"),
                      QStringLiteral("MODES DE PAIEMENT ACCEPTÉS")};
    parts.repeated = {QStringLiteral("DÉSIGNATION MONTANT")};
    parts.texts = {QStringLiteral("NET À PAYER"), QStringLiteral("Paiement en liquide ou virement bancaire"),
                   QStringLiteral("Merci pour votre confiance !")};
    return parts;
}

QByteArray invoiceFor(const QString &client) {
    return ReservationPdfGenerator::generateFacture(reservation(client, QStringLiteral("Salle Prestige"),
                                                                QStringLiteral("Rue des Jardins"),
                                                                QStringLiteral("Mariage Koné")));
}

// `to` is included only when the steps land on it: from 530 to 640 by 30 gives 530, 560, 590 and
// 620, while 4460 to 6000 by 385 ends on 6000 exactly.
QStringList ofCharacters(int from, int to, int step = 1) {
    QStringList out;
    for (int n = from; n <= to; n += step)
        out.append(words(QStringLiteral("Aïcha"), n));
    return out;
}

QStringList ofLines(int from, int to, int step = 1) {
    QStringList out;
    for (int n = from; n <= to; n += step)
        out.append(lines(n));
    return out;
}

// Names the size that failed without printing the text, which may run to thousands of characters.
// A text without a line break counts as one line.
QString sizeOf(const QString &text) {
    return QStringLiteral("%1 characters, %2 lines").arg(text.size()).arg(text.count(u'\n') + 1);
}

Parts contractParts() {
    Parts parts;
    // Contract pages carry the reservation's own reference. Because pageText() removes it wherever
    // it stands, the title block is left with only the words "Référence :", which is why these are
    // listed below as furniture by themselves.
    parts.reference = QStringLiteral("VUZ-2025-0042");
    // The band and the title: a page of these alone says nothing.
    parts.furniture = {QStringLiteral("ZELKA VOVAD"), QStringLiteral("Gestion d'espaces événementiels"),
                       QStringLiteral("CONTRAT DE LOCATION D'ESPACE ÉVÉNEMENTIEL"),
                       QStringLiteral("Référence :"),
                       QStringLiteral("Fait à Abidjan le ") +
                           Formats::formatDate(QDateTime::currentDateTime(), QStringLiteral("dd MMMM yyyy"))};
    parts.headings = {QStringLiteral("LOCATAIRE"),
                      QStringLiteral("BAILLEUR"),
                      QStringLiteral("ARTICLE 1 – PARTIES CONTRACTANTES"),
                      QStringLiteral("ARTICLE 2 – ESPACE LOUÉ"),
                      QStringLiteral("ARTICLE 3 – ÉVÉNEMENT"),
                      QStringLiteral("ARTICLE 4 – CONDITIONS FINANCIÈRES"),
                      QStringLiteral("ARTICLE 5 – CONDITIONS GÉNÉRALES")};
    parts.texts = {QStringLiteral("lors de l'événement."), QStringLiteral("Signature du Locataire")};
    // Both the box and the line under the signature must show the whole name; the other documents
    // keep the default of one copy.
    parts.times = 2;
    return parts;
}

QByteArray contractFor(const QString &client) {
    return ReservationPdfGenerator::generateContrat(reservation(client, QStringLiteral("Salle Prestige"),
                                                                QStringLiteral("Rue des Jardins"),
                                                                QStringLiteral("Mariage Koné")),
                                                    QStringLiteral("Kouassi Yao"), signature());
}

Parts quoteParts() {
    Parts parts;
    parts.reference = QStringLiteral("DEV-20250114-482");
    parts.furniture = {QStringLiteral("ZELKA VOVAD"), QStringLiteral("Gestion d'espaces événementiels"),
                       QStringLiteral("Merci de votre confiance — ZELKA VOVAD")};
    // The header is used twice, as a heading that may not end a page and among the repeated texts.
    // It has to match the page's column titles in reading order, spacing aside.
    const QString header = QStringLiteral("Désignation Qté Prix unit. Total");
    parts.headings = {QStringLiteral("DÉTAIL DE LA PRESTATION"), header, QStringLiteral("CONDITIONS")};
    // A designation cut between pages has its figures after its first part.
    parts.repeated = {header, QStringLiteral("2 25 000 FCFA 50 000 FCFA")};
    parts.texts = {QStringLiteral("Solde à régler"),
                   QStringLiteral("Merci de votre confiance — ZELKA VOVAD")};
    return parts;
}

// Three short lines keep the table the same, so only the conditions decide where the pages break.
// quoteWithDesignations() does the reverse: no conditions, and two lines whose designation grows.
QByteArray quoteWithConditions(const QString &conditions) {
    return DevisPdfGenerator::generateDevis(
        quote(QStringLiteral("Aïcha Koné"), QStringLiteral("Location"), 3, conditions),
        QStringLiteral("Kouassi Yao"));
}

QByteArray quoteWithDesignations(const QString &designation) {
    return DevisPdfGenerator::generateDevis(quote(QStringLiteral("Aïcha Koné"), designation, 2, QString()),
                                            QStringLiteral("Kouassi Yao"));
}

// The document layer's own table, under a text.
QByteArray tableUnder(const QString &text) {
    // Built with the canvas directly and not through one of the app's documents, so a fault found
    // here lies in the layer that the others share.
    PdfTable table;
    table.columns = {{QStringLiteral("Désignation"), 3},
                     {QStringLiteral("Qté"), 1, Qt::AlignRight},
                     {QStringLiteral("Montant"), 2, Qt::AlignRight}};
    for (int i = 1; i <= 3; ++i)
        table.rows.append({QStringLiteral("Location chaises n° %1").arg(i), QString::number(i),
                           QStringLiteral("%1 FCFA").arg(i * 500)});
    // The text goes first and pushes the table down as it grows, so a different part of the table
    // meets the foot of the page at each size. The two lambdas' captures by reference hold because
    // buildPdf() returns the bytes before this function ends.
    return buildPdf(
        PdfPageFormat::a4(),
        [&](PdfCanvas &canvas) {
            canvas.text(text, TextStyle{10});
            canvas.table(table);
        },
        QString(), pageNumbers());
}

Parts tableParts() {
    Parts parts;
    parts.headings = {QStringLiteral("Désignation Qté Montant")};
    parts.repeated = parts.headings;
    parts.texts = {QStringLiteral("Location chaises n° 1"), QStringLiteral("Location chaises n° 3")};
    return parts;
}

QStringList ofLines(const QList<std::pair<int, int>> &ranges) {
    // Joins separate stretches into one list: {{22, 25}, {74, 77}} gives eight texts, of 22 to 25
    // and of 74 to 77 lines. A single size is written as a range with equal ends.
    QStringList out;
    for (const auto &[from, to] : ranges)
        out += ofLines(from, to);
    return out;
}
} // namespace
// Placed after the unnamed namespace because the macro specialises a Qt template, which can only
// be done at global scope.
Q_DECLARE_METATYPE(Sizes)

class TestDocumentsHoldText : public QObject {
    Q_OBJECT

  private slots:
    void everyCodeScansAndEveryTextShows_data();
    void everyCodeScansAndEveryTextShows();
    void invoicePaymentBoxStaysWhole();
    void emojiLeaveNoGap();
    void numbersAndClosingQuotesStayOnTheirLine();
    void chineseAndKoreanPrintAsText_data();
    void chineseAndKoreanPrintAsText();
    void everyDocumentLeavesEmojiOut_data() { chineseAndKoreanPrintAsText_data(); }
    void everyDocumentLeavesEmojiOut();
    void pagesKeepTheirPartsTogether_data();
    void pagesKeepTheirPartsTogether();
};

void TestDocumentsHoldText::everyCodeScansAndEveryTextShows_data() {
    QTest::addColumn<Case>("doc");

    // Booking-link poster: the back end takes a space's name up to 200
    // characters; the sheet takes a title and a phone up to its own limits.
    const QString name200 = words(QString(), 200);
    // Makes a row for the poster. The inner function captures by value: it runs only in the test
    // itself, when this lambda's arguments and the data function's locals are long gone. The other
    // rows' builders do the same for the same reason.
    const auto booking = [](const QString &name, const QString &phone, const QString &title,
                            const QImage &logo) {
        Case c;
        c.build = [=] { return drawBookingQrPoster({name, phone, title, kBookingUrl}, logo); };
        c.codes = {kBookingUrl};
        c.texts = {name,
                   QStringLiteral("Scannez & Réservez"),
                   QStringLiteral("Sans internet ? Appelez le ") + phone,
                   QStringLiteral("exigez votre confirmation."),
                   QStringLiteral("Propulsé par Zelka Ridad"),
                   BookingShare::posterHeading(title)};
        c.inset = 18;
        c.pages = 1;
        // Short openings of the lines and not whole sentences, because boundsOf() finds only what
        // stands on one line. The order is that of the page from top to bottom; a new block has to
        // be put in at its place.
        c.stacked = {QStringLiteral("Scannez & Réservez"), QStringLiteral("Visez ce code"),
                     QStringLiteral("Sans internet"), QStringLiteral("Les réservations se font")};
        return c;
    };
    QTest::newRow("booking poster") << booking(QStringLiteral("Maquis Chez Tantie Aïcha"),
                                               QStringLiteral("07 08 09 10 11"),
                                               QStringLiteral("Réservation en ligne"), QImage());
    QTest::newRow("booking poster, 100-character name")
        << booking(words(QString(), 100), QStringLiteral("07 08 09 10 11"),
                   QStringLiteral("Réservation en ligne"), QImage());
    // The phone is one digit repeated up to the limit, so it offers no space at which a line could
    // break, while the name and title are made of words that can wrap.
    QTest::newRow("booking poster, longest texts")
        << booking(name200, QString(BookingShare::kLongestPhone, u'7'),
                   words(QStringLiteral("Soirée"), BookingShare::kLongestTitle), QImage());
    QTest::newRow("booking poster, longest texts, logo")
        << booking(name200, QString(BookingShare::kLongestPhone, u'7'),
                   words(QStringLiteral("Soirée"), BookingShare::kLongestTitle), logo());

    // Menu and table posters.
    const auto menu = [](const QString &name, std::optional<QString> table, const QImage &logo) {
        // The table label decides several things together: which address the code holds, which
        // closing phrase is expected and which piece of it is measured. Without a label the poster
        // is the one for the whole menu.
        Case c;
        const QString url = table ? kTableUrl : kMenuUrl;
        c.build = [=] {
            MenuPosterContent content;
            content.espaceNom = name;
            content.url = url;
            content.tableLabel = table;
            return drawMenuQrPoster(content, logo);
        };
        c.codes = {url};
        c.texts = {name, QStringLiteral("Scannez & Commandez"), QStringLiteral("On vous sert"),
                   MenuPoster::phraseFin(table), QStringLiteral("Propulsé par Zelka Ridad")};
        if (table)
            c.texts.append(*table);
        c.inset = 18;
        c.pages = 1;
        c.stacked = {QStringLiteral("Scannez & Commandez"), QStringLiteral("vos plats & boissons"),
                     table ? QStringLiteral("Votre commande arrive") : QStringLiteral("votre table ou"),
                     QStringLiteral("Propulsé par Zelka Ridad")};
        // Put in front, since the label is expected above "Scannez & Commandez", with the same
        // clear gap below it as between the other blocks.
        if (table)
            c.stacked.prepend(*table);
        return c;
    };
    QTest::newRow("menu poster") << menu(QStringLiteral("Le Maquis du Plateau"), std::nullopt, QImage());
    QTest::newRow("table poster, 38 characters")
        << menu(words(QString(), 38), QStringLiteral("Table 12"), QImage());
    QTest::newRow("menu poster, longest name") << menu(name200, std::nullopt, QImage());
    QTest::newRow("table poster, longest name, logo") << menu(name200, QStringLiteral("Table 12"), logo());
    {
        Case c;
        QVariantList tables;
        for (int i = 1; i <= 14; ++i) {
            // The number added at the end makes each address different, so the comparison of codes
            // shows a table left out or a code printed twice.
            const QString url = kTableUrl + QString::number(i);
            tables.append(QVariantMap{{"numero", i}, {"menuUrl", url}});
            c.codes.append(url);
        }
        c.build = [=] { return drawMenuTablesQrSheet(name200, tables); };
        c.texts = {name200, QStringLiteral("Table 14")};
        QTest::newRow("sheet of table codes, longest name") << c;
    }
    {
        Case c;
        QVariantList tables;
        for (int i = 1; i <= 40; ++i) {
            const QString url = kTableUrl + QString::number(i);
            tables.append(QVariantMap{{"numero", i}, {"menuUrl", url}});
            c.codes.append(url);
        }
        c.build = [=] { return drawMenuTablesQrSheet(name200, tables); };
        c.texts = {name200, QStringLiteral("Table 40")};
        c.numbered = true;
        // The exact count also fails when the layout starts to fit fewer codes on a page, even if
        // each code can still be read.
        c.pages = 3;
        QTest::newRow("sheet of 40 table codes") << c;
    }
    {
        Case c;
        QList<TableResto> tables;
        for (int i = 1; i <= 12; ++i) {
            TableResto table;
            table.numero = i;
            tables.append(table);
            c.codes.append(PlanTables::codeQr(i));
        }
        c.build = [=] { return PlanTables::feuilleQrPdf(tables); };
        c.texts = {QStringLiteral("Table 12")};
        QTest::newRow("sheet of restaurant tables") << c;
    }
    {
        Case c;
        QList<TableResto> tables;
        for (int i = 1; i <= 60; ++i) {
            TableResto table;
            table.numero = i;
            tables.append(table);
            c.codes.append(PlanTables::codeQr(i));
        }
        c.build = [=] { return PlanTables::feuilleQrPdf(tables); };
        c.texts = {QStringLiteral("Table 60")};
        c.numbered = true;
        c.pages = 4;
        QTest::newRow("sheet of 60 restaurant tables") << c;
    }

    // Guest badges: names up to 120 characters and tables up to 40 (the
    // back end's), an event and a space named up to 200.
    const QVariantMap event{{"nomEvenement", words(QStringLiteral("Mariage"), 200)},
                            {"espace", QVariantMap{{"nom", name200}}},
                            {"dateDebut", "2025-03-14T18:00:00Z"}};
    {
        Case c;
        QVariantList badges;
        // Seven badges at six to a page is the smallest list that needs a second page, so the page
        // marks are tested along with the longest texts.
        for (int i = 1; i <= 7; ++i) {
            const QVariantMap one =
                badge(words(QStringLiteral("Aïcha"), 120), words(QStringLiteral("VIP"), 40), i);
            badges.append(one);
            c.codes.append(one.value("codeQr").toString());
        }
        c.build = [=] { return BadgePdfGenerator::generateAll(badges, event); };
        c.texts = {words(QStringLiteral("Aïcha"), 120), QStringLiteral("Présentez ce badge à l'entrée")};
        c.pages = 2;
        c.numbered = true;
        QTest::newRow("badges six to a page, longest texts") << c;
    }
    {
        Case c;
        const QVariantMap one =
            badge(words(QStringLiteral("Aïcha"), 120), words(QStringLiteral("VIP"), 40), 1);
        c.build = [=] { return BadgePdfGenerator::generateSingle(one, event); };
        c.codes = {one.value("codeQr").toString()};
        c.texts = {words(QStringLiteral("Aïcha"), 120), QStringLiteral("Présentez ce badge à l'entrée")};
        c.pages = 1;
        QTest::newRow("one badge, longest texts") << c;
    }
    {
        Case c;
        QVariantList badges;
        for (int i = 1; i <= 6; ++i) {
            const QVariantMap one = badge(QStringLiteral("Aïcha Koné"), QStringLiteral("3"), i);
            badges.append(one);
            c.codes.append(one.value("codeQr").toString());
        }
        const QVariantMap usual{{"nomEvenement", "Mariage Koné"},
                                {"espace", QVariantMap{{"nom", "Salle Prestige"}}},
                                {"dateDebut", "2025-03-14T18:00:00Z"}};
        c.build = [=] { return BadgePdfGenerator::generateAll(badges, usual); };
        c.texts = {QStringLiteral("Aïcha Koné"), QStringLiteral("Salle Prestige"), QStringLiteral("Table 3")};
        c.pages = 1;
        QTest::newRow("badges six to a page") << c;
    }
    {
        // A wedding's guest list: 60 badges, tables named or numbered.
        Case c;
        QVariantList badges;
        // Names run from 41 to 100 characters over the 60 guests. Every fifth sits at a table with
        // a name, the others at one numbered from 1 to 12: guest 11 gets table 12, which the
        // expected "Table 12" needs. At six to a page they fill ten pages.
        for (int i = 1; i <= 60; ++i) {
            const QVariantMap one =
                badge(words(QStringLiteral("Aïcha"), 40 + i % 80),
                      i % 5 == 0 ? QStringLiteral("Table d'honneur") : QString::number(i % 12 + 1), i);
            badges.append(one);
            c.codes.append(one.value("codeQr").toString());
        }
        const QVariantMap gala{{"nomEvenement", "Mariage Koné"},
                               {"espace", QVariantMap{{"nom", "Salle Prestige"}}},
                               {"dateDebut", "2025-03-14T18:00:00Z"}};
        c.build = [=] { return BadgePdfGenerator::generateAll(badges, gala); };
        c.texts = {QStringLiteral("Table d'honneur"), QStringLiteral("Table 12")};
        // A table already called "Table …" must not get the word a second time, and an ellipsis
        // would mean that some text had been cut to fit.
        c.absent = {QStringLiteral("Table Table"), QStringLiteral("…")};
        c.numbered = true;
        c.pages = 10;
        QTest::newRow("badge sheet of 60 guests") << c;
    }
    {
        // A provider's badge: the longest name its form takes, in capitals,
        // and what they come to do where a guest's table stands.
        Case c;
        // The name is cut to the limit before it is put in capitals. Capitals are wider, so this
        // asks for more room than the same name in small letters.
        const QString name = words(QStringLiteral("SOCIÉTÉ"), EventDayUi::kLongestProviderName).toUpper();
        const QVariantMap one = EventDayUi::providerBadge({{"nom", name},
                                                           {"typeLabel", QStringLiteral("Traiteur")},
                                                           {"codeQr", QStringLiteral("PREST_r1_m1")}});
        const QVariantMap gala{{"nomEvenement", "Mariage Koné"},
                               {"espace", QVariantMap{{"nom", "Salle Prestige"}}},
                               {"dateDebut", "2025-03-14T18:00:00Z"}};
        c.build = [=] { return BadgePdfGenerator::generateSingle(one, gala); };
        c.codes = {QStringLiteral("PREST_r1_m1")};
        c.texts = {name, QStringLiteral("PRESTATAIRE"), QStringLiteral("Traiteur")};
        c.absent = {QStringLiteral("Table"), QStringLiteral("…")};
        c.pages = 1;
        QTest::newRow("provider's badge, longest name") << c;
    }

    // The contract and the invoice: a space's address is a note of up to
    // 10 000 characters, names up to 200.
    const QString address = words(QStringLiteral("Lot 12, rue des Jardins,"), 10000);
    {
        // The address of up to 10 000 characters is expected whole, so it has to run on from page
        // to page. It can be matched only because page marks and references are taken out before
        // the pages are joined.
        Case c;
        const QVariantMap map = reservation(words(QStringLiteral("Aïcha"), 200), name200, address,
                                            words(QStringLiteral("Mariage"), 200));
        c.build = [=] {
            return ReservationPdfGenerator::generateContrat(map, QStringLiteral("Kouassi Yao"), signature());
        };
        c.texts = {address, words(QStringLiteral("Aïcha"), 200), QStringLiteral("lors de l'événement."),
                   QStringLiteral("Signature du Locataire")};
        c.reference = QStringLiteral("VUZ-2025-0042");
        QTest::newRow("contract, longest texts") << c;
    }
    {
        Case c;
        const QVariantMap map =
            reservation(QStringLiteral("Aïcha Koné"), QStringLiteral("Salle Prestige"),
                        QStringLiteral("Rue des Jardins, Riviéra 3"), QStringLiteral("Mariage Koné"));
        c.build = [=] {
            return ReservationPdfGenerator::generateContrat(map, QStringLiteral("Kouassi Yao"), signature());
        };
        c.texts = {QStringLiteral("Rue des Jardins, Riviéra 3"), QStringLiteral("lors de l'événement.")};
        c.pages = 1;
        QTest::newRow("contract") << c;
    }
    {
        Case c;
        const QVariantMap map = reservation(words(QStringLiteral("Aïcha"), 200), name200, address,
                                            words(QStringLiteral("Mariage"), 200));
        c.build = [=] { return ReservationPdfGenerator::generateFacture(map); };
        c.texts = {words(QStringLiteral("Aïcha"), 200), name200,
                   QStringLiteral("Merci pour votre confiance !")};
        c.reference = QStringLiteral("VUZ-2025-0042");
        QTest::newRow("invoice, longest texts") << c;
    }
    {
        // Names in capitals, as many are written, and the client's phone
        // and e-mail at the back end's bounds: the invoice runs onto a
        // second page, which says whose invoice it is, and its payment box
        // moves there whole.
        Case c;
        const QString client = words(QStringLiteral("KONÉ AÏCHA"), 200).toUpper();
        const QString space = name200.toUpper();
        QVariantMap map =
            reservation(client, space, address, words(QStringLiteral("MARIAGE"), 200).toUpper());
        // Spaces become dots, giving one long run with no space to break at. The part before the
        // sign has at most 243 characters and the part from it on has 11, so the address comes to
        // 254 at most.
        QString email = words(QStringLiteral("direction"), 243).toLower().replace(u' ', u'.');
        email = email.left(243) + QStringLiteral("@exemple.ci");
        map.insert("client",
                   QVariantMap{{"nom", client},
                               {"telephone", QStringLiteral("+225 07 08 09 10 11").leftJustified(40, u'7')},
                               {"email", email}});
        c.build = [=] { return ReservationPdfGenerator::generateFacture(map); };
        c.texts = {client, space, email, QStringLiteral("Merci pour votre confiance !")};
        c.reference = QStringLiteral("FAC-2025-0042");
        // The first two and the last line of the payment box. A page must hold all three or none,
        // which shows that the box moved as one piece.
        c.together = {QStringLiteral("MODES DE PAIEMENT ACCEPTÉS"),
                      QStringLiteral("Transfert via l'application Wave"),
                      QStringLiteral("Paiement en liquide ou virement bancaire")};
        c.pages = 2;
        QTest::newRow("invoice, longest texts in capitals") << c;
    }
    {
        // A client sent whole (not as the app's flat keys) keeps a name as
        // long as a note: the invoice goes on over pages, each numbered.
        Case c;
        const QString client = words(QStringLiteral("Aïcha"), 10000);
        QVariantMap map = reservation(client, name200, address, words(QStringLiteral("Mariage"), 200));
        c.build = [=] { return ReservationPdfGenerator::generateFacture(map); };
        c.texts = {client, QStringLiteral("Merci pour votre confiance !")};
        c.reference = QStringLiteral("FAC-2025-0042");
        c.together = {QStringLiteral("MODES DE PAIEMENT ACCEPTÉS"),
                      QStringLiteral("Transfert via l'application Wave"),
                      QStringLiteral("Paiement en liquide ou virement bancaire")};
        QTest::newRow("invoice, a client's name as long as a note") << c;
    }

    // The quote: 40 lines, long designations and conditions.
    {
        Case c;
        const QString conditions = words(QStringLiteral("Le solde est dû"), 3000);
        // The last line's designation is looked for with its " n° 40", so the test fails if the
        // table stops early or cuts that line, and not only if the quote breaks off before its
        // conditions.
        const Devis d = quote(words(QStringLiteral("Aïcha"), 200), words(QStringLiteral("Location"), 400), 40,
                              conditions);
        c.build = [=] { return DevisPdfGenerator::generateDevis(d, QStringLiteral("Kouassi Yao")); };
        c.texts = {conditions, words(QStringLiteral("Location"), 400) + QStringLiteral(" n° 40"),
                   QStringLiteral("Merci de votre confiance")};
        c.reference = QStringLiteral("DEV-20250114-482");
        QTest::newRow("quote, longest texts") << c;
    }

    // Waiver and receipt: one page, nothing cut.
    const QString closing = QStringLiteral("Fait pour servir et valoir ce que de droit, le 14/01/2025.");
    // These must stand on each page of the rows that list them. The test then takes them out of
    // the page's text, so that a clause running over the break is still read as one.
    const QStringList verificationFoot = {
        QStringLiteral("Document authentique"), QStringLiteral("Scannez le QR ou vérifiez sur ") + kVerifyUrl,
        QStringLiteral("Code : K7QX-M2PA-9RTB-WZ4C"),
        QStringLiteral("Document généré par Zelka Ridad · Zelka — Côte d'Ivoire")};
    {
        Case c;
        const QString texte =
            words(QStringLiteral("Je soussignée Aïcha Koné reconnais"), 500) + QStringLiteral(". ") + closing;
        const DocumentData d = waiver(QStringLiteral("Aïcha Koné"), texte, true);
        c.build = [=] { return ZelkaDocumentPdf::generate(d); };
        c.codes = {kVerifyUrl};
        c.texts = {texte, QStringLiteral("Document authentique"), QStringLiteral("Pour Zelka Ridad")};
        c.pages = 1;
        QTest::newRow("waiver with photos") << c;
    }
    {
        Case c;
        // With no text given, the expected wording comes from corps(), called on the same data as
        // the document is built from, so the row follows the template when it changes.
        const DocumentData d = waiver(words(QStringLiteral("Aïcha"), 120), QString(), true);
        c.build = [=] { return ZelkaDocumentPdf::generate(d); };
        c.codes = {kVerifyUrl};
        c.texts = {ZelkaDocumentPdf::corps(d), QStringLiteral("Document authentique")};
        c.pages = 1;
        QTest::newRow("waiver, longest name, template's clause") << c;
    }
    // Every field at the longest the form takes: the document goes on over
    // pages, each with its number, "Page n/N" and its verification block.
    const auto atLongest = [&](DocType type, int pages) {
        // `pages` is used twice, for the page count and for the number of verification codes, one
        // on every page. A layout change that adds a page therefore shows in both.
        Case c;
        DocumentData d = waiver(words(QStringLiteral("Aïcha"), 120), QString(), true);
        d.type = type;
        // The phone and the number of the identity paper are single runs without a space, 30 and
        // 60 characters long, so they cannot wrap between words like the other fields.
        d.telephone = QString(30, u'7');
        d.numeroPiece = QString(60, u'C');
        d.objet = words(QStringLiteral("Remise des clés"), 2000);
        d.lieu = words(QStringLiteral("Abidjan"), 120);
        d.responsable = words(QStringLiteral("Kouassi"), 120);
        // A receipt gets a means of payment and keeps the template's wording; a waiver gets a
        // clause of up to 10 000 characters with the closing sentence after it. That clause is why
        // five pages are expected for one and two for the other.
        if (type == DocType::recu)
            d.modePaiement = QStringLiteral("Orange Money");
        else
            d.texte =
                words(QStringLiteral("Je soussignée reconnais"), 10000) + QStringLiteral(". ") + closing;
        c.build = [=] { return ZelkaDocumentPdf::generate(d); };
        c.codes = repeated(kVerifyUrl, pages);
        c.texts = {ZelkaDocumentPdf::corps(d), d.objet, *d.responsable, QStringLiteral("Fait à ") + d.lieu,
                   QStringLiteral("Signé électroniquement")};
        c.reference = d.numero;
        c.everyPage = verificationFoot;
        c.pages = pages;
        return c;
    };
    QTest::newRow("waiver, every field at its longest") << atLongest(DocType::decharge, 5);
    QTest::newRow("receipt, every field at its longest") << atLongest(DocType::recu, 2);
    {
        Case c;
        DocumentData d = waiver(words(QStringLiteral("Aïcha"), 120), QString(), false);
        d.type = DocType::recu;
        d.modePaiement = QStringLiteral("Orange Money");
        d.objet = words(QStringLiteral("Paiement"), 600);
        c.build = [=] { return ZelkaDocumentPdf::generate(d); };
        c.codes = {kVerifyUrl};
        c.texts = {ZelkaDocumentPdf::corps(d), d.objet, QStringLiteral("Code : K7QX-M2PA-9RTB-WZ4C")};
        c.pages = 1;
        QTest::newRow("receipt, long purpose") << c;
    }
}

void TestDocumentsHoldText::everyCodeScansAndEveryTextShows() {
    QFETCH(Case, doc);
    // Everything below works on the finished file as a reader opens it, never on the builder's own
    // data. The page loop gathers codes and text, and the lists of the row are compared only after
    // the last page.
    ReadPdf pdf(doc.build());
    QVERIFY(pdf.ok());
    if (doc.pages > 0)
        QCOMPARE(pdf.pages(), doc.pages);

    QStringList codes;
    QString flat;
    // Pages and files kept for a look with other readers.
    const QString dir = qEnvironmentVariable("ZELKA_DOCUMENT_SHOTS");
    // Nothing is written unless the variable names a folder. The folder must exist already, since
    // opening a file does not create it; a file that cannot be opened is passed over and the test
    // goes on.
    if (!dir.isEmpty()) {
        QFile file(QStringLiteral("%1/%2.pdf")
                       .arg(dir, QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_')));
        if (file.open(QIODevice::WriteOnly))
            file.write(pdf.bytes);
    }
    for (int page = 0; page < pdf.pages(); ++page) {
        // A point is 1/72 inch, so at 150 dpi a page of 595 by 842 points becomes an image of
        // about 1240 by 1754 pixels. The widths of the codes' cells follow from this, and a lower
        // resolution leaves the decoder less to read.
        const QImage printed = pdf.renderOnWhite(page, 150);
        if (!dir.isEmpty())
            printed.save(QStringLiteral("%1/%2-%3.png")
                             .arg(dir, QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'))
                             .arg(page + 1));
        for (const FoundQr &qr : readCodes(printed)) {
            codes.append(qr.text);
            const int dark = darkInQuietZone(printed, qr);
            QVERIFY2(dark == 0, qPrintable(QStringLiteral("page %1: %2 dark pixels in the white margin of %3")
                                               .arg(page + 1)
                                               .arg(dark)
                                               .arg(qr.text)));
        }

        // Every text inside the page (a poster's inside its frame).
        const QSizeF size = pdf.document.pagePointSize(page);
        // Without an inset this is the whole page; a poster's 18 points leave out its frame on all
        // four sides. The half point allowed below absorbs rounding in the positions read back.
        const QRectF inside = QRectF(QPointF(), size).adjusted(doc.inset, doc.inset, -doc.inset, -doc.inset);
        const QPdfSelection all = pdf.document.getAllText(page);
        for (const QPolygonF &bounds : all.bounds())
            QVERIFY2(inside.adjusted(-0.5, -0.5, 0.5, 0.5).contains(bounds.boundingRect()),
                     qPrintable(QStringLiteral("page %1: text at %2,%3 %4×%5 leaves the page's frame")
                                    .arg(page + 1)
                                    .arg(bounds.boundingRect().x())
                                    .arg(bounds.boundingRect().y())
                                    .arg(bounds.boundingRect().width())
                                    .arg(bounds.boundingRect().height())));

        // Every page says which document it belongs to and where it stands,
        // on a line of its own that nothing else runs into.
        QString text = withoutSpaces(pdf.text(page));
        // Asked only of documents that do run over pages: a row may name a reference and still
        // come out as one page, where no mark is looked for.
        if ((doc.numbered || !doc.reference.isEmpty()) && pdf.pages() > 1) {
            const QString mark = QStringLiteral("Page%1/%2").arg(page + 1).arg(pdf.pages());
            QVERIFY2(text.contains(mark),
                     qPrintable(QStringLiteral("page %1 without \"%2\"").arg(page + 1).arg(mark)));
            const QRectF line =
                boundsOf(pdf.document, page, QStringLiteral("Page %1/%2").arg(page + 1).arg(pdf.pages()));
            QVERIFY(!line.isEmpty());
            // The mark is among the pieces it is compared with. Pieces whose centre lies within 2
            // points of its height count as the same line, so the mark itself and what is printed
            // beside it pass, while body text that reaches into that line from above fails.
            for (const QPolygonF &bounds : all.bounds()) {
                const QRectF other = bounds.boundingRect();
                QVERIFY2(!other.intersects(line) || qAbs(other.center().y() - line.center().y()) < 2,
                         qPrintable(QStringLiteral("page %1: text at %2,%3 runs into its page number")
                                        .arg(page + 1)
                                        .arg(other.x())
                                        .arg(other.y())));
            }
            // Taken out so that a text cut by the page break reads on in `flat` without "Page2/5"
            // in its middle.
            text.remove(mark);
            if (!doc.reference.isEmpty()) {
                QVERIFY2(text.contains(doc.reference),
                         qPrintable(QStringLiteral("page %1 without its reference").arg(page + 1)));
                // The marks aside, the pages read as one text.
                text.remove(doc.reference);
            }
        }
        for (const QString &foot : doc.everyPage) {
            const QString flatFoot = withoutSpaces(foot);
            QVERIFY2(text.contains(flatFoot),
                     qPrintable(QStringLiteral("page %1 without \"%2\"").arg(page + 1).arg(foot)));
            text.remove(flatFoot);
        }
        if (!doc.together.isEmpty()) {
            // Counts how many of the parts this page has. None is fine, since the box may stand on
            // another page, and so is the full number; anything between means that it was split.
            int holding = 0;
            for (const QString &part : doc.together)
                holding += text.contains(withoutSpaces(part)) ? 1 : 0;
            QVERIFY2(holding == 0 || holding == doc.together.size(),
                     qPrintable(QStringLiteral("page %1 holds %2 of the %3 texts kept together")
                                    .arg(page + 1)
                                    .arg(holding)
                                    .arg(doc.together.size())));
        }
        flat += text;
    }

    // Stays empty until the first block is found, so the first one is measured against nothing.
    // Only page 0 is looked at, as the rows with `stacked` are posters of one page.
    QRectF above;
    for (const QString &text : doc.stacked) {
        const QRectF bounds = boundsOf(pdf.document, 0, text);
        QVERIFY2(!bounds.isEmpty(), qPrintable(QStringLiteral("not found: ") + text));
        if (!above.isEmpty())
            QVERIFY2(bounds.top() - above.bottom() >= kBlockGap,
                     qPrintable(QStringLiteral("\"%1\" %2 pt under the block above")
                                    .arg(text)
                                    .arg(bounds.top() - above.bottom())));
        above = bounds;
    }

    // The decoder gives the codes in no promised order, so both lists are sorted. Comparing whole
    // lists also catches a code printed too often or one that nobody asked for.
    QStringList expected = doc.codes;
    std::sort(expected.begin(), expected.end());
    std::sort(codes.begin(), codes.end());
    QCOMPARE(codes, expected);
    for (const QString &text : doc.texts)
        QVERIFY2(flat.contains(withoutSpaces(DocumentText::printable(text))),
                 qPrintable(QStringLiteral("missing: ") + text.left(80)));
    for (const QString &text : doc.absent)
        QVERIFY2(!flat.contains(withoutSpaces(text)), qPrintable(QStringLiteral("printed: ") + text));
}

// Wherever the table ends on the page, the payment box is printed whole:
// under it when it holds there, else at the top of the next page.
void TestDocumentsHoldText::invoicePaymentBoxStaysWhole() {
    int moved = 0;
    // 71 invoices, whose table ends a little lower each time. The steps are small so that at some
    // lengths the box just fits under the table and at others it does not.
    for (int length = 400; length <= 3200; length += 40) {
        const QVariantMap map =
            reservation(words(QStringLiteral("Aïcha"), length), QStringLiteral("Salle Prestige"), QString(),
                        QStringLiteral("Mariage Koné"));
        ReadPdf pdf(ReservationPdfGenerator::generateFacture(map));
        QVERIFY(pdf.ok());
        for (int page = 0; page < pdf.pages(); ++page) {
            const QString text = withoutSpaces(pdf.text(page));
            const bool title = text.contains(QStringLiteral("MODESDEPAIEMENTACCEPTÉS"));
            // The title and the last line of the box have to be on the page together or both be
            // missing. They are written without spaces, like the text they are searched in.
            QVERIFY2(title == text.contains(QStringLiteral("Paiementenliquideouvirementbancaire")),
                     qPrintable(QStringLiteral("a name of %1 characters: the box splits after page %2")
                                    .arg(length)
                                    .arg(page + 1)));
            // A box on a later page that does not also show the net total was moved there on its
            // own. Counting these shows that the loop really reached the case it is meant for, and
            // did not pass because every box happened to fit.
            if (title && page > 0 && !text.contains(QStringLiteral("NETÀPAYER")))
                ++moved;
        }
    }
    // Some of those lengths left too little room under the table.
    QVERIFY(moved > 0);
}

// The colour emoji font has no outlines a PDF can hold: a name with emoji
// printed blank gaps. They are left out, with the space they leave doubled.
void TestDocumentsHoldText::emojiLeaveNoGap() {
    // Three kinds of emoji: a single character, a person joined from several characters with a
    // skin tone, and a flag made of two letters. Leaving out only part of a joined one would leave
    // stray marks in the name.
    const QString name = QStringLiteral("Maquis 🍻 Chez Tantie 👩🏾‍🍳 Aïcha 🇨🇮");
    ReadPdf pdf(drawBookingQrPoster({name, QStringLiteral("07 08 09 10 11"), QString(), kBookingUrl}));
    QVERIFY(pdf.ok());
    // Only the documents' own faces are embedded.
    const QStringList faces = embeddedFaces(pdf.bytes);
    // Without this the loop over the faces would pass on an empty list, for instance if the font
    // names could no longer be found in the file.
    QVERIFY(!faces.isEmpty());
    for (const QString &face : faces)
        QVERIFY2(face.startsWith(QStringLiteral("NotoSans-")), qPrintable(faces.join(u' ')));
    // The name reads with single spaces where the emoji stood.
    QVERIFY2(oneLine(pdf.text(0)).contains(QStringLiteral("Maquis Chez Tantie Aïcha")),
             qPrintable(pdf.text(0)));
    // The code still carries nothing but the link.
    QCOMPARE(readCodes(pdf.renderOnWhite(0, 150)).value(0).text, kBookingUrl);
}

// A phone number is never broken across lines, nor "»" (or ";") sent to
// the start of the next one: wherever the line ends, in the waiver's text,
// a receipt's purpose and the till's receipt.
void TestDocumentsHoldText::numbersAndClosingQuotesStayOnTheirLine() {
    const QString phone = QStringLiteral("07 08 09 10 11");
    // A failed check returns from this lambda only, so the loops below go on and can report
    // further shifts; the failure still counts for the test. The shift is in each message because
    // it is what brings the case back.
    const auto check = [&phone](const QByteArray &bytes, int shift) {
        ReadPdf pdf(bytes);
        QVERIFY(pdf.ok());
        // The reader's line ends stand for the lines on the page. The special spaces are evened
        // out first, because a number kept together by non-breaking spaces would otherwise not
        // match the one written with plain ones.
        const QStringList lines = oneLine(pdf.text(0)).split(QRegularExpression(QStringLiteral("[\\r\\n]+")));
        bool whole = false;
        for (const QString &line : lines) {
            const QString trimmed = line.trimmed();
            QVERIFY2(
                !trimmed.startsWith(u'»') && !trimmed.startsWith(u';'),
                qPrintable(
                    QStringLiteral("shift %1: a line starts with \"%2\"").arg(shift).arg(trimmed.left(12))));
            whole = whole || trimmed.contains(phone);
        }
        QVERIFY2(whole, qPrintable(QStringLiteral("shift %1: the number is broken").arg(shift)));
    };
    // The words in front grow from 40 to 139 characters, one at a time, which moves the number and
    // the quotation marks step by step along the line and over its end.
    for (int shift = 0; shift < 100; ++shift) {
        const QString texte = words(QString(), 40 + shift) + QStringLiteral(" appelez le ") + phone +
                              QStringLiteral(" ; la salle est rendue « en bon état ». Fait le 14/01/2025.");
        const DocumentData decharge = waiver(QStringLiteral("Aïcha Koné"), texte, false);
        check(ZelkaDocumentPdf::generate(decharge), shift);
        // The receipt carries the same sentence as its purpose. The text of the waiver is unset
        // and not emptied, so that the receipt is built with its own wording.
        DocumentData recu = decharge;
        recu.type = DocType::recu;
        recu.texte.reset();
        recu.objet = texte;
        check(ZelkaDocumentPdf::generate(recu), shift);
        // On the till's receipt the customer's name of 4 to 43 characters is what shifts the phone
        // number. The sentence with the quotation marks is not part of it, so here the check is
        // mainly about the number.
        if (shift < 40) {
            Vente vente;
            vente.id = QStringLiteral("V-1");
            vente.createdAt = QDateTime(QDate(2025, 1, 14), QTime(15, 30));
            vente.clientNom = words(QString(), 4 + shift);
            vente.clientTel = phone;
            vente.total = 5000;
            check(PosRecuGenerator::generate(vente), shift);
        }
    }
}

// Each row puts the given name into the places where its document takes free text; the quote uses
// it for the client, the designation, the conditions and the last argument.
// everyDocumentLeavesEmojiOut() uses the same rows, so a document added here is tested for both.
void TestDocumentsHoldText::chineseAndKoreanPrintAsText_data() {
    QTest::addColumn<BuildAround>("build");
    QTest::newRow("booking poster") << BuildAround([](const QString &name) {
        return drawBookingQrPoster({name, QStringLiteral("07 08 09 10 11"), QString(), kBookingUrl});
    });
    QTest::newRow("menu poster") << BuildAround([](const QString &name) {
        MenuPosterContent content;
        content.espaceNom = name;
        content.url = kMenuUrl;
        return drawMenuQrPoster(content, QImage());
    });
    QTest::newRow("sheet of table codes") << BuildAround([](const QString &name) {
        return drawMenuTablesQrSheet(name, {QVariantMap{{"numero", 1}, {"menuUrl", kTableUrl}}});
    });
    const QVariantMap event{{"nomEvenement", "Mariage Koné"},
                            {"espace", QVariantMap{{"nom", "Salle Prestige"}}},
                            {"dateDebut", "2025-03-14T18:00:00Z"}};
    QTest::newRow("badge") << BuildAround([event](const QString &name) {
        return BadgePdfGenerator::generateSingle(badge(name, QStringLiteral("3"), 1), event);
    });
    QTest::newRow("badge sheet") << BuildAround([event](const QString &name) {
        // The second badge has the name as its table too, so the font is also needed in that
        // smaller field and not just for the guest.
        return BadgePdfGenerator::generateAll({badge(name, QStringLiteral("3"), 1), badge(name, name, 2)},
                                              event);
    });
    QTest::newRow("contract") << BuildAround([](const QString &name) {
        return ReservationPdfGenerator::generateContrat(
            reservation(name, name, QStringLiteral("Rue des Jardins"), name), name, signature());
    });
    QTest::newRow("invoice") << BuildAround([](const QString &name) {
        return ReservationPdfGenerator::generateFacture(reservation(name, name, QString(), name));
    });
    QTest::newRow("quote") << BuildAround([](const QString &name) {
        return DevisPdfGenerator::generateDevis(quote(name, name, 2, name), name);
    });
    QTest::newRow("waiver") << BuildAround(
        [](const QString &name) { return ZelkaDocumentPdf::generate(waiver(name, QString(), false)); });
    QTest::newRow("receipt") << BuildAround([](const QString &name) {
        DocumentData d = waiver(name, QString(), false);
        d.type = DocType::recu;
        d.objet = name;
        return ZelkaDocumentPdf::generate(d);
    });
    QTest::newRow("till receipt") << BuildAround([](const QString &name) {
        Vente vente;
        vente.id = QStringLiteral("V-1");
        vente.createdAt = QDateTime(QDate(2025, 1, 14), QTime(15, 30));
        vente.clientNom = name;
        vente.total = 5000;
        return PosRecuGenerator::generate(vente);
    });
}

// A Chinese or Korean name prints in Noto Sans CJK, reads back as its own
// letters (not as empty boxes), and only its glyphs are embedded.
void TestDocumentsHoldText::chineseAndKoreanPrintAsText() {
    QFETCH(BuildAround, build);
    const QString name = QStringLiteral("北京烤鸭店 서울 식당 김민준");
    // The same document with a French name gives the size to compare with. Only the difference is
    // limited, to 65 536 bytes, so images and the usual fonts, which differ from document to
    // document, do not matter.
    const QByteArray latin = build(QStringLiteral("Tantie Aïcha Koné"));
    ReadPdf pdf(build(name));
    QVERIFY(pdf.ok());
    QVERIFY2(pdf.flat().contains(withoutSpaces(name)), qPrintable(pdf.allText().left(400)));
    const QStringList faces = embeddedFaces(pdf.bytes);
    QVERIFY2(
        faces.filter(QStringLiteral("NotoSansCJK")).size() > 0,
        qPrintable(QStringLiteral("%1: install fonts-noto-cjk (scripts/deps.sh)").arg(faces.join(u' '))));
    // The whole face is 20 MB; its dozen glyphs take a few kilobytes.
    QVERIFY2(pdf.bytes.size() - latin.size() < 64 * 1024,
             qPrintable(
                 QStringLiteral("%1 bytes, %2 with a French name").arg(pdf.bytes.size()).arg(latin.size())));
}

// No document embeds the colour emoji font or prints its blank gaps: the
// name reads with its words, the emoji left out.
void TestDocumentsHoldText::everyDocumentLeavesEmojiOut() {
    QFETCH(BuildAround, build);
    // The name has spaces on both sides of each emoji. The text is compared without spaces here,
    // so this test shows that the words are kept; the single space between them is checked on the
    // booking poster in emojiLeaveNoGap().
    ReadPdf pdf(build(QStringLiteral("Maquis 🍻 Chez Tantie 👩🏾‍🍳 Aïcha 🇨🇮")));
    QVERIFY(pdf.ok());
    const QStringList faces = embeddedFaces(pdf.bytes);
    QVERIFY(!faces.isEmpty());
    for (const QString &face : faces)
        QVERIFY2(face.startsWith(QStringLiteral("NotoSans-")), qPrintable(faces.join(u' ')));
    QVERIFY2(pdf.flat().contains(QStringLiteral("MaquisChezTantieAïcha")),
             qPrintable(pdf.allText().left(400)));
}

void TestDocumentsHoldText::pagesKeepTheirPartsTogether_data() {
    // A row stands for a range of sizes, and each size is a document of its own to build and read.
    // The ranges are picked points and not a full sweep: 1 040 to 1 190 by 30, for example, makes
    // six invoices.
    QTest::addColumn<Sizes>("sizes");
    // A client sent whole keeps details as long as a note.
    QTest::newRow("invoice, client of 530 to 640 characters")
        << Sizes{invoiceFor, ofCharacters(530, 640, 30), invoiceParts()};
    QTest::newRow("invoice, client of 1 040 to 1 190 characters")
        << Sizes{invoiceFor, ofCharacters(1040, 1190, 30), invoiceParts()};
    QTest::newRow("invoice, client of 1 210 to 1 490 characters")
        << Sizes{invoiceFor, ofCharacters(1210, 1490, 40), invoiceParts()};
    QTest::newRow("invoice, client of 2 900 to 3 240 characters")
        << Sizes{invoiceFor, ofCharacters(2900, 3240, 85), invoiceParts()};
    QTest::newRow("invoice, client of 3 740 to 4 000 characters")
        << Sizes{invoiceFor, ofCharacters(3740, 4000, 65), invoiceParts()};
    QTest::newRow("invoice, client of 22 to 25 and 74 to 77 lines")
        << Sizes{invoiceFor, ofLines({{22, 25}, {74, 77}}), invoiceParts()};
    QTest::newRow("invoice, client of 44 to 59 lines") << Sizes{invoiceFor, ofLines(44, 59), invoiceParts()};
    QTest::newRow("invoice, client of 95 to 98, 133 to 136 and 154 to 157 lines")
        << Sizes{invoiceFor, ofLines({{95, 98}, {133, 136}, {154, 157}}), invoiceParts()};
    QTest::newRow("contract, tenant of 4 460 to 6 000 characters")
        << Sizes{contractFor, ofCharacters(4460, 6000, 385), contractParts()};
    QTest::newRow("contract, tenant of 54 to 66 lines")
        << Sizes{contractFor, ofLines(54, 66), contractParts()};
    QTest::newRow("contract, tenant of 68 to 100 lines")
        << Sizes{contractFor, ofLines(68, 100, 2), contractParts()};
    QTest::newRow("contract, tenant of 1 360 to 1 400 characters")
        << Sizes{contractFor, ofCharacters(1360, 1400, 10), contractParts()};
    // Given as a plain list because it mixes two kinds of length: 200 short lines, which fill
    // pages by their number, and 10 000 characters of running text, which fill them by wrapping.
    QTest::newRow("contract, tenant of 200 lines and of 10 000 characters") << Sizes{
        contractFor, QStringList{lines(200), words(QStringLiteral("Aïcha"), 10000)}, contractParts()};
    QTest::newRow("quote, conditions of 1 700 to 1 820 characters")
        << Sizes{quoteWithConditions, ofCharacters(1700, 1820, 40), quoteParts()};
    QTest::newRow("quote, conditions of 15, 78 and 141 lines")
        << Sizes{quoteWithConditions, ofLines({{15, 15}, {78, 78}, {141, 141}}), quoteParts()};
    QTest::newRow("quote, designations of 400 to 450 characters")
        << Sizes{quoteWithDesignations, ofCharacters(400, 450, 25), quoteParts()};
    QTest::newRow("quote, designations of 2 940 to 3 030 characters")
        << Sizes{quoteWithDesignations, ofCharacters(2940, 3030, 30), quoteParts()};
    QTest::newRow("table, under a text of 50 to 58 lines")
        << Sizes{tableUnder, ofLines(50, 58), tableParts()};
}

// Whatever the size of a client's details, a page never ends on a heading
// or a table's header, never holds only the band or the closing line, and
// nothing is lost between the pages.
void TestDocumentsHoldText::pagesKeepTheirPartsTogether() {
    QFETCH(Sizes, sizes);
    // Faults are gathered and reported at the end, so one run lists each size that breaks and not
    // just the first. An unreadable document is noted in the same way and does not stop the
    // others.
    QStringList faults;
    for (const QString &text : sizes.texts) {
        ReadPdf pdf(sizes.build(text));
        const QString fault = partsApart(pdf, sizes.parts, text);
        if (!fault.isEmpty())
            faults.append(sizeOf(text) + QStringLiteral(": ") + fault);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

QTEST_MAIN(TestDocumentsHoldText)
#include "tst_documents_hold_text.moc"
