/*
 * Lays out one quote as an A4 PDF, from the header band down to the closing line, and wraps that
 * work in a job. The drawing functions share a single piece of state, the canvas's vertical
 * position: each block starts where the previous one left it and moves it below itself. Heights
 * are measured before anything is drawn, so that a block, or a title and what goes with it, can
 * move to the next page whole. Measuring and drawing are separate functions that repeat the same
 * fonts, widths and gaps, so a change to one has to be made in the other. The lines table and the
 * conditions may run over several pages; the other blocks are kept whole.
 */
#include "devis_pdf_generator.h"

#include <QSizeF>

#include "core/services/documents/document_job.h"
#include "core/services/documents/pdf_canvas.h"
#include "core/services/reservation_documents/reservation_map.h"
#include "core/theme/formats.h"

namespace {
const QColor kAccent(0xFF, 0x66, 0x00);
const QColor kInk(0x0A, 0x0A, 0x0F);
const QColor kGrey(0x66, 0x66, 0x80);
const QColor kBlack(0x00, 0x00, 0x00);
const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kRule(0xDD, 0xDD, 0xEE);
const QColor kBox(0xF5, 0xF5, 0xF0);
// Stands in for an empty client name, telephone or event title, whose rows stay on the page; an
// empty email or space drops its row instead.
const QString kDash = QStringLiteral("—");

constexpr double kMargin = 48;
constexpr double kBoxPadding = 11;
// The label's share of a row. The value gets the rest: a row 200 wide leaves 108 for it.
constexpr double kLabelColumn = 92;
// The padding on each side of a table cell, so it counts twice: a column 100 wide holds text 84
// wide, and a row is 12 taller than its text.
constexpr double kCellX = 8;
constexpr double kCellY = 6;

// The fixed line height goes into measured and drawn text alike, which keeps the two in step.
TextStyle style(double size, bool bold, bool italic, const QColor &color, double spacing = 0,
                Qt::Alignment align = Qt::AlignLeft) {
    TextStyle s;
    s.size = size;
    s.bold = bold;
    s.italic = italic;
    s.color = color;
    s.letterSpacing = spacing;
    s.align = align;
    s.lineHeight = 1.15;
    return s;
}

// The result holds only for this style and width; the drawing that follows has to use the same
// ones.
double heightOf(const PdfCanvas &canvas, const QString &text, const TextStyle &s, double width) {
    return canvas.measure(text, s, width).height();
}

// Draws at a given point and leaves the canvas position to the caller, which moves it once the
// whole block is done.
void drawAt(PdfCanvas &canvas, QPointF at, double width, const QString &text, const TextStyle &s) {
    canvas.textIn(QRectF(at, QSizeF(width, heightOf(canvas, text, s, width))), text, s);
}

QString money(double amount) {
    return Formats::money(amount);
}

QString longDate(const QDateTime &at) {
    return Formats::formatDate(at, QStringLiteral("dd MMMM yyyy"));
}

// The label is kept without its " :", which rowHeight and drawRow both add, so the measured text
// is the drawn one.
struct Row {
    QString label;
    QString value;
};

// The taller of label and value, plus a gap of 3 below. It mirrors drawRow's sizes and widths; the
// colour passed has no effect on the height.
double rowHeight(const PdfCanvas &canvas, const Row &row, double width) {
    return qMax(heightOf(canvas, row.label + QStringLiteral(" :"), style(9, false, false, kGrey),
                         kLabelColumn),
                heightOf(canvas, row.value, style(9, true, false, kInk), width - kLabelColumn)) +
           3;
}

void drawRow(PdfCanvas &canvas, const Row &row, QPointF at, double width) {
    drawAt(canvas, at, kLabelColumn, row.label + QStringLiteral(" :"), style(9, false, false, kGrey));
    drawAt(canvas, at + QPointF(kLabelColumn, 0), width - kLabelColumn, row.value,
           style(9, true, false, kInk));
}

// A box with an optional heading and its rows; its height.
double blocHeight(const PdfCanvas &canvas, const QString &heading, const QList<Row> &rows, double width) {
    const double inner = width - 2 * kBoxPadding;
    double h = 2 * kBoxPadding;
    // The gap of 5 is the one drawBloc leaves under its heading. The heading's colour differs
    // there, its size and spacing do not.
    if (!heading.isEmpty())
        h += heightOf(canvas, heading, style(8.5, true, false, kInk, 0.8), inner) + 5;
    for (const Row &row : rows)
        h += rowHeight(canvas, row, inner);
    return h;
}

// Fills the rectangle it is given, whose height comes from blocHeight. It may be taller than the
// rows need, as for the shorter of the two party boxes; the rows then stay at the top. The canvas
// position is not advanced here.
void drawBloc(PdfCanvas &canvas, QRectF rect, const QString &heading, const QColor &headingColor,
              const QList<Row> &rows) {
    canvas.box(rect, kBox, kRule, 0.5, 4);
    const double inner = rect.width() - 2 * kBoxPadding;
    QPointF at = rect.topLeft() + QPointF(kBoxPadding, kBoxPadding);
    if (!heading.isEmpty()) {
        const TextStyle s = style(8.5, true, false, headingColor, 0.8);
        drawAt(canvas, at, inner, heading, s);
        at.ry() += heightOf(canvas, heading, s, inner) + 5;
    }
    for (const Row &row : rows) {
        drawRow(canvas, row, at, inner);
        at.ry() += rowHeight(canvas, row, inner);
    }
}

// `keepWithNext` is the room wanted under the title, the gap before the next block included, so a
// title is not left alone at the foot of a page.
void sectionTitle(PdfCanvas &canvas, const QString &title, double keepWithNext) {
    const TextStyle s = style(10, true, false, kAccent, 0.5);
    const double h = heightOf(canvas, title, s, canvas.content().width());
    canvas.ensureSpace(h + keepWithNext);
    canvas.text(title, s);
}

void headerBand(PdfCanvas &canvas) {
    const QRectF content = canvas.content();
    const TextStyle brand = style(17, true, false, kBlack, 1.5);
    const TextStyle tagline = style(8.5, false, true, kBlack, 0, Qt::AlignRight);
    const double inner = content.width() - 40;
    const double h =
        qMax(heightOf(canvas, QStringLiteral("ZELKA VOVAD"), brand, inner),
             heightOf(canvas, QStringLiteral("Gestion d'espaces événementiels"), tagline, inner));
    // The 26 is the 13 above and below that `area` takes off again: texts 20 high give a band of
    // 46 and an area of 20. Both texts share that area, one to the left and one to the right.
    const QRectF band(content.left(), canvas.y(), content.width(), h + 26);
    canvas.box(band, kAccent);
    const QRectF area = band.adjusted(20, 13, -20, -13);
    canvas.textIn(area, QStringLiteral("ZELKA VOVAD"), brand);
    canvas.textIn(area, QStringLiteral("Gestion d'espaces événementiels"), tagline);
    canvas.moveTo(band.bottom());
}

// Two halves drawn from the same top: title and number on the left, place, date and validity tag
// on the right. Nothing here asks for space, as the row comes just under the header band.
void titleRow(PdfCanvas &canvas, const Devis &d) {
    const QRectF content = canvas.content();
    const double half = content.width() / 2;
    const double top = canvas.y();
    const TextStyle title = style(22, true, false, kInk, 1);
    const TextStyle number = style(10, false, false, kGrey);
    const QString numero = QStringLiteral("N° ") + d.reference;
    drawAt(canvas, QPointF(content.left(), top), half, QStringLiteral("DEVIS"), title);
    const double titleH = heightOf(canvas, QStringLiteral("DEVIS"), title, half);
    drawAt(canvas, QPointF(content.left(), top + titleH + 3), half, numero, number);
    const double left = titleH + 3 + heightOf(canvas, numero, number, half);

    const TextStyle place = style(9, false, true, kGrey, 0, Qt::AlignRight);
    const QString fait = QStringLiteral("Fait à Abidjan le ") + longDate(d.createdAt);
    drawAt(canvas, QPointF(content.left() + half, top), half, fait, place);
    const double placeH = heightOf(canvas, fait, place, half);
    const TextStyle tagStyle = style(9, true, false, kBlack);
    const QString tag = QStringLiteral("Valable jusqu'au ") + longDate(d.dateValidite());
    const QSizeF tagSize = canvas.measure(tag, tagStyle, half);
    // The tag fits its text and ends at the right margin. A text of 120 by 11 gives a tag of 136
    // by 17, and taking off 8 and 3 on each side gives the text its measured room back.
    const QRectF tagRect(content.right() - tagSize.width() - 16, top + placeH + 3, tagSize.width() + 16,
                         tagSize.height() + 6);
    canvas.box(tagRect, kAccent, QColor(), 0, 3);
    canvas.textIn(tagRect.adjusted(8, 3, -8, -3), tag, tagStyle);
    // Both heights are counted from `top`, and the lower column decides where the next block
    // starts.
    canvas.moveTo(top + qMax(left, tagRect.bottom() - top));
}

void partiesRow(PdfCanvas &canvas, const Devis &d, const QString &proprietaire) {
    const QRectF content = canvas.content();
    const double width = (content.width() - 12) / 2;
    const QList<Row> prestataire{{QStringLiteral("Nom"), proprietaire},
                                 {QStringLiteral("Qualité"), QStringLiteral("Propriétaire / Gérant")}};
    QList<Row> client{{QStringLiteral("Nom"), d.clientNom.isEmpty() ? kDash : d.clientNom},
                      {QStringLiteral("Téléphone"), d.clientTel.isEmpty() ? kDash : d.clientTel}};
    if (!d.clientEmail.isEmpty())
        client.append({QStringLiteral("Email"), d.clientEmail});
    // Both boxes take the taller one's height, so their lower edges line up when the client has an
    // email row or a name on several lines.
    const double h = qMax(blocHeight(canvas, QStringLiteral("PRESTATAIRE"), prestataire, width),
                          blocHeight(canvas, QStringLiteral("CLIENT"), client, width));
    canvas.ensureSpace(h);
    // Read after ensureSpace, which can change the page; a position taken earlier would belong to
    // the page before.
    const double top = canvas.y();
    drawBloc(canvas, QRectF(content.left(), top, width, h), QStringLiteral("PRESTATAIRE"), kAccent,
             prestataire);
    drawBloc(canvas, QRectF(content.left() + width + 12, top, width, h), QStringLiteral("CLIENT"), kInk,
             client);
    canvas.moveTo(top + h);
}

void evenement(PdfCanvas &canvas, const Devis &d) {
    QList<Row> rows{{QStringLiteral("Intitulé"), d.nomEvenement.isEmpty() ? kDash : d.nomEvenement},
                    {QStringLiteral("Type"), ReservationMap::typeLabel(d.typeEvenement)}};
    // The name can be absent or present but empty; both leave the row out.
    if (d.espaceNom && !d.espaceNom->isEmpty())
        rows.append({QStringLiteral("Espace"), *d.espaceNom});
    if (d.dateDebut)
        rows.append({QStringLiteral("Date"),
                     Formats::formatDate(*d.dateDebut, QStringLiteral("dd/MM/yyyy 'à' HH:mm"))});
    rows.append(
        {QStringLiteral("Nombre d'invités"), QString::number(d.nbInvites) + QStringLiteral(" personnes")});
    const double width = canvas.content().width();
    const double h = blocHeight(canvas, QString(), rows, width);
    // The box is measured before the title is drawn, so the title can keep the whole of it, and
    // the 8 skipped between them, on its page.
    sectionTitle(canvas, QStringLiteral("ÉVÉNEMENT"), 8 + h);
    canvas.skip(8);
    drawBloc(canvas, QRectF(canvas.content().left(), canvas.y(), width, h), QString(), kInk, rows);
    // drawBloc left the position at the top of the box, so its height is skipped here.
    canvas.skip(h);
}

// The lines table: columns sharing the width 4 : 1 : 2 : 2, every line and
// border 0.5 pt, the header on ink again at the top of each new page.
struct Table {
    // Widths and alignments are matched to the cells by index; a new column needs an entry in
    // both, in the header and in each row's texts and styles.
    QList<double> widths;
    QList<Qt::Alignment> aligns{Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignRight};
};

// The tallest cell sets the row's height, each text being measured in its column less the padding.
// There must be at least as many styles and widths as cells.
double cellsHeight(const PdfCanvas &canvas, const Table &t, const QStringList &cells,
                   const QList<TextStyle> &styles) {
    double h = 0;
    for (qsizetype i = 0; i < cells.size(); ++i)
        h = qMax(h, heightOf(canvas, cells[i], styles[i], t.widths[i] - 2 * kCellX));
    return h + 2 * kCellY;
}

// Draws one row and moves below it, without checking that it fits: lignesTable does that first.
// The column's alignment replaces the style's, so one style can serve several columns.
void drawCells(PdfCanvas &canvas, const Table &t, const QStringList &cells, const QList<TextStyle> &styles,
               double height, const QColor &fill) {
    double x = canvas.content().left();
    const double top = canvas.y();
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const QRectF cell(x, top, t.widths[i], height);
        canvas.box(cell, fill, kRule, 0.5);
        TextStyle s = styles[i];
        s.align = t.aligns[i];
        canvas.textIn(cell.adjusted(kCellX, kCellY, -kCellX, -kCellY), cells[i], s);
        x += t.widths[i];
    }
    canvas.moveTo(top + height);
}

void lignesTable(PdfCanvas &canvas, const Devis &d) {
    Table t;
    // Nine units, for 4 + 1 + 2 + 2: a content width of 450 gives columns of 200, 50, 100 and 100.
    const double unit = canvas.content().width() / 9;
    t.widths = {4 * unit, unit, 2 * unit, 2 * unit};
    const QStringList header{QStringLiteral("Désignation"), QStringLiteral("Qté"),
                             QStringLiteral("Prix unit."), QStringLiteral("Total")};
    const TextStyle head = style(9, true, false, kWhite);
    const QList<TextStyle> headStyles{head, head, head, head};
    const TextStyle plain = style(9, false, false, kInk);
    const TextStyle bold = style(9, true, false, kInk);
    const QList<TextStyle> rowStyles{plain, plain, plain, bold};
    const double headerH = cellsHeight(canvas, t, header, headStyles);

    QList<QStringList> rows;
    for (const LigneDevis &ligne : d.lignes)
        rows.append({ligne.designation, DevisTextes::quantite(ligne.quantite), money(ligne.prixUnitaire),
                     money(ligne.montant())});
    // A long row (a quarter of a page or more) is cut between the lines of
    // its designation where a quarter of a page or more is left, its
    // figures on its first part; a shorter one starts the next page, under
    // the header again. The title and the header go with the first row, or
    // with the first quarter of a page of it.
    const double page = canvas.content().height() - headerH;
    const double first = rows.isEmpty() ? 0 : cellsHeight(canvas, t, rows.first(), rowStyles);
    // With a `page` of 640, a first row 40 high is kept whole with the title, while one of 400
    // asks for 172 only: a quarter of the page and the cell's padding.
    sectionTitle(canvas, QStringLiteral("DÉTAIL DE LA PRESTATION"),
                 8 + headerH + qMin(first, page / 4 + 2 * kCellY));
    canvas.skip(8);
    drawCells(canvas, t, header, headStyles, headerH, kInk);
    // A copy, because a row that is cut is replaced by what remains of it.
    for (QStringList row : rows) {
        double h = cellsHeight(canvas, t, row, rowStyles);
        // The 0.01 lets a row that fits exactly stay despite rounding. Each turn either changes
        // page or cuts the row, then tests again.
        while (h > canvas.remaining() + 0.01) {
            // With a `page` of 640 the quarter is 160. A row of 100 with 60 left goes to the next
            // page; a row of 300 is cut when 200 are left (188 without padding) but moves on when
            // 150 are (138).
            if (h <= page / 4 || canvas.remaining() - 2 * kCellY < page / 4) {
                canvas.newPage();
                drawCells(canvas, t, header, headStyles, headerH, kInk);
                continue;
            }
            // The width is the one cellsHeight measures with, and the padding is taken off the
            // height, so the first part fits with its borders.
            auto [head, rest] =
                canvas.split(row[0], rowStyles[0], t.widths[0] - 2 * kCellX, canvas.remaining() - 2 * kCellY);
            if (head.isEmpty())
                break; // not one line of it holds: drawn as it is
            QStringList first = row;
            first[0] = head;
            // Measured again: the part cut off ends on a whole line and can be shorter than the
            // room there was.
            drawCells(canvas, t, first, rowStyles, cellsHeight(canvas, t, first, rowStyles), QColor());
            canvas.newPage();
            drawCells(canvas, t, header, headStyles, headerH, kInk);
            // The figures are blanked so that they are printed once. The new height goes back
            // through the loop, which cuts again if the rest is still too long.
            row = {rest, QString(), QString(), QString()};
            h = cellsHeight(canvas, t, row, rowStyles);
        }
        drawCells(canvas, t, row, rowStyles, h, QColor());
    }
}

const QString kClosing = QStringLiteral("Merci de votre confiance — ZELKA VOVAD");

// Shared by closingHeight and footer: the room reserved and the line drawn must agree.
TextStyle closingStyle() {
    return style(8, false, true, kGrey, 0, Qt::AlignHCenter);
}

// The closing line's height, its rule and the point kept above it
// included: what ends the quote keeps that much room under it on its page,
// so the line never stands alone on the last one.
double closingHeight(const PdfCanvas &canvas) {
    return 4 + heightOf(canvas, kClosing, closingStyle(), canvas.content().width()) + 1;
}

// `keepAfter`: room kept under the box on its page for what follows it.
void totals(PdfCanvas &canvas, const Devis &d, double keepAfter) {
    const TextStyle label = style(9, false, false, kGrey);
    const TextStyle amount = style(9, true, false, kInk, 0, Qt::AlignRight);
    const TextStyle hiLabel = style(10, true, false, kAccent);
    const TextStyle hiAmount = style(11, true, false, kAccent, 0, Qt::AlignRight);
    // A fixed width against the right margin, with 12 of padding on each side, which leaves 216
    // for the texts.
    const double width = 240;
    const double inner = width - 24;
    const struct {
        QString label;
        QString amount;
        bool highlighted;
    } rows[] = {
        {QStringLiteral("Montant total"), money(d.montantTotal()), false},
        {QStringLiteral("Acompte (") + DevisTextes::pourcentage(d.acomptePct) + QStringLiteral("%)"),
         money(d.acompteMontant()), false},
        {QStringLiteral("Solde à régler"), money(d.solde()), true},
    };
    QList<double> heights;
    double h = 24;
    for (const auto &row : rows) {
        // Label and amount are drawn over the same line, one from each end, so the taller of the
        // two counts.
        const double rh = qMax(heightOf(canvas, row.label, row.highlighted ? hiLabel : label, inner),
                               heightOf(canvas, row.amount, row.highlighted ? hiAmount : amount, inner));
        heights.append(rh);
        h += rh;
    }
    // Rows of 11, 11 and 13 give 24 + 35 + 13 = 72. The loop below arrives at the same: the rows
    // start at 12, 27 and 47, the last ends at 60, and 12 of padding remain.
    h += 4 + 9; // the space after the first row, the rule with its space
    canvas.ensureSpace(h + keepAfter);
    const QRectF box(canvas.content().right() - width, canvas.y(), width, h);
    canvas.box(box, kBox, kRule, 0.5, 4);
    double y = box.top() + 12;
    for (int i = 0; i < 3; ++i) {
        const QRectF line(box.left() + 12, y, inner, heights[i]);
        canvas.textIn(line, rows[i].label, rows[i].highlighted ? hiLabel : label);
        canvas.textIn(line, rows[i].amount, rows[i].highlighted ? hiAmount : amount);
        y += heights[i];
        if (i == 0)
            y += 4;
        // The rule takes 4 above and 5 below, the 9 counted in the box's height.
        if (i == 1) {
            canvas.line(QPointF(box.left() + 12, y + 4), QPointF(box.right() - 12, y + 4), kRule);
            y += 9;
        }
    }
    canvas.moveTo(box.bottom());
}

void conditions(PdfCanvas &canvas, const Devis &d) {
    TextStyle s = style(8.5, false, false, kGrey);
    s.lineGap = 2;
    // The title stays with the conditions' first lines (all of them, and the
    // closing line, when they are three or fewer); the text goes on over
    // the next pages when it is long, its last lines with the closing line.
    const double whole = heightOf(canvas, d.conditions, s, canvas.content().width());
    // Measured on a width so large that the sample stays on one line.
    const double threeLines = 3 * heightOf(canvas, QStringLiteral("Ag"), s, 1e4);
    const double closing = closingHeight(canvas);
    // With three lines making 36 and a closing line of 16, a text of 24 asks for 6 + 40 under its
    // title and a text of 200 for 6 + 36.
    sectionTitle(canvas, QStringLiteral("CONDITIONS"),
                 6 + (whole <= threeLines ? whole + closing : threeLines));
    canvas.skip(6);
    canvas.flow(d.conditions, s, -1, closing);
}

// Sets the closing line at the foot of the last page, however far up the quote ends.
void footer(PdfCanvas &canvas) {
    const TextStyle s = closingStyle();
    const double h = 4 + heightOf(canvas, kClosing, s, canvas.content().width());
    // Comes before the move: if what precedes reaches too low, the line goes to a new page rather
    // than over it. The blocks before keep this room so that this need not happen.
    canvas.ensureSpace(h + 1);
    canvas.moveTo(canvas.content().bottom() - h);
    canvas.line(QPointF(canvas.content().left(), canvas.y()), QPointF(canvas.content().right(), canvas.y()),
                kRule);
    canvas.skip(4);
    canvas.text(kClosing, s);
}

void drawDevis(PdfCanvas &canvas, const Devis &d, const QString &proprietaire) {
    headerBand(canvas);
    canvas.skip(18);
    titleRow(canvas, d);
    canvas.skip(16);
    canvas.line(QPointF(canvas.content().left(), canvas.y()), QPointF(canvas.content().right(), canvas.y()),
                kRule);
    canvas.skip(12);
    partiesRow(canvas, d, proprietaire);
    canvas.skip(12);
    evenement(canvas, d);
    canvas.skip(14);
    lignesTable(canvas, d);
    canvas.skip(12);
    const bool withConditions = !d.conditions.isEmpty();
    // With conditions, it is they that keep room for the closing line; without them the totals box
    // comes last and has to.
    totals(canvas, d, withConditions ? 0 : closingHeight(canvas));
    if (withConditions) {
        canvas.skip(16);
        conditions(canvas, d);
    }
    footer(canvas);
}
} // namespace

QByteArray DevisPdfGenerator::generateDevis(const Devis &devis, const QString &proprietaire) {
    return buildPdf(
        PdfPageFormat::a4(kMargin), [&](PdfCanvas &canvas) { drawDevis(canvas, devis, proprietaire); },
        QStringLiteral("Devis — ") + devis.reference, referenceAndPageNumber(devis.reference, kGrey));
}

// The quote and the name are captured by copy, since the job can run after the caller's own are
// gone. generateDevis can capture by reference because its drawing is finished when buildPdf
// returns the bytes.
DocumentJob *DevisPdfGenerator::job(const Devis &devis, const QString &proprietaire) {
    return new DocumentJob([devis, proprietaire] { return generateDevis(devis, proprietaire); });
}
