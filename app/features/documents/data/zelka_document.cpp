/*
 * Lays out a waiver or receipt as an A4 PDF and supplies its number, title, file name, default
 * wording and ready-made waiver texts. generate() gives buildPdf two callbacks: draw() places the
 * content from top to bottom, and footOf() paints the foot of a finished page. Both build a Foot
 * from the same data, because draw() reserves the height that the foot later fills. Blocks are
 * measured before they are drawn, so a page break is decided ahead of them. fill() works apart
 * from this: its text reaches the PDF only when passed in as DocumentData::texte.
 */
#include "zelka_document.h"

#include <QImage>
#include <algorithm>
#include <tuple>

#include "core/services/documents/pdf_canvas.h"
#include "core/services/documents/qr_code.h"
#include "core/theme/formats.h"

namespace {
const QColor kAccent(0xFF, 0x66, 0x00);
const QColor kInk(0x0A, 0x0A, 0x0F);
const QColor kGrey(0x66, 0x66, 0x80);
const QColor kRule(0xDD, 0xDD, 0xEE);
const QString kDots = QStringLiteral("……………");

constexpr double kMargin = 32;
constexpr double kLabelColumn = 130;
// The column is wider than what is drawn under its caption: captions wrap at 210, while the rule
// and a signature image stop at 180.
constexpr double kSignatureWidth = 210;
constexpr double kSignatureLine = 180;
constexpr double kSignatureImageHeight = 46;
// Room left to sign by hand. A signature image takes 46 instead, so an unsigned block is 12
// shorter.
constexpr double kBlankSignature = 34;
constexpr double kPhotoWidth = 150;
constexpr double kPhotoHeight = 95;
constexpr double kQrSide = 56;
constexpr double kFramePadding = 10;

TextStyle style(double size, bool bold, QColor color, double spacing = 0) {
    TextStyle s;
    s.size = size;
    s.bold = bold;
    s.color = color;
    s.letterSpacing = spacing;
    return s;
}

// An invalid date gives an empty string, as QDateTime::toString does.
QString dateText(const QDateTime &date) {
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// Whitespace alone counts as blank here, whereas present() below tests only for an empty string.
QString filled(const QString &text, const QString &fallback) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

bool present(const std::optional<QString> &text) {
    return text && !text->isEmpty();
}

struct Champ {
    QString label;
    QString value;
};

// The rows in printing order. The name and the subject are there even when empty; the others
// depend on what was entered.
QList<Champ> champs(const DocumentData &d) {
    QList<Champ> rows{{QStringLiteral("Nom"), d.nom}};
    if (present(d.telephone))
        rows.append({QStringLiteral("Téléphone"), *d.telephone});
    if (present(d.numeroPiece))
        rows.append({QStringLiteral("N° pièce d'identité"), *d.numeroPiece});
    // Tests that an amount was given, not that it differs from zero: an amount of 0 still gets its
    // row.
    if (d.montant)
        rows.append({QStringLiteral("Montant"), Formats::money(*d.montant)});
    // The payment method is listed on receipts only; a waiver that carries one does not show it
    // here.
    if (d.type == DocType::recu && d.modePaiement)
        rows.append({QStringLiteral("Mode de paiement"), *d.modePaiement});
    rows.append({d.type == DocType::recu ? QStringLiteral("Motif") : QStringLiteral("Objet"), d.objet});
    return rows;
}

// The photo cropped around its centre to the frame's proportions.
QImage covering(const QImage &photo, double width, double height) {
    // Returns before the division below, since a null image has a height of 0.
    if (photo.isNull())
        return photo;
    const double target = width / height;
    QRect crop = photo.rect();
    // Wider than the frame: the full height is kept and the sides are trimmed. For the 150 x 95
    // frame (ratio 1.579), a 1600 x 900 photo keeps 1421 columns starting at x = 89.
    if (double(photo.width()) / photo.height() > target) {
        const int w = int(photo.height() * target);
        crop = QRect((photo.width() - w) / 2, 0, w, photo.height());
    } else {
        // Taller than the frame, or the same shape: the full width is kept. A 4000 x 3000 photo
        // keeps 2533 rows starting at y = 233.
        const int h = int(photo.width() / target);
        crop = QRect(0, (photo.height() - h) / 2, photo.width(), h);
    }
    return photo.copy(crop);
}

// Adds up the same steps that signature() goes through, so that draw() can reserve the block
// before drawing it. A spacing changed in one must be changed in the other.
double signatureHeight(const PdfCanvas &c, const QString &caption, bool withImage) {
    return c.measure(caption, style(10, true, kInk), kSignatureWidth).height() + 6 +
           (withImage ? kSignatureImageHeight : kBlankSignature) + 0.8 + 3 +
           c.measure(QStringLiteral("Signature"), style(8, false, kGrey), kSignatureWidth).height();
}

// Draws at the given position and leaves the canvas cursor to the caller, which is how two blocks
// can stand side by side at the same y.
void signature(PdfCanvas &c, double x, double y, const QString &caption, const QByteArray &png) {
    const TextStyle captionStyle = style(10, true, kInk);
    const double captionHeight = c.measure(caption, captionStyle, kSignatureWidth).height();
    c.textIn(QRectF(x, y, kSignatureWidth, captionHeight), caption, captionStyle);
    y += captionHeight + 6;
    // Bytes that do not decode give a null image, and the block is then drawn as unsigned, with
    // the blank space and the plain note.
    const QImage image = png.isEmpty() ? QImage() : QImage::fromData(png);
    if (!image.isNull()) {
        // The smaller ratio keeps the whole image inside 180 x 46 without distorting it. An image
        // of 360 x 60 gives min(0.5, 0.767) = 0.5 and is drawn at 180 x 30; a small image is
        // enlarged by the same rule.
        const double scale = std::min(kSignatureLine / image.width(), kSignatureImageHeight / image.height());
        const double w = image.width() * scale;
        const double h = image.height() * scale;
        // Centred in the height set aside: an image 30 high starts 8 below the top. The rule
        // therefore sits at the same distance from the caption whatever the image's shape.
        c.image(QRectF(x, y + (kSignatureImageHeight - h) / 2, w, h), image);
        y += kSignatureImageHeight;
    } else {
        y += kBlankSignature;
    }
    c.line(QPointF(x, y), QPointF(x + kSignatureLine, y), kRule, 0.8);
    y += 0.8 + 3;
    const TextStyle note = style(8, false, kGrey);
    // The box is one line high, measured on a single letter, as both notes share the same style.
    c.textIn(QRectF(x, y, kSignatureWidth, c.measure(QStringLiteral("S"), note, kSignatureWidth).height()),
             image.isNull() ? QStringLiteral("Signature") : QStringLiteral("Signé électroniquement"), note);
}

const QString kFooterText = QStringLiteral("Document généré par Zelka Ridad · Zelka — Côte d'Ivoire");
// The gap between the content and the foot. draw() adds it to the reserved height and footOf() to
// the starting position, so the two must use the same value.
constexpr double kAboveFoot = 8;

TextStyle footerStyle() {
    return style(8, false, kGrey).withAlign(Qt::AlignHCenter);
}

// What stands at the foot of every page: the verification block (the QR
// code of the address, "Document authentique" and the code), a rule and
// the footer, with the number and "Page 2/3" when there are several.
struct Foot {
    // Decided once in the constructor; height() and draw() both follow it, so the space reserved
    // and the space used agree.
    bool verification = false;
    double columnWidth = 0;
    // Stays 0 without the verification block, as the constructor returns before computing it.
    double frameHeight = 0;
    double footerHeight = 0;
    QString scanText;

    static TextStyle authentic() { return style(10, true, kInk); }
    static TextStyle scan() { return style(8, false, kGrey); }
    static TextStyle code() { return style(9, true, kAccent); }

    // Does all the measuring, from the content's width and the document's texts. Nothing depends
    // on the page number, so each page gets a foot of the same height.
    Foot(const PdfCanvas &c, const DocumentData &d) {
        const double width = c.content().width();
        verification = ZelkaDocumentPdf::aBlocVerification(d);
        // What remains beside the QR code: the width less two paddings of 10, the code's 56 and a
        // gap of 12, that is the width less 88.
        columnWidth = width - 2 * kFramePadding - kQrSide - 12;
        // The footer text and the page number share one line, so the taller of the two sets its
        // height.
        footerHeight = qMax(c.measure(kFooterText, footerStyle(), width).height(), pageNumberHeight(c));
        if (!verification)
            return;
        // The address can be dereferenced here: the return above has already left unless
        // aBlocVerification() found one.
        scanText = QStringLiteral("Scannez le QR ou vérifiez sur ") + *d.url;
        double column = c.measure(QStringLiteral("Document authentique"), authentic(), columnWidth).height() +
                        2 + c.measure(scanText, scan(), columnWidth).height();
        if (d.code)
            column += c.measure(QStringLiteral("Code : ") + *d.code, code(), columnWidth).height();
        // The frame is at least 76 high, the QR code's 56 plus two paddings, and grows when a long
        // address wraps the text beside it beyond 56.
        frameHeight = 2 * kFramePadding + std::max(kQrSide, column);
    }
    // Matches the steps of draw() below. With the smallest frame it is 76 + 8 + 0.5 + 6 = 90.5
    // plus the footer line; without the block, 6.5 plus that line.
    double height() const { return (verification ? frameHeight + 8 : 0) + 0.5 + 6 + footerHeight; }

    void draw(PdfCanvas &c, const DocumentData &d, double top, int page, int pages) const {
        const QRectF content = c.content();
        const double width = content.width();
        double y = top;
        if (verification) {
            const QRectF frame(content.left(), y, width, frameHeight);
            c.box(frame, QColor(), kRule, 0.6, 8);
            const QRectF qr(frame.left() + kFramePadding, frame.top() + kFramePadding, kQrSide, kQrSide);
            c.qr(qr, QrCode::encode(*d.url), Qt::black);
            const double cx = qr.right() + 12;
            double cy = frame.top() + kFramePadding;
            // Measured again with the constructor's styles and width, so the lines add up to the
            // column that frameHeight was computed from.
            const double h1 =
                c.measure(QStringLiteral("Document authentique"), authentic(), columnWidth).height();
            c.textIn(QRectF(cx, cy, columnWidth, h1), QStringLiteral("Document authentique"), authentic());
            cy += h1 + 2;
            const double h2 = c.measure(scanText, scan(), columnWidth).height();
            c.textIn(QRectF(cx, cy, columnWidth, h2), scanText, scan());
            cy += h2;
            if (d.code) {
                const QString codeText = QStringLiteral("Code : ") + *d.code;
                c.textIn(QRectF(cx, cy, columnWidth, c.measure(codeText, code(), columnWidth).height()),
                         codeText, code());
            }
            y += frameHeight + 8;
        }
        c.line(QPointF(content.left(), y), QPointF(content.right(), y), kRule, 0.5);
        y += 0.5 + 6;
        c.textIn(QRectF(content.left(), y, width, footerHeight), kFooterText, footerStyle());
        // The number is centred on the footer's line, whose height may come from the footer text
        // instead.
        const double numberHeight = pageNumberHeight(c);
        drawPageNumber(c, QRectF(content.left(), y + (footerHeight - numberHeight) / 2, width, numberHeight),
                       d.numero, page, pages, kGrey);
    }
};

// Starts the next page unless `gap` and then `height` hold on this one;
// the gap is left out at the top of a new page.
void keepTogether(PdfCanvas &c, double gap, double height) {
    // The 0.01 absorbs rounding in the sums of heights. The second test stops a block taller than
    // a whole page from leaving a blank page behind: at the top of the content it is drawn where
    // it is.
    if (gap + height > c.remaining() + 0.01 && c.y() > c.content().top() + 0.01)
        c.newPage();
    else
        c.skip(gap);
}

// A field's row: its label, and its value beside it. A value too long for
// what is left of the page goes on over the next ones, between its lines.
void champ(PdfCanvas &c, const Champ &row, const TextStyle &label, const TextStyle &value) {
    const QRectF page = c.content();
    const double valueWidth = page.width() - kLabelColumn;
    const double labelHeight = c.measure(row.label, label, kLabelColumn).height();
    QString rest = row.value;
    bool first = true;
    // Each turn either moves to a new page and tries again, or draws one piece of the value. With
    // a page 700 high and 40 left, a row of 60 moves whole, being under a quarter of the page
    // (175), while a row of 300 starts here and continues overleaf.
    while (true) {
        const double h = std::max(first ? labelHeight : 0.0, c.measure(rest, value, valueWidth).height());
        QString head = rest;
        QString tail;
        if (h > c.remaining() + 0.01) {
            // A short row moves whole to the next page; a long one is cut.
            if (h < page.height() / 4 && c.y() > page.top() + 0.01) {
                // Nothing has been drawn yet, so `first` keeps its value and the label moves along
                // with its text.
                c.newPage();
                continue;
            }
            // Keeps in `head` the part that holds in the space left; `tail` is what the next turn
            // has to place.
            std::tie(head, tail) = c.split(rest, value, valueWidth, c.remaining());
            // Not even one line holds here, so the same text is tried again from the top of a new
            // page.
            if (head.isEmpty() && c.y() > page.top() + 0.01) {
                c.newPage();
                continue;
            }
            // Already at the top and still nothing holds: one line's height is asked for instead,
            // since another new page would offer no more room and the loop would not advance. The
            // width of 1e4 keeps the sample on a single line.
            if (head.isEmpty())
                std::tie(head, tail) =
                    c.split(rest, value, valueWidth, c.measure(QStringLiteral("Ag"), value, 1e4).height());
        }
        const double headHeight = c.measure(head, value, valueWidth).height();
        if (first)
            c.textIn(QRectF(page.left(), c.y(), kLabelColumn, labelHeight), row.label, label);
        c.textIn(QRectF(page.left() + kLabelColumn, c.y(), valueWidth, headHeight), head, value);
        // The label counts only in the first piece, the one place where it is drawn, so later
        // pieces advance by their own height alone.
        c.skip(std::max(first ? labelHeight : 0.0, headHeight));
        first = false;
        if (tail.isEmpty())
            break;
        c.newPage();
        rest = tail;
    }
    c.skip(8);
}

void draw(PdfCanvas &c, const DocumentData &d) {
    const Foot foot(c, d);
    // The foot is reserved before content() is read and before anything is drawn, so that the
    // positions and page breaks below leave its room free.
    c.keepFoot(foot.height() + kAboveFoot);
    const QRectF page = c.content();
    const double width = page.width();
    const QString date = dateText(d.date);
    const TextStyle brand = style(18, true, Qt::white, 1.5);
    const TextStyle tagline = style(9, false, Qt::white);
    const TextStyle kind = style(16, true, Qt::white, 1.0);

    // 1. The header band.
    const double brandHeight = c.measure(QStringLiteral("ZELKA VOVAD"), brand, width).height();
    const double taglineHeight =
        c.measure(QStringLiteral("Gestion d'espaces événementiels"), tagline, width).height();
    // The two lines of text with 14 above and below. The kind of document is drawn in the same
    // band, at the right, with the band's full height as its box.
    const double bandHeight = 14 + brandHeight + taglineHeight + 14;
    double y = page.top();
    c.box(QRectF(page.left(), y, width, bandHeight), kAccent);
    c.textIn(QRectF(page.left() + 16, y + 14, width - 32, brandHeight), QStringLiteral("ZELKA VOVAD"), brand);
    c.textIn(QRectF(page.left() + 16, y + 14 + brandHeight, width - 32, taglineHeight),
             QStringLiteral("Gestion d'espaces événementiels"), tagline);
    c.textIn(QRectF(page.left() + 16, y, width - 32, bandHeight), labelOf(d.type).toUpper(),
             kind.withAlign(Qt::AlignRight));
    y += bandHeight + 18;

    // 2. Number and date.
    const TextStyle number = style(11, true, kInk);
    // The number and the date share one line and one box, the first at the left and the second at
    // the right.
    const double numberHeight = c.measure(QStringLiteral("N°"), number, width).height();
    c.textIn(QRectF(page.left(), y, width, numberHeight), QStringLiteral("N° ") + d.numero, number);
    c.textIn(QRectF(page.left(), y, width, numberHeight), QStringLiteral("Date : ") + date,
             style(10, false, kGrey).withAlign(Qt::AlignRight));
    // The drawing so far used its own y; from here on the canvas's cursor leads, because the body
    // and the rows may run over several pages.
    c.moveTo(y + numberHeight + 16);

    // 3. The body. Nothing is ever cut: what does not hold on a page goes
    // on over the next, each with the number, its page and the code.
    TextStyle bodyStyle = style(10.5, false, kInk);
    bodyStyle.lineGap = 3;
    c.flow(ZelkaDocumentPdf::corps(d), bodyStyle);

    // 4. Rule, kept with the first field's row.
    const TextStyle label = style(10, false, kGrey);
    const TextStyle value = style(10.5, true, kInk);
    // Asks for the rule, the space under it and one line of a value, so the rule does not end a
    // page with no field below it.
    keepTogether(c, 18, 0.5 + 14 + c.measure(QStringLiteral("Ag"), value, 1e4).height());
    c.line(QPointF(page.left(), c.y()), QPointF(page.right(), c.y()), kRule, 0.5);
    c.skip(0.5 + 14);

    // 5. The fields.
    for (const Champ &row : champs(d))
        champ(c, row, label, value);

    // 6. The identity document.
    if (!d.pieceRecto.isEmpty() || !d.pieceVerso.isEmpty()) {
        const TextStyle heading = style(9, true, kGrey, 0.5);
        const double headingHeight = c.measure(QStringLiteral("P"), heading, width).height();
        // The heading and the photos move together. One row of photos is enough, as there are at
        // most two, side by side: 150 + 10 + 150 = 310 wide.
        keepTogether(c, 14, headingHeight + 6 + kPhotoHeight);
        c.textIn(QRectF(page.left(), c.y(), width, headingHeight), QStringLiteral("PIÈCE D'IDENTITÉ"),
                 heading);
        c.skip(headingHeight + 6);
        double x = page.left();
        // The position moves on only after a photo is drawn, so a back without a front takes the
        // first place.
        for (const QByteArray &bytes : {d.pieceRecto, d.pieceVerso}) {
            if (bytes.isEmpty())
                continue;
            const QRectF frame(x, c.y(), kPhotoWidth, kPhotoHeight);
            // The photo is cropped to the frame's proportions first, so filling the frame does not
            // stretch it.
            c.image(frame, covering(QImage::fromData(bytes), kPhotoWidth, kPhotoHeight));
            c.box(frame, QColor(), kRule, 0.6);
            x += kPhotoWidth + 10;
        }
        c.skip(kPhotoHeight);
    }

    // 7-8. Place and date, then the signatures, on one page together.
    const QString faitA = QStringLiteral("Fait à ") + d.lieu + QStringLiteral(", le ") + date + u'.';
    const TextStyle plain = style(10, false, kInk);
    const double faitAHeight = c.measure(faitA, plain, width).height();
    const QString leftCaption =
        d.type == DocType::recu ? QStringLiteral("Le client") : QStringLiteral("Le déclarant");
    QString rightCaption = QStringLiteral("Pour Zelka Ridad");
    // The name goes on a second line of the caption; it must be added before the heights are
    // measured below.
    if (present(d.responsable))
        rightCaption += u'\n' + *d.responsable;
    // The blocks stand side by side, so the taller one sets the room. An image that turns out not
    // to decode was counted at 46 and takes 34, which still fits.
    const double signaturesHeight =
        std::max(signatureHeight(c, leftCaption, !d.signatureClient.isEmpty()),
                 signatureHeight(c, rightCaption, !d.signatureResponsable.isEmpty()));
    // Place, date and both signatures are asked for as one height, so a page break cannot separate
    // the signatures from the statement they sign.
    keepTogether(c, 24, faitAHeight + 40 + signaturesHeight);
    c.textIn(QRectF(page.left(), c.y(), width, faitAHeight), faitA, plain);
    c.skip(faitAHeight + 40);
    // Both calls read the same cursor position, which moves only afterwards, by the taller height.
    signature(c, page.left(), c.y(), leftCaption, d.signatureClient);
    signature(c, page.right() - kSignatureWidth, c.y(), rightCaption, d.signatureResponsable);
    c.skip(signaturesHeight);
}

// The foot of each page, drawn once the page is done.
PdfPageMarks footOf(const DocumentData &d) {
    // The data is captured by value, so the callback does not depend on the caller's object still
    // being there when it runs.
    return [d](PdfCanvas &c, int page, int pages) {
        const Foot foot(c, d);
        // Starts below the content by the same gap that draw() added to the reservation.
        foot.draw(c, d, c.content().bottom() + kAboveFoot, page, pages);
    };
}
} // namespace

QString labelOf(DocType type) {
    return type == DocType::recu ? QStringLiteral("Reçu") : QStringLiteral("Décharge");
}

// Takes the exact lower-case names without accents. Other text, "Recu" included, gives no type
// instead of a default one.
std::optional<DocType> docTypeFrom(const QString &name) {
    if (name == u"decharge")
        return DocType::decharge;
    if (name == u"recu")
        return DocType::recu;
    return std::nullopt;
}

namespace ZelkaDocumentPdf {

QString corps(const DocumentData &d) {
    // A text of the document's own replaces the default sentence for either kind; one made only of
    // spaces counts as missing.
    if (d.texte && !d.texte->trimmed().isEmpty())
        return d.texte->trimmed();
    if (d.type == DocType::decharge) {
        QString text =
            QStringLiteral("Je soussigné(e) ") + d.nom +
            QStringLiteral(", reconnais par la présente avoir reçu / pris en charge ce qui est décrit "
                           "ci-dessous");
        if (d.montant)
            text += QStringLiteral(", pour un montant de ") + Formats::money(*d.montant);
        return text + QStringLiteral(", et décharge Zelka Ridad de toute responsabilité à ce sujet.");
    }
    // A receipt without an amount prints a dash in its place, whereas the waiver above leaves out
    // the whole phrase.
    QString text = QStringLiteral("Reçu de ") + d.nom + QStringLiteral(" la somme de ") +
                   (d.montant ? Formats::money(*d.montant) : QStringLiteral("—")) + u' ';
    if (d.modePaiement)
        text += u'(' + *d.modePaiement + u')';
    return text + QStringLiteral(" au titre de l'objet précisé ci-dessous.");
}

QString titre(const DocumentData &d) {
    return labelOf(d.type) + QStringLiteral(" — ") + d.numero;
}

QString nomFichier(const DocumentData &d) {
    return labelOf(d.type).toLower() + u'_' + d.numero + QStringLiteral(".pdf");
}

// A code alone does not bring the block. Foot relies on this test before it reads the address.
bool aBlocVerification(const DocumentData &d) {
    return d.url && !d.url->isEmpty();
}

QByteArray generate(const DocumentData &data) {
    const DocumentData copy = data;
    const PdfDrawing drawing = [copy](PdfCanvas &c) { draw(c, copy); };
    return buildPdf(PdfPageFormat::a4(kMargin), drawing, titre(data), footOf(copy));
}

} // namespace ZelkaDocumentPdf

// Formats the time as `now` carries it, without converting it: a caller holding a UTC time must
// convert it first to get the local hour.
QString numeroDocument(DocType type, const QDateTime &now) {
    return (type == DocType::recu ? QStringLiteral("REC-") : QStringLiteral("DEC-")) +
           now.toString(QStringLiteral("yyMMdd-HHmm"));
}

namespace DechargeTemplates {

// Built on the first call and shared afterwards. The blanks in the texts must be spelled exactly
// as in fill(); a name that fill() does not list stays in the text with its braces.
const QList<DechargeTemplate> &all() {
    static const QList<DechargeTemplate> templates{
        {QStringLiteral("Décharge de responsabilité"),
         QStringLiteral(
             "Je soussigné(e) {client} reconnais avoir pris possession / la jouissance de ce qui fait "
             "l'objet de la présente ({objet}). Je décharge {responsable} ainsi que Zelka Ridad de toute "
             "responsabilité relative à d'éventuels dommages, pertes ou litiges constatés "
             "postérieurement. Fait pour servir et valoir ce que de droit, le {date}.")},
        {QStringLiteral("Réception de somme"),
         QStringLiteral(
             "Je soussigné(e) {client} reconnais avoir reçu la somme de {montant} au titre de : {objet}. "
             "La présente vaut décharge pour le versement effectué. Fait le {date}.")},
        {QStringLiteral("Restitution de caution"),
         QStringLiteral(
             "Je soussigné(e) {client} reconnais avoir reçu la somme de {montant} correspondant à la "
             "restitution de la caution versée pour {objet}. Je déclare n'avoir plus aucune réclamation "
             "à ce titre et décharge {responsable} de toute obligation s'y rapportant. Fait le {date}.")},
        {QStringLiteral("Remise de clés / de l'espace"),
         QStringLiteral(
             "Je soussigné(e) {client} reconnais avoir reçu ce jour les clés et l'accès à l'espace "
             "{objet}, en bon état. Je décharge {responsable} de la garde de l'espace et des clés à "
             "compter de la présente remise. Fait le {date}.")},
        {QStringLiteral("État des lieux / fin d'événement"),
         QStringLiteral(
             "Je soussigné(e) {client} reconnais avoir restitué l'espace {objet} à l'issue de "
             "l'événement. Sous réserve du constat contradictoire, je décharge {responsable} de toute "
             "réclamation ultérieure. Fait le {date}.")},
        {QStringLiteral("Décharge libre"),
         QStringLiteral(
             "Je soussigné(e) {client} déclare, au titre de {objet} :\n\n[Rédigez ici les termes de la "
             "décharge…]\n\nFait le {date}.")},
    };
    return templates;
}

QString fill(const QString &texte, const QString &client, const QDateTime &date, const QString &montant,
             const QString &objet, const QString &responsable) {
    // The blanks fill() knows, each with its final text. An empty amount or subject becomes the
    // dotted line, and the date is always written.
    const QList<std::pair<QString, QString>> blanks{
        {QStringLiteral("{client}"), filled(client, kDots)},
        {QStringLiteral("{montant}"), filled(montant, kDots)},
        {QStringLiteral("{objet}"), filled(objet, kDots)},
        {QStringLiteral("{responsable}"), filled(responsable, QStringLiteral("le responsable"))},
        {QStringLiteral("{date}"), dateText(date)}};
    // One pass over the template: what a typed value holds ("{date}" in a
    // client's name) is copied as typed, never filled in turn.
    QString out;
    qsizetype from = 0;
    // `from` marks the first character not yet copied. In "{client} {x}", the first blank is
    // replaced and `from` becomes 8; the brace at 9 matches nothing, is copied alone, and the
    // search resumes at 10.
    while (from < texte.size()) {
        const qsizetype open = texte.indexOf(u'{', from);
        if (open < 0)
            break;
        out += QStringView(texte).mid(from, open - from);
        const auto blank = std::find_if(blanks.begin(), blanks.end(), [&](const auto &b) {
            return QStringView(texte).mid(open).startsWith(b.first);
        });
        // Only the brace is copied and passed over, so a known blank that follows closely is still
        // found.
        if (blank == blanks.end()) {
            out += u'{';
            from = open + 1;
        } else {
            out += blank->second;
            from = open + blank->first.size();
        }
    }
    // Copies what follows the last blank, or the whole text when it holds no brace.
    out += QStringView(texte).mid(from);
    return out;
}

} // namespace DechargeTemplates
