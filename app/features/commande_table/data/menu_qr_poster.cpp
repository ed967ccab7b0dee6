/*
 * Draws the menu's QR codes as PDF documents: an A5 poster for the whole menu or one table, and an
 * A4 sheet with a card for each table. The poster's blocks are methods of Colonne that both
 * measure and draw; drawPoster() has ajuster() choose the sizes from measuring passes, then runs
 * the same methods again to draw, so both passes must take the same decisions. buildMenuQrPoster()
 * fetches the logo first and hands the drawing to DocumentWorker, while drawMenuTablesQrSheet()
 * draws within the call. On the sheet, one card height is worked out beforehand and used for every
 * card.
 */
#include "menu_qr_poster.h"

#include "core/services/documents/document_worker.h"
#include "core/services/documents/pdf_canvas.h"
#include "core/services/documents/poster_logo.h"
#include "core/services/documents/qr_code.h"

namespace {
// The poster's colours.
const QColor kOrange(234, 88, 12);
const QColor kTint(255, 241, 230);
const QColor kDark(16, 22, 42);
const QColor kGrey(107, 114, 128);
const QColor kFrameGrey(229, 231, 235);
// The sheet's.
const QColor kSheetOrange(255, 102, 0);
const QColor kSheetDark(10, 10, 15);
const QColor kSheetRule(221, 221, 238);

constexpr double kInsetX = 22;
constexpr double kInsetY = 24;
constexpr double kQrSide = 190;
// A name too long for the room left takes it from the code first, down to
// this side, which phones still read from across a table.
constexpr double kSmallestQrSide = 150;
// This padding is white too, so it counts towards the margin the code needs; quietOutside() asks
// only for what exceeds it.
constexpr double kQrPadding = 12;
constexpr double kLogoSide = 46;
// Between the four blocks, however long the name.
constexpr double kLeastBlockGap = 12;
// The floor handed to fitting() in ajuster() for the space's name.
constexpr double kSmallestName = 10;

TextStyle style(double size, bool bold, const QColor &color, Qt::Alignment align = Qt::AlignHCenter,
                bool italic = false) {
    TextStyle s;
    s.size = size;
    s.bold = bold;
    s.italic = italic;
    s.color = color;
    s.align = align;
    s.lineHeight = 1.2;
    return s;
}

const QString kPill = QStringLiteral("MENU EN LIGNE");
const QString kAppel = QStringLiteral("Scannez & Commandez");
const QString kVisez = QStringLiteral("Visez ce code avec l'appareil photo de votre téléphone");
const QString kSignature = QStringLiteral("Propulsé par Zelka Ridad");

struct Etape {
    const char *numero;
    const char *titre;
    const char *sousTitre;
};
// etapes() loops over exactly three steps and gives each a third of the width; a change in their
// number has to be made there too.
const Etape kEtapes[] = {
    {"1", "Scannez", "le QR code"},
    {"2", "Choisissez", "vos plats & boissons"},
    {"3", "On vous sert", "à votre place"},
};

// The poster is one column inside its frame. Each block measures itself,
// so that the space left is shared equally between the four.
struct Colonne {
    // The canvas, the content and the logo are held by reference and must outlive the column.
    // drawPoster() fills these members by position, so their order matters.
    PdfCanvas &canvas;
    QRectF area;
    const MenuPosterContent &content;
    const QImage &logo;
    // None for a blank link: the box then says the link is missing.
    std::optional<QrCode> qr;
    // Chosen once the texts are measured (ajuster below).
    double qrSide = kQrSide;
    double nameSize = 0; // 0: the heading's own size

    double hauteur(const QString &text, const TextStyle &s, double width) const {
        return canvas.measure(text, s, width).height();
    }
    // The left edge that centres a block: in an area 300 wide, a block of 214 starts 43 from the
    // area's left.
    double gauche(double width) const { return area.left() + (area.width() - width) / 2; }

    // A pill: text on a rounded box, `padX` across and `padY` down.
    double pill(double y, const QString &text, const TextStyle &s, const QColor &fond, double padX,
                double padY, bool draw) const {
        // The text is measured in the width left inside the padding and the box is then drawn
        // around that size, so the pill is as narrow as its text allows.
        const QSizeF size = canvas.measure(text, s, area.width() - 2 * padX);
        const QRectF box(gauche(size.width() + 2 * padX), y, size.width() + 2 * padX,
                         size.height() + 2 * padY);
        if (draw) {
            canvas.box(box, fond, QColor(), 0, 20);
            canvas.textIn(box.adjusted(padX, padY, -padX, -padY), text, s);
        }
        return box.height();
    }

    // With `draw` false nothing is painted and only the height matters. It is returned as a
    // difference from the starting y, so measuring from 0 gives the same result as drawing further
    // down.
    double entete(double y, bool draw) const {
        TextStyle pillStyle = style(10, true, kOrange);
        pillStyle.letterSpacing = 1.5;
        const double top = y;
        y += pill(y, kPill, pillStyle, kTint, 12, 4, draw) + 10;
        if (logo.isNull()) {
            TextStyle s = style(24, true, kDark);
            if (nameSize > 0)
                s.size = nameSize;
            const double h = hauteur(content.espaceNom, s, area.width());
            if (draw)
                canvas.textIn(QRectF(area.left(), y, area.width(), h), content.espaceNom, s);
            y += h;
        } else {
            TextStyle s = style(22, true, kDark, Qt::AlignLeft | Qt::AlignVCenter);
            if (nameSize > 0)
                s.size = nameSize;
            // What the logo and the gap of 10 leave to the name. ajuster() computes the same width
            // and must change along with it.
            const double room = area.width() - kLogoSide - 10;
            const QSizeF name = canvas.measure(content.espaceNom, s, room);
            const double h = qMax(kLogoSide, name.height());
            // Logo and name are centred together as one group. In an area 300 wide the room is
            // 244; a name 100 wide makes a group of 156, which starts 72 in.
            const double left = gauche(kLogoSide + 10 + qMin(room, name.width()));
            if (draw) {
                canvas.image(QRectF(left, y + (h - kLogoSide) / 2, kLogoSide, kLogoSide), logo);
                // One unit wider than measured, so that rounding does not wrap a name that fits
                // exactly.
                canvas.textIn(QRectF(left + kLogoSide + 10, y, qMin(room, name.width()) + 1, h),
                              content.espaceNom, s);
            }
            y += h;
        }
        if (content.tableLabel) {
            y += 6;
            y += pill(y, *content.tableLabel, style(14, true, Qt::white), kOrange, 14, 5, draw);
        }
        return y - top;
    }

    // The white margin a reader needs around the modules, beyond the box.
    double quietOutside() const { return qr ? qMax(0.0, qr->quietZone(qrSide) - kQrPadding) : 0; }

    double code(double y, bool draw) const {
        const double top = y;
        const TextStyle appel = style(26, true, kOrange);
        const double hAppel = hauteur(kAppel, appel, area.width());
        if (draw)
            canvas.textIn(QRectF(area.left(), y, area.width(), hAppel), kAppel, appel);
        // The gap grows when the code needs more white than its padding gives: a quiet zone of 30
        // leaves 18 outside the box, which replaces the usual 14, while one of 17 leaves 5 and
        // changes nothing.
        y += hAppel + qMax(14.0, quietOutside());
        const double side = qrSide + 2 * kQrPadding;
        if (draw) {
            const QRectF frame(gauche(side), y, side, side);
            canvas.box(frame, Qt::white, kFrameGrey, 1, 16);
            const QRectF inner = frame.adjusted(kQrPadding, kQrPadding, -kQrPadding, -kQrPadding);
            // A missing link keeps the box at its full size, so the blocks around it are laid out
            // in the same way.
            if (!qr)
                canvas.textIn(inner, QStringLiteral("Lien indisponible"), style(11, false, kGrey));
            else
                canvas.qr(inner, *qr);
        }
        // The white margin is needed below the code as well; here the least gap is 10.
        y += side + qMax(10.0, quietOutside());
        const TextStyle visez = style(11, false, kGrey, Qt::AlignHCenter, true);
        const double hVisez = hauteur(kVisez, visez, area.width());
        if (draw)
            canvas.textIn(QRectF(area.left(), y, area.width(), hVisez), kVisez, visez);
        return y + hVisez - top;
    }

    double etapes(double y, bool draw) const {
        const double colonne = area.width() / 3;
        double plusHaute = 0;
        for (int i = 0; i < 3; ++i) {
            const Etape &e = kEtapes[i];
            const double left = area.left() + i * colonne;
            double h = 0;
            if (draw) {
                const QRectF disque(left + (colonne - 26) / 2, y, 26, 26);
                // A radius of 13 on a box of 26 makes it a disc.
                canvas.box(disque, kOrange, QColor(), 0, 13);
                canvas.textIn(disque, QLatin1String(e.numero), style(13, true, Qt::white));
            }
            h += 26 + 6;
            const TextStyle titre = style(11, true, kDark);
            // The step texts hold accented letters, so they are decoded as UTF-8, whereas the
            // numbers are plain digits.
            const QString t = QString::fromUtf8(e.titre);
            const double hTitre = hauteur(t, titre, colonne - 4);
            if (draw)
                canvas.textIn(QRectF(left + 2, y + h, colonne - 4, hTitre), t, titre);
            h += hTitre + 2;
            const TextStyle sous = style(9, false, kDark);
            const QString st = QString::fromUtf8(e.sousTitre);
            const double hSous = hauteur(st, sous, colonne - 4);
            if (draw)
                canvas.textIn(QRectF(left + 2, y + h, colonne - 4, hSous), st, sous);
            h += hSous;
            // The steps stand side by side, so the tallest one sets the height of the block.
            plusHaute = qMax(plusHaute, h);
        }
        return plusHaute;
    }

    double pied(double y, bool draw) const {
        const QString phrase = MenuPoster::phraseFin(content.tableLabel);
        const TextStyle s = style(11, false, kDark);
        const double h = hauteur(phrase, s, area.width());
        const TextStyle sig = style(9, true, kOrange);
        const double hSig = hauteur(kSignature, sig, area.width());
        // The closing phrase and the signature are measured above in both passes, so the returned
        // height is the one that was drawn.
        if (draw) {
            canvas.textIn(QRectF(area.left(), y, area.width(), h), phrase, s);
            canvas.textIn(QRectF(area.left(), y + h + 10, area.width(), hSig), kSignature, sig);
        }
        return h + 10 + hSig;
    }
};

// The name gets the room the other blocks leave (the code at its smallest
// side if need be), in the largest size that holds it there; the code then
// grows back into what the name did not take. So a long name never pushes
// a block over another or out of the frame.
void ajuster(Colonne &col) {
    // The steps and the footer depend on neither the name nor the code's side, so they are
    // measured once, together with the three least gaps (36 in all).
    const double autres = col.etapes(0, false) + col.pied(0, false) + 3 * kLeastBlockGap;
    // Set before anything calls code(), which reads it: the name is given the room that remains
    // beside the smallest code.
    col.qrSide = kSmallestQrSide;
    // These sizes must be those entete() uses while nameSize is 0, otherwise the height taken off
    // below is not the one it added.
    const TextStyle nom = col.logo.isNull() ? style(24, true, kDark) : style(22, true, kDark);
    const double largeur = col.logo.isNull() ? col.area.width() : col.area.width() - kLogoSide - 10;
    // The heading's height without its name's row.
    const double rangee = col.hauteur(col.content.espaceNom, nom, largeur);
    // With a logo the row is never lower than the logo: for a name 27 high, entete() counted 46,
    // so 46 is what has to come off.
    const double enteteSansNom =
        col.entete(0, false) - (col.logo.isNull() ? rangee : qMax(kLogoSide, rangee));
    const double place = col.area.height() - autres - col.code(0, false) - enteteSansNom;
    col.nameSize = col.canvas.fitting(col.content.espaceNom, nom, largeur, place, kSmallestName).size;
    // Tries 190, 188 and so on down to 152 and keeps the first side that fits. code() is measured
    // again for each side because its outer white margin changes too.
    for (double side = kQrSide; side > kSmallestQrSide; side -= 2) {
        col.qrSide = side;
        if (col.entete(0, false) + col.code(0, false) + autres <= col.area.height())
            return;
    }
    // The loop ends with 152 still set, a side that did not fit, so the smallest one is put back.
    col.qrSide = kSmallestQrSide;
}

void drawPoster(PdfCanvas &canvas, const MenuPosterContent &content, const QImage &logo) {
    const QRectF frame = canvas.content();
    canvas.box(frame, QColor(), kOrange, 2, 18);
    Colonne col{canvas, frame.adjusted(kInsetX, kInsetY, -kInsetX, -kInsetY), content, logo, std::nullopt};
    // The link is trimmed only for this test and encoded as given. Level L is the lowest error
    // correction of QR codes, which keeps the modules fewer and so larger at a given side.
    if (!content.url.trimmed().isEmpty())
        col.qr = QrCode::encode(content.url, QrCode::Level::L);
    // Must come before the heights are taken, since the heading and the code depend on the sizes
    // it chooses.
    ajuster(col);
    const double hauteurs[] = {col.entete(0, false), col.code(0, false), col.etapes(0, false),
                               col.pied(0, false)};
    double total = 0;
    for (double h : hauteurs)
        total += h;
    // The heading at the top, the footer at the bottom, equal space between.
    const double ecart = qMax(0.0, (col.area.height() - total) / 3);
    // The gap above is the spare height split in three: 500 of area for 440 of blocks gives 20
    // each. It stops at 0, so blocks that are too tall follow each other instead of overlapping.
    double y = col.area.top();
    y += col.entete(y, true) + ecart;
    y += col.code(y, true) + ecart;
    y += col.etapes(y, true) + ecart;
    // The footer sits on the bottom edge, but moves down after the steps when they already reach
    // past its place, rather than being drawn over them.
    col.pied(qMax(y, col.area.bottom() - hauteurs[3]), true);
}

// ---- The A4 sheet of every table's code.
constexpr double kCarteLargeur = 132;
// Taken off both sides, it leaves 116 inside a card, so a code of 100 has 8 more at each side.
constexpr double kCarteMarge = 8;
constexpr double kSheetQr = 100;

QString numeroTexte(const QVariant &numero) {
    // A table number may come as a number or as text. Numbers go through 'g' formatting, which
    // drops a useless fraction: 12.0 becomes "12" and 12.5 stays "12.5".
    if (numero.typeId() == QMetaType::Double || numero.typeId() == QMetaType::Int ||
        numero.typeId() == QMetaType::LongLong)
        return QString::number(numero.toDouble(), 'g', 15);
    return numero.toString();
}

// Draws at the canvas's cursor and leaves it below the rule, where the first row of cards starts;
// drawSheet() calls it again on each page it opens.
double enteteFeuille(PdfCanvas &canvas, const QString &espaceNom) {
    const double top = canvas.y();
    TextStyle titre = style(14, true, kSheetOrange);
    titre.lineHeight = 0;
    TextStyle sous = style(8, false, kSheetDark);
    sous.lineHeight = 0;
    canvas.text(QStringLiteral("Scannez pour voir le menu & commander"), titre);
    canvas.text(espaceNom + QStringLiteral(" · Zelka Ridad"), sous);
    canvas.skip(10);
    const QRectF area = canvas.content();
    canvas.line(QPointF(area.left(), canvas.y()), QPointF(area.right(), canvas.y()), kSheetRule, 0.5);
    canvas.skip(0.5 + 8);
    return canvas.y() - top;
}

double carteHauteur(PdfCanvas &canvas, double ecart) {
    TextStyle t = style(12, true, kSheetDark);
    t.lineHeight = 0;
    TextStyle p = style(7, false, kSheetDark);
    p.lineHeight = 0;
    // This sum has to mirror the layout in carte(): margin, title, gap, code, gap, caption,
    // margin. With a gap of 6 the fixed parts make 128, and the two texts come on top.
    return kCarteMarge + canvas.measure(QStringLiteral("Table 0"), t, kCarteLargeur).height() + ecart +
           kSheetQr + ecart +
           canvas.measure(QStringLiteral("Scannez pour commander"), p, kCarteLargeur).height() + kCarteMarge;
}

// `ecart`: the space above and below the code, its white margin.
void carte(PdfCanvas &canvas, const QRectF &box, const QString &numero, const QString &url, double ecart) {
    canvas.box(box, QColor(), kSheetOrange, 1.5, 8);
    const QRectF inner = box.adjusted(kCarteMarge, kCarteMarge, -kCarteMarge, -kCarteMarge);
    TextStyle t = style(12, true, kSheetDark);
    t.lineHeight = 0;
    const QString titre = QStringLiteral("Table ") + numero;
    const double hTitre = canvas.measure(titre, t, inner.width()).height();
    canvas.textIn(QRectF(inner.left(), inner.top(), inner.width(), hTitre), titre, t);
    // The code is centred across the card and placed under the title as measured, with the gap
    // shared by all the cards.
    const QRectF qr(inner.left() + (inner.width() - kSheetQr) / 2, inner.top() + hTitre + ecart, kSheetQr,
                    kSheetQr);
    // A table without a link keeps its card and says so where the code would be, so the grid has
    // no hole.
    if (url.trimmed().isEmpty())
        canvas.textIn(qr, QStringLiteral("Lien indisponible"), style(7, false, kGrey));
    else
        canvas.qr(qr, QrCode::encode(url, QrCode::Level::L));
    TextStyle p = style(7, false, kSheetDark);
    p.lineHeight = 0;
    const QString pied = QStringLiteral("Scannez pour commander");
    canvas.textIn(QRectF(inner.left(), qr.bottom() + ecart, inner.width(),
                         canvas.measure(pied, p, inner.width()).height()),
                  pied, p);
}

void drawSheet(PdfCanvas &canvas, const QString &espaceNom, const QVariantList &tables) {
    // Comes before any layout, because the room left on a page decides where the rows break.
    keepRoomForPageNumber(canvas);
    enteteFeuille(canvas, espaceNom);
    // Every card alike: spaced for the densest code's white margin.
    double ecart = 6;
    for (const QVariant &item : tables) {
        const QString url = item.toMap().value(QStringLiteral("menuUrl")).toString();
        // The gap starts at 6 and only grows: if one table's code needs 11 of white margin, every
        // card gets 11. Blank links have no code to measure and are passed over.
        if (!url.trimmed().isEmpty())
            ecart = qMax(ecart, QrCode::encode(url, QrCode::Level::L).quietZone(kSheetQr));
    }
    const double hauteur = carteHauteur(canvas, ecart);
    const QRectF area = canvas.content();
    // With 555 of width, four cards of 132 fit in a row. At least one is kept even in a narrower
    // area, since zero would never match the test that ends a row.
    const int parLigne = qMax(1, int(area.width() / kCarteLargeur));
    int colonne = 0;
    for (const QVariant &item : tables) {
        const QVariantMap table = item.toMap();
        // Checked only at the start of a row: the cards share one height, so a row fits or moves
        // to the next page as a whole.
        if (colonne == 0 && canvas.remaining() < hauteur) {
            canvas.newPage();
            enteteFeuille(canvas, espaceNom);
        }
        // The cursor stays put while a row is filled, so its cards share the same top and only the
        // column moves them across.
        const QRectF box(area.left() + colonne * kCarteLargeur, canvas.y(), kCarteLargeur, hauteur);
        carte(canvas, box, numeroTexte(table.value(QStringLiteral("numero"))),
              table.value(QStringLiteral("menuUrl")).toString(), ecart);
        if (++colonne == parLigne) {
            colonne = 0;
            canvas.skip(hauteur);
        }
    }
    // A last row that is not full has not moved the cursor yet; this counts its height as well.
    if (colonne > 0)
        canvas.skip(hauteur);
}

// (Made outside the coroutine: GCC 12 mishandles lambdas created inside them.)
DocumentWorker::Build posterJob(const MenuPosterContent &content, const QImage &logo) {
    // Content and logo are captured by copy, so the job depends on nothing that belongs to its
    // caller when it runs.
    return [content, logo] { return drawMenuQrPoster(content, logo); };
}
} // namespace

namespace MenuPoster {
QString phraseFin(const std::optional<QString> &tableLabel) {
    return tableLabel ? QStringLiteral("Votre commande arrive directement en cuisine.")
                      : QStringLiteral("Choisissez votre table ou « À emporter » en commandant.");
}

QString fichierMenu(const QString &espaceNom) {
    return QStringLiteral("menu_") + espaceNom + QStringLiteral(".pdf");
}

QString fichierTable(const QString &numero) {
    return QStringLiteral("menu_table_") + numero + QStringLiteral(".pdf");
}
} // namespace MenuPoster

QByteArray drawMenuQrPoster(const MenuPosterContent &content, const QImage &logo) {
    const QString titre = content.tableLabel
                              ? QStringLiteral("Menu — %1 — %2").arg(content.espaceNom, *content.tableLabel)
                              : QStringLiteral("Menu — %1").arg(content.espaceNom);
    // The lambda may capture by reference because the document is finished, as bytes, by the time
    // buildPdf() returns.
    return buildPdf(
        PdfPageFormat::a5(18), [&](PdfCanvas &canvas) { drawPoster(canvas, content, logo); }, titre);
}

// The texts are taken by value because they are used after the logo's fetch, when the caller's own
// strings may be gone.
QCoro::Task<QByteArray> buildMenuQrPoster(QString espaceNom, QString logoUrl, QString url,
                                          std::optional<QString> tableLabel) {
    // Stays null when there is no address, and entete() then lays the name out alone, larger and
    // centred.
    QImage logo;
    // A blank address is not even asked for.
    if (!logoUrl.trimmed().isEmpty())
        logo = co_await fetchPosterLogo(logoUrl);
    MenuPosterContent content;
    content.espaceNom = espaceNom;
    content.url = url;
    content.tableLabel = tableLabel;
    const DocumentWorker::Build job = posterJob(content, logo);
    co_return co_await DocumentWorker::build(job);
}

// Each table is a map read for "numero" and "menuUrl"; the cards follow the order of the list, row
// by row.
QByteArray drawMenuTablesQrSheet(const QString &espaceNom, const QVariantList &tables) {
    return buildPdf(
        PdfPageFormat::a4(20), [&](PdfCanvas &canvas) { drawSheet(canvas, espaceNom, tables); },
        QStringLiteral("QR Codes — Menu par table — ") + espaceNom, pageNumbers());
}
