/*
 * Draws a reservation's contract and its invoice as A4 PDFs, and writes the message sent along
 * with them. Both follow one path: a read function turns the map into a struct, then a draw
 * function lays out its sections from top to bottom. The sections share the canvas, whose cursor
 * each leaves where the next one starts, so their order is the layout. Content that may outgrow a
 * page is held as Blocks, measured before they are drawn. A value of the wrong kind throws
 * DocumentError and ends the document. contrat() and facture() wrap the work in a DocumentJob.
 */
#include "reservation_pdf_generator.h"

#include <QDate>
#include <QImage>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPointer>
#include <QQuickItem>
#include <functional>
#include <optional>
#include <tuple>

#include "core/api/api_client.h"
#include "core/json/json_numbers.h"
#include "core/money/money_split.h"
#include "core/navigation/navigator.h"
#include "core/providers/provider_container.h"
#include "core/services/documents/document_error.h"
#include "core/services/documents/document_job.h"
#include "core/services/documents/document_worker.h"
#include "core/services/documents/file_names.h"
#include "core/services/documents/pdf_canvas.h"
#include "core/theme/formats.h"
#include "reservation_map.h"

namespace {
const QString kDash = QStringLiteral("—");
const QColor kAccent(0xFF, 0x66, 0x00);
const QColor kMain(0x0A, 0x0A, 0x0F);
const QColor kSecondary(0x66, 0x66, 0x80);
const QColor kRule(0xDD, 0xDD, 0xEE);
const QColor kBoxFill(0xF5, 0xF5, 0xF0);
const QColor kBandText(0x00, 0x00, 0x00);
const QColor kRed(0xEF, 0x44, 0x44);
const QColor kGreen(0x22, 0xC5, 0x5E);
const QColor kNetFill(0xFF, 0xF8, 0xDC);

constexpr double kPageMargin = 48;
constexpr double kBoxPadding = 11;
constexpr double kLabelColumn = 92;
// Lines a little closer than the font's own spacing, so that a usual
// contract, signatures included, holds on one page.
constexpr double kLineHeight = 1.1;
// The contract's rows, clauses and signature captions are set solid, with
// 1.5 pt between the lines of a wrapped text (the rows themselves stand
// 4 pt apart): a full contract, with its caution row and the tenant's
// signature, then holds on its one page at the sizes it is drawn in.
constexpr double kRowLineHeight = 1.0;
constexpr double kRowLineGap = 1.5;

TextStyle style(double size, bool bold, bool italic, const QColor &color, double spacing = 0,
                Qt::Alignment align = Qt::AlignLeft) {
    TextStyle s;
    s.size = size;
    s.bold = bold;
    s.italic = italic;
    s.color = color;
    s.letterSpacing = spacing;
    s.align = align;
    s.lineHeight = kLineHeight;
    return s;
}

// Overrides the line height that style() gives to everything else, so the two settings must come
// after that call. Clauses, information rows and signature texts all take their style from here,
// and a change moves the contract's page breaks.
TextStyle rowStyle(double size, bool bold, const QColor &color, double spacing = 0) {
    TextStyle s = style(size, bold, false, color, spacing);
    s.lineHeight = kRowLineHeight;
    s.lineGap = kRowLineGap;
    return s;
}

// ---- Reading the map: a missing value gets its fallback, a value of the
// wrong kind stops the document (the sheet shows the reason).

bool isMissing(const QVariant &value) {
    // An absent key reads as an invalid QVariant and a JSON null as Nullptr; both count as
    // missing. An empty text does not, and prints as empty rather than as its fallback.
    return !value.isValid() || value.typeId() == QMetaType::Nullptr;
}

// Texts and booleans are left out on purpose of the strict reading: a montantTotal sent as the
// text "200" ends in wrongKind() instead of being converted.
bool isNumber(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// `kind` brings its own article ("un texte") because it completes the sentence. Both values go
// through a single arg() call, so a "%2" standing inside a key is not replaced in its turn. Being
// noreturn, it lets the callers go straight on to the conversion.
[[noreturn]] void wrongKind(const QString &key, const char *kind) {
    throw DocumentError(QStringLiteral("« %1 » n'est pas %2").arg(key, QString::fromUtf8(kind)));
}

QString textAt(const QVariantMap &map, const QString &key, const QString &fallback) {
    const QVariant value = map.value(key);
    if (isMissing(value))
        return fallback;
    if (value.typeId() != QMetaType::QString)
        wrongKind(key, "un texte");
    return value.toString();
}

// Keeps a missing text apart from an empty one, which textAt() with an empty fallback would merge.
// The email lines depend on it: missing leaves the line out, empty still draws it.
std::optional<QString> optionalTextAt(const QVariantMap &map, const QString &key) {
    if (isMissing(map.value(key)))
        return std::nullopt;
    return textAt(map, key, QString());
}

// A missing object becomes an empty map, so the reads inside it find nothing and take their own
// fallbacks: a reservation without a client still gives a document, with dashes in place of the
// name and the phone.
QVariantMap mapAt(const QVariantMap &map, const QString &key) {
    const QVariant value = map.value(key);
    if (isMissing(value))
        return {};
    if (value.typeId() != QMetaType::QVariantMap)
        wrongKind(key, "un objet");
    return value.toMap();
}

double numberAt(const QVariantMap &map, const QString &key) {
    const QVariant value = map.value(key);
    if (isMissing(value))
        return 0;
    if (!isNumber(value))
        wrongKind(key, "un nombre");
    return value.toDouble();
}

// A value printed as it stands: 200 prints 200, whatever its number type.
QString plain(const QVariant &value) {
    if (isNumber(value)) {
        // Whole below 10^15: in full digits, beyond in 15 significant ones.
        constexpr qint64 kDigits = 999'999'999'999'999;
        const double number = value.toDouble();
        if (const JsonNumbers::Whole whole = JsonNumbers::whole(number, -kDigits, kDigits))
            return QString::number(*whole);
        // The 'g' format drops trailing zeros, so 12.50 prints "12.5", and turns to an exponent
        // from 10^15 on: that number itself prints "1e+15".
        return QString::number(number, 'g', 15);
    }
    // toString() gives an empty text for a map or a list, so these are printed as compact JSON and
    // their content stays visible in the document.
    if (value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantList)
        return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    return value.toString();
}

QString plainAt(const QVariantMap &map, const QString &key, const QString &fallback) {
    const QVariant value = map.value(key);
    return isMissing(value) ? fallback : plain(value);
}

// An ISO-8601 text in local time with `pattern`; "—" when missing or
// unreadable.
QString dateAt(const QVariantMap &map, const QString &key, const char *pattern) {
    // Read before the test for a missing value so that a date of the wrong kind, a number for
    // instance, throws. A text that is merely unreadable as a date goes on and ends as a dash.
    const QString text = textAt(map, key, QString());
    if (isMissing(map.value(key)))
        return kDash;
    const auto at = ReservationMap::moment(text);
    return at ? Formats::formatDate(*at, QString::fromUtf8(pattern)) : kDash;
}

QString today() {
    return Formats::formatDate(QDateTime::currentDateTime(), QStringLiteral("dd MMMM yyyy"));
}

QString typeLabelAt(const QVariantMap &map) {
    const QVariant value = map.value(QStringLiteral("typeEvenement"));
    if (isMissing(value))
        return kDash;
    return ReservationMap::typeLabel(textAt(map, QStringLiteral("typeEvenement"), QString()));
}

// ---- Drawing blocks shared by both documents.

// Something drawn in a column of a given width: how tall it is there, and
// how to draw it with its top-left corner at a point.
struct Block {
    // The blocks made below capture their texts and styles by value, so a Block can be stored,
    // inserted in a list and drawn later on another page. `height` and `draw` must be given the
    // same width: wrapping depends on it, and a height taken at another width would not match what
    // is drawn.
    std::function<double(const PdfCanvas &, double width)> height;
    std::function<void(PdfCanvas &, QPointF at, double width)> draw;
    // Space before the next block; none after the last one of a box.
    double gap = 0;
    // A block of text that does not hold where it stands: its lines that
    // fit in `height`, and the rest. Empty for a block that cannot be cut.
    std::function<std::pair<Block, Block>(const PdfCanvas &, double width, double height)> split;
    // A heading: it never ends a page while what it heads starts the next.
    bool keepWithNext = false;
};

double textHeight(const PdfCanvas &canvas, const QString &text, const TextStyle &s, double width) {
    return canvas.measure(text, s, width).height();
}

// Draws in a rectangle exactly as tall as the measured text, which keeps a block's drawing within
// the height it announced. Callers place the text themselves and move the cursor once their whole
// group is drawn.
void drawText(PdfCanvas &canvas, QPointF at, double width, const QString &text, const TextStyle &s) {
    const double height = textHeight(canvas, text, s, width);
    canvas.textIn(QRectF(at, QSizeF(width, height)), text, s);
}

Block textBlock(const QString &text, const TextStyle &s, double spaceAfter = 0) {
    Block block{[=](const PdfCanvas &c, double w) { return textHeight(c, text, s, w); },
                [=](PdfCanvas &c, QPointF at, double w) { drawText(c, at, w, text, s); }, spaceAfter, {}};
    // Both halves are built by textBlock() again, so the rest has its own split and can be cut
    // once more when it is taller than the next page too.
    block.split = [=](const PdfCanvas &c, double w, double h) {
        const auto [head, rest] = c.split(text, s, w, h);
        return std::pair{textBlock(head, s, spaceAfter), textBlock(rest, s, spaceAfter)};
    };
    return block;
}

// A box's heading ("LOCATAIRE", "FACTURER À"): kept with the block under it.
Block headingBlock(const QString &text, const TextStyle &s, double spaceAfter) {
    Block block{[=](const PdfCanvas &c, double w) { return textHeight(c, text, s, w); },
                [=](PdfCanvas &c, QPointF at, double w) { drawText(c, at, w, text, s); },
                spaceAfter,
                {}};
    // `split` was left empty above, so boxedBlocks() moves a heading whole; this flag then makes
    // it step back from a page end that would fall right after the heading.
    block.keepWithNext = true;
    return block;
}

// A label in a narrow column and its value beside it, wrapped within its
// own column; 4 pt from the next row. A value taller than a page goes on
// over the next, under no label.
Block infoRow(const QString &label, const QString &value, const QColor &valueColor = kMain) {
    const TextStyle labelStyle = rowStyle(8.5, false, kSecondary);
    const TextStyle valueStyle = rowStyle(8.5, true, valueColor);
    // Label and value wrap independently, so the row takes the height of the taller one; counting
    // the value alone would let a wrapped label run into the next row.
    Block block{[=](const PdfCanvas &c, double w) {
                    return qMax(textHeight(c, label, labelStyle, kLabelColumn),
                                textHeight(c, value, valueStyle, w - kLabelColumn));
                },
                [=](PdfCanvas &c, QPointF at, double w) {
                    drawText(c, at, kLabelColumn, label, labelStyle);
                    drawText(c, at + QPointF(kLabelColumn, 0), w - kLabelColumn, value, valueStyle);
                },
                4,
                {}};
    block.split = [=](const PdfCanvas &c, double w, double h) {
        // Cut at the value column's width, the one used to measure and draw it. Another width
        // would wrap the text differently, and the cut would not fall where the drawn lines end.
        const auto [head, rest] = c.split(value, valueStyle, w - kLabelColumn, h);
        return std::pair{infoRow(label, head, valueColor), infoRow(QString(), rest, valueColor)};
    };
    return block;
}

// The number stands in a 16 pt column and the text wraps in the w - 16 beside it, so its further
// lines align under the first. The height counts the text alone, the number being a single short
// line. With no split, a clause goes whole to the next page.
Block clause(int number, const QString &text) {
    const TextStyle numberStyle = rowStyle(8.5, false, kAccent);
    const TextStyle textStyle = rowStyle(8.5, false, kMain);
    const QString label = QString::number(number) + u'.';
    return {[=](const PdfCanvas &c, double w) { return textHeight(c, text, textStyle, w - 16); },
            [=](PdfCanvas &c, QPointF at, double w) {
                drawText(c, at, 16, label, numberStyle);
                drawText(c, at + QPointF(16, 0), w - 16, text, textStyle);
            },
            4,
            {}};
}

void drawBox(PdfCanvas &canvas, const QRectF &rect) {
    canvas.box(rect, kBoxFill, kRule, 0.5, 4);
}

// Blocks in a box across the content, from the cursor down. A box taller
// than what is left of the page goes on over the next pages, closed at
// each page's foot and opened again at the next page's top. A short block
// moves whole to the next page; a long text (a quarter of a page or more)
// is cut between its lines where the page ends, when a quarter of a page
// or more is left for it. A heading never ends a page without what it
// heads.
void boxedBlocks(PdfCanvas &canvas, QList<Block> blocks, double padding = kBoxPadding) {
    const QRectF content = canvas.content();
    const double inner = content.width() - 2 * padding;
    // What a full page offers inside a box. For 700 pt of content and a padding of 11 it is 678,
    // and the quarter that decides below whether a text is cut is 169.5.
    const double page = content.height() - 2 * padding;
    // Measured once at the inner width and kept index for index beside `blocks`: whatever inserts
    // or replaces a block below must do the same here, or later boxes get the wrong height.
    QList<double> heights;
    for (const Block &block : blocks)
        heights.append(block.height(canvas, inner));
    // The height of blocks [from, to) with the gaps between them.
    const auto span = [&](qsizetype from, qsizetype to) {
        // The gap after the last block is left out, since the box's padding follows it: two blocks
        // of 20 and 30 with gaps of 4 take 54, not 58.
        double height = 0;
        for (qsizetype i = from; i < to; ++i)
            height += heights[i] + (i + 1 < to ? blocks[i].gap : 0);
        return height;
    };
    qsizetype next = 0;
    // Each turn either draws one box and moves `next` past its blocks, or starts a page and tries
    // again from the same block. The second kind cannot repeat forever: at the top of a page, at
    // least one block is taken even if it does not fit.
    while (next < blocks.size()) {
        const bool atTop = canvas.y() <= content.top() + 0.01;
        const double room = canvas.remaining() - 2 * padding;
        qsizetype end = next;
        // Takes as many whole blocks as fit. The 0.01 pt absorbs rounding in the sums, so that a
        // box exactly as tall as the room is not sent to the next page.
        while (end < blocks.size() && span(next, end + 1) <= room + 0.01)
            ++end;
        if (end < blocks.size() && blocks[end].split) {
            // The height left for the first block that did not fit, after the blocks taken and the
            // gap before it. With a room of 200, one block of 50 and a gap of 4, it is 146.
            const double left = room - span(next, end) - (end > next ? blocks[end - 1].gap : 0);
            const bool alone = end == next && atTop; // taller than a whole page
            // A block alone at the top of a page is cut whatever the quarters say, since no other
            // page would offer it more room. Elsewhere both quarters must hold, which avoids
            // leaving a few stray lines at a page's foot.
            if (alone || (heights[end] > page / 4 && left >= page / 4)) {
                auto [head, rest] = blocks[end].split(canvas, inner, left);
                blocks[end] = head;
                // The head is a new block, shorter than the one it replaces, so its height is
                // taken again. The rest goes right after it, becomes the first block of the next
                // box, and may be cut in its turn.
                heights[end] = head.height(canvas, inner);
                blocks.insert(end + 1, rest);
                heights.insert(end + 1, rest.height(canvas, inner));
                ++end;
            }
        }
        // Gives back the headings that would end this box. If nothing but headings had been taken,
        // `end` falls back to `next` and the whole group starts on a new page.
        while (end > next && end < blocks.size() && blocks[end - 1].keepWithNext)
            --end;
        if (end == next) {
            if (!atTop) {
                canvas.newPage();
                continue;
            }
            // Taller than a whole page and not to be cut: drawn as it is.
            ++end;
        }
        const double used = span(next, end);
        const double top = canvas.y();
        // Drawn before its blocks, so that the fill lies under the text and not over it.
        drawBox(canvas, QRectF(content.left(), top, content.width(), used + 2 * padding));
        double y = top + padding;
        for (qsizetype i = next; i < end; ++i) {
            blocks[i].draw(canvas, QPointF(content.left() + padding, y), inner);
            // This also adds the last block's gap, but `y` is not read after the loop; the cursor
            // below is set from `used`, which leaves that gap out.
            y += heights[i] + blocks[i].gap;
        }
        canvas.moveTo(top + used + 2 * padding);
        next = end;
        if (next < blocks.size())
            canvas.newPage();
    }
}

void headerBand(PdfCanvas &canvas) {
    const QRectF content = canvas.content();
    const TextStyle brand = style(17, true, false, kBandText, 1.5);
    const TextStyle tagline = style(8.5, false, true, kBandText, 0, Qt::AlignRight);
    // The 40 here and the 26 added to the band's height are the insets that adjusted(20, 13, -20,
    // -13) takes off again below. They must change together, or the texts are drawn in an area
    // other than the one they were measured for.
    const double innerWidth = content.width() - 40;
    const double inner = qMax(textHeight(canvas, QStringLiteral("ZELKA VOVAD"), brand, innerWidth),
                              textHeight(canvas, QStringLiteral("Gestion d'espaces événementiels"), tagline, innerWidth));
    const QRectF band(content.left(), canvas.y(), content.width(), inner + 26);
    canvas.box(band, kAccent);
    const QRectF textArea = band.adjusted(20, 13, -20, -13);
    canvas.textIn(textArea, QStringLiteral("ZELKA VOVAD"), brand);
    canvas.textIn(textArea, QStringLiteral("Gestion d'espaces événementiels"), tagline);
    canvas.moveTo(band.bottom());
}

TextStyle sectionTitleStyle() {
    return style(9.5, true, false, kMain, 0.3);
}

// A section's title with the space under it.
double sectionTitleHeight(const PdfCanvas &canvas, const QString &title) {
    // The same sum as in sectionTitle(), so that partiesSection() can choose its layout before
    // drawing anything. The 13 is the height of the coloured bar, the least a title takes, and the
    // 11 is where the text starts to its right.
    return qMax(13.0, textHeight(canvas, title, sectionTitleStyle(), canvas.content().width() - 11)) + 8;
}

void sectionTitle(PdfCanvas &canvas, const QString &title, double keepWithNext) {
    const TextStyle s = sectionTitleStyle();
    const double height = qMax(13.0, textHeight(canvas, title, s, canvas.content().width() - 11));
    // Title, space under it and the start of what follows are asked for in one call, so a page
    // break falls before the title. The cursor is read after it, because a break moves it.
    canvas.ensureSpace(height + 8 + keepWithNext);
    const double top = canvas.y();
    // Centres the 3 by 13 pt bar on the title: beside a title 25 pt tall it starts (25 - 13) / 2 =
    // 6 pt lower.
    canvas.box(QRectF(canvas.content().left(), top + (height - 13) / 2, 3, 13), kAccent);
    canvas.textIn(QRectF(canvas.content().left() + 11, top, canvas.content().width() - 11, height), title, s);
    canvas.moveTo(top + height + 8);
}

// A titled section whose box holds `blocks`; the title never stays alone
// at a page's foot.
void section(PdfCanvas &canvas, const QString &title, const QList<Block> &blocks) {
    // The title has to be followed by the first block alone, since boxedBlocks() can carry the
    // others to later pages. The 22 is twice kBoxPadding, so this measure uses the width the block
    // is drawn at; changing the padding means changing it here too.
    const double first = blocks.isEmpty() ? 0 : blocks.first().height(canvas, canvas.content().width() - 22);
    sectionTitle(canvas, title, first + 2 * kBoxPadding);
    boxedBlocks(canvas, blocks);
}

// ---- The contract.

struct ContractData {
    // Texts and dates taken from the top of the map are ready to print. The amounts stay numbers,
    // because financeRows() computes the balance from them and tests the caution.
    QString reference;
    QString nom;
    // `client` and `espace` stay maps and are read when their rows are built, so a value of the
    // wrong kind inside them stops the document during drawing, not in readContract().
    QVariantMap client;
    QVariantMap espace;
    QString typeLabel;
    QString nomEvenement;
    QString debut;
    QString fin;
    QString invites;
    double total = 0;
    double acompte = 0;
    double caution = 0;
    QString issued;
    QImage signature;
};

ContractData readContract(const QVariantMap &map, const QString &nom, const QByteArray &signaturePng) {
    ContractData d;
    d.reference = textAt(map, QStringLiteral("reference"), QStringLiteral("REF-???"));
    d.nom = nom;
    d.client = mapAt(map, QStringLiteral("client"));
    d.espace = mapAt(map, QStringLiteral("espace"));
    d.typeLabel = typeLabelAt(map);
    d.nomEvenement = textAt(map, QStringLiteral("nomEvenement"), kDash);
    d.debut = dateAt(map, QStringLiteral("dateDebut"), "dd MMM yyyy · HH:mm");
    d.fin = dateAt(map, QStringLiteral("dateFin"), "dd MMM yyyy · HH:mm");
    // Read with plainAt(), so a guest count prints as it stands whether it came as a number or as
    // a text.
    d.invites = plainAt(map, QStringLiteral("nbInvites"), kDash);
    d.total = numberAt(map, QStringLiteral("montantTotal"));
    d.acompte = numberAt(map, QStringLiteral("acompteVerse"));
    d.caution = numberAt(map, QStringLiteral("cautionVersee"));
    d.issued = today();
    // No bytes means an unsigned contract: the image stays null and SignatureColumn leaves room to
    // sign by hand. Bytes that do not decode stop the document, which would otherwise come out
    // looking unsigned.
    if (!signaturePng.isEmpty()) {
        d.signature = QImage::fromData(signaturePng);
        if (d.signature.isNull())
            throw DocumentError(QStringLiteral("La signature n'a pas pu être lue"));
    }
    return d;
}

QList<Block> tenantRows(const ContractData &d) {
    QList<Block> rows{
        headingBlock(QStringLiteral("LOCATAIRE"), rowStyle(8.5, true, kMain, 0.8), 4),
        infoRow(QStringLiteral("Nom"), textAt(d.client, QStringLiteral("nom"), kDash)),
        infoRow(QStringLiteral("Téléphone"), textAt(d.client, QStringLiteral("telephone"), kDash))};
    // A missing email adds no row, while a missing name or phone prints a dash in its row.
    if (const auto email = optionalTextAt(d.client, QStringLiteral("email")))
        rows.append(infoRow(QStringLiteral("Email"), *email));
    return rows;
}

QList<Block> lessorRows(const ContractData &d) {
    // The lessor's name is the one handed to generateContrat(); nothing in the reservation map is
    // read for this box.
    return {headingBlock(QStringLiteral("BAILLEUR"), rowStyle(8.5, true, kAccent, 0.8), 4),
            infoRow(QStringLiteral("Nom"), d.nom),
            infoRow(QStringLiteral("Qualité"), QStringLiteral("Propriétaire / Gérant"))};
}

double blocksHeight(const PdfCanvas &canvas, const QList<Block> &blocks, double width) {
    double height = 0;
    // The last block is recognised by its address, so the loop must go by reference: a copy would
    // never match, and a gap would be counted after the last block. An empty list does not enter
    // the loop, where last() would have nothing to return.
    for (const Block &block : blocks)
        height += block.height(canvas, width) + (&block != &blocks.last() ? block.gap : 0);
    return height;
}

// Draws straight down with no page break, so the caller has to see to the room. `at` is a copy:
// the caller's point does not move, and neither does the canvas cursor, which the caller sets
// afterwards.
void drawBlocks(PdfCanvas &canvas, const QList<Block> &blocks, QPointF at, double width) {
    for (const Block &block : blocks) {
        const double height = block.height(canvas, width);
        block.draw(canvas, at, width);
        at.ry() += height + block.gap;
    }
}

// The two parties side by side; one under the other when their boxes would
// not fit together in what is left of the page, the tenant's going on over
// the next pages between its lines. Moving the two boxes whole to the next
// page left the first one holding only the band and the title.
void partiesSection(PdfCanvas &canvas, const ContractData &d) {
    const QList<Block> left = lessorRows(d);
    const QList<Block> right = tenantRows(d);
    const QRectF content = canvas.content();
    const double boxWidth = (content.width() - 12) / 2;
    const double inner = boxWidth - 2 * kBoxPadding;
    // Both boxes get the height of the taller one, so that they end level: contents of 40 and 56
    // give two boxes of 56 + 22 = 78 pt.
    const double height =
        qMax(blocksHeight(canvas, left, inner), blocksHeight(canvas, right, inner)) + 2 * kBoxPadding;
    const QString title = QStringLiteral("ARTICLE 1 – PARTIES CONTRACTANTES");
    // Decided before anything is drawn, title included, since a drawn title could not be taken
    // back when the boxes turn out not to fit under it.
    if (sectionTitleHeight(canvas, title) + height > canvas.remaining()) {
        // Here the boxes span the full width and go through boxedBlocks(), which can break between
        // pages; drawBlocks(), used for the side-by-side layout, cannot.
        section(canvas, title, left);
        canvas.skip(8);
        boxedBlocks(canvas, right);
        return;
    }
    sectionTitle(canvas, title, height);
    const double top = canvas.y();
    drawBox(canvas, QRectF(content.left(), top, boxWidth, height));
    drawBox(canvas, QRectF(content.left() + boxWidth + 12, top, boxWidth, height));
    drawBlocks(canvas, left, QPointF(content.left() + kBoxPadding, top + kBoxPadding), inner);
    drawBlocks(canvas, right, QPointF(content.left() + boxWidth + 12 + kBoxPadding, top + kBoxPadding), inner);
    canvas.moveTo(top + height);
}

QList<Block> espaceRows(const ContractData &d) {
    QList<Block> rows{infoRow(QStringLiteral("Nom"), textAt(d.espace, QStringLiteral("nom"), kDash))};
    // With an address, the commune joins it on one row ("address, commune"); without one, the
    // commune gets a row of its own.
    if (!isMissing(d.espace.value(QStringLiteral("adresse"))))
        rows.append(infoRow(QStringLiteral("Adresse"), plain(d.espace.value(QStringLiteral("adresse"))) +
                                                           QStringLiteral(", ") +
                                                           plainAt(d.espace, QStringLiteral("commune"), QString())));
    else
        rows.append(infoRow(QStringLiteral("Commune"), textAt(d.espace, QStringLiteral("commune"), kDash)));
    rows.append(infoRow(QStringLiteral("Capacité maximale"),
                        plainAt(d.espace, QStringLiteral("capaciteMax"), kDash) + QStringLiteral(" personnes")));
    return rows;
}

QList<Block> evenementRows(const ContractData &d) {
    return {infoRow(QStringLiteral("Type"), d.typeLabel),
            infoRow(QStringLiteral("Nom de l'événement"), d.nomEvenement),
            infoRow(QStringLiteral("Date de début"), d.debut),
            infoRow(QStringLiteral("Date de fin"), d.fin),
            infoRow(QStringLiteral("Nombre d'invités"), d.invites + QStringLiteral(" personnes"))};
}

QList<Block> financeRows(const ContractData &d) {
    // A rest of zero or less, when the deposit covers the total, prints as 0 in green; a positive
    // one prints in red. The colour and the amount both hang on `due`, so they cannot disagree.
    const qint64 balance = MoneySplit::byAmount(d.total, d.acompte).rest;
    const bool due = balance > 0;
    QList<Block> rows{infoRow(QStringLiteral("Montant total"), Formats::money(d.total)),
                      infoRow(QStringLiteral("Acompte versé"), Formats::money(d.acompte)),
                      infoRow(QStringLiteral("Solde à régler"), Formats::money(due ? double(balance) : 0),
                              due ? kRed : kGreen)};
    // The caution is listed but does not enter the balance above, which is computed from the total
    // and the deposit alone.
    if (d.caution > 0)
        rows.append(infoRow(QStringLiteral("Caution"), Formats::money(d.caution)));
    return rows;
}

QList<Block> clauses() {
    // Adjacent literals are joined into one text, so the commas alone separate the clauses. A
    // comma lost between two of them would merge both into one clause and shift the numbers after
    // it.
    static const char *const texts[] = {
        "Le locataire s'engage à respecter le règlement intérieur et la capacité d'accueil maximale autorisée.",
        "Tout dommage causé aux équipements ou aux locaux sera à la charge du locataire et déduit de la caution "
        "versée.",
        "L'annulation doit être notifiée dans les délais prévus. Passé ce délai, l'acompte versé reste acquis au "
        "bailleur.",
        "L'accès à l'espace est autorisé uniquement pendant les heures convenues. Tout dépassement fera l'objet "
        "d'une facturation supplémentaire.",
        "Le bailleur décline toute responsabilité pour les dommages causés aux personnes ou aux biens des invités "
        "lors de l'événement."};
    QList<Block> blocks;
    int number = 1;
    for (const char *text : texts)
        blocks.append(clause(number++, QString::fromUtf8(text)));
    return blocks;
}

void titleBlock(PdfCanvas &canvas, const ContractData &d) {
    canvas.skip(18);
    canvas.text(QStringLiteral("CONTRAT DE LOCATION D'ESPACE ÉVÉNEMENTIEL"),
                style(12.5, true, false, kMain, 0.4, Qt::AlignHCenter));
    canvas.skip(5);
    canvas.text(QStringLiteral("Référence : ") + d.reference, style(9.5, false, false, kSecondary, 0, Qt::AlignHCenter));
    // The day the document is generated, from today(), not a date of the reservation.
    canvas.text(QStringLiteral("Fait à Abidjan le ") + d.issued, style(9, false, true, kSecondary, 0, Qt::AlignHCenter));
    canvas.skip(14);
    canvas.rule(kRule, 0.5, 0);
    canvas.skip(12);
}

// One signature column: caption, room to sign (or the signature), the line
// and the name under it.
struct SignatureColumn {
    QString caption;
    QString name;
    QImage image;

    // Without an image, 26 pt to sign by hand. With one, the picture's 44 pt plus 3 above and 3
    // below, which is why drawHead() places it at y + 3.
    double roomHeight() const { return image.isNull() ? 26 : 44 + 6; }
    // The caption, the room to sign and the line, down to where the name starts.
    double headHeight(const PdfCanvas &c, double width) const {
        // Must add up what drawHead() draws, because draw() puts the name at this offset. A
        // caption of 10 pt with no image gives 10 + 26 + 0.5 + 4 = 40.5: room, line, then the
        // space above the name.
        return textHeight(c, caption, captionStyle(), width) + roomHeight() + 0.5 + 4;
    }
    double height(const PdfCanvas &c, double width) const {
        return headHeight(c, width) + textHeight(c, name, nameStyle(), width);
    }
    void draw(PdfCanvas &c, QPointF at, double width) const {
        drawHead(c, at, width);
        drawText(c, QPointF(at.x(), at.y() + headHeight(c, width)), width, name, nameStyle());
    }
    void drawHead(PdfCanvas &c, QPointF at, double width) const {
        drawText(c, at, width, caption, captionStyle());
        double y = at.y() + textHeight(c, caption, captionStyle(), width);
        if (!image.isNull())
            c.image(QRectF(at.x(), y + 3, width, 44), image);
        y += roomHeight();
        // A quarter point is half the line's thickness, so the stroke fills y to y + 0.5, the
        // space headHeight() counts for it.
        c.line(QPointF(at.x(), y + 0.25), QPointF(at.x() + width, y + 0.25), kMain, 0.5);
    }
    static TextStyle captionStyle() { return rowStyle(8.5, true, kSecondary); }
    static TextStyle nameStyle() { return rowStyle(8.5, false, kMain); }
};

// Signatures whose names are taller than a page (a client sent whole keeps
// a name as long as a note): the captions, the room to sign and the lines
// from the cursor, and the names under them going on over the next pages
// between their lines. Moved to the foot of a page, the row was drawn
// above the page's top edge, its caption and the names' first words lost.
void tallSignatureRow(PdfCanvas &canvas, const SignatureColumn &lessor, const SignatureColumn &tenant,
                      double width) {
    const QRectF content = canvas.content();
    const TextStyle nameStyle = SignatureColumn::nameStyle();
    // The shorter head starts lower by the difference. With captions of equal height and a
    // tenant's signature image, that is 50 - 26 = 24 pt for the lessor's.
    const double head = qMax(lessor.headHeight(canvas, width), tenant.headHeight(canvas, width));
    const double oneLine = textHeight(canvas, QStringLiteral("Ag"), nameStyle, width);
    // Asks for the rule, the 10 pt under it, the heads and at least one line of a name, so that
    // the signature lines do not end a page with no name below them.
    if (canvas.remaining() < 0.5 + 10 + head + oneLine)
        canvas.newPage();
    const double ruleAt = canvas.y();
    canvas.line(QPointF(content.left(), ruleAt + 0.25), QPointF(content.right(), ruleAt + 0.25), kRule, 0.5);
    const double top = ruleAt + 0.5 + 10;
    const double right = content.left() + width + 40;
    // The two lines level, the names starting under them.
    lessor.drawHead(canvas, QPointF(content.left(), top + head - lessor.headHeight(canvas, width)), width);
    tenant.drawHead(canvas, QPointF(right, top + head - tenant.headHeight(canvas, width)), width);
    QString names[2] = {lessor.name, tenant.name};
    const double columns[2] = {content.left(), right};
    double y = top + head;
    // Each turn fills the rest of one page in both columns from the same `y`. A name already
    // finished is skipped, and the longer one decides whether another page follows.
    for (;;) {
        double used = 0;
        for (int i = 0; i < 2; ++i) {
            if (names[i].isEmpty())
                continue;
            auto [shown, rest] = canvas.split(names[i], nameStyle, width, content.bottom() - y);
            // Without this, a split that hands back nothing on a whole page would leave the name
            // unchanged and the loop would add pages without end. Lower on a page, an empty piece
            // is fine: the next page offers more height.
            if (shown.isEmpty() && y <= content.top() + 0.01) // not one line on a whole page
                std::tie(shown, rest) = canvas.split(names[i], nameStyle, width, oneLine);
            const double height = textHeight(canvas, shown, nameStyle, width);
            drawText(canvas, QPointF(columns[i], y), width, shown, nameStyle);
            used = qMax(used, height);
            names[i] = rest;
        }
        if (names[0].isEmpty() && names[1].isEmpty()) {
            // `used` is the taller of the two last pieces, so the cursor ends below both names.
            canvas.moveTo(y + used);
            return;
        }
        canvas.newPage();
        y = content.top();
    }
}

// The signatures close the contract at the foot of its last page.
void signatureRow(PdfCanvas &canvas, const ContractData &d) {
    // The lessor's column is built with a null image, so it keeps the room for a signature by hand
    // even when the tenant's is drawn.
    const SignatureColumn lessor{QStringLiteral("Signature du Bailleur"), d.nom, QImage()};
    const SignatureColumn tenant{QStringLiteral("Signature du Locataire"),
                                 textAt(d.client, QStringLiteral("nom"), kDash), d.signature};
    const QRectF content = canvas.content();
    const double width = (content.width() - 40) / 2;
    const double leftHeight = lessor.height(canvas, width);
    const double rightHeight = tenant.height(canvas, width);
    const double height = qMax(leftHeight, rightHeight);
    const double total = 0.5 + 10 + height;
    // Compared with a whole page and not with what is left of this one: a row that fits on an
    // empty page is moved there just below, and only a taller one needs cutting.
    if (total > content.height()) {
        tallSignatureRow(canvas, lessor, tenant, width);
        return;
    }
    if (canvas.remaining() < total)
        canvas.newPage();
    // Placed from the bottom margin up, whatever the cursor says. The check above makes that
    // possible: with at least `total` left, the row cannot reach up into the sections already
    // drawn.
    const double ruleAt = content.bottom() - total;
    canvas.line(QPointF(content.left(), ruleAt + 0.25), QPointF(content.right(), ruleAt + 0.25), kRule, 0.5);
    const double top = ruleAt + 0.5 + 10;
    // The shorter column is centred against the taller: one 24 pt shorter starts 12 pt lower. In
    // tallSignatureRow() it is the two signature lines that are put level instead.
    lessor.draw(canvas, QPointF(content.left(), top + (height - leftHeight) / 2), width);
    tenant.draw(canvas, QPointF(content.left() + width + 40, top + (height - rightHeight) / 2), width);
    canvas.moveTo(top + height);
}

void drawContract(PdfCanvas &canvas, const ContractData &d) {
    headerBand(canvas);
    titleBlock(canvas, d);
    partiesSection(canvas, d);
    canvas.skip(12);
    section(canvas, QStringLiteral("ARTICLE 2 – ESPACE LOUÉ"), espaceRows(d));
    canvas.skip(12);
    section(canvas, QStringLiteral("ARTICLE 3 – ÉVÉNEMENT"), evenementRows(d));
    canvas.skip(12);
    section(canvas, QStringLiteral("ARTICLE 4 – CONDITIONS FINANCIÈRES"), financeRows(d));
    canvas.skip(12);
    section(canvas, QStringLiteral("ARTICLE 5 – CONDITIONS GÉNÉRALES"), clauses());
    // Has to come last: it takes the foot of the page and leaves the cursor on the bottom margin,
    // with no room under it.
    signatureRow(canvas, d);
}

// ---- The invoice.

struct InvoiceData {
    // Unlike ContractData, this holds no map: the values are all read in readInvoice(), so one of
    // the wrong kind stops the invoice before its first line is drawn. The email stays optional
    // because a missing one has no line in the box.
    QString reference;
    QString number;
    QString clientNom;
    QString telephone;
    std::optional<QString> email;
    QString espaceNom;
    QString evenement;
    QString date;
    double total = 0;
    double acompte = 0;
    double caution = 0;
    double net = 0;
    QString issued;
};

InvoiceData readInvoice(const QVariantMap &map) {
    InvoiceData d;
    d.reference = textAt(map, QStringLiteral("reference"), QStringLiteral("REF-???"));
    d.number = ReservationPdfGenerator::invoiceNumber(d.reference);
    const QVariantMap client = mapAt(map, QStringLiteral("client"));
    d.clientNom = textAt(client, QStringLiteral("nom"), kDash);
    // Read as it stands, so a phone sent as a number prints its digits; the contract's tenant rows
    // accept a text and nothing else.
    d.telephone = plainAt(client, QStringLiteral("telephone"), kDash);
    d.email = optionalTextAt(client, QStringLiteral("email"));
    d.espaceNom = plainAt(mapAt(map, QStringLiteral("espace")), QStringLiteral("nom"), kDash);
    d.evenement = plainAt(map, QStringLiteral("nomEvenement"), kDash);
    d.date = dateAt(map, QStringLiteral("dateDebut"), "dd MMM yyyy");
    d.total = numberAt(map, QStringLiteral("montantTotal"));
    d.acompte = numberAt(map, QStringLiteral("acompteVerse"));
    d.caution = numberAt(map, QStringLiteral("cautionVersee"));
    // A deposit above the total gives a net of 0, not a negative amount. The caution does not
    // enter it.
    d.net = double(qMax<qint64>(0, MoneySplit::byAmount(d.total, d.acompte).rest));
    d.issued = today();
    return d;
}

void invoiceHeading(PdfCanvas &canvas, const InvoiceData &d) {
    canvas.skip(24);
    const QRectF content = canvas.content();
    constexpr double boxWidth = 185;
    const double leftWidth = content.width() - boxWidth - 16;
    const QList<Block> left{
        textBlock(QStringLiteral("FACTURE"), style(24, true, false, kMain, 1), 5),
        textBlock(QStringLiteral("N° ") + d.number, style(11, true, false, kAccent), 6),
        textBlock(QStringLiteral("Date : ") + d.issued, style(9.5, false, false, kSecondary), 2),
        textBlock(QStringLiteral("Réf. réservation : ") + d.reference, style(9, false, false, kSecondary))};
    QList<Block> box{
        headingBlock(QStringLiteral("FACTURER À"), style(7.5, true, false, kAccent, 0.8), 4),
        textBlock(d.clientNom, style(11, true, false, kMain), 3),
        textBlock(QStringLiteral("Tél : ") + d.telephone, style(9, false, false, kSecondary), 2)};
    if (d.email)
        box.append(textBlock(*d.email, style(8.5, false, false, kSecondary)));
    // The 24 is the 12 pt of padding on both sides, taken off the width and added to the height.
    // The drawing further down and the call to boxedBlocks() use the same 12.
    const double boxHeight = blocksHeight(canvas, box, boxWidth - 24) + 24;
    const double height = qMax(blocksHeight(canvas, left, leftWidth), boxHeight);
    if (height > canvas.remaining()) {
        // A client's details longer than what is left under the band (the
        // back end keeps a client given whole as it came): the box goes
        // under the heading, across the page, and on over the next pages
        // between its lines. Moving the row whole to the next page left the
        // first one holding only the band.
        const double leftHeight = blocksHeight(canvas, left, content.width());
        drawBlocks(canvas, left, QPointF(content.left(), canvas.y()), content.width());
        canvas.skip(leftHeight + 16);
        boxedBlocks(canvas, box, 12);
        return;
    }
    const double top = canvas.y();
    drawBlocks(canvas, left, QPointF(content.left(), top), leftWidth);
    drawBox(canvas, QRectF(content.right() - boxWidth, top, boxWidth, boxHeight));
    drawBlocks(canvas, box, QPointF(content.right() - boxWidth + 12, top + 12), boxWidth - 24);
    // Below the taller of the two sides, as either can be: a long client name makes the box
    // outgrow the heading.
    canvas.moveTo(top + height);
}

// One cell of the invoice table: its text and an optional line under it.
struct Cell {
    QString text;
    TextStyle style;
    QString sub;

    // The 20 and the 18 are the cell's insets, 10 on each side and 9 above and below, which draw()
    // applies as its (10, 9) offset. A text of 12 with a second line of 9 takes 12 + 2 + 9 + 18 =
    // 41.
    double height(const PdfCanvas &c, double width) const {
        double h = textHeight(c, text, style, width - 20);
        if (!sub.isEmpty())
            h += 2 + textHeight(c, sub, subStyle(), width - 20);
        return h + 18;
    }
    void draw(PdfCanvas &c, QPointF at, double width) const {
        drawText(c, at + QPointF(10, 9), width - 20, text, style);
        if (!sub.isEmpty())
            drawText(c, at + QPointF(10, 9 + textHeight(c, text, style, width - 20) + 2), width - 20, sub, subStyle());
    }
    // The leading :: is needed: inside Cell, `style` is the field, which hides the function of
    // that name. The second line keeps the alignment of the first.
    TextStyle subStyle() const { return ::style(7.5, false, false, kSecondary, 0, style.align); }
};

struct TableRow {
    Cell left;
    Cell right;
    QColor fill;
};

// The taller cell sets the height of the whole row, so a designation wrapped over several lines
// and its one-line amount share one rectangle.
double rowHeight(const PdfCanvas &canvas, const TableRow &row, const QList<double> &widths) {
    return qMax(row.left.height(canvas, widths[0]), row.right.height(canvas, widths[1]));
}

// Draws at the cursor without checking the room; invoiceTable() does that, because a new page must
// also bring the header back.
void tableRow(PdfCanvas &canvas, const TableRow &row, const QList<double> &widths) {
    const double height = rowHeight(canvas, row, widths);
    const QRectF content = canvas.content();
    const QRectF rect(content.left(), canvas.y(), content.width(), height);
    canvas.box(rect, row.fill, kRule, 0.5);
    canvas.line(QPointF(rect.left() + widths[0], rect.top()), QPointF(rect.left() + widths[0], rect.bottom()),
                kRule, 0.5);
    row.left.draw(canvas, rect.topLeft(), widths[0]);
    row.right.draw(canvas, rect.topLeft() + QPointF(widths[0], 0), widths[1]);
    canvas.moveTo(rect.bottom());
}

void invoiceTable(PdfCanvas &canvas, const InvoiceData &d) {
    canvas.skip(28);
    const double width = canvas.content().width();
    // The width is shared 3 to 1.6, in 4.6 parts: 460 pt give columns of 300 and 160. They add up
    // to the content's width, which tableRow() relies on for its rectangle.
    const QList<double> widths{width * 3 / 4.6, width * 1.6 / 4.6};
    const TextStyle header = style(8, true, false, Qt::white, 0.5);
    const TextStyle body = style(10, false, false, kMain);
    const TextStyle amount = style(10, false, false, kMain, 0, Qt::AlignRight);
    const TableRow head{{QStringLiteral("DÉSIGNATION"), header, {}},
                        {QStringLiteral("MONTANT"), header.withAlign(Qt::AlignRight), {}},
                        kMain};
    QList<TableRow> rows{{{QStringLiteral("Location d'espace — ") + d.espaceNom, body,
                           QStringLiteral("Événement : ") + d.evenement + QStringLiteral("  ·  ") + d.date},
                          {Formats::money(d.total), amount, {}},
                          QColor()}};
    if (d.acompte > 0)
        rows.append(TableRow{{QStringLiteral("Acompte versé (déjà réglé)"), body, {}},
                     {QStringLiteral("- ") + Formats::money(d.acompte), amount.withColor(kRed), {}},
                     QColor()});
    if (d.caution > 0)
        rows.append(TableRow{{QStringLiteral("Caution versée"), body, {}}, {Formats::money(d.caution), amount, {}}, QColor()});
    // Printed from d.net and not added up from the rows above, so adding or removing a row does
    // not change the amount to pay.
    rows.append(TableRow{{QStringLiteral("NET À PAYER"), body.withBold(), {}},
                 {Formats::money(d.net), amount.withBold().withColor(kAccent), {}},
                 kNetFill});
    // The header starts the page its first row is on, and comes again at
    // the top of each page the table goes on over: it never ends a page.
    const double headHeight = rowHeight(canvas, head, widths);
    canvas.ensureSpace(headHeight + rowHeight(canvas, rows.first(), widths));
    tableRow(canvas, head, widths);
    for (const TableRow &row : rows) {
        const double height = rowHeight(canvas, row, widths);
        // A row is not cut: when it does not fit, it moves whole to the next page, under a new
        // header. The first row passes this test on the page the header was just drawn on, thanks
        // to the space asked for above.
        if (height > canvas.remaining() + 0.01) {
            canvas.newPage();
            tableRow(canvas, head, widths);
        }
        tableRow(canvas, row, widths);
    }
}

Block payRow(const QString &name, const QString &description) {
    const TextStyle nameStyle = style(9, true, false, kMain);
    const TextStyle descriptionStyle = style(9, false, false, kSecondary);
    const QString label = name + QStringLiteral(" : ");
    return {[=](const PdfCanvas &c, double w) {
                // The 2 pt beyond the measured width keep a rounding difference from wrapping the
                // label when it is drawn in `nameWidth`. The drawing function repeats this sum,
                // and both must stay the same.
                const double nameWidth = c.measure(label, nameStyle, w).width() + 2;
                return qMax(textHeight(c, label, nameStyle, w - 13),
                            textHeight(c, description, descriptionStyle, qMax(40.0, w - 13 - nameWidth)));
            },
            [=](PdfCanvas &c, QPointF at, double w) {
                const double lineHeight = textHeight(c, label, nameStyle, w);
                // A 5 pt square with corners of 2.5 comes out as a dot, centred on the label's
                // line: for a line of 12 it starts 12 / 2 - 2.5 = 3.5 pt down.
                c.box(QRectF(at.x(), at.y() + lineHeight / 2 - 2.5, 5, 5), kAccent, QColor(), 0, 2.5);
                const double nameWidth = c.measure(label, nameStyle, w).width() + 2;
                drawText(c, at + QPointF(13, 0), nameWidth, label, nameStyle);
                // At least 40 pt are kept for the description, even when a long name uses up the
                // row, so the width never reaches zero or below. The height function applies the
                // same minimum.
                drawText(c, at + QPointF(13 + nameWidth, 0), qMax(40.0, w - 13 - nameWidth), description,
                         descriptionStyle);
            },
            4};
}

const QString kThanks = QStringLiteral("Merci pour votre confiance !");
const QString kClosing = QStringLiteral("ZELKA VOVAD — Gestion d'espaces événementiels en Côte d'Ivoire");

// A function shared by footerHeight() and invoiceFooter(), so that the closing lines are measured
// and drawn in the same style.
TextStyle thanksStyle() {
    return style(11.5, true, false, kAccent, 0, Qt::AlignHCenter);
}

TextStyle closingStyle() {
    return style(8, false, true, kSecondary, 0, Qt::AlignHCenter);
}

// The closing lines' height, rule included.
double footerHeight(const PdfCanvas &canvas) {
    // Follows invoiceFooter() step by step: the rule, 8 pt, the thanks, 4 pt, the closing line.
    // paymentBox() uses it to keep that room before the footer exists, so a spacing changed in one
    // place must change in the other.
    const double width = canvas.content().width();
    return 0.5 + 8 + textHeight(canvas, kThanks, thanksStyle(), width) + 4 +
           textHeight(canvas, kClosing, closingStyle(), width);
}

// Least room kept between what the page holds and its closing lines.
constexpr double kAboveFooter = 12;

// Kept whole: a box that does not hold under the table starts the next page,
// and takes the closing lines with it, which never stand alone on a page.
void paymentBox(PdfCanvas &canvas) {
    const QList<Block> blocks{
        headingBlock(QStringLiteral("MODES DE PAIEMENT ACCEPTÉS"), style(8.5, true, false, kMain, 0.4), 9),
        payRow(QStringLiteral("Wave"), QStringLiteral("Transfert via l'application Wave")),
        payRow(QStringLiteral("Orange Money"), QStringLiteral("Transfert Orange Money (*144#)")),
        payRow(QStringLiteral("MTN Mobile Money"), QStringLiteral("Transfert MTN Money (*126#)")),
        payRow(QStringLiteral("Espèces / Virement"),
               QStringLiteral("Paiement en liquide ou virement bancaire"))};
    constexpr double padding = 14;
    const double height = blocksHeight(canvas, blocks, canvas.content().width() - 2 * padding) + 2 * padding;
    const double closing = kAboveFooter + footerHeight(canvas);
    // With 200 pt left, a box of 150 and 45 for the closing lines, 28 + 150 + 45 = 223 sends both
    // to a new page. The second test leaves the cursor alone when it is already at a page's top,
    // where a new page would add nothing but a blank one.
    if (28 + height + closing > canvas.remaining() + 0.01 && canvas.y() > canvas.content().top() + 0.01)
        canvas.newPage();
    else
        canvas.skip(28);
    // Given the padding the height was computed with; the default one would draw a box of another
    // size than the one just checked.
    boxedBlocks(canvas, blocks, padding);
}

void invoiceFooter(PdfCanvas &canvas) {
    const QRectF content = canvas.content();
    const double height = footerHeight(canvas);
    if (canvas.remaining() < height + kAboveFooter)
        canvas.newPage();
    // Counted up from the bottom margin, so the closing lines stand at the foot of the page
    // however short the invoice is.
    const double top = content.bottom() - height;
    canvas.line(QPointF(content.left(), top + 0.25), QPointF(content.right(), top + 0.25), kRule, 0.5);
    const double thanksTop = top + 0.5 + 8;
    drawText(canvas, QPointF(content.left(), thanksTop), content.width(), kThanks, thanksStyle());
    drawText(
        canvas,
        QPointF(content.left(), thanksTop + textHeight(canvas, kThanks, thanksStyle(), content.width()) + 4),
        content.width(), kClosing, closingStyle());
    canvas.moveTo(content.bottom());
}

void drawInvoice(PdfCanvas &canvas, const InvoiceData &d) {
    headerBand(canvas);
    invoiceHeading(canvas, d);
    invoiceTable(canvas, d);
    // Must come right before the footer, because it chooses its page by counting the closing lines
    // as what follows it.
    paymentBox(canvas);
    invoiceFooter(canvas);
}

// ---- The lessor's name.

QCoro::Task<void> fetchLessorName(QPointer<LessorNameRequest> request) {
    QString nom = QStringLiteral("Propriétaire");
    // Everything that can fail stays inside the try, the provider lookup included, so that
    // finish() is still reached. Otherwise the request would stay busy and later calls to fetch()
    // would return at once.
    try {
        auto *api = ProviderContainer::current()->notifier<ApiClient>();
        const QJsonValue me = co_await api->get(QStringLiteral("/auth/me"));
        const QJsonValue value = me.toObject().value(QStringLiteral("nom"));
        // A missing name, or one that is not a text, keeps the default; an empty text replaces it.
        if (value.isString())
            nom = value.toString();
    } catch (...) {
        // Any failure leaves the default name, without a message.
    }
    // The request can be destroyed while the answer is awaited. The QPointer is then null and the
    // result is dropped, where a plain pointer would dangle.
    if (request)
        request->finish(nom);
}

// The constant is there for its initialiser, which registers the screen when static objects are
// set up; its value is not read here.
const bool screenRegistered = Navigator::registerScreen(
    QStringLiteral("SignatureScreen"), QStringLiteral("core/services/reservation_documents/SignatureScreen.qml"));
} // namespace

QByteArray ReservationPdfGenerator::generateContrat(const QVariantMap &reservation, const QString &nom,
                                                    const QByteArray &signaturePng) {
    // Declared before the call because the drawing lambda holds it by reference; it lives until
    // buildPdf() has returned the finished bytes.
    const ContractData data = readContract(reservation, nom, signaturePng);
    return buildPdf(
        PdfPageFormat::a4(kPageMargin), [&](PdfCanvas &canvas) { drawContract(canvas, data); },
        QStringLiteral("Contrat — ") + data.reference, referenceAndPageNumber(data.reference, kSecondary));
}

QByteArray ReservationPdfGenerator::generateFacture(const QVariantMap &reservation) {
    const InvoiceData data = readInvoice(reservation);
    // The title carries the reservation's reference, while the page marks get the invoice number
    // derived from it.
    return buildPdf(
        PdfPageFormat::a4(kPageMargin), [&](PdfCanvas &canvas) { drawInvoice(canvas, data); },
        QStringLiteral("Facture — ") + data.reference, referenceAndPageNumber(data.number, kSecondary));
}

QString ReservationPdfGenerator::invoiceNumber(const QString &reference) {
    return QString(reference).replace(QStringLiteral("VUZ-"), QStringLiteral("FAC-"));
}

QString ReservationPdfGenerator::whatsAppSummary(const QVariantMap &reservation, const QString &title) {
    using ReservationMap::number;
    using ReservationMap::text;
    // This message reads the map leniently, unlike the documents: a client that is not an object
    // gives an empty map and so no name, and the ReservationMap functions turn a wrong kind into 0
    // or a dash instead of throwing.
    const QVariant nom = reservation.value(QStringLiteral("client")).toMap().value(QStringLiteral("nom"));
    const double total = number(reservation.value(QStringLiteral("montantTotal")));
    const MoneySplit::Parts parts =
        MoneySplit::byAmount(total, number(reservation.value(QStringLiteral("acompteVerse"))));
    // Kept at 0 or above, as in financeRows() and readInvoice(), so that the message and the
    // documents state the same balance.
    const double balance = double(qMax<qint64>(0, parts.rest));
    const auto start = ReservationMap::moment(reservation.value(QStringLiteral("dateDebut")));
    return QStringLiteral("Bonjour ") + (isMissing(nom) ? QString() : plain(nom)) +
           QStringLiteral(",\nVeuillez trouver ci-joint votre ") + title.toLower() +
           QStringLiteral(" Zelka Ridad.\n\nRéférence : ") + text(reservation.value(QStringLiteral("reference"))) +
           QStringLiteral("\nÉvénement : ") + text(reservation.value(QStringLiteral("nomEvenement"))) +
           QStringLiteral("\nDate : ") + (start ? Formats::formatDate(*start, QStringLiteral("dd MMM yyyy")) : kDash) +
           QStringLiteral("\nMontant total : ") + Formats::money(total) + QStringLiteral("\nSolde restant : ") +
           Formats::money(balance) + QStringLiteral("\n\nPour toute question, n'hésitez pas à nous contacter.");
}

QString ReservationPdfGenerator::fileName(const QString &prefix, const QVariantMap &reservation) {
    // An empty fallback in place of the usual dash lets the next line treat a missing reference
    // like an empty one. With the prefix "contrat-", the reference "VUZ-12" gives the stem
    // "vuz-12", and none at all gives "resa".
    const QString reference = ReservationMap::text(reservation.value(QStringLiteral("reference")), QString());
    const QString stem = reference.isEmpty() ? QStringLiteral("resa") : reference.toLower();
    return safeFileName(prefix + stem + QStringLiteral(".pdf"), prefix + QStringLiteral("resa"));
}

DocumentJob *ReservationPdfGenerator::contrat(const QVariantMap &reservation, const QString &nom,
                                              const QByteArray &signaturePng) {
    // Generated on a worker: it gets a plain copy of what QML handed over.
    const QVariantMap data = DocumentWorker::plain(reservation);
    // The lambda owns copies of the data, the name and the signature: it may run after this call
    // has returned, when references to the arguments would no longer be valid.
    return new DocumentJob([data, nom, signaturePng] { return generateContrat(data, nom, signaturePng); });
}

DocumentJob *ReservationPdfGenerator::facture(const QVariantMap &reservation) {
    const QVariantMap data = DocumentWorker::plain(reservation);
    return new DocumentJob([data] { return generateFacture(data); });
}

void ReservationPdfGenerator::showExportSheet(QQuickItem *context, DocumentJob *generator, const QString &title,
                                              const QString &fileName, const QVariantMap &reservation) {
    // The message is composed here, from the reservation itself; it does not wait for the
    // generated file or depend on it.
    DocumentJob::showExportSheet(context, generator, title, fileName, whatsAppSummary(reservation, title));
}

void LessorNameRequest::fetch() {
    // One request at a time: a call made while busy is dropped, and the ready() of the running
    // request serves both.
    if (m_busy)
        return;
    // Set before the coroutine is called, which runs at once up to its first suspension. If it
    // fails there, finish() clears the flag inside that call, and setting it afterwards would
    // leave the request busy for good.
    m_busy = true;
    emit busyChanged();
    // The returned task is not kept: the coroutine goes on without it and reports through
    // finish().
    fetchLessorName(QPointer<LessorNameRequest>(this));
}

void LessorNameRequest::finish(const QString &nom) {
    // Cleared before ready() is emitted, so that a slot connected to it can call fetch() again
    // straight away.
    m_busy = false;
    emit busyChanged();
    emit ready(nom);
}
